/*
 * Turns the text engine into a document object with rotation, distortion, outline, shadow, hit
 * testing and arc editing. The engine holds text, font, alignment and bulge, while the object
 * holds the colours, the shadow offsets and a rotator centred on its rectangle. Engine changes
 * come back through EngineChanged, which drops the text path and refits an auto-sized rectangle;
 * colour and outline changes go through PartChanged. Paint draws the shadow and then the text,
 * building paths on demand and dropping them afterwards. An arc edit runs from BeginCurveEdit
 * through the point setters to EndCurveEdit, which turns the chord back into a rectangle and an
 * angle.
 */
#include "layout/text/text_object.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "base/geometry_utils.h"
#include "graphics/canvas_helpers.h"
#include "graphics/curve_geometry.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_path.h"
#include "platform/rtl/numerics.h"

const TEnumInfo TFieldTypeInfo{"TFieldType", {"ftProduct", "ftCreatorJapanese", "ftCreatorEnglish"}};

namespace {
// Offsets in percent of the line height, as GetShadowOffset applies them. Entry 0 is no shadow,
// and index 9, one past the table, stands for offsets that match no entry.
constexpr int kShadowPresets[9][2] = {{0, 0}, {-7, -7}, {0, -7}, {7, -7}, {-7, 0},
                                      {7, 0}, {-7, 7},  {0, 7},  {7, 7}};

TPoint Turned(TPoint P, TPoint Centre, int Angle) {
  TRotator r;
  r.CX = Centre.X;
  r.CY = Centre.Y;
  r.SetAngle(Angle);
  r.TransformPoint(P);
  return P;
}

// The stroke made the canvas's path and intersected into its clip.
void ClipToStroke(TCanvas& Canvas, TStroke& Stroke) {
  // RGN_AND can only shrink the clip, so callers save the device context first and restore it to
  // get the old clip back.
  Stroke.SelectPath(Canvas);
  SelectClipPath(Canvas.Handle(), RGN_AND);
}

// Computed rectangles can come out with edges crossed, for instance when SetSize takes more from
// the width than there is.
TRect Normalised(TRect R) {
  if (R.Left > R.Right) std::swap(R.Left, R.Right);
  if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
  return R;
}
}  // namespace

// An index outside 0..8 leaves X and Y as the caller set them.
void ShadowPresetOffsets(int Index, int& X, int& Y) {
  if (Index < 0 || Index > 8) return;
  X = kShadowPresets[Index][0];
  Y = kShadowPresets[Index][1];
}

int ShadowPresetIndex(int X, int Y) {
  for (int i = 0; i < 9; ++i)
    if (kShadowPresets[i][0] == X && kShadowPresets[i][1] == Y) return i;
  return 9;
}

VN_PUBLISHED(TLOText) {
  p.Integer("Version", &TLOText::Version, &TLOText::SetVersion);
  p.Strings("Text", [](const TLOText& t) -> const TStringList& { return t.Text(); });
  p.Object("Font", [](const TLOText& t) -> const TPointBasedFont& { return t.Font(); });
  p.Integer("Align", &TLOText::Align, [](TLOText& t, int32_t v) { t.Engine().SetAlign(v); }).Default(0);
  p.Bool("Vertical", &TLOText::Vertical, [](TLOText& t, bool v) { t.SetVertical(v); }).Default(false);
  p.Integer("CharSpacing", &TLOText::CharSpacing, &TLOText::SetCharSpacing).Default(0);
  p.Integer("LineSpacing", &TLOText::LineSpacing, &TLOText::SetLineSpacing).Default(0);
  p.Integer("Angle", &TLOText::Angle, [](TLOText& t, int32_t v) { t.SetAngle(v); });
  p.Object("CoonsDistortion", [](const TLOText& t) -> const TCoonsDistortion& { return t.CoonsDistortion(); });
  p.Integer("DistortionRatio", &TLOText::DistortionRatio, &TLOText::SetDistortionRatio);
  p.Object("TextColor", [](const TLOText& t) -> const TColorSpec& { return t.TextColor(); });
  p.Bool("Outline", &TLOText::Outline, &TLOText::SetOutline);
  p.Object("OutlineColor", [](const TLOText& t) -> const TColorSpec& { return t.OutlineColor(); });
  p.Integer("OutLineWidth", &TLOText::OutLineWidth, &TLOText::SetOutLineWidth);
  // A shadow is stored either as a preset number or as an offset pair, never both: offsets (-7, 0)
  // go out as preset 4, while (5, 5) go out as two offsets.
  p.Integer("Shadow", &TLOText::Shadow, &TLOText::SetShadow).Stored([](const TLOText& t) {
    return t.Shadow() != 9;
  });
  p.Integer("ShadowOffsetX", &TLOText::ShadowOffsetX, &TLOText::SetShadowOffsetX).Stored([](const TLOText& t) {
    return t.Shadow() == 9;
  });
  p.Integer("ShadowOffsetY", &TLOText::ShadowOffsetY, &TLOText::SetShadowOffsetY).Stored([](const TLOText& t) {
    return t.Shadow() == 9;
  });
  p.Object("ShadowColor", [](const TLOText& t) -> const TColorSpec& { return t.ShadowColor(); });
  p.Bool("AutoSize", &TLOText::AutoSize, [](TLOText& t, bool v) { t.SetAutoSize(v); });
  p.Integer("Bulge", &TLOText::Bulge, &TLOText::SetBulge);
  p.Integer("FieldNo", &TLOText::FieldNo, &TLOText::SetFieldNo);
  p.Enum("FieldType", &TLOText::FieldType, &TLOText::SetFieldType, TFieldTypeInfo);
  p.Bool("HanToZen", &TLOText::HanToZen, &TLOText::SetHanToZen).Default(false);
  p.Bool("NumToKnj", &TLOText::NumToKnj, &TLOText::SetNumToKnj).Default(false);
  p.Bool("MinusExc", &TLOText::MinusExc, &TLOText::SetMinusExc).Default(false);
  p.Integer("FeedAngle", &TLOText::FeedAngle, [](TLOText& t, int32_t v) { t.SetFeedAngle(v); }).Default(0);
  // Accepted when read and turned into a feed angle by SetDiagonalAlign; it is not written, so
  // FeedAngle alone carries the value from then on.
  p.Integer(
       "DiagonalAlign", [](const TLOText&) { return int32_t(0); }, &TLOText::SetDiagonalAlign)
      .Stored(false);
}

