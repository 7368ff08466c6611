# 一括指定「個人/英語」の配置: 横書き、縦長の台紙
face: 550 910
name: 個人/英語 横書き 縦長

text 60 110 430 60 field="ローマ字" font="ＭＳ Ｐ明朝" size=14
line 60 200 490 200 color=999999 width=2
text 60 580 430 40 field="ZIP(Personal)" font="ＭＳ Ｐゴシック" size=6
text 60 625 430 40 field="Address1(Personal)" font="ＭＳ Ｐゴシック" size=6
text 60 670 430 40 field="Address2(Personal)" font="ＭＳ Ｐゴシック" size=6
text 60 715 430 40 field="TEL(Personal)" font="ＭＳ Ｐゴシック" size=6
text 60 760 430 40 field="Mobile(Personal)" font="ＭＳ Ｐゴシック" size=6
text 60 805 430 40 field="E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6
