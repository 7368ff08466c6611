# 一括指定「会社/日本語」の配置: 横書き、横長の台紙
face: 910 550
name: 会社/日本語 横書き 横長

text 60 70 790 42 field="会社名" font="ＭＳ Ｐゴシック" size=9
text 60 122 790 32 field="部署名１" font="ＭＳ Ｐゴシック" size=6
text 60 164 790 32 field="役職" font="ＭＳ Ｐゴシック" size=6
text 60 206 790 63 field="氏名" font="ＭＳ Ｐ明朝" size=15
line 60 299 850 299 color=999999 width=2
text 60 355 500 40 field="会社郵便番号" font="ＭＳ Ｐゴシック" size=6
text 60 400 500 40 field="会社住所１" font="ＭＳ Ｐゴシック" size=6
text 60 445 500 40 field="会社住所２" font="ＭＳ Ｐゴシック" size=6
text 520 355 330 40 field="会社TEL1" font="ＭＳ Ｐゴシック" size=6 align=right
text 520 400 330 40 field="会社FAX" font="ＭＳ Ｐゴシック" size=6 align=right
text 520 445 330 40 field="会社E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6 align=right
