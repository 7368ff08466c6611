/*
 * Draws a picture object in one of two ways: straight from the filtered picture when there is
 * neither angle nor frame, otherwise from a cached composition. EnsureRenderCache builds that
 * cache on demand by calling ComposeImage for the colours and ComposeMask for the transparency,
 * then turning the result; Paint and PaintMask both read it. A change reported by the image data
 * or the frame, a new angle or a new size drops the cache, while a pure move keeps it. The
 * functions at the end recognise a one-colour figure and turn it into a filled mask object.
 */
#include "layout/objects/image_objects.h"

#include <algorithm>

#include "base/geometry_utils.h"
#include "base/picture_utils.h"
#include "layout/objects/rotated_rect.h"
#include "graphics/bitmap_rotation.h"
#include "graphics/masked_drawing.h"
#include "graphics/formats/safe_bitmap.h"

using namespace vn::layout;
using namespace vn::layout;

const TEnumInfo ImageSourceInfo{"TImageSource", {"isFile", "isOnePoint", "isTwain", "isPlugin"}};

namespace {
// Holds a flag true for one scope, so that the early returns of EnsureRenderCache clear it as
// well. It resets to false and not to the former value, so two guards on the same flag must not be
// nested.
struct TFlagGuard {
  bool& Flag;
  explicit TFlagGuard(bool& F) : Flag(F) { Flag = true; }
  ~TFlagGuard() { Flag = false; }
};
}  // namespace

VN_PUBLISHED(TLOImage) {
  p.Object("ImageData", &TLOImage::ImageData);
  p.Object("FramePicture", &TLOImage::FramePicture);
  p.Bool("AlphaFrame", &TLOImage::AlphaFrame, &TLOImage::SetAlphaFrame).Default(false);
  p.Integer("Angle", &TLOImage::Angle, &TLOImage::SetAngle);
  p.Enum(
      "ImageSource", [](const TLOImage& o) { return int(o.ImageSource()); },
      [](TLOImage& o, int v) { o.SetImageSource(TImageSource(v)); }, ImageSourceInfo);
  // Older streams carry the picture itself; read into the image data, never written.
  p.Object("Picture", [](const TLOImage& o) { return &o.GetPicture(); }).Stored(false);
}

TLOImage::TLOImage(TComponent* AOwner)
    : TLORectBase(AOwner),
      FImageData(std::make_unique<TImageData>()),
      FFramePicture(std::make_unique<TPictureEx>()),
      FRenderCache(std::make_unique<TPictureEx>()) {
  Listener()->Attach(FImageData->Broadcaster());
  Listener()->Attach(FFramePicture->Broadcaster());
}

TLOImage::~TLOImage() {
  // The body runs before the members are destroyed, so both broadcasters still exist when the
  // listener lets go of them.
  Listener()->Detach(FImageData->Broadcaster());
  Listener()->Detach(FFramePicture->Broadcaster());
}

bool TLOImage::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDOBlend>(this, iid, obj) || Offer<IDORotate>(this, iid, obj) ||
         TLORectBase::GetInterface(iid, obj);
}

// Merely asking for the picture sets the flag, even on a const object, which is why the field is
// mutable. Code that only wants the pixels goes through ImageData instead and leaves Loaded
// unaffected.
TPictureEx& TLOImage::GetPicture() const {
  FLegacyPictureRead = true;
  return FImageData->Picture();
}

void TLOImage::SetPicture(const TPicture* Value) {
  FLegacyPictureRead = true;
  FImageData->Picture().Assign(Value);
}

void TLOImage::SetAngle(int Value) {
  if (Value == FRotator.Angle()) return;
  FRotator.SetAngle(Value);
  // The cached pixels are already turned by the old angle and cannot be reused.
  DropRenderCache();
  Changed();
  Invalidate();
  UpdateBounds();
}

void TLOImage::SetAlphaFrame(bool Value) {
  if (Value == FAlphaFrame) return;
  FAlphaFrame = Value;
  Changed();
  Invalidate();
}

bool TLOImage::HasFrame() const { return !IsPictureEmpty(FFramePicture.get()); }

TSize TLOImage::GetPictureFitSize(const TPicture* Picture) { return PictureFitSize(*this, ObjectRect(), Picture); }

void TLOImage::FitToPicture() {
  // Worked out once before either setter runs, because the calculation starts from the object
  // rectangle that SetWidth changes.
  const TSize s = GetPictureFitSize(&FImageData->GetFilteredPicture());
  SetWidth(s.cx);
  SetHeight(s.cy);
}

