# ビジネス/和風 横: 下に藍の帯、白抜きの連絡先
paper: 名刺 10面 標準
purpose: Vardel
name: 和風・藍

rect 0 0 910 550 fill=FBF8F1
rect 0 370 910 180 fill=27405E
rect 0 362 910 8 fill=A8894E
text 70 60 780 45 field=会社名 font="ＭＳ 明朝" size=8 color=27405E
text 70 115 780 35 field=部署名１ font="ＭＳ 明朝" size=6 color=555555
text 70 170 780 90 field=氏名 font="ＭＳ 明朝" size=18 color=1E1E1E spacing=8
text 70 265 780 30 field=ローマ字 font="ＭＳ 明朝" size=5 color=777777 spacing=4
text 70 395 780 35 field=会社住所１ prefix="〒" font="ＭＳ 明朝" size=6 color=FFFFFF
text 70 433 780 35 field=会社住所２ font="ＭＳ 明朝" size=6 color=FFFFFF
text 70 471 520 35 field=会社TEL1 prefix="電話 " font="ＭＳ 明朝" size=6 color=FFFFFF
text 540 471 310 35 field=会社E-Mail(パソコン) font="ＭＳ 明朝" size=6 color=FFFFFF align=right
