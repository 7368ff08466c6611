#include "graphics/resampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace vn::graphics {

bool IsRasterFormat(int bitsPerPixel) { return bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32; }

namespace {

// x / 65536 truncated towards zero.
inline int64_t Q(int64_t x) { return x / 65536; }

inline uint8_t StoreAccumulated(int64_t v) {
  if (v < 0) return 0;
  v = (v + 128) >> 8;
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}

inline uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

void StretchNearest(const PixelPlane& dest, const PixelPlane& source, int left, int top, int sw, int sh, int c) {
  const int w = dest.Width, h = dest.Height;
  std::vector<int> offsets(w);
  for (int k = 0; k < w; ++k) offsets[k] = static_cast<int>((int64_t(k) * sw + sw / 2) / w + left) * c;
  int previous = -1;
  for (int r = 0; r < h; ++r) {
    const int sr = static_cast<int>((int64_t(r) * sh + sh / 2) / h) + top;
    uint8_t* out = dest.Row(r);
    if (sr == previous) {
      std::memcpy(out, dest.Row(r - 1), size_t(w) * c);
      continue;
    }
    const uint8_t* in = source.Row(sr);
    switch (c) {
      case 1:
        for (int k = 0; k < w; ++k) out[k] = in[offsets[k]];
        break;
      case 3:
        for (int k = 0; k < w; ++k) {
          const uint8_t* p = in + offsets[k];
          out[3 * k] = p[0];
          out[3 * k + 1] = p[1];
          out[3 * k + 2] = p[2];
        }
        break;
      default:
        for (int k = 0; k < w; ++k) std::memcpy(out + 4 * k, in + offsets[k], 4);
        break;
    }
    previous = sr;
  }
}

// Fetches source rows (indexes relative to the source rectangle, mapped by
// the edge mode) resampled horizontally to the destination width, keeping
// the last four in a ring so each row is resampled once.
class RowFetcher {
 public:
  RowFetcher(const PixelPlane& source, int left, int top, int sw, int sh, int w, int c, int mode, int edgeMode)
      : FSource(source),
        FLeft(left),
        FTop(top),
        FSW(sw),
        FSH(sh),
        FW(w),
        FC(c),
        FMode(mode),
        FEdgeMode(edgeMode),
        FLine((size_t(sw) + 4) * c) {
    for (int i = 0; i < 4; ++i) {
      FRing[i].resize(size_t(w) * c);
      FRingIndex[i] = INT32_MIN;
    }
    if (w > sw) {
      const int64_t e = int64_t(sw) * 65536 / w;
      FG.resize(w);
      FT.resize(w);
      for (int k = 0; k < w; ++k) {
        const int64_t p = k * e - 32768;
        const int64_t g = p >> 16;  // floor
        FG[k] = static_cast<int32_t>(g);
        FT[k] = static_cast<int32_t>(p - g * 65536);
      }
    }
  }

  const int32_t* Get(int i) {
    const int slot = i & 3;
    if (FRingIndex[slot] != i) {
      Resample(FTop + MapRow(i), FRing[slot].data());
      FRingIndex[slot] = i;
    }
    return FRing[slot].data();
  }

 private:
  int MapRow(int i) const {
    if (i >= 0 && i < FSH) return i;
    switch (FEdgeMode) {
      case 1:
        if (i < 0) return FTop + i >= 0 ? i : 0;
        return FTop + i < FSource.Height ? i : FSource.Height - 1 - FTop;
      case 2: {
        const int m = i % FSH;
        return m < 0 ? m + FSH : m;
      }
      default: return i < 0 ? 0 : FSH - 1;
    }
  }

