# カジュアル/ポップ 縦: 斜めの色面と QR コード
paper: 名刺 9面 縦型
purpose: Vardel
name: ポップ・QR

rect 0 0 550 910 fill=F4FBFF
rect 0 0 550 60 fill=4CC9F0
rect 0 60 550 20 fill=F72585
text 60 130 430 70 field=氏名 font="ＭＳ Ｐゴシック" size=13 bold=yes color=3A0CA3
text 60 205 430 30 field=ふりがな font="ＭＳ Ｐゴシック" size=6 color=7209B7
text 60 280 430 35 field=携帯電話 prefix="TEL " font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 320 430 35 field=E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 360 430 35 field=URL(パソコン) font="ＭＳ Ｐゴシック" size=6 color=F72585
qr 150 470 250 250
text 60 740 430 35 "SCAN & SAVE" font="ＭＳ Ｐゴシック" size=6 bold=yes color=3A0CA3 align=center
rect 0 830 550 80 fill=4CC9F0
