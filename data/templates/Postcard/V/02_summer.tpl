# はがき 縦: 暑中見舞い、水色の波と差出人
paper: はがき 1面
purpose: Vardel
name: はがき・暑中見舞い

rect 0 0 1000 1480 fill=F2FAFD
circle -200 -300 900 900 fill=BDE4F4
circle 500 -150 700 700 fill=8ECFEA
text 80 140 840 120 "暑中お見舞い" font="ＭＳ Ｐ明朝" size=30 color=1D5C7A
text 80 280 840 120 "申し上げます" font="ＭＳ Ｐ明朝" size=30 color=1D5C7A
text 80 700 840 60 "厳しい暑さが続きますが、" font="ＭＳ Ｐゴシック" size=12 color=2F4F5F
text 80 780 840 60 "いかがお過ごしでしょうか。" font="ＭＳ Ｐゴシック" size=12 color=2F4F5F
rect 60 1180 880 3 fill=8ECFEA
text 60 1210 880 45 field=郵便番号 prefix="〒" font="ＭＳ Ｐゴシック" size=8 color=2F4F5F
text 60 1260 880 45 field=住所１ font="ＭＳ Ｐゴシック" size=8 color=2F4F5F
text 60 1310 880 45 field=住所２ font="ＭＳ Ｐゴシック" size=8 color=2F4F5F
text 60 1370 880 60 field=氏名 font="ＭＳ Ｐ明朝" size=12 color=1D5C7A
