# カジュアル/ポップ 縦: 大きな円に写真、ニックネーム
paper: 名刺 9面 縦型
purpose: Vardel
name: ポップ・バブル

rect 0 0 550 910 fill=FFF6E9
circle 95 60 360 360 fill=FFB84C
circle 125 90 300 300 fill=FFFFFF
photo 175 120 200 240
circle 420 380 90 90 fill=F266AB
circle 40 400 50 50 fill=A459D1
text 60 470 430 50 field=ニックネーム font="ＭＳ Ｐゴシック" size=10 bold=yes color=F266AB align=center
text 60 540 430 70 field=氏名 font="ＭＳ Ｐゴシック" size=13 bold=yes color=333333 align=center
text 60 605 430 30 field=ローマ字 font="ＭＳ Ｐゴシック" size=5 color=888888 align=center
text 60 690 430 35 field=携帯電話 font="ＭＳ Ｐゴシック" size=6 color=333333 align=center
text 60 730 430 35 field=E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=6 color=333333 align=center
text 60 770 430 35 field=自由項目1 font="ＭＳ Ｐゴシック" size=6 color=A459D1 align=center
