#pragma once
// Font faces: the Windows face names documents store, mapped onto the
// installed fonts (fontconfig finds the files, FreeType loads them), the list
// of installed faces, and per-face glyph data in font units.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/ansi_string.h"

struct FT_LibraryRec_;

namespace vn {

// FreeType and HarfBuzz objects are not shared between threads: every use
// holds this lock.
std::recursive_mutex& FontLock();
FT_LibraryRec_* FreeTypeLibrary();

// One installed face as the font lists show it (Shift-JIS name; "@" names
// are the vertical variants of faces that cover Japanese).
struct FontFaceInfo {
  AnsiString Name;
  bool TrueType = true;
  bool FixedPitch = false;
  uint8_t CharSet = 0;  // SHIFTJIS_CHARSET for faces covering Japanese, else ANSI_CHARSET
};

// Installed faces, sorted by name, looked up once per run.
const std::vector<FontFaceInfo>& InstalledFontFaces();
// The entry of a face name (case-insensitive; a leading "@" included), or null.
const FontFaceInfo* FindInstalledFace(const AnsiString& name);

// The installed family (UTF-8) a stored face name stands for: the Windows
// Japanese faces map onto the IPA fonts, other names onto the installed
// family of that name; empty when none is installed. A leading "@" is not
// part of the name here.
std::string MappedFamily(const AnsiString& faceName);

// A glyph's outline in font units (y up): contours of on-curve points and
// quadratic or cubic control points, as the font holds them.
struct GlyphShape {
  enum Op : uint8_t { Move, Line, Conic, Cubic };  // Conic: ctrl, end; Cubic: c1, c2, end
  std::vector<Op> Ops;
  std::vector<double> Coords;                     // x, y pairs in the order the ops take them
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;  // empty shape: all 0
  bool Empty() const { return Ops.empty(); }
};

struct GlyphInfo {
  double Advance = 0;      // horizontal advance
  double VertAdvance = 0;  // advance in a vertical column
  double VertCentreX = 0;  // x of the vertical centre line
  double VertTopY = 0;     // y of the top of the vertical cell
  GlyphShape Shape;
};

// An opened font file.
class FontFace {
 public:
  ~FontFace();
  const std::string& Family() const { return FFamily; }
  int UnitsPerEm() const { return FUnitsPerEm; }
  // Windows cell metrics (ascent above, descent below the baseline, positive).
  int WinAscent() const { return FWinAscent; }
  int WinDescent() const { return FWinDescent; }
  int LineGap() const { return FLineGap; }  // beyond the cell
  int AveCharWidth() const { return FAveWidth; }
  int MaxAdvance() const { return FMaxAdvance; }
  int UnderlinePosition() const { return FUnderlinePos; }  // above the baseline (negative below)
  int UnderlineSize() const { return FUnderlineSize; }
  int StrikeoutPosition() const { return FStrikePos; }
  int StrikeoutSize() const { return FStrikeSize; }
  int BoxXMin() const { return FBox[0]; }
  int BoxYMin() const { return FBox[1]; }
  int BoxXMax() const { return FBox[2]; }
  int BoxYMax() const { return FBox[3]; }
  bool FixedPitch() const { return FFixedPitch; }
  bool CoversJapanese() const { return FJapanese; }
  // The font file and the face's index in it.
  const std::string& File() const { return FFile; }
  int FileIndex() const { return FFileIndex; }

  // Glyph of a Unicode character (0 when the face has none), and the glyph
  // of its vertical form ('vert'/'vrt2') where the face has one.
  uint32_t GlyphIndex(uint32_t unicode) const;
  uint32_t VerticalGlyph(uint32_t unicode) const;
  // Glyph data, loaded once; bold and italic are synthesised on the outline.
  const GlyphInfo& Glyph(uint32_t glyph, bool bold, bool italic) const;
  // The outline growth of synthesised bold (added to the advance).
  double BoldStrength() const { return FUnitsPerEm / 32.0; }

  // The face for a family (UTF-8), or null when it cannot be opened.
  static std::shared_ptr<const FontFace> ForFamily(const std::string& family);

 private:
  struct Impl;
  FontFace() = default;
  std::unique_ptr<Impl> FImpl;
  std::string FFamily, FFile;
  int FFileIndex = 0;
  int FUnitsPerEm = 1000, FWinAscent = 800, FWinDescent = 200, FLineGap = 0, FAveWidth = 500, FMaxAdvance = 1000,
      FUnderlinePos = -100, FUnderlineSize = 50, FStrikePos = 300, FStrikeSize = 50;
  int FBox[4] = {0, -200, 1000, 800};
  bool FFixedPitch = false, FJapanese = false;
};

// The face a stored name is drawn with: the mapped family, else IPA Gothic
// (null only when no font at all can be opened).
std::shared_ptr<const FontFace> ResolveFace(const AnsiString& faceName);

// Shift-JIS code (a double-byte character as lead * 256 + trail) to Unicode;
// 0 for a code that is not a character of code page 932.
uint32_t SjisCodeToUnicode(uint32_t code);

}  // namespace vn
