/*
 * Tests the text engine from stored lines to pixels: which lines are shown after conversion, when
 * changes are reported, how lines are measured and where they are drawn, whether straight, in
 * columns, turned or along an arc. Engine builds a text in a known font and Metrics asks the font
 * layer for the figures its measure should match. Page supplies a white bitmap whose ink is then
 * searched. Drawing tests compare the ink with the engine's own measure, with geometry worked out
 * in the test, or with a second rendering, and many repeat at 400% to show that the layout scales.
 */
#include "layout/text/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "graphics/scaler.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_path.h"
#include "platform/gdi/text_api.h"
#include "support/ink_box.h"

namespace {
// A white page whose canvas maps document units at a zoom, as a draw site's
// scaler does: at 100% one unit is one pixel.
struct Page {
  HBITMAP bits;
  std::unique_ptr<vn::DeviceContext> dc;
  TCanvas canvas;
  explicit Page(int w = 800, int h = 600, int zoom = 100) : bits(CreateBitmap(w, h, 32)) {
    vn::InstallCanvasText();
    bits->Fill(bits->ColorToValue(0xFFFFFF));
    dc = CreateBitmapDC(bits, 254);
    SetBkMode(dc.get(), TRANSPARENT);
    canvas.SetHandle(dc.get());
    // 254 units to the inch make a unit a tenth of a millimetre. The context has 254 pixels to the
    // inch as well, so a zoom of 400 makes each unit 4 pixels wide.
    TScaler scaler;
    scaler.SetUnitDPI(254);
    scaler.SetScale(zoom);
    scaler.ApplyToCanvas(&canvas, 254);
  }
  // Detaches the context that dc owns while both are still alive.
  ~Page() { canvas.SetHandle(nullptr); }
  TRect Ink() const { return InkBox(*bits); }
  int InkCount() const {
    int n = 0;
    for (int y = 0; y < bits->Height(); ++y)
      for (int x = 0; x < bits->Width(); ++x) n += bits->PixelColor(x, y) != 0xFFFFFF;
    return n;
  }
};

void SetLines(TSimpleText& t, std::initializer_list<AnsiString> lines) {
  TStringList l;
  for (const AnsiString& s : lines) l.Add(s);
  t.SetText(l);
}

// An engine in 12-point Mincho (42 document units).
std::unique_ptr<TSimpleText> Engine(std::initializer_list<AnsiString> lines) {
  auto t = std::make_unique<TSimpleText>();
  t->Font().SetName("ＭＳ 明朝"_sj);
  // At 254 units to the inch this is 12 * 254 / 72 = 42.3 units.
  t->Font().SetSize(12);
  SetLines(*t, lines);
  return t;
}

// The font's own figures in document units, asked of the font layer directly.
struct Metrics {
  TCanvas canvas;
  HBITMAP bits = CreateBitmap(1, 1, 24);
  std::unique_ptr<vn::DeviceContext> dc = CreateBitmapDC(bits, 254);
  explicit Metrics(const TFont& font, bool vertical = false) {
    canvas.SetHandle(dc.get());
    canvas.Font().SetPixelsPerInch(254);
    canvas.Font().Assign(&font);
    // An "@" before the name asks GDI for the form of the face meant for vertical writing.
    if (vertical) canvas.Font().SetName("@" + font.Name());
    // The metric calls below read the font selected into the context, not the one the canvas holds
    // as a property.
    SelectObject(dc.get(), canvas.Font().Handle());
  }
  // canvas is declared first and so is destroyed last; without this it would still hold a context
  // that dc has deleted.
  ~Metrics() { canvas.SetHandle(nullptr); }
  int Height() {
    TEXTMETRIC tm;
    return GetTextMetrics(dc.get(), &tm) ? tm.tmHeight : -1;
  }
  // Inked extent of a line of double-byte characters laid out from 0.
  int Width(const AnsiString& text, int spacing = 0) {
    // p is the pen. Each pair of bytes forms one character code, whose ink starts abcA after the
    // pen and is abcB wide; abcC and the spacing then lead to the next character. The space before
    // the first ink and after the last is not counted. Two characters with widths 2, 36 and 4 ink
    // from 2 to 38 and from 44 to 80, so the result is 78. The text must hold at least one pair,
    // or lo and hi keep their starting values.
    int64_t p = 0, lo = 1 << 30, hi = -(1 << 30);
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
      ABC abc;
      const unsigned code = uint8_t(text[i]) * 256u + uint8_t(text[i + 1]);
      EXPECT_TRUE(GetCharABCWidths(dc.get(), code, code, &abc));
      p += abc.abcA;
      lo = std::min(lo, p);
      hi = std::max(hi, p + int(abc.abcB));
      p += int(abc.abcB) + abc.abcC + spacing;
    }
    return int(hi - lo);
  }
};

