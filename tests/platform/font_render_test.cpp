#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/gdi/glyph_cache.h"
#include "platform/gdi/text_api.h"
#include "platform/gdi/text_render.h"
#include "support/ink_box.h"

namespace {

struct Page {
  HBITMAP bits;
  std::unique_ptr<vn::DeviceContext> dc;
  Page(int w, int h, int bitCount = 32) : bits(CreateBitmap(w, h, bitCount)) {
    bits->Fill(bits->ColorToValue(0xFFFFFF));
    dc = CreateBitmapDC(bits, 254);
    SetBkMode(dc.get(), TRANSPARENT);
  }
  HDC operator*() const { return dc.get(); }
  void Select(const AnsiString& face, int height, int escapement = 0, uint8_t quality = ANTIALIASED_QUALITY,
              bool underline = false) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfEscapement = lf.lfOrientation = escapement;
    lf.lfQuality = quality;
    lf.lfUnderline = underline;
    lf.lfFaceName = face;
    SelectObject(dc.get(), CreateFontIndirect(lf));
  }
  bool Out(int x, int y, const AnsiString& s) { return TextOut(dc.get(), x, y, s.data(), int(s.size())); }
  TRect Ink() const { return InkBox(*bits); }
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < bits->Height(); ++y)
      for (int x = 0; x < bits->Width(); ++x) n += bits->PixelColor(x, y) == c;
    return n;
  }
};

// Records what TextOut puts into an open path.
struct Recorder : vn::PathRecorder {
  vn::DeviceOutline outline;
  bool open = false;
  bool FigureOpen() const override { return open; }
  void MoveTo(TPoint p) override { outline.MoveTo(p.X, p.Y), open = true; }
  void LineTo(TPoint p) override { outline.LineTo(p.X, p.Y); }
  void BezierTo(TPoint a, TPoint b, TPoint p) override { outline.BezierTo(a.X, a.Y, b.X, b.Y, p.X, p.Y); }
  void CloseFigure() override { outline.Close(), open = false; }
};

TSize Extent(HDC dc, const AnsiString& s) {
  TSize size;
  GetTextExtentPoint32(dc, s.data(), int(s.size()), &size);
  return size;
}

}  // namespace

TEST(FontRender, TextInABitmapIsTheTextsOwnOutlinePathFilled) {
  const AnsiString meishi = "名刺"_sj;
  Page drawn(200, 100), traced(200, 100);
  drawn.Select("ＭＳ 明朝"_sj, -60, 0, NONANTIALIASED_QUALITY);
  traced.Select("ＭＳ 明朝"_sj, -60, 0, NONANTIALIASED_QUALITY);
  ASSERT_TRUE(drawn.Out(10, 10, meishi));
  Recorder rec;
  traced.dc->SetPath(&rec);
  ASSERT_TRUE(traced.Out(10, 10, meishi));
  traced.dc->SetPath(nullptr);
  EXPECT_EQ(traced.Ink(), TRect{});  // the path took the text, the bitmap nothing
  vn::FillOutline(*traced.bits, rec.outline, 0, false, nullptr);

  const int ink = drawn.Count(0);
  ASSERT_GT(ink, 300);
  int differ = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) differ += drawn.bits->PixelColor(x, y) != traced.bits->PixelColor(x, y);
  EXPECT_LT(differ, ink / 8);  // the path's points are whole units
  // The ink lies in the two cells right of and below the reference point.
  TEXTMETRIC tm;
  GetTextMetrics(*drawn, &tm);
  const TRect box = drawn.Ink();
  EXPECT_GE(box.Left, 10);
  EXPECT_LE(box.Right, 10 + Extent(*drawn, meishi).cx);
  EXPECT_GE(box.Top, 10);
  EXPECT_LE(box.Bottom, 10 + tm.tmHeight);
  EXPECT_EQ(drawn.Count(0) + drawn.Count(0xFFFFFF), 200 * 100);  // no anti-aliasing asked for

  // Anti-aliased, and straight onto raw pixels with a frame of our own.
  Page smooth(200, 100, 24);
  smooth.Select("ＭＳ 明朝"_sj, -60);
  auto font = vn::SelectedFont(*smooth);
  vn::RenderTextRun(*smooth.bits, *font, meishi.data(), int(meishi.size()), vn::RunFrame(10, 10 + tm.tmAscent, 0),
                    RGB(0, 0, 255), true);
  EXPECT_NEAR(smooth.Ink().Left, box.Left, 1);  // shaded edges reach one pixel further
  EXPECT_GT(200 * 100 - smooth.Count(0xFFFFFF) - smooth.Count(RGB(0, 0, 255)), 20);  // edge shades
  // The same font with another quality is another font.
  Page shaded(200, 100, 24);
  shaded.Select("ＭＳ 明朝"_sj, -60);
  shaded.Out(10, 10, meishi);
  EXPECT_GT(200 * 100 - shaded.Count(0xFFFFFF) - shaded.Count(0), 20);
}

