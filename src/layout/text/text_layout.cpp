/*
 * Lays out lines of text in a box and draws them straight, turned about the box centre or along an
 * arc. A change that affects measuring drops the cached line layouts, one that affects the shown
 * text drops the converted copy too, and both end in a notification that nested updates hold back.
 * Drawing needs a fixed order: MeasureText fills the cache and aligns it to the box, PrepareCanvas
 * sets the font, then Render picks a renderer. The straight and turned renderers read the aligned
 * cache, while the arc renderer lays out its lines itself. Measuring and path recording share one
 * static bitmap canvas.
 */
#include "layout/text/text_layout.h"

#include <climits>
#include <cmath>
#include <memory>
#include <numbers>

#include "base/geometry_utils.h"
#include "base/japanese_conversion.h"
#include "graphics/curve_geometry.h"
#include "graphics/transformer.h"
#include "platform/gdi/gdi_path.h"
#include "platform/gdi/graphic.h"
#include "platform/rtl/numerics.h"

namespace {
// Built on first use and kept for the life of the program, because GetShownText hands it out by
// reference.
const TStringList& Placeholder() {
  static const std::unique_ptr<TStringList> list = [] {
    auto l = std::make_unique<TStringList>();
    l->Add(TextPlaceholder());
    return l;
  }();
  return *list;
}

// One pixel is enough, as the bitmap serves for its device context and not for its pixels. At 254
// pixels per inch, one pixel is a tenth of a millimetre.
struct MeasureBitmap {
  TBitmap Bitmap;
  MeasureBitmap() {
    Bitmap.SetPixelFormat(pf24bit);
    Bitmap.SetSize(1, 1);
    Bitmap.Canvas().Font().SetPixelsPerInch(254);
  }
};

// Sums are formed in 64 bits and limited here, so 3,000,000,000 becomes 2,147,483,647 instead of
// wrapping. The lower limit is -INT_MAX, which can still be negated.
int32_t Clamp32(int64_t v) { return v > INT_MAX ? INT_MAX : v < -INT_MAX ? -INT_MAX : int32_t(v); }

// Banker's rounding of a shift that is always finite and small.
int32_t RoundShift(double v) {
  // NaN has to be caught first, since it passes both comparisons below. The limits then keep the
  // value within int32_t, where the cast is defined.
  if (!std::isfinite(v)) return 0;
  if (v > 1e9) v = 1e9;
  if (v < -1e9) v = -1e9;
  return int32_t(Round(v));
}

// Moves the characters and both ends by the same amount, so that Right - Left, which the renderers
// take as the line's width, stays the same short of clamping.
void ShiftLayout(TCharLayout& L, int32_t d) {
  if (d == 0) return;
  for (int32_t& p : L.Positions) p = Clamp32(int64_t(p) + d);
  L.Left = Clamp32(int64_t(L.Left) + d);
  L.Right = Clamp32(int64_t(L.Right) + d);
}
}  // namespace

const AnsiString& TextPlaceholder() { return "未入力項目"_sj; }

// The colour set with SetColor is not published here, nor does AssignTo copy it, so whoever draws
// has to set it.
VN_PUBLISHED(TSimpleText) {
  p.Strings("Text", [](const TSimpleText& t) -> const TStringList& { return t.Text(); });
  p.Object("Font", [](const TSimpleText& t) -> const TPointBasedFont& { return t.Font(); });
  p.Integer("Align", &TSimpleText::Align, &TSimpleText::SetAlign);
  p.Bool("Vertical", &TSimpleText::Vertical, &TSimpleText::SetVertical);
  p.Integer("CharSpacing", &TSimpleText::CharSpacing, &TSimpleText::SetCharSpacing);
  p.Integer("LineSpacing", &TSimpleText::LineSpacing, &TSimpleText::SetLineSpacing);
  p.Integer("Bulge", &TSimpleText::Bulge, &TSimpleText::SetBulge);
  p.Integer("Angle", &TSimpleText::Angle, &TSimpleText::SetAngle);
  p.Bool("HanToZen", &TSimpleText::HanToZen, &TSimpleText::SetHanToZen);
  p.Bool("NumToKnj", &TSimpleText::NumToKnj, &TSimpleText::SetNumToKnj);
  p.Bool("MinusExc", &TSimpleText::MinusExc, &TSimpleText::SetMinusExc);
  p.Integer("FeedAngle", &TSimpleText::FeedAngle, &TSimpleText::SetFeedAngle).Default(0);
}

