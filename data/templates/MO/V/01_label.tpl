# MO ラベル 正方形: 角の色と記入欄
paper: MOラベル 12面
purpose: MOSquare
name: MO・正方形

rect 0 0 600 100 fill=C0607A
text 40 30 520 45 "ARCHIVE" font="ＭＳ Ｐゴシック" size=9 bold=yes color=FFFFFF spacing=6
text 40 160 520 40 "内容" font="ＭＳ Ｐゴシック" size=7 color=C0607A
line 40 260 560 260 color=E3B5C2 width=2
line 40 340 560 340 color=E3B5C2 width=2
text 40 420 520 40 field=氏名 font="ＭＳ Ｐゴシック" size=7 color=333333
text 40 480 520 35 field=E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=6 color=777777