// Turns document units into pixels at the given zoom, so a left edge of 40 becomes 160 at 400.
TRect Scaled(const TRect& r, int zoom) {
  return {r.Left * zoom / 100, r.Top * zoom / 100, r.Right * zoom / 100, r.Bottom * zoom / 100};
}

bool Inside(const TRect& inner, const TRect& outer, int slack) {
  return inner.Left >= outer.Left - slack && inner.Top >= outer.Top - slack &&
         inner.Right <= outer.Right + slack && inner.Bottom <= outer.Bottom + slack;
}

std::string Str(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}
}  // namespace

TEST(TextLayout, ShownTextTakesThePlaceholderAndTheConversions) {
  struct Case {
    std::vector<AnsiString> Lines;
    bool HanToZen, NumToKnj, MinusExc;
    std::vector<AnsiString> Shown;
  };
  // HanToZen works before NumToKnj, which changes only full-width digits: "12" alone stays as it
  // is, but widened first it becomes kanji. MinusExc keeps the minus half-width. Having no lines
  // at all brings the placeholder, while a single empty line stays empty.
  const Case cases[] = {
      {{}, false, false, false, {"未入力項目"_sj}},
      {{""}, false, false, false, {""}},
      {{"a-1", "2"}, false, false, false, {"a-1", "2"}},
      {{"a-1", "2"}, true, false, false, {"ａ－１"_sj, "２"_sj}},
      {{"a-1"}, true, false, true, {"ａ-１"_sj}},
      {{"12-3"}, true, true, true, {"一二-三"_sj}},
      {{"12", "３"_sj}, false, true, false, {"12", "三"_sj}},
  };
  for (const Case& c : cases) {
    TSimpleText t;
    TStringList l;
    for (const AnsiString& s : c.Lines) l.Add(s);
    t.SetText(l);
    t.SetHanToZen(c.HanToZen);
    t.SetNumToKnj(c.NumToKnj);
    t.SetMinusExc(c.MinusExc);
    const TStrings& shown = t.GetShownText();
    ASSERT_EQ(shown.Count(), int(c.Shown.size())) << c.Lines.size();
    for (int i = 0; i < shown.Count(); ++i) EXPECT_EQ(shown[i], c.Shown[size_t(i)]) << i;
    EXPECT_EQ(t.Text().Count(), int(c.Lines.size()));  // the stored lines stay as typed
  }
  // The conversion follows later edits of the lines.
  TSimpleText t;
  t.SetHanToZen(true);
  SetLines(t, {"1"});
  EXPECT_EQ(t.GetShownText()[0], "１"_sj);
  t.Text().SetStrings(0, "2");
  EXPECT_EQ(t.GetShownText()[0], "２"_sj);
}

