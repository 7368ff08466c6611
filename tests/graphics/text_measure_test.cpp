#include "graphics/text_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_path.h"
#include "platform/classes/filer.h"
#include "platform/rtl/numerics.h"
#include "platform/rtl/streams.h"
#include "support/ink_box.h"

namespace {
TABCArray Abcs(std::initializer_list<ABC> list) { return TABCArray(list); }

// A white page measured at 254 pixels per inch, so that logical units are
// document units.
struct Page {
  HBITMAP bits;
  std::unique_ptr<vn::DeviceContext> dc;
  TCanvas canvas;
  Page(int w = 600, int h = 400) : bits(CreateBitmap(w, h, 32)) {
    vn::InstallCanvasText();
    bits->Fill(bits->ColorToValue(0xFFFFFF));
    dc = CreateBitmapDC(bits, 254);
    SetBkMode(dc.get(), TRANSPARENT);
    canvas.SetHandle(dc.get());
    canvas.Font().SetPixelsPerInch(254);
    canvas.Font().SetName("ＭＳ 明朝"_sj);
    canvas.Font().SetHeight(-100);
    canvas.Font().SetColor(clBlack);
  }
  ~Page() { canvas.SetHandle(nullptr); }
  TRect Ink() const { return InkBox(*bits); }
};

bool Inside(const TRect& inner, const TRect& outer, int slack) {
  return inner.Left >= outer.Left - slack && inner.Top >= outer.Top - slack &&
         inner.Right <= outer.Right + slack && inner.Bottom <= outer.Bottom + slack;
}
}  // namespace

TEST(TextMeasure, LayoutAlignsTheInkedExtent) {
  struct Case {
    const char* Name;
    TABCArray ABCs;
    int Width, Align, Spacing;
    TIntArray Positions;
    int Left, Right;
  };
  const Case cases[] = {
      {"empty left", {}, 100, taLeftAlign, 0, {}, 0, 0},
      {"empty right", {}, 100, taRightAlign, 0, {}, 100, 100},
      {"empty centre", {}, 101, taCenterAlign, 0, {}, 50, 50},
      {"empty justify", {}, 100, taJustify, 0, {}, 0, 100},
      {"left with spacing", Abcs({{0, 10, 0}, {0, 20, 0}}), 100, taLeftAlign, 5, {0, 15}, 0, 35},
      {"right", Abcs({{0, 10, 0}, {0, 20, 0}}), 100, taRightAlign, 0, {70, 80}, 70, 100},
      {"centre", Abcs({{0, 10, 0}, {0, 20, 0}}), 100, taCenterAlign, 0, {35, 45}, 35, 65},
      {"other types centre", Abcs({{0, 10, 0}}), 100, 7, 0, {45}, 45, 55},
      // Overhangs move the inked extent, not only the positions.
      {"negative A", Abcs({{-3, 10, 0}, {0, 10, 0}}), 100, taLeftAlign, 0, {3, 10}, 0, 20},
      {"negative C", Abcs({{0, 10, -4}}), 100, taRightAlign, 0, {90}, 90, 100},
      {"justify one stays left", Abcs({{2, 10, 1}}), 100, taJustify, 9, {-2}, 0, 100},
      // Spacing is ignored and the slack spread without loss: 100 - 30 = 70 in 2 gaps.
      {"justify three", Abcs({{0, 10, 0}, {0, 10, 0}, {0, 10, 0}}), 100, taJustify, 9, {0, 45, 90}, 0, 100},
  };
  for (const Case& c : cases) {
    TIntArray pos{1, 2, 3};
    TRect extent{-7, -7, -7, -7};
    LayoutGlyphPositions(pos, c.ABCs, c.Width, c.Align, c.Spacing, extent);
    EXPECT_EQ(pos, c.Positions) << c.Name;
    EXPECT_EQ(extent.Left, c.Left) << c.Name;
    EXPECT_EQ(extent.Right, c.Right) << c.Name;
    EXPECT_EQ(extent.Top, -7) << c.Name;
  }
}

TEST(TextMeasure, JustifiedPairEndsExactlyAtTheWidth) {
  const TABCArray abcs = Abcs({{1, 7, 2}, {-2, 9, 3}});
  for (int width : {20, 57, 1000}) {
    TIntArray pos;
    TRect extent;
    LayoutGlyphPositions(pos, abcs, width, taJustify, 0, extent);
    ASSERT_EQ(pos.size(), 2u);
    EXPECT_EQ(pos[0] + abcs[0].abcA, 0) << width;
    EXPECT_EQ(pos[1] + abcs[1].abcA + int(abcs[1].abcB), width) << width;
  }
  TIntArray pos;
  LayoutPositionsByWidths(pos, {10, 20, 30}, 100, taRightAlign, 2);
  EXPECT_EQ(pos, (TIntArray{36, 48, 70}));
}

