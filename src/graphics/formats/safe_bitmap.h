#pragma once
// The system's bitmap loading: BMP files, the zlib-packed "CBM" form and
// clipboard DIBs, on any thread (no device context is involved).
#include <cstddef>

#include <memory>

#include "graphics/formats/bmp_format.h"
#include "graphics/masked_drawing.h"
#include "platform/gdi/graphic.h"

class TBitmap;

// A device-independent bitmap read from a stream.
class TDIB {
 public:
  TDIB() = default;

  // A BMP file image, or the zlib container of one, at the stream's
  // position; the stream is left behind the data. Raises EInvalidGraphic
  // ("ビットマップイメージが不正です") for bad data, EReadError when short.
  void LoadFromStream(TStream& Stream);
  // A packed DIB as the clipboard holds it (info header first).
  void LoadFromClipboardDIB(const void* Data, size_t Size);

  // Takes the bitmap's pixels and colour table / gives them to a bitmap.
  void AssignFromBitmap(TBitmap& Bitmap);
  void AssignToBitmap(TBitmap& Bitmap) const;
  // Draws SrcRect of the pixels stretched into DestRect (logical units of the
  // canvas) with the canvas's copy mode; the canvas's state is kept.
  void StretchDraw(TCanvas& Canvas, const TRect& DestRect, const TRect& SrcRect) const;
  // Dest in device pixels; false when nothing could be drawn.
  bool DrawBits(TCanvas& Canvas, const TRect& Dest, const TRect& Src) const;

  int Width() const { return FDib.Width(); }
  int Height() const { return FDib.Height(); }
  const vn::Dib& Bitmap() const { return FDib; }
  vn::Dib& Bitmap() { return FDib; }

 private:
  vn::Dib FDib;
};

// The clipboard format of a packed DIB.
constexpr uint16_t CF_DIB = 8;

// The system's bitmap: loads BMP, "CBM" and clipboard DIBs itself, keeps the
// pixel format it loaded (formats without a place become 24 bits), and draws
// transparently through a mask it builds once and keeps.
class TSafetyBitmap : public TBitmap {
  VN_CLASS(TSafetyBitmap, TBitmap)
 public:
  TSafetyBitmap();

  void Assign(const TPersistent* Source) override;
  bool Equals(const TGraphic* Other) const override;
  void Changed(TObject* Sender) override;
  void Draw(TCanvas& Canvas, const TRect& Rect) override;
  // The former content stays when the data are refused.
  void LoadFromStream(TStream& Stream) override;
  // Bitmap data of a form or component stream: a 4-byte length, then the data.
  void ReadData(TStream& Stream);
  // CF_DIB only; other formats raise EInvalidGraphic.
  void LoadFromClipboardFormat(uint16_t Format, const void* Data, size_t Size) override;

  void GetMask(vn::Dib& Dest);
  void SetMask(const vn::Dib& Value);
  void UpdateMask();
  const TMaskedImage& MaskedImage() const { return *FMaskedImage; }

 private:
  void TakeImage(vn::Dib image);
  std::unique_ptr<TMaskedImage> FMaskedImage;
  bool Assigning = false;
};

namespace vn::graphics {
// Installs the BMP reader and writer of every framework bitmap and registers
// the safe bitmap for "BMP", "CBM" and CF_DIB.
void InitializeBitmapFormats();
}  // namespace vn::graphics
