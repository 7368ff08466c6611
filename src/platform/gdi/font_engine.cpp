#include "platform/gdi/font_engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/rtl/mbcs.h"

namespace vn {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::atomic<uint64_t> NextSerial{1};

// Sizes from documents are outside input: no font is larger than this.
constexpr double kMaxPixels = 1e6;

int RoundInt(double v) { return int(std::lround(std::clamp(v, -2e9, 2e9))); }
int FloorInt(double v) { return int(std::floor(std::clamp(v, -2e9, 2e9))); }
int CeilInt(double v) { return int(std::ceil(std::clamp(v, -2e9, 2e9))); }

}  // namespace

Affine RunFrame(double originX, double originY, double escapement) {
  const double c = std::cos(escapement), s = std::sin(escapement);
  // s along (cos, -sin), t up along (-sin, -cos): y grows downward.
  return {c, -s, -s, -c, originX, originY};
}

RealizedFont::RealizedFont(const LOGFONT& font, double scaleX, double scaleY)
    : FLogFont(font), FSerial(NextSerial++) {
  scaleX = std::fabs(scaleX) > 0 ? std::fabs(scaleX) : 1;
  scaleY = std::fabs(scaleY) > 0 ? std::fabs(scaleY) : 1;
  FVertical = !font.lfFaceName.empty() && font.lfFaceName[0] == '@';
  FBold = font.lfWeight >= FW_SEMIBOLD;
  FEscapement = std::fmod(double(font.lfEscapement), 3600.0) / 10.0 * kPi / 180.0;
  FFace = ResolveFace(font.lfFaceName);
  FFallback = ResolveFace("");
  const double em = FFace ? FFace->UnitsPerEm() : 1000;
  const double winA = FFace ? FFace->WinAscent() : 800, winD = FFace ? FFace->WinDescent() : 200;
  const double cell = std::max(1.0, winA + winD);
  DeviceFontMetrics& m = FMetrics;
  // A positive height is the cell, a negative one the character; 0 takes
  // the default size of 16 pixels a cell.
  if (font.lfHeight > 0) {
    const double h = std::clamp(double(font.lfHeight) * scaleY, 1.0, kMaxPixels);
    m.Height = std::max(1, RoundInt(h));
    m.Ascent = RoundInt(m.Height * winA / cell);
    m.Descent = m.Height - m.Ascent;
    m.EmPixels = h * em / cell;
  } else {
    const double h = font.lfHeight < 0 ? std::clamp(-double(font.lfHeight) * scaleY, 1.0, kMaxPixels)
                                       : 16 * em / cell;
    m.EmPixels = h;
    m.Ascent = RoundInt(winA * h / em);
    m.Descent = RoundInt(winD * h / em);
    m.Height = std::max(1, m.Ascent + m.Descent);
  }
  FKy = m.EmPixels / em;
  const double ave = FFace ? FFace->AveCharWidth() : em / 2;
  FKx = font.lfWidth != 0 && ave > 0 ? std::min(std::fabs(double(font.lfWidth)) * scaleX, kMaxPixels) / ave : FKy;
  m.InternalLeading = m.Height - RoundInt(m.EmPixels);
  m.ExternalLeading = FFace ? RoundInt(FFace->LineGap() * FKy) : 0;
  m.AveCharWidth = RoundInt(ave * FKx);
  m.MaxCharWidth = RoundInt((FFace ? FFace->MaxAdvance() : em) * FKx);
  if (FFace) {
    m.UnderlinePosition = RoundInt(FFace->UnderlinePosition() * FKy);
    m.UnderlineSize = std::max(1, RoundInt(FFace->UnderlineSize() * FKy));
    m.StrikeoutPosition = RoundInt(FFace->StrikeoutPosition() * FKy);
    m.StrikeoutSize = std::max(1, RoundInt(FFace->StrikeoutSize() * FKy));
    m.FontBox = {RoundInt(FFace->BoxXMin() * FKx), RoundInt(FFace->BoxYMax() * FKy),
                 RoundInt(FFace->BoxXMax() * FKx), RoundInt(FFace->BoxYMin() * FKy)};
  } else {
    m.UnderlinePosition = -std::max(1, m.Descent / 2);
    m.UnderlineSize = m.StrikeoutSize = 1;
    m.StrikeoutPosition = m.Ascent / 3;
    m.FontBox = {0, m.Ascent, m.MaxCharWidth, -m.Descent};
  }
  if (FBold) {
    m.AveCharWidth += RoundInt((FFace ? FFace->BoldStrength() : 0) * FKx);
    m.MaxCharWidth += RoundInt((FFace ? FFace->BoldStrength() : 0) * FKx);
  }
}