TLOText::TLOText(TComponent* AOwner)
    : TLORectBase(AOwner),
      FEngine(std::make_unique<TSimpleText>()),
      FTextColor(std::make_unique<TColorSpec>()),
      FOutlineColor(std::make_unique<TColorSpec>()),
      FShadowColor(std::make_unique<TColorSpec>()),
      FCoonsDistortion(std::make_unique<TCoonsDistortion>()) {
  // Set before OnChange is connected, so the starting size does not run EngineChanged on a
  // half-built object.
  FEngine->Font().SetSize(24);
  FEngine->OnChange = [this](TObject*) { EngineChanged(); };
  for (TColorSpec* spec : {FTextColor.get(), FOutlineColor.get(), FShadowColor.get()})
    spec->SetOnChange([this](TObject*) { PartChanged(); });
  const TRect r = ObjectRect();
  FRotator.CX = (r.Left + r.Right) / 2;
  FRotator.CY = (r.Top + r.Bottom) / 2;
}

// The handlers capture this object, so they are disconnected before the engine and the colours are
// destroyed.
TLOText::~TLOText() {
  FEngine->OnChange = nullptr;
  for (TColorSpec* spec : {FTextColor.get(), FOutlineColor.get(), FShadowColor.get()}) spec->SetOnChange(nullptr);
}

// Bulge wins over distortion: arc text is treated as undistorted whatever the stored distortion
// says.
bool TLOText::IsDistorted() const { return FEngine->Bulge() == 0 && !FCoonsDistortion->IsIdentity(); }

void TLOText::ClearPaths() {
  FTextPath.Clear();
  FDistortedPath.Clear();
  FTextPathValid = FDistortedPathValid = false;
}

// The rectangle is refitted before Changed, so that listeners already find the new size.
void TLOText::EngineChanged() {
  FTextPath.Clear();
  FTextPathValid = false;
  ApplyAutoSize();
  Changed();
  Invalidate();
  UpdateBounds();
}

// For changes that leave the glyph shapes alone, so the cached text path survives.
void TLOText::PartChanged() {
  Invalidate();
  Changed();
}

void TLOText::SetVertical(bool Value) {
  if (Value == FEngine->Vertical()) return;
  // Turns the rectangle on its side about its centre: with centre (100, 100), {0, 80, 200, 120}
  // becomes {80, 0, 120, 200}. While loading or assigning, the rectangle comes with the
  // orientation and must not be swapped again.
  if (!(ComponentState() & (csReading | csLoading)) && !FAssigning) {
    const TRect r = ObjectRect();
    const int cx = FRotator.CX, cy = FRotator.CY;
    SetObjectRect(Normalised({cx + (r.Top - cy), cy + (r.Left - cx), cx + (r.Bottom - cy), cy + (r.Right - cx)}));
  }
  FEngine->SetVertical(Value);
}

void TLOText::SetAngle(int Value) {
  // Fully into 0..359, also for values of -360 and below.
  const int a = ((Value % 360) + 360) % 360;
  // An input of -450 arrives here as 270. The rotator is set before the engine, because the engine
  // notifies at once and the bounds are then computed with the rotator.
  if (a == FRotator.Angle() && a == FEngine->Angle()) return;
  FRotator.SetAngle(a);
  FEngine->SetAngle(a);
}

void TLOText::SetCoonsDistortion(const TCoonsDistortion& Value) {
  FCoonsDistortion->Assign(&Value);
  PartChanged();
}

void TLOText::SetDistortionRatio(int32_t Value) {
  if (Value == FDistortionRatio) return;
  FDistortionRatio = Value;
  PartChanged();
}

void TLOText::SetOutline(bool Value) {
  if (Value == FOutline) return;
  FOutline = Value;
  PartChanged();
}

void TLOText::SetOutLineWidth(int32_t Value) {
  if (Value == FOutLineWidth) return;
  FOutLineWidth = Value;
  PartChanged();
}

