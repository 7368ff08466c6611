# 丸ラベル: マークと名前
paper: 丸ラベル A4 24面
purpose: Vardel
name: 丸・マーク

circle 0 0 400 400 fill=EAF2FB
photo 140 60 120 120 kind=mark
text 50 200 300 60 field=氏名 font="ＭＳ Ｐ明朝" size=8 color=1F3A5F align=center
text 60 270 280 30 field=ローマ字 font="ＭＳ Ｐゴシック" size=4 color=5B7BA0 align=center
