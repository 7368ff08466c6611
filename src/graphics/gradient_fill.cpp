/*
 * Renders colour gradations as a small square tile and stretches it into the target. Each filler
 * computes a map that gives every tile cell a position from 0 to 1023, and a separate table turns
 * positions into colours, so geometry and colour list stay independent until Render joins them.
 * Straight and box kinds derive the map from fixed-point linear ramps; circle and cone kinds take
 * it from shared distance and angle tables for one eighth of the tile. MakeGradFill picks and sets
 * up the filler, and PaintGradient does the whole job for a canvas.
 */
#include "graphics/gradient_fill.h"

#include <cmath>
#include <numbers>

#include "graphics/canvas_helpers.h"
#include "graphics/resampling.h"
#include "platform/rtl/numerics.h"

const TEnumInfo rgGradationKindInfo{"rgGradationKind",
                                    {"rgkSimple", "rgkBoxToRim", "rgkBoxToCenter", "rgkCircleToRim",
                                     "rgkCircleToCenter", "rgkConeClockwise", "rgkConeCounterClockwise"}};
const TEnumInfo rgGradationDirInfo{"rgGradationDir",
                                   {"rgdLeftToRight", "rgdRightToLeft", "rgdTopToBottom", "rgdBottomToTop",
                                    "rgdLeftTopToRightBottom", "rgdRightTopToLeftBottom",
                                    "rgdRightBottomToLeftTop", "rgdLeftBottomToRightTop", "rgdCenterToRim",
                                    "rgdRimToCenter"}};

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
constexpr int64_t k2p25 = int64_t(1) << 25;

// Brings an angle into 0..360 by whole turns: -90 becomes 270 and 720 becomes 360. 360 itself is
// kept and not folded to 0.
int NormalAngle(int A) {
  while (A < 0) A += 360;
  while (A > 360) A -= 360;
  return A;
}

int Clamp1023(int64_t v) { return v < 0 ? 0 : v > 1023 ? 1023 : int(v); }

// The quadrant tables: cells (row r, col c >= r) of the top-left 64 x 64.
struct QuadrantTables {
  // Both are scaled by 4096, in cells and in radians, and measured from the tile's centre at 63.5.
  // Only cells with c >= r are stored, 64 * 65 / 2 = 2080 of them.
  std::vector<int32_t> Distance, Angle;
  QuadrantTables() {
    for (int r = 0; r < 64; ++r)
      for (int c = r; c < 64; ++c) {
        Distance.push_back(int32_t(Round(std::hypot(r - 63.5, c - 63.5) * 4096)));
        Angle.push_back(
            int32_t(Round(double(std::atan2((long double)(c - 63.5), (long double)(r - 63.5)) * 4096))));
      }
  }
};

const QuadrantTables& Tables() {
  static const QuadrantTables t;
  return t;
}

// Sets the eight symmetric cells of each table cell with value(d, angle).
template <typename F>
void FillSymmetric(std::array<uint16_t, kGradSize * kGradSize>& map, F value) {
  const QuadrantTables& t = Tables();
  std::size_t k = 0;
  auto set = [&map](int col, int row, int v) { map[row * kGradSize + col] = uint16_t(v); };
  for (int r = 0; r < 64; ++r)
    for (int c = r; c < 64; ++c, ++k) {
      // k walks the tables in the order their constructor filled them, so the two loop pairs must
      // stay alike. 6434 is a quarter turn in table units (pi / 2 * 4096); the four calls that
      // follow are the cell's rotations, each a quarter turn further.
      const int d = t.Distance[k], a = t.Angle[k], r2 = 127 - r, c2 = 127 - c;
      set(c, r, value(d, a));
      set(r, c2, value(d, a + 6434));
      set(c2, r2, value(d, a + 12868));
      set(r2, c, value(d, a + 19302));
      // The mirrored cells. On the diagonal they coincide with the rotated ones, so they are
      // skipped there; 2080 * 4 + 2016 * 4 = 16384 fills the tile exactly.
      if (c != r) {
        set(r, c, value(d, -a - 19302));
        set(c, r2, value(d, -a - 12868));
        set(r2, c2, value(d, -a - 6434));
        set(c2, r, value(d, -a));
      }
    }
}

// A ramp across the tile in fixed point, where the centre is 2^25 and the full run is 2^26, or
// 1024 steps of 65536. H and L are the increments per column and per row; G and E set the start.
// At 270 degrees H is 528416 and L is 0, so column 1 gives index 8 and column 127 gives 1023.
struct Linear {
  long double S, C;
  int32_t H, L, G, E;
  explicit Linear(int angle) {
    const long double theta = (360 - angle) * kPi / 180;
    const long double s = std::sin(theta), c = std::cos(theta);
    // Scaling by the larger component makes a 45 degree ramp reach exactly from corner to corner:
    // 0.707 * 0.707 = 0.5 for each axis, together 1. Angles in between run past the ends and rely
    // on Clamp1023.
    const long double m = std::max(std::fabs(s), std::fabs(c));
    S = s * m * k2p25;
    C = c * m * k2p25;
    H = int32_t(std::trunc(2 * S / 127));
    L = int32_t(std::trunc(2 * C / 127));
    G = int32_t(std::trunc(S - k2p25));
    E = int32_t(std::trunc(C));
  }
  int64_t U(int y, int x) const { return -int64_t(E) - G + int64_t(y) * L + int64_t(x) * H; }
};

}  // namespace