void TLOText::SetShadow(int32_t Value) {
  // Also ignores 9, the index for offsets outside the table, so those offsets stay as they are.
  if (Value < 0 || Value > 8) return;
  SetShadowOffsetX(kShadowPresets[Value][0]);
  SetShadowOffsetY(kShadowPresets[Value][1]);
}

void TLOText::SetShadowOffsetX(int32_t Value) {
  if (Value == FShadowOffsetX) return;
  FShadowOffsetX = Value;
  // The text itself is unchanged, but the shadow is part of the object's bounds, so they have to
  // be updated.
  EngineChanged();
}

void TLOText::SetShadowOffsetY(int32_t Value) {
  if (Value == FShadowOffsetY) return;
  FShadowOffsetY = Value;
  EngineChanged();
}

void TLOText::SetDiagonalAlign(int32_t Value) {
  if (Value == 1 || Value == 4)
    SetFeedAngle(45);
  else if (Value == 2 || Value == 3)
    SetFeedAngle(-45);
}

void TLOText::SetBulge(int32_t Value) {
  // With snapping on, a bulge of 49 or less either way becomes a straight line, which makes 0 easy
  // to hit when dragging.
  if (FBulgeSnap && Value >= -49 && Value <= 49) {
    Value = 0;
    if (FEditing) {
      // While editing, the rectangle is moved without resizing: onto the middle of the chord if
      // the start point has not moved, otherwise onto the bulge point recorded when the edit
      // began.
      TPoint c = FEditBulgePos;
      if (FChordStart == FEditStart) c = {(FChordStart.X + FChordEnd.X) / 2, (FChordStart.Y + FChordEnd.Y) / 2};
      const TRect r = ObjectRect();
      const TPoint rc = RectCenter(r);
      SetObjectRect({r.Left + c.X - rc.X, r.Top + c.Y - rc.Y, r.Right + c.X - rc.X, r.Bottom + c.Y - rc.Y});
    }
  }
  FEngine->SetBulge(Value);
}

// The offset follows the font size: a line height of 200 and an offset of 7 percent give 14 units.
void TLOText::GetShadowOffset(TPoint& Offset) {
  const int h = FEngine->GetLineHeight();
  Offset = {MulDiv(h, FShadowOffsetX, 100), MulDiv(h, FShadowOffsetY, 100)};
}

void TLOText::MeasureTextRect(TRect& Rect) { Rect = FEngine->MeasureText(ObjectRect(), false); }

// The chord is the middle line of the rectangle along the reading direction, turned by the
// object's angle. RenderArc builds the same chord, so hit tests and bounds match the drawn arc.
void TLOText::ChordPoints(TPoint& Start, TPoint& End) const {
  const TRect r = ObjectRect();
  if (!FEngine->Vertical()) {
    const int my = (r.Top + r.Bottom) / 2;
    Start = {r.Left, my};
    End = {r.Right, my};
  } else {
    const int mx = (r.Left + r.Right) / 2;
    Start = {mx, r.Top};
    End = {mx, r.Bottom};
  }
  TRotator& rot = const_cast<TRotator&>(FRotator);
  rot.TransformPoint(Start);
  rot.TransformPoint(End);
}

// Gives the middle arc and the thickness of the whole block of lines. False means there is no
// usable arc, and callers need a fallback.
bool TLOText::TextBand(TArcRec& Arc, int& Width) {
  TPoint s, e;
  ChordPoints(s, e);
  if (!ArcFromBulge(Arc, s, e, FEngine->Bulge())) return false;
  TRect m;
  MeasureTextRect(m);
  Width = FEngine->Vertical() ? m.Right - m.Left : m.Bottom - m.Top;
  const int lh = FEngine->GetLineHeight();
  // The arc runs through the first line and the others lie inside it. With radius 1000, line
  // height 100 and a block 300 thick, the block reaches from 1050 to 750 and its middle is 1000 +
  // 50 - 150 = 900.
  Arc.Radius = Arc.Radius + lh / 2 - Width / 2;
  return Arc.Radius > 0;
}

void TLOText::ObjectArea(TStroke& s) {
  TRect r = ObjectRect(), grown = r;
  InflateRect(grown, FOutLineWidth, FOutLineWidth);
  TPoint off;
  GetShadowOffset(off);
  // The shadow keeps its direction on the page, but the whole area is turned below. Turning the
  // offset back first cancels that out.
  off = Turned(off, {0, 0}, -Angle());
  // The shadow's rectangle is not grown by the outline width, since the shadow is painted without
  // an outline.
  TRect shifted = r;
  OffsetRect(shifted, off.X, off.Y);
  TRect all;
  UnionRect(all, grown, shifted);
  s.AssignRect(all);
  FRotator.TransformStroke(s);
}

