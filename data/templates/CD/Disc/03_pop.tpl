# CD・DVD: 色の輪を重ねたポップな盤面
paper: CD/DVDラベル 2面 標準
purpose: CD
name: CD・ポップ

circle 0 0 1170 1170 fill=FFD23F
circle 90 90 990 990 fill=EE4266
circle 180 180 810 810 fill=540D6E
circle 330 330 510 510 fill=3BCEAC
text 223 245 724 80 "PARTY MIX" font="ＭＳ Ｐゴシック" size=20 bold=yes color=FFFFFF bulge=170 align=center spacing=10
text 223 870 724 50 field=氏名 prefix="selected by " font="ＭＳ Ｐゴシック" size=9 color=FFFFFF bulge=-170 align=center
