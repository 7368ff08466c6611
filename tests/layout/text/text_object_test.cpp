/*
 * Checks how a text layout object streams itself, applies its setters, answers interface queries,
 * measures, paints and hit-tests. The streaming tests compare written bytes with a table built by
 * hand, then read objects back to see what loading derives or upgrades. The painting tests hand an
 * object to a TextSite, render it into a bitmap and count pixels by colour, so they allow a margin
 * for anti-aliased edges. Tests share no objects, and the layout module is initialised in each of
 * them, directly or by the TextSite constructor, before the first text object is made.
 */
#include "layout/text/text_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "layout/text_object_fixture.h"
#include "base/geometry_utils.h"
#include "platform/gdi/colors.h"
#include "platform/rtl/numerics.h"

using vn::test::ReadObject;
using vn::test::Shown;
using vn::test::StreamBytes;
using vn::test::TextSite;
using vn::test::Written;

namespace {
void SetLines(TLOText& t, std::initializer_list<AnsiString> lines) {
  TStringList l;
  for (const AnsiString& s : lines) l.Add(s);
  t.SetText(l);
}

// A trapezoid: the top side runs from x 0.25 to 0.75, the bottom across.
std::string TrapezoidData() {
  // Sides in the order top, right, bottom, left, each as start and end point with y growing
  // downwards. Neighbouring sides must meet in the same corner: (0.75, 0) ends the top and starts
  // the right side. The fractions are exact in binary, which StreamBytes::Extended requires.
  const long double pts[4][2][2] = {{{0.25L, 0}, {0.75L, 0}},
                                    {{0.75L, 0}, {1, 1}},
                                    {{0, 1}, {1, 1}},
                                    {{0.25L, 0}, {0, 1}}};
  std::string d;
  for (int i = 0; i < 16; ++i) d += char(0x10 + i);  // the Id
  // One 2 per side, matching its two points; all four come before the first coordinate.
  for (int s = 0; s < 4; ++s) d += StreamBytes::Le32(2);
  // Eight points of two 10-byte numbers make 160 bytes, so the whole block is 16 + 16 + 160 + 8 =
  // 200 bytes.
  for (auto& side : pts)
    for (auto& p : side) d += StreamBytes::Extended(p[0]) + StreamBytes::Extended(p[1]);
  d += std::string(8, '\0');
  return d;
}

void LoadDistortion(TLOText& t, const std::string& data) {
  TCoonsDistortion d;
  TMemoryStream s;
  s.WriteBuffer(data.data(), int(data.size()));
  // Writing leaves the position at the end, so ReadData would find nothing without this rewind.
  s.SetPosition(0);
  d.ReadData(s);
  t.SetCoonsDistortion(d);
}

// The face name as the stream holds it.
std::string Face() { return "ＭＳ Ｐゴシック"_sj; }

// Starts an expected stream with the properties that come first for the object, in streamed order.
// The rectangle goes in as position and size, Height before Width: {100, 200, 900, 500} becomes
// 100, 200, 300, 800.
StreamBytes Head(const char* cls, const TRect& r) {
  StreamBytes b(cls);
  b.Int("Left", r.Left).Int("Top", r.Top).Int("Height", r.Bottom - r.Top).Int("Width", r.Right - r.Left);
  b.Bool("Border", false).Int("LayerGroup", 0).Bool("DontPrint", false);
  return b;
}
}  // namespace

