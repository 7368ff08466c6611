#include "graphics/image_data.h"

#include "base/geometry_utils.h"
#include "base/picture_utils.h"

VN_PUBLISHED(TImageData) {
  p.Object("Picture", &TImageData::Picture);
  p.Object("ClipFilter", &TImageData::ClipFilter);
  p.Object("BlurFilter", &TImageData::BlurFilter);
  p.Object("LightFilter", &TImageData::LightFilter);
  p.Object("MonotoneFilter", &TImageData::MonotoneFilter);
  p.Integer("TransparentColor", &TImageData::TransparentColor, &TImageData::SetTransparentColor).Default(clNone);
}

TImageData::TImageData()
    : FPicture(std::make_unique<TPictureEx>()),
      FFiltered(std::make_unique<TPictureEx>()),
      FNotifier(std::make_unique<TChangeNotify>(this)),
      FClipFilter(std::make_unique<TClipFilter>()),
      FBlurFilter(std::make_unique<TBlurFilter>()),
      FLightFilter(std::make_unique<TLightFilter>()),
      FMonotoneFilter(std::make_unique<TMonotoneFilter>()),
      FListener(std::make_unique<TListener>([this](TObject* s, const GUID& k) { PartChanged(s, k); })) {
  FListener->Attach(FClipFilter->Broadcaster());
  FListener->Attach(FBlurFilter->Broadcaster());
  FListener->Attach(FLightFilter->Broadcaster());
  FListener->Attach(FMonotoneFilter->Broadcaster());
  FListener->Attach(FPicture->Broadcaster());
}

TImageData::~TImageData() { FListener.reset(); }

void TImageData::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  FTransparentColor = Value;
  FFiltered->SetGraphic(nullptr);
  FNotifier->Changed();
}

bool TImageData::IsRaster() const {
  TGraphic* g = FPicture->Graphic();
  return dynamic_cast<TBitmap*>(g) || dynamic_cast<TJPEGImage*>(g);
}

bool TImageData::IsTransparent() const { return IsRaster() && FTransparentColor != clNone; }

bool TImageData::IsEmpty() const { return IsPictureEmpty(FPicture.get()); }

void TImageData::Clear() { FPicture->SetGraphic(nullptr); }

void TImageData::ResetClipRect(int W, int H) {
  const TRect r{0, 0, FPicture->Width(), FPicture->Height()};
  if (W == 0 || IsEmpty())
    FClipFilter->SetClipRect(r);
  else
    FClipFilter->SetClipRect(FitRect(TRect{0, 0, W, H}, r));
}

void TImageData::PartChanged(TObject* Sender, const GUID& Kind) {
  if (Kind != NK_Changed) return;
  FNotifier->BeginUpdate();
  try {
    if (Sender == FPicture.get()) {
      const int w = FPicture->Width(), h = FPicture->Height();
      if (w != FLastWidth && h != FLastHeight) {
        ResetClipRect(0, 0);
        FNotifier->Broadcast(this, NK_ImageSizeChanged);
      }
      FLastWidth = w;
      FLastHeight = h;
      if (auto* j = dynamic_cast<TJPEGImage*>(FPicture->Graphic())) j->DIBNeeded();
      FNotifier->Broadcast(this, NK_PictureChanged);
    } else if (Sender == FClipFilter.get() && IsRectEmpty(FClipFilter->ClipRect())) {
      ResetClipRect(0, 0);
    }
    FFiltered->SetGraphic(nullptr);
    FNotifier->Changed();
  } catch (...) {
    FNotifier->EndUpdate();
    throw;
  }
  FNotifier->EndUpdate();
}

TPictureEx& TImageData::GetFilteredPicture() {
  if (IsPictureEmpty(FPicture.get()) || !IsPictureEmpty(FFiltered.get())) return *FFiltered;
  TPictureEx p;
  vn::Dib mask;
  p.Assign(FPicture.get());
  if (auto* b = dynamic_cast<TBitmap*>(p.Graphic()); b && !dynamic_cast<TSafetyBitmap*>(b)) {
    auto copy = std::make_unique<TSafetyBitmap>();
    copy->Assign(b);
    p.SetGraphicOwned(std::move(copy));
  }
  const bool transparent = IsTransparent();
  TRect result;
  FClipFilter->BackColor = transparent ? FTransparentColor : clWhite;
  FClipFilter->Transparent = transparent;
  FClipFilter->Apply(&p, FFiltered.get(), result);
  p.Assign(FFiltered.get());
  if (transparent) {
    SetPictureTransparent(&p, FTransparentColor, true);
    if (auto* s = dynamic_cast<TSafetyBitmap*>(p.Graphic())) s->GetMask(mask);
  }
  if (FBlurFilter->IsApplicable(&p)) FBlurFilter->Apply(&p, FFiltered.get(), result);
  p.Assign(FFiltered.get());
  if (FMonotoneFilter->IsApplicable(&p)) FMonotoneFilter->Apply(&p, FFiltered.get(), result);
  p.Assign(FFiltered.get());
  if (FLightFilter->IsApplicable(&p)) FLightFilter->Apply(&p, FFiltered.get(), result);
  if (!mask.Empty()) {
    // The transparent area is the one found before the effects.
    SetPictureTransparent(FFiltered.get(), FTransparentColor, true);
    if (auto* s = dynamic_cast<TSafetyBitmap*>(FFiltered->Graphic())) s->SetMask(mask);
  }
  return *FFiltered;
}

void TImageData::AssignTo(TPersistent* Dest) const {
  auto* d = dynamic_cast<TImageData*>(Dest);
  if (!d) {
    TPersistent::AssignTo(Dest);
    return;
  }
  d->FNotifier->BeginUpdate();
  try {
    d->SetPicture(FPicture.get());
    d->FClipFilter->Assign(FClipFilter.get());
    d->FBlurFilter->Assign(FBlurFilter.get());
    d->FLightFilter->Assign(FLightFilter.get());
    d->FMonotoneFilter->Assign(FMonotoneFilter.get());
    d->SetTransparentColor(FTransparentColor);
    d->FFiltered->Assign(FFiltered.get());
  } catch (...) {
    d->FNotifier->EndUpdate();
    throw;
  }
  d->FNotifier->EndUpdate();
}
