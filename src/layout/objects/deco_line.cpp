/*
 * Draws a line as a row of picture tiles turned into its direction. The tiles are laid side by
 * side in a straight strip, which is mapped onto the four corners from BuildOutline and kept as a
 * rendering. Paint creates that rendering on demand and afterwards only stretches it into place.
 * Changes of picture, direction, length or width drop it, whereas MoveBy keeps it, because its
 * position is stored relative to the line's rectangle.
 */
#include "layout/objects/deco_line.h"

#include <algorithm>
#include <cmath>

#include "base/geometry_utils.h"
#include "base/picture_utils.h"
#include "layout/objects/image_objects.h"
#include "graphics/bitmap_rotation.h"
#include "platform/rtl/numerics.h"

VN_PUBLISHED(TLODecoLine) { p.Object("Image", &TLODecoLine::Image); }

TLODecoLine::TLODecoLine(TComponent* AOwner)
    : TLOLine(AOwner), FImage(std::make_unique<TPictureEx>()), FRenderCache(std::make_unique<TPictureEx>()) {
  FImage->SetOnChange([this](TObject*) {
    DropRenderCache();
    Changed();
    Invalidate();
  });
}

// The handler captures this, so it must not run while the members are being destroyed.
TLODecoLine::~TLODecoLine() { FImage->SetOnChange(nullptr); }

void TLODecoLine::MoveBy(int DX, int DY) {
  // The plain setters: a move keeps the rendering.
  TLOLine::SetStartPoint({FStart.X + DX, FStart.Y + DY});
  TLOLine::SetEndPoint({FEnd.X + DX, FEnd.Y + DY});
}

void TLODecoLine::SetStartPoint(TPoint Value) {
  // Compared before the inherited setter overwrites the old point.
  if (Value != FStart) DropRenderCache();
  TLOLine::SetStartPoint(Value);
}

void TLODecoLine::SetEndPoint(TPoint Value) {
  if (Value != FEnd) DropRenderCache();
  TLOLine::SetEndPoint(Value);
}

void TLODecoLine::SetLineWidth(int Value) {
  // At least 1, because EnsureRenderCache divides by the width.
  Value = std::max(Value, 1);
  if (Value != LineWidth()) DropRenderCache();
  TLOLine::SetLineWidth(Value);
}

void TLODecoLine::BuildOutline(TStroke& Stroke) {
  Stroke.Clear();
  const double dx = FEnd.X - FStart.X, dy = FEnd.Y - FStart.Y, length = std::hypot(dx, dy);
  // Across the line, towards its left when looking from start to end (up for a line to the right).
  double nx = 0, ny = -1;
  if (length > 0) {
    nx = dy / length;
    ny = -dx / length;
  }
  // For a line from (0,0) to (100,0) of width 16, half is 10 and the corners are (0,-10),
  // (100,-10), (100,10), (0,10). EnsureRenderCache relies on this order. A line without length
  // keeps the upward direction set above.
  const double half = (LineWidth() + 4) / 2.0;
  const auto at = [&](const TPoint& p, double side) {
    return TPoint{RoundOff(p.X + nx * half * side), RoundOff(p.Y + ny * half * side)};
  };
  const TPoint corners[4] = {at(FStart, 1), at(FEnd, 1), at(FEnd, -1), at(FStart, -1)};
  Stroke.AddPoint(corners[0].X, corners[0].Y, vtMoveTo);
  for (int i = 1; i < 4; ++i) Stroke.AddPoint(corners[i].X, corners[i].Y, i == 3 ? vtCloseLine : vtLineTo);
}

void TLODecoLine::DrawOutline(TCanvas* Canvas) {
  TStroke outline;
  BuildOutline(outline);
  outline.DrawTo(*Canvas);
}

