/*
 * Tests the picture font, which shows letters as stretched pictures, and the decorative string
 * built on it. The first tests go from the arithmetic that picks a glyph to measuring, drawing and
 * change notices of the font alone. The later ones work on a string and read back its ink, its
 * bounds and its stream. MakeFont has to run before letters are measured or drawn, since the
 * expected widths are derived from the picture sizes it is given.
 */
#include "layout/text/picture_fonts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/app_frame.h"
#include "layout/text/deco_string.h"
#include "layout/picture_fonts_fixture.h"
#include "layout/text_object_fixture.h"
#include "platform/gdi/dc.h"
#include "support/ink_box.h"

// Each font takes 64 numbers in a row, so the glyph is (FontNo - 1) * 64 plus the letter's index,
// wrapped into Count. Font 5 with "A" and 200 pictures gives 256 % 200 = 56. The remainder must
// not come out negative: font 0 gives -64, which wraps to 136. The extreme font numbers need
// 64-bit products, and an unknown letter or an empty pack gives -1.
TEST(PictureFonts, GlyphNumbersWrapAroundThePack) {
  struct Case {
    int32_t FontNo;
    char Ch;
    int Count, Glyph;
  };
  const Case cases[] = {
      {1, 'A', 200, 0},
      {2, 'A', 200, 64},
      {4, 'A', 200, 192},
      {5, 'A', 200, 56},
      {1, '?', 200, 63},
      {1, 'a', 200, 26},
      {1, '0', 200, 52},
      {3, 'B', 100, 29},
      // No pictures, or no such letter: no glyph.
      {1, 'A', 0, -1},
      {1, ' ', 200, -1},
      {1, '\x88', 200, -1},
      {1, '\0', 200, -1},
      // Font numbers nobody set, and numbers from damaged documents.
      {0, 'A', 200, 136},
      {-3, 'A', 10, 4},
      {INT32_MAX, 'A', 7, int((int64_t(INT32_MAX) * 64 - 64) % 7)},
      {INT32_MIN, 'A', 7, int(((int64_t(INT32_MIN) * 64 - 64) % 7 + 7) % 7)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ImageFontGlyphIndex(c.FontNo, ImageFontCharIndex(c.Ch), c.Count), c.Glyph)
        << c.FontNo << " " << c.Ch;
}

TEST_F(PictureFontTest, MeasuresAndDrawsLettersWithTheirPictures) {
  // Font 1 is pictures 0..63: "A" 20 x 10, "B" 40 x 10, the rest 10 x 10.
  MakeFont({{0, {20, 10}}, {1, {40, 10}}});
  TImageFont font;
  font.SetFontNo(1);
  font.SetHeight(30);
  struct Case {
    char Ch;
    TSize Size;
  };
  // At height 30 the 10-high pictures grow threefold, so "A" is 20 * 3 = 60 wide. Letters without
  // a picture measure a third of the height, 30 / 3 = 10.
  for (const Case& c : {Case{'A', {60, 30}}, Case{'B', {120, 30}}, Case{'C', {30, 30}}, Case{' ', {10, 30}},
                        Case{'\x82', {10, 30}}}) {
    TSize s;
    font.CharSize(c.Ch, s);
    EXPECT_EQ(s, c.Size) << c.Ch;
  }
  TSize extent;
  font.TextExtent("AB C", extent);
  EXPECT_EQ(extent, (TSize{60 + 120 + 10 + 30, 30}));
  font.TextExtent("", extent);
  EXPECT_EQ(extent, (TSize{0, 0}));

  // Drawn: each glyph stretched to its width; an unknown letter advances by
  // the height and draws nothing; the frame colour of the pictures is clear.
  Canvas page(400, 100);
  font.TextOut(page.canvas, 10, 20, "A B");
  // The clear frame is a tenth of each side: 6 of A's 60, 12 of B's 120 and 3 of the height 30.
  // The space advances by 30 here although CharSize gives it 10, so B starts at 10 + 60 + 30 =
  // 100.
  EXPECT_EQ(page.Ink(), (TRect{10 + 6, 20 + 3, 10 + 60 + 30 + 120 - 12, 20 + 27}));
  EXPECT_EQ(page.Pixel(10 + 30, 35), GlyphColor(0));
  EXPECT_EQ(page.Pixel(10 + 60 + 15, 35), 0xFFFFFFu);  // the space
  EXPECT_EQ(page.Pixel(10 + 90 + 60, 35), GlyphColor(1));
  EXPECT_EQ(page.Pixel(10 + 2, 35), 0xFFFFFFu);  // the frame
  EXPECT_EQ(font.DrawChar(page.canvas, 0, '#', 0), 30);
  EXPECT_EQ(font.DrawChar(page.canvas, 0, 'B', 0), 120);
}

TEST_F(PictureFontTest, AFolderWithoutPicturesDrawsNothing) {
  MakeFont({});
  TImageFont font;
  font.SetFontNo(1);
  font.SetHeight(9);
  TSize s;
  font.CharSize('A', s);
  // With no picture to take a width from, "A" is handled like an unknown letter: it measures 9 / 3
  // = 3 but advances by 9.
  EXPECT_EQ(s, (TSize{3, 9}));
  Canvas page(100, 100);
  EXPECT_EQ(font.DrawChar(page.canvas, 5, 'A', 5), 9);
  EXPECT_EQ(page.Ink(), TRect{});
  font.Preload();
}

TEST(PictureFonts, ChangesBroadcastAndCopy) {
  TImageFont font;
  EXPECT_EQ(font.FontNo(), 0);
  EXPECT_EQ(font.Height(), 16);
  int heard = 0;
  auto listener = std::make_unique<TListener>([&](TObject* sender, const GUID& kind) {
    EXPECT_EQ(sender, &font);
    heard += kind == NK_Changed;
  });
  font.Broadcaster()->AddListener(listener.get());
  font.SetFontNo(3);
  font.SetFontNo(3);
  font.SetHeight(40);
  // One for the new number and one for the new height; setting 3 a second time is silent.
  EXPECT_EQ(heard, 2);
  TImageFont copy;
  copy.Assign(&font);
  EXPECT_EQ(copy.FontNo(), 3);
  EXPECT_EQ(copy.Height(), 40);
  font.Broadcaster()->RemoveListener(listener.get());
}

// The decorative string shows its letters with the test's picture font.
class DecoStringTest : public PictureFontTest {};

TEST_F(DecoStringTest, DrawsAlignedLettersStraightAndTurned) {
  MakeFont({{0, {20, 10}}, {1, {40, 10}}});
  vn::test::TextSite site(400, 300);
  auto& d = site.Add(std::make_unique<TLODecoString>());
  EXPECT_EQ(d.FontNo(), 1);
  d.SetText("AB");
  d.SetObjectRect({50, 50, 350, 80});
  EXPECT_EQ(d.ImageFont().Height(), 30);
  struct Case {
    int Align, Left;
  };
  // "A" 60 wide, "B" 120 wide: 180 of 300.
  for (const Case& c : {Case{0, 50}, Case{1, 50 + 60}, Case{2, 50 + 120}}) {
    d.SetAlign(c.Align);
    site.Render();
    EXPECT_EQ(site.Ink(), (TRect{c.Left + 6, 53, c.Left + 180 - 12, 77})) << c.Align;
    EXPECT_EQ(site.At(c.Left + 30, 65), GlyphColor(0));
    EXPECT_EQ(site.At(c.Left + 120, 65), GlyphColor(1));
  }
  // Spread: the last letter ends at the right edge.
  d.SetAlign(3);
  site.Render();
  EXPECT_EQ(site.Ink().Right, 350 - 12);

  // Turned a quarter: the same letters, standing, inside the turned rectangle.
  d.SetAlign(0);
  d.SetObjectRect({50, 135, 350, 165});
  d.SetAngle(90);
  TRect b;
  d.GetBoundsRect(b);
  // The 300 x 30 rectangle turns about its centre (200, 150), which gives 30 across and 300 down.
  EXPECT_EQ(b, (TRect{185, 0, 215, 300}));
  site.Render();
  const TRect ink = site.Ink();
  EXPECT_GT(ink.Height(), 150);
  EXPECT_LT(ink.Width(), 30);
  EXPECT_TRUE(ink.Left >= b.Left && ink.Right <= b.Right + 1 && ink.Top >= 0 && ink.Bottom <= 190);
  const int mid = (ink.Left + ink.Right) / 2;
  EXPECT_EQ(site.At(mid, 30), GlyphColor(0));   // "A" first, at the top
  EXPECT_EQ(site.At(mid, 120), GlyphColor(1));  // then "B"
  // The first point lies outside the unturned rectangle but inside the turned one, the second the
  // other way round, so the hit test must follow the angle.
  EXPECT_TRUE(d.HitTest({200, 100}));
  EXPECT_FALSE(d.HitTest({300, 150}));
}

TEST_F(DecoStringTest, FitsTheTextAndRepaintsWhenTheFontChanges) {
  MakeFont({{0, {20, 10}}});
  InitializeLayoutModule();
  TLODecoString d;
  d.SetText("A?");
  d.FitToText();
  // The string was never given a rectangle, and the fit makes it 100 high. "A" is twice as wide as
  // high and "?" is square, hence 200 + 100.
  EXPECT_EQ(d.ObjectRect(), (TRect{0, 0, 200 + 100, 100}));
  EXPECT_EQ(d.ImageFont().Height(), 100);
  d.SetText("");
  d.FitToText();
  EXPECT_EQ(d.ObjectRect(), TRect{});
  EXPECT_EQ(d.ImageFont().Height(), 0);
  int changes = 0;
  d.SetOnModify([&](TObject*) { ++changes; });
  d.SetFontNo(2);
  EXPECT_EQ(changes, 1);
  d.SetFontNo(2);
  EXPECT_EQ(changes, 1);

  // The stream form: Text, FontNo, Align when not 0, Angle.
  d.SetText("Ab");
  d.SetObjectRect({10, 20, 110, 60});
  d.SetAngle(-90);
  d.SetAlign(2);
  vn::test::StreamBytes e("TLODecoString");
  e.Int("Left", 10).Int("Top", 20).Int("Height", 40).Int("Width", 100);
  e.Bool("Border", false).Int("LayerGroup", 0).Bool("DontPrint", false);
  // The angle set as -90 is stored in its positive form, 270.
  e.Str("Text", "Ab").Int("FontNo", 2).Int("Align", 2).Int("Angle", 270);
  const std::string bytes = vn::test::Written(&d);
  EXPECT_EQ(vn::test::Shown(bytes), vn::test::Shown(e.End()));
  auto back = vn::test::ReadObject<TLODecoString>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Text(), "Ab");
  EXPECT_EQ(back->FontNo(), 2);
  EXPECT_EQ(back->Angle(), 270);
  EXPECT_EQ(back->ImageFont().Height(), 40);
}

TEST_F(DecoStringTest, AHugeTurnedStringDrawsThroughABoundedPicture) {
  // A rectangle of 60 x 20 metres from a damaged document.
  MakeFont({{0, {20, 10}}});
  vn::test::TextSite site(400, 300);
  auto& d = site.Add(std::make_unique<TLODecoString>());
  d.SetText("AAAAAA");
  d.SetObjectRect({-300000, -100000, 300000, 100000});
  d.SetAngle(10);
  // The rectangle is far larger than the 400 x 300 page, so the test asks only that drawing
  // finishes and leaves wide ink.
  site.Render();
  EXPECT_GT(site.Ink().Width(), 100);
}
