# ビジネス/シンプル 縦: 上に会社名、中央に名前
paper: 名刺 9面 縦型
purpose: Vardel
name: シンプル・縦

rect 60 60 60 8 fill=1F3A5F
text 60 90 430 45 field=会社名 font="ＭＳ Ｐゴシック" size=8 bold=yes color=1F3A5F
text 60 145 430 35 field=部署名１ font="ＭＳ Ｐゴシック" size=6 color=555555
text 60 320 430 35 field=役職 font="ＭＳ Ｐゴシック" size=6 color=555555
text 60 360 430 70 field=氏名 font="ＭＳ Ｐ明朝" size=13 color=1A1A1A
text 60 430 430 30 field=ローマ字 font="ＭＳ Ｐゴシック" size=5 color=777777 spacing=2
line 60 620 490 620 color=1F3A5F width=2
text 60 650 430 35 field=会社郵便番号 prefix="〒" font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 688 430 35 field=会社住所１ font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 726 430 35 field=会社住所２ font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 764 430 35 field=会社TEL1 prefix="TEL " font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 802 430 35 field=会社E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=6 color=333333
