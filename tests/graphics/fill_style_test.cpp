/*
 * Checks a fill description from three sides: what it writes to and reads from component streams,
 * when it reports changes, and which pixels it paints. A small component publishes the fill, so
 * the streaming tests run through the ordinary component reader and writer and can compare whole
 * streams byte for byte. Streams in older layouts are written by hand, property by property, and
 * must arrive at the same fill state through its setters. The painting tests draw on small bitmaps
 * and probe single pixels, or record the tiles requested.
 */
#include "graphics/fill_style.h"

#include <gtest/gtest.h>

#include "platform/classes/component.h"
#include "platform/classes/filer.h"

namespace {

// The stream functions work on components, so the fill needs an owner that publishes it.
class TFillHolder : public TComponent {
  VN_CLASS(TFillHolder, TComponent)
 public:
  explicit TFillHolder(TComponent* owner = nullptr) : TComponent(owner) {}
  TColorSpec& Fill() { return FFill; }
  const TColorSpec* FillPtr() const { return &FFill; }

 private:
  TColorSpec FFill;
};

std::string Bytes(TFillHolder& h) {
  TMemoryStream m;
  WriteComponentToStream(m, &h);
  // The size is passed explicitly because the stream holds zero bytes, which would end a plain C
  // string early.
  return std::string(static_cast<const char*>(m.Memory()), std::size_t(m.Size()));
}

void ReadInto(const std::string& bytes, TFillHolder& h) {
  TMemoryStream m;
  m.WriteBuffer(bytes.data(), bytes.size());
  // Without the rewind the reader would start at the end of the data.
  m.SetPosition(0);
  ReadComponentFromStream(m, &h);
}

// A recording picture: every tile it is asked to draw.
class TTileProbe : public TGraphic {
 public:
  TTileProbe(int w, int h) : W(w), H(h) {}
  bool Empty() const override { return W == 0 || H == 0; }
  int Width() const override { return W; }
  int Height() const override { return H; }
  void SetWidth(int Value) override { W = Value; }
  void SetHeight(int Value) override { H = Value; }
  // Nothing is painted; the rectangles are kept in call order so that a test can compare the exact
  // tiling.
  void Draw(TCanvas&, const TRect& r) override { Tiles.push_back(r); }
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) const override {}
  int W, H;
  std::vector<TRect> Tiles;
};

// Sets the format before the size and returns the same bitmap.
TBitmap& Surface(TBitmap& b, int w, int h, TPixelFormat f = pf24bit) {
  b.SetPixelFormat(f);
  b.SetSize(w, h);
  return b;
}

}  // namespace

// Publishing the fill as a nested object gives its properties the "Fill." prefix that the tests
// search for.
VN_PUBLISHED(TFillHolder) { p.Object("Fill", &TFillHolder::FillPtr); }

TEST(FillStyle, NewFillIsSolidBlackAndStreamsNothing) {
  TFillHolder plain, filled;
  // Properties at their defaults are left out, so an untouched fill leaves no name behind.
  EXPECT_EQ(Bytes(plain).find("Fill."), std::string::npos);
  TBitmap b;
  Surface(b, 6, 4);
  // Right and bottom are exclusive: the rectangle covers columns 1 to 4 and rows 1 and 2, leaving
  // (5, 3) white.
  plain.Fill().Paint(b.Canvas(), {1, 1, 5, 3});
  EXPECT_EQ(b.Image().PixelColor(2, 2), 0u);
  EXPECT_EQ(b.Image().PixelColor(0, 0), 0xFFFFFFu);
  EXPECT_EQ(b.Image().PixelColor(5, 3), 0xFFFFFFu);
  EXPECT_TRUE(plain.Fill().IsPureColor(b.Canvas()));
  // A picture fill without a picture reads and paints as solid.
  filled.Fill().SetKind(cskBitmap);
  EXPECT_EQ(filled.Fill().GetKind(), cskSolid);
  // The request for a picture kind leaves no trace in the stream as long as there is no picture.
  EXPECT_EQ(Bytes(filled), Bytes(plain));
}

