#include "platform/gdi/graphic.h"

#include "platform/gdi/graphics_errors.h"
#include "platform/rtl/streams.h"

namespace vn {
namespace {
BitmapCodec& Codec() {
  static BitmapCodec codec;
  return codec;
}
}  // namespace
void SetBitmapCodec(BitmapCodec codec) { Codec() = std::move(codec); }
}  // namespace vn

VN_PUBLISHED(TGraphic) {}

void TGraphic::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed(this);
}

void TGraphic::Changed(TObject*) {
  FModified = true;
  if (FOnChange) FOnChange(this);
}

void TGraphic::LoadFromFile(const AnsiString& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const AnsiString& fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

void TGraphic::LoadFromClipboardFormat(uint16_t, const void*, size_t) {
  throw EInvalidGraphic("Unsupported clipboard format");
}

bool TGraphic::Equals(const TGraphic* other) const {
  if (!other) return Empty();
  if (&other->ClassType() != &ClassType()) return false;
  if (Empty() || other->Empty()) return Empty() == other->Empty();
  TMemoryStream a, b;
  SaveToStream(a);
  other->SaveToStream(b);
  return a.Size() == b.Size() &&
         std::equal(static_cast<const uint8_t*>(a.Memory()), static_cast<const uint8_t*>(a.Memory()) + a.Size(),
                    static_cast<const uint8_t*>(b.Memory()));
}

// The bitmap's canvas: a memory context with the bitmap's pixels selected.
class TBitmap::TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap& owner) : FOwner(owner) {}
  ~TBitmapCanvas() override { SetHandle(nullptr); }
  void Changing() override {
    FOwner.Unshare();
    TCanvas::Changing();
  }
  void Changed() override {
    TCanvas::Changed();
    FOwner.Changed(&FOwner);
  }
  // After the bitmap took other pixels.
  void Reselect() {
    if (FDC) SelectObject(FDC.get(), FOwner.FImage);
  }

 protected:
  void CreateHandle() override {
    FDC = CreateCompatibleDC(nullptr);
    SelectObject(FDC.get(), FOwner.FImage);
    SetHandle(FDC.get());
  }

 private:
  TBitmap& FOwner;
  std::unique_ptr<vn::DeviceContext> FDC;
};

VN_PUBLISHED(TBitmap) {}

TBitmap::TBitmap() : FImage(std::make_shared<vn::Dib>(0, 0, 32)), FShare(std::make_shared<char>()) {}
TBitmap::~TBitmap() = default;

void TBitmap::NewImage(std::shared_ptr<vn::Dib> image, bool deviceFormat, std::shared_ptr<const void> share) {
  FImage = std::move(image);
  FShare = share ? std::move(share) : std::make_shared<char>();
  FDeviceFormat = deviceFormat;
  if (FCanvas) FCanvas->Reselect();
}

void TBitmap::Unshare() {
  if (FShare.use_count() > 1) NewImage(std::make_shared<vn::Dib>(*FImage), FDeviceFormat);
}

void TBitmap::Assign(const TPersistent* source) {
  if (!source) {
    NewImage(std::make_shared<vn::Dib>(0, 0, 32), true);
    Changed(this);
    return;
  }
  if (auto* other = dynamic_cast<const TBitmap*>(source)) {
    if (other == this) return;
    NewImage(other->FImage, other->FDeviceFormat, other->FShare);  // shared until one of them changes
    FTransparentColor = other->FTransparentColor;
    FTransparentMode = other->FTransparentMode;
    SetTransparent(other->Transparent());
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

void TBitmap::SetSize(int width, int height) {
  if (width == Width() && height == Height()) return;
  auto image = std::make_shared<vn::Dib>(width, height, FImage->BitCount(), FImage->TopDown());
  image->SetColorTable(FImage->ColorTable());
  image->SetMasks(FImage->RedMask(), FImage->GreenMask(), FImage->BlueMask());
  image->Fill(image->ColorToValue(0xFFFFFF));
  for (int y = 0; y < std::min(height, Height()); ++y)
    for (int x = 0; x < std::min(width, Width()); ++x) image->SetPixel(x, y, FImage->Pixel(x, y));
  NewImage(std::move(image), FDeviceFormat);
  Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  const int bits = Value == pfDevice ? 32 : vn::BitCountOf(Value);
  if (bits == 0) throw EInvalidGraphicOperation("Invalid pixel format");
  if (Value == PixelFormat()) return;
  NewImage(std::make_shared<vn::Dib>(FImage->Converted(bits)), Value == pfDevice);
  Changed(this);
}

void TBitmap::SetMonochrome(bool Value) {
  if (Value != Monochrome()) SetPixelFormat(Value ? pf1bit : pfDevice);
}

HPALETTE TBitmap::Palette() const {
  if (FImage->BitCount() > 8) return nullptr;
  std::vector<PALETTEENTRY> entries;
  for (const RGBQUAD& q : FImage->ColorTable()) entries.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
  return CreatePalette(entries);
}

void TBitmap::SetPalette(HPALETTE Value) {
  if (!Value || FImage->BitCount() > 8) return;
  Unshare();
  std::vector<RGBQUAD> table;
  for (const PALETTEENTRY& e : Value->Entries) table.push_back({e.peBlue, e.peGreen, e.peRed, 0});
  FImage->SetColorTable(std::move(table));
  Changed(this);
}

uint8_t* TBitmap::ScanLine(int y) {
  Unshare();
  return FImage->ScanLine(y);
}

HBITMAP TBitmap::Handle() {
  Unshare();
  return FImage;
}

void TBitmap::SetHandle(HBITMAP Value) {
  NewImage(Value ? std::move(Value) : std::make_shared<vn::Dib>(0, 0, 32), false);
  Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
  HBITMAP out = FImage;
  NewImage(std::make_shared<vn::Dib>(0, 0, 32), true);
  return out;
}

TCanvas& TBitmap::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(*this);
  return *FCanvas;
}

TColor TBitmap::TransparentColor() {
  if (FTransparentColor == clDefault || FTransparentMode == tmAuto) {
    // The bottom-left pixel, palette-relative, as the framework does.
    if (Empty()) return clDefault;
    return TColor(FImage->PixelColor(0, Height() - 1)) | clPaletteRelative;
  }
  return FTransparentColor;
}

void TBitmap::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  FTransparentColor = Value;
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  if (Value == tmAuto)
    SetTransparentColor(clDefault);
  else
    SetTransparentColor(TransparentColor());
}

