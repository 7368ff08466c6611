# 宛名ラベル 横: 角丸の枠と色の見出し
paper: 宛名ラベル A4 12面
purpose: Vardel
name: 宛名・フレーム

rect 20 20 820 380 line=6A8CAF width=4 round=yes
rect 20 20 140 60 fill=6A8CAF round=yes
text 40 35 100 35 "お届け先" font="ＭＳ Ｐゴシック" size=6 bold=yes color=FFFFFF align=center
text 190 40 400 40 field=郵便番号 prefix="〒" font="ＭＳ Ｐゴシック" size=8 color=2C3E50
text 60 110 760 40 field=住所１ font="ＭＳ Ｐゴシック" size=8 color=2C3E50
text 60 155 760 40 field=住所２ font="ＭＳ Ｐゴシック" size=8 color=2C3E50
text 130 240 580 70 field=氏名 font="ＭＳ Ｐゴシック" size=13 bold=yes color=2C3E50 align=right
text 730 240 70 70 "様" font="ＭＳ Ｐゴシック" size=13 color=2C3E50
