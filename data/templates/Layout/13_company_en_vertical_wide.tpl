# 一括指定「会社/英語」の配置: 縦書き、横長の台紙
face: 910 550
name: 会社/英語 縦書き 横長

text 808 60 42 430 field="Company Name" font="ＭＳ Ｐゴシック" size=9 vertical=yes
text 761 60 32 430 field="Department" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 714 60 32 430 field="Position" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 643 60 56 430 field="ローマ字" font="ＭＳ Ｐ明朝" size=13 vertical=yes
text 558 60 35 430 field="ZIP(Company)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 513 60 35 430 field="Address1(Company)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 468 60 35 430 field="Address2(Company)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 423 60 35 430 field="TEL1(Company)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 378 60 35 430 field="FAX(Company)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 333 60 35 430 field="会社E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