TEST(FontRender, AlignmentBackgroundClipAndUnderline) {
  Page p(300, 120, 24);
  p.Select("ＭＳ ゴシック"_sj, -50);
  TEXTMETRIC tm;
  GetTextMetrics(*p, &tm);
  const AnsiString ko = "口口"_sj;
  const int w = Extent(*p, ko).cx;

  // Right and baseline: the text ends at x and sits on y.
  SetTextAlign(*p, TA_RIGHT | TA_BASELINE);
  p.Out(250, 80, ko);
  TRect ink = p.Ink();
  EXPECT_LE(ink.Right, 250);
  EXPECT_GT(ink.Right, 250 - 10);
  EXPECT_LE(ink.Bottom, 80 + tm.tmDescent);
  EXPECT_GT(ink.Bottom, 80 - 10);
  EXPECT_GE(ink.Left, 250 - w);

  // The current position moves past the text.
  Page cp(300, 120, 24);
  cp.Select("ＭＳ ゴシック"_sj, -50);
  SetTextAlign(*cp, TA_UPDATECP);
  MoveToEx(*cp, 20, 10, nullptr);
  cp.Out(0, 0, ko);
  TPoint pos;
  GetCurrentPositionEx(*cp, &pos);
  EXPECT_EQ(pos.X, 20 + w);
  EXPECT_EQ(pos.Y, 10);
  // Advances given per byte: a double-byte character takes the sum of its two.
  const int dx[4] = {20, 15, 35, 0};
  ExtTextOut(*cp, 0, 0, 0, nullptr, ko.data(), int(ko.size()), dx);
  GetCurrentPositionEx(*cp, &pos);
  EXPECT_EQ(pos.X, 20 + w + 70);

  // An opaque background fills the cells; a clip rectangle cuts the text.
  Page bk(300, 120, 24);
  bk.Select("ＭＳ ゴシック"_sj, -50);
  SetBkMode(*bk, OPAQUE);
  SetBkColor(*bk, RGB(255, 0, 0));
  const TRect clip{0, 0, 40, 120};
  ExtTextOut(*bk, 10, 10, ETO_CLIPPED, &clip, ko.data(), int(ko.size()), nullptr);
  EXPECT_EQ(bk.bits->PixelColor(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(bk.bits->PixelColor(39, 10 + tm.tmHeight - 1), RGB(255, 0, 0));
  EXPECT_EQ(bk.Ink(), (TRect{10, 10, 40, 10 + tm.tmHeight}));

  // Underline: a bar below the baseline under the whole run.
  Page ul(300, 120, 24);
  ul.Select("ＭＳ ゴシック"_sj, -50, 0, ANTIALIASED_QUALITY, true);
  ul.Out(10, 10, "--");
  OUTLINETEXTMETRIC otm;
  ASSERT_TRUE(GetOutlineTextMetrics(*ul, &otm));
  const int row = 10 + tm.tmAscent - otm.otmsUnderscorePosition + otm.otmsUnderscoreSize / 2;
  int covered = 0;
  for (int x = 10; x < 10 + Extent(*ul, "--").cx; ++x) covered += ul.bits->PixelColor(x, row) != 0xFFFFFF;
  EXPECT_GE(covered, Extent(*ul, "--").cx - 2);
}

TEST(FontRender, TurnedAndVerticalRuns) {
  // Escapement 900: the run climbs from the reference point.
  Page up(200, 300, 24);
  up.Select("ＭＳ ゴシック"_sj, -40, 900);
  up.Out(100, 250, "AAAA");
  TRect ink = up.Ink();
  EXPECT_GT(ink.Height(), 2 * ink.Width());
  EXPECT_LE(ink.Bottom, 251);
  EXPECT_GE(ink.Left, 100);  // the cells lie right of the climbing baseline's top edge

  // A vertical face turned by 2700 runs down with the cells left of and below the point.
  Page col(200, 300, 24);
  col.Select("@ＭＳ ゴシック"_sj, -40, 2700);
  TEXTMETRIC tm;
  GetTextMetrics(*col, &tm);
  const AnsiString text = "名刺ー"_sj;
  col.Out(150, 20, text);
  ink = col.Ink();
  EXPECT_GT(ink.Height(), 2 * ink.Width());
  EXPECT_LE(ink.Right, 151);
  EXPECT_GE(ink.Left, 150 - tm.tmHeight);
  EXPECT_GE(ink.Top, 20);
  EXPECT_LE(ink.Bottom, 20 + Extent(*col, text).cx);

  // Indexed bitmaps take the nearest colour, without shades.
  Page grey(100, 60, 8);
  grey.Select("ＭＳ ゴシック"_sj, -40);
  grey.Out(5, 5, "Ag");
  EXPECT_GT(grey.Count(0), 50);
  EXPECT_EQ(grey.Count(0) + grey.Count(0xFFFFFF), 100 * 60);
}

TEST(FontRender, TheCanvasDrawsAndMeasuresThroughTheLayer) {
  vn::InstallCanvasText();
  HBITMAP bits = CreateBitmap(200, 80, 24);
  bits->Fill(bits->ColorToValue(0xFFFFFF));
  TOwnedDCCanvas canvas(CreateBitmapDC(bits, 254));
  canvas.Font().SetName("ＭＳ ゴシック"_sj);
  canvas.Font().SetHeight(-40);
  canvas.Font().SetColor(clBlack);
  EXPECT_EQ(canvas.TextWidth("口A"_sj), 60);
  EXPECT_EQ(canvas.TextHeight("A"), Extent(canvas.Handle(), "A").cy);
  canvas.Brush().SetStyle(bsClear);
  canvas.TextOut(5, 5, "名刺"_sj);
  int ink = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x) ink += bits->PixelColor(x, y) != 0xFFFFFF;
  EXPECT_GT(ink, 200);
  // TextRect clips to its rectangle and fills it with a solid brush.
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clRed);
  canvas.TextRect({100, 10, 130, 70}, 100, 10, "名刺"_sj);
  EXPECT_EQ(bits->PixelColor(129, 69), RGB(255, 0, 0));
  EXPECT_EQ(bits->PixelColor(130, 30), 0xFFFFFFu);
}

