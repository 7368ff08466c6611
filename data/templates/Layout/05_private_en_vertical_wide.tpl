# 一括指定「個人/英語」の配置: 縦書き、横長の台紙
face: 910 550
name: 個人/英語 縦書き 横長

text 790 60 60 430 field="ローマ字" font="ＭＳ Ｐ明朝" size=14 vertical=yes
text 705 60 35 430 field="ZIP(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 660 60 35 430 field="Address1(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 615 60 35 430 field="Address2(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 570 60 35 430 field="TEL(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 525 60 35 430 field="Mobile(Personal)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 480 60 35 430 field="E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
