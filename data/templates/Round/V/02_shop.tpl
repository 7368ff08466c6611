# 丸ラベル: 店のシール、店名と URL
paper: 丸ラベル A4 24面
purpose: Vardel
name: 丸・ショップ

circle 0 0 400 400 fill=2F4A27
circle 25 25 350 350 line=D9E4C8 width=3
text 60 110 280 30 "THANK YOU" font="ＭＳ Ｐゴシック" size=5 bold=yes color=D9E4C8 align=center spacing=4
text 50 160 300 60 field=会社名 font="ＭＳ Ｐ明朝" size=7 color=FFFFFF align=center
text 60 250 280 30 field=会社URL(パソコン) font="ＭＳ Ｐゴシック" size=4 color=D9E4C8 align=center
