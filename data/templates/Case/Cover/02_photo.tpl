# CD ケース表紙: 写真を大きく、白い余白に題名
paper: CDケース 表紙 2面
purpose: CDCover
name: 表紙・フォト

rect 0 0 1210 1210 fill=FFFFFF
photo 200 100 810 800
text 100 950 1010 90 "Sketches of Spring" font="ＭＳ Ｐ明朝" size=22 color=333333 align=center
text 100 1070 1010 50 field=氏名 font="ＭＳ Ｐ明朝" size=10 color=777777 align=center spacing=6
