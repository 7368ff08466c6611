/*
 * Derives a label face's rectangles from FRect, the trimmed face, and draws them or turns them
 * into a region. FFaceMargin widens the face outward and narrows the centre hole inward to give
 * the bleed versions; these are computed on each call, not stored. Draw and DrawTrimLine share
 * DrawOutline, while CreateRegion builds the same bleed shape as a region, in device units when
 * given a canvas.
 */
#include "layout/faces/face_info.h"

#include <iterator>

#include "layout/faces/face_shapes.h"
#include "platform/gdi/gdi_path.h"
#include "platform/gdi/graphic.h"

namespace vn::layout {
const TEnumInfo FaceShapeInfo{"TFaceShape",
                              {"fsRect", "fsDoughnut", "fsEllipse", "fsRoundRect", "fsRectCD", "fsBarrelCD"}};
const TEnumInfo CenterShapeInfo{"TCenterShape", {"csEllipse", "csBarrel"}};
}  // namespace vn::layout

VN_PUBLISHED(TFaceInfo) {}

namespace {

void DrawShape(TCanvas& Canvas, TFaceShape Shape, int32_t RoundSize, const TRect& R) {
  switch (Shape) {
    case fsRect: Canvas.Rectangle(R); break;
    case fsDoughnut:
    case fsEllipse: Canvas.Ellipse(R); break;
    case fsRoundRect:
    case fsRectCD: Canvas.RoundRect(R.Left, R.Top, R.Right, R.Bottom, RoundSize, RoundSize); break;
    case fsBarrelCD:
      AddBarrelPath(Canvas, R);
      vn::layout::StrokeAndFillCanvasPath(Canvas);
      break;
  }
}

void DrawHole(TCanvas& Canvas, TCenterShape Shape, const TRect& R) {
  if (Shape == csBarrel) {
    AddBarrelPath(Canvas, R);
    vn::layout::StrokeAndFillCanvasPath(Canvas);
  } else {
    Canvas.Ellipse(R);
  }
}

// R must already be in device units, because the scratch canvas has no mapping of its own. The 1 x
// 1 bitmap only supplies a device context to record the path in; its size does not clip the path.
// If no region can be made, the result is a default-constructed one.
vn::Region BarrelRegion(const TRect& R) {
  TBitmap scratch;
  scratch.SetSize(1, 1);
  AddBarrelPath(scratch.Canvas(), R);
  std::optional<vn::Region> rgn = PathToRegion(scratch.Canvas().Handle());
  return rgn ? std::move(*rgn) : vn::Region();
}

// R in document units, made device units through Canvas when there is one.
TRect ToDevice(TCanvas* Canvas, TRect R) {
  if (!Canvas) return R;
  TPoint pts[2] = {{R.Left, R.Top}, {R.Right, R.Bottom}};
  LPtoDP(Canvas->Handle(), pts, 2);
  return {pts[0].X, pts[0].Y, pts[1].X, pts[1].Y};
}

}  // namespace

void TFaceInfo::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TFaceInfo*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  FRect = src->FRect;
  FCutCenterWidth = src->FCutCenterWidth;
  FCutCenterHeight = src->FCutCenterHeight;
  FFaceShape = src->FFaceShape;
  FFacePurpose = src->FFacePurpose;
  FFaceMargin = src->FFaceMargin;
  FCenterShape = src->FCenterShape;
  FRoundSize = src->FRoundSize;
}

void TFaceInfo::GetBleedRect(TRect& R) const {
  R = FRect;
  InflateRect(R, FFaceMargin, FFaceMargin);
}

// Inverse of GetBleedRect with the margin in force now, so the margin has to be set first. With
// margin 3, a bleed of 0..106 stores 0..100.
void TFaceInfo::SetBleedRect(const TRect& Value) {
  FRect = Value;
  InflateRect(FRect, -FFaceMargin, -FFaceMargin);
}

void TFaceInfo::GetCenterHoleRect(TRect& R) const {
  // An odd remainder goes to the right or bottom: a face 0..101 with a hole 40 wide gives 61 / 2 =
  // 30, so 30..70. Right and Bottom are taken from Left and Top to keep the hole's exact size.
  R.Left = FRect.Left + (FRect.Width() - FCutCenterWidth) / 2;
  R.Top = FRect.Top + (FRect.Height() - FCutCenterHeight) / 2;
  R.Right = R.Left + FCutCenterWidth;
  R.Bottom = R.Top + FCutCenterHeight;
}

void TFaceInfo::GetBleedCenterHoleRect(TRect& R) const {
  GetCenterHoleRect(R);
  // The waste lies inside the hole, so bleed shrinks it: 40 wide with margin 3 becomes 34.
  InflateRect(R, -FFaceMargin, -FFaceMargin);
}

