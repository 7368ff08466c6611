/*
 * Turns Windows face names into usable fonts: fontconfig locates the files, FreeType supplies
 * metrics and outlines in font units, and HarfBuzz picks vertical glyph forms. A Shift-JIS name
 * enters ResolveFace, passes through MappedFamily to a family name, and FontFace::ForFamily opens
 * the file that FindFamilyFile chose for it. The face then hands out glyph numbers and, through
 * Glyph, shapes that are kept per style. The font and glyph caches are filled under one recursive
 * lock and last as long as their owner, so what was looked up once, even a failure, is not looked
 * up again.
 */
#include "platform/gdi/font_faces.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/gdi/gdi_objects.h"
#include "platform/rtl/mbcs.h"

namespace vn {

// The mutex is recursive because holders call other functions that take it: ForFamily, for one,
// calls FindFamilyFile while holding it.
std::recursive_mutex& FontLock() {
  static std::recursive_mutex m;
  return m;
}

// A failed initialisation is remembered as null and not retried; ForFamily then yields no face.
FT_Library FreeTypeLibrary() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

namespace {

std::recursive_mutex& Lock() { return FontLock(); }
FT_Library Library() { return FreeTypeLibrary(); }


// The lead byte gives the sequence length and the later bytes add six bits each: E3 81 82 starts
// as 3, becomes 0xC1, then 0x3042. A byte that starts no sequence is taken alone with its own
// value, so the loop advances on every pass.
std::u32string Utf8ToUtf32(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut short by the end of the string is read as a single byte, which keeps s[i + k]
    // in range.
    if (i + n > s.size()) n = 1;
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// The key under which face names compare: full-width letters and digits as
// ASCII, no spaces, ASCII case ignored (so "ＭＳ ゴシック", "MS ゴシック" and
// "msゴシック" are one name).
std::u32string NameKey(const std::string& utf8) {
  std::u32string key;
  for (char32_t c : Utf8ToUtf32(utf8)) {
    // Full-width forms lie 0xFEE0 above ASCII: U+FF2D becomes 0x4D, "M". This comes before the
    // case step, which then makes it "m".
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
    if (c == 0x3000 || c == U' ') continue;
    if (c >= U'A' && c <= U'Z') c += 32;
    key.push_back(c);
  }
  return key;
}

// Name is a reference, not a copy: the string behind it must last as long as the table, which is
// until the process ends.
struct Alias {
  const AnsiString& Name;
  const char* Family;
};

// The Windows faces documents name, and the installed fonts that stand in
// for them (metric-compatible: the same cell, the same pitch).
const std::vector<Alias>& Aliases() {
  static const std::vector<Alias> table = {
      {"ＭＳ ゴシック"_sj, "IPAGothic"}, {"ＭＳ Ｐゴシック"_sj, "IPAPGothic"}, {"ＭＳ 明朝"_sj, "IPAMincho"},
      {"ＭＳ Ｐ明朝"_sj, "IPAPMincho"},  {"標準ゴシック"_sj, "IPAGothic"},     {"標準明朝"_sj, "IPAMincho"},
      {"MS Gothic"_sj, "IPAGothic"},     {"MS PGothic"_sj, "IPAPGothic"},      {"MS Mincho"_sj, "IPAMincho"},
      {"MS PMincho"_sj, "IPAPMincho"},   {"MS UI Gothic"_sj, "IPAPGothic"},    {"System"_sj, "IPAGothic"},
  };
  return table;
}

// ResolveFace turns to this family when the requested name leads to no face.
const char* kFallbackFamily = "IPAGothic";

struct FcMatchResult {
  std::string File;
  // Which face of File to open, handed to FT_New_Face as it is.
  int Index = 0;
  std::string Family;  // the family's first name
  bool Japanese = false, Fixed = false;
};

// The installed font whose family is exactly name (any of its names), or none.
std::optional<FcMatchResult> FindFamilyFileUncached(const std::string& family) {
  if (!FcInit()) return std::nullopt;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
  FcObjectSet* os =
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_LANG, FC_SPACING, nullptr);
  // FcFontList returns only fonts that match the pattern, not the nearest substitute, so an absent
  // family gives an empty set and no result.
  FcFontSet* set = FcFontList(nullptr, pat, os);
  std::optional<FcMatchResult> best;
  int bestScore = 1 << 30;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* f = set->fonts[i];
    FcChar8* file = nullptr;
    if (FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch) continue;
    // These defaults stand when the font's pattern lacks the property.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, index = 0, spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(f, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(f, FC_SLANT, 0, &slant);
    FcPatternGetInteger(f, FC_INDEX, 0, &index);
    FcPatternGetInteger(f, FC_SPACING, 0, &spacing);
    // The upright regular style; bold and italic are made from it.
    const int score = std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0);
    // A regular upright font scores 0, a bold upright one 200 - 80 = 120 and a regular italic
    // 1000, so a wrong weight is preferred to a wrong slant. On a tie the first one listed stays.
    if (score >= bestScore) continue;
    bestScore = score;
    FcMatchResult r;
    r.File = reinterpret_cast<const char*>(file);
    r.Index = index;
    FcChar8* name = nullptr;
    if (FcPatternGetString(f, FC_FAMILY, 0, &name) == FcResultMatch)
      r.Family = reinterpret_cast<const char*>(name);
    FcLangSet* langs = nullptr;
    r.Japanese = FcPatternGetLangSet(f, FC_LANG, 0, &langs) == FcResultMatch &&
                 FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    // Dual-width fonts, whose wide characters take two narrow cells, count as fixed pitch along
    // with monospaced ones.
    r.Fixed = spacing >= FC_DUAL;
    best = r;
  }
  // The strings read above belong to the set; best holds its own copies, so the set can go.
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return best;
}