TEST(TextObject, StreamsItsPropertiesByteForByte) {
  InitializeLayoutModule();
  TLOText t;
  t.SetObjectRect({100, 200, 900, 500});
  SetLines(t, {"名刺"_sj, "abc"});
  t.SetAlign(1);
  t.SetCharSpacing(5);
  // Brought into the range 0 to 359 by the setter: -330 + 360 = 30, which is the value expected in
  // the stream.
  t.SetAngle(-330);
  LoadDistortion(t, TrapezoidData());
  t.SetDistortionRatio(80);
  t.TextColor().SetKind(cskGradation);
  t.TextColor().SetGradAngle(0);
  t.SetOutline(true);
  t.OutlineColor().SetColor(clRed);
  t.SetOutLineWidth(4);
  t.SetShadow(8);
  t.ShadowColor().SetColor(clGray);
  t.SetFieldNo(3);
  t.SetFieldType(ftCreatorEnglish);
  t.SetHanToZen(true);
  t.SetFeedAngle(15);

  StreamBytes e = Head("TLOText", {100, 200, 900, 500});
  // Order counts as much as content, because the whole streams are compared. AutoSize and Bulge
  // are expected although nothing set them, while Vertical and the shadow offsets must be absent:
  // any extra property fails the comparison.
  e.Int("Version", 1)
      .Strings("Text.Strings", {"名刺"_sj, "abc"})
      .Ident("Font.Charset", "SHIFTJIS_CHARSET")
      .Str("Font.Name", Face())
      .Int("Font.Size", 24)
      .Int("Align", 1)
      .Int("CharSpacing", 5)
      .Int("Angle", 30)
      .Binary("CoonsDistortion.Data", TrapezoidData())
      .Int("DistortionRatio", 80)
      .Ident("TextColor.Kind", "cskGradation")
      .Int("TextColor.GradAngle", 0)
      .Bool("Outline", true)
      .Ident("OutlineColor.Color", "clRed")
      .Int("OutLineWidth", 4)
      .Int("Shadow", 8)
      .Ident("ShadowColor.Color", "clGray")
      .Bool("AutoSize", false)
      .Int("Bulge", 0)
      .Int("FieldNo", 3)
      .Ident("FieldType", "ftCreatorEnglish")
      .Bool("HanToZen", true)
      .Int("FeedAngle", 15);
  const std::string bytes = Written(&t);
  // Compared in printable form, so a failure shows readable names with control bytes as hex.
  EXPECT_EQ(Shown(bytes), Shown(e.End()));

  // Read back, the same bytes come out again.
  auto back = ReadObject<TLOText>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(Shown(Written(back.get())), Shown(bytes));
  EXPECT_EQ(back->Angle(), 30);
  // The stream held only Shadow 8, so this 7 was derived from the preset on loading.
  EXPECT_EQ(back->ShadowOffsetX(), 7);
  EXPECT_FALSE(back->CoonsDistortion().IsIdentity());

  // Offsets that match no preset are stored as they are, and Shadow is not.
  t.SetShadowOffsetX(5);
  t.SetShadowOffsetY(3);
  const std::string own = Written(&t);
  // The dummy stream only serves to encode the two properties. Its head takes 7 bytes (4 for the
  // signature, 2 for the class name, 1 for the empty name) and End adds 2, hence the substring
  // from 7 with 9 bytes less.
  const std::string offsets = StreamBytes("x").Int("ShadowOffsetX", 5).Int("ShadowOffsetY", 3).End();
  EXPECT_NE(own.find(offsets.substr(7, offsets.size() - 9)), std::string::npos) << Shown(own);
  // The leading length byte 6 keeps this from matching ShadowOffsetX or ShadowColor, and the
  // trailing 2 marks a one-byte integer.
  EXPECT_EQ(own.find("\x06Shadow\x02"), std::string::npos);
  // With no Shadow in the stream, 9 stands for offsets that belong to no preset.
  EXPECT_EQ(ReadObject<TLOText>(own)->Shadow(), 9);
}

