# ビジネス/モダン 横: 右上に青緑の円、QR コード
paper: 名刺 10面 標準
purpose: Vardel
name: モダン・サークル

circle 640 -160 420 420 fill=1B8A8F
circle 590 170 90 90 fill=F2C14E
text 60 70 520 45 field="Company Name" font="ＭＳ Ｐゴシック" size=8 bold=yes color=1B8A8F
text 60 130 520 35 field=Position font="ＭＳ Ｐゴシック" size=6 color=666666
text 60 175 560 80 field=氏名 font="ＭＳ Ｐゴシック" size=15 bold=yes color=222222
text 60 250 560 30 field=ローマ字 font="ＭＳ Ｐゴシック" size=6 color=666666
text 60 350 560 35 field=会社住所１ font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 388 560 35 field=会社住所２ font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 426 560 35 field=会社TEL1 prefix="TEL " font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 464 560 35 field=会社E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=6 color=333333
qr 710 340 140 140
