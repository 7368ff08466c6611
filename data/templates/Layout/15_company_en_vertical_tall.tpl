# 一括指定「会社/英語」の配置: 縦書き、縦長の台紙
face: 550 910
name: 会社/英語 縦書き 縦長

text 448 70 42 360 field="Company Name" font="ＭＳ Ｐゴシック" size=9 vertical=yes
text 404 70 32 360 field="Department" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 360 70 32 360 field="Position" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 292 70 56 360 field="ローマ字" font="ＭＳ Ｐ明朝" size=13 vertical=yes
text 240 70 32 360 field="ZIP(Company)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 196 70 32 360 field="Address1(Company)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 152 70 32 360 field="Address2(Company)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 108 70 32 360 field="TEL1(Company)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 64 70 32 360 field="FAX(Company)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 458 480 32 360 field="会社E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
