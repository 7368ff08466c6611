#include "graphics/blenders.h"

#include <algorithm>
#include <memory>

#include "graphics/resampling.h"
#include "platform/rtl/numerics.h"

const TBlendTable& BlendTable() {
  static const std::unique_ptr<TBlendTable> t = [] {
    auto r = std::make_unique<TBlendTable>();
    for (int k = 0; k < 256; ++k)
      for (int j = 0; j < 511; ++j) (*r)[size_t(k)][size_t(j)] = uint8_t(k * (j - 255) / 255);
    return r;
  }();
  return *t;
}

bool TGRBlender::CanBlend() const {
  if (!Dest || !Source) return false;
  const TPixelFormat f = Source->PixelFormat();
  return f == Dest->PixelFormat() && (f == pf24bit || f == pf32bit);
}

bool TGRBlendAlphaMap::CanBlend() const {
  return TGRBlender::CanBlend() && Alpha && Alpha->PixelFormat() == pf8bit;
}

void TGRBlendAlphaMap::Blend() {
  std::array<uint8_t, 256> identity{};
  for (int a = 0; a < 256; ++a) identity[size_t(a)] = uint8_t(a);
  BlendWith(identity);
}

void TGRBlendAlphaMap::BlendWith(const std::array<uint8_t, 256>& Weights) {
  if (!CanBlend()) return;
  const TRect& A = AlphaRect;
  if (A.Right <= A.Left || A.Bottom <= A.Top) return;
  if (A.Left < 0 || A.Top < 0 || A.Right > Alpha->Width() || A.Bottom > Alpha->Height()) return;
  const TRect& D = DestRect;
  const TRect& S = SourceRect;
  if (A.Width() != D.Width() || A.Height() != D.Height() || S.Width() != D.Width() || S.Height() != D.Height())
    return;
  // The part of DestRect inside the destination whose matching parts of the
  // source and alpha rectangles lie inside their bitmaps.
  const int64_t left = std::max<int64_t>({D.Left, 0, int64_t(D.Left) - S.Left, int64_t(D.Left) - A.Left});
  const int64_t top = std::max<int64_t>({D.Top, 0, int64_t(D.Top) - S.Top, int64_t(D.Top) - A.Top});
  const int64_t right = std::min<int64_t>({D.Right, Dest->Width(), int64_t(D.Left) + Source->Width() - S.Left,
                                           int64_t(D.Left) + Alpha->Width() - A.Left});
  const int64_t bottom = std::min<int64_t>({D.Bottom, Dest->Height(), int64_t(D.Top) + Source->Height() - S.Top,
                                            int64_t(D.Top) + Alpha->Height() - A.Top});
  if (right <= left || bottom <= top) return;
  const int W = int(right - left), H = int(bottom - top);
  const int sx = int(S.Left + (left - D.Left)), sy = int(S.Top + (top - D.Top));
  const int ax = int(A.Left + (left - D.Left)), ay = int(A.Top + (top - D.Top));
  const int ps = Dest->PixelFormat() == pf32bit ? 4 : 3;
  const TBlendTable& table = BlendTable();
  if (Progress) Progress->BeginPhase(0, H / 64 + 1);
  for (int i = 0; i < H; ++i) {
    const uint8_t* a = Alpha->ScanLine(ay + i) + ax;
    const uint8_t* s = Source->ScanLine(sy + i) + sx * ps;
    uint8_t* d = Dest->ScanLine(int(top) + i) + int(left) * ps;
    for (int x = 0; x < W; ++x, s += ps, d += ps) {
      const auto& row = table[Weights[a[x]]];
      d[0] = uint8_t(d[0] + row[size_t(s[0] - d[0] + 255)]);
      d[1] = uint8_t(d[1] + row[size_t(s[1] - d[1] + 255)]);
      d[2] = uint8_t(d[2] + row[size_t(s[2] - d[2] + 255)]);
    }
    if (Progress && i % 64 == 0) Progress->StepIt();
  }
  if (Progress) Progress->EndPhase();
}

void TGRBlendAlphaMapRatio::Blend() {
  const int r = std::clamp(Ratio, 0, 100);
  std::array<uint8_t, 256> w{};
  for (int a = 0; a < 256; ++a) w[size_t(a)] = uint8_t(std::min(255, MulDiv(a, r, 100)));
  BlendWith(w);
}

void SoftenAlphaMap(TBitmap* Bitmap, long double Radius) {
  if (!Bitmap || Bitmap->Empty()) return;
  BlurBitmapRect(Bitmap, TRect{0, 0, Bitmap->Width(), Bitmap->Height()}, double(Radius), double(Radius));
}
