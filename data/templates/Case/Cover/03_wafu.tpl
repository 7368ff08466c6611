# CD ケース表紙: 和の配色と縦書きの題名
paper: CDケース 表紙 2面
purpose: CDCover
name: 表紙・和

rect 0 0 1210 1210 fill=F7F2E4
circle 180 180 850 850 fill=B8382E
text 530 250 150 700 "四季の調べ" font="ＭＳ 明朝" size=36 color=F7F2E4 vertical=yes spacing=20
text 80 1080 1050 50 field=氏名 font="ＭＳ 明朝" size=10 color=3A2E25 align=right
