# 一括指定「会社/日本語」の配置: 縦書き、縦長の台紙
face: 550 910
name: 会社/日本語 縦書き 縦長

text 448 70 42 360 field="会社名" font="ＭＳ Ｐゴシック" size=9 vertical=yes
text 404 70 32 360 field="部署名１" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 360 70 32 360 field="役職" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 285 70 63 360 field="氏名" font="ＭＳ Ｐ明朝" size=15 vertical=yes
text 233 70 32 360 field="会社郵便番号" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 189 70 32 360 field="会社住所１" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 145 70 32 360 field="会社住所２" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 101 70 32 360 field="会社TEL1" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 458 480 32 360 field="会社FAX" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 414 480 32 360 field="会社E-Mail(パソコン)" font="ＭＳ Ｐゴシック" size=6 vertical=yes