int GradIndex(int Value, int Low, int High) {
  if (Value <= Low) return 0;
  if (Value >= High) return 1023;
  // MulDiv rounds to nearest, so a value just below High can reach 1024: 367830 of 367831 does,
  // and is brought back to 1023.
  const int v = MulDiv(Value - Low, 1024, High - Low);
  return v >= 1024 ? 1023 : v;
}

void TGradFill::SetCount(int Value) {
  if (Value < 0 || Value == FCount) return;
  FCount = Value;
  // One entry more than the count is kept, because BuildColorTable reads the neighbour k + 1 even
  // when there is a single colour.
  FColors.resize(std::size_t(Value) + 1, 0);
}

void TGradFill::SetColor(int Index, TColor Color) {
  if (Index < 0 || Index > 255) return;
  if (Index >= FCount) SetCount(Index + 1);
  FColors[Index] = Color;
}

void TGradFill::BuildColorTable() {
  for (int i = 0; i < kGradLevels; ++i) {
    const int p = Reverse ? 1023 - i : i;
    std::array<uint8_t, 3>& out = FTable[i];
    if (FCount < 1) {
      out = {0, 0, 0};  // no colours: nothing to interpolate
      continue;
    }
    // Spreads the positions over the gaps between colours; k is the gap and f the way through it.
    // With two colours p = 512 gives x = 0.5, so a channel going from 0 to 255 becomes 127. With
    // one colour x stays 0 and the spare entry has no weight.
    const long double x = (long double)(int64_t(p) * (FCount - 1)) / 1024;
    const int k = int(x);
    const long double f = x - k;
    const TColor a = FColors[k], b = FColors[std::min(k + 1, FCount)];
    for (int ch = 0; ch < 3; ++ch) {
      const int ca = (a >> (8 * ch)) & 0xFF, cb = (b >> (8 * ch)) & 0xFF;
      out[ch] = uint8_t(std::clamp(ca + int(std::trunc((cb - ca) * f)), 0, 255));
    }
  }
}

void TGradFill::Render(TBitmap& Bitmap) {
  BuildMap();
  BuildColorTable();
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(kGradSize, kGradSize);
  for (int y = 0; y < kGradSize; ++y) {
    uint8_t* row = Bitmap.ScanLine(y);
    for (int x = 0; x < kGradSize; ++x) {
      const std::array<uint8_t, 3>& c = FTable[MapAt(y, x)];
      // The table holds red, green, blue, while a 24-bit scan line stores blue first.
      row[3 * x] = c[2];
      row[3 * x + 1] = c[1];
      row[3 * x + 2] = c[0];
    }
  }
}

void TGradFillAngled::SetAngle(int Value) { FAngle = NormalAngle(Value); }

void TGradFillAngled::BuildMap() {
  const Linear lin(FAngle);
  for (int y = 0; y < kGradSize; ++y)
    for (int x = 0; x < kGradSize; ++x) FMap[y * kGradSize + x] = uint16_t(Clamp1023(lin.U(y, x) / 65536));
}

void TGradFillDiamond::BuildMap() {
  const Linear lin(FAngle);
  // v is the ramp at right angles to u, also 2^25 at the centre. The larger deviation of the two
  // gives nested squares turned by the angle: 0 in the middle, and 2^26 where a ramp ends, which
  // clamps to 1023.
  const int32_t v0 = -int32_t(std::trunc(-lin.S)) - int32_t(std::trunc(lin.C - k2p25));
  const int32_t vy = int32_t(std::trunc(-2 * lin.S / 127)), vx = int32_t(std::trunc(2 * lin.C / 127));
  for (int y = 0; y < kGradSize; ++y)
    for (int x = 0; x < kGradSize; ++x) {
      const int64_t u = lin.U(y, x), v = v0 + int64_t(y) * vy + int64_t(x) * vx;
      const int64_t m = std::max(std::llabs(2 * v - 2 * k2p25), std::llabs(2 * u - 2 * k2p25));
      FMap[y * kGradSize + x] = uint16_t(Clamp1023(m / 65536));
    }
}

void TGradFillCircle::BuildMap() {
  // The table distance of the corner cell, hypot(63.5, 63.5) * 4096, so the corners get exactly
  // 1023.
  FMaxDistance = 367831;
  const int high = FMaxDistance;
  FillSymmetric(FMap, [high](int d, int) { return GradIndex(d, 0, high); });
}

void TGradFillCone::SetAngle(int Value) {
  FAngle = NormalAngle(Value);
  // The angle in the units of the angle table, so BuildMap can simply add it: 90 degrees become
  // 6434.
  FOffset = int(Round(double(FAngle * kPi / 180 * 4096)));
}

