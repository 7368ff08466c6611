# 一括指定「会社/英語」の配置: 横書き、横長の台紙
face: 910 550
name: 会社/英語 横書き 横長

text 60 70 790 42 field="Company Name" font="ＭＳ Ｐゴシック" size=9
text 60 122 790 32 field="Department" font="ＭＳ Ｐゴシック" size=6
text 60 164 790 32 field="Position" font="ＭＳ Ｐゴシック" size=6
text 60 206 790 56 field="ローマ字" font="ＭＳ Ｐ明朝" size=13
line 60 292 850 292 color=999999 width=2
text 60 355 500 40 field="ZIP(Company)" font="ＭＳ Ｐゴシック" size=6
text 60 400 500 40 field="Address1(Company)" font="ＭＳ Ｐゴシック" size=6
text 60 445 500 40 field="Address2(Company)" font="ＭＳ Ｐゴシック" size=6
text 520 355 330 40 field="TEL1(Company)" font="ＭＳ Ｐゴシック" size=6 align=right
text 520 400 330 40 field="FAX(Company)" font="ＭＳ Ｐゴシック" size=6 align=right
text 520 445 330 40 field="会社E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6 align=right
