# カジュアル/ポップ 横: パステルの縞と QR コード
paper: 名刺 10面 標準
purpose: Vardel
name: ポップ・ストライプ

rect 0 0 910 40 fill=F6B8C8
rect 0 40 910 40 fill=FBE29F
rect 0 80 910 40 fill=A8DADC
rect 0 510 910 40 fill=A8DADC
text 60 160 600 80 field=氏名 font="ＭＳ Ｐゴシック" size=16 bold=yes color=3D405B
text 60 240 600 35 field=ふりがな font="ＭＳ Ｐゴシック" size=6 color=81849A
text 60 320 600 35 field=携帯電話 prefix="TEL " font="ＭＳ Ｐゴシック" size=7 color=3D405B
text 60 362 600 35 field=E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=7 color=3D405B
text 60 404 600 35 field=URL(パソコン) font="ＭＳ Ｐゴシック" size=6 color=E07A5F
qr 700 170 150 150
text 700 330 150 30 "SCAN ME" font="ＭＳ Ｐゴシック" size=5 bold=yes color=E07A5F align=center