TSimpleText::TSimpleText() {
  // Callers can edit the list and the font in place through Text() and Font(); these handlers give
  // such edits the same invalidation as the setters.
  FText.SetOnChange([this](TObject*) { TextChanged(); });
  FFont.SetOnChange([this](TObject*) { FontChanged(); });
}

TSimpleText::~TSimpleText() {
  // FLayouts is declared after the list and the font and so is destroyed before them. A change
  // event raised during their destruction must no longer reach handlers that clear it.
  FText.SetOnChange(nullptr);
  FFont.SetOnChange(nullptr);
}

// The canvas keeps whatever font its last user left, so call PrepareCanvas before measuring on it.
TCanvas& TSimpleText::MeasureCanvas() {
  static MeasureBitmap bitmap;
  return bitmap.Bitmap.Canvas();
}

void TSimpleText::SetText(const TStrings& Value) {
  if (!FText.Equals(Value)) FText.Assign(Value);
}

void TSimpleText::SetFont(const TFont& Value) { FFont.Assign(&Value); }

// Both caches must go: EnsureLayouts compares line counts only and would miss an edit that keeps
// the count, and GetShownText converts again only when FWork is empty.
void TSimpleText::TextChanged() {
  ClearLayouts();
  FWork.Clear();
  Changed();
}

// FWork stays, since the character conversion does not depend on the font.
void TSimpleText::FontChanged() {
  ClearLayouts();
  Changed();
}

namespace {
template <class T>
bool Store(T& Field, T Value) {
  if (Field == Value) return false;
  Field = Value;
  return true;
}
}  // namespace

// Alignment, line spacing, bulge and the two angles leave the cached layouts alone, because
// MeasureText realigns them on each call.
void TSimpleText::SetAlign(int32_t Value) {
  if (Store(FAlign, Value)) Changed();
}
void TSimpleText::SetLineSpacing(int32_t Value) {
  if (Store(FLineSpacing, Value)) Changed();
}
void TSimpleText::SetBulge(int32_t Value) {
  if (Store(FBulge, Value)) Changed();
}
void TSimpleText::SetAngle(int32_t Value) {
  if (Store(FAngle, Value)) Changed();
}
void TSimpleText::SetFeedAngle(int32_t Value) {
  if (Store(FFeedAngle, Value)) Changed();
}
// These change what is measured.
void TSimpleText::SetVertical(bool Value) {
  if (Store(FVertical, Value)) FontChanged();
}
void TSimpleText::SetCharSpacing(int32_t Value) {
  if (Store(FCharSpacing, Value)) FontChanged();
}
// These change the shown text too.
void TSimpleText::SetHanToZen(bool Value) {
  if (Store(FHanToZen, Value)) TextChanged();
}
void TSimpleText::SetNumToKnj(bool Value) {
  if (Store(FNumToKnj, Value)) TextChanged();
}
void TSimpleText::SetMinusExc(bool Value) {
  if (Store(FMinusExc, Value)) TextChanged();
}

void TSimpleText::BeginUpdate() { ++FUpdateCount; }

// Three changes inside one BeginUpdate and EndUpdate pair raise FChangedCount to 3 and give a
// single OnChange. The count is reset before the call, so a handler that changes the engine again
// starts a new count. A surplus EndUpdate does not take the depth below zero.
void TSimpleText::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0 && FChangedCount > 0) {
    FChangedCount = 0;
    if (OnChange) OnChange(this);
  }
}

// The empty update pair fires OnChange at once at depth zero; inside an outer update it only
// leaves the count for the last EndUpdate.
void TSimpleText::Changed() {
  ++FChangedCount;
  BeginUpdate();
  EndUpdate();
}

void TSimpleText::AssignTo(TPersistent* Dest) const {
  auto* d = dynamic_cast<TSimpleText*>(Dest);
  if (!d) {
    TPersistent::AssignTo(Dest);
    return;
  }
  d->BeginUpdate();
  try {
    d->SetText(FText);
    d->SetFont(FFont);
    d->SetAlign(FAlign);
    d->SetVertical(FVertical);
    d->SetCharSpacing(FCharSpacing);
    d->SetLineSpacing(FLineSpacing);
    d->SetBulge(FBulge);
    d->SetAngle(FAngle);
    d->SetHanToZen(FHanToZen);
    d->SetNumToKnj(FNumToKnj);
    d->SetMinusExc(FMinusExc);
    // Has to follow the text and conversion setters, which clear FWork when they change something.
    // Copying it spares the target a second conversion.
    d->FWork.Assign(FWork);
    d->SetFeedAngle(FFeedAngle);
  } catch (...) {
    d->EndUpdate();
    throw;
  }
  d->EndUpdate();
}

