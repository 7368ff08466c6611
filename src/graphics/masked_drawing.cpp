#include "graphics/masked_drawing.h"

#include <cstring>

void TMaskedImage::AssignFrom(const TMaskedImage& Other) {
  MaskDirty = Other.MaskDirty;
  ImageDirty = Other.ImageDirty;
}

void TMaskedImage::CreateMask(const vn::Dib& Graphic, vn::Dib& Mask, TColor Color) {
  const int w = Graphic.Width(), h = Graphic.Height();
  Mask = vn::Dib(w, h, 1, true);
  const uint32_t key = uint32_t(Color) & 0xFFFFFF;
  const uint8_t kb = GetBValue(key), kg = GetGValue(key), kr = GetRValue(key);
  // 8 bits: every index whose entry is exactly the colour (none: opaque).
  bool indexMatches[256] = {};
  if (Graphic.BitCount() == 8) {
    const auto& table = Graphic.ColorTable();
    for (size_t i = 0; i < table.size() && i < 256; ++i)
      indexMatches[i] = table[i].rgbRed == kr && table[i].rgbGreen == kg && table[i].rgbBlue == kb;
  }
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = Graphic.ScanLine(y);
    uint8_t* out = Mask.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      bool match;
      switch (Graphic.BitCount()) {
        case 8: match = indexMatches[in[x]]; break;
        case 24: match = in[3 * x] == kb && in[3 * x + 1] == kg && in[3 * x + 2] == kr; break;
        case 32: match = in[4 * x] == kb && in[4 * x + 1] == kg && in[4 * x + 2] == kr; break;
        default: match = Graphic.PixelColor(x, y) == key; break;
      }
      if (match) out[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
  }
}

void TMaskedImageNT::AssignFrom(const TMaskedImage& Other) {
  if (auto* other = dynamic_cast<const TMaskedImageNT*>(&Other)) {
    FMask = other->FMask;
    FImage = other->FImage;
  }
  TMaskedImage::AssignFrom(Other);
}

void TMaskedImageNT::UpdateMask(const vn::Dib& Graphic, TColor Color) {
  if (!MaskDirty) return;
  CreateMask(Graphic, FMask, Color);
  ++FMaskBuilds;
  MaskDirty = false;
}

void TMaskedImageNT::Prepare(const vn::Dib& Graphic, TColor Color) {
  UpdateMask(Graphic, Color);
  if (!ImageDirty) return;
  // The source OR the mask: transparent pixels turn white, the rest keep
  // their colour. A mask of another size is stretched nearest-neighbour.
  vn::Dib image = Graphic.Converted(24);
  const int w = image.Width(), h = image.Height();
  const int mw = FMask.Width(), mh = FMask.Height();
  if (mw > 0 && mh > 0) {
    for (int y = 0; y < h; ++y) {
      const uint8_t* m = FMask.ScanLine(int(int64_t(y) * mh / h));
      uint8_t* row = image.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        const int mx = int(int64_t(x) * mw / w);
        if (m[mx >> 3] & (0x80 >> (mx & 7))) std::memset(row + 3 * x, 0xFF, 3);
      }
    }
  }
  FImage = std::move(image);
  ImageDirty = false;
}

void TMaskedImageNT::SetMask(const vn::Dib& Value) {
  FMask = Value.BitCount() == 1 ? Value : Value.Converted(1);
  MaskDirty = false;
  ImageDirty = true;
}

void TMaskedImageNT::Draw(TCanvas& Canvas, const TRect& Rect) {
  HDC dc = Canvas.Handle();
  SetStretchBltMode(dc, COLORONCOLOR);
  // Opaque places turn white, then take the picture's colours; transparent
  // places (white in both) keep the background.
  Canvas.SetCopyMode(cmMergePaint);
  StretchDIBits(dc, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), 0, 0, FMask.Width(), FMask.Height(), FMask,
                MERGEPAINT);
  Canvas.SetCopyMode(cmSrcAnd);
  StretchDIBits(dc, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), 0, 0, FImage.Width(), FImage.Height(),
                FImage, SRCAND);
}
