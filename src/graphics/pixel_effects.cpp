/*
 * Applies colour and blur effects to a rectangle of Source and writes the result to Dest. An
 * effect's Execute begins with Prepare, which cuts the rectangle and sizes Dest, and the progress
 * phase opens only if that succeeds. Tone and contrast changes look pixels up in 256-entry tables;
 * the unsharp mask first runs the blur into Dest and then combines it with Source.
 */
#include "graphics/pixel_effects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/colors.h"

// Holds s / 9 rounded to nearest for a sum of nine bytes, at most 2295: 4 gives 17 / 18 = 0, 5
// gives 19 / 18 = 1. The minimum caps the unused top entries, where 2303 would give 256.
const std::array<uint8_t, 2304>& Div9Table() {
  static const std::array<uint8_t, 2304> t = [] {
    std::array<uint8_t, 2304> r{};
    for (int s = 0; s < 2304; ++s) r[size_t(s)] = uint8_t(std::min(255, (2 * s + 9) / 18));
    return r;
  }();
  return t;
}

namespace vn::graphics {

void RGBToHSL(long double R, long double G, long double B, long double& H, long double& S, long double& L) {
  const long double mx = std::max({R, G, B}), mn = std::min({R, G, B});
  L = (mx + mn) / 2;
  // Greys leave here, because d would be 0 in the divisions below, and for black mx + mn as well.
  if (mx == mn) {
    H = S = 0;
    return;
  }
  const long double d = mx - mn;
  S = L > 0.5L ? d / (2 - mx - mn) : d / (mx + mn);
  if (R == mx)
    H = (G - B) / d;
  else if (G == mx)
    H = 2 + (B - R) / d;
  else
    H = 4 + (R - G) / d;
  // Sixths of the circle become degrees. For R = 1, G = 0, B = 0.5 the first case gives -0.5, so
  // -30, which wraps to 330.
  H *= 60;
  if (H < 0) H += 360;
  if (H >= 360) H -= 360;
}

namespace {
// One channel's curve over the hue: it rises from m1 to m2 up to 60, holds to 180, falls back by
// 240 and stays at m1. The callers pass H plus or minus 120, hence the wrapping.
long double HueToRGBValue(long double m1, long double m2, long double h) {
  while (h < 0) h += 360;
  while (h >= 360) h -= 360;
  if (h < 60) return m1 + (m2 - m1) * h / 60;
  if (h < 180) return m2;
  if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
  return m1;
}
}  // namespace

void HSLToRGB(long double H, long double S, long double L, long double& R, long double& G, long double& B) {
  if (S == 0) {
    R = G = B = L;
    return;
  }
  // m2 and m1 are the highest and lowest channel values. H = 330, S = 1, L = 0.5 give 1 and 0; the
  // shifted hues 90, 330 and 210 then yield R = 1, G = 0, B = 0.5.
  const long double m2 = L <= 0.5L ? L * (1 + S) : L + S - L * S;
  const long double m1 = 2 * L - m2;
  R = HueToRGBValue(m1, m2, H + 120);
  G = HueToRGBValue(m1, m2, H);
  B = HueToRGBValue(m1, m2, H - 120);
}

// Keeps the hue and saturation of RefColor and lets the index set the lightness. The bytes are
// used as they stand, so RefColor must be a plain RGB value, not a system colour.
std::array<COLORREF, 256> MonoToneTable(TColor RefColor) {
  const uint32_t c = uint32_t(RefColor);
  long double h, s, l;
  RGBToHSL((c & 0xFF) / 255.0L, ((c >> 8) & 0xFF) / 255.0L, ((c >> 16) & 0xFF) / 255.0L, h, s, l);
  std::array<COLORREF, 256> t{};
  for (int j = 0; j < 256; ++j) {
    long double r, g, b;
    HSLToRGB(h, s, j / 255.0L, r, g, b);
    t[size_t(j)] = RGB(int(r * 255), int(g * 255), int(b * 255));
  }
  return t;
}

std::array<uint8_t, 256> BrightnessContrastTable(int Brightness, int Contrast) {
  const long double b = std::clamp(Brightness / 100.0L, -1.0L, 1.0L);
  const long double c = std::clamp(Contrast / 100.0L, -1.0L, 1.0L);
  std::array<uint8_t, 256> t{};
  for (int j = 0; j < 256; ++j) {
    const long double v = j / 255.0L + b;
    long double w;
    // Contrast turns about the middle value 0.5. At -50 the range 0 to 255 narrows to 64 to 191.
    // At 100 the divisor would be 0, so a threshold replaces it: 127 gives 0 and 128 gives 255.
    if (c < 0)
      w = (v - 0.5L) * (1 + c) + 0.5L;
    else if (c < 1)
      w = (v - 0.5L) / (1 - c) + 0.5L;
    else
      w = v >= 0.5L ? 1 : 0;
    const long double e = w * 255 + 0.5L;
    // Far outside the range first, so the conversion cannot overflow.
    t[size_t(j)] = e <= 0 ? 0 : e >= 255 ? 255 : uint8_t(int(e));
  }
  return t;
}

}  // namespace vn::graphics

