#include "platform/gdi/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/font_faces.h"

namespace vn {

namespace {

// Larger characters are rare and their pictures big: they are rasterised
// each time, within the part of them that is visible.
constexpr double kMaxCachedEmPixels = 256;
// Past this the cache starts afresh.
constexpr std::size_t kCacheBudget = std::size_t(32) << 20;

// An outline in 1/64 pixel from the glyph origin, as FreeType takes it.
class FixedOutline : public OutlineSink {
 public:
  void MoveTo(double x, double y) override {
    Close();
    FStart = Points.size();
    Add(x, y, FT_CURVE_TAG_ON);
    FOpen = true;
  }
  void LineTo(double x, double y) override {
    if (!FOpen) return MoveTo(x, y);
    Add(x, y, FT_CURVE_TAG_ON);
  }
  void BezierTo(double x1, double y1, double x2, double y2, double x, double y) override {
    if (!FOpen) MoveTo(x1, y1);
    Add(x1, y1, FT_CURVE_TAG_CUBIC);
    Add(x2, y2, FT_CURVE_TAG_CUBIC);
    Add(x, y, FT_CURVE_TAG_ON);
  }
  bool TakesQuadratic() const override { return true; }
  void QuadTo(double x1, double y1, double x, double y) override {
    if (!FOpen) MoveTo(x1, y1);
    Add(x1, y1, FT_CURVE_TAG_CONIC);
    Add(x, y, FT_CURVE_TAG_ON);
  }
  void Close() override {
    if (!FOpen) return;
    FOpen = false;
    // A figure must end on the curve: a lone start point is dropped.
    if (Points.size() - FStart < 2) {
      Points.resize(FStart);
      Tags.resize(FStart);
      return;
    }
    Contours.push_back(Points.size() - 1);
  }

  std::vector<FT_Vector> Points;
  std::vector<char> Tags;
  std::vector<std::size_t> Contours;  // index of each figure's last point

 private:
  void Add(double x, double y, char tag) {
    auto fixed = [](double v) { return FT_Pos(std::clamp(std::round(v * 64), -1073741824.0, 1073741824.0)); };
    Points.push_back({fixed(x), fixed(y)});
    Tags.push_back(tag);
  }
  std::size_t FStart = 0;
  bool FOpen = false;
};

FixedOutline OutlineOf(const RealizedFont& font, uint32_t code) {
  FixedOutline out;
  font.EmitChar(code, 0, RunFrame(0, 0, font.Escapement()), out);
  out.Close();
  return out;
}

struct Target {
  TRect Box;
  uint8_t* Coverage;
};

void Spans(int y, int count, const FT_Span* spans, void* user) {
  auto* t = static_cast<Target*>(user);
  // The outline has y growing downward, so row y is device row y.
  if (y < t->Box.Top || y >= t->Box.Bottom) return;
  uint8_t* row = t->Coverage + std::size_t(y - t->Box.Top) * t->Box.Width();
  for (int i = 0; i < count; ++i) {
    const int x0 = std::max<int>(spans[i].x, t->Box.Left);
    const int x1 = std::min<int>(spans[i].x + spans[i].len, t->Box.Right);
    for (int x = x0; x < x1; ++x) row[x - t->Box.Left] = std::max(row[x - t->Box.Left], spans[i].coverage);
  }
}

// Drops the rows and columns without ink.
void Trim(GlyphMask& m) {
  const int w = m.Box.Width(), h = m.Box.Height();
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = m.Coverage.data() + std::size_t(y) * w;
    for (int x = 0; x < w; ++x)
      if (row[x]) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = y;
      }
  }
  if (right < 0) {
    m = {};
    return;
  }
  if (left == 0 && top == 0 && right == w - 1 && bottom == h - 1) return;
  const int nw = right - left + 1, nh = bottom - top + 1;
  std::vector<uint8_t> out(std::size_t(nw) * nh);
  for (int y = 0; y < nh; ++y)
    std::copy_n(m.Coverage.data() + std::size_t(top + y) * w + left, nw, out.data() + std::size_t(y) * nw);
  m.Box = {m.Box.Left + left, m.Box.Top + top, m.Box.Left + right + 1, m.Box.Top + bottom + 1};
  m.Coverage = std::move(out);
}

