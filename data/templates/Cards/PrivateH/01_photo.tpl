# プライベート 横: 左に顔写真、趣味の一言
paper: 名刺 10面 標準
purpose: Vardel
name: プライベート・フォト

rect 0 0 910 550 fill=FAF6F0
rect 50 50 270 350 fill=FFFFFF line=E3D5C1 width=3
photo 65 65 240 320
text 60 420 270 40 field=ニックネーム font="ＭＳ Ｐゴシック" size=8 bold=yes color=C0607A align=center
text 370 90 490 80 field=氏名 font="ＭＳ Ｐ明朝" size=15 color=333333
text 370 170 490 30 field=ローマ字 font="ＭＳ Ｐゴシック" size=6 color=888888
line 370 225 850 225 color=E3D5C1 width=3
text 370 260 490 35 field=携帯電話 prefix="携帯 " font="ＭＳ Ｐゴシック" size=6 color=333333
text 370 300 490 35 field=E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=6 color=333333
text 370 340 490 35 field=URL(パソコン) font="ＭＳ Ｐゴシック" size=6 color=333333
text 370 420 490 35 field=自由項目1 font="ＭＳ Ｐゴシック" size=6 color=C0607A
