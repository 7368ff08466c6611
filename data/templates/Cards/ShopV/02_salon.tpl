# ショップ 縦: サロンの落ち着いた灰紫、QR で予約
paper: 名刺 9面 縦型
purpose: Vardel
name: ショップ・サロン

rect 0 0 550 910 fill=4B4453
rect 60 60 430 2 fill=C9B6D8
text 60 110 430 80 field=会社名 font="ＭＳ Ｐ明朝" size=12 color=F3EEF7
text 60 190 430 35 field="Company Name" font="ＭＳ Ｐゴシック" size=5 color=C9B6D8 spacing=4
text 60 300 430 35 field=役職 font="ＭＳ Ｐゴシック" size=6 color=C9B6D8
text 60 340 430 60 field=氏名 font="ＭＳ Ｐ明朝" size=11 color=F3EEF7
rect 60 440 430 2 fill=C9B6D8
text 60 480 430 35 field=会社住所１ font="ＭＳ Ｐゴシック" size=6 color=F3EEF7
text 60 520 430 35 field=会社住所２ font="ＭＳ Ｐゴシック" size=6 color=F3EEF7
text 60 560 430 35 field=会社TEL1 prefix="TEL " font="ＭＳ Ｐゴシック" size=6 color=F3EEF7
rect 170 650 210 210 fill=FFFFFF
qr 180 660 190 190
