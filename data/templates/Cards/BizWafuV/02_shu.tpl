# ビジネス/和風 縦: 朱の縦帯と縦書きの名前
paper: 名刺 9面 縦型
purpose: Vardel
name: 和風・朱帯

rect 0 0 550 910 fill=FBF8F1
rect 460 0 90 910 fill=B8382E
text 478 80 40 760 field=会社名 font="ＭＳ 明朝" size=7 color=FBF8F1 vertical=yes
text 370 100 40 720 field=役職 font="ＭＳ 明朝" size=6 color=6B5B4B vertical=yes
text 255 140 90 720 field=氏名 font="ＭＳ 明朝" size=17 color=1E1E1E vertical=yes spacing=10
text 200 140 35 700 field=ふりがな font="ＭＳ 明朝" size=5 color=6B5B4B vertical=yes spacing=4
text 130 170 35 680 field=会社住所１ prefix="〒" font="ＭＳ 明朝" size=6 color=333333 vertical=yes
text 90 170 35 680 field=会社住所２ font="ＭＳ 明朝" size=6 color=333333 vertical=yes
text 50 170 35 680 field=会社TEL1 prefix="電話 " font="ＭＳ 明朝" size=6 color=333333 vertical=yes