TEST(TextMeasure, CountsShiftJisCharacters) {
  struct Case {
    AnsiString Text;
    int Count;
  };
  const Case cases[] = {
      {"", 0}, {"abc", 3}, {"名刺"_sj, 2}, {"a" + "名"_sj + "b", 3}, {"名"_sj + "\x83", 1}, {"\x83", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CountChars(nullptr, c.Text), c.Count) << c.Text.size();
  EXPECT_EQ(CharByteLength(nullptr, 0x96), 2);
  EXPECT_EQ(CharByteLength(nullptr, 'A'), 1);
  EXPECT_EQ(CharByteLength(nullptr, 0xA6), 1);  // half-width katakana
}

TEST(TextMeasure, MeasuresCharactersWithTabStopsOfEightColumns) {
  Page page;
  const int zero = page.canvas.TextWidth("0");
  ASSERT_GT(zero, 0);
  TABCArray abcs;
  MeasureLineChars(abcs, page.canvas, "\tab\t" + "名"_sj);
  ASSERT_EQ(abcs.size(), 5u);
  EXPECT_EQ(abcs[0], (ABC{0, unsigned(8 * zero), 0}));
  EXPECT_EQ(abcs[3], (ABC{0, unsigned(5 * zero), 0}));
  ABC expected;
  ASSERT_TRUE(GetCharABCWidths(page.canvas.Handle(), 0x96BC, 0x96BC, &expected));  // 名
  EXPECT_EQ(abcs[4], expected);
  EXPECT_GT(abcs[4].abcB, 50u);

  // A tab is never drawn.
  TCharLayout tab;
  LayoutLine(page.canvas, tab, "\t\t", 0, taLeftAlign, 0);
  DrawHorizontalLine(page.canvas, {10, 10, 500, 200}, tab);
  EXPECT_EQ(page.Ink(), TRect{});
}

TEST(TextMeasure, LaidOutLineTakesTheFontHeightAndItsWidth) {
  Page page;
  TEXTMETRIC tm;
  SelectObject(page.canvas.Handle(), page.canvas.Font().Handle());
  ASSERT_TRUE(GetTextMetrics(page.canvas.Handle(), &tm));
  TCharLayout layout;
  LayoutLine(page.canvas, layout, "名刺"_sj, 400, taRightAlign, 10);
  EXPECT_EQ(layout.Height, tm.tmHeight);
  EXPECT_EQ(layout.Right, 400);
  EXPECT_EQ(layout.Text, "名刺"_sj);
  ASSERT_EQ(layout.Positions.size(), 2u);
  EXPECT_EQ(layout.Positions[1] - layout.Positions[0],
            layout.ABCs[0].abcA + int(layout.ABCs[0].abcB) + layout.ABCs[0].abcC + 10);
  RealignLine(layout, 400, taLeftAlign, 10);
  EXPECT_EQ(layout.Left, 0);
  EXPECT_EQ(layout.Height, tm.tmHeight);
}

TEST(TextMeasure, LinesAndColumnsInkInsideTheirBoxes) {
  const TRect box{20, 20, 560, 380};
  for (bool vertical : {false, true}) {
    Page page;
    if (vertical) {
      SetVerticalFontAngle(page.canvas.Font(), 0);
      EXPECT_EQ(page.canvas.Font().Name(), "@ＭＳ 明朝"_sj);
    }
    // As the layout engine draws: the measured line's box, then the line
    // laid out again to fill exactly that box.
    TCharLayout layout, drawn;
    LayoutLine(page.canvas, layout, "名刺"_sj, vertical ? box.Height() : box.Width(),
               vertical ? taRightAlign : taCenterAlign, 0);
    const TRect line = vertical ? VerticalLineRect(box, layout) : HorizontalLineRect(box, layout);
    LayoutLine(page.canvas, drawn, "名刺"_sj, layout.Right - layout.Left, taJustify, 0);
    (vertical ? DrawVerticalLine : DrawHorizontalLine)(page.canvas, line, drawn);
    const TRect ink = page.Ink();
    EXPECT_TRUE(Inside(ink, line, 2)) << vertical << ": " << ink.Left << "," << ink.Top << "," << ink.Right << ","
                                      << ink.Bottom;
    const int along = vertical ? ink.Height() : ink.Width(), extent = layout.Right - layout.Left;
    EXPECT_GT(along, extent * 3 / 4) << vertical;
  }
}

TEST(TextMeasure, GlyphsRecordedIntoAPathFillAsTheyDraw) {
  Page drawn, filled;
  TCharLayout layout;
  LayoutLine(drawn.canvas, layout, "名刺"_sj, 500, taLeftAlign, 0);
  const TRect line = HorizontalLineRect({40, 100, 540, 300}, layout);
  drawn.canvas.Font().SetColor(clRed);
  DrawHorizontalLine(drawn.canvas, line, layout);

  HDC dc = filled.canvas.Handle();
  BeginPath(dc);
  DrawHorizontalLine(filled.canvas, line, layout);
  TStroke bars;
  AddHorizontalBars(bars, {40, 100, 540, 300}, layout, TFontStyles{fsUnderline}, {layout.Height + 20, 5, 0, 0});
  FillBars(filled.canvas, bars);
  EndPath(dc);
  const int vertices = GetPath(dc, nullptr, nullptr, 0);
  EXPECT_GT(vertices, 20);
  TStroke path;
  path.AppendPath(dc);
  // The bar's four corners end the path.
  ASSERT_GE(path.GetCount(), 4);
  EXPECT_EQ(path.GetPoint(path.GetCount() - 4), (TPoint{line.Left, line.Top + layout.Height + 20}));
  filled.canvas.Brush().SetColor(clBlack);
  SelectObject(dc, filled.canvas.Brush().Handle());
  FillPath(dc);

  int inked = 0, differ = 0, red = 0;
  for (int y = 0; y < line.Top + layout.Height + 10; ++y)
    for (int x = 0; x < 600; ++x) {
      const bool a = drawn.bits->PixelColor(x, y) != 0xFFFFFF, b = filled.bits->PixelColor(x, y) != 0xFFFFFF;
      inked += a;
      differ += a != b;
      red += drawn.bits->PixelColor(x, y) == ColorToRGB(clRed);
    }
  ASSERT_GT(inked, 1000);
  EXPECT_GT(red, inked / 4);  // drawn in the font's colour
  // Both are the same glyphs: only the edge pixels may disagree.
  EXPECT_LT(differ, inked / 4) << differ << " of " << inked;
}

TEST(TextMeasure, TurnedLineCentresOnItsPoint) {
  for (int angle : {0, 30, 90}) {
    Page page(800, 800);
    SetFontAngle(page.canvas.Font(), 10 * angle);
    EXPECT_EQ(page.canvas.Font().Orientation(), -10 * angle);
    TCharLayout layout;
    LayoutLine(page.canvas, layout, "名刺名刺"_sj, 0, taLeftAlign, 0);
    DrawRotatedLine(page.canvas, layout, 400, 400, angle);
    const TRect ink = page.Ink();
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 400, 12) << angle;
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 400, 12) << angle;
  }
}