bool TFaceInfo::HasCenterHole() const {
  return FFaceShape == fsDoughnut || FFaceShape == fsRectCD || FFaceShape == fsBarrelCD;
}

// The shape into R and, for a face with a hole, the hole into Hole, both
// moved by (dx, dy); answers the last rectangle drawn.
TRect TFaceInfo::DrawOutline(TCanvas& Canvas, TRect R, TRect Hole, int dx, int dy) const {
  OffsetRect(R, dx, dy);
  DrawShape(Canvas, FFaceShape, FRoundSize, R);
  if (!HasCenterHole()) return R;
  OffsetRect(Hole, dx, dy);
  // Drawn after the shape, whose fill would otherwise cover the hole.
  DrawHole(Canvas, FCenterShape, Hole);
  return Hole;
}

void TFaceInfo::Draw(TCanvas& Canvas, bool AtOrigin, bool CenterMark) const {
  TRect bleed, hole;
  GetBleedRect(bleed);
  GetBleedCenterHoleRect(hole);
  const TRect r = DrawOutline(Canvas, bleed, hole, AtOrigin ? -bleed.Left : 0, AtOrigin ? -bleed.Top : 0);
  if (CenterMark) {
    // The mark is centred on the hole if the face has one, else on the face.
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    Canvas.MoveTo(x, y - 50);
    Canvas.LineTo(x, y + 50);
    Canvas.MoveTo(x - 50, y);
    Canvas.LineTo(x + 50, y);
  }
}

void TFaceInfo::DrawTrimLine(TCanvas& Canvas, bool AtOrigin) const {
  // Without a margin the trim line would coincide with the outline from Draw.
  if (FFaceMargin == 0) return;
  TRect bleed, hole;
  GetBleedRect(bleed);
  GetCenterHoleRect(hole);
  // Shifted by the bleed corner, not FRect's, to stay aligned with Draw: at the origin with margin
  // 3, the trim line starts at (3, 3).
  DrawOutline(Canvas, FRect, hole, AtOrigin ? -bleed.Left : 0, AtOrigin ? -bleed.Top : 0);
}

void TFaceInfo::DrawCenterHole(TCanvas& Canvas) const {
  if (!HasCenterHole()) return;
  TRect r;
  GetBleedCenterHoleRect(r);
  DrawHole(Canvas, FCenterShape, r);
}

// The caller owns the returned region. A null Canvas leaves it in document units.
HRGN TFaceInfo::CreateRegion(TCanvas* Canvas, bool WithHole) const {
  TRect bleed;
  GetBleedRect(bleed);
  const TRect r = ToDevice(Canvas, bleed);
  vn::Region rgn;
  switch (FFaceShape) {
    case fsDoughnut:
    case fsEllipse: rgn = CreateEllipticRgnIndirect(r); break;
    case fsRoundRect:
    case fsRectCD: {
      // The corner size is a length, so two points are converted and subtracted, which cancels any
      // origin offset of the canvas.
      const TRect corner = ToDevice(Canvas, {0, 0, FRoundSize, FRoundSize});
      rgn = CreateRoundRectRgn(r.Left, r.Top, r.Right, r.Bottom, corner.Width(), corner.Height());
      break;
    }
    case fsBarrelCD: rgn = BarrelRegion(r); break;
    case fsRect: rgn = CreateRectRgnIndirect(r); break;
  }
  if (WithHole && HasCenterHole()) {
    TRect hole;
    GetBleedCenterHoleRect(hole);
    hole = ToDevice(Canvas, hole);
    const vn::Region h = FCenterShape == csBarrel ? BarrelRegion(hole) : CreateEllipticRgnIndirect(hole);
    CombineRgn(rgn, rgn, h, RGN_DIFF);
  }
  return new vn::Region(std::move(rgn));
}

// Comma-separated, in the same order as the names in FaceShapeInfo.
AnsiString TFaceInfo::GetShapeCaptions() {
  return "角ラベル,CDラベル,丸ラベル,角丸ラベル,名刺CDラベル,樽CDラベル"_sj;
}

void TFaceInfo::SetFaceType(int32_t Value) {
  static const struct {
    TFaceShape Shape;
    const char* Purpose;
  } table[] = {{fsRect, ""},         {fsDoughnut, "CD"},   {fsRect, "CDCover"}, {fsRect, "CDCaseTray"},
               {fsRect, "MOSquare"}, {fsRect, "MOSquare"}, {fsEllipse, ""},     {fsRoundRect, ""}};
  if (Value < 0 || Value >= int32_t(std::size(table))) return;
  FFaceShape = table[Value].Shape;
  FFacePurpose = table[Value].Purpose;
}