void TLOText::ApplyAutoSize() {
  if (!FAutoSize || !HasDrawSite() || FEngine->Bulge() != 0) return;
  const TRect old = ObjectRect();
  // Justified text would fill whatever width the box has, so it is measured as left-aligned to
  // find its natural width.
  TRect r2 = FEngine->MeasureText(old, true);
  const int align = FEngine->Align();
  const bool vertical = FEngine->Vertical();
  // Neither side goes below 20, and the edge or centre that the alignment holds stays in place.
  // Centred text in an old box from 100 to 200 gets 140 to 160.
  if (r2.Right - r2.Left < 20) {
    r2.Right = r2.Left + 20;
    if (vertical || align == taRightAlign) {
      r2.Left = old.Right - 20;
      r2.Right = old.Right;
    } else if (align == taCenterAlign) {
      r2.Left = old.Left + (old.Right - old.Left - 20) / 2;
      r2.Right = r2.Left + 20;
    }
  }
  if (r2.Bottom - r2.Top < 20) {
    r2.Bottom = r2.Top + 20;
    if (vertical && align == taRightAlign) {
      r2.Top = old.Bottom - 20;
      r2.Bottom = old.Bottom;
    } else if (vertical && align == taCenterAlign) {
      r2.Top = old.Top + (old.Bottom - old.Top - 20) / 2;
      r2.Bottom = r2.Top + 20;
    }
  }
  const int angle = Angle();
  // The object turns about its own centre, which moves when the size changes. Without a correction
  // the start of turned text would wander at each edit, so the aligned point is turned in both the
  // old and the new rectangle and the difference is added.
  if (angle != 0 && !(align == taJustify && old.Right == old.Left && old.Bottom == old.Top)) {
    auto anchor = [&](const TRect& r) {
      TPoint a;
      if (!vertical)
        a = {align == taCenterAlign ? (r.Left + r.Right) / 2 : align == taRightAlign ? r.Right : r.Left, r.Top};
      else
        a = {r.Right, align == taCenterAlign ? (r.Top + r.Bottom) / 2 : align == taRightAlign ? r.Bottom : r.Top};
      const bool empty = r.Right == r.Left && r.Bottom == r.Top;
      return Turned(a, empty ? TPoint{FRotator.CX, FRotator.CY} : RectCenter(r), angle);
    };
    const TPoint a1 = anchor(old), a2 = anchor(r2);
    OffsetRect(r2, a1.X - a2.X, a1.Y - a2.Y);
  }
  SetObjectRect(r2);
}

void TLOText::SetObjectRect(const TRect& Value) {
  TLORectBase::SetObjectRect(Value);
  // The centre is taken from the rectangle the base class now reports, not from Value, so the
  // rotator agrees with what is drawn.
  const TRect r = ObjectRect();
  FRotator.CX = (r.Left + r.Right) / 2;
  FRotator.CY = (r.Top + r.Bottom) / 2;
  UpdateBounds();
}

void TLOText::SetParent(TWinControl* Value) {
  TLORectBase::SetParent(Value);
  // Auto-size does nothing without a draw site, so text set earlier is fitted here.
  ApplyAutoSize();
}

// W and H are the size of the bounds, not of the rectangle. Straight text adds the difference:
// bounds 220 over a rectangle of 200, asked for 320, give 300. For turned or arc text the bounds
// do not grow one for one, so the sides are scaled in proportion.
void TLOText::SetSize(int W, int H) {
  TRect b;
  GetBoundsRect(b);
  const TRect r = ObjectRect();
  int w = r.Right - r.Left, h = r.Bottom - r.Top;
  if (FEngine->Bulge() != 0 || Angle() != 0) {
    if (b.Right - b.Left != 0) w = MulDiv(w, W, b.Right - b.Left);
    if (b.Bottom - b.Top != 0) h = MulDiv(h, H, b.Bottom - b.Top);
  } else {
    w += W - (b.Right - b.Left);
    h += H - (b.Bottom - b.Top);
  }
  SetObjectRect(Normalised({r.Left, r.Top, r.Left + w, r.Top + h}));
}

void TLOText::GetBoundsRect(TRect& Rect) {
  if (FEngine->Bulge() == 0) {
    TStroke area;
    ObjectArea(area);
    Rect = area.GetBounds();
    return;
  }
  TArcRec arc;
  int t = 0;
  if (!TextBand(arc, t)) {
    Rect = ObjectRect();
    return;
  }
  // The bounds are those of the middle arc, grown by the outline and the shadow and finally by
  // half the band's thickness on each side.
  GetArcBounds(arc, Rect);
  InflateRect(Rect, FOutLineWidth, FOutLineWidth);
  TPoint off;
  GetShadowOffset(off);
  if (off.X < 0) Rect.Left += off.X;
  if (off.X > 0) Rect.Right += off.X;
  if (off.Y < 0) Rect.Top += off.Y;
  if (off.Y > 0) Rect.Bottom += off.Y;
  InflateRect(Rect, t / 2, t / 2);
}

