# CD ケース表紙: 大きな題名と帯
paper: CDケース 表紙 2面
purpose: CDCover
name: 表紙・タイトル

rect 0 0 1210 1210 fill=1E2A38
rect 0 820 1210 16 fill=E8B04B
text 100 300 1010 140 "MIDNIGHT" font="ＭＳ Ｐゴシック" size=36 bold=yes color=FFFFFF align=center spacing=20
text 100 460 1010 80 "CITY LIGHTS" font="ＭＳ Ｐゴシック" size=18 color=E8B04B align=center spacing=20
text 100 900 1010 60 field=氏名 font="ＭＳ Ｐゴシック" size=12 color=FFFFFF align=center
text 100 980 1010 40 field=URL(パソコン) font="ＭＳ Ｐゴシック" size=8 color=AAB4C0 align=center
