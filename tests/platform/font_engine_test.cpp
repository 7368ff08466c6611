#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/font_faces.h"
#include "platform/gdi/text_api.h"

namespace {

// The measuring canvas of the text layer: 254 pixels per inch, so logical
// units are 0.1 mm.
struct Measure {
  std::unique_ptr<vn::DeviceContext> dc = CreateBitmapDC(CreateBitmap(8, 8, 24), 254);
  HDC operator*() const { return dc.get(); }
  void Select(const AnsiString& face, int height, int escapement = 0) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfEscapement = lf.lfOrientation = escapement;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfFaceName = face;
    SelectObject(dc.get(), CreateFontIndirect(lf));
  }
  TEXTMETRIC Metrics() const {
    TEXTMETRIC tm;
    EXPECT_TRUE(GetTextMetrics(dc.get(), &tm));
    return tm;
  }
  int Width(const AnsiString& s) const {
    TSize size;
    EXPECT_TRUE(GetTextExtentPoint32(dc.get(), s.data(), int(s.size()), &size));
    return size.cx;
  }
};

unsigned CodeOf(const AnsiString& ch) {
  return ch.size() == 2 ? unsigned(uint8_t(ch[0])) << 8 | uint8_t(ch[1]) : uint8_t(ch[0]);
}

// Collects figures and their bounding box.
struct Figures : vn::OutlineSink {
  std::vector<std::vector<std::pair<double, double>>> figs;
  int closed = 0;
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  void Add(double x, double y) {
    figs.back().push_back({x, y});
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  void MoveTo(double x, double y) override {
    figs.emplace_back();
    Add(x, y);
  }
  void LineTo(double x, double y) override { Add(x, y); }
  void BezierTo(double a, double b, double c, double d, double x, double y) override {
    Add(a, b), Add(c, d), Add(x, y);
  }
  void Close() override { ++closed; }
  double W() const { return x1 - x0; }
  double H() const { return y1 - y0; }
};

Figures Outline(HDC dc, const AnsiString& ch) {
  Figures f;
  EXPECT_TRUE(GetCharOutline(dc, CodeOf(ch), f));
  return f;
}

}  // namespace

