#pragma once
// Text into pixels: glyph outlines in device pixels filled with a colour,
// anti-aliased or not, into a bitmap, through the clip the caller gives.
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/region.h"

class QPainterPath;

namespace vn {

// Outline figures collected in device pixels (non-zero winding).
class DeviceOutline : public OutlineSink {
 public:
  struct Figure {
    std::vector<double> Points;  // x, y pairs
    std::vector<uint8_t> Kinds;  // per point: 0 on the curve, 1 cubic control, 2 quadratic control
  };
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void BezierTo(double x1, double y1, double x2, double y2, double x, double y) override;
  void Close() override;
  bool TakesQuadratic() const override { return true; }
  void QuadTo(double x1, double y1, double x, double y) override;
  // A quadrilateral figure (underline, strike-out and background cells).
  void AddQuad(const double (&xy)[8]);

  // Ends a group of figures that must be filled together (one glyph); the
  // rasteriser takes groups in small parts, which is much faster for long runs.
  void EndGroup() { FGroupEnds.push_back(FFigures.size()); }
  const std::vector<std::size_t>& GroupEnds() const { return FGroupEnds; }

  const std::vector<Figure>& Figures() const { return FFigures; }
  bool Empty() const { return FFigures.empty(); }
  // The pixels the figures touch.
  TRect Bounds() const;
  QPainterPath ToPainterPath() const;

 private:
  std::vector<Figure> FFigures;
  std::vector<std::size_t> FGroupEnds;
  bool FOpen = false;
};

// Fills the outline into a bitmap: 24 and 32 bits blend the colour by
// coverage (the fourth byte of 32-bit pixels is kept); other depths take the
// colour's pixel value where a pixel is at least half covered. clip: device
// pixels that may change (null: the whole bitmap).
void FillOutline(Dib& target, const DeviceOutline& outline, COLORREF color, bool antialias, const Region* clip);

// Characters of a run, each at its pen position along the baseline frame in
// device pixels (RunFrame with the font's escapement), filled glyph by glyph
// at origins rounded to a quarter pixel: from the glyph cache, or rasterised
// afresh, with the same pixels either way. Colours blend as FillOutline's
// do; clip: the device pixels that may change, inside the bitmap.
void DrawGlyphRun(Dib& target, const RealizedFont& font, const uint32_t* codes, const double* pens,
                  std::size_t count, const Affine& frameToDevice, COLORREF color, bool antialias,
                  const std::vector<TRect>& clip);
// One line of Shift-JIS text drawn so, each character advancing by its
// width plus extra pixels.
void RenderTextRun(Dib& target, const RealizedFont& font, const char* text, int length,
                   const Affine& frameToDevice, COLORREF color, bool antialias, const Region* clip = nullptr,
                   double extra = 0);

}  // namespace vn
