# 宛名ラベル 横: 会社宛て、部署と役職の下に名前
paper: 宛名ラベル A4 12面
purpose: Vardel
name: 宛名・会社

text 60 45 400 40 field=会社郵便番号 prefix="〒" font="ＭＳ Ｐゴシック" size=8 color=222222
text 80 95 750 40 field=会社住所１ font="ＭＳ Ｐゴシック" size=8 color=222222
text 80 140 750 40 field=会社住所２ font="ＭＳ Ｐゴシック" size=8 color=222222
text 80 200 750 40 field=会社名 font="ＭＳ Ｐ明朝" size=9 color=111111
text 120 250 500 35 field=部署名１ font="ＭＳ Ｐ明朝" size=7 color=333333
text 160 300 560 60 field=氏名 font="ＭＳ Ｐ明朝" size=12 color=111111 align=right spacing=8
text 740 300 70 60 "様" font="ＭＳ Ｐ明朝" size=12 color=111111
