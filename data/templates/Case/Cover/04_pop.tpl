# CD ケース表紙: 水玉のポップな表紙
paper: CDケース 表紙 2面
purpose: CDCover
name: 表紙・ポップ

rect 0 0 1210 1210 fill=FFF6E9
circle -100 -100 500 500 fill=FFB84C
circle 800 700 600 600 fill=F266AB
circle 850 120 220 220 fill=A459D1
circle 120 850 180 180 fill=3BCEAC
text 100 480 1010 120 "HAPPY DAYS" font="ＭＳ Ｐゴシック" size=30 bold=yes color=3D405B align=center spacing=10
text 100 630 1010 60 field=ニックネーム font="ＭＳ Ｐゴシック" size=14 color=F266AB align=center
