# はがき 縦: 転居のお知らせ、写真と新しい住所
paper: はがき 1面
purpose: Vardel
name: はがき・転居

rect 0 0 1000 1480 fill=FFFFFF
rect 60 60 880 600 fill=EEF3E8
photo 330 90 340 450
text 80 560 840 80 "引っ越しました" font="ＭＳ Ｐゴシック" size=20 bold=yes color=4E7D3A align=center
text 80 740 840 50 "お近くにお越しの際はぜひお立ち寄りください" font="ＭＳ Ｐゴシック" size=10 color=444444 align=center
rect 120 860 760 3 fill=9BBE86
text 120 900 760 50 field=郵便番号 prefix="新住所 〒" font="ＭＳ Ｐゴシック" size=9 color=333333
text 120 960 760 50 field=住所１ font="ＭＳ Ｐゴシック" size=9 color=333333
text 120 1020 760 50 field=住所２ font="ＭＳ Ｐゴシック" size=9 color=333333
text 120 1080 760 50 field=TEL prefix="TEL " font="ＭＳ Ｐゴシック" size=9 color=333333
text 120 1250 760 70 field=氏名 font="ＭＳ Ｐ明朝" size=14 color=222222 align=center