// An empty FWork means not converted yet. That works because the source has at least one line by
// then, the placeholder if nothing else.
const TStrings& TSimpleText::GetShownText() {
  const TStrings& lines = FText.Count() == 0 ? static_cast<const TStrings&>(Placeholder()) : FText;
  if (!FHanToZen && !FNumToKnj) return lines;
  if (FWork.Count() == 0) {
    FWork.Assign(lines);
    if (FHanToZen) {
      if (FMinusExc)
        ListHanToZenExcept(FWork, "-");
      else
        ListHanToZen(FWork);
    }
    // With both options set, this works on the lines already widened above, so the order of the
    // two steps matters.
    if (FNumToKnj) ListNumToKanji(FWork);
  }
  return FWork;
}

void TSimpleText::PrepareCanvas(TCanvas& Canvas) {
  TFont& font = Canvas.Font();
  font.Assign(&FFont);
  font.SetColor(FColor);
  // Underline and strikeout are drawn separately as bars, so the font must not draw them as well.
  // Draw therefore reads the style from FFont and not from the canvas.
  font.SetStyle(font.Style() - TFontStyles{fsUnderline, fsStrikeOut});
  SelectFallbackFont(Canvas);
  if (FVertical) SetVerticalFontAngle(font, 0);
}

int TSimpleText::GetLineHeight() {
  TCanvas& c = MeasureCanvas();
  PrepareCanvas(c);
  HDC dc = c.Handle();
  // GetTextMetrics reports on the font selected in the device context, so the prepared font is
  // selected explicitly.
  SelectObject(dc, c.Font().Handle());
  TEXTMETRIC tm;
  return GetTextMetrics(dc, &tm) ? tm.tmHeight : 0;
}

void TSimpleText::EnsureLayouts() {
  const TStrings& shown = GetShownText();
  if (int(FLayouts.size()) == shown.Count()) return;
  TCanvas& c = MeasureCanvas();
  PrepareCanvas(c);
  // Filled aside and moved in at the end, so an exception halfway leaves no partial cache.
  std::vector<TCharLayout> layouts(size_t(shown.Count()));
  for (int i = 0; i < shown.Count(); ++i)
    LayoutLine(c, layouts[size_t(i)], shown[i], 0, taLeftAlign, FCharSpacing);
  FLayouts = std::move(layouts);
}

TRect TSimpleText::MeasureText(const TRect& Box, bool IgnoreJustify) {
  EnsureLayouts();
  const int lh = GetLineHeight();
  const int n = int(FLayouts.size());
  const int a = IgnoreJustify && FAlign == taJustify ? taLeftAlign : FAlign;
  const int64_t pitch = int64_t(lh) + FLineSpacing;
  // There is one gap fewer than there are lines: three lines of height 40 with spacing 5 give 3 *
  // 45 - 5 = 130.
  const int32_t extent = Clamp32(n * pitch - FLineSpacing);
  // Line k moves along its direction by Round(c0 + k * s * pitch).
  double s = 0, c0 = 0;
  const bool feed = FFeedAngle != 0 && (a == taLeftAlign || a == taRightAlign);
  if (feed) {
    s = std::sin(-FFeedAngle * std::numbers::pi / 180);
    const double all = -s * double(pitch) * (n - 1);
    // Chooses the first shift so that left-aligned lines move only right and right-aligned ones
    // only left. Left-aligned with feed angle 30, pitch 100 and three lines, s is -0.5 and the
    // shifts are 100, 50 and 0.
    c0 = a == taLeftAlign ? (s >= 0 ? 0 : all) : (s >= 0 ? all : 0);
  }
  TRect r;
  const int width = FVertical ? Box.Bottom - Box.Top : Box.Right - Box.Left;
  int64_t lo = INT_MAX, hi = -INT_MAX;
  for (int k = 0; k < n; ++k) {
    TCharLayout& L = FLayouts[size_t(k)];
    RealignLine(L, width, a, FCharSpacing);
    if (feed) ShiftLayout(L, RoundShift(c0 + k * s * double(pitch)));
    // An empty line keeps its place in the extent but does not widen the rectangle. If no line
    // counts, lo and hi keep their start values and the box edges are used below.
    if (L.Text.empty() && FFeedAngle == 0) continue;
    const TRect lr = FVertical ? VerticalLineRect(Box, L) : HorizontalLineRect(Box, L);
    lo = std::min<int64_t>(lo, FVertical ? lr.Top : lr.Left);
    hi = std::max<int64_t>(hi, FVertical ? lr.Bottom : lr.Right);
  }
  if (!FVertical) {
    r = {int32_t(lo), 0, int32_t(hi), extent};
    r.Top += Box.Top;
    r.Bottom = Clamp32(int64_t(r.Bottom) + Box.Top);
    if (lo == INT_MAX) r.Left = Box.Left;
    if (hi == -INT_MAX) r.Right = Box.Right;
  } else {
    // Columns run leftwards from the right edge, so a right edge of 500 and an extent of 130 put
    // the left edge at 370.
    r = {0, int32_t(lo), extent, int32_t(hi)};
    r.Left = Clamp32(int64_t(Box.Right) - extent);
    r.Right = Box.Right;
    if (lo == INT_MAX) r.Top = Box.Top;
    if (hi == -INT_MAX) r.Bottom = Box.Bottom;
  }
  return r;
}