TEST(FontRender, DevicesWithoutPixelsFillThroughTheirPainter) {
  struct PainterDevice : vn::Device {
    QImage image{120, 60, QImage::Format_RGB32};
    QPainter painter;
    PainterDevice() {
      image.fill(Qt::white);
      painter.begin(&image);
    }
    int Width() const override { return 120; }
    int Height() const override { return 60; }
    int LogPixelsY() const override { return 254; }
    QPainter* Painter() override { return &painter; }
  };
  auto device = std::make_shared<PainterDevice>();
  vn::DeviceContext dc(device);
  LOGFONT lf;
  lf.lfHeight = -40;
  lf.lfFaceName = "ＭＳ ゴシック"_sj;
  SelectObject(&dc, CreateFontIndirect(lf));
  SetBkMode(&dc, TRANSPARENT);
  const AnsiString text = "名刺"_sj;
  ASSERT_TRUE(TextOut(&dc, 10, 10, text.data(), int(text.size())));
  device->painter.end();
  int ink = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) ink += device->image.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(ink, 150);
  EXPECT_EQ(device->image.pixel(5, 5), qRgb(255, 255, 255));
}

TEST(FontRender, GlyphsFromTheCacheAreTheSamePixelsAsGlyphsDrawnAfresh) {
  struct Case {
    const char* what;
    const AnsiString& face;
    int escapement, x, y;
  } cases[] = {{"level", "ＭＳ 明朝"_sj, 0, 10, 10},
               {"turned 30 degrees", "ＭＳ 明朝"_sj, 300, 20, 150},
               {"vertical", "@ＭＳ ゴシック"_sj, 2700, 280, 5}};
  const AnsiString text = "名刺 Valdernest ヴ0-9、"_sj;
  for (const Case& k : cases) {
    // Drawn as the draw site does: document units at 360 dpi, so that the
    // glyph origins fall between pixels.
    auto draw = [&] {
      auto page = std::make_unique<Page>(460, 360);
      SetMapMode(**page, MM_ANISOTROPIC);
      SetWindowExtEx(**page, 254, 254, nullptr);
      SetViewportExtEx(**page, 360, 360, nullptr);
      page->Select(k.face, -25, k.escapement);
      page->Out(k.x, k.y, text);
      const TRect cut{k.x, k.y + 100, k.x + 63, k.y + 117};  // through the middle of glyphs
      ExtTextOut(**page, k.x, k.y + 100, ETO_CLIPPED, &cut, text.data(), int(text.size()), nullptr);
      return page;
    };
    vn::SetGlyphCacheEnabled(false);
    const auto fresh = draw();
    vn::SetGlyphCacheEnabled(true);
    const auto first = draw();
    const std::size_t kept = vn::GlyphCacheBytes();
    EXPECT_GT(kept, 0u) << k.what;
    const auto again = draw();
    EXPECT_EQ(vn::GlyphCacheBytes(), kept) << k.what << ": the second drawing comes from the cache";
    EXPECT_GT(fresh->Count(0), 300) << k.what;
    int differ = 0;
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 460; ++x) differ += again->bits->PixelColor(x, y) != fresh->bits->PixelColor(x, y);
    EXPECT_EQ(differ, 0) << k.what;
    EXPECT_TRUE(*again->bits == *first->bits) << k.what;
  }
}