bool TGREffector::IsSupportedFormat() const {
  return Source && (Source->PixelFormat() == pf24bit || Source->PixelFormat() == pf32bit);
}

// Reads Source unchecked, so call it after Prepare has succeeded.
int TGREffector::PixelSize() const { return Source->PixelFormat() == pf32bit ? 4 : 3; }

bool TGREffector::Prepare(int& W, int& H) {
  if (!IsSupportedFormat() || !Dest) return false;
  // A rectangle reaching outside the source is cut to it: no read outside.
  TRect r{std::max(Rect.Left, 0), std::max(Rect.Top, 0), std::min(Rect.Right, Source->Width()),
          std::min(Rect.Bottom, Source->Height())};
  if (r.Right <= r.Left || r.Bottom <= r.Top) return false;
  // The cut rectangle replaces the caller's, because the effects read Source from its corner: -10
  // to 50 on a source 40 wide becomes 0 to 40.
  Rect = r;
  W = r.Width();
  H = r.Height();
  Dest->SetPixelFormat(Source->PixelFormat());
  Dest->SetSize(W, H);
  return true;
}

void TGREffector::Begin(int Steps) {
  if (Progress) Progress->BeginPhase(0, Steps);
}

// Rows 0, 64, 128 and so on take a step; 200 rows take four, which matches H / 64 + 1.
void TGREffector::Step(int Row) {
  if (Progress && Row % 64 == 0) Progress->StepIt();
}

void TGREffector::End() {
  if (Progress) Progress->EndPhase();
}

void TGREffectMonoTone::Execute() {
  int W, H;
  if (!Prepare(W, H)) return;
  Begin(H / 64 + 2);
  const std::array<COLORREF, 256> table = vn::graphics::MonoToneTable(RefColor);
  if (Progress) Progress->StepIt();
  MapPixels(W, H, [&](const uint8_t* s, uint8_t* d) {
    // The weights add up to 256, so the shift keeps the index within 0 to 255. Pixels are stored
    // blue first: pure green gives 150 * 255 >> 8 = 149.
    const COLORREF c = table[size_t((29 * s[0] + 150 * s[1] + 77 * s[2]) >> 8)];
    d[0] = GetBValue(c);
    d[1] = GetGValue(c);
    d[2] = GetRValue(c);
  });
  End();
}

void TGREffectBrightnessContrast::Execute() {
  int W, H;
  if (!Prepare(W, H)) return;
  Begin(H / 64 + 2);
  const std::array<uint8_t, 256> t = vn::graphics::BrightnessContrastTable(Brightness, Contrast);
  if (Progress) Progress->StepIt();
  MapPixels(W, H, [&](const uint8_t* s, uint8_t* d) {
    d[0] = t[s[0]];
    d[1] = t[s[1]];
    d[2] = t[s[2]];
  });
  End();
}

namespace {

struct Sum3 {
  int32_t b, g, r;
};

// Sums each pixel with its left and right neighbours, per channel: 10, 20, 60 become 40, 90, 140.
void RowSums(const uint8_t* p, int w, int ps, Sum3* out) {
  if (w == 1) {
    out[0] = {3 * p[0], 3 * p[1], 3 * p[2]};
    return;
  }
  // An edge pixel stands in for its missing neighbour.
  for (int x = 0; x < w; ++x) {
    const uint8_t* c = p + x * ps;
    const uint8_t* l = x == 0 ? c : c - ps;
    const uint8_t* r = x == w - 1 ? c : c + ps;
    out[x] = {l[0] + c[0] + r[0], l[1] + c[1] + r[1], l[2] + c[2] + r[2]};
  }
}

// One 3x3 pass from (left, top) of src into the W x H of dst.
void BlurPass(TBitmap& src, int left, int top, TBitmap& dst, int W, int H, int ps, TGREffector& e,
              void (*step)(TGREffector&, int)) {
  const size_t n = static_cast<size_t>(W);
  std::vector<Sum3> a(n), c(n), b(n);
  Sum3 *above = a.data(), *cur = c.data(), *below = b.data();
  RowSums(src.ScanLine(top) + left * ps, W, ps, cur);
  std::copy(cur, cur + W, above);
  const auto& div = Div9Table();
  for (int y = 0; y < H; ++y) {
    if (y < H - 1)
      RowSums(src.ScanLine(top + y + 1) + left * ps, W, ps, below);
    else
      std::copy(cur, cur + W, below);
    uint8_t* d = dst.ScanLine(y);
    for (int x = 0; x < W; ++x, d += ps) {
      d[0] = div[size_t(above[x].b + cur[x].b + below[x].b)];
      d[1] = div[size_t(above[x].g + cur[x].g + below[x].g)];
      d[2] = div[size_t(above[x].r + cur[x].r + below[x].r)];
    }
    step(e, y);
    // The three buffers rotate, so each source row is summed once: the next row's sums become the
    // current ones, and the oldest buffer is free for refilling.
    Sum3* t = above;
    above = cur;
    cur = below;
    below = t;
  }
}

}  // namespace