bool TLOText::HitTest(TPoint P) {
  if (FEngine->Bulge() == 0) {
    // Turning the point back is simpler than testing a turned rectangle. The right and bottom
    // edges do not count as inside.
    const TPoint q = Turned(P, {FRotator.CX, FRotator.CY}, -Angle());
    const TRect r = ObjectRect();
    return q.X >= r.Left && q.X < r.Right && q.Y >= r.Top && q.Y < r.Bottom;
  }
  TArcRec arc;
  int t = 0;
  // Without a usable band there is nothing finer to test, so the point counts as a hit.
  if (!TextBand(arc, t)) return true;
  // The band of width t (and a pixel's tolerance) along the middle arc.
  const int px = vn::layout::SitePixels(*this, 1, 3);
  const double dx = double(P.X) - arc.X, dy = double(P.Y) - arc.Y;
  // A band 60 thick with a tolerance of 4 accepts points up to 32 from the middle arc.
  if (std::fabs(std::hypot(dx, dy) - arc.Radius) > (t + px) / 2.0) return false;
  constexpr double twoPi = 2 * std::numbers::pi;
  double a = std::atan2(dy, dx), s = double(arc.StartAngle), e = double(arc.EndAngle);
  auto norm = [&](double v) { return std::fmod(std::fmod(v, twoPi) + twoPi, twoPi); };
  // Measured from the start angle, so arcs that cross zero work: from 350 to 20 degrees, a point
  // at 5 gives 15 against a length of 30.
  a = norm(a - s);
  return a <= norm(e - s);
}

void TLOText::DrawOutline(TCanvas* Canvas) {
  if (!Canvas) return;
  if (FEngine->Bulge() != 0) {
    TArcRec arc;
    int t = 0;
    if (!TextBand(arc, t)) return;
    IPtr<IUnknown> saved = SaveCanvasState(Canvas, false);
    Canvas->Pen().SetWidth(std::max(t, 1));
    Canvas->Brush().SetStyle(bsClear);
    TraceArcBand(*Canvas, arc);
    return;
  }
  TRect m;
  MeasureTextRect(m);
  if (!IsDistorted()) {
    TRect common;
    // First the part of the rectangle that the text covers, then the full area with outline and
    // shadow.
    IntersectRect(common, ObjectRect(), m);
    TStroke s;
    s.AssignRect(common);
    FRotator.TransformStroke(s);
    {
      IPtr<IUnknown> saved = SaveCanvasState(Canvas, false);
      Canvas->Pen().SetStyle(psSolid);
      Canvas->Brush().SetStyle(bsClear);
      s.DrawTo(*Canvas);
    }
    TStroke area;
    ObjectArea(area);
    area.DrawTo(*Canvas);
    return;
  }
  TStroke s;
  s.AssignRect(m);
  // Straight edges are split up so that they can bend with the distortion. The steps below match
  // those of DistortedPath, so the outline follows the glyphs.
  s.SubdivideLines();
  TCoonsDistortion d;
  d.Assign(FCoonsDistortion.get());
  d.BlendEdges(FDistortionRatio);
  d.SetSourceRect(m);
  d.SetTargetRect(ObjectRect());
  d.TransformStroke(s);
  FRotator.TransformStroke(s);
  s.DrawTo(*Canvas);
}

TStroke& TLOText::TextPath() {
  if (!FTextPathValid) {
    FTextPath.Clear();
    FEngine->BuildPath(FTextPath, ObjectRect(), true);
    FTextPathValid = true;
  }
  return FTextPath;
}

TStroke& TLOText::DistortedPath() {
  if (FDistortedPathValid) return FDistortedPath;
  FDistortedPathValid = true;
  FDistortedPath.Clear();
  const int lh = FEngine->GetLineHeight();
  if (!IsDistorted() || lh <= 0) {
    // Callers can ask for this path without checking for distortion; they then get a copy of the
    // plain text path.
    FDistortedPath.Assign(&TextPath());
    return FDistortedPath;
  }
  // Built large so that curves stay smooth once distorted.
  TSimpleText big;
  big.Assign(FEngine.get());
  // The rotator turns the finished path at the end, so an angle left in the copy would be applied
  // twice.
  big.SetAngle(0);
  if (big.Font().Size() < 72) big.Font().SetSize(72);
  const int lh2 = big.GetLineHeight();
  const TRect r = ObjectRect();
  // The box grows with the font: if the line height goes from 100 to 300, a rectangle of 600 by
  // 100 becomes 1800 by 300. Mapping onto the real rectangle below takes the enlargement out
  // again.
  const TRect box{0, 0, MulDiv(r.Right - r.Left, lh2, lh), MulDiv(r.Bottom - r.Top, lh2, lh)};
  big.BuildPath(FDistortedPath, box, false);
  FDistortedPath.SubdivideLines();
  // A working copy, because blending the edges by the ratio must not alter the stored distortion.
  TCoonsDistortion d;
  d.Assign(FCoonsDistortion.get());
  d.BlendEdges(FDistortionRatio);
  d.SetSourceRect(big.MeasureText(box, false));
  d.SetTargetRect(r);
  d.TransformStroke(FDistortedPath);
  FRotator.TransformStroke(FDistortedPath);
  return FDistortedPath;
}

void TLOText::SelectAreaClip(TCanvas& Canvas, int Extra) {
  HDC dc = Canvas.Handle();
  if (FEngine->Bulge() == 0) {
    TStroke area;
    ObjectArea(area);
    ClipToStroke(Canvas, area);
    return;
  }
  TArcRec arc;
  int t = 0;
  if (!TextBand(arc, t)) return;
  IPtr<IUnknown> saved = SaveCanvasState(&Canvas, false);
  // Extra is the total added to the thickness; PaintText passes twice the outline width, one width
  // for each side of the band.
  Canvas.Pen().SetWidth(std::max(1, t + Extra));
  BeginPath(dc);
  TraceArcBand(Canvas, arc);
  EndPath(dc);
  SelectClipPath(dc, RGN_AND);
}