// Misses are cached as well, so a font installed later is not found until the process restarts.
std::optional<FcMatchResult> FindFamilyFile(const std::string& family) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  static std::map<std::string, std::optional<FcMatchResult>> cache;
  if (auto it = cache.find(family); it != cache.end()) return it->second;
  return cache[family] = FindFamilyFileUncached(family);
}

std::vector<FontFaceInfo> ListFaces() {
  std::vector<FontFaceInfo> out;
  std::set<std::u32string> seen;
  auto add = [&](const AnsiString& name, bool trueType, bool fixed, bool japanese) {
    // Styles of one family, and spellings with the same NameKey, are listed once. The fontconfig
    // families are added first, so an alias with the same key as one of them adds nothing.
    if (!seen.insert(NameKey(SjisToUtf8(name))).second) return;
    out.push_back({name, trueType, fixed, japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET});
    // A Japanese outline face also gets its vertical twin under "@"; a raster face does not.
    if (japanese && trueType) out.push_back({"@" + name, true, fixed, SHIFTJIS_CHARSET});
  };
  if (FcInit()) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_LANG, FC_SPACING, nullptr);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    for (int i = 0; set && i < set->nfont; ++i) {
      FcChar8* name = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
      const std::string family = reinterpret_cast<const char*>(name);
      const AnsiString sjis = Utf8ToSjis(family);
      // A name that Shift-JIS cannot hold does not survive the round trip and is left out. So is
      // one that starts with "@", since that mark is reserved for the vertical twins.
      if (SjisToUtf8(sjis) != family || sjis.empty() || sjis[0] == '@') continue;
      int spacing = FC_PROPORTIONAL;
      FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
      FcLangSet* langs = nullptr;
      const bool ja = FcPatternGetLangSet(set->fonts[i], FC_LANG, 0, &langs) == FcResultMatch &&
                      FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
      add(sjis, true, spacing >= FC_DUAL, ja);
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
  }
  // The Windows names are present wherever their stand-ins are; "System" is
  // a raster face there, and is listed as one.
  for (const Alias& a : Aliases()) {
    if (auto m = FindFamilyFile(a.Family)) add(a.Name, a.Name != "System", m->Fixed, m->Japanese);
  }
  std::sort(out.begin(), out.end(), [](const FontFaceInfo& a, const FontFaceInfo& b) { return a.Name < b.Name; });
  return out;
}

