# 名刺サイズ CD: 左右に縦書きの題名と名前
paper: 名刺サイズCDラベル 4面
purpose: CD
name: 名刺 CD

rect 0 0 850 600 fill=EEF4F8
rect 0 0 190 600 fill=2C4A63
text 95 60 60 480 "PORTFOLIO" font="ＭＳ Ｐゴシック" size=12 bold=yes color=FFFFFF vertical=yes
text 660 60 40 480 field=氏名 font="ＭＳ Ｐ明朝" size=9 color=2C4A63 vertical=yes
text 720 60 35 480 field=E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=5 color=2C4A63 vertical=yes