TEST(FillStyle, EachKindRoundTripsByteExact) {
  TFillHolder solid, grad;
  solid.Fill().SetColor(clRed);
  solid.Fill().SetStyle(bsCross);
  solid.Fill().SetTile(true);
  solid.Fill().SetTileShift(true);
  grad.Fill().SetKind(cskGradation);
  grad.Fill().SetGradAngle(45);
  grad.Fill().SetGradKind(rgkConeClockwise);
  grad.Fill().GradColors().SetCount(3);
  grad.Fill().GradColors().SetColor(2, 0x123456);
  grad.Fill().GradColors().SetRepeatCount(2);
  for (TFillHolder* h : {&solid, &grad}) {
    const std::string first = Bytes(*h);
    TFillHolder back;
    ReadInto(first, back);
    // Writing the read-back copy again catches a property lost in either direction, even one
    // without a check of its own.
    EXPECT_EQ(Bytes(back), first);
    EXPECT_EQ(back.Fill().GetKind(), h->Fill().GetKind());
  }
  const std::string s = Bytes(solid);
  EXPECT_NE(s.find("Fill.Color"), std::string::npos);
  EXPECT_NE(s.find("clRed"), std::string::npos);
  EXPECT_NE(s.find("bsCross"), std::string::npos);
  // The kind decides what is stored: a solid fill leaves its gradation colours out.
  EXPECT_EQ(s.find("GradColors"), std::string::npos);
  const std::string g = Bytes(grad);
  EXPECT_EQ(g.find("GradDir"), std::string::npos);  // never written
  EXPECT_NE(g.find("rgkConeClockwise"), std::string::npos);
  EXPECT_NE(g.find("Fill.GradColors.RepeatCount"), std::string::npos);
  // "Colors": binary, 16 bytes: the count 3, white, black, $123456.
  const std::string colors = std::string("\x0A\x10\x00\x00\x00\x03\x00\x00\x00", 9) +
                             std::string("\xFF\xFF\xFF\x00", 4) + std::string("\x00\x00\x00\x00", 4) +
                             std::string("\x56\x34\x12\x00", 4);
  const std::size_t at = g.find("Fill.GradColors.Colors");
  // The name is 22 characters long, so the value starts at offset 22: a type byte, the 4-byte
  // length 16, then the data. That length is 4 for the count plus 3 * 4 for the colours. White and
  // black are the default pair that SetCount kept.
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(g.substr(at + 22, colors.size()), colors);
}

TEST(FillStyle, OlderStreamsReadThroughTheSetters) {
  TMemoryStream m;
  {
    TWriter w(m);
    w.WriteSignature();
    w.WriteStr("TFillHolder");
    w.WriteStr("");
    w.WriteStr("Fill.GradDir");
    // The former direction names have no property of their own any more; this one has to turn into
    // a kind plus an angle.
    w.WriteIdent("rgdRimToCenter");
    w.WriteStr("Fill.GradColNum");
    w.WriteInteger(3);
    const char* names[] = {"Fill.GradColor0", "Fill.GradColor1", "Fill.GradColor2", "Fill.GradColor3"};
    for (int i = 0; i < 4; ++i) {
      w.WriteStr(names[i]);
      // The colours are 0x100 to 0x400, so a value tells which entry it came from. The count of 3
      // was written before them, which makes index 3 stray.
      w.WriteInteger(0x100 * (i + 1));
    }
    // The first end mark closes the property list, the second the list of child components.
    w.WriteListEnd();
    w.WriteListEnd();
  }
  m.SetPosition(0);
  TFillHolder h;
  ReadComponentFromStream(m, &h);
  const TColorSpec& f = h.Fill();
  EXPECT_EQ(f.GradKind(), rgkBoxToCenter);
  EXPECT_EQ(f.GradAngle(), 0);
  ASSERT_EQ(f.GetGradColNum(), 3);
  EXPECT_EQ(f.GetGradColor(0), 0x100);
  EXPECT_EQ(f.GetGradColor(2), 0x300);  // the stray fourth colour is ignored
  // Reading beyond the list throws, whereas setting a colour there is silently ignored.
  EXPECT_THROW(f.GetGradColor(3), ERangeError);
}

TEST(FillStyle, DamagedColourListsAreRefused) {
  struct Case {
    std::string Data;
  };
  const Case cases[] = {
      {std::string("\xFF\xFF\xFF\xFF", 4)},                  // negative count
      {std::string("\x02\x00\x00\x00\x01\x02\x03\x04", 8)},  // one colour short
      {std::string("\xFF\xFF\xFF\x7F", 4)},                  // huge count
      {std::string("\x01\x00", 2)},                          // no whole count
  };
  for (const Case& c : cases) {
    TGradationColors g;
    TMemoryStream m;
    m.WriteBuffer(c.Data.data(), c.Data.size());
    m.SetPosition(0);
    // The read must fail before it changes the list, so the count stays at the default of two. In
    // the second case two colours need 8 bytes after the count, but 4 are there.
    EXPECT_THROW(g.ReadColors(m), EReadError);
    EXPECT_EQ(g.GetCount(), 2);  // untouched
  }
}

