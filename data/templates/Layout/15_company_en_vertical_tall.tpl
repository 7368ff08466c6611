# 一括指定「会社/英語」の配置: 縦書き、縦長の台紙
face: 550 910
name: 会社/英語 縦書き 縦長

text 448 60 42 790 field="Company Name" font="ＭＳ Ｐゴシック" size=9 vertical=yes
text 401 60 32 790 field="Department" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 354 60 32 790 field="Position" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 283 60 56 790 field="ローマ字" font="ＭＳ Ｐ明朝" size=13 vertical=yes
text 198 100 35 750 field="ZIP(Company)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 158 100 35 750 field="Address1(Company)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 118 100 35 750 field="Address2(Company)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 78 100 35 750 field="TEL1(Company)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
