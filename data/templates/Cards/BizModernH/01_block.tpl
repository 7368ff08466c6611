# ビジネス/モダン 横: 上半分を墨色に、名前を白抜き
paper: 名刺 10面 標準
purpose: Vardel
name: モダン・ブロック

rect 0 0 910 300 fill=2E3238
rect 60 290 120 20 fill=E07A2E
text 60 60 790 40 field=会社名 font="ＭＳ Ｐゴシック" size=7 bold=yes color=E8E8E8 spacing=3
text 60 140 790 80 field=氏名 font="ＭＳ Ｐゴシック" size=16 bold=yes color=FFFFFF
text 60 225 790 35 field=役職 font="ＭＳ Ｐゴシック" size=6 color=C8C8C8
text 60 350 560 35 field=会社郵便番号 prefix="〒" font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 390 560 35 field=会社住所１ font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 430 560 35 field=会社住所２ font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 470 560 35 field=会社URL(パソコン) font="ＭＳ Ｐゴシック" size=6 color=E07A2E
text 530 390 320 35 field=会社TEL1 prefix="T " font="ＭＳ Ｐゴシック" size=6 color=333333 align=right
text 530 430 320 35 field=会社携帯電話 prefix="M " font="ＭＳ Ｐゴシック" size=6 color=333333 align=right
text 530 470 320 35 field=会社E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=6 color=333333 align=right