// The index is the character code itself, lead * 256 + trail: 0x82A0 holds U+3042. Zero marks a
// code without a character.
std::vector<uint32_t> BuildSjisTable() {
  std::vector<uint32_t> table(65536, 0);
  // A code the page lacks comes back as the replacement "?".
  auto convert = [](const AnsiString& in) -> uint32_t {
    const WideString w = SjisToWide(in);
    return w.size() == 1 && (w[0] != u'?' || in == "?") ? uint32_t(w[0]) : 0;
  };
  for (uint32_t b = 1; b < 256; ++b) {
    const char c = static_cast<char>(b);
    if (IsLeadByte(c)) {
      // Trail bytes run from 0x40 to 0xFC, with 0x7F excluded.
      for (uint32_t t = 0x40; t <= 0xFC; ++t)
        if (t != 0x7F) table[b * 256 + t] = convert(AnsiString{c, static_cast<char>(t)});
    } else {
      table[b] = convert(AnsiString(1, c));
    }
  }
  return table;
}

// Font units as doubles from a FreeType outline.
GlyphShape ShapeOf(const FT_Outline& outline) {
  // Ops and Coords are filled in step: a move or line adds one point, a conic two and a cubic
  // three, with the end point last. A reader must consume them in the same proportion. The
  // callbacks return 0 because another value would stop the decomposition.
  GlyphShape s;
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* user) {
    auto* g = static_cast<GlyphShape*>(user);
    g->Ops.push_back(GlyphShape::Move);
    g->Coords.insert(g->Coords.end(), {double(to->x), double(to->y)});
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* user) {
    auto* g = static_cast<GlyphShape*>(user);
    g->Ops.push_back(GlyphShape::Line);
    g->Coords.insert(g->Coords.end(), {double(to->x), double(to->y)});
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* g = static_cast<GlyphShape*>(user);
    g->Ops.push_back(GlyphShape::Conic);
    g->Coords.insert(g->Coords.end(), {double(c->x), double(c->y), double(to->x), double(to->y)});
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* g = static_cast<GlyphShape*>(user);
    g->Ops.push_back(GlyphShape::Cubic);
    g->Coords.insert(g->Coords.end(),
                     {double(c1->x), double(c1->y), double(c2->x), double(c2->y), double(to->x), double(to->y)});
    return 0;
  };
  FT_Outline_Decompose(const_cast<FT_Outline*>(&outline), &funcs, &s);
  // A glyph without points, such as a space, keeps the default bounds.
  if (outline.n_points > 0) {
    FT_BBox box;
    // The control box encloses the curves' control points too, so it can be larger than the
    // visible shape but never smaller.
    FT_Outline_Get_CBox(const_cast<FT_Outline*>(&outline), &box);
    s.XMin = double(box.xMin);
    s.YMin = double(box.yMin);
    s.XMax = double(box.xMax);
    s.YMax = double(box.yMax);
  }
  return s;
}

}  // namespace

struct FontFace::Impl {
  FT_Face Face = nullptr;
  hb_font_t* Hb = nullptr;
  // Unicode character to glyph number, filled by VerticalGlyph.
  mutable std::unordered_map<uint32_t, uint32_t> Vertical;
  // Glyph returns references into this map. Its entries stay in place when the map grows, but
  // erasing one would leave callers with a dangling reference.
  mutable std::unordered_map<uint64_t, GlyphInfo> Glyphs;
  ~Impl() {
    if (Hb) hb_font_destroy(Hb);  // drops its reference to Face
    if (Face) FT_Done_Face(Face);
  }
};

