# ビジネス/シンプル 横: 左端に紺の帯、名前は大きく
paper: 名刺 10面 標準
purpose: Vardel
name: シンプル・バンド

rect 0 0 100 550 fill=1F3A5F
rect 100 0 12 550 fill=C9A227
text 170 70 700 45 field=会社名 font="ＭＳ Ｐゴシック" size=8 bold=yes color=1F3A5F
text 170 125 700 35 field=部署名１ font="ＭＳ Ｐゴシック" size=6 color=555555
text 170 165 700 35 field=役職 font="ＭＳ Ｐゴシック" size=6 color=555555
text 170 205 700 80 field=氏名 font="ＭＳ Ｐ明朝" size=16 color=1A1A1A
text 170 275 700 30 field=ふりがな font="ＭＳ Ｐゴシック" size=5 color=777777
text 170 360 700 35 field=会社住所１ prefix="〒" font="ＭＳ Ｐゴシック" size=6 color=333333
text 170 398 700 35 field=会社住所２ font="ＭＳ Ｐゴシック" size=6 color=333333
text 170 436 700 35 field=会社TEL1 prefix="TEL " font="ＭＳ Ｐゴシック" size=6 color=333333
text 170 474 700 35 field=会社E-Mail(パソコン) prefix="Mail " font="ＭＳ Ｐゴシック" size=6 color=333333
