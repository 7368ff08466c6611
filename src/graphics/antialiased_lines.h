#pragma once
// One-pixel lines with smooth edges: a Bresenham walk along the major axis
// that also visits the pixels across the line and weights each by its
// distance from the ideal line (disk filter over a band).
#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/resampling.h"

// cos(atan(j / 1024)) in 16.16 for j = 0 .. 1024; indexed by a 16.16 slope >> 6.
const std::vector<int32_t>& AASlopeTable();

class TAALineRec {
 public:
  using TPlotEvent = std::function<void(int32_t Tag, int X, int Y, int Alpha)>;

  TAALineRec() = default;
  virtual ~TAALineRec() = default;

  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  // Plots both end points.
  void DrawLine(int X0, int Y0, int X1, int Y1);

  TPlotEvent OnPlot;
  int32_t PlotTag = 0;
  int CurrentX = 0, CurrentY = 0;

  const std::vector<int32_t>& IntensityTable() {
    if (TableDirty) BuildTable();
    return FIntensityTable;
  }

 protected:
  void BuildTable();

  long double LineHalfWidth = 0.6L;
  long double FilterRadius = 0.4L;
  int32_t TableLimit = 65536;
  int32_t TableShift = 10;
  bool TableDirty = true;
  long double Intensity = 1.0L;

 private:
  std::vector<int32_t> FIntensityTable;
};

// Plots into an 8-bit plane, keeping the stronger coverage of a pixel.
class TAALineAlphaMap : public TAALineRec {
 public:
  // The plane must keep its size and memory while it is attached.
  void SetPlane(const vn::graphics::PixelPlane& Value);
  // An 8-bit bitmap; any other format plots nothing.
  void SetBitmap(TBitmap* Value);
  void Plot(int32_t Tag, int X, int Y, int Alpha);

 private:
  vn::graphics::PixelPlane FPlane;
};