void TLODecoLine::EnsureRenderCache() {
  // Every early return below leaves the cache empty, so Paint draws nothing and tries again next
  // time.
  if (FRenderCache->Graphic() || IsPictureEmpty(FImage.get())) return;
  SetPictureTransparent(FImage.get(), kClipArtTransparent, false);
  const int64_t length = std::llround(std::hypot(double(FEnd.X - FStart.X), double(FEnd.Y - FStart.Y)));
  const int width = LineWidth();
  const int tw = FImage->Width(), th = FImage->Height();
  // A point, an empty tile or a strip past the bitmap limit has nothing to show.
  if (length <= 0 || tw <= 0 || th <= 0 || length > vn::Dib::kMaxSide || width > vn::Dib::kMaxSide) return;
  const int L = int(length);
  TBitmap strip;
  strip.SetPixelFormat(pf32bit);
  strip.SetSize(L, width);
  // As many whole tiles as fit at the strip's height, sharing the length exactly.
  const int n = int(std::max<int64_t>(1, (int64_t(L) * th) / (int64_t(tw) * width)));
  // Each tile ends where the next begins, so rounding leaves no gaps: length 100 with 3 tiles has
  // edges at 0, 33, 67 and 100.
  for (int i = 1; i <= n; ++i)
    strip.Canvas().StretchDraw({MulDiv(L, i - 1, n), 0, MulDiv(L, i, n), width}, FImage->Graphic());
  TStroke outline;
  BuildOutline(outline);
  const TPoint* q = outline.Points().data();
  auto rendering = std::make_unique<TSafetyBitmap>();
  TRect box;
  MapBitmapToQuad(*rendering, box, q[0], q[1], q[2], q[3], strip, {0, 0, L - 1, width - 1}, kClipArtTransparent);
  if (rendering->Empty()) return;
  TRect line{FStart.X, FStart.Y, FEnd.X, FEnd.Y};
  NormalizeRect(line);
  // One offset per edge: for a line from (0,0) to (100,0) and a box {0, -10, 100, 10} they are {0,
  // -10, 0, 10}. Moved by (50, 20), the line gets the target {50, 10, 150, 30}.
  FRenderOffsets = {box.Left - line.Left, box.Top - line.Top, box.Right - line.Right, box.Bottom - line.Bottom};
  rendering->SetTransparentColor(kClipArtTransparent);
  rendering->SetTransparent(true);
  FRenderCache->SetGraphicOwned(std::move(rendering));
}

void TLODecoLine::Paint() {
  EnsureRenderCache();
  if (!FRenderCache->Graphic()) return;
  TRect target{FStart.X, FStart.Y, FEnd.X, FEnd.Y};
  NormalizeRect(target);
  target = {target.Left + FRenderOffsets.Left, target.Top + FRenderOffsets.Top,
            target.Right + FRenderOffsets.Right, target.Bottom + FRenderOffsets.Bottom};
  GetCanvas()->StretchDraw(target, FRenderCache->Graphic());
}

void TLODecoLine::AssignTo(TPersistent* Dest) const {
  TLOLine::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLODecoLine*>(Dest)) {
    d->SetImage(FImage.get());
    // Must come after SetImage, whose change handler drops the target's rendering.
    d->FRenderCache->Assign(FRenderCache.get());
    d->FRenderOffsets = FRenderOffsets;
  }
}

VN_PUBLISHED(TLODecoLineV3) { p.Integer("SelectNo", &TLODecoLineV3::SelectNo, &TLODecoLineV3::SetSelectNo); }

void TLODecoLineV3::AssignTo(TPersistent* Dest) const {
  TLODecoLine::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLODecoLineV3*>(Dest)) d->FSelectNo = FSelectNo;
}

void FitDecoLineToImage(TLODecoLine* Line) {
  // A 90 x 18 picture gives w = 127 and h = 25, so the line is 762 long and holds six tiles. An
  // empty picture leaves a line without length, which paints nothing.
  const int w = MulDiv(Line->Image().Width(), 254, 180), h = MulDiv(Line->Image().Height(), 254, 180);
  Line->SetStartPoint({0, 0});
  Line->SetEndPoint({6 * w, 0});
  Line->SetLineWidth(h);
}
