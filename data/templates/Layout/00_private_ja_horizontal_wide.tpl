# 一括指定「個人/日本語」の配置: 横書き、横長の台紙
face: 910 550
name: 個人/日本語 横書き 横長

text 60 70 790 32 field="ふりがな" font="ＭＳ Ｐゴシック" size=6
text 60 112 790 67 field="氏名" font="ＭＳ Ｐ明朝" size=16
line 60 209 850 209 color=999999 width=2
text 60 355 500 40 field="郵便番号" font="ＭＳ Ｐゴシック" size=6
text 60 400 500 40 field="住所１" font="ＭＳ Ｐゴシック" size=6
text 60 445 500 40 field="住所２" font="ＭＳ Ｐゴシック" size=6
text 520 355 330 40 field="TEL" font="ＭＳ Ｐゴシック" size=6 align=right
text 520 400 330 40 field="携帯電話" font="ＭＳ Ｐゴシック" size=6 align=right
text 520 445 330 40 field="E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6 align=right
