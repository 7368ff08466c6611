# はがき 縦: 年賀状、縦書きの賀詞と差出人
paper: はがき 1面
purpose: Vardel
name: はがき・年賀

rect 0 0 1000 1480 fill=FFFBF3
circle 620 120 300 300 fill=D7443E
text 700 180 140 200 "賀" font="ＭＳ 明朝" size=48 color=FFFBF3 align=center
text 760 480 140 800 "謹賀新年" font="ＭＳ 明朝" size=36 color=2B2118 vertical=yes spacing=30
text 570 470 60 680 "旧年中は大変お世話になりました" font="ＭＳ 明朝" size=10 color=3A2E25 vertical=yes
text 490 470 60 680 "本年もどうぞよろしくお願いいたします" font="ＭＳ 明朝" size=10 color=3A2E25 vertical=yes
circle 90 760 220 220 fill=F1E3BC
circle 240 900 130 130 fill=F4D2CC
circle 150 980 70 70 fill=E9C46A
rect 60 1180 880 3 fill=C9A227
text 60 1210 880 45 field=郵便番号 prefix="〒" font="ＭＳ 明朝" size=8 color=3A2E25
text 60 1260 880 45 field=住所１ font="ＭＳ 明朝" size=8 color=3A2E25
text 60 1310 880 45 field=住所２ font="ＭＳ 明朝" size=8 color=3A2E25
text 60 1370 880 60 field=氏名 font="ＭＳ 明朝" size=12 color=2B2118
