# CD ケース裏表紙: 曲目の欄と背の題名
paper: CDケース 裏表紙 2面
purpose: CDCaseTray
name: 裏表紙・曲目

rect 0 0 1510 1180 fill=1E2A38
rect 0 0 65 1180 fill=E8B04B
rect 1445 0 65 1180 fill=E8B04B
text 160 120 1190 60 "TRACKS" font="ＭＳ Ｐゴシック" size=14 bold=yes color=E8B04B spacing=10
text 650 930 700 60 "MIDNIGHT CITY LIGHTS" font="ＭＳ Ｐゴシック" size=12 bold=yes color=E8B04B align=right spacing=6
text 160 230 1190 500 "01  Opening\n02  Night Walk\n03  Neon Rain\n04  Last Train\n05  Morning Glow" font="ＭＳ Ｐゴシック" size=11 color=FFFFFF leading=25
text 760 230 590 500 "06  Blue Hour\n07  Skyline\n08  Afterglow\n09  Slow Dance\n10  Home" font="ＭＳ Ｐゴシック" size=11 color=FFFFFF leading=25
line 160 880 1350 880 color=E8B04B width=3
text 160 920 1190 45 field=氏名 font="ＭＳ Ｐゴシック" size=9 color=FFFFFF
text 160 980 1190 40 field=URL(パソコン) font="ＭＳ Ｐゴシック" size=7 color=AAB4C0
