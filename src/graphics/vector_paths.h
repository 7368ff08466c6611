#pragma once
// Vector outlines as typed vertex lists (the vertex types of the drawing
// layer's paths), replayed on canvases, made a context's path or drawn
// anti-aliased into an 8-bit alpha map.
#include <cstdint>
#include <vector>

#include "platform/classes/properties.h"
#include "platform/gdi/graphic.h"

// Vertex types.
constexpr uint8_t vtMoveTo = 6, vtLineTo = 2, vtCloseLine = 3, vtBezier = 4, vtCloseBezier = 5;

class TStroke : public TPersistent {
  VN_CLASS(TStroke, TPersistent)
 public:
  TStroke() = default;

  int GetCount() const { return int(FTypes.size()); }
  // New vertices are (0, 0) with type 0 until written.
  void SetCount(int Value);
  void Clear() { SetCount(0); }
  // Index must lie in 0..Count-1.
  TPoint& GetPoint(int Index) { return FPoints[Index]; }
  const TPoint& GetPoint(int Index) const { return FPoints[Index]; }
  uint8_t& GetPointType(int Index) { return FTypes[Index]; }
  uint8_t GetPointType(int Index) const { return FTypes[Index]; }
  void AddPoint(int X, int Y, uint8_t Type);

  void Assign(const TPersistent* Source) override;
  // Every vertex counts (Bézier controls too); Right and Bottom are the
  // largest coordinates themselves.
  TRect GetBounds() const;
  // Appends DC's closed path; nothing without one.
  void AppendPath(HDC DC);
  virtual void DrawTo(TCanvas& Canvas);
  // Leaves the stroke as the canvas's closed path.
  void SelectPath(TCanvas& Canvas);
  // Bitmap must be 8 bits per pixel; each pixel keeps the larger coverage.
  void DrawAntialiased(TBitmap& Bitmap);
  // No straight piece longer than 8 units afterwards.
  void SubdivideLines();
  void AssignRect(const TRect& R);
  void AssignEllipse(const TRect& R);
  void AssignRoundRect(const TRect& R, int Diameter);

  const std::vector<TPoint>& Points() const { return FPoints; }
  const std::vector<uint8_t>& Types() const { return FTypes; }

 private:
  std::vector<TPoint> FPoints;
  std::vector<uint8_t> FTypes;
};

namespace vn::graphics {
// The points of the cubic from p0 (controls p1, p2, end p3) at t = j/63,
// j = 1..62, rounded to even, then p3: what a stroke draws for the segment
// before device pixels are compared.
std::vector<TPoint> BezierSteps(TPoint p0, TPoint p1, TPoint p2, TPoint p3);
}  // namespace vn::graphics