  void LoadLine(int y) {
    const uint8_t* in = FSource.Row(y);
    const int c = FC, sw = FSW;
    int32_t* v = FLine.data() + 2 * c;
    const uint8_t* p = in + size_t(FLeft) * c;
    for (int j = 0, n = sw * c; j < n; ++j) v[j] = p[j];
    auto copyPixel = [&](int to, const int32_t* from) {
      for (int ch = 0; ch < c; ++ch) v[to * c + ch] = from[ch];
    };
    auto bitmapPixel = [&](int to, int x, int fallback) {
      if (x >= 0 && x < FSource.Width) {
        for (int ch = 0; ch < c; ++ch) v[to * c + ch] = in[size_t(x) * c + ch];
      } else {
        copyPixel(to, v + fallback * c);
      }
    };
    switch (FEdgeMode) {
      case 1:
        bitmapPixel(-1, FLeft - 1, 0);
        bitmapPixel(-2, FLeft - 2, 0);
        bitmapPixel(sw, FLeft + sw, sw - 1);
        bitmapPixel(sw + 1, FLeft + sw + 1, sw - 1);
        break;
      case 2:
        copyPixel(-1, v + (sw - 1) * c);
        copyPixel(-2, v + ((sw - 2 + 2 * sw) % sw) * c);
        copyPixel(sw, v);
        copyPixel(sw + 1, v + (1 % sw) * c);
        break;
      default:
        copyPixel(-1, v);
        copyPixel(-2, v);
        copyPixel(sw, v + (sw - 1) * c);
        copyPixel(sw + 1, v + (sw - 1) * c);
        break;
    }
  }

  void Resample(int y, int32_t* out) {
    LoadLine(y);
    const int c = FC, sw = FSW, w = FW;
    const int32_t* v = FLine.data() + 2 * c;
    if (w == sw) {
      std::memcpy(out, v, sizeof(int32_t) * size_t(w) * c);
    } else if (w < sw) {
      const uint32_t r = static_cast<uint32_t>(double(sw) / w * 65536.0);
      const uint64_t s = static_cast<uint32_t>(double(w) / sw * 65536.0);
      for (int ch = 0; ch < c; ++ch) {
        const int32_t* vc = v + ch;
        int j = 0;
        uint32_t carry = uint32_t(vc[0]) * 256;
        for (int k = 0; k < w; ++k) {
          const uint64_t end = uint64_t(k + 1) * r;
          const int ej = static_cast<int>(end >> 16);
          const uint32_t f = (end >> 8) & 255;
          uint32_t sum = carry;
          for (++j; j < ej; ++j) sum += uint32_t(vc[j * c]) * 256;
          j = ej;
          const uint32_t last = uint32_t(vc[ej * c]);
          sum += last * f;
          carry = last * 256 - last * f;
          out[k * c + ch] = static_cast<int32_t>(((s * sum) & 0xFFFFFFFFu) >> 24);
        }
      }
    } else if (FMode == 1) {
      for (int k = 0; k < w; ++k) {
        const int32_t* a = v + FG[k] * c;
        const int64_t t = FT[k];
        for (int ch = 0; ch < c; ++ch)
          out[k * c + ch] = static_cast<int32_t>(a[ch] + Q(t * (a[c + ch] - a[ch]) + 32768));
      }
    } else {
      for (int k = 0; k < w; ++k) {
        const int32_t* a = v + FG[k] * c;
        const int64_t t = FT[k];
        for (int ch = 0; ch < c; ++ch) {
          const int64_t vm1 = a[ch - c], v0 = a[ch], v1 = a[ch + c], v2 = a[ch + 2 * c];
          const int64_t s1 = Q(t * (v2 - vm1 + 3 * (v0 - v1)) + 32768);
          const int64_t s2 = Q(t * (s1 + 2 * vm1 - 5 * v0 + 4 * v1 - v2) + 32768);
          const int64_t s3 = Q(t * (s2 + v1 - vm1) + 32768);
          out[k * c + ch] = static_cast<int32_t>((2 * v0 + s3) / 2);
        }
      }
    }
  }