void TLOText::PaintText(TCanvas& Canvas, TColorSpec& Fill, TColorSpec* OutlineFill) {
  HDC dc = Canvas.Handle();
  // Restoring to this level also undoes any inner SaveDC still open when something throws.
  const int level = SaveDC(dc);
  try {
    // Overlapping contours would leave holes under the alternate fill mode.
    SetPolyFillMode(dc, WINDING);
    TRect bounds;
    GetBoundsRect(bounds);
    SelectAreaClip(Canvas, OutlineFill ? 2 * FOutLineWidth : 0);
    if (OutlineFill) {
      TStroke& path = DistortedPath();
      IPtr<IUnknown> saved = SaveCanvasState(&Canvas, false);
      Canvas.Brush().SetStyle(bsClear);
      Canvas.Pen().SetStyle(psSolid);
      // The pen is centred on the glyph edge and the text is painted over its inner half. A width
      // of 5 needs a pen of 10 to show 5 outside.
      Canvas.Pen().SetWidth(2 * FOutLineWidth);
      if (OutlineFill->GetKind() == cskSolid && OutlineFill->Style() == bsSolid) {
        Canvas.Pen().SetColor(OutlineFill->Color());
        path.SelectPath(Canvas);
        // StrokePath uses the pen selected in the device context, so the settings made on the
        // canvas have to reach it first.
        Canvas.RequiredState();
        StrokePath(dc);
      } else {
        // For other fills the widened stroke becomes a clip that the fill is painted through. The
        // inner save removes that clip before the text itself is painted.
        const int inner = SaveDC(dc);
        path.SelectPath(Canvas);
        Canvas.RequiredState();
        WidenPath(dc);
        SelectClipPath(dc, RGN_AND);
        OutlineFill->Paint(Canvas, bounds);
        RestoreDC(dc, inner);
      }
    }
    // Plain text output serves only a pure colour without outline or distortion; the other cases
    // paint the fill through a clip in the shape of the glyphs.
    if (!OutlineFill && !IsDistorted() && Fill.IsPureColor(Canvas)) {
      Canvas.Brush().SetStyle(bsClear);
      FEngine->SetColor(Fill.Color());
      FEngine->Draw(Canvas, ObjectRect());
    } else {
      ClipToStroke(Canvas, IsDistorted() ? DistortedPath() : TextPath());
      Fill.Paint(Canvas, bounds);
    }
  } catch (...) {
    RestoreDC(dc, level);
    throw;
  }
  RestoreDC(dc, level);
}

void TLOText::Paint() {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  try {
    TPoint off;
    GetShadowOffset(off);
    if (off.X != 0 || off.Y != 0) {
      HDC dc = canvas->Handle();
      const int level = SaveDC(dc);
      // Moving the window origin by -14 shifts the output by +14, so the shadow uses the same
      // drawing code. It is painted first and the text covers it.
      OffsetWindowOrgEx(dc, -off.X, -off.Y, nullptr);
      try {
        PaintText(*canvas, *FShadowColor, nullptr);
      } catch (...) {
        RestoreDC(dc, level);
        throw;
      }
      RestoreDC(dc, level);
    }
    PaintText(*canvas, *FTextColor, FOutline ? FOutlineColor.get() : nullptr);
  } catch (...) {
    // A path left half built by an exception must not be reused in the next paint.
    ClearPaths();
    throw;
  }
  ClearPaths();
}

