# CD・DVD: 上に写真、下の円周に題名
paper: CD/DVDラベル 2面 標準
purpose: CD
name: CD・フォト

circle 0 0 1170 1170 fill=23313F
circle 450 35 270 270 fill=FFFFFF
photo 510 75 150 190
text 200 900 770 60 "FAMILY ALBUM 2026" font="ＭＳ Ｐゴシック" size=15 bold=yes color=F2C14E bulge=-170 align=center spacing=6
text 80 560 200 40 field=氏名 font="ＭＳ Ｐゴシック" size=8 color=FFFFFF align=center
text 890 560 200 40 field=ニックネーム font="ＭＳ Ｐゴシック" size=8 color=FFFFFF align=center