  const PixelPlane& FSource;
  int FLeft, FTop, FSW, FSH, FW, FC, FMode, FEdgeMode;
  std::vector<int32_t> FLine;
  std::vector<int32_t> FRing[4];
  int FRingIndex[4];
  std::vector<int32_t> FG, FT;
};

void StretchFiltered(const PixelPlane& dest, const PixelPlane& source, int left, int top, int sw, int sh, int c,
                     int mode, int edgeMode) {
  const int w = dest.Width, h = dest.Height;
  const size_t n = size_t(w) * c;
  RowFetcher rows(source, left, top, sw, sh, w, c, mode, edgeMode);
  if (h == sh) {
    for (int d = 0; d < h; ++d) {
      const int32_t* row = rows.Get(d);
      uint8_t* out = dest.Row(d);
      for (size_t x = 0; x < n; ++x) out[x] = ClampByte(row[x]);
    }
  } else if (h < sh) {
    std::vector<int64_t> acc(n);
    const int64_t r = int64_t(sh) * 65536 / h, s = int64_t(h) * 65536 / sh;
    int64_t pos = 0;
    for (int d = 0; d < h; ++d) {
      const int64_t e = pos + r;
      const int ci = static_cast<int>(pos >> 16), ei = static_cast<int>(e >> 16);
      const int64_t wStart = 65536 - (pos & 0xFFFF), wEnd = e & 0xFFFF;
      const int32_t* row = rows.Get(ci);
      for (size_t x = 0; x < n; ++x) acc[x] = row[x] * wStart / 256;
      for (int j = ci + 1; j < ei; ++j) {
        row = rows.Get(j);
        for (size_t x = 0; x < n; ++x) acc[x] += int64_t(row[x]) * 256;
      }
      row = rows.Get(ei);
      uint8_t* out = dest.Row(d);
      for (size_t x = 0; x < n; ++x) {
        const int64_t sum = acc[x] + wEnd * row[x] / 256;
        out[x] = StoreAccumulated(s * (sum / 256) / 256);
      }
      pos = e;
    }
  } else {
    const int64_t a = int64_t(sh) * 65536 / h;
    for (int d = 0; d < h; ++d) {
      const int64_t p = d * a - 32768;
      const int i = static_cast<int>(p >> 16);
      const int64_t off = p - int64_t(i) * 65536;
      uint8_t* out = dest.Row(d);
      if (mode == 1) {
        const int32_t* r0 = rows.Get(i);
        const int32_t* r1 = rows.Get(i + 1);
        for (size_t x = 0; x < n; ++x) out[x] = StoreAccumulated(((65536 - off) * r0[x] + off * r1[x]) / 256);
      } else {
        const int64_t cc = off >> 8, g = cc - 256, l = 3 * cc * cc;
        const int64_t w0 = (-cc * g * g) / 512;
        const int64_t w1 = (((l >> 8) - 2 * cc - 512) * g) / 2;
        const int64_t w2 = (cc * (4 * cc - (l >> 8) + 256)) / 2;
        const int64_t w3 = (cc * cc * g) / 512;
        const int32_t* rm = rows.Get(i - 1);
        const int32_t* r0 = rows.Get(i);
        const int32_t* r1 = rows.Get(i + 1);
        const int32_t* r2 = rows.Get(i + 2);
        for (size_t x = 0; x < n; ++x)
          out[x] = StoreAccumulated((w0 * rm[x] + w1 * r0[x] + w2 * r1[x] + w3 * r2[x]) / 256);
      }
    }
  }
}

}  // namespace

void StretchPlaneRect(const PixelPlane& dest, const PixelPlane& source, int left, int top, int right, int bottom,
                      int mode, int edgeMode) {
  if (!dest.Valid() || !source.Valid()) return;
  if (!IsRasterFormat(source.BitsPerPixel) || dest.BitsPerPixel != source.BitsPerPixel) return;
  if (left < 0 || top < 0 || right > source.Width || bottom > source.Height) return;
  if (right <= left || bottom <= top) return;
  if (mode < 0 || mode > 2) return;
  const int c = source.BitsPerPixel / 8;
  if (mode == 0) {
    StretchNearest(dest, source, left, top, right - left, bottom - top, c);
  } else {
    StretchFiltered(dest, source, left, top, right - left, bottom - top, c, mode,
                    edgeMode < 0 || edgeMode > 2 ? 0 : edgeMode);
  }
}

// ---------------------------------------------------------------------------
// Gaussian blur: Deriche's fourth-order recursive filter.

