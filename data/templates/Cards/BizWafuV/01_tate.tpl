# ビジネス/和風 縦: 縦書き、右に社名、中央に名前
paper: 名刺 9面 縦型
purpose: Vardel
name: 和風・縦書き

rect 0 0 550 910 fill=F7F2E4
text 440 80 45 760 field=会社名 font="ＭＳ 明朝" size=8 color=3A2E25 vertical=yes
text 385 120 35 720 field=役職 font="ＭＳ 明朝" size=6 color=6B5B4B vertical=yes
text 250 160 90 700 field=氏名 font="ＭＳ 明朝" size=18 color=2B2118 vertical=yes spacing=12
rect 155 400 10 10 fill=B8382E
text 145 430 35 420 field=会社住所１ prefix="〒" font="ＭＳ 明朝" size=6 color=3A2E25 vertical=yes
text 105 430 35 420 field=会社住所２ font="ＭＳ 明朝" size=6 color=3A2E25 vertical=yes
text 65 430 35 420 field=会社TEL1 prefix="電話 " font="ＭＳ 明朝" size=6 color=3A2E25 vertical=yes