TEST(FontRender, GlyphsBlendEveryChannelByTheirCoverage) {
  const COLORREF ink = RGB(200, 30, 90);
  const AnsiString chars[] = {"名"_sj, "g"_sj, "W"_sj, "刺"_sj};
  for (int bitCount : {24, 32})
    for (uint8_t quality : {ANTIALIASED_QUALITY, NONANTIALIASED_QUALITY}) {
      Page p(260, 70, bitCount);
      // A ground of every shade, and a fourth byte that must stay.
      for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 260; ++x) {
          p.bits->SetPixel(x, y, p.bits->ColorToValue(RGB(x, 3 * y, 255 - x)));
          if (bitCount == 32) p.bits->ScanLine(y)[4 * x + 3] = 0x5A;
        }
      const vn::Dib ground = *p.bits;
      p.Select("ＭＳ 明朝"_sj, -50, 0, quality);
      SetTextAlign(*p, TA_BASELINE);
      SetTextColor(*p, ink);
      auto font = vn::SelectedFont(*p);
      vn::Dib want = ground;
      for (int i = 0; i < 4; ++i) {
        const int x = 7 + 62 * i, y = 52;
        p.Out(x, y, chars[i]);
        const unsigned code = chars[i].size() == 2 ? unsigned(uint8_t(chars[i][0])) << 8 | uint8_t(chars[i][1])
                                                   : uint8_t(chars[i][0]);
        const vn::GlyphMask m = RasteriseGlyph(*font, code, vn::QuantiseGlyphOrigin(x, y), {0, 0, 260, 70});
        for (int py = m.Box.Top; py < m.Box.Bottom; ++py)
          for (int px = m.Box.Left; px < m.Box.Right; ++px) {
            unsigned a = m.Row(py)[px - m.Box.Left];
            if (quality == NONANTIALIASED_QUALITY) a = a >= 128 ? 255 : 0;
            const COLORREF d = want.PixelColor(px, py);
            auto mix = [a](unsigned dst, unsigned src) { return (dst * (255 - a) + src * a + 127) / 255; };
            want.SetPixel(px, py,
                          want.ColorToValue(RGB(mix(GetRValue(d), GetRValue(ink)),
                                                mix(GetGValue(d), GetGValue(ink)),
                                                mix(GetBValue(d), GetBValue(ink)))));
          }
      }
      int differ = 0, kept = 0, inked = 0;
      for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 260; ++x) {
          differ += p.bits->PixelColor(x, y) != want.PixelColor(x, y);
          inked += p.bits->PixelColor(x, y) != ground.PixelColor(x, y);
          if (bitCount == 32) kept += p.bits->ScanLine(y)[4 * x + 3] == 0x5A;
        }
      EXPECT_EQ(differ, 0) << bitCount << " bits, quality " << int(quality);
      EXPECT_GT(inked, 500) << bitCount;
      if (bitCount == 32) {
        EXPECT_EQ(kept, 260 * 70) << "quality " << int(quality);
      }
    }
}
