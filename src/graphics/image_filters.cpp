#include "graphics/image_filters.h"

#include "graphics/formats/metafile_canvas.h"

#include "graphics/formats/jpeg_image.h"
#include "graphics/picture_ex.h"
#include "graphics/formats/safe_bitmap.h"
#include "graphics/formats/stored_pictures.h"
#include "platform/classes/filer.h"
#include "platform/gdi/picture_budget.h"

VN_PUBLISHED(TImageFilter) {}
VN_PUBLISHED(TClipFilter) {}
VN_PUBLISHED(TGREFilter) {}
VN_PUBLISHED(TBlurFilter) {
  p.Integer("BlurCount", &TBlurFilter::BlurCount, &TBlurFilter::SetBlurCount).Default(0);
}
VN_PUBLISHED(TLightFilter) {
  p.Integer("Brightness", &TLightFilter::Brightness, &TLightFilter::SetBrightness).Default(0);
  p.Integer("Contrast", &TLightFilter::Contrast, &TLightFilter::SetContrast).Default(0);
}
VN_PUBLISHED(TMonotoneFilter) {
  p.Integer("RefColor", &TMonotoneFilter::RefColor, &TMonotoneFilter::SetRefColor).Default(clNone);
}

TImageFilter::TImageFilter() : FNotifier(std::make_unique<TChangeNotify>(this)) {}
TImageFilter::~TImageFilter() = default;

void TImageFilter::Assign(const TPersistent* Source) {
  FNotifier->BeginUpdate();
  try {
    TPersistent::Assign(Source);
  } catch (...) {
    FNotifier->EndUpdate();
    throw;
  }
  FNotifier->EndUpdate();
}

// ---- crop ----

void TClipFilter::SetClipRect(const TRect& Value) {
  if (Value == FClipRect) return;
  FClipRect = Value;
  Changed();
}

void TClipFilter::AssignTo(TPersistent* Dest) const {
  if (auto* c = dynamic_cast<TClipFilter*>(Dest)) c->SetClipRect(FClipRect);
}

void TClipFilter::DefineProperties(TFiler& Filer) {
  Filer.DefineProperty(
      "ClipRect",
      [this](TReader& r) {
        r.ReadListBegin();
        TRect v;
        v.Left = r.ReadInteger();
        v.Top = r.ReadInteger();
        v.Right = r.ReadInteger();
        v.Bottom = r.ReadInteger();
        r.ReadListEnd();
        FClipRect = v;  // read without a notification
      },
      [this](TWriter& w) {
        w.WriteListBegin();
        w.WriteInteger(FClipRect.Left);
        w.WriteInteger(FClipRect.Top);
        w.WriteInteger(FClipRect.Right);
        w.WriteInteger(FClipRect.Bottom);
        w.WriteListEnd();
      },
      !IsRectEmpty(FClipRect));
}

void TClipFilter::Apply(TPicture* Source, TPicture* Dest, TRect& ResultRect) {
  ResultRect = TRect{0, 0, Source->Width(), Source->Height()};
  const TRect c = IsRectEmpty(FClipRect) ? ResultRect : FClipRect;
  TGraphic* g = Source->Graphic();
  const bool toBitmap = Transparent || !(FClipRect == ResultRect);
  if (!toBitmap || !g || IsRectEmpty(c)) {
    Dest->Assign(Source);
    ResultRect = TRect{0, 0, Dest->Width(), Dest->Height()};
    return;
  }
  if (dynamic_cast<TMetafile*>(g)) {
    // A metafile's crop stays a metafile: its records clipped and moved.
    auto out = std::make_unique<TMetafile>();
    out->SetWidth(c.Width());
    out->SetHeight(c.Height());
    {
      TMetafileCanvas canvas(out.get(), nullptr);
      IntersectClipRect(canvas.Handle(), 0, 0, c.Width(), c.Height());
      canvas.StretchDraw(TRect{-c.Left, -c.Top, Source->Width() - c.Left, Source->Height() - c.Top}, g);
    }
    Dest->SetGraphicOwned(std::move(out));
    ResultRect = TRect{0, 0, Dest->Width(), Dest->Height()};
    return;
  }
  // The clip comes from the document: it may not make a picture larger
  // than any decoder would.
  vn::CheckPictureBudget(c.Width(), c.Height());
  auto out = std::make_unique<TSafetyBitmap>();
  if (auto* b = dynamic_cast<TBitmap*>(g); b && !b->Empty()) {
    out->SetPixelFormat(b->PixelFormat() == pfDevice ? pf24bit : b->PixelFormat());
    if (b->Image().BitCount() <= 8) {
      vn::Dib d(1, 1, b->Image().BitCount());
      d.SetColorTable(b->Image().ColorTable());
      out->SetHandle(std::make_shared<vn::Dib>(std::move(d)));
    }
  } else {
    out->SetPixelFormat(pf24bit);
  }
  out->SetSize(c.Width(), c.Height());
  out->Canvas().Brush().SetColor(BackColor);
  out->Canvas().FillRect(TRect{0, 0, c.Width(), c.Height()});
  out->Canvas().Brush().SetColor(clWhite);
  out->Canvas().StretchDraw(TRect{-c.Left, -c.Top, Source->Width() - c.Left, Source->Height() - c.Top}, g);
  Dest->SetGraphicOwned(std::move(out));
  ResultRect = TRect{0, 0, Dest->Width(), Dest->Height()};
}

