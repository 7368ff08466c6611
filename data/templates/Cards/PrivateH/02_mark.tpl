# プライベート 横: 丸いマークとやわらかな配色
paper: 名刺 10面 標準
purpose: Vardel
name: プライベート・マーク

rect 0 0 910 550 fill=EEF4F8
circle 60 60 170 170 fill=FFFFFF
photo 75 75 140 140 kind=mark
text 270 80 580 80 field=氏名 font="ＭＳ Ｐゴシック" size=15 bold=yes color=2C4A63
text 270 165 580 35 field=ふりがな font="ＭＳ Ｐゴシック" size=6 color=6B8AA3
rect 60 290 790 4 fill=9CC3DD
text 60 320 790 35 field=郵便番号 prefix="〒" font="ＭＳ Ｐゴシック" size=6 color=2C4A63
text 60 358 790 35 field=住所１ font="ＭＳ Ｐゴシック" size=6 color=2C4A63
text 60 396 790 35 field=住所２ font="ＭＳ Ｐゴシック" size=6 color=2C4A63
text 60 440 500 35 field=携帯電話 prefix="携帯 " font="ＭＳ Ｐゴシック" size=6 color=2C4A63
text 500 440 350 35 field=E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=6 color=2C4A63 align=right