void TLOImage::AssignTo(TPersistent* Dest) const {
  TLORectBase::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLOImage*>(Dest)) {
    d->SetImageData(FImageData.get());
    d->SetAngle(Angle());
    d->FImageSource = FImageSource;
    d->SetFramePicture(FFramePicture.get());
    d->SetAlphaFrame(FAlphaFrame);
  }
}

// The flag and the image source are combined only here, after streaming, so the order in which the
// two properties were read does not matter.
void TLOImage::Loaded() {
  TLORectBase::Loaded();
  // Clip art of older versions was drawn transparent on the clip-art colour.
  if (FLegacyPictureRead && FImageSource == isOnePoint) FImageData->SetTransparentColor(kClipArtTransparent);
}

void TLOImage::Notify(TObject* Sender, const GUID& Kind) {
  // Composing calls SetPictureTransparent on the stored frame, and a change reported from there
  // must not throw away the cache being built or mark the object as changed. FRendering filters
  // such reports out; the inherited handler still receives every notification.
  if (!FRendering && Kind == NK_Changed && !KeepRenderCache() &&
      (Sender == static_cast<TObject*>(FImageData.get()) ||
       Sender == static_cast<TObject*>(FFramePicture.get()))) {
    DropRenderCache();
    Changed();
    Invalidate();
  }
  TLORectBase::Notify(Sender, Kind);
}

// Keeps the rotation centre in the middle of the rectangle, so hit test, bounds and outline all
// turn about the same point.
void TLOImage::ObjectRectChanged() {
  const TPoint c = RectCenter(ObjectRect());
  Rotator().CX = c.X;
  Rotator().CY = c.Y;
}

void TLOImage::SetObjectRect(const TRect& Value) {
  // The normalised copy serves only the size comparison; the base class receives the value as
  // given. Going from 0,0,100,50 to 10,10,110,60 leaves 100 by 50, so the cache survives.
  TRect r = Value;
  NormalizeRect(r);
  // A pure move keeps the composition.
  if (RectWidth(r) != RectWidth(ObjectRect()) || RectHeight(r) != RectHeight(ObjectRect())) DropRenderCache();
  TLORectBase::SetObjectRect(Value);
}

bool TLOImage::HitTest(TPoint LogicalPoint) { return PtInRotatedRect(ObjectRect(), FRotator, LogicalPoint); }

void TLOImage::GetBoundsRect(TRect& Rect) { Rect = RotatedBounds(ObjectRect(), FRotator); }

void TLOImage::SetSize(int W, int H) {
  const TSize s = SizeThroughBounds(ObjectRect(), FRotator, W, H);
  SetWidth(s.cx);
  SetHeight(s.cy);
}

void TLOImage::DrawOutline(TCanvas* Canvas) { DrawRotatedOutline(*Canvas, ObjectRect(), FRotator); }

TRect TLOImage::PlainPictureRect() { return ObjectRect(); }

// Works at the filtered picture's own resolution, not at the object's size. Without a picture the
// bitmap stays empty, which EnsureRenderCache takes as nothing to cache.
void TLOImage::ComposeImage(TBitmap& Bitmap) {
  TPictureEx& filtered = FImageData->GetFilteredPicture();
  if (IsPictureEmpty(&filtered)) return;
  const TRect all{0, 0, filtered.Width(), filtered.Height()};
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(all.Right, all.Bottom);
  Bitmap.Canvas().StretchDraw(all, filtered.Graphic());
  // An alpha frame is left out of the colours because it acts only on the coverage, in PaintMask.
  // Any other frame is made transparent on the clip-art colour first, so the picture shows through
  // it.
  if (HasFrame() && !FAlphaFrame) {
    SetPictureTransparent(FFramePicture.get(), kClipArtTransparent, true);
    Bitmap.Canvas().StretchDraw(all, FFramePicture->Graphic());
  }
}

void TLOImage::ApplyFrameToMask(vn::Dib& Mask, const TRect& Rect) {
  if (!HasFrame() || IsRectEmpty(Rect)) return;
  const vn::Dib frame = GraphicPixels(*FFramePicture->Graphic());
  vn::Dib clear, holes;
  TMaskedImage::CreateMask(frame, clear, kClipArtTransparent);
  TMaskedImage::CreateMask(frame, holes, kFrameHoleColor);
  const int fw = frame.Width(), fh = frame.Height(), rw = RectWidth(Rect), rh = RectHeight(Rect);
  // The loops are clipped to the mask, but source positions are still counted from the unclipped
  // corner of Rect, so a rectangle reaching over the edge does not shift the frame.
  const int top = std::max(Rect.Top, 0), bottom = std::min(Rect.Bottom, Mask.Height());
  const int left = std::max(Rect.Left, 0), right = std::min(Rect.Right, Mask.Width());
  for (int y = top; y < bottom; ++y) {
    // Nearest-pixel scaling: with a frame 50 high and a rectangle 200 high, row 199 reads 199 * 50
    // / 200 = 49, the last frame row. The product is taken in 64 bits so that large sizes do not
    // overflow.
    const int sy = int(int64_t(y - Rect.Top) * fh / rh);
    for (int x = left; x < right; ++x) {
      const int sx = int(int64_t(x - Rect.Left) * fw / rw);
      // Opaque where the frame is; frame pixels of the hole colour are holes.
      Mask.SetPixel(x, y, (Mask.Pixel(x, y) & clear.Pixel(sx, sy)) | holes.Pixel(sx, sy));
    }
  }
}