void TSimpleText::RenderPlain(TCanvas& Canvas, const TRect& Box, bool WithBars) {
  TBarMetrics bars;
  const TFontStyles style = FFont.Style();
  if (WithBars) GetBarMetrics(Canvas, bars);
  const TStrings& shown = GetShownText();
  TRect box = Box;
  for (size_t k = 0; k < FLayouts.size(); ++k) {
    const TCharLayout& cached = FLayouts[k];
    TCharLayout L;
    // The line is measured again with the target canvas's font and justified over the cached
    // width. That width already includes FCharSpacing, hence the 0.
    LayoutLine(Canvas, L, shown[int(k)], cached.Right - cached.Left, taJustify, 0);
    if (!FVertical) {
      const TRect lr = HorizontalLineRect(box, cached);
      DrawHorizontalLine(Canvas, lr, L);
      if (WithBars) DrawHorizontalBars(Canvas, lr, L, style, bars);
      box.Top = Clamp32(int64_t(box.Top) + cached.Height + FLineSpacing);
    } else {
      const TRect lr = VerticalLineRect(box, cached);
      DrawVerticalLine(Canvas, lr, L);
      if (WithBars) DrawVerticalBars(Canvas, lr, L, style, bars);
      box.Right = Clamp32(int64_t(box.Right) - cached.Height - FLineSpacing);
    }
  }
}

void TSimpleText::RenderTurned(TCanvas& Canvas, const TRect& Box, bool WithBars) {
  TBarMetrics bars;
  const TFontStyles style = FFont.Style();
  if (WithBars) GetBarMetrics(Canvas, bars);
  TRotator rotator;
  const TPoint centre = RectCenter(Box);
  rotator.CX = centre.X;
  rotator.CY = centre.Y;
  rotator.SetAngle(FAngle);
  // GDI font angles are in tenths of a degree, so 30 degrees is passed as 300. The font must be
  // turned before the lines are laid out with it.
  if (FVertical)
    SetVerticalFontAngle(Canvas.Font(), 10 * FAngle);
  else
    SetFontAngle(Canvas.Font(), 10 * FAngle);
  const TStrings& shown = GetShownText();
  TStroke stroke;
  TRect box = Box;
  for (size_t k = 0; k < FLayouts.size(); ++k) {
    const TCharLayout& cached = FLayouts[k];
    TCharLayout L;
    LayoutLine(Canvas, L, shown[int(k)], cached.Right - cached.Left, taJustify, 0);
    const TRect lr = FVertical ? VerticalLineRect(box, cached) : HorizontalLineRect(box, cached);
    // Only the centre of the line is moved around the box centre; the turned font then draws the
    // line at its angle about that point.
    TPoint c = RectCenter(lr);
    rotator.TransformPoint(c);
    DrawRotatedLine(Canvas, L, c.X, c.Y, FVertical ? FAngle + 90 : FAngle);
    if (!FVertical) {
      if (WithBars) AddHorizontalBars(stroke, box, cached, style, bars);
      box.Top = Clamp32(int64_t(box.Top) + cached.Height + FLineSpacing);
    } else {
      if (WithBars) AddVerticalBars(stroke, box, cached, style, bars);
      box.Right = Clamp32(int64_t(box.Right) - cached.Height - FLineSpacing);
    }
  }
  // The bars were collected unturned, so one transform turns them all with the text.
  if (stroke.GetCount() > 0) {
    rotator.TransformStroke(stroke);
    FillBars(Canvas, stroke);
  }
}