uint8_t RealizedFont::CharSet() const {
  return FFace && FFace->CoversJapanese() ? SHIFTJIS_CHARSET : ANSI_CHARSET;
}

bool RealizedFont::FixedPitch() const { return FFace && FFace->FixedPitch(); }

bool RealizedFont::ValidCode(uint32_t code) {
  if (code <= 0xFF) return !IsLeadByte(char(code));
  if (code > 0xFFFF) return false;
  const uint32_t trail = code & 0xFF;
  return IsLeadByte(char(code >> 8)) && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

RealizedFont::CharGlyph RealizedFont::GlyphOf(uint32_t code) const {
  CharGlyph g;
  if (!FFace) return g;
  g.Face = FFace.get();
  g.Kx = FKx;
  g.Ky = FKy;
  const uint32_t u = SjisCodeToUnicode(code);
  g.Upright = FVertical && code > 0xFF;
  if (u == 0) return g;  // the face's missing-glyph box
  auto lookup = [&](const FontFace& f) { return g.Upright ? f.VerticalGlyph(u) : f.GlyphIndex(u); };
  g.Glyph = lookup(*FFace);
  if (g.Glyph == 0 && FFallback && FFallback != FFace) {
    // A character the face lacks (Japanese text in a Latin face) is drawn
    // with the fallback face at the same character height.
    if (const uint32_t other = lookup(*FFallback); other != 0) {
      g.Face = FFallback.get();
      g.Glyph = other;
      g.Ky = FMetrics.EmPixels / FFallback->UnitsPerEm();
      g.Kx = g.Ky * (FKx / FKy);
    }
  }
  return g;
}

RealizedFont::CharInfo RealizedFont::Measure(uint32_t code) const {
  CharInfo c;
  c.Known = true;
  c.Glyph = GlyphOf(code);
  const CharGlyph& g = c.Glyph;
  c.Info = g.Face ? &g.Face->Glyph(g.Glyph, FBold, Italic()) : nullptr;
  if (!c.Info) {
    c.Advance = c.Abc.abcC = FMetrics.AveCharWidth;
    return c;
  }
  const GlyphInfo& info = *c.Info;
  c.Advance = g.Upright ? RoundInt(info.VertAdvance * g.Ky) : RoundInt(info.Advance * g.Kx);
  if (info.Shape.Empty()) {
    c.Abc.abcC = c.Advance;
    return c;
  }
  const GlyphShape& s = info.Shape;
  double lo, hi;
  if (g.Upright) {
    lo = (info.VertTopY - s.YMax) * g.Ky;
    hi = (info.VertTopY - s.YMin) * g.Ky;
  } else {
    lo = s.XMin * g.Kx;
    hi = s.XMax * g.Kx;
  }
  c.Abc.abcA = FloorInt(lo);
  c.Abc.abcB = unsigned(std::max(1, CeilInt(hi) - c.Abc.abcA));
  c.Abc.abcC = c.Advance - c.Abc.abcA - int(c.Abc.abcB);
  return c;
}

const RealizedFont::CharInfo& RealizedFont::Char(uint32_t code) const {
  std::lock_guard<std::mutex> lock(FCharsLock);
  CharInfo& c = code <= 0xFF ? FSingleByte[code] : FDoubleByte[code];
  if (!c.Known) c = Measure(code);
  return c;
}

bool RealizedFont::PlainGlyph(uint32_t code, const FontFace*& face, uint32_t& glyph, double& kx,
                              double& ky) const {
  if (FBold || Italic()) return false;
  const CharGlyph& g = Char(code).Glyph;
  if (!g.Face || g.Glyph == 0 || g.Upright) return false;
  face = g.Face;
  glyph = g.Glyph;
  kx = g.Kx;
  ky = g.Ky;
  return true;
}

void RealizedFont::EmitChar(uint32_t code, double pen, const Affine& frameToOut, OutlineSink& sink) const {
  const CharInfo& c = Char(code);
  const CharGlyph& g = c.Glyph;
  const GlyphInfo* info = c.Info;
  if (!info || info->Shape.Empty()) return;
  // Font units -> run frame.
  Affine glyph;
  if (g.Upright) {
    const double centre = (FMetrics.Ascent - FMetrics.Descent) / 2.0;
    glyph = {0, g.Kx, -g.Ky, 0, pen + info->VertTopY * g.Ky, centre - info->VertCentreX * g.Kx};
  } else {
    glyph = {g.Kx, 0, 0, g.Ky, pen, 0};
  }
  const Affine m = frameToOut.After(glyph);
  const GlyphShape& s = info->Shape;
  std::size_t k = 0;
  double cx = 0, cy = 0;  // current point, font units
  bool open = false;
  const bool quadratic = sink.TakesQuadratic();
  auto put = [&](double x, double y, double& ox, double& oy) { m.Apply(x, y, ox, oy); };
  for (GlyphShape::Op op : s.Ops) {
    double x0, y0, x1, y1, x2, y2;
    switch (op) {
      case GlyphShape::Move:
        if (open) sink.Close();
        cx = s.Coords[k], cy = s.Coords[k + 1];
        put(cx, cy, x0, y0);
        sink.MoveTo(x0, y0);
        open = true;
        k += 2;
        break;
      case GlyphShape::Line:
        cx = s.Coords[k], cy = s.Coords[k + 1];
        put(cx, cy, x0, y0);
        sink.LineTo(x0, y0);
        k += 2;
        break;
      case GlyphShape::Conic: {
        // The quadratic as the cubic with the same curve.
        const double qx = s.Coords[k], qy = s.Coords[k + 1], ex = s.Coords[k + 2], ey = s.Coords[k + 3];
        if (quadratic) {
          put(qx, qy, x0, y0);
          put(ex, ey, x1, y1);
          sink.QuadTo(x0, y0, x1, y1);
          cx = ex, cy = ey;
          k += 4;
          break;
        }
        put(cx + 2.0 / 3.0 * (qx - cx), cy + 2.0 / 3.0 * (qy - cy), x0, y0);
        put(ex + 2.0 / 3.0 * (qx - ex), ey + 2.0 / 3.0 * (qy - ey), x1, y1);
        put(ex, ey, x2, y2);
        sink.BezierTo(x0, y0, x1, y1, x2, y2);
        cx = ex, cy = ey;
        k += 4;
        break;
      }
      case GlyphShape::Cubic:
        put(s.Coords[k], s.Coords[k + 1], x0, y0);
        put(s.Coords[k + 2], s.Coords[k + 3], x1, y1);
        cx = s.Coords[k + 4], cy = s.Coords[k + 5];
        put(cx, cy, x2, y2);
        sink.BezierTo(x0, y0, x1, y1, x2, y2);
        k += 6;
        break;
    }
  }
  if (open) sink.Close();
}

namespace {

// Everything of a logical font and a scale that a realised font depends on.
struct FontKey {
  LOGFONT Font;
  double ScaleX, ScaleY;
  friend bool operator==(const FontKey&, const FontKey&) = default;
};

struct FontKeyHash {
  std::size_t operator()(const FontKey& k) const {
    const LOGFONT& f = k.Font;
    std::size_t h = std::hash<std::string>()(f.lfFaceName);
    auto mix = [&h](uint64_t v) { h ^= std::hash<uint64_t>()(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(uint64_t(uint32_t(f.lfHeight)) | uint64_t(uint32_t(f.lfWidth)) << 32);
    mix(uint64_t(uint32_t(f.lfEscapement)) | uint64_t(uint32_t(f.lfOrientation)) << 32);
    mix(uint64_t(uint32_t(f.lfWeight)) | uint64_t(f.lfItalic) << 32 | uint64_t(f.lfUnderline) << 40 |
        uint64_t(f.lfStrikeOut) << 48 | uint64_t(f.lfQuality) << 56);
    mix(std::hash<double>()(k.ScaleX));
    mix(std::hash<double>()(k.ScaleY));
    return h;
  }
};

}  // namespace

std::shared_ptr<const RealizedFont> RealizedFont::Get(const LOGFONT& font, double scaleX, double scaleY) {
  static std::mutex mutex;
  static std::unordered_map<FontKey, std::shared_ptr<const RealizedFont>, FontKeyHash> cache;
  FontKey key{font, scaleX, scaleY};
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (cache.size() > 512) cache.clear();  // turned text makes a font per angle
  auto f = std::make_shared<const RealizedFont>(font, scaleX, scaleY);
  cache.emplace(std::move(key), f);
  return f;
}

}  // namespace vn