namespace {

struct DericheCoefficients {
  double N[5], M[5], D[5], CausalEdge[5], AntiEdge[5];
};

DericheCoefficients ComputeDeriche(double radius) {
  const double sigma = (std::fabs(radius) + 1.0) / std::sqrt(2.0 * std::log(255.0));
  const double scale = 1.0 / (std::sqrt(2.0 * std::numbers::pi) * sigma);
  const double a0 = 1.6803 * scale, a1 = 3.735 * scale, c0 = -0.6803 * scale, c1 = -0.2598 * scale;
  const double b0 = 1.783, b1 = 1.723, w0 = 0.6318, w1 = 1.997;
  const double e0 = std::exp(-b0 / sigma), e1 = std::exp(-b1 / sigma);
  const double cos0 = std::cos(w0 / sigma), sin0 = std::sin(w0 / sigma);
  const double cos1 = std::cos(w1 / sigma), sin1 = std::sin(w1 / sigma);
  DericheCoefficients k{};
  k.N[0] = a0 + c0;
  k.N[1] = e1 * (c1 * sin1 - (c0 + 2 * a0) * cos1) + e0 * (a1 * sin0 - (2 * c0 + a0) * cos0);
  k.N[2] =
      2 * e0 * e1 * ((a0 + c0) * cos1 * cos0 - a1 * cos1 * sin0 - c1 * cos0 * sin1) + c0 * e0 * e0 + a0 * e1 * e1;
  k.N[3] = e1 * e0 * e0 * (c1 * sin1 - c0 * cos1) + e0 * e1 * e1 * (a1 * sin0 - a0 * cos0);
  k.N[4] = 0;
  k.D[0] = 0;
  k.D[1] = -2 * e1 * cos1 - 2 * e0 * cos0;
  k.D[2] = 4 * cos1 * cos0 * e0 * e1 + e1 * e1 + e0 * e0;
  k.D[3] = -2 * cos0 * e0 * e1 * e1 - 2 * cos1 * e1 * e0 * e0;
  k.D[4] = e0 * e0 * e1 * e1;
  k.M[0] = 0;
  for (int i = 1; i <= 3; ++i) k.M[i] = k.N[i] - k.D[i] * k.N[0];
  k.M[4] = -k.D[4] * k.N[0];
  const double s = 1 + k.D[1] + k.D[2] + k.D[3] + k.D[4];
  const double sumN = k.N[0] + k.N[1] + k.N[2] + k.N[3];
  const double sumM = k.M[1] + k.M[2] + k.M[3] + k.M[4];
  for (int i = 0; i <= 4; ++i) {
    k.CausalEdge[i] = k.D[i] * sumN / s;
    k.AntiEdge[i] = k.D[i] * sumM / s;
  }
  return k;
}

// Arithmetic of the two filters. The float one computes in double
// precision: in single precision it drifts on long lines at large radii.
struct FloatArithmetic {
  using Value = double;
  static Value Coefficient(double c) { return c; }
  static Value Input(Value c, uint8_t x) { return c * x; }
  static Value Feedback(Value d, Value y) { return d * y; }
  static uint8_t Output(Value v) { return v <= 0 ? 0 : (v >= 255 ? 255 : uint8_t(int(v))); }
};

// 16.16: inputs are whole bytes, feedback products are rounded.
struct FixedArithmetic {
  using Value = int64_t;
  static Value Coefficient(double c) { return static_cast<int32_t>(std::nearbyint(c * 65536.0)); }
  static Value Input(Value c, uint8_t x) { return c * x; }
  static Value Feedback(Value d, Value y) { return FixedMul(int32_t(d), int32_t(y)); }
  static uint8_t Output(Value v) {
    v = (v + 32768) >> 16;
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
};

// Filters `lanes` lines side by side: sample i of lane j is base[i * step + j],
// so a pass over columns runs along rows of memory.
template <class A>
class DericheFilter {
 public:
  using Value = typename A::Value;

  explicit DericheFilter(double radius) {
    const DericheCoefficients k = ComputeDeriche(radius);
    for (int i = 0; i < 5; ++i) {
      FN[i] = A::Coefficient(k.N[i]);
      FM[i] = A::Coefficient(k.M[i]);
      FD[i] = A::Coefficient(k.D[i]);
      FCausal[i] = FN[i] - A::Coefficient(k.CausalEdge[i]);
      FAnti[i] = FM[i] - A::Coefficient(k.AntiEdge[i]);
    }
  }