void TLOText::PaintMask(TBitmap* Mask) {
  if (!Mask) return;
  TCanvas& mc = Mask->Canvas();
  TCanvas* own = GetCanvas();
  const bool direct = !IsDistorted() && own && FTextColor->IsPureColor(*own);
  // Anti-aliased glyph edges give partial coverage through a 24-bit copy.
  std::unique_ptr<TBitmap> grey;
  TCanvas* c = &mc;
  if (direct) {
    grey = std::make_unique<TBitmap>();
    grey->SetPixelFormat(pf24bit);
    grey->SetSize(Mask->Width(), Mask->Height());
    grey->Canvas().Brush().SetColor(clBlack);
    grey->Canvas().FillRect({0, 0, Mask->Width(), Mask->Height()});
    // The copy needs the mask's resolution and coordinate mapping, or the text would differ from
    // it in size or place.
    grey->Canvas().Font().SetPixelsPerInch(mc.Font().PixelsPerInch());
    TCoordMap map;
    map.ReadFromCanvas(&mc);
    map.ApplyToCanvas(&grey->Canvas());
    c = &grey->Canvas();
  }
  TColorSpec white;
  white.SetColor(clWhite);
  const bool outline = FOutline && FOutLineWidth > 0;
  auto drawText = [&]() {
    HDC dc = c->Handle();
    const int level = SaveDC(dc);
    SetPolyFillMode(dc, WINDING);
    TRect bounds;
    GetBoundsRect(bounds);
    if (direct && !outline) {
      c->Brush().SetStyle(bsClear);
      FEngine->SetColor(clWhite);
      FEngine->Draw(*c, ObjectRect());
    } else {
      ClipToStroke(*c, IsDistorted() ? DistortedPath() : TextPath());
      white.Paint(*c, bounds);
    }
    // The glyph clip is dropped before the outline is stroked, since half of the stroke lies
    // outside the glyphs.
    RestoreDC(dc, level);
    if (outline) {
      const int l2 = SaveDC(dc);
      c->Brush().SetStyle(bsClear);
      c->Pen().SetStyle(psSolid);
      c->Pen().SetColor(clWhite);
      c->Pen().SetWidth(2 * FOutLineWidth);
      DistortedPath().SelectPath(*c);
      c->RequiredState();
      StrokePath(dc);
      RestoreDC(dc, l2);
    }
  };
  try {
    if (Shadow() != 0) {
      TPoint off;
      GetShadowOffset(off);
      HDC dc = c->Handle();
      const int level = SaveDC(dc);
      OffsetWindowOrgEx(dc, -off.X, -off.Y, nullptr);
      drawText();
      RestoreDC(dc, level);
    }
    drawText();
  } catch (...) {
    ClearPaths();
    throw;
  }
  ClearPaths();
  if (grey) {
    for (int y = 0; y < Mask->Height(); ++y) {
      const uint8_t* from = grey->ScanLine(y);
      uint8_t* to = Mask->ScanLine(y);
      // The first byte of each 24-bit pixel serves as coverage, as the text is white on black.
      // Keeping the larger value preserves what the mask already holds: 200 stays 200 against 90.
      // The mask must have one byte per pixel.
      for (int x = 0; x < Mask->Width(); ++x) to[x] = std::max(to[x], from[3 * x]);
    }
  }
}

bool TLOText::NeedsBlendPaint() { return BlendRatio() != 100; }

bool TLOText::GetInterface(const GUID& iid, void** obj) {
  // Refused before the base class is asked, so a fill colour is not offered for text at all.
  if (iid == IDOFillColor::IID) return false;
  // A distorted text has no arc to edit, so the curve interface is available only while it is
  // undistorted.
  if (iid == IDOCurve::IID) return !IsDistorted() && Offer<IDOCurve>(this, iid, obj);
  return Offer<IDOFeedAngle>(this, iid, obj) || Offer<IDOBlend>(this, iid, obj) ||
         Offer<IDOFrameColor>(this, iid, obj) || Offer<IDOAlign>(this, iid, obj) ||
         Offer<IDOFont>(this, iid, obj) || Offer<IDOVertical>(this, iid, obj) ||
         Offer<IDOAutoSize>(this, iid, obj) || Offer<IDORotate>(this, iid, obj) ||
         TLORectBase::GetInterface(iid, obj);
}

void TLOText::AssignTo(TPersistent* Dest) const {
  TLORectBase::AssignTo(Dest);
  auto* d = dynamic_cast<TLOText*>(Dest);
  if (!d) return;
  // Keeps SetVertical from swapping the sides of the destination's rectangle, while the engine's
  // update bracket merges its notifications into one.
  d->FAssigning = true;
  d->FEngine->BeginUpdate();
  try {
    d->SetVertical(Vertical());
    d->SetAutoSize(FAutoSize);
    d->SetDistortionRatio(FDistortionRatio);
    d->FTextColor->Assign(FTextColor.get());
    d->SetText(Text());
    d->SetFont(Font());
    d->FEngine->SetAlign(Align());
    d->SetCharSpacing(CharSpacing());
    d->SetLineSpacing(LineSpacing());
    d->SetAngle(Angle());
    d->SetCoonsDistortion(*FCoonsDistortion);
    d->SetOutline(FOutline);
    d->FOutlineColor->Assign(FOutlineColor.get());
    d->SetOutLineWidth(FOutLineWidth);
    d->SetShadowOffsetX(FShadowOffsetX);
    d->SetShadowOffsetY(FShadowOffsetY);
    d->FShadowColor->Assign(FShadowColor.get());
    d->SetBulge(Bulge());
    d->SetFieldNo(FFieldNo);
    d->SetFieldType(FFieldType);
    d->SetHanToZen(HanToZen());
    d->SetNumToKnj(NumToKnj());
    d->SetMinusExc(MinusExc());
    d->FEngine->SetFeedAngle(FeedAngle());
    // Copied after the shadow setters, which drop the destination's path. It lasts only if the
    // EndUpdate below has no engine change to report.
    d->FTextPath.Assign(&FTextPath);
    d->FTextPathValid = FTextPathValid;
  } catch (...) {
    d->FEngine->EndUpdate();
    d->FAssigning = false;
    throw;
  }
  d->FEngine->EndUpdate();
  d->FAssigning = false;
}

