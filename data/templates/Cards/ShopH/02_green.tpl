# ショップ 横: 花と緑の店、右に店のマーク
paper: 名刺 10面 標準
purpose: Vardel
name: ショップ・グリーン

rect 0 0 910 550 fill=F3F7EF
rect 0 0 910 26 fill=5C8A4A
rect 0 524 910 26 fill=5C8A4A
photo 650 80 200 200 kind=mark
text 60 80 560 80 field=会社名 font="ＭＳ Ｐ明朝" size=13 color=2F4A27
text 60 165 560 35 field="Company Name" font="ＭＳ Ｐゴシック" size=6 color=5C8A4A spacing=3
text 60 250 560 35 field=役職 font="ＭＳ Ｐゴシック" size=6 color=555555
text 60 290 560 60 field=氏名 font="ＭＳ Ｐ明朝" size=11 color=222222
text 60 380 780 35 field=会社住所１ prefix="〒" font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 418 780 35 field=会社住所２ font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 456 500 35 field=会社TEL1 prefix="TEL " font="ＭＳ Ｐゴシック" size=6 color=333333
text 520 456 330 35 field=会社URL(パソコン) font="ＭＳ Ｐゴシック" size=6 color=5C8A4A align=right
