# 一括指定「会社/英語」の配置: 横書き、縦長の台紙
face: 550 910
name: 会社/英語 横書き 縦長

text 60 110 430 42 field="Company Name" font="ＭＳ Ｐゴシック" size=9
text 60 162 430 32 field="Department" font="ＭＳ Ｐゴシック" size=6
text 60 204 430 32 field="Position" font="ＭＳ Ｐゴシック" size=6
text 60 246 430 56 field="ローマ字" font="ＭＳ Ｐ明朝" size=13
line 60 332 490 332 color=999999 width=2
text 60 580 430 40 field="ZIP(Company)" font="ＭＳ Ｐゴシック" size=6
text 60 625 430 40 field="Address1(Company)" font="ＭＳ Ｐゴシック" size=6
text 60 670 430 40 field="Address2(Company)" font="ＭＳ Ｐゴシック" size=6
text 60 715 430 40 field="TEL1(Company)" font="ＭＳ Ｐゴシック" size=6
text 60 760 430 40 field="FAX(Company)" font="ＭＳ Ｐゴシック" size=6
text 60 805 430 40 field="会社E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6
