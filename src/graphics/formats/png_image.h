#pragma once
// PNG pictures through libpng: every colour type and bit depth is read into
// a 24-bit bitmap, or a 32-bit one whose fourth byte is the alpha when the
// file has transparency. Damaged data raise EInvalidGraphic.
#include "platform/gdi/graphic.h"
#include "platform/gdi/graphics_errors.h"

class TPNGImage : public TBitmap {
  VN_CLASS(TPNGImage, TBitmap)
 public:
  void Assign(const TPersistent* Source) override;
  // Reads one PNG file and stops behind its end chunk.
  void LoadFromStream(TStream& Stream) override;
  // Writes the pixels as PNG (with alpha when HasAlpha).
  void SaveToStream(TStream& Stream) const override;
  bool HasAlpha() const { return FHasAlpha; }
  void SetHasAlpha(bool Value) { FHasAlpha = Value; }

 private:
  bool FHasAlpha = false;
};

namespace vn::graphics {
// Reads one PNG from the stream's position; alpha tells whether the result
// keeps an alpha byte.
Dib ReadPNG(TStream& Stream, bool& Alpha);
void WritePNG(const Dib& Image, bool Alpha, TStream& Stream);
}  // namespace vn::graphics