void TLOImage::ComposeMask(vn::Dib& Mask, TSize Size) {
  Mask = vn::Dib();
  if (FImageData->IsTransparent())
    if (auto* s = dynamic_cast<TSafetyBitmap*>(FImageData->GetFilteredPicture().Graphic())) s->GetMask(Mask);
  // Covers both a picture that supplied no mask and a mask of another size, so the frame is always
  // laid over a mask with the composition's dimensions.
  if (Mask.Width() != Size.cx || Mask.Height() != Size.cy) Mask = vn::Dib(Size.cx, Size.cy, 1);
  if (!FAlphaFrame) ApplyFrameToMask(Mask, {0, 0, Size.cx, Size.cy});
}

// A graphic already in the cache is taken as valid without further checks. Every early return
// before the composition is stored leaves the cache empty, and both callers test for that.
void TLOImage::EnsureRenderCache() {
  if (FRenderCache->Graphic() || FImageData->IsEmpty()) return;
  TFlagGuard rendering(FRendering);
  auto composed = std::make_unique<TSafetyBitmap>();
  ComposeImage(*composed);
  if (composed->Empty()) return;
  vn::Dib mask;
  ComposeMask(mask, {composed->Width(), composed->Height()});
  composed->SetTransparent(true);
  composed->SetMask(mask);
  if (Angle() == 0) {
    FRenderCache->SetGraphicOwned(std::move(composed));
    return;
  }
  // The object's aspect at the picture's resolution, turned; outside the
  // turned rectangle is transparent.
  const TRect s = FitRect(ObjectRect(), {0, 0, composed->Width(), composed->Height()});
  const TSize size = LimitRenderSize(RectWidth(s), RectHeight(s));
  auto turned = std::make_unique<TSafetyBitmap>();
  RotateGraphic(*composed, *turned, Angle(), {size.cx, size.cy});
  if (turned->Empty()) return;
  FRenderCache->SetGraphicOwned(std::move(turned));
}

void TLOImage::Paint() {
  if (FImageData->IsEmpty()) return;
  TCanvas* canvas = GetCanvas();
  // Neither turning nor framing is needed here, so the picture is drawn directly and no
  // composition is built.
  if (Angle() == 0 && !HasFrame()) {
    canvas->StretchDraw(PlainPictureRect(), FImageData->GetFilteredPicture().Graphic());
    return;
  }
  EnsureRenderCache();
  if (!FRenderCache->Graphic()) return;
  TRect bounds;
  GetBoundsRect(bounds);
  // The turned bitmap includes the transparent corners around the picture, so it fills the bounds
  // and not the object rectangle.
  canvas->StretchDraw(bounds, FRenderCache->Graphic());
}

// An alpha frame needs the blend route even at a ratio of 100, since Paint leaves it out and only
// PaintMask applies it.
bool TLOImage::NeedsBlendPaint() {
  if (FImageData->IsEmpty()) return false;
  return BlendRatio() != 100 || BlendShade() || FrameIsAlpha();
}

