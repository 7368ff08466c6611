# ビジネス/シンプル 横: 細い罫線で名前と連絡先を分ける
paper: 名刺 10面 標準
purpose: Vardel
name: シンプル・ライン

text 60 60 800 45 field=会社名 font="ＭＳ Ｐゴシック" size=8 bold=yes color=1F3A5F
text 60 150 800 35 field=部署名１ font="ＭＳ Ｐゴシック" size=6 color=555555
text 60 195 800 35 field=役職 font="ＭＳ Ｐゴシック" size=6 color=555555
text 60 235 800 80 field=氏名 font="ＭＳ Ｐ明朝" size=17 color=1A1A1A
text 60 305 800 30 field=ローマ字 font="ＭＳ Ｐゴシック" size=5 color=777777 spacing=2
line 60 355 850 355 color=1F3A5F width=3
text 60 380 520 35 field=会社郵便番号 prefix="〒" font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 420 520 35 field=会社住所１ font="ＭＳ Ｐゴシック" size=6 color=333333
text 60 460 520 35 field=会社住所２ font="ＭＳ Ｐゴシック" size=6 color=333333
text 530 380 320 35 field=会社TEL1 prefix="TEL " font="ＭＳ Ｐゴシック" size=6 color=333333 align=right
text 530 420 320 35 field=会社FAX prefix="FAX " font="ＭＳ Ｐゴシック" size=6 color=333333 align=right
text 530 460 320 35 field=会社E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=6 color=333333 align=right
