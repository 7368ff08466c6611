# ショップ 縦: パン屋の暖色、店のマークと店名
paper: 名刺 9面 縦型
purpose: Vardel
name: ショップ・ベーカリー

rect 0 0 550 910 fill=FFF4E0
rect 40 40 470 830 line=D98E32 width=3
photo 175 100 200 200 kind=mark
text 60 330 430 80 field=会社名 font="ＭＳ Ｐ明朝" size=12 color=7A4A12 align=center
text 60 410 430 35 field="Company Name" font="ＭＳ Ｐゴシック" size=5 color=D98E32 align=center spacing=3
text 60 480 430 35 field=自由項目1 font="ＭＳ Ｐゴシック" size=6 color=7A4A12 align=center
line 175 545 375 545 color=D98E32 width=2
text 60 580 430 35 field=会社住所１ font="ＭＳ Ｐゴシック" size=6 color=5A3A12 align=center
text 60 620 430 35 field=会社住所２ font="ＭＳ Ｐゴシック" size=6 color=5A3A12 align=center
text 60 680 430 35 field=会社TEL1 prefix="TEL " font="ＭＳ Ｐゴシック" size=6 color=5A3A12 align=center
text 60 720 430 35 field=会社URL(パソコン) font="ＭＳ Ｐゴシック" size=6 color=D98E32 align=center
text 60 790 430 35 field=氏名 prefix="店主 " font="ＭＳ Ｐ明朝" size=6 color=5A3A12 align=center
