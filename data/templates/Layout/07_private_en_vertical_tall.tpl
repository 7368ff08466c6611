# 一括指定「個人/英語」の配置: 縦書き、縦長の台紙
face: 550 910
name: 個人/英語 縦書き 縦長

text 430 60 60 790 field="ローマ字" font="ＭＳ Ｐ明朝" size=14 vertical=yes
text 345 100 35 750 field="ZIP(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 305 100 35 750 field="Address1(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 265 100 35 750 field="Address2(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 225 100 35 750 field="TEL(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 185 100 35 750 field="Mobile(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 145 100 35 750 field="E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