TEST(TextObject, LoadingUpgradesOlderForms) {
  InitializeLayoutModule();
  const TRect r{0, 0, 300, 200};
  // Builds a stream from the common head plus the given properties and loads it. The check is an
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  auto read = [&](const std::function<void(StreamBytes&)>& props) {
    StreamBytes b = Head("TLOText", r);
    props(b);
    auto t = ReadObject<TLOText>(b.End());
    EXPECT_TRUE(t);
    return t;
  };
  // An outline without width gets one unit; older slant settings become a feed angle.
  EXPECT_EQ(read([](StreamBytes& b) {
              b.Int("Version", 1).Bool("Outline", true).Int("OutLineWidth", 0);
            })->OutLineWidth(),
            1);
  for (auto [diag, feed] : {std::pair{1, 45}, {4, 45}, {2, -45}, {3, -45}, {5, 0}})
    EXPECT_EQ(read([&](StreamBytes& b) { b.Int("DiagonalAlign", diag); })->FeedAngle(), feed) << diag;

  // Text on an upper circle: a bulge and a square rectangle of the shorter side.
  auto circle = read([](StreamBytes& b) { b.Int("Version", 1).Strings("Text.Strings", {"ab"}).Int("Align", 4); });
  const int lh = circle->Engine().GetLineHeight();
  // With a line height of 40 the square would have side 200 - 40 = 160, centred at (150, 100):
  // {70, 20, 230, 180}. The bulge of 80 is half that side, which makes the arc a semicircle.
  EXPECT_EQ(circle->Bulge(), (200 - lh) / 2);
  EXPECT_EQ(circle->ObjectRect(), (TRect{50 + lh / 2, lh / 2, 250 - lh / 2, 200 - lh / 2}));
  auto lower = read([](StreamBytes& b) { b.Int("Version", 1).Int("Align", 5); });
  // The lower circle has the same size of bulge with the opposite sign.
  EXPECT_EQ(lower->Bulge(), (lh - 200) / 2);

  // An arc of a document before version 1: centred, one line, no spacing;
  // vertical ones get a square and turn back a quarter.
  auto old = read([](StreamBytes& b) {
    // No Version is written here, which is what marks the stream as an old one.
    b.Strings("Text.Strings", {"a", "b"}).Int("Align", 2).Int("CharSpacing", 9).Bool("Vertical", true);
    b.Int("Angle", 100).Int("Bulge", 40);
  });
  EXPECT_EQ(old->Align(), 1);
  EXPECT_EQ(old->CharSpacing(), 0);
  EXPECT_EQ(old->Text().Count(), 1);
  // The longer side, 300, becomes the side of a square about the old centre (150, 100), so the top
  // moves to 100 - 150 = -50.
  EXPECT_EQ(old->ObjectRect(), (TRect{0, -50, 300, 250}));
  // A quarter turn back: 100 - 90.
  EXPECT_EQ(old->Angle(), 10);
  // The upgraded object carries the current version.
  EXPECT_EQ(old->Version(), 1);
  // Read while loading: Vertical does not swap the rectangle.
  EXPECT_EQ(read([](StreamBytes& b) { b.Bool("Vertical", true); })->ObjectRect(), r);
}

TEST(TextObject, SettersKeepTheirRules) {
  InitializeLayoutModule();
  TLOText t;
  // Whole turns are added or removed until the angle lies in 0 to 359, e.g. -400 + 720 = 320. The
  // engine must hold the same value as the object.
  for (auto [in, out] : {std::pair{-90, 270}, {450, 90}, {360, 0}, {-400, 320}, {30, 30}}) {
    t.SetAngle(in);
    EXPECT_EQ(t.Angle(), out) << in;
    EXPECT_EQ(t.Engine().Angle(), out) << in;
  }
  t.SetAngle(0);
  // Vertical swaps width and height about the centre.
  t.SetObjectRect({0, 0, 100, 40});
  t.SetVertical(true);
  // The centre (50, 20) stays while 100 by 40 becomes 40 by 100.
  EXPECT_EQ(t.ObjectRect(), (TRect{30, -30, 70, 70}));
  t.SetVertical(false);
  EXPECT_EQ(t.ObjectRect(), (TRect{0, 0, 100, 40}));

  // Shadow presets.
  for (int i = 0; i <= 9; ++i) {
    // The object and the local x and y both start from 1, so the comparison also holds for an
    // index where ShadowPresetOffsets leaves its arguments alone.
    t.SetShadowOffsetX(1);
    t.SetShadowOffsetY(1);
    t.SetShadow(i);
    int x = 1, y = 1;
    ShadowPresetOffsets(i, x, y);
    EXPECT_EQ(t.ShadowOffsetX(), x) << i;
    EXPECT_EQ(t.Shadow(), i == 9 ? 9 : i) << i;
  }

  // The curve ghost's snap straightens small bulges only.
  t.SetBulgeSnap(true);
  t.SetBulge(30);
  EXPECT_EQ(t.Bulge(), 0);
  // The limit goes by magnitude: -49 still snaps to 0, and 50 below is kept.
  t.SetBulge(-49);
  EXPECT_EQ(t.Bulge(), 0);
  t.SetBulge(50);
  EXPECT_EQ(t.Bulge(), 50);
  t.SetBulgeSnap(false);
  t.SetBulge(30);
  EXPECT_EQ(t.Bulge(), 30);
}