TEST(FontFaces, WindowsNamesMapOntoTheIpaFonts) {
  const struct {
    const AnsiString& name;
    const char* family;
  } cases[] = {
      {"ＭＳ ゴシック"_sj, "IPAGothic"},
      {"MS ゴシック"_sj, "IPAGothic"},
      {"MS Gothic"_sj, "IPAGothic"},
      {"ms gothic"_sj, "IPAGothic"},
      {"ＭＳ Ｐゴシック"_sj, "IPAPGothic"},
      {"MS PGothic"_sj, "IPAPGothic"},
      {"MS UI Gothic"_sj, "IPAPGothic"},
      {"ＭＳ 明朝"_sj, "IPAMincho"},
      {"MS Mincho"_sj, "IPAMincho"},
      {"ＭＳ Ｐ明朝"_sj, "IPAPMincho"},
      {"標準ゴシック"_sj, "IPAGothic"},
      {"標準明朝"_sj, "IPAMincho"},
      {"System"_sj, "IPAGothic"},
      {"IPAPMincho"_sj, "IPAPMincho"},
      {"IPA明朝"_sj, "IPAMincho"},
      {"No Such Face"_sj, ""},
      {""_sj, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(vn::MappedFamily(c.name), c.family) << vn::SjisToUtf8(c.name);
  // A face that is not installed is drawn with IPA Gothic.
  ASSERT_NE(vn::ResolveFace("No Such Face"), nullptr);
  EXPECT_EQ(vn::ResolveFace("No Such Face")->Family(), "IPAGothic");
  EXPECT_EQ(vn::ResolveFace("@ＭＳ 明朝"_sj)->Family(), "IPAMincho");
}

TEST(FontFaces, TheFontListHoldsInstalledAndWindowsFacesWithTheirVerticalForms) {
  const std::vector<AnsiString> names = vn::ScreenFontNames();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (const AnsiString& n :
       {"IPAGothic"_sj, "@IPAGothic"_sj, "ＭＳ 明朝"_sj, "@ＭＳ 明朝"_sj, "ＭＳ Ｐゴシック"_sj})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << vn::SjisToUtf8(n);

  Measure m;
  struct Seen {
    int calls = 0;
    uint32_t type = 0;
    uint8_t charset = 0, pitch = 0;
  };
  auto enumerate = [&](const char* face) {
    Seen s;
    EnumFonts(*m, face, [&](const LOGFONT&, const TEXTMETRIC& tm, uint32_t type) {
      ++s.calls;
      s.type = type, s.charset = tm.tmCharSet, s.pitch = tm.tmPitchAndFamily;
      return 1;
    });
    return s;
  };
  const Seen gothic = enumerate("ＭＳ ゴシック"_sj.c_str());
  EXPECT_EQ(gothic.calls, 1);
  EXPECT_EQ(gothic.type, TRUETYPE_FONTTYPE);
  EXPECT_EQ(gothic.charset, SHIFTJIS_CHARSET);
  EXPECT_TRUE(gothic.pitch & TMPF_TRUETYPE);
  EXPECT_FALSE(enumerate("System").pitch & TMPF_TRUETYPE);
  EXPECT_EQ(enumerate("No Such Face").calls, 0);
  int stopped = 0;
  EXPECT_EQ(EnumFonts(*m, nullptr, [&](const LOGFONT&, const TEXTMETRIC&, uint32_t) { return ++stopped < 2; }), 0);
  EXPECT_EQ(stopped, 2);
}

TEST(FontMetrics, IpaFontsMeasureSensiblyAt254PixelsPerInch) {
  Measure m;
  m.Select("ＭＳ ゴシック"_sj, -100);  // a 10 mm character
  const TEXTMETRIC tm = m.Metrics();
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_GT(tm.tmHeight, 100);
  EXPECT_LT(tm.tmHeight, 130);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 100);
  EXPECT_GE(tm.tmExternalLeading, 0);
  EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
  EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // the bit marks a variable pitch
  EXPECT_EQ(tm.tmAveCharWidth, 50);
  // Stable: a second context with the same font measures the same.
  Measure again;
  again.Select("MS Gothic", -100);
  const TEXTMETRIC tm2 = again.Metrics();
  EXPECT_EQ(tm2.tmHeight, tm.tmHeight);
  EXPECT_EQ(tm2.tmAscent, tm.tmAscent);

  // Fixed pitch: a full-width kanji is two ASCII letters wide.
  EXPECT_EQ(m.Width("口"_sj), 2 * m.Width("A"));
  EXPECT_EQ(m.Width("A口i"_sj), m.Width("A") + m.Width("口"_sj) + m.Width("i"));
  EXPECT_EQ(m.Width("i"), m.Width("W"));
  SetTextCharacterExtra(*m, 7);
  EXPECT_EQ(m.Width("A口"_sj), 150 + 14);
  SetTextCharacterExtra(*m, 0);
  // The proportional face differs.
  m.Select("ＭＳ Ｐゴシック"_sj, -100);
  EXPECT_NE(m.Width("i"), m.Width("W"));
  EXPECT_NE(2 * m.Width("A"), m.Width("あ"_sj));
  EXPECT_TRUE(m.Metrics().tmPitchAndFamily & TMPF_FIXED_PITCH);

  // Sizes from a damaged document stay bounded.
  for (int height : {INT32_MIN, INT32_MAX}) {
    m.Select("ＭＳ ゴシック"_sj, height);
    EXPECT_GT(m.Metrics().tmHeight, 0);
    EXPECT_GT(m.Width("口"_sj), 0);
  }
  // A positive height is the cell height.
  m.Select("ＭＳ 明朝"_sj, 120);
  EXPECT_EQ(m.Metrics().tmHeight, 120);
  EXPECT_EQ(m.Width("あ"_sj), 120 - m.Metrics().tmInternalLeading);
}

TEST(FontMetrics, MetricsFollowTheMapping) {
  Measure m;
  m.Select("ＭＳ ゴシック"_sj, -100);
  const TEXTMETRIC plain = m.Metrics();
  const int width = m.Width("口A"_sj);
  // 400 %: the same logical font is four times the pixels and measures the same.
  SetMapMode(*m, MM_ANISOTROPIC);
  SetWindowExtEx(*m, 1, 1, nullptr);
  SetViewportExtEx(*m, 4, 4, nullptr);
  const TEXTMETRIC zoomed = m.Metrics();
  EXPECT_NEAR(zoomed.tmHeight, plain.tmHeight, 1);
  EXPECT_NEAR(zoomed.tmAscent, plain.tmAscent, 1);
  EXPECT_NEAR(m.Width("口A"_sj), width, 1);
  const Figures big = Outline(*m, "口"_sj);
  SetViewportExtEx(*m, 1, 1, nullptr);
  const Figures small = Outline(*m, "口"_sj);
  EXPECT_NEAR(big.W(), small.W(), 0.5);
}

TEST(FontMetrics, AbcWidthsOutlineMetricsAndBadCodes) {
  Measure m;
  m.Select("ＭＳ 明朝"_sj, -100);
  const AnsiString ko = "口"_sj;
  for (const AnsiString& ch : {AnsiString("A"), AnsiString("j"), ko, "あ"_sj}) {
    ABC abc;
    ASSERT_TRUE(GetCharABCWidths(*m, CodeOf(ch), CodeOf(ch), &abc));
    EXPECT_EQ(abc.abcA + int(abc.abcB) + abc.abcC, m.Width(ch));
    EXPECT_GT(abc.abcB, 0u);
  }
  ABC run[3];
  ASSERT_TRUE(GetCharABCWidths(*m, 'A', 'C', run));
  ABC space;
  ASSERT_TRUE(GetCharABCWidths(*m, ' ', ' ', &space));
  EXPECT_EQ(space.abcB, 0u);
  EXPECT_EQ(space.abcC, m.Width(" "));
  // A lone lead byte, a bad trail byte and codes beyond 16 bits are no characters.
  for (unsigned bad : {0x81u, 0x8120u, 0x817Fu, 0x10041u})
    EXPECT_FALSE(GetCharABCWidths(*m, bad, bad, &space)) << bad;

  // Synthesised italic leans out of the cell (the overhangs the layout must
  // see); synthesised bold is heavier and wider.
  ABC upright, slanted;
  ASSERT_TRUE(GetCharABCWidths(*m, 'l', 'l', &upright));
  LOGFONT lf;
  lf.lfHeight = -100;
  lf.lfFaceName = "ＭＳ 明朝"_sj;
  lf.lfItalic = 1;
  const HFONT plain = SelectObject(*m, CreateFontIndirect(lf));
  ASSERT_TRUE(GetCharABCWidths(*m, 'l', 'l', &slanted));
  EXPECT_LT(slanted.abcC, upright.abcC);
  EXPECT_GT(slanted.abcB, upright.abcB);
  lf.lfItalic = 0;
  lf.lfWeight = FW_BOLD;
  SelectObject(*m, CreateFontIndirect(lf));
  EXPECT_EQ(m.Metrics().tmWeight, FW_BOLD);
  EXPECT_GT(m.Width("l"), upright.abcA + int(upright.abcB) + upright.abcC);
  SelectObject(*m, plain);

  OUTLINETEXTMETRIC otm;
  ASSERT_TRUE(GetOutlineTextMetrics(*m, &otm));
  EXPECT_EQ(otm.otmEMSquare, 2048u);
  EXPECT_LT(otm.otmsUnderscorePosition, 0);
  EXPECT_GT(otm.otmsUnderscoreSize, 0);
  EXPECT_GT(otm.otmsStrikeoutPosition, 0);
  EXPECT_LT(otm.otmsStrikeoutPosition, otm.otmTextMetrics.tmAscent);
  EXPECT_GT(otm.otmsStrikeoutSize, 0u);

  CHARSETINFO info;
  ASSERT_TRUE(TranslateCharsetInfo(unsigned(GetTextCharset(*m)), &info, TCI_SRCCHARSET));
  EXPECT_EQ(info.ciACP, 932u);
  EXPECT_FALSE(TranslateCharsetInfo(DEFAULT_CHARSET, &info, TCI_SRCCHARSET));
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x88));
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xA0));
}

