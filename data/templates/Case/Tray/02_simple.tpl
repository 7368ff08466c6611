# CD ケース裏表紙: 白地に細い罫線、連絡先入り
paper: CDケース 裏表紙 2面
purpose: CDCaseTray
name: 裏表紙・シンプル

rect 0 0 65 1180 fill=4E7D3A
rect 1445 0 65 1180 fill=4E7D3A
text 160 120 1190 70 "FIELD RECORDINGS" font="ＭＳ Ｐ明朝" size=16 color=2F4A27
line 160 220 1350 220 color=9BBE86 width=3
text 160 270 1190 400 "1. 朝の森\n2. 川のほとり\n3. 夕立\n4. 虫の声" font="ＭＳ Ｐ明朝" size=11 color=333333 leading=30
text 160 930 1190 45 field=氏名 font="ＭＳ Ｐ明朝" size=9 color=333333
text 160 990 1190 40 field=E-Mail(パソコン) font="ＭＳ Ｐゴシック" size=7 color=4E7D3A