TEST(TextLayout, ChangesNotifyOnceOutsideAndOncePerBracket) {
  TSimpleText t;
  int n = 0;
  t.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &t);
    ++n;
  };
  // The steps run in order on one text and build on each other: "same align" counts 0 because the
  // step before had already set 2. Setting the colour counts 0 as well. Inside a bracket the inner
  // EndUpdate stays quiet; the outermost one notifies once, and only if something changed.
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"align", [&] { t.SetAlign(2); }},
      {"same align", [&] { t.SetAlign(2); }},
      {"lines",
       [&] {
         SetLines(t, {"a", "b"});
       }},
      {"same lines",
       [&] {
         SetLines(t, {"a", "b"});
       }},
      {"edit in place", [&] { t.Text().Add("c"); }},
      {"font", [&] { t.Font().SetSize(30); }},
      {"colour", [&] { t.SetColor(clRed); }},
      {"bracket",
       [&] {
         t.BeginUpdate();
         t.SetAngle(30);
         t.SetBulge(5);
         t.BeginUpdate();
         t.SetVertical(true);
         t.EndUpdate();
         t.EndUpdate();
       }},
      {"empty bracket",
       [&] {
         t.BeginUpdate();
         t.EndUpdate();
       }},
  };
  const int expected[] = {1, 0, 1, 0, 1, 1, 0, 1, 0};
  for (size_t i = 0; i < std::size(steps); ++i) {
    n = 0;
    steps[i].second();
    EXPECT_EQ(n, expected[i]) << steps[i].first;
  }

  TSimpleText copy;
  int m = 0;
  copy.OnChange = [&](TObject*) { ++m; };
  t.SetFeedAngle(10);
  t.SetHanToZen(true);
  copy.Assign(&t);
  // However many settings Assign copies, the listener hears of it once.
  EXPECT_EQ(m, 1);
  EXPECT_TRUE(copy.Text().Equals(t.Text()));
  EXPECT_EQ(copy.Font().Size(), 30);
  EXPECT_EQ(copy.Align(), 2);
  EXPECT_TRUE(copy.Vertical());
  EXPECT_EQ(copy.Angle(), 30);
  EXPECT_EQ(copy.Bulge(), 5);
  EXPECT_EQ(copy.FeedAngle(), 10);
  EXPECT_TRUE(copy.HanToZen());
  EXPECT_EQ(copy.GetShownText()[0], "ａ"_sj);
}

TEST(TextLayout, OnlyMeasuringSettingsEmptyTheLineCache) {
  auto t = Engine({"名刺"_sj, "文字"_sj});
  // Settings that only place finished lines keep the cache; those that change the characters or
  // their advances must empty it, or drawing would use old positions. Several entries of the
  // second list toggle or count up, so that they are real changes whatever the value was before.
  const std::pair<const char*, std::function<void(TSimpleText&)>> keep[] = {
      {"align", [](TSimpleText& e) { e.SetAlign(1); }},
      {"angle", [](TSimpleText& e) { e.SetAngle(30); }},
      {"bulge", [](TSimpleText& e) { e.SetBulge(40); }},
      {"line spacing", [](TSimpleText& e) { e.SetLineSpacing(9); }},
      {"feed angle", [](TSimpleText& e) { e.SetFeedAngle(15); }},
  };
  const std::pair<const char*, std::function<void(TSimpleText&)>> drop[] = {
      {"char spacing", [](TSimpleText& e) { e.SetCharSpacing(3); }},
      {"vertical", [](TSimpleText& e) { e.SetVertical(!e.Vertical()); }},
      {"han to zen", [](TSimpleText& e) { e.SetHanToZen(!e.HanToZen()); }},
      {"num to kanji", [](TSimpleText& e) { e.SetNumToKnj(!e.NumToKnj()); }},
      {"minus", [](TSimpleText& e) { e.SetMinusExc(!e.MinusExc()); }},
      {"font", [](TSimpleText& e) { e.Font().SetSize(e.Font().Size() + 1); }},
      {"lines", [](TSimpleText& e) { e.Text().SetStrings(0, "x"); }},
  };
  for (const auto& [name, change] : keep) {
    t->MeasureText({0, 0, 500, 500}, false);
    ASSERT_EQ(t->LineLayouts().size(), 2u);
    change(*t);
    EXPECT_EQ(t->LineLayouts().size(), 2u) << name;
  }
  for (const auto& [name, change] : drop) {
    // Measured again before each change, because the change before it emptied the cache.
    t->MeasureText({0, 0, 500, 500}, false);
    ASSERT_EQ(t->LineLayouts().size(), 2u);
    change(*t);
    EXPECT_TRUE(t->LineLayouts().empty()) << name;
  }
}

