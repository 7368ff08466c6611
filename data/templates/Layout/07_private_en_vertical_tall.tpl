# 一括指定「個人/英語」の配置: 縦書き、縦長の台紙
face: 550 910
name: 個人/英語 縦書き 縦長

text 430 70 60 360 field="ローマ字" font="ＭＳ Ｐ明朝" size=14 vertical=yes
text 378 70 32 360 field="ZIP(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 334 70 32 360 field="Address1(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 290 70 32 360 field="Address2(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 246 70 32 360 field="TEL(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 202 70 32 360 field="Mobile(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 158 70 32 360 field="E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