void TBitmap::Draw(TCanvas& canvas, const TRect& r) {
  if (Empty()) return;
  HDC dc = canvas.Handle();
  if (!Transparent()) {
    // Through the own context, so that a mono bitmap draws in the target's colours.
    StretchBlt(dc, r.Left, r.Top, r.Width(), r.Height(), Canvas().Handle(), 0, 0, Width(), Height(),
               canvas.CopyMode());
    return;
  }
  // Transparent: clear the opaque places with a mask, then merge the picture
  // in whose transparent pixels are black.
  const COLORREF key = ColorToRGB(TransparentColor());
  const vn::Dib& image = *FImage;
  vn::Dib mask(Width(), Height(), 1), picture = image.Converted(32);
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x)
      if (image.PixelColor(x, y) == key) {
        mask.SetPixel(x, y, 1);
        picture.SetPixel(x, y, 0);
      }
  StretchDIBits(dc, r.Left, r.Top, r.Width(), r.Height(), 0, 0, Width(), Height(), mask, SRCAND);
  StretchDIBits(dc, r.Left, r.Top, r.Width(), r.Height(), 0, 0, Width(), Height(), picture, SRCPAINT);
}

void TBitmap::LoadFromStream(TStream& stream) {
  if (!vn::Codec().Read) throw EInvalidGraphic("No bitmap reader");
  NewImage(std::make_shared<vn::Dib>(vn::Codec().Read(stream)), false);
  Changed(this);
}

void TBitmap::SaveToStream(TStream& stream) const {
  if (!vn::Codec().Write) throw EInvalidGraphic("No bitmap writer");
  vn::Codec().Write(*FImage, stream);
}

bool TBitmap::Equals(const TGraphic* other) const {
  auto* b = dynamic_cast<const TBitmap*>(other);
  if (!b) return TGraphic::Equals(other);
  return SharesImageWith(*b) || *FImage == *b->FImage;
}

VN_PUBLISHED(TPicture) {}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (FOnChange) FOnChange(this);
}

void TPicture::SetGraphicOwned(std::unique_ptr<TGraphic> Value) {
  FGraphic = std::move(Value);
  if (FGraphic) FGraphic->SetOnChange([this](TObject*) { Changed(); });
  Changed();
}

void TPicture::SetGraphic(const TGraphic* Value) {
  if (!Value) {
    SetGraphicOwned(nullptr);
    return;
  }
  std::unique_ptr<TGraphic> copy(dynamic_cast<TGraphic*>(Value->ClassType().Create()));
  if (!copy) throw EInvalidGraphic("Cannot copy " + Value->ClassName());
  copy->Assign(Value);
  SetGraphicOwned(std::move(copy));
}

TBitmap& TPicture::Bitmap() {
  if (!dynamic_cast<TBitmap*>(FGraphic.get())) SetGraphicOwned(std::make_unique<TBitmap>());
  return static_cast<TBitmap&>(*FGraphic);
}

void TPicture::Assign(const TPersistent* source) {
  if (!source)
    SetGraphic(nullptr);
  else if (auto* picture = dynamic_cast<const TPicture*>(source))
    SetGraphic(picture->Graphic());
  else if (auto* graphic = dynamic_cast<const TGraphic*>(source))
    SetGraphic(graphic);
  else
    TPersistent::Assign(source);
}

void TPicture::AssignTo(TPersistent* dest) const {
  if (auto* graphic = dynamic_cast<TGraphic*>(dest)) {
    graphic->Assign(FGraphic.get());
    return;
  }
  TPersistent::AssignTo(dest);
}
