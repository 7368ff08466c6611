# 樽型 CD: 左右のふくらみに題名と名前
paper: 樽型CDラベル 2面
purpose: CD
name: 樽型 CD

rect 0 0 1170 800 fill=F3EFE6
circle 0 0 1170 800 line=B08D57 width=4
text 70 300 220 60 "LIVE" font="ＭＳ Ｐ明朝" size=16 color=6B4A2B align=center
text 70 380 220 40 "2026" font="ＭＳ Ｐ明朝" size=9 color=B08D57 align=center spacing=6
text 890 330 220 40 field=氏名 font="ＭＳ Ｐ明朝" size=7 color=6B4A2B align=center
text 890 380 220 40 field=ニックネーム font="ＭＳ Ｐゴシック" size=6 color=B08D57 align=center