void TLOText::Loaded() {
  TLORectBase::Loaded();
  if (FOutline && FOutLineWidth == 0) SetOutLineWidth(1);
  const int align = FEngine->Align();
  if (align == 4 || align == 5) {
    // Text on an upper or lower circle of older documents.
    const int lh = FEngine->GetLineHeight();
    const TRect r = ObjectRect();
    const int w = r.Right - r.Left, h = r.Bottom - r.Top, d = w < h ? w : h;
    // Gives a half circle. A box of 500 by 400 with line height 100 has d 400 and bulge 150, and
    // the square shrinks to 300, so the bulge is half the chord. The sign selects the upper or the
    // lower half.
    SetBulge(align == 4 ? (d - lh) / 2 : (lh - d) / 2);
    const TPoint c = RectCenter(r);
    TRect sq{c.X - d / 2, c.Y - d / 2, c.X - d / 2 + d, c.Y - d / 2 + d};
    InflateRect(sq, -(lh / 2), -(lh / 2));
    SetObjectRect(Normalised(sq));
  }
  // For versions other than 1, arc text is reduced to its first line, centred and without extra
  // character spacing. This runs after the conversion above and so replaces alignment 4 or 5 as
  // well.
  if (FVersion != 1 && FEngine->Bulge() != 0) {
    FEngine->BeginUpdate();
    FEngine->SetAlign(taCenterAlign);
    FEngine->SetCharSpacing(0);
    while (Text().Count() > 1) Text().Delete(Text().Count() - 1);
    FEngine->EndUpdate();
    if (FEngine->Vertical()) {
      const TRect r = ObjectRect();
      const TPoint c = RectCenter(r);
      const int w = r.Right - r.Left;
      // The chord of a vertical text runs from top to bottom, so the height is set to the width to
      // keep the chord's length. The angle of -90 then lays the chord across again.
      SetObjectRect(Normalised({r.Left, c.Y - w / 2, r.Right, c.Y - w / 2 + w}));
      SetAngle(Angle() - 90);
    }
  }
}

// During an edit the dragged points count, since the rectangle does not follow them until
// EndCurveEdit.
void TLOText::GetStartPoint(TPoint& P) {
  if (FEditing) {
    P = FChordStart;
    return;
  }
  TPoint e;
  ChordPoints(P, e);
}

void TLOText::GetEndPoint(TPoint& P) {
  if (FEditing) {
    P = FChordEnd;
    return;
  }
  TPoint s;
  ChordPoints(s, P);
}

void TLOText::SetStartPoint(TPoint Value) {
  // The chord now decides the size, so auto-size must not refit the rectangle.
  FAutoSize = false;
  FChordStart = Value;
}

void TLOText::SetEndPoint(TPoint Value) {
  FAutoSize = false;
  FChordEnd = Value;
}

void TLOText::BeginCurveEdit() {
  // The points come first: once FEditing is set, GetBulgePos reads them instead of the rectangle.
  ChordPoints(FChordStart, FChordEnd);
  FEditing = true;
  FEditStart = FChordStart;
  GetBulgePos(FEditBulgePos);
}

void TLOText::GetBulgePos(TPoint& P) {
  TPoint s, e;
  GetStartPoint(s);
  GetEndPoint(e);
  GetBulgePoint(s, e, FEngine->Bulge(), P);
}

void TLOText::SetBulgePos(TPoint Value) {
  TPoint s, e;
  GetStartPoint(s);
  GetEndPoint(e);
  SetBulge(GetBulge(s, Value, e));
}

void TLOText::EndCurveEdit() {
  FAutoSize = false;
  FEditing = false;
  TPoint s = FChordStart, e = FChordEnd;
  const double deg = std::atan2(double(s.Y) - e.Y, double(s.X) - e.X) * 180 / std::numbers::pi;
  // The angle is measured from end to start, hence the 180: a chord from (0, 0) to (100, 0) gives
  // 180 - 180 = 0. A column from (0, 0) to (0, 100) gives -90 - 270 = -360, which SetAngle brings
  // to 0.
  const int a = int(Round(deg)) - (FEngine->Vertical() ? 270 : 180);
  const TPoint mid{(s.X + e.X) / 2, (s.Y + e.Y) / 2};
  // Turned back about its middle, the chord lies parallel to an axis and can be an extent of the
  // rectangle. The size across the text is kept from the old rectangle.
  s = Turned(s, mid, -a);
  e = Turned(e, mid, -a);
  const TRect r = ObjectRect();
  const int w = r.Right - r.Left, h = r.Bottom - r.Top;
  const TRect n = FEngine->Vertical() ? TRect{s.X - w / 2, s.Y, e.X + w / 2, e.Y}
                                      : TRect{s.X, s.Y - h / 2, e.X, e.Y + h / 2};
  SetObjectRect(Normalised(n));
  SetAngle(a);
}

void RotateTextObject(TLOText* Obj, int Angle) {
  if (!Obj) return;
  // An arc's rectangle is not centred on what is seen. Its centre is therefore moved around the
  // centre of the bounds by the change in angle, so that the visible text turns roughly in place.
  if (Obj->Bulge() != 0) {
    TRect b;
    Obj->GetBoundsRect(b);
    const TPoint c = RectCenter(b);
    const TRect r = Obj->ObjectRect();
    const TPoint rc = RectCenter(r);
    const TPoint moved = Turned(rc, c, Angle - Obj->Angle());
    Obj->SetObjectRect(
        {r.Left + moved.X - rc.X, r.Top + moved.Y - rc.Y, r.Right + moved.X - rc.X, r.Bottom + moved.Y - rc.Y});
  }
  Obj->SetAngle(Angle);
}