  void Run(uint8_t* base, ptrdiff_t step, int n, int lanes) {
    FPlus.resize(size_t(n) * lanes);
    FMinus.resize(size_t(n) * lanes);
    auto x = [&](int i) { return base + i * step; };
    auto plus = [&](int i) { return &FPlus[size_t(i) * lanes]; };
    auto minus = [&](int i) { return &FMinus[size_t(i) * lanes]; };
    const uint8_t* first = x(0);
    const uint8_t* last = x(n - 1);
    for (int i = 0; i < n; ++i) {
      // Causal pass forwards; before the start the line keeps its first value.
      Value* y = plus(i);
      if (i >= 4) {
        const uint8_t *x0 = x(i), *x1 = x(i - 1), *x2 = x(i - 2), *x3 = x(i - 3);
        const Value *y1 = plus(i - 1), *y2 = plus(i - 2), *y3 = plus(i - 3), *y4 = plus(i - 4);
        for (int j = 0; j < lanes; ++j)
          y[j] = A::Input(FN[0], x0[j]) + A::Input(FN[1], x1[j]) + A::Input(FN[2], x2[j]) +
                 A::Input(FN[3], x3[j]) - A::Feedback(FD[1], y1[j]) - A::Feedback(FD[2], y2[j]) -
                 A::Feedback(FD[3], y3[j]) - A::Feedback(FD[4], y4[j]);
      } else {
        for (int j = 0; j < lanes; ++j) y[j] = 0;
        for (int k = 0; k <= 4; ++k) {
          if (k <= i) {
            const uint8_t* in = x(i - k);
            const Value* prev = plus(i - k);
            for (int j = 0; j < lanes; ++j) y[j] += A::Input(FN[k], in[j]) - (k ? A::Feedback(FD[k], prev[j]) : 0);
          } else {
            for (int j = 0; j < lanes; ++j) y[j] += A::Input(FCausal[k], first[j]);
          }
        }
      }
      // Anti-causal pass backwards (M0 and D0 are 0).
      const int r = n - 1 - i;
      Value* z = minus(r);
      if (i >= 4) {
        const uint8_t *x1 = x(r + 1), *x2 = x(r + 2), *x3 = x(r + 3), *x4 = x(r + 4);
        const Value *z1 = minus(r + 1), *z2 = minus(r + 2), *z3 = minus(r + 3), *z4 = minus(r + 4);
        for (int j = 0; j < lanes; ++j)
          z[j] = A::Input(FM[1], x1[j]) + A::Input(FM[2], x2[j]) + A::Input(FM[3], x3[j]) +
                 A::Input(FM[4], x4[j]) - A::Feedback(FD[1], z1[j]) - A::Feedback(FD[2], z2[j]) -
                 A::Feedback(FD[3], z3[j]) - A::Feedback(FD[4], z4[j]);
      } else {
        for (int j = 0; j < lanes; ++j) z[j] = 0;
        for (int k = 1; k <= 4; ++k) {
          if (k <= i) {
            const uint8_t* in = x(r + k);
            const Value* next = minus(r + k);
            for (int j = 0; j < lanes; ++j) z[j] += A::Input(FM[k], in[j]) - A::Feedback(FD[k], next[j]);
          } else {
            for (int j = 0; j < lanes; ++j) z[j] += A::Input(FAnti[k], last[j]);
          }
        }
      }
    }
    for (int i = 0; i < n; ++i) {
      uint8_t* out = x(i);
      const Value* p = plus(i);
      const Value* m = minus(i);
      for (int j = 0; j < lanes; ++j) out[j] = A::Output(p[j] + m[j]);
    }
  }

