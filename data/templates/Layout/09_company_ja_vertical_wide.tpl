# 一括指定「会社/日本語」の配置: 縦書き、横長の台紙
face: 910 550
name: 会社/日本語 縦書き 横長

text 808 60 42 430 field="会社名" font="ＭＳ Ｐゴシック" size=9 vertical=yes
text 761 60 32 430 field="部署名１" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 714 60 32 430 field="役職" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 636 60 63 430 field="氏名" font="ＭＳ Ｐ明朝" size=15 vertical=yes
text 551 60 35 430 field="会社郵便番号" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 506 60 35 430 field="会社住所１" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 461 60 35 430 field="会社住所２" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 416 60 35 430 field="会社TEL1" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 371 60 35 430 field="会社FAX" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 326 60 35 430 field="会社E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