void TLOImage::PaintMask(TBitmap* Mask) {
  if (FImageData->IsEmpty()) return;
  TCanvas& canvas = Mask->Canvas();
  // Stricter than the shortcut in Paint: a transparent picture can be drawn directly, but its
  // coverage is not a full rectangle and has to come from the cached mask.
  if (Angle() == 0 && !HasFrame() && !FImageData->IsTransparent()) {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect(PlainPictureRect());
    return;
  }
  EnsureRenderCache();
  auto* cache = dynamic_cast<TSafetyBitmap*>(FRenderCache->Graphic());
  if (!cache) return;
  vn::Dib mask;
  cache->GetMask(mask);
  TRect bounds;
  GetBoundsRect(bounds);
  // The cached mask has white for transparent while the coverage has white for opaque, hence the
  // conversion. This copy must come before the frame's greys are combined with it.
  StretchPixels(canvas, bounds, CoverageOfMask(mask), SRCCOPY);
  if (!FrameIsAlpha()) return;
  // The frame's grey levels limit the coverage: dark is transparent.
  TPictureEx& filtered = FImageData->GetFilteredPicture();
  // Repeats the size calculation of EnsureRenderCache, so the frame is turned at the same
  // proportions as the picture and lines up with it in the same bounds.
  const TRect s = FitRect(ObjectRect(), {0, 0, filtered.Width(), filtered.Height()});
  const TSize size = LimitRenderSize(RectWidth(s), RectHeight(s));
  TBitmap frame, turned;
  frame.SetHandle(std::make_shared<vn::Dib>(GraphicPixels(*FFramePicture->Graphic())));
  // White outside the turned frame leaves the coverage there unchanged under the AND below.
  RotateBitmap(frame, turned, Angle(), {size.cx, size.cy}, clWhite);
  if (turned.Empty()) return;
  const std::vector<RGBQUAD> greys = vn::GreyColorTable();
  // The AND keeps uncovered pixels at 0 and lets the frame decide elsewhere: 255 with grey 128
  // gives 128.
  StretchPixels(canvas, bounds, turned.Image().Converted(8, &greys), SRCAND);
}

VN_PUBLISHED(TLOImageV3) {
  p.Integer("SelectNo", &TLOImageV3::SelectNo, &TLOImageV3::SetSelectNo);
  p.Integer("FrameNo", &TLOImageV3::FrameNo, &TLOImageV3::SetFrameNo);
}

void TLOImageV3::AssignTo(TPersistent* Dest) const {
  TLOImage::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLOImageV3*>(Dest)) {
    d->FSelectNo = FSelectNo;
    d->FFrameNo = FFrameNo;
  }
}

bool IsOneColorFigure(TLOImageV3* Image) {
  // Needed before the division: (0 - 1) / 1000 truncates to 0 and would pass as range 0. Numbers 1
  // to 1000 give range 0, and 4001 to 5000 give range 4.
  if (Image->SelectNo() <= 0) return false;
  const int range = (Image->SelectNo() - 1) / 1000;
  if (range != 0 && range != 4) return false;
  TImageData& data = Image->ImageData();
  TPicture* picture = &data.Picture();
  return data.IsTransparent() && !data.ClipFilter().IsActive(picture) && !data.BlurFilter().IsActive(picture) &&
         !data.LightFilter().IsActive(picture) && !data.MonotoneFilter().IsActive(picture);
}

void ConvertImageToAlphaMask(TLOImageV3* Image, TLOAlphaMask* Mask) {
  // Assign comes first so that the explicit settings below win over whatever it brings across.
  Mask->Assign(Image);
  TImageData& data = Image->ImageData();
  if (!data.IsEmpty()) {
    const vn::Dib pixels = GraphicPixels(*data.Picture().Graphic());
    // Without a transparent colour the comparison value has all 32 bits set, which no plain RGB
    // colour has, so the very first pixel becomes the figure colour.
    const COLORREF clear = data.TransparentColor() == clNone ? COLORREF(-1) : ColorToRGB(data.TransparentColor());
    // The first pixel, row by row, that is not the transparent colour.
    COLORREF figure = pixels.PixelColor(0, 0);
    // Ends both loops at the first hit. If every pixel has the transparent colour, the figure
    // colour stays that of the top left pixel.
    bool found = false;
    for (int y = 0; y < pixels.Height() && !found; ++y)
      for (int x = 0; x < pixels.Width() && !found; ++x)
        if (pixels.PixelColor(x, y) != clear) {
          figure = pixels.PixelColor(x, y);
          found = true;
        }
    Mask->FillColor().SetColor(TColor(figure));
    Mask->FillColor().SetKind(cskSolid);
    // Only exact matches of the figure colour are set to 255; a pixel of any third colour is not
    // set.
    vn::Dib grey(pixels.Width(), pixels.Height(), 8);
    for (int y = 0; y < pixels.Height(); ++y)
      for (int x = 0; x < pixels.Width(); ++x)
        if (pixels.PixelColor(x, y) == figure) grey.SetPixel(x, y, 255);
    auto b = std::make_unique<TSafetyBitmap>();
    b->SetHandle(std::make_shared<vn::Dib>(std::move(grey)));
    TPicture picture;
    picture.SetGraphicOwned(std::move(b));
    Mask->SetPicture(&picture);
  }
  Mask->SetBlendRatio(100);
  const TRect r = Image->ObjectRect();
  Mask->SetObjectRect(r);
  Mask->SetAngle(Image->Angle());
  Mask->SetVisible(true);
  Mask->SetEnabled(true);
}