TEST(TextObject, AnswersItsInterfaces) {
  InitializeLayoutModule();
  TLOText t;
  IPtr<IDOCurve> curve;
  IPtr<IDOFillColor> fill;
  IPtr<IDORotate> rotate;
  // The cast goes through IDORotate to pick one definite IUnknown from an object that implements
  // several interfaces.
  EXPECT_TRUE(Supports(static_cast<IUnknown*>(static_cast<IDORotate*>(&t)), rotate));
  EXPECT_TRUE(Supports(rotate.get(), curve));
  EXPECT_FALSE(Supports(rotate.get(), fill));
  for (GUID iid : {IDOFeedAngle::IID, IDOBlend::IID, IDOFrameColor::IID, IDOAlign::IID, IDOFont::IID,
                   IDOVertical::IID, IDOAutoSize::IID, IDORect::IID}) {
    void* p = nullptr;
    EXPECT_EQ(t.QueryInterface(iid, &p), S_OK);
  }
  // Distorted flat text has no arc to edit; on an arc the distortion is ignored.
  LoadDistortion(t, TrapezoidData());
  // Cleared so that the next query cannot be answered by the pointer left from the first one.
  curve = nullptr;
  // Whether the curve interface is offered depends on the object's present state: the same query
  // succeeds again below, once the bulge is 60.
  EXPECT_FALSE(Supports(rotate.get(), curve));
  t.SetBulge(60);
  EXPECT_TRUE(Supports(rotate.get(), curve));
  EXPECT_FALSE(t.IsDistorted());
}

TEST(TextObject, AutoSizeFitsTheTextWithAMinimumOfTwentyUnits) {
  TextSite site;
  auto& t = site.Add(std::make_unique<TLOText>());
  t.SetObjectRect({100, 100, 400, 140});
  t.SetAutoSize(true);
  const int lh = t.Engine().GetLineHeight();
  struct Case {
    std::vector<AnsiString> Lines;
    int Width;  // -1: the placeholder's measured width
    int Height;
  };
  // No lines at all measure the placeholder; a single empty line keeps the width of 300 and takes
  // one line of height; two lines take the measured width and twice the height; an apostrophe is
  // narrower than the minimum and gets 20. Negative widths, -1 or -2, make the loop measure.
  const Case cases[] = {
      {{}, -1, lh},
      {{""}, 300, lh},
      {{"名刺"_sj, "名刺名刺"_sj}, -2, 2 * lh},
      {{"'"}, 20, lh},
  };
  for (const Case& c : cases) {
    // The previous case has resized the object, so text and rectangle are put back first. The
    // empty-line case, which keeps its width, depends on this.
    SetLines(t, {"x"});
    t.SetObjectRect({100, 100, 400, 140});
    TStringList l;
    for (const AnsiString& s : c.Lines) l.Add(s);
    t.SetText(l);
    const TRect r = t.ObjectRect();
    int w = c.Width;
    if (w < 0) {
      const TRect m = t.Engine().MeasureText({100, 100, 400, 140}, true);
      w = m.Right - m.Left;
      // Makes sure the measured width is not just the minimum, which would prove nothing about the
      // measuring.
      EXPECT_GT(w, 20);
    }
    EXPECT_EQ(r.Right - r.Left, w) << c.Lines.size();
    EXPECT_EQ(r.Bottom - r.Top, c.Height) << c.Lines.size();
    EXPECT_EQ(r.Left, 100);
    EXPECT_EQ(r.Top, 100);
  }
}

