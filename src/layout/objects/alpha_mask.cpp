/*
 * Shows a fill through a grey picture at any angle, and holds helpers that turn pictures into
 * sizes and pixels. The object rectangle and the rotator describe the shape together:
 * ObjectRectChanged keeps the rotator's centre in step, and hit test, bounds and outline read
 * both. Painting has two halves over the same bounds: Paint lays down the fill and PaintMask the
 * grey coverage, while NeedsBlendPaint tells whether plain painting is enough. Changes inside the
 * picture or the fill colour arrive through the listener in Notify.
 */
#include "layout/objects/alpha_mask.h"

#include <algorithm>

#include "base/geometry_utils.h"
#include "base/picture_utils.h"
#include "layout/objects/rotated_rect.h"
#include "graphics/bitmap_rotation.h"
#include "graphics/blenders.h"
#include "platform/rtl/numerics.h"

using namespace vn::layout;

namespace vn::layout {

TSize LimitRenderSize(int W, int H) {
  W = std::max(W, 1);
  H = std::max(H, 1);
  if (W > kMaxRenderSide || H > kMaxRenderSide) {
    // The longer side is taken before either is changed, since both are scaled by it: 8192 x 2048
    // becomes 4096 x 1024. The short side of a very thin shape can round to 0, hence the lower
    // bound of 1.
    const int longer = std::max(W, H);
    W = std::max(1, MulDiv(W, kMaxRenderSide, longer));
    H = std::max(1, MulDiv(H, kMaxRenderSide, longer));
  }
  return {W, H};
}

TSize PictureFitSize(TDrawObject& Obj, const TRect& ObjectRect, const TPicture* Picture) {
  // 180 pixels give 254 units; 10 pixels would give 14 and are raised to 30.
  const TSize natural{std::max(30, MulDiv(Picture->Width(), 254, 180)),
                      std::max(30, MulDiv(Picture->Height(), 254, 180))};
  if (!Obj.HasParent()) return natural;
  const int side = std::max(RectWidth(ObjectRect), RectHeight(ObjectRect));
  const TRect fitted = FitRectSize(TRect{0, 0, natural.cx, natural.cy}, side, side);
  return {RectWidth(fitted), RectHeight(fitted)};
}

vn::Dib GraphicPixels(TGraphic& Graphic) {
  if (auto* b = dynamic_cast<TBitmap*>(&Graphic)) return b->Image().Converted(24);
  TBitmap canvas;
  canvas.SetPixelFormat(pf24bit);
  canvas.SetSize(Graphic.Width(), Graphic.Height());
  canvas.Canvas().StretchDraw({0, 0, Graphic.Width(), Graphic.Height()}, &Graphic);
  return canvas.Image().Converted(24);
}

void StretchPixels(TCanvas& Canvas, const TRect& Rect, const vn::Dib& Pixels, uint32_t Rop) {
  HDC dc = Canvas.Handle();
  // The canvas belongs to the caller, so its previous stretch mode is put back after the drawing.
  const int mode = SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, Rect.Left, Rect.Top, RectWidth(Rect), RectHeight(Rect), 0, 0, Pixels.Width(), Pixels.Height(),
                Pixels, Rop);
  SetStretchBltMode(dc, mode);
}

vn::Dib CoverageOfMask(const vn::Dib& Mask) {
  vn::Dib cover(Mask.Width(), Mask.Height(), 8);
  // Only the black mask pixels are written; the others rely on a new Dib starting at 0.
  for (int y = 0; y < Mask.Height(); ++y)
    for (int x = 0; x < Mask.Width(); ++x)
      if (Mask.Pixel(x, y) == 0) cover.SetPixel(x, y, 255);
  return cover;
}

}  // namespace vn::layout

VN_PUBLISHED(TLOAlphaMask) {
  p.Object("Picture", &TLOAlphaMask::Picture);
  p.Object("FillColor", &TLOAlphaMask::FillColor);
  p.Integer("Angle", &TLOAlphaMask::Angle, &TLOAlphaMask::SetAngle).Default(0);
  p.Integer("ShadeSize", &TLOAlphaMask::ShadeSize, &TLOAlphaMask::SetShadeSize).Default(0);
}

TLOAlphaMask::TLOAlphaMask(TComponent* AOwner)
    : TLORectBase(AOwner), FPicture(std::make_unique<TPictureEx>()), FFillColor(std::make_unique<TColorSpec>()) {
  Listener()->Attach(FFillColor->Notifier().AsBroadcaster());
  Listener()->Attach(FPicture->Broadcaster());
}

TLOAlphaMask::~TLOAlphaMask() {
  // Both senders must still exist here; they are members and are destroyed after this body has
  // run.
  Listener()->Detach(FFillColor->Notifier().AsBroadcaster());
  Listener()->Detach(FPicture->Broadcaster());
}

bool TLOAlphaMask::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDOBlend>(this, iid, obj) || Offer<IDOFillColor>(this, iid, obj) ||
         Offer<IDORotate>(this, iid, obj) || TLORectBase::GetInterface(iid, obj);
}

