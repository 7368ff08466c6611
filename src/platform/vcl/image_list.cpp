/*
 * Keeps equally sized pictures as 32-bit cells and draws them onto canvases. Each add goes through
 * Cut, which slices a strip and settles transparency once, as alpha 0 or 255; the add methods
 * differ only in the test they hand it. Draw turns that alpha back into a mask and a picture, and
 * GetBitmap relies on Draw. Changes to the stored pictures are reported through Change.
 */
#include "platform/vcl/image_list.h"

#include <algorithm>

#include "platform/gdi/graphic.h"

VN_PUBLISHED(TCustomImageList) {
  p.Integer("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16);
  p.Integer("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16);
}

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}
TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::Change() {
  if (FOnChange) FOnChange(this);
}

void TCustomImageList::SetWidth(int Value) {
  // The lower bound of 1 also protects Cut, which divides by the width. The size must be set
  // before pictures are added, because a new size drops them; OnChange fires only if there were
  // some.
  Value = std::clamp(Value, 1, 1024);
  if (Value == FWidth) return;
  FWidth = Value;
  Clear();
}

void TCustomImageList::SetHeight(int Value) {
  Value = std::clamp(Value, 1, 1024);
  if (Value == FHeight) return;
  FHeight = Value;
  Clear();
}

namespace {
// Cuts image into list-sized cells; transparent(x, y) says which pixels go.
template <class F>
int Cut(std::vector<vn::Dib>& out, int w, int h, const vn::Dib& image, F transparent) {
  if (image.Empty()) return -1;
  const int first = static_cast<int>(out.size());
  // Only whole cells count once the image is at least one cell wide: 50 pixels at width 16 give 3
  // pictures and the last 2 columns are dropped. A narrower image still gives one.
  const int n = std::max(1, image.Width() / w);
  for (int k = 0; k < n; ++k) {
    vn::Dib cell(w, h, 32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int sx = k * w + x;
        if (sx >= image.Width() || y >= image.Height()) continue;
        const COLORREF c = image.PixelColor(sx, y);
        // The test gets strip coordinates, not cell coordinates, so a mask lines up with the whole
        // strip.
        const uint32_t alpha = transparent(sx, y, c) ? 0u : 0xFF000000u;
        // COLORREF holds red in its low byte while the cell holds blue there, so the channels are
        // swapped: opaque red 0x0000FF is stored as 0xFFFF0000.
        cell.SetPixel(x, y, alpha | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
      }
    out.push_back(std::move(cell));
  }
  return first;
}
}  // namespace

int TCustomImageList::Add(const TBitmap* image, const TBitmap* mask) {
  if (!image || image->Empty()) return -1;
  const vn::Dib& img = image->Image();
  const vn::Dib* m = mask && !mask->Empty() ? &mask->Image() : nullptr;
  const int first = Cut(FImages, FWidth, FHeight, img, [&](int x, int y, COLORREF) {
    // Pixels beyond the edge of a smaller mask count as opaque.
    return m && x < m->Width() && y < m->Height() && (m->PixelColor(x, y) & 0xFFFFFF) == 0xFFFFFF;
  });
  Change();
  return first;
}

int TCustomImageList::AddMasked(const TBitmap* image, TColor maskColor) {
  if (!image || image->Empty()) return -1;
  const COLORREF key = ColorToRGB(maskColor);
  const int first =
      Cut(FImages, FWidth, FHeight, image->Image(), [&](int, int, COLORREF c) { return (c & 0xFFFFFF) == key; });
  Change();
  return first;
}

int TCustomImageList::AddStrip(const TBitmap* image) {
  if (!image || image->Empty()) return -1;
  // The one corner pixel sets the transparent colour for every picture cut from the strip, not
  // just the first.
  return AddMasked(image, TColor(image->Image().PixelColor(0, 0) & 0xFFFFFF));
}

// Later pictures move down by one, so indexes held elsewhere must be adjusted. A bad index throws
// here, whereas Image returns null and Draw does nothing.
void TCustomImageList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EListError("Image index out of bounds (" + std::to_string(index) + ")");
  FImages.erase(FImages.begin() + index);
  Change();
}

void TCustomImageList::Clear() {
  if (FImages.empty()) return;
  FImages.clear();
  Change();
}

const vn::Dib* TCustomImageList::Image(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &FImages[static_cast<size_t>(index)];
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const {
  const vn::Dib* img = Image(index);
  if (!canvas || !img) return;
  // A mask clears the opaque places, then the picture (black where
  // transparent) is merged in; both through the canvas's mapping, so the
  // picture keeps its place and size at any scale.
  vn::Dib mask(img->Width(), img->Height(), 1), picture(img->Width(), img->Height(), 32);
  for (int j = 0; j < img->Height(); ++j)
    for (int i = 0; i < img->Width(); ++i) {
      const uint32_t p = img->Pixel(i, j);
      if (!(p >> 24)) {
        mask.SetPixel(i, j, 1);
        continue;
      }
      uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (!enabled) {
        // Grey, lightened towards the face colour.
        const uint32_t grey = (r * 30 + g * 59 + b * 11) / 100;
        // The grey lands between 128 and 255. Pure red gives 255 * 30 / 100 = 76, then 128 + 38 =
        // 166.
        r = g = b = 128 + grey / 2;
      }
      picture.SetPixel(i, j, (r << 16) | (g << 8) | b);
    }
  HDC dc = canvas->Handle();
  // The AND must come before the OR: merging the picture into places not yet cleared would mix its
  // colours with the background.
  StretchDIBits(dc, x, y, img->Width(), img->Height(), 0, 0, img->Width(), img->Height(), mask, SRCAND);
  StretchDIBits(dc, x, y, img->Width(), img->Height(), 0, 0, img->Width(), img->Height(), picture, SRCPAINT);
}

void TCustomImageList::GetBitmap(int index, TBitmap* image) const {
  const vn::Dib* img = Image(index);
  if (!image || !img) return;
  image->SetPixelFormat(pf24bit);
  image->SetSize(FWidth, FHeight);
  image->Canvas().Brush().SetColor(clBtnFace);
  // Draw leaves transparent pixels untouched, so the background has to be painted first.
  image->Canvas().FillRect(Rect(0, 0, FWidth, FHeight));
  Draw(&image->Canvas(), 0, 0, index);
}
VN_PUBLISHED(TImageList) {}