bool TClipFilter::IsActive(TPicture* Picture) {
  if (IsRectEmpty(FClipRect)) return false;
  if (!(FClipRect == TRect{0, 0, Picture->Width(), Picture->Height()})) return true;
  return Transparent && !dynamic_cast<TSafetyBitmap*>(Picture->Graphic());
}

// ---- pixel effects ----

bool TGREFilter::IsApplicable(TPicture* Picture) {
  TGraphic* g = Picture ? Picture->Graphic() : nullptr;
  return dynamic_cast<TBitmap*>(g) || dynamic_cast<TJPEGImage*>(g);
}

void TGREFilter::Apply(TPicture* Source, TPicture* Dest, TRect& ResultRect) {
  std::unique_ptr<TGREffector> e = CreateEffector();
  if (!e) {
    Dest->Assign(Source);
  } else {
    TSafetyBitmap s, d;
    TGraphic* g = Source->Graphic();
    if (auto* j = dynamic_cast<TJPEGImage*>(g))
      s.Assign(&j->Bitmap());
    else
      s.Assign(g);
    s.SetPixelFormat(pf24bit);
    e->Source = &s;
    e->Dest = &d;
    e->Rect = TRect{0, 0, s.Width(), s.Height()};
    e->Execute();
    Dest->SetGraphic(&d);
  }
  ResultRect = TRect{0, 0, Dest->Width(), Dest->Height()};
}

void TBlurFilter::SetBlurCount(int Value) {
  if (Value == FBlurCount) return;
  FBlurCount = Value;
  Changed();
}

std::unique_ptr<TGREffector> TBlurFilter::CreateEffector() {
  if (FBlurCount > 0) {
    auto e = std::make_unique<TGREffectBlur>();
    e->BlurCount = FBlurCount;
    return e;
  }
  if (FBlurCount < 0) {
    auto e = std::make_unique<TGREffectUnsharpMask>();
    e->Strength = -static_cast<long double>(FBlurCount);
    return e;
  }
  return nullptr;
}

void TBlurFilter::AssignTo(TPersistent* Dest) const {
  if (auto* f = dynamic_cast<TBlurFilter*>(Dest)) f->SetBlurCount(FBlurCount);
}

void TLightFilter::SetBrightness(int Value) {
  if (Value == FBrightness) return;
  FBrightness = Value;
  Changed();
}

void TLightFilter::SetContrast(int Value) {
  if (Value == FContrast) return;
  FContrast = Value;
  Changed();
}

std::unique_ptr<TGREffector> TLightFilter::CreateEffector() {
  if (FBrightness == 0 && FContrast == 0) return nullptr;
  auto e = std::make_unique<TGREffectBrightnessContrast>();
  e->Brightness = FBrightness;
  e->Contrast = FContrast;
  return e;
}

void TLightFilter::AssignTo(TPersistent* Dest) const {
  if (auto* f = dynamic_cast<TLightFilter*>(Dest)) {
    f->SetBrightness(FBrightness);
    f->SetContrast(FContrast);
  }
}

void TMonotoneFilter::SetRefColor(TColor Value) {
  if (Value == FRefColor) return;
  FRefColor = Value;
  Changed();
}

std::unique_ptr<TGREffector> TMonotoneFilter::CreateEffector() {
  if (FRefColor == clNone) return nullptr;
  auto e = std::make_unique<TGREffectMonoTone>();
  e->RefColor = FRefColor;
  return e;
}

void TMonotoneFilter::AssignTo(TPersistent* Dest) const {
  if (auto* f = dynamic_cast<TMonotoneFilter*>(Dest)) f->SetRefColor(FRefColor);
}
