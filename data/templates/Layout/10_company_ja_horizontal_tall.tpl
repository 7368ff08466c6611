# 一括指定「会社/日本語」の配置: 横書き、縦長の台紙
face: 550 910
name: 会社/日本語 横書き 縦長

text 60 110 430 42 field="会社名" font="ＭＳ Ｐゴシック" size=9
text 60 162 430 32 field="部署名１" font="ＭＳ Ｐゴシック" size=6
text 60 204 430 32 field="役職" font="ＭＳ Ｐゴシック" size=6
text 60 246 430 63 field="氏名" font="ＭＳ Ｐ明朝" size=15
line 60 339 490 339 color=999999 width=2
text 60 580 430 40 field="会社郵便番号" font="ＭＳ Ｐゴシック" size=6
text 60 625 430 40 field="会社住所１" font="ＭＳ Ｐゴシック" size=6
text 60 670 430 40 field="会社住所２" font="ＭＳ Ｐゴシック" size=6
text 60 715 430 40 field="会社TEL1" font="ＭＳ Ｐゴシック" size=6
text 60 760 430 40 field="会社FAX" font="ＭＳ Ｐゴシック" size=6
text 60 805 430 40 field="会社E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6
