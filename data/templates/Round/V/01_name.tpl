# 丸ラベル: 名前シール、ふりがな付き
paper: 丸ラベル A4 24面
purpose: Vardel
name: 丸・おなまえ

circle 0 0 400 400 fill=FFE8A3
circle 30 30 340 340 line=F2A541 width=6
text 50 120 300 30 field=ふりがな font="ＭＳ Ｐゴシック" size=5 color=B5651D align=center
text 50 165 300 60 field=氏名 font="ＭＳ Ｐゴシック" size=8 bold=yes color=5A3A12 align=center