TEST(TextObject, PaintsOutlineShadowAndGradientThroughTheGlyphs) {
  // Runs the same checks with and without distortion.
  for (bool distorted : {false, true}) {
    TextSite site;
    auto& t = site.Add(std::make_unique<TLOText>());
    t.SetObjectRect({50, 50, 750, 350});
    SetLines(t, {"名刺"_sj});
    t.Font().SetSize(72);
    t.TextColor().SetKind(cskGradation);
    t.TextColor().SetGradAngle(0);  // blue at the top, green at the bottom
    t.TextColor().GradColors().SetColor(0, clBlue);
    t.TextColor().GradColors().SetColor(1, clLime);
    t.SetOutline(true);
    t.OutlineColor().SetColor(clRed);
    t.SetOutLineWidth(3);
    t.SetShadow(8);
    t.ShadowColor().SetColor(clGray);
    if (distorted) LoadDistortion(t, TrapezoidData());
    site.Render();
    const TRect ink = site.Ink();
    ASSERT_GT(ink.Width(), 200) << distorted;
    int red = 0, gray = 0, bluish = 0, greenish = 0;
    for (int y = ink.Top; y < ink.Bottom; ++y)
      for (int x = ink.Left; x < ink.Right; ++x) {
        const uint32_t c = site.At(x, y);
        // Red sits in the low byte of the colour value and blue in the third.
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        red += r > 200 && g < 60 && b < 60;
        // Exact match, so only pixels fully covered by the shadow count; the other colours get
        // loose limits.
        gray += c == 0x808080;
        // Blue counts only in the upper half and green only in the lower, so a gradient running
        // the wrong way fails.
        const bool upper = y < (ink.Top + ink.Bottom) / 2;
        if (b > 150 && g < 120 && r < 60) bluish += upper;
        if (g > 150 && b < 120 && r < 60) greenish += !upper;
      }
    EXPECT_GT(red, 300) << distorted;
    EXPECT_GT(gray, 500) << distorted;
    EXPECT_GT(bluish, 500) << distorted;
    EXPECT_GT(greenish, 500) << distorted;
    TRect bounds;
    t.GetBoundsRect(bounds);
    EXPECT_TRUE(ink.Left >= bounds.Left && ink.Top >= bounds.Top && ink.Right <= bounds.Right + 1 &&
                ink.Bottom <= bounds.Bottom + 1)
        << distorted;
  }
  // The shadow lies down and right of the text by 7% of the line height.
  TLOText t;
  t.Font().SetSize(72);
  t.SetShadow(8);
  TPoint off;
  t.GetShadowOffset(off);
  // MulDiv rounds to the nearest unit: a line height of 150 would give 10.5, so 11.
  EXPECT_EQ(off.X, MulDiv(t.Engine().GetLineHeight(), 7, 100));
  EXPECT_EQ(off.Y, off.X);
  EXPECT_GT(off.X, 5);
}

TEST(TextObject, DistortionBendsTheGlyphsIntoThePatch) {
  // The trapezoid narrows the top of the text: ink on the top rows stays
  // near the middle, ink on the bottom rows spreads across.
  TextSite site;
  auto& t = site.Add(std::make_unique<TLOText>());
  t.SetObjectRect({100, 100, 700, 400});
  SetLines(t, {"国国国"_sj});
  LoadDistortion(t, TrapezoidData());
  site.Render();
  const TRect ink = site.Ink();
  ASSERT_GT(ink.Height(), 150);
  // Horizontal extent of the ink within rows y0 up to, not including, y1. Any pixel that is not
  // pure white counts, anti-aliased ones too.
  auto span = [&](int y0, int y1) {
    int lo = 1 << 30, hi = -1;
    for (int y = y0; y < y1; ++y)
      for (int x = ink.Left; x < ink.Right; ++x)
        if (site.At(x, y) != 0xFFFFFF) lo = std::min(lo, x), hi = std::max(hi, x);
    return hi - lo;
  };
  const int top = span(ink.Top, ink.Top + ink.Height() / 6),
            bottom = span(ink.Bottom - ink.Height() / 6, ink.Bottom);
  EXPECT_GT(bottom, 500);
  // At one sixth of the height the trapezoid is about 350 of 600 units wide, some 58 percent,
  // which leaves room below the limit of 70.
  EXPECT_LT(top, bottom * 7 / 10);
  EXPECT_GE(ink.Left, 95);
  EXPECT_LE(ink.Right, 705);
  // Without the distortion the same text keeps its width from top to bottom.
  t.SetCoonsDistortion(TCoonsDistortion());
  site.Render();
  // Narrower than the distorted bottom rows, so the distortion also stretched the text to fill the
  // rectangle.
  EXPECT_LT(site.Ink().Width(), 500);
}

