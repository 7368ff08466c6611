# カジュアル/ポップ 横: 三色の水玉、ニックネームを大きく
paper: 名刺 10面 標準
purpose: Vardel
name: ポップ・ドット

rect 0 0 910 550 fill=FFFDF5
circle -60 -60 220 220 fill=FFD23F
circle 120 40 70 70 fill=EE4266
circle 760 400 240 240 fill=3BCEAC
circle 700 440 60 60 fill=EE4266
text 200 70 650 50 field=ニックネーム font="ＭＳ Ｐゴシック" size=10 bold=yes color=EE4266
text 200 150 650 80 field=氏名 font="ＭＳ Ｐゴシック" size=15 bold=yes color=333333
text 200 235 650 30 field=ローマ字 font="ＭＳ Ｐゴシック" size=6 color=777777
text 60 330 600 35 field=携帯電話 prefix="TEL " font="ＭＳ Ｐゴシック" size=7 color=333333
text 60 375 600 35 field=E-Mail(パソコン) prefix="Mail " font="ＭＳ Ｐゴシック" size=7 color=333333
text 60 420 600 35 field=URL(パソコン) font="ＭＳ Ｐゴシック" size=6 color=3BCEAC
text 60 465 600 35 field=自由項目1 font="ＭＳ Ｐゴシック" size=6 color=777777