 private:
  Value FN[5], FM[5], FD[5], FCausal[5], FAnti[5];
  std::vector<Value> FPlus, FMinus;
};

template <class A>
void BlurLines(const PixelPlane& plane, int left, int top, int right, int bottom, double radiusX, double radiusY) {
  if (!plane.Valid() || !IsRasterFormat(plane.BitsPerPixel)) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, plane.Width);
  bottom = std::min(bottom, plane.Height);
  if (left >= right || top >= bottom) return;
  const int c = plane.BitsPerPixel / 8;
  const int w = right - left, h = bottom - top;
  std::unique_ptr<DericheFilter<A>> filter;
  double filterRadius = 0;
  auto filterFor = [&](double radius) -> DericheFilter<A>& {
    if (!filter || filterRadius != radius) {
      filter = std::make_unique<DericheFilter<A>>(radius);
      filterRadius = radius;
    }
    return *filter;
  };
  if (radiusY >= 1) {
    // Columns, a strip of neighbouring bytes at a time.
    DericheFilter<A>& f = filterFor(radiusY);
    constexpr int kStrip = 64;
    for (int x = 0; x < w * c; x += kStrip)
      f.Run(plane.Row(top) + size_t(left) * c + x, plane.Stride, h, std::min(kStrip, w * c - x));
  }
  if (radiusX >= 1) {
    // Rows, several from a copy in which the channels of all of them form
    // the lanes of one buffer, as a strip of columns does in memory.
    DericheFilter<A>& f = filterFor(radiusX);
    constexpr int kRows = 16;
    std::vector<uint8_t> lines(size_t(w) * c * kRows);
    for (int y = top; y < bottom; y += kRows) {
      const int rows = std::min(kRows, bottom - y), lanes = rows * c;
      for (int r = 0; r < rows; ++r) {
        const uint8_t* row = plane.Row(y + r) + size_t(left) * c;
        uint8_t* lane = lines.data() + size_t(r) * c;
        for (int i = 0; i < w; ++i)
          for (int ch = 0; ch < c; ++ch) lane[size_t(i) * lanes + ch] = row[size_t(i) * c + ch];
      }
      f.Run(lines.data(), lanes, w, lanes);
      for (int r = 0; r < rows; ++r) {
        uint8_t* row = plane.Row(y + r) + size_t(left) * c;
        const uint8_t* lane = lines.data() + size_t(r) * c;
        for (int i = 0; i < w; ++i)
          for (int ch = 0; ch < c; ++ch) row[size_t(i) * c + ch] = lane[size_t(i) * lanes + ch];
      }
    }
  }
}

}  // namespace

void BlurPlaneRectFixed(const PixelPlane& plane, int left, int top, int right, int bottom, double radiusX,
                        double radiusY) {
  BlurLines<FixedArithmetic>(plane, left, top, right, bottom, radiusX, radiusY);
}

void BlurPlaneRect(const PixelPlane& plane, int left, int top, int right, int bottom, double radiusX,
                   double radiusY) {
  // Past a radius of about 22 the 16.16 coefficients no longer keep uniform
  // areas uniform, so the fixed filter serves only the small radii.
  if (radiusX <= kFixedBlurRadiusLimit && radiusY <= kFixedBlurRadiusLimit)
    BlurPlaneRectFixed(plane, left, top, right, bottom, radiusX, radiusY);
  else
    BlurLines<FloatArithmetic>(plane, left, top, right, bottom, radiusX, radiusY);
}

}  // namespace vn::graphics

// ---------------------------------------------------------------------------
// Rectangle pairs.

bool IntersectNonEmptyRect(TRect& R, const TRect& A, const TRect& B) {
  if (IsRectEmpty(A) || IsRectEmpty(B)) return false;
  const TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                std::min(A.Bottom, B.Bottom)};
  if (IsRectEmpty(r)) return false;
  R = r;
  return true;
}

namespace {

// x / 65536 truncated towards zero, back to a coordinate.
int Q32(int64_t x) { return static_cast<int>(x / 65536); }

}  // namespace

bool ClipStretchRects(TStretchClipRec& Rec) {
  const TRect& dr = Rec.DestRect;
  const TRect& sr = Rec.SourceRect;
  TRect& cd = Rec.ClippedDest;
  TRect& cs = Rec.ClippedSource;
  if (!IntersectNonEmptyRect(cd, dr, Rec.DestBounds)) return false;
  const int64_t sw = sr.Width(), sh = sr.Height(), dw = dr.Width(), dh = dr.Height();
  if (sw <= 0 || sh <= 0) return false;  // nothing to scale from
  Rec.Scaled = sw != dw || sh != dh;
  if (!Rec.Scaled) {
    const TRect moved{sr.Left + cd.Left - dr.Left, sr.Top + cd.Top - dr.Top, sr.Right + cd.Right - dr.Right,
                      sr.Bottom + cd.Bottom - dr.Bottom};
    if (!IntersectNonEmptyRect(cs, moved, Rec.SourceBounds)) return false;
    cd.Left += cs.Left - moved.Left;
    cd.Top += cs.Top - moved.Top;
    cd.Right += cs.Right - moved.Right;
    cd.Bottom += cs.Bottom - moved.Bottom;
    Rec.ScaleX = Rec.ScaleY = Rec.InvScaleX = Rec.InvScaleY = 65536;
    return !IsRectEmpty(cd);
  }
  TRect source = sr;
  if (!(cd == dr)) {
    const int64_t cx = sw * 65536 / dw, cy = sh * 65536 / dh;
    source = {Q32(cx * (cd.Left - dr.Left)) + sr.Left, Q32(cy * (cd.Top - dr.Top)) + sr.Top,
              Q32(cx * (cd.Right - dr.Right)) + sr.Right, Q32(cy * (cd.Bottom - dr.Bottom)) + sr.Bottom};
  }
  if (!IntersectNonEmptyRect(cs, source, Rec.SourceBounds)) return false;
  if (!(cs == sr)) {
    const int64_t fx = dw * 65536 / sw, fy = dh * 65536 / sh;
    cd.Left += Q32(fx * (cs.Left - source.Left));
    cd.Right += Q32(fx * (cs.Right - source.Right));
    cd.Top += Q32(fy * (cs.Top - source.Top));
    cd.Bottom += Q32(fy * (cs.Bottom - source.Bottom));
    if (IsRectEmpty(cd)) return false;
  }
  Rec.ScaleX = static_cast<int32_t>((int64_t(cd.Width()) << 16) / cs.Width());
  Rec.ScaleY = static_cast<int32_t>((int64_t(cd.Height()) << 16) / cs.Height());
  Rec.InvScaleX = static_cast<int32_t>(int64_t(cs.Width()) * 65536 / cd.Width());
  Rec.InvScaleY = static_cast<int32_t>(int64_t(cs.Height()) * 65536 / cd.Height());
  return true;
}