FontFace::~FontFace() {
  // Impl's destructor calls HarfBuzz and FreeType, so it is run here by hand; left to the member's
  // own destruction it would run after the lock was released.
  std::lock_guard<std::recursive_mutex> lock(Lock());
  FImpl.reset();
}

std::shared_ptr<const FontFace> FontFace::ForFamily(const std::string& family) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // The cache keeps every opened face alive until exit. It is constructed after the mutex has been
  // taken, hence destroyed before it, and ~FontFace can still lock at that time.
  static std::map<std::string, std::shared_ptr<const FontFace>> cache;
  if (auto it = cache.find(family); it != cache.end()) return it->second;
  std::shared_ptr<const FontFace> result;
  if (auto m = FindFamilyFile(family); m && Library()) {
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), m->File.c_str(), m->Index, &face) == 0 && FT_IS_SCALABLE(face)) {
      std::shared_ptr<FontFace> f(new FontFace);
      f->FImpl = std::make_unique<Impl>();
      f->FImpl->Face = face;
      FT_Reference_Face(face);  // one reference for HarfBuzz, one for us
      f->FImpl->Hb = hb_ft_font_create_referenced(face);
      // Unscaled loading lets HarfBuzz shape without a pixel size having been set on the face.
      hb_ft_font_set_load_flags(f->FImpl->Hb, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
      f->FFamily = m->Family;
      f->FFile = m->File;
      f->FFileIndex = m->Index;
      f->FUnitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;
      f->FJapanese = m->Japanese;
      f->FFixedPitch = m->Fixed || FT_IS_FIXED_WIDTH(face);
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
      const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
      // FreeType marks a missing OS/2 table with version 0xFFFF. Without usable Windows heights
      // the cell comes from the face's general ascender and descender.
      if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        f->FWinAscent = os2->usWinAscent;
        f->FWinDescent = os2->usWinDescent;
      } else {
        f->FWinAscent = face->ascender;
        // FreeType's descender is negative below the baseline, while FWinDescent is a positive
        // depth: -120 becomes 120.
        f->FWinDescent = -face->descender;
      }
      if (hhea) {
        // The leading the font asks for beyond the Windows cell.
        const int lineSpace = hhea->Ascender - hhea->Descender + hhea->Line_Gap;
        // With an ascender of 880, a descender of -120 and a gap of 90 the line is 1090 units; a
        // Windows cell of 1000 leaves 90. A cell taller than the line gives 0, not a negative gap.
        f->FLineGap = std::max(0, lineSpace - (f->FWinAscent + f->FWinDescent));
        f->FMaxAdvance = hhea->advance_Width_Max;
      }
      f->FAveWidth = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth
                                                                             : f->FUnitsPerEm / 2;
      if (post && post->underlineThickness > 0) {
        f->FUnderlinePos = post->underlinePosition;
        f->FUnderlineSize = post->underlineThickness;
      } else {
        // Without a thickness in the font, the underline is centred on half the descent and is a
        // twentieth of the em thick, at least one unit: 50 for an em of 1000.
        f->FUnderlinePos = -f->FWinDescent / 2;
        f->FUnderlineSize = std::max(1, f->FUnitsPerEm / 20);
      }
      if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        f->FStrikePos = os2->yStrikeoutPosition;
        f->FStrikeSize = os2->yStrikeoutSize;
      } else {
        f->FStrikePos = f->FWinAscent / 3;
        // Borrows the underline's thickness, so the underline must be settled first.
        f->FStrikeSize = f->FUnderlineSize;
      }
      f->FBox[0] = int(face->bbox.xMin);
      f->FBox[1] = int(face->bbox.yMin);
      f->FBox[2] = int(face->bbox.xMax);
      f->FBox[3] = int(face->bbox.yMax);
      result = f;
    } else if (face) {
      FT_Done_Face(face);
    }
  }
  // A null result is stored too, so a family that failed to open is not tried again.
  cache[family] = result;
  return result;
}

