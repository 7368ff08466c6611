# 一括指定「会社/日本語」の配置: 縦書き、縦長の台紙
face: 550 910
name: 会社/日本語 縦書き 縦長

text 448 60 42 790 field="会社名" font="ＭＳ Ｐゴシック" size=9 vertical=yes
text 401 60 32 790 field="部署名１" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 354 60 32 790 field="役職" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 276 60 63 790 field="氏名" font="ＭＳ Ｐ明朝" size=15 vertical=yes
text 191 100 35 750 field="会社郵便番号" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 151 100 35 750 field="会社住所１" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 111 100 35 750 field="会社住所２" font="ＭＳ Ｐゴシック" size=6 vertical=yes
text 71 100 35 750 field="会社TEL1" font="ＭＳ Ｐゴシック" size=6 vertical=yes