// ---------------------------------------------------------------------------
// Framework bitmaps.

vn::graphics::PixelPlane vn::graphics::PlaneOf(TBitmap& bitmap) {
  const TPixelFormat f = bitmap.PixelFormat();
  if (bitmap.Empty() || (f != pf8bit && f != pf24bit && f != pf32bit)) return {};
  uint8_t* top = bitmap.ScanLine(0);
  const ptrdiff_t stride = bitmap.Height() > 1 ? bitmap.ScanLine(1) - top : bitmap.Image().Stride();
  return {top, stride, bitmap.Width(), bitmap.Height(), bitmap.Image().BitCount()};
}

void StretchBitmapRect(TBitmap* Dest, TBitmap* Source, const TRect& SourceRect, int Mode, int EdgeMode) {
  if (!Dest || !Source || Dest->Empty() || Source->Empty()) return;
  const TPixelFormat f = Source->PixelFormat();
  if (f != pf8bit && f != pf24bit && f != pf32bit) return;
  if (SourceRect.Left < 0 || SourceRect.Top < 0 || SourceRect.Right > Source->Width() ||
      SourceRect.Bottom > Source->Height() || IsRectEmpty(SourceRect))
    return;
  if (Dest->PixelFormat() != f) Dest->SetPixelFormat(f);
  if (f == pf8bit) Dest->SetPalette(Source->Palette());
  const vn::graphics::PixelPlane source = vn::graphics::PlaneOf(*Source);
  const vn::graphics::PixelPlane dest = vn::graphics::PlaneOf(*Dest);
  vn::graphics::StretchPlaneRect(dest, source, SourceRect.Left, SourceRect.Top, SourceRect.Right,
                                 SourceRect.Bottom, Mode, EdgeMode);
  Dest->Changed(Dest);
}

void StretchBitmap(TBitmap* Dest, TBitmap* Source, int Mode) {
  if (Source) StretchBitmapRect(Dest, Source, {0, 0, Source->Width(), Source->Height()}, Mode, 0);
}

void BlurBitmapRect(TBitmap* Bitmap, const TRect& Rect, double RadiusX, double RadiusY) {
  if (!Bitmap) return;
  const vn::graphics::PixelPlane plane = vn::graphics::PlaneOf(*Bitmap);
  if (!plane.Valid()) return;
  vn::graphics::BlurPlaneRect(plane, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, RadiusX, RadiusY);
  Bitmap->Changed(Bitmap);
}

void BlurBitmapRectFixed(TBitmap* Bitmap, const TRect& Rect, double RadiusX, double RadiusY) {
  if (!Bitmap) return;
  const vn::graphics::PixelPlane plane = vn::graphics::PlaneOf(*Bitmap);
  if (!plane.Valid()) return;
  vn::graphics::BlurPlaneRectFixed(plane, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, RadiusX, RadiusY);
  Bitmap->Changed(Bitmap);
}