TEST(TextMeasure, ArcLineStaysInItsRing) {
  // Clockwise text over the top of the circle, counter-clockwise text along
  // its bottom, each as lines and as columns.
  const TRect circle{100, 100, 700, 700};
  const double r = 300, pi = std::numbers::pi;
  for (bool clockwise : {true, false})
    for (bool vertical : {false, true}) {
      Page page(800, 800);
      if (vertical) SetVerticalFontAngle(page.canvas.Font(), 0);
      TCharLayout layout;
      LayoutLine(page.canvas, layout, "名刺名刺"_sj, 0, taLeftAlign, 0);
      const double span = (layout.Right - layout.Left) / (r - layout.Height);
      const double start = clockwise ? -pi / 2 - span / 2 : pi / 2 + span / 2;
      DrawArcLine(page.canvas, circle, layout, start, span, vertical, clockwise);
      const TRect ink = page.Ink();
      ASSERT_NE(ink, TRect{}) << clockwise << vertical;
      EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 400, 15) << clockwise << vertical;
      if (clockwise)
        EXPECT_LT(ink.Top, 100 + layout.Height / 2) << vertical;
      else
        EXPECT_GT(ink.Bottom, 700 - layout.Height / 2) << vertical;
      int outside = 0;
      for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 800; ++x)
          if (page.bits->PixelColor(x, y) != 0xFFFFFF) {
            const double d = std::hypot(x + 0.5 - 400, y + 0.5 - 400);
            outside += d < r - layout.Height - 3 || d > r + 3;
          }
      EXPECT_EQ(outside, 0) << clockwise << vertical;
    }
  // Nothing for a line without width.
  Page empty;
  DrawArcLine(empty.canvas, circle, TCharLayout{}, 0, 1, false, true);
  EXPECT_EQ(empty.Ink(), TRect{});
}