TEST(TextObject, ArcEditingKeepsTheEditedChord) {
  InitializeLayoutModule();
  for (bool vertical : {false, true}) {
    TLOText t;
    t.SetObjectRect({100, 100, 500, 160});
    t.SetVertical(vertical);
    IDOCurve* c = &t;
    // The points are set between Begin and End, and the chord is read back only after the edit has
    // ended.
    c->BeginCurveEdit();
    c->SetStartPoint({200, 100});
    c->SetEndPoint({400, 300});
    // Lies about 71 units from the chord's middle (300, 200), at right angles to the chord.
    c->SetBulgePos({250, 250});
    EXPECT_NE(t.Bulge(), 0);
    c->EndCurveEdit();
    TPoint s, e;
    c->GetStartPoint(s);
    c->GetEndPoint(e);
    // Two units of slack for rounding to whole coordinates.
    EXPECT_NEAR(s.X, 200, 2) << vertical;
    EXPECT_NEAR(s.Y, 100, 2) << vertical;
    EXPECT_NEAR(e.X, 400, 2) << vertical;
    EXPECT_NEAR(e.Y, 300, 2) << vertical;
    // The chord falls at 45 degrees. Vertical text runs a quarter turn further, so its angle is 45
    // - 90 = -45, kept as 315.
    EXPECT_EQ(t.Angle(), vertical ? 315 : 45) << vertical;
    EXPECT_FALSE(t.AutoSize());
  }
}

TEST(TextObject, HitsInsideItsTurnedRectangleAndOnItsArcBand) {
  InitializeLayoutModule();
  TLOText t;
  t.SetObjectRect({100, 100, 500, 160});
  SetLines(t, {"名刺名刺"_sj});
  EXPECT_TRUE(t.HitTest({120, 150}));
  EXPECT_FALSE(t.HitTest({500, 150}));  // right edge excluded
  // The turned rectangle covers x 270 to 330 and y -70 to 330, which drops the first point and
  // takes in (310, 300).
  t.SetAngle(90);                       // now upright about (300, 130)
  EXPECT_FALSE(t.HitTest({120, 150}));
  EXPECT_TRUE(t.HitTest({310, 300}));
  t.SetAngle(0);
  t.SetBulge(100);
  TRect b;
  t.GetBoundsRect(b);
  // The chord lies at y 130 and a positive bulge lifts the arc by 100, so the bounds must reach
  // above 30.
  EXPECT_LT(b.Top, 130 - 100);
  // On the band near the arc's top, not at the chord's middle below it.
  const int lh = t.Engine().GetLineHeight();
  EXPECT_TRUE(t.HitTest({300, 130 - 100 + lh / 2 - lh / 2}));
  // Inside the object's rectangle, yet a miss: with a bulge only the band along the arc counts.
  EXPECT_FALSE(t.HitTest({300, 140}));
}

