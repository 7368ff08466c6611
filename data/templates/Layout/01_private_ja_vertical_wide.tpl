# 一括指定「個人/日本語」の配置: 縦書き、横長の台紙
face: 910 550
name: 個人/日本語 縦書き 横長

text 818 60 32 430 field="ふりがな" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 736 60 67 430 field="氏名" font="ＭＳ Ｐ明朝" size=16 vertical=yes
text 651 60 35 430 field="郵便番号" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 606 60 35 430 field="住所１" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 561 60 35 430 field="住所２" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 516 60 35 430 field="TEL" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 471 60 35 430 field="携帯電話" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 426 60 35 430 field="E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
