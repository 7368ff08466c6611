# MO ラベル 横: 見出しの帯と記入欄
paper: MOラベル 10面
purpose: MOSquare
name: MO・横

rect 0 0 720 120 fill=2C4A63
text 40 35 640 50 "BACKUP DISK" font="ＭＳ Ｐゴシック" size=10 bold=yes color=FFFFFF spacing=6
text 40 180 640 40 "内容" font="ＭＳ Ｐゴシック" size=7 color=2C4A63
line 40 280 680 280 color=9CB3C9 width=2
line 40 360 680 360 color=9CB3C9 width=2
text 40 420 640 40 field=氏名 font="ＭＳ Ｐゴシック" size=7 color=333333
text 40 470 640 35 field=会社名 font="ＭＳ Ｐゴシック" size=6 color=777777