TEST(TextLayout, MeasuresLinesWithTheFontsOwnMetrics) {
  const TRect box{100, 50, 700, 400};
  auto t = Engine({"名刺"_sj, "名刺名刺"_sj});
  t->SetLineSpacing(7);
  Metrics m(t->Font());
  const int lh = m.Height(), w1 = m.Width("名刺"_sj), w2 = m.Width("名刺名刺"_sj);
  ASSERT_GT(lh, 30);
  EXPECT_EQ(t->GetLineHeight(), lh);
  // Two lines have one gap between them, so the spacing of 7 counts once.
  const int bottom = box.Top + 2 * lh + 7;
  struct Case {
    int Align;
    bool IgnoreJustify;
    TRect Expected;
  };
  const Case cases[] = {
      {taLeftAlign, false, {box.Left, box.Top, box.Left + w2, bottom}},
      {taRightAlign, false, {box.Right - w2, box.Top, box.Right, bottom}},
      {taCenterAlign, false, {box.Left + (600 - w2) / 2, box.Top, box.Left + (600 - w2) / 2 + w2, bottom}},
      // Auto-size measures justified text as left-aligned; drawn, it fills the box.
      {taJustify, true, {box.Left, box.Top, box.Left + w2, bottom}},
      {taJustify, false, {box.Left, box.Top, box.Right, bottom}},
  };
  for (const Case& c : cases) {
    t->SetAlign(c.Align);
    EXPECT_EQ(t->MeasureText(box, c.IgnoreJustify), c.Expected) << c.Align << c.IgnoreJustify;
  }
  t->SetAlign(taLeftAlign);
  t->MeasureText(box, false);
  EXPECT_EQ(t->LineLayouts()[0].Right - t->LineLayouts()[0].Left, w1);

  // With character spacing every gap widens.
  t->SetCharSpacing(11);
  // Four characters have three gaps, so the line grows by 33; nothing is added after the last one.
  EXPECT_EQ(t->MeasureText(box, false).Right, box.Left + m.Width("名刺名刺"_sj, 11));

  // One empty line: one line high, the box's own width.
  auto e = Engine({""});
  EXPECT_EQ(e->MeasureText(box, false), (TRect{box.Left, box.Top, box.Right, box.Top + lh}));
  // No lines: the placeholder's extent.
  auto none = Engine({});
  EXPECT_EQ(none->MeasureText(box, false).Right, box.Left + m.Width(TextPlaceholder()));
}

TEST(TextLayout, ColumnsRunFromTheRightEdge) {
  const TRect box{100, 50, 1100, 600};
  auto t = Engine({"名刺"_sj, "名"_sj, ""});
  t->SetVertical(true);
  t->SetLineSpacing(20);
  t->SetAlign(taRightAlign);
  Metrics m(t->Font(), true);
  const int lh = m.Height();
  EXPECT_EQ(t->GetLineHeight(), lh);
  const int w = m.Width("名刺"_sj);
  ASSERT_GT(w, lh);  // along the column
  // Columns stack leftwards from the right edge, and the empty third one takes its place too:
  // three line heights and two gaps of 20. Right alignment in a column means its bottom end, so
  // the longest column reaches up from box.Bottom by w.
  EXPECT_EQ(t->MeasureText(box, false), (TRect{box.Right - (3 * lh + 40), box.Bottom - w, box.Right, box.Bottom}));
}