void TLOAlphaMask::SetAngle(int Value) {
  if (Value == FRotator.Angle()) return;
  FRotator.SetAngle(Value);
  Changed();
  Invalidate();
  // The bounds depend on the angle as well as on the rectangle, so they have to follow the new
  // angle.
  UpdateBounds();
}

void TLOAlphaMask::SetShadeSize(int Value) { FShadeSize = std::max(Value, 0); }

void TLOAlphaMask::ObjectRectChanged() {
  const TPoint c = RectCenter(ObjectRect());
  FRotator.CX = c.X;
  FRotator.CY = c.Y;
}

TSize TLOAlphaMask::GetPictureFitSize(const TPicture* Picture) {
  // No picture gives the default size on a site as well.
  if (IsPictureEmpty(Picture)) return {300, 200};
  return vn::layout::PictureFitSize(*this, ObjectRect(), Picture);
}

void TLOAlphaMask::FitToPicture() {
  const TSize s = GetPictureFitSize(FPicture.get());
  SetWidth(s.cx);
  SetHeight(s.cy);
}

void TLOAlphaMask::AssignTo(TPersistent* Dest) const {
  TLORectBase::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLOAlphaMask*>(Dest)) {
    d->SetPicture(FPicture.get());
    d->SetFillColorSpec(FFillColor.get());
    d->SetAngle(Angle());
    d->SetShadeSize(FShadeSize);
  }
}

void TLOAlphaMask::Notify(TObject* Sender, const GUID& Kind) {
  if (Kind == NK_Changed && (Sender == FPicture.get() || Sender == FFillColor.get())) {
    Changed();
    Invalidate();
  }
  TLORectBase::Notify(Sender, Kind);
}

bool TLOAlphaMask::HitTest(TPoint LogicalPoint) { return PtInRotatedRect(ObjectRect(), FRotator, LogicalPoint); }

void TLOAlphaMask::GetBoundsRect(TRect& Rect) { Rect = RotatedBounds(ObjectRect(), FRotator); }

void TLOAlphaMask::SetSize(int W, int H) {
  const TSize s = SizeThroughBounds(ObjectRect(), FRotator, W, H);
  SetWidth(s.cx);
  SetHeight(s.cy);
}

void TLOAlphaMask::DrawOutline(TCanvas* Canvas) { DrawRotatedOutline(*Canvas, ObjectRect(), FRotator); }

void TLOAlphaMask::Paint() {
  TRect bounds;
  GetBoundsRect(bounds);
  // The fill covers the whole upright bounds even at an angle; the turned outline of the picture
  // comes from PaintMask.
  FFillColor->Paint(*GetCanvas(), bounds);
}

bool TLOAlphaMask::NeedsBlendPaint() {
  return BlendRatio() != 100 || !IsPictureEmpty(FPicture.get()) || BlendShade();
}

void TLOAlphaMask::PaintMask(TBitmap* Mask) {
  // Without a picture the mask stays as the caller prepared it.
  if (IsPictureEmpty(FPicture.get())) return;
  // The picture on black with a border of the shade size, so that the soft
  // edge fades into it.
  const vn::Dib source = vn::layout::GraphicPixels(*FPicture->Graphic());
  // The shade size has no upper limit, so the sum is formed in 64 bits and checked before it is
  // narrowed to int. A picture 100 wide with a shade of 10 gives 120.
  const int64_t w64 = int64_t(source.Width()) + 2 * int64_t(FShadeSize);
  const int64_t h64 = int64_t(source.Height()) + 2 * int64_t(FShadeSize);
  if (w64 > vn::Dib::kMaxSide || h64 > vn::Dib::kMaxSide) return;
  const int w = int(w64), h = int(h64);
  // The rows are copied byte by byte below, so the picture must first be brought to the 8-bit grey
  // scale.
  const std::vector<RGBQUAD> greys = vn::GreyColorTable();
  const vn::Dib grey = source.Converted(8, &greys);
  vn::Dib framed(w, h, 8);
  // Row 0 of the picture lands in row FShadeSize, starting at column FShadeSize, which leaves an
  // equal black margin on all four sides.
  for (int y = 0; y < grey.Height(); ++y)
    std::copy_n(grey.ScanLine(y), grey.Width(), framed.ScanLine(y + FShadeSize) + FShadeSize);
  TBitmap b;
  b.SetHandle(std::make_shared<vn::Dib>(std::move(framed)));
  if (FShadeSize != 0) SoftenAlphaMap(&b, FShadeSize);
  TRect bounds;
  GetBoundsRect(bounds);
  if (Angle() != 0) {
    TBitmap r;
    const TSize size = vn::layout::LimitRenderSize(RectWidth(ObjectRect()), RectHeight(ObjectRect()));
    // The corners that the turn leaves uncovered become black, so the fill stays hidden there.
    RotateBitmap(b, r, Angle(), {size.cx, size.cy}, clBlack);
    if (r.Empty()) return;
    vn::layout::StretchPixels(Mask->Canvas(), bounds, r.Image(), SRCCOPY);
  } else {
    vn::layout::StretchPixels(Mask->Canvas(), bounds, b.Image(), SRCCOPY);
  }
}