TEST(FillStyle, ColoursAssignmentAndNotifications) {
  TColorSpec f;
  int changes = 0;
  f.SetOnChange([&](TObject* sender) {
    // The colour list reports through its fill, so the sender is the fill even when the list was
    // changed.
    EXPECT_EQ(sender, &f);
    ++changes;
  });
  f.GradColors().SetRepeatCount(2);
  EXPECT_EQ(changes, 1);  // a change of the colour list is a change of the fill
  TColorArray a;
  f.GradColors().GetColorArray(a);
  // The repeat count multiplies the array handed to painting, not the stored list: two colours
  // repeated twice give four entries, while the count stays 2.
  EXPECT_EQ(a, (TColorArray{clWhite, clBlack, clWhite, clBlack}));
  f.SetGradColor(5, clRed);  // beyond the list: ignored
  EXPECT_EQ(f.GetGradColNum(), 2);
  EXPECT_EQ(changes, 1);
  f.GradColors().SetCount(3);
  f.GradColors().SetColor(0, clRed);
  changes = 0;
  f.GradColors().Reverse();
  // Swapping the entries is reported once, not per colour. The third entry added by SetCount is
  // black, so black now comes first and red last.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(f.GetGradColor(0), clBlack);
  EXPECT_EQ(f.GetGradColor(2), clRed);

  // A solid fill assigned over a gradation keeps the receiver's gradation.
  TColorSpec g, solid;
  g.SetKind(cskGradation);
  g.SetGradAngle(90);
  g.SetGradKind(rgkCircleToRim);
  g.GradColors().SetCount(4);
  solid.SetColor(clBlue);
  changes = 0;
  // The handler is attached after the setup, so it counts nothing but the Assign.
  g.SetOnChange([&](TObject*) { ++changes; });
  g.Assign(&solid);
  EXPECT_EQ(changes, 1);  // one bracket
  EXPECT_EQ(g.GetKind(), cskSolid);
  EXPECT_EQ(g.Color(), clBlue);
  EXPECT_EQ(g.GradAngle(), 90);
  EXPECT_EQ(g.GradKind(), rgkCircleToRim);
  EXPECT_EQ(g.GetGradColNum(), 4);
  // A gradation assigned over anything brings its gradation along.
  TColorSpec h;
  h.Assign(&f);  // f is solid: nothing of the gradation
  EXPECT_EQ(h.GetGradColNum(), 2);
  f.SetKind(cskGradation);
  h.Assign(&f);
  // Now that f is a gradation its three colours come along, unlike in the assignment before.
  EXPECT_EQ(h.GetGradColNum(), 3);
  EXPECT_EQ(h.GetGradColor(2), clRed);

  // The setter translates a direction into kind and angle, and the getter must find the same
  // direction again from those two.
  h.SetGradDir(rgdLeftTopToRightBottom);
  EXPECT_EQ(h.GradKind(), rgkSimple);
  EXPECT_EQ(h.GradAngle(), 315);
  EXPECT_EQ(h.GetGradDir(), rgdLeftTopToRightBottom);
}

