#pragma once
// A logical font realised at a device: the face it is drawn with, its size in
// device pixels, its metrics and the outlines of its characters. Characters
// are Shift-JIS codes (a double-byte character as lead * 256 + trail).
//
// Glyphs are placed in the run frame: s along the text from the pen
// position, t up from the baseline, both in device pixels. A font whose face
// name starts with "@" sets double-byte characters upright in a column: their
// vertical forms, turned a quarter left, so that a run turned by escapement
// 2700 reads downward with them standing; single-byte characters keep their
// horizontal form and lie on their side.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/font_faces.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/types.h"

struct ABC {
  int abcA = 0;
  unsigned abcB = 0;
  int abcC = 0;
  friend bool operator==(const ABC&, const ABC&) = default;
};

// tmPitchAndFamily bits (TMPF_FIXED_PITCH set means a variable pitch).
constexpr uint8_t TMPF_FIXED_PITCH = 1, TMPF_VECTOR = 2, TMPF_TRUETYPE = 4, TMPF_DEVICE = 8;

struct TEXTMETRIC {
  int tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0;
  int tmAveCharWidth = 0, tmMaxCharWidth = 0, tmWeight = 0, tmOverhang = 0;
  int tmDigitizedAspectX = 0, tmDigitizedAspectY = 0;
  uint8_t tmFirstChar = 0, tmLastChar = 0, tmDefaultChar = 0, tmBreakChar = 0;
  uint8_t tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0, tmPitchAndFamily = 0, tmCharSet = 0;
};

struct OUTLINETEXTMETRIC {
  TEXTMETRIC otmTextMetrics;
  unsigned otmEMSquare = 0;
  int otmAscent = 0, otmDescent = 0;
  unsigned otmLineGap = 0;
  TRect otmrcFontBox;
  int otmItalicAngle = 0;  // tenths of a degree, negative for a slant to the right
  unsigned otmsStrikeoutSize = 0;
  int otmsStrikeoutPosition = 0;  // above the baseline
  int otmsUnderscoreSize = 0;
  int otmsUnderscorePosition = 0;  // above the baseline (negative below it)
};

namespace vn {

// Receives an outline: closed figures of lines and cubic Béziers.
class OutlineSink {
 public:
  virtual ~OutlineSink() = default;
  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void BezierTo(double x1, double y1, double x2, double y2, double x, double y) = 0;
  virtual void Close() = 0;
  // A sink that takes quadratic segments as they are gets them through QuadTo.
  virtual bool TakesQuadratic() const { return false; }
  virtual void QuadTo(double, double, double, double) {}
};

// (x, y) -> (xx x + xy y + dx, yx x + yy y + dy).
struct Affine {
  double xx = 1, yx = 0, xy = 0, yy = 1, dx = 0, dy = 0;
  void Apply(double x, double y, double& ox, double& oy) const {
    ox = xx * x + xy * y + dx;
    oy = yx * x + yy * y + dy;
  }
  // this after first.
  Affine After(const Affine& first) const {
    return {xx * first.xx + xy * first.yx, yx * first.xx + yy * first.yx,      xx * first.xy + xy * first.yy,
            yx * first.xy + yy * first.yy, xx * first.dx + xy * first.dy + dx, yx * first.dx + yy * first.dy + dy};
  }
};

// Metrics in device pixels.
struct DeviceFontMetrics {
  int Height = 0, Ascent = 0, Descent = 0, InternalLeading = 0, ExternalLeading = 0;
  int AveCharWidth = 0, MaxCharWidth = 0;
  double EmPixels = 0;  // the character height
  int UnderlinePosition = 0, UnderlineSize = 0, StrikeoutPosition = 0, StrikeoutSize = 0;
  TRect FontBox;  // y up
};

class RealizedFont {
 public:
  // scaleX, scaleY: device pixels per logical unit along x and y.
  RealizedFont(const LOGFONT& font, double scaleX, double scaleY);

  const LOGFONT& LogFont() const { return FLogFont; }
  const FontFace* Face() const { return FFace.get(); }
  const DeviceFontMetrics& Metrics() const { return FMetrics; }
  bool VerticalFace() const { return FVertical; }
  bool Bold() const { return FBold; }
  bool Italic() const { return FLogFont.lfItalic != 0; }
  // The baseline's angle in radians, counter-clockwise on the device.
  double Escapement() const { return FEscapement; }
  uint8_t CharSet() const;
  bool FixedPitch() const;

  // Whether code is a character this font can measure: a single byte that
  // is not a lead byte, or a lead and trail byte pair.
  static bool ValidCode(uint32_t code);
  // Advance and ABC widths along the run, in device pixels; worked out from
  // the outline once per character and kept, never rasterised.
  int Advance(uint32_t code) const { return Char(code).Advance; }
  ABC CharABC(uint32_t code) const { return Char(code).Abc; }
  // The outline of the character with its pen position at s = pen, through
  // frameToOut (run frame -> output coordinates).
  void EmitChar(uint32_t code, double pen, const Affine& frameToOut, OutlineSink& sink) const;

  // The face, glyph and scale (device pixels per font unit along and across
  // the baseline) a character is drawn with, when its glyph is the face's
  // own unchanged: not turned upright, not emboldened or slanted. False
  // otherwise, and for a character without a glyph.
  bool PlainGlyph(uint32_t code, const FontFace*& face, uint32_t& glyph, double& kx, double& ky) const;

  // Unique for the life of the process: glyph pictures are kept under it.
  uint64_t Serial() const { return FSerial; }

  // The realised font for a logical one at a scale (shared, cached).
  static std::shared_ptr<const RealizedFont> Get(const LOGFONT& font, double scaleX, double scaleY);

 private:
  struct CharGlyph {
    const FontFace* Face = nullptr;  // the font's face, or the fallback that has the glyph
    uint32_t Glyph = 0;
    bool Upright = false;
    double Kx = 0, Ky = 0;  // device pixels per unit of that face
  };
  struct CharInfo {
    bool Known = false;
    CharGlyph Glyph;
    const GlyphInfo* Info = nullptr;  // null without a face
    int Advance = 0;
    ABC Abc;
  };
  CharGlyph GlyphOf(uint32_t code) const;
  CharInfo Measure(uint32_t code) const;
  const CharInfo& Char(uint32_t code) const;

  LOGFONT FLogFont;
  uint64_t FSerial = 0;
  // Filled as characters are first used; entries never move or go.
  mutable std::mutex FCharsLock;
  mutable std::array<CharInfo, 256> FSingleByte;
  mutable std::unordered_map<uint32_t, CharInfo> FDoubleByte;
  std::shared_ptr<const FontFace> FFace, FFallback;
  DeviceFontMetrics FMetrics;
  double FKx = 0, FKy = 0;  // device pixels per font unit
  double FEscapement = 0;
  bool FVertical = false, FBold = false;
};

// Run frame -> device: the baseline through origin at the escapement.
Affine RunFrame(double originX, double originY, double escapement);

}  // namespace vn