void TGradFillCone::BuildColorTable() {
  // Close the sweep: the first colour once more after the last.
  if (FCount < 1) {
    TGradFill::BuildColorTable();
    return;
  }
  const int count = FCount;
  // Red and blue are built as red, blue, red, so the sweep shows no seam where it meets itself.
  // The spare slot takes the first colour, and the pushed 0 restores the rule of count + 1 entries
  // until the list is put back.
  FColors[count] = FColors[0];
  FCount = count + 1;
  FColors.push_back(0);
  TGradFill::BuildColorTable();
  FColors.pop_back();
  FCount = count;
}

void TGradFillCone::BuildMap() {
  const int offset = FOffset;
  FillSymmetric(FMap, [offset](int, int a) {
    // The sum is wrapped into one turn, -12868..12868, before scaling: 12000 + 6434 = 18434
    // becomes -7302, which gives index 221.
    int v = a + offset;
    while (v > 12868) v -= 25736;
    while (v < -12868) v += 25736;
    return GradIndex(v, -12868, 12868);
  });
}

std::unique_ptr<TGradFill> MakeGradFill(const TColorArray& Colors, int Angle, rgGradationKind Kind) {
  std::unique_ptr<TGradFill> fill;
  switch (Kind) {
    case rgkBoxToRim:
    case rgkBoxToCenter: {
      auto f = std::make_unique<TGradFillDiamond>();
      f->SetAngle(Angle);
      fill = std::move(f);
      break;
    }
    case rgkCircleToRim:
    case rgkCircleToCenter: fill = std::make_unique<TGradFillCircle>(); break;
    case rgkConeClockwise:
    case rgkConeCounterClockwise: {
      auto f = std::make_unique<TGradFillCone>();
      f->SetAngle(Angle);
      fill = std::move(f);
      break;
    }
    default: {
      auto f = std::make_unique<TGradFillAngled>();
      f->SetAngle(Angle);
      fill = std::move(f);
      break;
    }
  }
  // Box and circle maps have 0 at the centre, so the reversed kinds show the first colour at the
  // rim and the end of the list in the middle.
  fill->Reverse = Kind == rgkBoxToRim || Kind == rgkCircleToRim || Kind == rgkConeClockwise;
  fill->SetCount(int(Colors.size()));
  for (std::size_t i = 0; i < Colors.size() && i < 256; ++i) fill->SetColor(int(i), Colors[i]);
  return fill;
}

void PaintGradient(TCanvas& Canvas, const TRect& Rect, const TColorArray& Colors, int Angle,
                   rgGradationKind Kind) {
  if (Colors.empty()) return;
  TBitmap tile;
  MakeGradFill(Colors, Angle, Kind)->Render(tile);
  const TCopyMode mode = Canvas.CopyMode();
  Canvas.SetCopyMode(SRCCOPY);
  // Puts the copy mode back on every way out, including the early returns of the printer branch
  // and exceptions.
  struct Restore {
    TCanvas& C;
    TCopyMode M;
    ~Restore() { C.SetCopyMode(M); }
  } restore{Canvas, mode};
  if (IsPrinterCanvas(&Canvas)) {
    // Resampled to the exact pixel size instead of the device's stretching.
    const TRect d = Canvas.Handle()->ToDeviceRect(Rect);
    if (d.Width() <= 0 || d.Height() <= 0) return;
    TBitmap scratch;
    scratch.SetPixelFormat(pf24bit);
    scratch.SetSize(d.Width(), d.Height());
    StretchBitmap(&scratch, &tile, 1);
    Canvas.StretchDraw(Rect, &scratch);
    return;
  }
  Canvas.Lock();
  Canvas.StretchDraw(Rect, &tile);
  Canvas.Unlock();
}

int GradDirToAngle(rgGradationDir Dir) {
  switch (Dir) {
    case rgdLeftToRight: return 270;
    case rgdRightToLeft: return 90;
    case rgdTopToBottom: return 0;
    case rgdBottomToTop: return 180;
    case rgdLeftTopToRightBottom: return 315;
    case rgdRightTopToLeftBottom: return 45;
    case rgdRightBottomToLeftTop: return 135;
    case rgdLeftBottomToRightTop: return 225;
    default: return 0;
  }
}

rgGradationDir GradKindAngleToDir(rgGradationKind Kind, int Angle) {
  if (Kind == rgkBoxToRim) return rgdCenterToRim;
  if (Kind == rgkBoxToCenter) return rgdRimToCenter;
  if (Kind != rgkSimple) return rgdLeftToRight;
  // Relies on the eight straight directions standing first and together in the enum. An angle
  // without an exact match, such as 30, ends as rgdLeftToRight.
  for (int d = rgdLeftToRight; d <= rgdLeftBottomToRightTop; ++d)
    if (GradDirToAngle(rgGradationDir(d)) == Angle) return rgGradationDir(d);
  return rgdLeftToRight;
}