TEST(TextLayout, FeedAngleSlantsLeftAndRightAlignedLinesOnly) {
  const TRect box{0, 0, 800, 400};
  auto t = Engine({"名"_sj, "名"_sj, "名"_sj});
  // An even pitch keeps half a pitch whole: sin(30°) is not exactly 1/2.
  const int lh = t->GetLineHeight(), spacing = lh % 2 ? 7 : 6, pitch = lh + spacing, half = pitch / 2;
  // A line height of 43 takes a spacing of 7, which makes the pitch 50 and half of it 25; a height
  // of 42 takes 6 and gives 48 and 24.
  t->SetLineSpacing(spacing);
  struct Case {
    int Align, Feed;
    std::vector<int> Shift;
  };
  // sin(-30°) = -1/2: each line half a pitch further left, all shifts >= 0 for
  // left-aligned text and <= 0 for right-aligned text.
  const Case cases[] = {
      {taLeftAlign, 30, {pitch, half, 0}},    {taLeftAlign, -30, {0, half, pitch}},
      {taRightAlign, 30, {0, -half, -pitch}}, {taRightAlign, -30, {-pitch, -half, 0}},
      {taCenterAlign, 30, {0, 0, 0}},         {taJustify, 30, {0, 0, 0}},
  };
  // The first and last of three lines are two pitches apart, which at 30 degrees comes to 2 *
  // pitch / 2 = pitch of sideways shift.
  for (const Case& c : cases) {
    t->SetAlign(c.Align);
    // Measured without a slant first, as the shifts are counted from this left edge.
    t->SetFeedAngle(0);
    t->MeasureText(box, false);
    const int base = t->LineLayouts()[0].Left, width = t->LineLayouts()[0].Right - base;
    t->SetFeedAngle(c.Feed);
    const TRect r = t->MeasureText(box, false);
    std::vector<int> shift;
    for (const TCharLayout& l : t->LineLayouts()) shift.push_back(l.Left - base);
    EXPECT_EQ(shift, c.Shift) << c.Align << " " << c.Feed;
    // The measure grows by the furthest shift, since the lines no longer share one left and right
    // edge.
    EXPECT_EQ(r.Width(), width + std::max(std::abs(c.Shift[0]), std::abs(c.Shift[2]))) << c.Align << " " << c.Feed;
  }
}

TEST(TextLayout, DrawsLinesAndColumnsInsideTheirMeasureAtAnyZoom) {
  for (bool vertical : {false, true}) {
    // Set in the pass at 100 and read in the pass at 400, so the zooms have to run in this order.
    TRect ink100;
    for (int zoom : {100, 400}) {
      Page page(1600, 1600, zoom);
      auto t = Engine({"名刺の"_sj, "文字列"_sj});
      t->SetVertical(vertical);
      t->SetAlign(taCenterAlign);
      const TRect box{40, 40, 340, 340};
      const TRect measured = t->MeasureText(box, false);
      t->Draw(page.canvas, box);
      const TRect ink = page.Ink();
      const TRect expect = Scaled(measured, zoom);
      // The slack of zoom / 25 is 4 pixels at 100 and 16 at 400, which is 4 units either way.
      EXPECT_TRUE(Inside(ink, expect, zoom / 25))
          << vertical << " " << zoom << ": " << Str(ink) << " in " << Str(expect);
      // The characters fill the measured extent along the line.
      const int along = vertical ? ink.Height() : ink.Width();
      const int extent = vertical ? expect.Height() : expect.Width();
      EXPECT_GT(along, extent * 9 / 10) << vertical << " " << zoom;
      if (zoom == 100)
        ink100 = ink;
      else {
        EXPECT_NEAR(ink.Width(), 4 * ink100.Width(), 12) << vertical;
        EXPECT_NEAR(ink.Height(), 4 * ink100.Height(), 12) << vertical;
      }
    }
  }
}

TEST(TextLayout, UnderAClearBrushOnlyTheGlyphsPaint) {
  // A context left opaque by an earlier solid fill: characters drawn one by
  // one must not cover the ground around them with their cells.
  for (bool vertical : {false, true}) {
    Page page(400, 400);
    page.bits->Fill(page.bits->ColorToValue(RGB(0, 128, 255)));
    // Opaque mode would fill each character's cell with the white set next, so a single white
    // pixel shows that the clear brush was not followed.
    SetBkMode(page.dc.get(), OPAQUE);
    SetBkColor(page.dc.get(), RGB(255, 255, 255));
    page.canvas.Brush().SetStyle(bsClear);
    auto t = Engine({"名刺 の 文字"_sj});
    t->SetVertical(vertical);
    t->Draw(page.canvas, {20, 20, 380, 380});
    int ground = 0, white = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) {
        const COLORREF c = page.bits->PixelColor(x, y);
        ground += c == RGB(0, 128, 255);
        white += c == RGB(255, 255, 255);
      }
    EXPECT_EQ(white, 0) << vertical;
    // Together with the next check this wants between 300 and 6000 of the 160000 pixels changed by
    // the glyphs.
    EXPECT_GT(ground, 400 * 400 - 6000) << vertical;
    EXPECT_LT(ground, 400 * 400 - 300) << vertical;  // and the glyphs are there
  }
}