TEST(FillStyle, PaintingGradationsTilesAndPreviews) {
  TBitmap b;
  Surface(b, 256, 8);
  TColorSpec f;
  f.SetKind(cskGradation);
  f.GradColors().SetRepeatCount(2);  // white, black, white, black
  b.Canvas().Brush().SetColor(clRed);
  // Four colours span three ramps over columns 0 to 255, so the turning points lie 85 columns
  // apart: 85 is black and 170 white.
  f.Paint(b.Canvas(), {0, 0, 256, 8});
  EXPECT_EQ(b.Canvas().Brush().Color(), clRed);  // tools restored
  EXPECT_EQ(b.Image().PixelColor(0, 4), 0xFFFFFFu);
  EXPECT_LT(GetRValue(b.Image().PixelColor(85, 4)), 10);    // black a third of the way
  EXPECT_GT(GetRValue(b.Image().PixelColor(170, 4)), 245);  // white again
  EXPECT_LT(GetRValue(b.Image().PixelColor(255, 4)), 10);

  TTileProbe tile(5, 4);
  TCanvas& c = b.Canvas();
  // Tiles of 5 x 4 start at x = 10 and go on until x = 21 is covered, so the last one overhangs.
  // The shifted second row starts 3 to the left, half of 5 rounded up, and still needs three tiles
  // to reach past 21.
  PaintTiles(c, {10, 20, 21, 28}, tile, true);
  const std::vector<TRect> expected = {{10, 20, 15, 24}, {15, 20, 20, 24}, {20, 20, 25, 24},
                                       {7, 24, 12, 28},  {12, 24, 17, 28}, {17, 24, 22, 28}};
  EXPECT_EQ(tile.Tiles, expected);
  // A tile without width or height would never advance, so nothing may be drawn at all.
  TTileProbe flat(0, 4), thin(5, 0);
  PaintTiles(c, {0, 0, 50, 50}, flat, false);
  PaintTiles(c, {0, 0, 50, 50}, thin, true);
  EXPECT_TRUE(flat.Tiles.empty());
  EXPECT_TRUE(thin.Tiles.empty());

  TBitmap p;
  Surface(p, 32, 16);
  // The squares are 8 pixels wide and grey where column and row number add up to an even value:
  // (31, 15) lies in square (3, 1), so it is grey.
  PaintCheckerboard(p.Canvas(), {0, 0, 32, 16});
  EXPECT_EQ(p.Image().PixelColor(0, 0), 0x808080u);
  EXPECT_EQ(p.Image().PixelColor(8, 0), 0xFFFFFFu);
  EXPECT_EQ(p.Image().PixelColor(0, 8), 0xFFFFFFu);
  EXPECT_EQ(p.Image().PixelColor(8, 8), 0x808080u);
  EXPECT_EQ(p.Image().PixelColor(31, 15), 0x808080u);
  TColorSpec red;
  red.SetColor(clRed);
  // A solid colour hides the board completely, on grey and white squares alike.
  red.PaintPreview(p.Canvas(), {0, 0, 32, 16});
  EXPECT_EQ(p.Image().PixelColor(0, 0), 0x0000FFu);
  EXPECT_EQ(p.Image().PixelColor(8, 0), 0x0000FFu);
}

TEST(FillStyle, PureColoursOnIndexedDevices) {
  TBitmap grey;
  Surface(grey, 4, 4, pf8bit);
  TColorSpec f;
  f.SetColor(RGB(10, 80, 200));
  // The 8-bit bitmap can show (7, 7, 7) exactly but not (10, 80, 200). A hatch style is never pure
  // here, even in a pure colour.
  EXPECT_FALSE(f.IsPureColor(grey.Canvas()));
  f.SetColor(RGB(7, 7, 7));
  EXPECT_TRUE(f.IsPureColor(grey.Canvas()));
  f.SetStyle(bsCross);
  EXPECT_FALSE(f.IsPureColor(grey.Canvas()));
}