void TGREffectBlur::Execute() {
  int W, H;
  if (!Prepare(W, H)) return;
  const int passes = std::max(1, BlurCount);
  Begin(passes * (H / 64 + 1));
  const int ps = PixelSize();
  auto step = [](TGREffector& e, int row) {
    if (e.Progress && row % 64 == 0) e.Progress->StepIt();
  };
  if (passes == 1) {
    BlurPass(*Source, Rect.Left, Rect.Top, *Dest, W, H, ps, *this, step);
  } else {
    TBitmap temp;
    temp.SetPixelFormat(Source->PixelFormat());
    temp.SetSize(W, H);
    // Alternate so that the last pass ends in Dest.
    TBitmap* out = passes % 2 ? Dest : &temp;
    BlurPass(*Source, Rect.Left, Rect.Top, *out, W, H, ps, *this, step);
    for (int i = 1; i < passes; ++i) {
      TBitmap* in = out;
      out = in == Dest ? &temp : Dest;
      BlurPass(*in, 0, 0, *out, W, H, ps, *this, step);
    }
  }
  End();
}

void TGREffectColorChange::Execute() {
  int W, H;
  if (!Prepare(W, H)) return;
  Begin(H / 64 + 1);
  auto value = [](TColor c) {
    const COLORREF rgb = ColorToRGB(c);
    return uint32_t(GetBValue(rgb)) | uint32_t(GetGValue(rgb)) << 8 | uint32_t(GetRValue(rgb)) << 16;
  };
  const uint32_t from = value(FromColor), to = value(ToColor);
  const int ps = PixelSize();
  for (int y = 0; y < H; ++y) {
    const uint8_t* s = Source->ScanLine(Rect.Top + y) + Rect.Left * ps;
    uint8_t* d = Dest->ScanLine(y);
    for (int x = 0; x < W; ++x, s += ps, d += ps) {
      // In 32-bit pixels the fourth byte takes part in the comparison; from holds 0 there, so a
      // pixel matches only if its own is 0.
      const uint32_t v = ps == 4 ? uint32_t(s[0] | s[1] << 8 | s[2] << 16 | uint32_t(s[3]) << 24)
                                 : uint32_t(s[0] | s[1] << 8 | s[2] << 16);
      const uint32_t w = v == from ? to : v;
      d[0] = uint8_t(w);
      d[1] = uint8_t(w >> 8);
      d[2] = uint8_t(w >> 16);
      if (ps == 4) d[3] = uint8_t(w >> 24);
    }
    Step(y);
  }
  End();
}

void TGREffectUnsharpMask::Execute() {
  int W, H;
  if (!Prepare(W, H)) return;
  Begin(H / 64 + 2);
  {
    TGREffectBlur blur;
    blur.Source = Source;
    blur.Dest = Dest;
    blur.Rect = Rect;
    blur.Progress = Progress;
    // Strength becomes a number of blur passes; a value that rounds below 1 still gives one pass.
    blur.BlurCount = int(std::nearbyint(Strength));
    blur.Execute();
  }
  if (Progress) Progress->StepIt();
  MapPixels(W, H, [](const uint8_t* s, uint8_t* d) {
    // d holds the blurred value until it is overwritten, and its difference from the source is
    // added to the source: 100 over 80 gives 120, while 200 over 120 gives 280 and is cut to 255.
    for (int k = 0; k < 3; ++k) d[k] = uint8_t(std::clamp(2 * s[k] - d[k], 0, 255));
  });
  End();
}