TEST(TextLayout, ColumnsStandFullWidthCharactersUprightAndLayHalfWidthOnesDown) {
  // "一"_sj is a flat stroke standing up, "-" a flat stroke lying on its side.
  struct Case {
    AnsiString Text;
    bool Vertical, Wide;
  };
  const Case cases[] = {
      {"一"_sj, false, true},
      {"-", false, true},
      {"一"_sj, true, true},
      {"-", true, false},
  };
  for (const Case& c : cases) {
    Page page;
    auto t = Engine({c.Text});
    t->Font().SetSize(40);
    t->SetVertical(c.Vertical);
    t->Draw(page.canvas, {100, 100, 700, 500});
    const TRect ink = page.Ink();
    ASSERT_GT(ink.Width() * ink.Height(), 0) << c.Vertical;
    // The two checks leave no middle ground: ink that is neither three times as wide as high nor
    // three times as high as wide fails one of them.
    EXPECT_EQ(ink.Width() > 3 * ink.Height(), c.Wide) << c.Vertical << ": " << Str(ink);
    EXPECT_EQ(ink.Height() > 3 * ink.Width(), !c.Wide) << c.Vertical << ": " << Str(ink);
  }
}

TEST(TextLayout, TurnedTextTurnsItsLinesAboutTheBoxCentre) {
  const TRect box{200, 200, 600, 400};
  const TPoint centre{400, 300};
  for (int zoom : {100, 400})
    for (bool vertical : {false, true}) {
      Page page(800 * zoom / 100, 600 * zoom / 100, zoom);
      const double z = zoom / 100.0;
      // Flat strokes that run along the line: "-" lies down in a column.
      auto t = Engine({vertical ? AnsiString("-----") : "一一一一一"_sj});
      t->SetVertical(vertical);
      t->SetAlign(taCenterAlign);
      // Taken before the angle is set, because the expected centre is worked out from the unturned
      // line.
      const TRect measured = t->MeasureText(box, false);
      t->SetAngle(30);
      t->Draw(page.canvas, box);
      const TRect ink = page.Ink();
      const double len = vertical ? measured.Height() : measured.Width();
      ASSERT_GT(len, 100);
      // The line's centre turned by 30 degrees clockwise about the box centre.
      const double lx = (measured.Left + measured.Right) / 2.0 - centre.X,
                   ly = (measured.Top + measured.Bottom) / 2.0 - centre.Y;
      const double a = 30 * std::numbers::pi / 180;
      const double cx = centre.X + lx * std::cos(a) - ly * std::sin(a),
                   cy = centre.Y + lx * std::sin(a) + ly * std::cos(a);
      EXPECT_NEAR((ink.Left + ink.Right) / 2.0 / z, cx, 8) << vertical << " " << zoom;
      EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0 / z, cy, 8) << vertical << " " << zoom;
      // A run of flat strokes: along 30 degrees for a line, 120 for a column.
      const double dir = vertical ? a + std::numbers::pi / 2 : a;
      // A length L at 30 degrees spans about 0.87 L across and 0.5 L down; a column at 120 degrees
      // has the two swapped. The sixth of L allowed leaves room for the thickness of the strokes.
      EXPECT_NEAR(ink.Width() / z, std::fabs(len * std::cos(dir)), len / 6) << vertical << " " << zoom;
      EXPECT_NEAR(ink.Height() / z, std::fabs(len * std::sin(dir)), len / 6) << vertical << " " << zoom;
    }
}

