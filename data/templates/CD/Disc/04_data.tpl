# CD・DVD: データ保存用、内容と持ち主を横書きで
paper: CD/DVDラベル 2面 標準
purpose: CD
name: CD・データ

circle 0 0 1170 1170 fill=FFFFFF
circle 0 0 1170 1170 line=1F3A5F width=12
rect 150 110 870 110 fill=1F3A5F
text 200 135 770 60 "DATA BACKUP" font="ＭＳ Ｐゴシック" size=14 bold=yes color=FFFFFF align=center spacing=8
text 235 240 700 40 "作成日　　　年　　月　　日" font="ＭＳ Ｐゴシック" size=8 color=333333 align=center
text 150 880 870 45 field=会社名 font="ＭＳ Ｐゴシック" size=9 bold=yes color=1F3A5F align=center
text 200 935 770 40 field=氏名 font="ＭＳ Ｐゴシック" size=8 color=333333 align=center
text 250 985 670 35 field=会社URL(パソコン) font="ＭＳ Ｐゴシック" size=6 color=1F3A5F align=center