TEST(FontOutlines, GlyphsAreClosedAndLieInsideTheirCell) {
  Measure m;
  for (const AnsiString& face : {"ＭＳ ゴシック"_sj, "ＭＳ Ｐ明朝"_sj}) {
    m.Select(face, -100);
    const TEXTMETRIC tm = m.Metrics();
    for (const AnsiString& ch : {AnsiString("A"), "口"_sj}) {
      const Figures f = Outline(*m, ch);
      ASSERT_FALSE(f.figs.empty());
      EXPECT_EQ(f.closed, int(f.figs.size()));
      ABC abc;
      ASSERT_TRUE(GetCharABCWidths(*m, CodeOf(ch), CodeOf(ch), &abc));
      // Baseline origin, y downward: above the baseline is negative.
      EXPECT_GE(f.x0, abc.abcA - 0.01);
      EXPECT_LE(f.x1, abc.abcA + abc.abcB + 0.01);
      EXPECT_GE(f.y0, -tm.tmAscent);
      EXPECT_LE(f.y1, tm.tmDescent);
      EXPECT_LT(f.y0, -50);  // it has height
    }
    // "口" is an outer and an inner contour.
    EXPECT_EQ(Outline(*m, "口"_sj).figs.size(), 2u);
  }
  // A face that is not installed draws IPA Gothic's glyphs.
  m.Select("ＭＳ ゴシック"_sj, -100);
  const Figures gothic = Outline(*m, "A");
  m.Select("No Such Face", -100);
  const Figures fallback = Outline(*m, "A");
  EXPECT_EQ(fallback.figs, gothic.figs);
}

