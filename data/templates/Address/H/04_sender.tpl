# 宛名ラベル 横: 差出人ラベル、小さな文字で住所と電話
paper: 宛名ラベル A4 12面
purpose: Vardel
name: 差出人

rect 0 0 30 420 fill=C98B5A
text 80 50 700 35 "差出人" font="ＭＳ Ｐゴシック" size=6 bold=yes color=C98B5A spacing=6
text 80 110 700 40 field=郵便番号 prefix="〒" font="ＭＳ Ｐゴシック" size=7 color=333333
text 80 155 740 40 field=住所１ font="ＭＳ Ｐゴシック" size=7 color=333333
text 80 200 740 40 field=住所２ font="ＭＳ Ｐゴシック" size=7 color=333333
line 80 260 820 260 color=E2C9B3 width=2
text 80 285 600 60 field=氏名 font="ＭＳ Ｐ明朝" size=11 color=222222
text 420 300 400 40 field=TEL prefix="TEL " font="ＭＳ Ｐゴシック" size=7 color=333333 align=right
