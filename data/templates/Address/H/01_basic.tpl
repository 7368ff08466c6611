# 宛名ラベル 横: 郵便番号、住所、名前に「様」
paper: 宛名ラベル A4 12面
purpose: Vardel
name: 宛名・基本

text 60 50 400 45 field=郵便番号 prefix="〒" font="ＭＳ Ｐゴシック" size=9 color=222222
text 90 110 740 45 field=住所１ font="ＭＳ Ｐ明朝" size=9 color=222222
text 90 160 740 45 field=住所２ font="ＭＳ Ｐ明朝" size=9 color=222222
text 150 250 560 70 field=氏名 font="ＭＳ Ｐ明朝" size=14 color=111111 align=right spacing=10
text 740 250 70 70 "様" font="ＭＳ Ｐ明朝" size=14 color=111111
