#pragma once
// Transparent bitmaps drawn by the two-pass raster-operation method: a
// monochrome mask (white where the picture is transparent) and a prepared
// 24-bit copy whose transparent pixels are white, both built once and kept
// until the picture changes.
#include "platform/gdi/canvas.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/dib.h"

class TMaskedImage {
 public:
  TMaskedImage() = default;
  virtual ~TMaskedImage() = default;

  // Copies the dirty flags (a variant first copies its pictures).
  virtual void AssignFrom(const TMaskedImage& Other);
  // Brings mask and prepared image up to date.
  virtual void Prepare(const vn::Dib& Graphic, TColor Color) = 0;
  virtual void UpdateMask(const vn::Dib& Graphic, TColor Color) = 0;
  // A finished mask from outside; the prepared image must then be rebuilt.
  virtual void SetMask(const vn::Dib& Value) = 0;
  virtual void GetMask(vn::Dib& Dest) const = 0;
  // Draws the transparent picture stretched into Rect; leaves the canvas's
  // copy mode at SRCAND (the caller restores it).
  virtual void Draw(TCanvas& Canvas, const TRect& Rect) = 0;

  void Invalidate() { MaskDirty = ImageDirty = true; }

  // Mask becomes a monochrome picture of Graphic's size: 1 (white) where the
  // pixel has the colour (its low 24 bits), 0 elsewhere.
  static void CreateMask(const vn::Dib& Graphic, vn::Dib& Mask, TColor Color);

  bool MaskDirty = false;
  bool ImageDirty = false;
};

// Keeps the mask and the prepared image as bitmaps of its own.
class TMaskedImageNT : public TMaskedImage {
 public:
  void AssignFrom(const TMaskedImage& Other) override;
  void Prepare(const vn::Dib& Graphic, TColor Color) override;
  void UpdateMask(const vn::Dib& Graphic, TColor Color) override;
  void SetMask(const vn::Dib& Value) override;
  void GetMask(vn::Dib& Dest) const override { Dest = FMask; }
  void Draw(TCanvas& Canvas, const TRect& Rect) override;

  const vn::Dib& Mask() const { return FMask; }
  const vn::Dib& Image() const { return FImage; }
  // How often the mask was built from a picture (each build touches every pixel).
  int MaskBuilds() const { return FMaskBuilds; }

 private:
  vn::Dib FMask{0, 0, 1};
  vn::Dib FImage;
  int FMaskBuilds = 0;
};