TEST(TextObject, MaskCoversGlyphsAndShadow) {
  TextSite site;
  auto& t = site.Add(std::make_unique<TLOText>());
  t.SetObjectRect({0, 0, 400, 200});
  SetLines(t, {"国"_sj});
  t.Font().SetSize(60);
  t.SetShadow(8);
  TBitmap mask;
  mask.SetPixelFormat(pf8bit);
  mask.SetSize(400, 200);
  // The mask must start at 0, since any other value is counted below as coverage.
  for (int y = 0; y < 200; ++y) std::fill_n(mask.ScanLine(y), 400, uint8_t(0));
  // Matches the 254 document units per inch, so one mask pixel is one unit.
  mask.Canvas().Font().SetPixelsPerInch(254);
  t.PaintMask(&mask);
  int covered = 0, partial = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x) {
      const uint8_t v = mask.ScanLine(y)[x];
      covered += v == 255;
      partial += v > 0 && v < 255;
    }
  EXPECT_GT(covered, 1000);
  EXPECT_GT(partial, 20);  // anti-aliased edges
  EXPECT_EQ(mask.ScanLine(199)[399], 0);
}

TEST(TextObject, BlendedTextMixesWithWhatLiesUnder) {
  TextSite site(400, 200);
  auto& t = site.Add(std::make_unique<TLOText>());
  t.SetObjectRect({10, 10, 390, 190});
  SetLines(t, {"国"_sj});
  t.Font().SetSize(60);
  // The comma renders first and then takes the ink box, which serves as the reference for the
  // blended text.
  const TRect plain = (site.Render(), site.Ink());
  t.SetBlendRatio(50);
  ASSERT_TRUE(t.NeedsBlendPaint());
  site.Render();
  const TRect ink = site.Ink();
  EXPECT_NEAR(ink.Left, plain.Left, 1);
  EXPECT_NEAR(ink.Right, plain.Right, 1);
  // The solid inside of the glyph comes out half way between black and white.
  int half = 0, black = 0;
  for (int y = ink.Top; y < ink.Bottom; ++y)
    for (int x = ink.Left; x < ink.Right; ++x) {
      // One channel is enough, as black over white yields only greys. Half way between 0 and 255
      // is about 128, inside the band of 100 to 160.
      const int g = int(site.At(x, y) & 0xFF);
      half += g > 100 && g < 160;
      black += g < 40;
    }
  EXPECT_GT(half, 500);
  // Any nearly black pixel would mean that text was also painted at full strength.
  EXPECT_EQ(black, 0);
}

TEST(TextObject, SizingAndTurningFollowTheBounds) {
  InitializeLayoutModule();
  TLOText t;
  SetLines(t, {"名刺"_sj});
  t.SetObjectRect({100, 100, 400, 200});
  t.SetOutLineWidth(5);
  TRect b;
  t.GetBoundsRect(b);
  EXPECT_EQ(b, (TRect{95, 95, 405, 205}));  // the outline's width on every side
  // Flat: the rectangle grows by what the bounds are asked to grow.
  t.SetSize(b.Width() + 10, b.Height() + 20);
  EXPECT_EQ(t.ObjectRect(), (TRect{100, 100, 410, 220}));
  // Turned: scaled by the ratio of the bounds, so the same size keeps it.
  t.SetAngle(30);
  t.GetBoundsRect(b);
  t.SetSize(b.Width(), b.Height());
  EXPECT_EQ(t.ObjectRect(), (TRect{100, 100, 410, 220}));
  t.SetSize(b.Width() / 2, b.Height() * 2);
  // Each axis scales by its own ratio. The bounds in b are still those from before the resize, as
  // the ratio needs.
  EXPECT_EQ(t.ObjectRect().Width(), MulDiv(310, b.Width() / 2, b.Width()));
  EXPECT_EQ(t.ObjectRect().Height(), MulDiv(120, b.Height() * 2, b.Height()));

  // Text on an arc turns about the centre of its bounds.
  TLOText arc;
  SetLines(arc, {"名刺名刺"_sj});
  arc.SetObjectRect({100, 300, 500, 360});
  arc.SetBulge(120);
  arc.GetBoundsRect(b);
  // The arc rises above its rectangle, so the centre of the bounds is not the rectangle's centre,
  // and turning about the latter would move it.
  const TPoint before = RectCenter(b);
  RotateTextObject(&arc, 90);
  EXPECT_EQ(arc.Angle(), 90);
  arc.GetBoundsRect(b);
  EXPECT_NEAR(RectCenter(b).X, before.X, 3);
  EXPECT_NEAR(RectCenter(b).Y, before.Y, 3);
}