// Returns 0 when the face has no glyph for the character.
uint32_t FontFace::GlyphIndex(uint32_t unicode) const {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  return FT_Get_Char_Index(FImpl->Face, unicode);
}

uint32_t FontFace::VerticalGlyph(uint32_t unicode) const {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (auto it = FImpl->Vertical.find(unicode); it != FImpl->Vertical.end()) return it->second;
  // The character shaped alone in a top-to-bottom run: HarfBuzz applies the
  // face's vertical substitutions.
  hb_buffer_t* buf = hb_buffer_create();
  const uint32_t text[1] = {unicode};
  hb_buffer_add_utf32(buf, text, 1, 0, 1);
  hb_buffer_set_direction(buf, HB_DIRECTION_TTB);
  hb_buffer_set_script(buf, hb_unicode_script(hb_unicode_funcs_get_default(), unicode));
  hb_buffer_set_language(buf, hb_language_from_string("ja", -1));
  const hb_feature_t features[2] = {{HB_TAG('v', 'e', 'r', 't'), 1, 0, ~0u},
                                    {HB_TAG('v', 'r', 't', '2'), 1, 0, ~0u}};
  hb_shape(FImpl->Hb, buf, features, 2);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  // A character without a vertical form comes back as its ordinary glyph. If shaping yields
  // anything but one glyph, the character map decides.
  const uint32_t result = n == 1 ? info[0].codepoint : FT_Get_Char_Index(FImpl->Face, unicode);
  hb_buffer_destroy(buf);
  FImpl->Vertical[unicode] = result;
  return result;
}

const GlyphInfo& FontFace::Glyph(uint32_t glyph, bool bold, bool italic) const {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // The glyph number fills the low 32 bits, bold is bit 32 and italic bit 33: glyph 5 in bold
  // italic has the key 0x300000005.
  const uint64_t key = uint64_t(glyph) | (uint64_t(bold) << 32) | (uint64_t(italic) << 33);
  if (auto it = FImpl->Glyphs.find(key); it != FImpl->Glyphs.end()) return it->second;
  GlyphInfo info;
  FT_Face face = FImpl->Face;
  const FT_Int32 flags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
  // This first load serves only the vertical metrics. The second one overwrites the glyph slot, so
  // the values are copied out before it.
  if (FT_Load_Glyph(face, glyph, flags | FT_LOAD_VERTICAL_LAYOUT) == 0) {
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    info.VertAdvance = double(m.vertAdvance);
    // The vertical origin in horizontal coordinates: a left edge at 100 that lies 400 left of the
    // vertical origin (vertBearingX -400) puts that origin at x = 500.
    info.VertCentreX = double(m.horiBearingX - m.vertBearingX);
    // vertBearingY measures down from the vertical origin to the glyph's top, so a top at 800 with
    // a bearing of 80 puts the origin at y = 880.
    info.VertTopY = double(m.horiBearingY + m.vertBearingY);
  }
  if (FT_Load_Glyph(face, glyph, flags) == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    info.Advance = double(face->glyph->metrics.horiAdvance);
    // Without a vertical advance the character gets a cell one em long, centred on its horizontal
    // advance and starting at the ascent. Advance must be set by now, and is still free of the
    // bold widening.
    if (info.VertAdvance <= 0) {
      info.VertAdvance = UnitsPerEm();
      info.VertCentreX = info.Advance / 2;
      info.VertTopY = FWinAscent;
    }
    FT_Outline* outline = &face->glyph->outline;
    if (bold && outline->n_points > 0) {
      const FT_Pos s = FT_Pos(BoldStrength());
      FT_Outline_EmboldenXY(outline, s, s);
      // Emboldening grows the outline rightwards and upwards; moving it down by half spreads the
      // height evenly about the old shape. The growth in width is met by the wider advance below.
      FT_Outline_Translate(outline, 0, -s / 2);
    }
    if (italic && outline->n_points > 0) {
      // The slant of synthesised italics: x += y * 0.2.
      FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};
      // 0x3333 is about 0.2 in 16.16 fixed point: a point 1000 units up moves 200 to the right and
      // the baseline stays put. The advance is not changed.
      FT_Outline_Transform(outline, &shear);
    }
    info.Shape = ShapeOf(*outline);
    if (bold) info.Advance += BoldStrength();
  }
  // A glyph that failed to load is stored as well, with an empty shape.
  return FImpl->Glyphs.emplace(key, std::move(info)).first->second;
}