TEST(TextMeasure, VerticalAngleUsesTheAtFaceOnlyWhereOneExists) {
  struct Case {
    AnsiString Face;
    int Tenths;
    AnsiString Expected;
    int Orientation;
  };
  const Case cases[] = {
      {"ＭＳ 明朝"_sj, 0, "@ＭＳ 明朝"_sj, 2700},
      {"@ＭＳ 明朝"_sj, 300, "@ＭＳ 明朝"_sj, 2400},
      {"NoSuchFaceAnywhere", 0, "NoSuchFaceAnywhere", 2700},
  };
  for (const Case& c : cases) {
    TFont font;
    font.SetName(c.Face);
    SetVerticalFontAngle(font, c.Tenths);
    EXPECT_EQ(font.Name(), c.Expected) << c.Tenths;
    EXPECT_EQ(font.Orientation(), c.Orientation) << c.Tenths;
  }
}

TEST(TextMeasure, FontListsAndFallbacks) {
  TStringList usable;
  GetUsableFontNames(usable);
  ASSERT_GT(usable.Count(), 0);
  for (int i = 0; i < usable.Count(); ++i) EXPECT_NE(usable[i][0], '@') << usable[i];
  EXPECT_GE(usable.IndexOf("ＭＳ ゴシック"_sj), 0);
  EXPECT_GE(VerticalFontNames().IndexOf("@ＭＳ ゴシック"_sj), 0);
  EXPECT_FALSE(IsFontMissing("ＭＳ ゴシック"_sj));
  EXPECT_TRUE(IsFontMissing("NoSuchFaceAnywhere"));
  EXPECT_TRUE(IsFontMissing("NoSuchFaceAnywhere"));
  EXPECT_EQ(GetFontCharset("ＭＳ ゴシック"_sj), SHIFTJIS_CHARSET);
  EXPECT_EQ(GetFontCharset("NoSuchFaceAnywhere"), DEFAULT_CHARSET);

  Page page;
  page.canvas.Font().SetName("NoSuchFaceAnywhere");
  SelectFallbackFont(page.canvas);
  EXPECT_EQ(page.canvas.Font().Name(), "ＭＳ Ｐゴシック"_sj);
  page.canvas.Font().SetName("ＭＳ 明朝"_sj);
  SelectFallbackFont(page.canvas);
  EXPECT_EQ(page.canvas.Font().Name(), "ＭＳ 明朝"_sj);
}

TEST(TextMeasure, BarsAreQuadrilateralsOfTheLineOrColumn) {
  TCharLayout layout;
  layout.Left = 10;
  layout.Right = 110;
  layout.Height = 50;
  const TBarMetrics m{40, 3, 25, 2};
  const TRect box{100, 200, 300, 400};
  TStroke h;
  AddHorizontalBars(h, box, layout, TFontStyles{fsUnderline, fsStrikeOut}, m);
  const std::vector<TPoint> hp = {{110, 240}, {209, 240}, {209, 242}, {110, 242},
                                  {110, 225}, {209, 225}, {209, 226}, {110, 226}};
  EXPECT_EQ(h.Points(), hp);
  EXPECT_EQ(h.Types(), (std::vector<uint8_t>{vtMoveTo, vtLineTo, vtLineTo, vtLineTo, vtMoveTo, vtLineTo, vtLineTo,
                                             vtLineTo}));
  TStroke v;
  AddVerticalBars(v, box, layout, TFontStyles{fsUnderline}, m);
  // The column is (250, 210, 300, 310); the underline lies toward its left.
  const std::vector<TPoint> vp = {{257, 210}, {259, 210}, {259, 309}, {257, 309}};
  EXPECT_EQ(v.Points(), vp);
  TStroke none;
  AddHorizontalBars(none, box, layout, TFontStyles{}, m);
  EXPECT_EQ(none.GetCount(), 0);

  Page page;
  TBarMetrics bm;
  GetBarMetrics(page.canvas, bm);
  TEXTMETRIC tm;
  SelectObject(page.canvas.Handle(), page.canvas.Font().Handle());
  GetTextMetrics(page.canvas.Handle(), &tm);
  EXPECT_GT(bm.UnderlineOffset, tm.tmAscent - 5);
  EXPECT_LT(bm.StrikeOffset, tm.tmAscent);
  EXPECT_GT(bm.UnderlineSize, 0);
  DrawHorizontalBars(page.canvas, {50, 50, 400, 200}, layout, TFontStyles{fsUnderline}, bm);
  const TRect ink = page.Ink();
  EXPECT_EQ(ink, (TRect{60, 50 + bm.UnderlineOffset, 160, 50 + bm.UnderlineOffset + bm.UnderlineSize}));
}

