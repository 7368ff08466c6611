# はがき 縦: お礼状、花の色の円と写真
paper: はがき 1面
purpose: Vardel
name: はがき・ありがとう

rect 0 0 1000 1480 fill=FFF7F8
circle 150 120 700 700 fill=F9D5DC
circle 250 220 500 500 fill=FFFFFF
photo 330 250 340 440
text 80 880 840 110 "ありがとう" font="ＭＳ Ｐ明朝" size=28 color=C0607A align=center spacing=20
text 80 1030 840 50 "心をこめて感謝の気持ちをお伝えします" font="ＭＳ Ｐゴシック" size=10 color=6B4A52 align=center
text 80 1250 840 70 field=氏名 font="ＭＳ Ｐ明朝" size=14 color=6B4A52 align=center
text 80 1340 840 45 field=E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=8 color=B08A92 align=center