TEST(TextLayout, ArcTextReadsUprightOnEitherSideOfTheChord) {
  // "T": its bar is at the top of the ink whichever way the arc bends.
  const TRect box{100, 250, 700, 350};
  // The chord runs across the middle of the box at y = 300. A bulge of 120 must lift the ink above
  // 300 - 120 + 10 = 190, and -120 must bring it below 300 + 120 - 10 = 410. A bulge of 1 is an
  // arc so flat that the line is nearly straight.
  for (int bulge : {120, -120, 1}) {
    TRect ink100;
    for (int zoom : {100, 400}) {
      const int z = zoom / 100;
      Page page(800 * z, 600 * z, zoom);
      auto t = Engine({"TTT"});
      t->Font().SetSize(24);
      t->SetAlign(taCenterAlign);
      t->SetBulge(bulge);
      t->Draw(page.canvas, box);
      const TRect ink = page.Ink();
      ASSERT_GT(ink.Width(), 0) << bulge;
      if (zoom == 100) {
        ink100 = ink;
        if (bulge > 1)
          EXPECT_LT(ink.Top, 300 - bulge + 10) << Str(ink);  // above the chord, at the arc's height
        else if (bulge < 0)
          EXPECT_GT(ink.Bottom, 300 - bulge - 10) << Str(ink);  // hanging below it
        else
          EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 300, 15) << Str(ink);  // the cells centred on the chord
      } else {
        // The same characters in the same places, four times as large.
        EXPECT_NEAR(ink.Left, 4 * ink100.Left, 12) << bulge;
        EXPECT_NEAR(ink.Top, 4 * ink100.Top, 12) << bulge;
        EXPECT_NEAR(ink.Right, 4 * ink100.Right, 12) << bulge;
        EXPECT_NEAR(ink.Bottom, 4 * ink100.Bottom, 12) << bulge;
      }
      // The middle T's row of most ink is its bar, in the upper half.
      const int mid = (ink.Left + ink.Right) / 2;
      int best = 0, bestRow = 0;
      for (int y = ink.Top; y < ink.Bottom; ++y) {
        int run = 0;
        for (int x = mid - 30 * z; x < mid + 30 * z; ++x) run += page.bits->PixelColor(x, y) != 0xFFFFFF;
        // Only a longer run replaces the best, so among equal rows the topmost stays.
        if (run > best) best = run, bestRow = y;
      }
      EXPECT_LT(bestRow, (ink.Top + ink.Bottom) / 2) << bulge << " " << zoom;
    }
  }
}

TEST(TextLayout, ArcLinesStopAtTheCentre) {
  // A small arc of radius about 90: only the lines outside the centre draw.
  const TRect box{300, 300, 480, 340};
  // A chord of 180 with a bulge of 90 is a half circle of radius 90. At 6 points the characters
  // are about 21 units high, so roughly four lines fit before the centre is reached, and the other
  // eight have no arc left to stand on.
  std::vector<AnsiString> lines(12, "名刺名刺"_sj);
  auto draw = [&](size_t count) {
    Page page;
    auto t = std::make_unique<TSimpleText>();
    t->Font().SetName("ＭＳ 明朝"_sj);
    t->Font().SetSize(6);
    TStringList l;
    for (size_t i = 0; i < count; ++i) l.Add(lines[i]);
    t->SetText(l);
    t->SetBulge(90);
    t->Draw(page.canvas, box);
    return std::make_pair(page.Ink(), page.InkCount());
  };
  const auto few = draw(4), many = draw(12);
  EXPECT_GT(few.second, 0);
  EXPECT_EQ(many, few);

  // A chord too short for an arc draws nothing and measures without harm.
  Page page;
  auto t = Engine({"名刺"_sj});
  t->SetBulge(50);
  t->Draw(page.canvas, {300, 300, 300, 300});
  EXPECT_EQ(page.Ink(), TRect{});
}