TEST(TextMeasure, RectanglesSnapToTheRegionEdges) {
  // An L: a wide bar on top, a narrow foot below on the left.
  vn::Region rgn = CreateRectRgn(10, 10, 200, 50);
  CombineRgn(rgn, rgn, CreateRectRgn(10, 50, 60, 150), RGN_OR);
  struct Case {
    TRect (*Align)(const vn::Region&, const TRect&);
    TRect In, Out;
  };
  const Case cases[] = {
      {AlignRectLeftInRegion, {100, 20, 120, 30}, {10, 20, 30, 30}},
      {AlignRectRightInRegion, {100, 20, 120, 30}, {180, 20, 200, 30}},
      {AlignRectRightInRegion, {100, 40, 120, 80}, {40, 40, 60, 80}},  // the narrow rows decide
      {AlignRectTopInRegion, {20, 100, 30, 120}, {20, 10, 30, 30}},
      {AlignRectBottomInRegion, {100, 20, 120, 30}, {100, 40, 120, 50}},
      {AlignRectBottomInRegion, {20, 20, 30, 30}, {20, 140, 30, 150}},
      {AlignRectLeftInRegion, {100, 300, 120, 330}, {100, 300, 120, 330}},  // meets no row
  };
  for (const Case& c : cases) {
    const TRect r = c.Align(rgn, c.In);
    EXPECT_EQ(r, c.Out) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
  }
  EXPECT_EQ(AlignRectLeftInRegion(vn::Region(), {1, 2, 3, 4}), (TRect{1, 2, 3, 4}));
}

TEST(TextMeasure, PointBasedFontStreamsItsSize) {
  TPointBasedFont font;
  font.SetSize(10);
  TMemoryStream stream;
  {
    TWriter writer(stream, 4096);
    writer.WriteProperties(font);
  }
  const std::string bytes(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
  EXPECT_NE(bytes.find("Size"), std::string::npos);
  EXPECT_EQ(bytes.find("Height"), std::string::npos);
  // On the measuring canvas the points become document units.
  TFont measuring;
  measuring.SetPixelsPerInch(254);
  measuring.Assign(&font);
  EXPECT_EQ(measuring.Height(), -MulDiv(10, 254, 72));
}

TEST(TextMeasure, MeasuresInLogicalUnitsAtAnyZoom) {
  // The same line measured at 100% and at 400%: logical units stay document
  // units, and the drawing grows fourfold.
  struct Result {
    TCharLayout Layout;
    TRect Ink;
  };
  auto measure = [](int zoom) {
    Page page(1200, 800);
    page.canvas.Font().SetHeight(-40);
    HDC dc = page.canvas.Handle();
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, 100 * zoom, 100 * zoom, nullptr);
    Result r;
    LayoutLine(page.canvas, r.Layout, "名刺の文字"_sj, 0, taLeftAlign, 0);
    DrawHorizontalLine(page.canvas, HorizontalLineRect({10, 10, 290, 190}, r.Layout), r.Layout);
    r.Ink = page.Ink();
    return r;
  };
  const Result one = measure(1), four = measure(4);
  ASSERT_EQ(one.Layout.Positions.size(), 5u);
  EXPECT_NEAR(four.Layout.Right - four.Layout.Left, one.Layout.Right - one.Layout.Left, 5);
  EXPECT_NEAR(four.Layout.Height, one.Layout.Height, 1);
  for (size_t j = 0; j < 5; ++j) EXPECT_NEAR(four.Layout.Positions[j], one.Layout.Positions[j], 3) << j;
  EXPECT_NEAR(four.Ink.Width(), 4 * one.Ink.Width(), 12);
  EXPECT_NEAR(four.Ink.Left, 4 * one.Ink.Left, 8);
}