const std::vector<FontFaceInfo>& InstalledFontFaces() {
  // Taken before the list is initialised, because ListFaces needs the same lock through
  // FindFamilyFile; the other order could deadlock two threads.
  std::lock_guard<std::recursive_mutex> lock(Lock());
  static const std::vector<FontFaceInfo> faces = ListFaces();
  return faces;
}

const FontFaceInfo* FindInstalledFace(const AnsiString& name) {
  // keys[i] belongs to entry i of InstalledFontFaces, which holds as the list never changes once
  // built. NameKey keeps a leading "@", so vertical names find their own entries.
  static const std::vector<std::u32string> keys = [] {
    std::vector<std::u32string> out;
    for (const FontFaceInfo& f : InstalledFontFaces()) out.push_back(NameKey(SjisToUtf8(f.Name)));
    return out;
  }();
  const std::u32string key = NameKey(SjisToUtf8(name));
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return &InstalledFontFaces()[i];
  return nullptr;
}

std::string MappedFamily(const AnsiString& faceName) {
  static const std::vector<std::u32string> aliasKeys = [] {
    std::vector<std::u32string> out;
    for (const Alias& a : Aliases()) out.push_back(NameKey(SjisToUtf8(a.Name)));
    return out;
  }();
  const std::string utf8 = SjisToUtf8(faceName);
  const std::u32string key = NameKey(utf8);
  for (std::size_t i = 0; i < aliasKeys.size(); ++i)
    if (aliasKeys[i] == key) return FindFamilyFile(Aliases()[i].Family) ? Aliases()[i].Family : "";
  if (utf8.empty()) return "";
  std::lock_guard<std::recursive_mutex> lock(Lock());
  static std::map<std::string, std::string> cache;
  if (auto it = cache.find(utf8); it != cache.end()) return it->second;
  const auto m = FindFamilyFile(utf8);
  // Any of a family's names leads to its first one, so they all share one face in ForFamily.
  return cache[utf8] = m ? m->Family : "";
}

std::shared_ptr<const FontFace> ResolveFace(const AnsiString& faceName) {
  AnsiString name = faceName;
  // The vertical face uses the same font file, so the mark is dropped for the lookup.
  if (!name.empty() && name[0] == '@') name.erase(0, 1);
  const std::string family = MappedFamily(name);
  if (!family.empty())
    if (auto f = FontFace::ForFamily(family)) return f;
  if (auto f = FontFace::ForFamily(kFallbackFamily)) return f;
  // Without the IPA fonts: whatever fontconfig offers for Japanese sans-serif.
  std::lock_guard<std::recursive_mutex> lock(Lock());
  static const std::string any = [] {
    std::string out;
    if (!FcInit()) return out;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    // FcFontMatch expects a pattern that has been through both substitutions.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    if (FcPattern* m = FcFontMatch(nullptr, pat, &res)) {
      FcChar8* fam = nullptr;
      if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch) out = reinterpret_cast<const char*>(fam);
      FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    return out;
  }();
  // A null result means that no face could be opened at all, and callers must allow for it.
  return any.empty() ? nullptr : FontFace::ForFamily(any);
}

uint32_t SjisCodeToUnicode(uint32_t code) {
  static const std::vector<uint32_t> table = BuildSjisTable();
  // Gives 0 for codes without a character and for those above 0xFFFF.
  return code < table.size() ? table[code] : 0;
}

}  // namespace vn