TEST(TextLayout, RecordedPathFillsLikeTheDrawing) {
  // "名刺"_sj drawn, and recorded with its underline and filled: the same pixels.
  for (int angle : {0, 30}) {
    Page drawn, filled;
    auto t = Engine({"名刺"_sj});
    t->Font().SetSize(30);
    t->Font().SetStyle(TFontStyles{fsUnderline});
    t->SetAngle(angle);
    const TRect box{100, 100, 600, 400};
    t->Draw(drawn.canvas, box);
    TStroke path;
    t->BuildPath(path, box, true);
    ASSERT_GT(path.GetCount(), 20);
    filled.canvas.Brush().SetColor(clBlack);
    filled.canvas.Pen().SetStyle(psClear);
    // Winding fill keeps overlapping outlines solid, where the alternate mode could leave holes,
    // as at an underline crossing a stroke.
    SetPolyFillMode(filled.canvas.Handle(), WINDING);
    path.SelectPath(filled.canvas);
    filled.canvas.RequiredState();
    FillPath(filled.canvas.Handle());
    const TRect a = drawn.Ink(), b = filled.Ink();
    EXPECT_NEAR(a.Left, b.Left, 2) << angle;
    EXPECT_NEAR(a.Top, b.Top, 2) << angle;
    EXPECT_NEAR(a.Right, b.Right, 2) << angle;
    EXPECT_NEAR(a.Bottom, b.Bottom, 2) << angle;
    int same = 0, either = 0;
    for (int y = a.Top; y < a.Bottom; ++y)
      for (int x = a.Left; x < a.Right; ++x) {
        // Drawn text counts only when darker than mid grey, so light edge pixels are left out; the
        // filled path counts whatever is not white.
        const bool p = drawn.bits->PixelColor(x, y) < 0x808080, q = filled.bits->PixelColor(x, y) != 0xFFFFFF;
        same += p && q;
        either += p || q;
      }
    // Of 1000 pixels inked in either picture, more than 850 must be inked in both. Matching boxes
    // alone would not show a hole or a missing stroke.
    EXPECT_GT(same, either * 85 / 100) << angle;
  }
}

TEST(TextLayout, PublishesItsPropertiesInOrder) {
  const char* names[] = {"Text",  "Font",  "Align",    "Vertical", "CharSpacing", "LineSpacing",
                         "Bulge", "Angle", "HanToZen", "NumToKnj", "MinusExc",    "FeedAngle"};
  const auto& props = TSimpleText::StaticClass().Properties();
  ASSERT_EQ(props.size(), std::size(names));
  for (size_t i = 0; i < props.size(); ++i) EXPECT_EQ(props[i].Name, names[i]);
  EXPECT_EQ(props.back().Default, 0);
  // Index 2 is Align, which declares no default, while FeedAngle at the end declares 0.
  EXPECT_FALSE(props[2].Default.has_value());
}

TEST(TextLayout, ArcLaysEachLineAfreshWhateverTheSlant) {
  // A slant never acts on an arc; columns follow the arc as lines do.
  const TRect box{200, 300, 600, 400};
  auto render = [&](bool vertical, int feed) {
    Page page;
    // A new engine and page for each call, so no layout measured under another slant can be
    // reused.
    auto t = Engine({"名刺名"_sj, "刺名"_sj});
    t->SetVertical(vertical);
    t->SetAlign(taCenterAlign);
    t->SetFeedAngle(feed);
    t->SetBulge(150);
    // The chord is the middle line of the box along the text: x = 400 for the column's box, y =
    // 350 for the other. A bulge of 150 must bring the ink past 540 on the right or above 210.
    t->Draw(page.canvas, vertical ? TRect{350, 150, 450, 550} : box);
    std::vector<uint32_t> px;
    for (int y = 0; y < page.bits->Height(); ++y)
      for (int x = 0; x < page.bits->Width(); ++x) px.push_back(page.bits->PixelColor(x, y));
    return std::make_pair(page.Ink(), px);
  };
  for (bool vertical : {false, true}) {
    const auto plain = render(vertical, 0), slanted = render(vertical, 30);
    EXPECT_TRUE(plain.second == slanted.second) << vertical;
    const TRect ink = plain.first;
    ASSERT_GT(ink.Width(), 0) << vertical;
    // The arc bulges to the left of its chord: up for lines, right for columns.
    if (vertical)
      EXPECT_GT(ink.Right, 400 + 150 - 10) << Str(ink);
    else
      EXPECT_LT(ink.Top, 350 - 150 + 10) << Str(ink);
  }
}