// The outline moved by (dx, dy) in 1/64 pixel and rasterised, as far as it
// lies in limit (none: all of it).
GlyphMask Render(const FixedOutline& o, int64_t dx, int64_t dy, const TRect* limit) {
  GlyphMask m;
  // FreeType counts points and figures in 16 bits; no glyph has so many.
  if (o.Points.empty() || o.Points.size() > 32767 || o.Contours.size() > 32767) return m;
  int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
  for (const FT_Vector& p : o.Points) {
    x0 = std::min<int64_t>(x0, p.x), x1 = std::max<int64_t>(x1, p.x);
    y0 = std::min<int64_t>(y0, p.y), y1 = std::max<int64_t>(y1, p.y);
  }
  int64_t left = (x0 + dx) >> 6, top = (y0 + dy) >> 6, right = ((x1 + dx) >> 6) + 1, bottom = ((y1 + dy) >> 6) + 1;
  if (limit) {
    left = std::max<int64_t>(left, limit->Left), right = std::min<int64_t>(right, limit->Right);
    top = std::max<int64_t>(top, limit->Top), bottom = std::min<int64_t>(bottom, limit->Bottom);
  }
  // Only a box that lies on a bitmap's scale is rasterised; so are the moved points.
  constexpr int64_t kFar = 1 << 24;
  if (left >= right || top >= bottom || left < -kFar || right > kFar || top < -kFar || bottom > kFar) return m;
  m.Box = {int(left), int(top), int(right), int(bottom)};
  m.Coverage.assign(std::size_t(right - left) * std::size_t(bottom - top), 0);

  std::vector<FT_Vector> points(o.Points);
  for (FT_Vector& p : points) p.x += FT_Pos(dx), p.y += FT_Pos(dy);
  std::vector<char> tags(o.Tags);
  std::vector<short> contours(o.Contours.begin(), o.Contours.end());
  FT_Outline outline{};
  outline.n_points = short(points.size());
  outline.n_contours = short(contours.size());
  outline.points = points.data();
  outline.tags = tags.data();
  outline.contours = contours.data();
  outline.flags = FT_OUTLINE_NONE;
  Target target{m.Box, m.Coverage.data()};
  FT_Raster_Params params{};
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = Spans;
  params.user = &target;
  params.clip_box = {m.Box.Left, m.Box.Top, m.Box.Right, m.Box.Bottom};
  {
    std::lock_guard<std::recursive_mutex> lock(FontLock());
    if (FreeTypeLibrary()) FT_Outline_Render(FreeTypeLibrary(), &outline, &params);
  }
  Trim(m);
  return m;
}

struct Key {
  uint64_t Font;
  uint32_t Code;
  uint8_t FractionX, FractionY;
  friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
  std::size_t operator()(const Key& k) const {
    return std::hash<uint64_t>()(k.Font * 0x9E3779B97F4A7C15ull ^
                                 (uint64_t(k.Code) << 16 | uint64_t(k.FractionX) << 8 | k.FractionY));
  }
};

struct Cache {
  std::mutex Lock;
  std::unordered_map<Key, std::shared_ptr<const GlyphMask>, KeyHash> Masks;
  std::size_t Bytes = 0;
  std::atomic<bool> Enabled{true};
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

GlyphOrigin QuantiseGlyphOrigin(double x, double y) {
  auto quarter = [](double v) {
    if (!std::isfinite(v)) return int64_t(0);
    return int64_t(std::clamp(std::round(v * 4), -4.0e15, 4.0e15)) * 16;
  };
  return {quarter(x), quarter(y)};
}

std::shared_ptr<const GlyphMask> CachedGlyph(const RealizedFont& font, uint32_t code, int fractionX,
                                             int fractionY) {
  Cache& cache = TheCache();
  if (!cache.Enabled || font.Metrics().EmPixels > kMaxCachedEmPixels) return nullptr;
  const Key key{font.Serial(), code, uint8_t(fractionX & 63), uint8_t(fractionY & 63)};
  {
    std::lock_guard<std::mutex> lock(cache.Lock);
    if (auto it = cache.Masks.find(key); it != cache.Masks.end()) return it->second;
  }
  auto mask =
      std::make_shared<const GlyphMask>(Render(OutlineOf(font, code), key.FractionX, key.FractionY, nullptr));
  std::lock_guard<std::mutex> lock(cache.Lock);
  const std::size_t bytes = mask->Coverage.size() + sizeof(GlyphMask) + 32;
  if (cache.Bytes + bytes > kCacheBudget) {
    cache.Masks.clear();
    cache.Bytes = 0;
  }
  auto [it, added] = cache.Masks.emplace(key, mask);
  if (added) cache.Bytes += bytes;
  return it->second;
}

GlyphMask RasteriseGlyph(const RealizedFont& font, uint32_t code, GlyphOrigin origin, const TRect& limit) {
  return Render(OutlineOf(font, code), origin.X, origin.Y, &limit);
}

void SetGlyphCacheEnabled(bool on) {
  Cache& cache = TheCache();
  cache.Enabled = on;
  if (!on) {
    std::lock_guard<std::mutex> lock(cache.Lock);
    cache.Masks.clear();
    cache.Bytes = 0;
  }
}

bool GlyphCacheEnabled() { return TheCache().Enabled; }

std::size_t GlyphCacheBytes() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.Lock);
  return cache.Bytes;
}

}  // namespace vn
