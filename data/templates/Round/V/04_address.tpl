# 丸ラベル: 小さな住所シール
paper: 丸ラベル A4 24面
purpose: Vardel
name: 丸・住所

circle 0 0 400 400 fill=FFFFFF line=C0607A width=6
text 60 110 280 30 field=郵便番号 prefix="〒" font="ＭＳ Ｐゴシック" size=4 color=333333 align=center
text 50 150 300 30 field=住所１ font="ＭＳ Ｐゴシック" size=4 color=333333 align=center
text 50 185 300 30 field=住所２ font="ＭＳ Ｐゴシック" size=4 color=333333 align=center
text 50 235 300 50 field=氏名 font="ＭＳ Ｐ明朝" size=7 color=C0607A align=center
