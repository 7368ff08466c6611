# ビジネス/シンプル 横: 中央揃え、上下に細い罫線
paper: 名刺 10面 標準
purpose: Vardel
name: シンプル・センター

line 355 70 555 70 color=8C7B5A width=3
text 60 95 790 40 field=会社名 font="ＭＳ Ｐ明朝" size=7 color=444444 align=center spacing=4
text 60 170 790 35 field=役職 font="ＭＳ Ｐゴシック" size=6 color=777777 align=center
text 60 210 790 80 field=氏名 font="ＭＳ Ｐ明朝" size=17 color=1A1A1A align=center spacing=6
text 60 290 790 30 field=ローマ字 font="ＭＳ Ｐゴシック" size=5 color=777777 align=center spacing=3
text 60 375 790 35 field=会社住所１ prefix="〒" font="ＭＳ Ｐゴシック" size=6 color=444444 align=center
text 60 413 790 35 field=会社TEL1 prefix="TEL " font="ＭＳ Ｐゴシック" size=6 color=444444 align=center
text 60 451 790 35 field=会社E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=6 color=444444 align=center
line 355 500 555 500 color=8C7B5A width=3
