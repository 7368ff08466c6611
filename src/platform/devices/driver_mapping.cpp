/*
 * Translates between the option keys of two printer drivers and the numeric codes used for media
 * and quality. The translation rests on constant tables searched from the top, with exact
 * comparison for media and substring search for one driver's quality words. A failed lookup gives
 * -1, an empty string, false or a catch-all code instead of throwing, so callers test the result
 * before going on. Borderless pages are not tabulated: they are recognised by comparing two page
 * sizes of the PPD. No state is kept, and calls can come in any order.
 */
#include "platform/devices/driver_mapping.h"

#include <array>
#include <cmath>

namespace vn::devices {
namespace {

// Word must stay unique in the media and ESC/P-R quality tables, and so must Value, because they
// are searched in both directions.
struct Code {
  const char* Word;
  int Value;
};

// ESC/P-R media words; the first group keeps the Windows driver's codes.
constexpr std::array kEscprMedia{
    Code{"PLAIN", 1},
    Code{"SFINE", 260},
    Code{"GLOSSYPHOTO", 258},
    Code{"IRON", 266},
    Code{"PSGLOS", 268},
    Code{"PMMATT", 271},
    Code{"PMPHOTO", 272},
    Code{"CDDVD", 283},
    Code{"PLATINA", 1024},
    Code{"GPPAPER", 1025},
    Code{"GLOSSYCAST", 1026},
    Code{"VELVET_FINE", 1027},
    Code{"GLOSSYHAGAKI", 1028},
    Code{"RCPC", 1029},
    Code{"IJPC", 1030},
    Code{"HAGAKIATENA", 1031},
    Code{"CDDVDHIGH", 1032},
    Code{"MINIPHOTO", 1033},
    Code{"ENV", 1034},
    Code{"LCPP", 1035},
    Code{"LETTERHEAD", 1036},
    Code{"THICK", 1037},
    Code{"RECYCLED", 1038},
    Code{"PREPRINTED", 1039},
    Code{"COLORPAPER", 1040},
    Code{"MMEISHI", 1041},
    Code{"HIGHQUALITY_PLAIN", 1042},
    Code{"BUSINESS_PLAIN", 1043},
    Code{"EPHOTO", 1044},
    Code{"MCLP", 1045},
};

constexpr std::array kEscprQuality{Code{"HIGH", 1}, Code{"NORMAL", 2}, Code{"DRAFT", 3}, Code{"SUPERDRAFT", 4}};

struct CanonMedia {
  const char* Key;
  int Value;
  bool Borderless;
};

// The codes are written out instead of taken from the position, so reordering rows changes
// nothing, while changing a number changes what callers see.
constexpr std::array kGutenprintMedia{
    CanonMedia{"Plain", 1, true},
    CanonMedia{"GlossyPro", 2, true},
    CanonMedia{"PhotopaperPlus", 3, true},
    CanonMedia{"PhotoPlusGloss2", 4, true},
    CanonMedia{"PhotopaperPlusDouble", 5, true},
    CanonMedia{"GlossyPaper", 6, true},
    CanonMedia{"PhotopaperMatte", 7, true},
    CanonMedia{"Coated", 8, true},
    CanonMedia{"InkJetHagaki", 9, true},
    CanonMedia{"Hagaki", 10, true},
    CanonMedia{"DiscCompat", 11, false},
    CanonMedia{"DiscOthers", 12, false},
    CanonMedia{"CD", 13, false},
    CanonMedia{"TShirt", 14, false},
    CanonMedia{"Envelope", 15, false},
    CanonMedia{"Transparency", 16, false},
    CanonMedia{"PhotopaperOther", 17, true},
    CanonMedia{"PhotoProSemiGloss", 18, true},
    CanonMedia{"PhotoProPlat", 19, true},
    CanonMedia{"PhotoPro2", 20, true},
    CanonMedia{"PhotoProLuster", 21, true},
    CanonMedia{"GlossyFilm", 22, true},
    CanonMedia{"GlossyCard", 23, true},
    CanonMedia{"HagakiA", 24, true},
    CanonMedia{"CanonPhotoHagakiK", 25, true},
    CanonMedia{"InkjetPhotoHagakiK", 26, true},
    CanonMedia{"OtherPhotoHagakiO", 27, true},
    CanonMedia{"GlossyPaperStandard", 28, true},
    CanonMedia{"FineArtPhotoRag", 29, true},
    CanonMedia{"FineArtPremiumMatte", 30, true},
    CanonMedia{"FineArtMuseumEtching", 31, true},
    CanonMedia{"FineArtOther", 32, true},
    CanonMedia{"Canvas", 33, true},
    CanonMedia{"Fabric", 34, false},
    CanonMedia{"BackPrint", 35, false},
    CanonMedia{"Boardpaper", 36, true},
    CanonMedia{"Other", 37, true},
};

// Gutenprint's quality words; the first match of a choice's key wins.
constexpr std::array kGutenprintQuality{
    Code{"Draft", 3}, Code{"Fast", 3},  Code{"Economy", 3}, Code{"Standard", 2}, Code{"Normal", 2},
    Code{"High", 1},  Code{"Photo", 1}, Code{"Best", 1},    Code{"Fine", 1},
};

bool Contains(const AnsiString& text, const char* part) { return text.find(part) != AnsiString::npos; }

}  // namespace

bool IsEscprDriver(const AnsiString& nickName) { return Contains(nickName, "(ESC/P-R)"); }

bool IsGutenprintCanonDriver(const AnsiString& nickName) {
  // rfind with start position 0 can match only at the beginning, which makes it a prefix test.
  return nickName.rfind("Canon ", 0) == 0 && Contains(nickName, "Gutenprint");
}

bool SplitEscprMediaType(const std::string& choice, std::string& media, int& quality) {
  // The last underscore is the separator because media words can contain one: "VELVET_FINE_HIGH"
  // splits into "VELVET_FINE" and level 1.
  const auto cut = choice.rfind('_');
  if (cut == std::string::npos || cut == 0) return false;
  const std::string word = choice.substr(cut + 1);
  for (const Code& q : kEscprQuality)
    if (word == q.Word) {
      media = choice.substr(0, cut);
      quality = q.Value;
      return true;
    }
  // A tail that is no quality word, as in "HIGHQUALITY_PLAIN", ends here with media and quality
  // untouched.
  return false;
}

std::string JoinEscprMediaType(const std::string& media, int quality) {
  // Only the level is checked, not the media word; a level outside 1 to 4 gives an empty string.
  for (const Code& q : kEscprQuality)
    if (q.Value == quality) return media + "_" + q.Word;
  return {};
}

int EscprMediaCode(const std::string& media) {
  for (const Code& m : kEscprMedia)
    if (media == m.Word) return m.Value;
  return -1;
}

std::string EscprMediaWord(int code) {
  for (const Code& m : kEscprMedia)
    if (m.Value == code) return m.Word;
  return {};
}

namespace {
bool IsBorderlessPartner(const printing::PpdFile& ppd, const std::string& bordered,
                         const std::string& borderless) {
  // Either page may be missing from the PPD, and then they are no pair.
  const printing::MediaSize* a = ppd.FindMedia(bordered);
  const printing::MediaSize* b = ppd.FindMedia(borderless);
  // The same paper, printable to its edges.
  return a && b && std::abs(a->Width - b->Width) < 1 && std::abs(a->Length - b->Length) < 1 && b->Left <= 0.01 &&
         b->Bottom <= 0.01;
}
}  // namespace

std::string EscprBorderlessPageSize(const printing::PpdFile& ppd, const std::string& pageSize) {
  // A page that is already borderless is its own answer; without this test "TA4" would be looked
  // up as "TTA4".
  if (IsEscprBorderlessPageSize(ppd, pageSize)) return pageSize;
  const std::string partner = "T" + pageSize;
  return IsBorderlessPartner(ppd, pageSize, partner) ? partner : std::string();
}

std::string EscprBorderedPageSize(const printing::PpdFile& ppd, const std::string& pageSize) {
  // The first letter is dropped only after the pair is proven, so a page such as "Tabloid" keeps
  // its name unless the PPD has a matching "abloid".
  return IsEscprBorderlessPageSize(ppd, pageSize) ? pageSize.substr(1) : pageSize;
}

bool IsEscprBorderlessPageSize(const printing::PpdFile& ppd, const std::string& pageSize) {
  // The length test keeps a lone "T" from being paired with an empty page name.
  return pageSize.size() > 1 && pageSize[0] == 'T' && IsBorderlessPartner(ppd, pageSize.substr(1), pageSize);
}

int GutenprintMediaCode(const std::string& key) {
  for (const CanonMedia& m : kGutenprintMedia)
    if (key == m.Key) return m.Value;
  return -1;
}

std::string GutenprintMediaKey(int code) {
  for (const CanonMedia& m : kGutenprintMedia)
    if (m.Value == code) return m.Key;
  return {};
}

bool GutenprintMediaAllowsBorderless(int code) {
  for (const CanonMedia& m : kGutenprintMedia)
    if (m.Value == code) return m.Borderless;
  // An unknown code, including the -1 of a failed key lookup, counts as not borderless.
  return false;
}

bool GutenprintMediaIsDisc(int code) {
  // Going through the key makes codes 11, 12 and 13 discs; an unknown code gives an empty key,
  // which matches neither test.
  const std::string key = GutenprintMediaKey(code);
  return key == "CD" || key.rfind("Disc", 0) == 0;
}

int GutenprintQualityCode(const std::string& choice) {
  // Table order decides, not the position in the key: one holding both "Photo" and "Fast" gives 3,
  // because "Fast" stands higher. The search is case-sensitive.
  for (const Code& q : kGutenprintQuality)
    if (choice.find(q.Word) != std::string::npos) return q.Value;
  return 9;
}

}  // namespace vn::devices
