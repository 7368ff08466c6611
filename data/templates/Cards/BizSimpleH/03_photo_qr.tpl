# ビジネス/シンプル 横: 顔写真と QR コード付き
paper: 名刺 10面 標準
purpose: Vardel
name: シンプル・フォト

rect 660 50 200 250 line=BBBBBB width=3
photo 670 60 180 230
text 60 60 560 45 field=会社名 font="ＭＳ Ｐゴシック" size=8 bold=yes color=2B4C3F
text 60 120 560 35 field=役職 font="ＭＳ Ｐゴシック" size=6 color=555555
text 60 160 560 80 field=氏名 font="ＭＳ Ｐ明朝" size=16 color=1A1A1A
text 60 230 560 30 field=ローマ字 font="ＭＳ Ｐゴシック" size=5 color=777777
line 60 320 620 320 color=2B4C3F width=2
text 60 345 560 35 field=会社住所１ font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 383 560 35 field=会社住所２ font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 421 560 35 field=会社TEL1 prefix="TEL " font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 459 560 35 field=会社E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=6 color=333333
qr 700 340 150 150
