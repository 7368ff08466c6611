# ショップ 横: カフェの焦げ茶と生成り、店名を主役に
paper: 名刺 10面 標準
purpose: Vardel
name: ショップ・カフェ

rect 0 0 910 550 fill=4A3428
rect 40 40 830 470 line=D9C3A5 width=3
line 300 170 610 170 color=D9C3A5 width=2
text 325 100 260 60 "CAFE" font="ＭＳ Ｐ明朝" size=9 color=D9C3A5 align=center spacing=8
text 80 210 750 80 field=会社名 font="ＭＳ Ｐ明朝" size=14 color=F5E9D7 align=center
text 80 290 750 35 field=自由項目1 font="ＭＳ Ｐゴシック" size=6 color=D9C3A5 align=center
line 300 345 610 345 color=D9C3A5 width=2
text 80 370 750 35 field=会社住所１ font="ＭＳ Ｐゴシック" size=6 color=F5E9D7 align=center
text 80 410 750 35 field=会社TEL1 prefix="TEL " font="ＭＳ Ｐゴシック" size=6 color=F5E9D7 align=center
text 80 450 750 35 field=会社URL(パソコン) font="ＭＳ Ｐゴシック" size=6 color=D9C3A5 align=center
