# 一括指定「個人/日本語」の配置: 縦書き、縦長の台紙
face: 550 910
name: 個人/日本語 縦書き 縦長

text 458 70 32 360 field="ふりがな" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 379 70 67 360 field="氏名" font="ＭＳ Ｐ明朝" size=16 vertical=yes
text 327 70 32 360 field="郵便番号" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 283 70 32 360 field="住所１" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 239 70 32 360 field="住所２" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 195 70 32 360 field="TEL" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 151 70 32 360 field="携帯電話" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 107 70 32 360 field="E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