TEST(FillStyle, PictureFillsStreamAndPaint) {
  TSafetyBitmap pic;
  pic.SetPixelFormat(pf24bit);
  pic.SetSize(2, 2);
  const COLORREF colours[4] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(90, 90, 90)};
  // Row by row: indices 0 and 1 are the top pixels, 2 and 3 the bottom ones.
  for (int i = 0; i < 4; ++i) pic.Handle()->SetPixel(i % 2, i / 2, pic.Handle()->ColorToValue(colours[i]));

  TFillHolder h;
  TColorSpec& f = h.Fill();
  f.SetKind(cskBitmap);
  EXPECT_EQ(f.GetKind(), cskSolid);
  int changes = 0;
  f.SetOnChange([&](TObject*) { ++changes; });
  // Supplying the picture is enough for the kind to read cskBitmap; SetKind is not called again.
  f.SetBitmap(&pic);
  EXPECT_GE(changes, 1);  // a new picture is a change of the fill
  EXPECT_EQ(f.GetKind(), cskBitmap);
  EXPECT_EQ(f.GetBitmap().Width(), 2);

  const std::string first = Bytes(h);
  EXPECT_NE(first.find("Fill.ImageData."), std::string::npos);
  EXPECT_NE(first.find("cskBitmap"), std::string::npos);
  TFillHolder back;
  ReadInto(first, back);
  EXPECT_EQ(back.Fill().GetKind(), cskBitmap);
  EXPECT_EQ(Bytes(back), first);

  TBitmap b;
  Surface(b, 4, 4);
  // Stretching 2 x 2 to 4 x 4 makes a source pixel a 2 x 2 block, so column 3 shows the right
  // half.
  f.Paint(b.Canvas(), {0, 0, 4, 4});  // stretched
  EXPECT_EQ(b.Image().PixelColor(0, 0), colours[0]);
  EXPECT_EQ(b.Image().PixelColor(3, 0), colours[1]);
  EXPECT_EQ(b.Image().PixelColor(3, 3), colours[3]);
  f.SetTile(true);
  f.SetTileShift(true);
  // The second tile row starts at x = -1, so its right column lands on x = 0 and its left one on x
  // = 1.
  f.Paint(b.Canvas(), {0, 0, 4, 4});  // 2 x 2 tiles, odd rows one pixel to the left
  EXPECT_EQ(b.Image().PixelColor(0, 0), colours[0]);
  EXPECT_EQ(b.Image().PixelColor(2, 1), colours[2]);
  EXPECT_EQ(b.Image().PixelColor(0, 2), colours[1]);
  EXPECT_EQ(b.Image().PixelColor(1, 3), colours[2]);

  // The preview tiles a reduced copy: 2/5 of the swatch's height for a square picture.
  TBitmap swatch;
  Surface(swatch, 20, 20);
  // 2/5 of 20 gives a tile of 8 x 8, in which a source pixel covers 4 x 4. Column 4 is therefore
  // the right half and column 8 a new tile.
  f.PaintPreview(swatch.Canvas(), {0, 0, 20, 20});
  EXPECT_EQ(swatch.Image().PixelColor(0, 0), colours[0]);  // tile 8 x 8 of 2 x 2 source pixels
  EXPECT_EQ(swatch.Image().PixelColor(4, 0), colours[1]);
  EXPECT_EQ(swatch.Image().PixelColor(8, 0), colours[0]);
  EXPECT_EQ(swatch.Image().PixelColor(0, 8), colours[1]);  // second row shifted by 4
  TBitmap tiny;
  Surface(tiny, 2, 2);
  // 2/5 of 2 is less than a whole pixel, so the tile size falls to 0 and the checkerboard stays
  // visible.
  f.PaintPreview(tiny.Canvas(), {0, 0, 2, 2});  // no room for a tile: just the board
  EXPECT_EQ(tiny.Image().PixelColor(0, 0), 0x808080u);

  // Assigning copies the picture; a solid fill keeps no picture kind.
  TColorSpec copy;
  copy.Assign(&f);
  EXPECT_EQ(copy.GetKind(), cskBitmap);
  EXPECT_TRUE(copy.Tile());
}

TEST(FillStyle, OlderStreamsCarryTheBitmapData) {
  TSafetyBitmap pic;
  pic.SetPixelFormat(pf24bit);
  pic.SetSize(3, 2);
  // Marking the last pixel shows that the picture arrives complete and the right way up.
  pic.Handle()->SetPixel(2, 1, pic.Handle()->ColorToValue(RGB(9, 8, 7)));
  TMemoryStream bmp;
  pic.SaveToStream(bmp);
  TMemoryStream m;
  {
    TWriter w(m);
    w.WriteSignature();
    w.WriteStr("TFillHolder");
    w.WriteStr("");
    w.WriteStr("Fill.Bitmap.Data");
    w.WriteValue(TValueType::vaBinary);
    // The older layout has two lengths: the outer one for the binary value, and an inner one for
    // the bitmap file, which the outer includes. That is why the outer is 4 larger.
    const int32_t size = int32_t(bmp.Size()) + 4, length = int32_t(bmp.Size());
    w.Write(&size, 4);
    w.Write(&length, 4);
    w.Write(bmp.Memory(), int(bmp.Size()));
    // The kind follows the picture, as the older streams have it.
    w.WriteStr("Fill.Kind");
    w.WriteIdent("cskBitmap");
    w.WriteListEnd();
    w.WriteListEnd();
  }
  m.SetPosition(0);
  TFillHolder h;
  ReadComponentFromStream(m, &h);
  EXPECT_EQ(h.Fill().GetKind(), cskBitmap);
  ASSERT_EQ(h.Fill().GetBitmap().Width(), 3);
  EXPECT_EQ(h.Fill().GetBitmap().Image().PixelColor(2, 1), RGB(9, 8, 7));
  // Saving again moves to the current layout, and the old property name must not come back.
  EXPECT_EQ(Bytes(h).find("Fill.Bitmap"), std::string::npos);  // written as image data only
}
