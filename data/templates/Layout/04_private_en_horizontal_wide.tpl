# 一括指定「個人/英語」の配置: 横書き、横長の台紙
face: 910 550
name: 個人/英語 横書き 横長

text 60 70 790 60 field="ローマ字" font="ＭＳ Ｐ明朝" size=14
line 60 160 850 160 color=999999 width=2
text 60 355 500 40 field="ZIP(Personal)" font="ＭＳ Ｐゴシック" size=6
text 60 400 500 40 field="Address1(Personal)" font="ＭＳ Ｐゴシック" size=6
text 60 445 500 40 field="Address2(Personal)" font="ＭＳ Ｐゴシック" size=6
text 520 355 330 40 field="TEL(Personal)" font="ＭＳ Ｐゴシック" size=6 align=right
text 520 400 330 40 field="Mobile(Personal)" font="ＭＳ Ｐゴシック" size=6 align=right
text 520 445 330 40 field="E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6 align=right