void TSimpleText::RenderArc(TCanvas& Canvas, const TRect& Box) {
  TRotator rotator;
  const TPoint centre = RectCenter(Box);
  rotator.CX = centre.X;
  rotator.CY = centre.Y;
  rotator.SetAngle(FAngle);
  TPoint p1, p2;
  if (!FVertical) {
    const int my = (Box.Top + Box.Bottom) / 2;
    p1 = {Box.Left, my};
    p2 = {Box.Right, my};
  } else {
    const int mx = (Box.Left + Box.Right) / 2;
    p1 = {mx, Box.Top};
    p2 = {mx, Box.Bottom};
  }
  rotator.TransformPoint(p1);
  rotator.TransformPoint(p2);
  TArcRec arc;
  // A chord too short for an arc draws nothing.
  if (!ArcFromBulge(arc, p1, p2, FBulge) || arc.Radius <= 0) return;
  constexpr double twoPi = 2 * std::numbers::pi;
  // A positive bulge reads forwards from the start angle, a negative one backwards from the end
  // angle; sign carries that direction into the alignment below.
  const double p = double(FBulge > 0 ? arc.StartAngle : arc.EndAngle);
  double q = double(arc.EndAngle - arc.StartAngle);
  if (q < 0) q += twoPi;
  const int lh = GetLineHeight();
  const double sign = FBulge > 0 ? 1 : -1;
  const TStrings& shown = GetShownText();
  // The outer edge of the first line lies half a line outside the arc, so the arc runs through the
  // middle of that line. Further lines move towards the centre.
  int64_t r = int64_t(arc.Radius) + lh / 2;
  for (int k = 0; k < shown.Count(); ++k) {
    // Lines at or inside the centre would come out mirrored.
    if (r <= lh || r > INT_MAX / 2) break;
    TCharLayout L;
    LayoutLine(Canvas, L, shown[k], 0, taLeftAlign, FCharSpacing);
    const TRect circle{int32_t(arc.X - r), int32_t(arc.Y - r), int32_t(arc.X + r), int32_t(arc.Y + r)};
    const double len = double(L.Right) - L.Left;
    // The line's width as an angle at its inner edge: 200 wide with r 1050 and line height 50
    // gives 0.2 radians. The break above keeps the divisor positive.
    const double w = len / double(r - lh);
    double start = p, span = w;
    // With p 0, q 1.2, w 0.8 and a positive bulge, right alignment starts at 0.4 and centring at
    // 0.2.
    switch (FAlign) {
      case taRightAlign: start = p + sign * (q - w); break;
      case taCenterAlign: start = p + sign * (q - w) / 2; break;
      case taJustify: span = q; break;
      default: break;
    }
    DrawArcLine(Canvas, circle, L, start, span, FVertical, FBulge > 0);
    r -= int64_t(lh) + FLineSpacing;
  }
}

// Bulge takes precedence, but RenderArc applies FAngle to its chord, so an arc can still be
// turned. Arc text gets no bars.
void TSimpleText::Render(TCanvas& Canvas, const TRect& Box, bool WithBars) {
  if (FBulge != 0)
    RenderArc(Canvas, Box);
  else if (FAngle != 0)
    RenderTurned(Canvas, Box, WithBars);
  else
    RenderPlain(Canvas, Box, WithBars);
}

void TSimpleText::Draw(TCanvas& Canvas, const TRect& Box) {
  // The result is not needed here; the call aligns the cached lines to this box, which the
  // renderers then read.
  MeasureText(Box, false);
  PrepareCanvas(Canvas);
  const TFontStyles style = FFont.Style();
  Render(Canvas, Box, style.Contains(fsUnderline) || style.Contains(fsStrikeOut));
}

void TSimpleText::BuildPath(TStroke& Stroke, const TRect& Box, bool WithBars) {
  TCanvas& c = MeasureCanvas();
  // GDI adds the box behind opaque text to a path, so the background must be clear.
  c.Brush().SetStyle(bsClear);
  c.Pen().SetStyle(psSolid);
  c.Pen().SetWidth(0);
  HDC dc = c.Handle();
  SetPolyFillMode(dc, WINDING);
  BeginPath(dc);
  try {
    MeasureText(Box, false);
    PrepareCanvas(c);
    Render(c, Box, WithBars);
  } catch (...) {
    // The canvas is shared, so it must not be left recording when drawing fails.
    AbortPath(dc);
    throw;
  }
  EndPath(dc);
  Stroke.AppendPath(dc);
  // Discards the path once it has been copied, leaving none behind on the shared canvas.
  AbortPath(dc);
}
