# ビジネス/和風 横: 生成りの地に朱の角印
paper: 名刺 10面 標準
purpose: Vardel
name: 和風・朱印

rect 0 0 910 550 fill=F7F2E4
rect 40 40 830 470 line=B8A27A width=2
rect 740 80 90 90 fill=B8382E
text 760 95 50 60 "和" font="ＭＳ 明朝" size=12 color=F7F2E4 align=center
text 90 90 620 45 field=会社名 font="ＭＳ 明朝" size=8 color=3A2E25
text 90 145 620 35 field=役職 font="ＭＳ 明朝" size=6 color=6B5B4B
text 90 200 640 90 field=氏名 font="ＭＳ 明朝" size=18 color=2B2118 spacing=10
text 90 290 640 30 field=ふりがな font="ＭＳ 明朝" size=5 color=6B5B4B spacing=6
text 90 360 560 35 field=会社住所１ prefix="〒" font="ＭＳ 明朝" size=6 color=3A2E25
text 90 398 560 35 field=会社住所２ font="ＭＳ 明朝" size=6 color=3A2E25
text 90 436 560 35 field=会社TEL1 prefix="電話 " font="ＭＳ 明朝" size=6 color=3A2E25
text 520 436 300 35 field=会社FAX prefix="FAX " font="ＭＳ 明朝" size=6 color=3A2E25 align=right
