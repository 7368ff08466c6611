# ビジネス/シンプル 縦: 上部の帯に会社名を白抜き、写真付き
paper: 名刺 9面 縦型
purpose: Vardel
name: シンプル・縦バンド

rect 0 0 550 170 fill=2B4C3F
text 60 60 430 45 field=会社名 font="ＭＳ Ｐゴシック" size=8 bold=yes color=FFFFFF
text 60 110 430 35 field="Company Name" font="ＭＳ Ｐゴシック" size=5 color=CFE0D8
rect 340 210 150 190 line=BBBBBB width=2
photo 348 218 134 174
text 60 230 270 35 field=役職 font="ＭＳ Ｐゴシック" size=6 color=555555
text 60 430 430 70 field=氏名 font="ＭＳ Ｐ明朝" size=13 color=1A1A1A
text 60 500 430 30 field=ローマ字 font="ＭＳ Ｐゴシック" size=5 color=777777
text 60 650 430 35 field=会社住所１ prefix="〒" font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 688 430 35 field=会社住所２ font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 726 430 35 field=会社TEL1 prefix="TEL " font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 764 430 35 field=会社FAX prefix="FAX " font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 802 430 35 field=会社E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=6 color=333333