TEST(FontOutlines, VerticalFacesStandFullWidthCharactersUprightAndTakeVerticalForms) {
  Measure h, v;
  h.Select("ＭＳ ゴシック"_sj, -100);
  v.Select("@ＭＳ ゴシック"_sj, -100, 2700);
  // "ー" and "（" turn: their vertical forms, standing in the column.
  const Figures barH = Outline(*h, "ー"_sj), barV = Outline(*v, "ー"_sj);
  EXPECT_GT(barH.W(), 2 * barH.H());
  EXPECT_GT(barV.H(), 2 * barV.W());
  const Figures parenH = Outline(*h, "（"_sj), parenV = Outline(*v, "（"_sj);
  EXPECT_GT(parenH.H(), 2 * parenH.W());
  EXPECT_GT(parenV.W(), 2 * parenV.H());
  // A kanji stands upright: the same shape, moved.
  const Figures koH = Outline(*h, "口"_sj), koV = Outline(*v, "口"_sj);
  EXPECT_NEAR(koV.W(), koH.W(), 0.01);
  EXPECT_NEAR(koV.H(), koH.H(), 0.01);
  // Down the column from the origin, across the cell: the cell's top edge
  // (the reference point of top-aligned text) is tmAscent to the right.
  const TEXTMETRIC tm = v.Metrics();
  EXPECT_GT(koV.y0, 0);
  EXPECT_GT(koV.x0, -tm.tmDescent);
  EXPECT_LT(koV.x1, tm.tmAscent);
  EXPECT_NEAR((koV.x0 + koV.x1) / 2, (tm.tmAscent - tm.tmDescent) / 2.0, 5);
  // A half-width letter lies on its side.
  const Figures aH = Outline(*h, "A"), aV = Outline(*v, "A");
  EXPECT_NEAR(aV.W(), aH.H(), 0.01);
  EXPECT_NEAR(aV.H(), aH.W(), 0.01);
  // The column advances by the full-width character.
  EXPECT_EQ(v.Width("口"_sj), 100);
  ABC abc;
  ASSERT_TRUE(GetCharABCWidths(*v, CodeOf("口"_sj), CodeOf("口"_sj), &abc));
  EXPECT_NEAR(abc.abcA + abc.abcB / 2.0, koV.y0 + koV.H() / 2, 1.0);
}

TEST(FontOutlines, ALatinFaceDrawsJapaneseWithTheFallbackFace) {
  if (vn::MappedFamily("DejaVu Sans").empty()) GTEST_SKIP() << "no DejaVu Sans installed";
  Measure latin, gothic;
  latin.Select("DejaVu Sans", -100);
  gothic.Select("ＭＳ ゴシック"_sj, -100);
  EXPECT_EQ(latin.Metrics().tmCharSet, ANSI_CHARSET);
  EXPECT_EQ(Outline(*latin, "口"_sj).figs, Outline(*gothic, "口"_sj).figs);
  EXPECT_EQ(latin.Width("口"_sj), 100);
  EXPECT_NE(Outline(*latin, "A").figs, Outline(*gothic, "A").figs);
}
