#pragma once
// A fill seen through a grey picture (white shows the fill, black hides
// it), with a soft edge and any angle; and the picture helpers that the
// picture-showing layout objects share.
#include <memory>

#include "layout/objects/rect_objects.h"
#include "graphics/fill_style.h"
#include "graphics/picture_ex.h"
#include "graphics/transformer.h"
#include "platform/gdi/dib.h"

namespace vn::layout {
// The side a rendering of a layout object keeps within: it is stretched into
// the bounds anyway, and a damaged size must not allocate gigabytes.
constexpr int kMaxRenderSide = 4096;
// W x H scaled down (aspect kept) so that neither side exceeds kMaxRenderSide; at least 1 x 1.
TSize LimitRenderSize(int W, int H);
// The picture's natural size in document units (pixels at 180 dpi, at least
// 30 a side); on a draw site that shape fitted into the square of the
// object rectangle's longer side.
TSize PictureFitSize(TDrawObject& Obj, const TRect& ObjectRect, const TPicture* Picture);
// The graphic's pixels at 24 bits (a non-bitmap drawn on white first).
vn::Dib GraphicPixels(TGraphic& Graphic);
// Pixels stretched (nearest) into a logical rectangle of the canvas with a
// raster operation.
void StretchPixels(TCanvas& Canvas, const TRect& Rect, const vn::Dib& Pixels, uint32_t Rop);
// An 8-bit grey picture of a monochrome mask: 255 where the mask is black
// (opaque), 0 where it is white.
vn::Dib CoverageOfMask(const vn::Dib& Mask);
}  // namespace vn::layout

class TLOAlphaMask : public TLORectBase, public IDOBlend, public IDOFillColor, public IDORotate {
  VN_CLASS(TLOAlphaMask, TLORectBase)
 public:
  explicit TLOAlphaMask(TComponent* AOwner = nullptr);
  ~TLOAlphaMask() override;
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)
  VN_DO_BLEND_FORWARD

  // The mask: white = covered.
  TPictureEx& Picture() const { return *FPicture; }
  void SetPicture(const TPicture* Value) { FPicture->Assign(Value); }
  TColorSpec& FillColor() const { return *FFillColor; }
  void SetFillColorSpec(const TColorSpec* Value) { FFillColor->Assign(Value); }
  int Angle() const { return FRotator.Angle(); }
  void SetAngle(int Value) override;
  int GetAngle() override { return Angle(); }
  // Pixels of the mask picture; a plain field (no repaint). Negative values are 0.
  int ShadeSize() const { return FShadeSize; }
  void SetShadeSize(int Value);

  TColorSpec* GetFillColor() override { return FFillColor.get(); }
  void SetFillColor(TColorSpec* Value) override { FFillColor->Assign(Value); }
  bool GetTransparent() override { return false; }
  void SetTransparent(bool) override {}

  // The mask picture's fitted size; 300 x 200 without a picture.
  TSize GetPictureFitSize(const TPicture* Picture);
  void FitToPicture();

  bool NeedsBlendPaint() override;
  void PaintMask(TBitmap* Mask) override;
  void Notify(TObject* Sender, const GUID& Kind) override;
  bool HitTest(TPoint LogicalPoint) override;
  void GetBoundsRect(TRect& Rect) override;
  void SetSize(int W, int H) override;
  void DrawOutline(TCanvas* Canvas) override;
  bool KeepsAspectRatio() override { return false; }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;
  void AssignTo(TPersistent* Dest) const override;
  void Paint() override;
  void ObjectRectChanged() override;

 private:
  std::unique_ptr<TPictureEx> FPicture;
  std::unique_ptr<TColorSpec> FFillColor;
  TRotator FRotator;
  int32_t FShadeSize = 0;
};
