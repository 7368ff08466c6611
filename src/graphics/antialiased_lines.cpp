/*
 * Steps along a line's longer axis while tracking the signed distance from the ideal line in 16.16
 * fixed point, where 65536 is one pixel. That distance picks an intensity from a table built on
 * first use, and the pixel goes to OnPlot. The alpha map class installs its own Plot as that
 * callback when a plane is set.
 */
#include "graphics/antialiased_lines.h"

#include <cmath>
#include <numbers>

const std::vector<int32_t>& AASlopeTable() {
  static const std::vector<int32_t> table = [] {
    std::vector<int32_t> t(1025);
    for (int j = 0; j < 1024; ++j) {
      const long double s = j / 1024.0L;
      t[j] = static_cast<int32_t>(std::trunc(65536.0L * std::sqrt(1.0L / (1.0L + s * s)) + 0.5L));
    }
    // A slope of exactly 1 gives index 1024, hence the extra entry: 65536 / sqrt(2) rounded.
    t[1024] = 46341;
    return t;
  }();
  return table;
}

namespace {

// The part of a disk of radius r beyond a chord at distance x from its centre.
long double DiskBeyond(long double x, long double r) {
  // Gives 0.5 for a chord through the centre and 0 at the rim. Rounding can push x past r and
  // yield a NaN, which counts as 0.
  const long double v = 0.5L - x * std::sqrt(r * r - x * x) / (std::numbers::pi_v<long double> * r * r) -
                        std::asin(x / r) / std::numbers::pi_v<long double>;
  return std::isfinite(v) ? v : 0.0L;
}

}  // namespace

// Entry k is the coverage at k/64 pixel from the line. With the default fields entries 0 to 12 are
// 255 and entries 64 and 65 are 0. Code that changes those fields must set TableDirty again.
void TAALineRec::BuildTable() {
  const long double w = LineHalfWidth, r = FilterRadius;
  FIntensityTable.assign(66, 0);
  long double d = 0;
  for (int k = 0; k < 66; ++k, d += 1.0L / 64) {
    long double v;
    if (d < w - r)
      v = 1;
    else if (d < w)
      v = 1 - DiskBeyond(w - d, r);
    else if (d < w + r)
      v = DiskBeyond(d - w, r);
    else
      v = 0;
    FIntensityTable[k] = static_cast<int32_t>(std::trunc(v * 255 + 0.5L));
  }
  for (int32_t& e : FIntensityTable) {
    const long double scaled = std::nearbyint(e * Intensity);
    e = scaled < 0 ? 0 : (scaled > 255 ? 255 : static_cast<int32_t>(scaled));
  }
  TableDirty = false;
}

void TAALineRec::MoveTo(int X, int Y) {
  CurrentX = X;
  CurrentY = Y;
}

void TAALineRec::LineTo(int X, int Y) { DrawLine(CurrentX, CurrentY, X, Y); }

void TAALineRec::DrawLine(int X0, int Y0, int X1, int Y1) {
  if (TableDirty) BuildTable();
  CurrentX = X1;
  CurrentY = Y1;
  if (!OnPlot) return;
  const std::vector<int32_t>& table = FIntensityTable;
  auto intensity = [&](int64_t distance) {
    const int64_t i = (distance < 0 ? -distance : distance) >> TableShift;
    return table[i < int64_t(table.size()) ? i : table.size() - 1];
  };
  // Running left to right keeps dx from being negative, so four octants are enough.
  if (X0 > X1) {
    std::swap(X0, X1);
    std::swap(Y0, Y1);
  }
  int64_t dx = int64_t(X1) - X0, dy = int64_t(Y1) - Y0;
  int octant = 0;
  if (dy < 0) {
    octant = 2;
    dy = -dy;
  }
  int64_t major = dx, minor = dy;
  if (dy > dx) {
    octant += 1;
    major = dy;
    minor = dx;
  }
  // A single point is plotted here, as the slope below would divide by zero.
  if (major == 0) {
    OnPlot(PlotTag, X0, Y0, table[0]);
    return;
  }
  // Per octant: the straight step, the diagonal step and the step across the line. Bit 0 of the
  // octant means steep, bit 1 means y decreases.
  static const int kSteps[4][3][2] = {
      {{1, 0}, {1, 1}, {0, 1}},
      {{0, 1}, {1, 1}, {1, 0}},
      {{1, 0}, {1, -1}, {0, -1}},
      {{0, -1}, {1, -1}, {1, 0}},
  };
  const auto& straight = kSteps[octant][0];
  const auto& diagonal = kSteps[octant][1];
  const auto& across = kSteps[octant][2];
  // u is the distance gained by one pixel across the line, w by one straight step. For dx 4 and dy
  // 2 the slope is 32768, u is 58617 and w is 29309.
  const int64_t slope = (minor << 16) / major;
  const int64_t u = AASlopeTable()[slope >> 6];
  const int64_t w = (slope * u + 32768) >> 16;
  int64_t a = 0;
  int64_t b = 2 * minor - major;
  int x = X0, y = Y0;
  for (int64_t step = 0; step <= major; ++step) {
    OnPlot(PlotTag, x, y, intensity(a));
    // Walks outward on one side until a full pixel away; the next loop does the other side.
    for (int64_t n = 1, d = u - a; d < TableLimit; ++n, d = n * u - a)
      OnPlot(PlotTag, x + int(n) * across[0], y + int(n) * across[1], intensity(d));
    for (int64_t n = 1, d = u + a; d < TableLimit; ++n, d = n * u + a)
      OnPlot(PlotTag, x - int(n) * across[0], y - int(n) * across[1], intensity(d));
    if (b < 0) {
      b += 2 * minor;
      x += straight[0];
      y += straight[1];
      a += w;
    } else {
      b += 2 * (minor - major);
      x += diagonal[0];
      y += diagonal[1];
      a += w - u;
    }
  }
}

void TAALineAlphaMap::SetPlane(const vn::graphics::PixelPlane& Value) {
  FPlane = Value;
  OnPlot = [this](int32_t tag, int x, int y, int alpha) { Plot(tag, x, y, alpha); };
}

void TAALineAlphaMap::SetBitmap(TBitmap* Value) {
  SetPlane(Value ? vn::graphics::PlaneOf(*Value) : vn::graphics::PixelPlane{});
}

void TAALineAlphaMap::Plot(int32_t, int X, int Y, int Alpha) {
  if (!FPlane.Row0 || FPlane.BitsPerPixel != 8) return;
  // Lines are clipped here, pixel by pixel, so they may run outside the plane.
  if (X < 0 || Y < 0 || X >= FPlane.Width || Y >= FPlane.Height) return;
  uint8_t& p = FPlane.Row(Y)[X];
  if (Alpha > p) p = static_cast<uint8_t>(Alpha);
}
