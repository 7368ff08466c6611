# 一括指定「個人/日本語」の配置: 横書き、縦長の台紙
face: 550 910
name: 個人/日本語 横書き 縦長

text 60 110 430 32 field="ふりがな" font="ＭＳ Ｐゴシック" size=6
text 60 152 430 67 field="氏名" font="ＭＳ Ｐ明朝" size=16
line 60 249 490 249 color=999999 width=2
text 60 580 430 40 field="郵便番号" font="ＭＳ Ｐゴシック" size=6
text 60 625 430 40 field="住所１" font="ＭＳ Ｐゴシック" size=6
text 60 670 430 40 field="住所２" font="ＭＳ Ｐゴシック" size=6
text 60 715 430 40 field="TEL" font="ＭＳ Ｐゴシック" size=6
text 60 760 430 40 field="携帯電話" font="ＭＳ Ｐゴシック" size=6
text 60 805 430 40 field="E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6
