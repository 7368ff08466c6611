# 一括指定「個人/日本語」の配置: 縦書き、縦長の台紙
face: 550 910
name: 個人/日本語 縦書き 縦長

text 458 60 32 790 field="ふりがな" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 376 60 67 790 field="氏名" font="ＭＳ Ｐ明朝" size=16 vertical=yes
text 291 100 35 750 field="郵便番号" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 251 100 35 750 field="住所１" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 211 100 35 750 field="住所２" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 171 100 35 750 field="TEL" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 131 100 35 750 field="携帯電話" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 91 100 35 750 field="E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
