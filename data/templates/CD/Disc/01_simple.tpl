# CD・DVD: 生成りの盤面、題名と名前を円周に沿って
paper: CD/DVDラベル 2面 標準
purpose: CD
name: CD・シンプル

circle 0 0 1170 1170 fill=F6F1E7
circle 60 60 1050 1050 line=C9B79C width=8
circle 310 310 550 550 line=C9B79C width=8
text 185 262 800 60 "MY FAVORITE SONGS" font="ＭＳ Ｐ明朝" size=16 color=4A3B2A bulge=200 align=center spacing=8
text 235 880 700 50 field=氏名 font="ＭＳ Ｐ明朝" size=12 color=4A3B2A bulge=-150 align=center spacing=6
