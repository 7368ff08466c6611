/*
 * Builds the list of sample gradations on the first call and returns that same list on every later
 * one, so callers share one read-only table for the whole run. Each entry is one line of text
 * holding the colours of a gradation from its first to its last. Nothing is parsed here: the text
 * goes in as written, and ParseGradePattern turns a line into colours or refuses it, so a mistyped
 * colour shows up only when its line is parsed.
 */
#include "dialogs/fill/grade_pattern.h"

// The sample gradations. The first five are the classic ones; the rest are
// grouped: seasons, pastels, metals, single-hue ramps, traditional colours
// and scenes.
const TStrings& GradePatternTable() {
  // The lambda runs once, when control first passes here; the language makes other threads wait
  // until it is done. The static is a reference to a heap object that is not deleted, so the table
  // stays valid even for code that runs while other statics are destroyed at exit.
  static const TStringList& table = *[] {
    auto* t = new TStringList;
    // Lines are added in the order written. The comma after each closing quote matters: without it
    // the language joins two neighbouring literals into one string, and both gradations are lost.
    // The digits run blue, green, red: in the first line $000000FF is pure red, $0000FFFF is green
    // plus red, so yellow, and $005DD82C has blue 5D, green D8 and red 2C. A colour may occur
    // twice in a line, as where a metal brightens and darkens again.
    for (const char* line : {
             "$000000FF,$0000FFFF,$005DD82C",
             "$00FFFF00,$00FF00FF,$0000FFFF",
             "$004F2F4F,$00007CFF",
             "$00FF00FF,$00FF0000,$00007CFD",
             "$00008080,$0000FFFF,$00FFFFFF,$0000FFFF,$0000C0C0",
             // Seasons
             "$00C5B7FF,$00F5F0FF,$00A8E6C3",
             "$00CDC3F8,$00FFFFFF,$00B9D8A8,$008CBA6D",
             "$00DBF5E9,$008CE4B5,$0093C876,$00A4A034",
             "$00D8B400,$00EFE090,$00FFFFFF",
             "$0066D1FF,$006F47EF,$00B28A11",
             "$0065491B,$00D3A85F,$00FFE9CA,$00FFFFFF",
             "$0061A2F4,$00516FE7,$00132C9C",
             "$0008BAFF,$00045DE8,$0008029D,$00170637",
             "$005EA1DD,$00256CBC,$00386C60,$00183628",
             "$00FAF7E0,$00FCE5B3,$00FFFFFF,$00DCD8CF",
             "$002A1B0D,$003B261B,$00775A41,$00A98D77,$00DDE1E0",
             "$00FFFFFF,$00F8EAD6,$00E2AD5D,$00724F1B",
             // Pastels
             "$00DCD1FF,$00BAF5FF",
             "$00D7EAB5,$00EACEC7",
             "$00C1DAFF,$00CBF0E2,$00D7EAB5,$00EACEC7",
             "$00E4E2FD,$00E1D2FA,$00E9ECE2,$00E6E1BE,$00FDE7DF",
             "$00E8C0F1,$00F0BACF,$00F3C4A3,$00F4DB90,$00F5EC8E,$00E1F598,$00C0FBB9",
             "$00FCFFFF,$00ECE5FF,$00D1C2FF",
             "$00E4BBE0,$00AD7D95,$00BC91D2,$00D8C8FE,$00D3DFFF",
             "$00BEE7CD,$00C1F1FF,$00B4D3FF",
             "$00E5E7A0,$00C8F8B4,$00C6E7FB,$00BCAEFF",
             "$00F3F7F9,$00D2DCED,$00DBB4CD",
             // Metals
             "$00125C7A,$0037AFD4,$00A8F1FF,$0037AFD4,$00125C7A",
             "$000B86B8,$0000D7FF,$00CDFAFF",
             "$005E5E5E,$00C0C0C0,$00FFFFFF,$00C0C0C0,$005E5E5E",
             "$00AF9A8E,$00E6E1DD,$00FFFFFF",
             "$001E3A6B,$003373B8,$00A0C9F3,$003373B8",
             "$001F3B4E,$003D7CA6,$008AC3E5,$003D7CA6,$001F3B4E",
             "$00443F3A,$00B8B1A9,$00E2E4E5,$00B8B1A9",
             "$002C2C2C,$006E6E6E,$00BDBDBD,$006E6E6E,$002C2C2C",
             "$002F6E8A,$00B4E7F7",
             "$00796EB7,$00C2C2F4,$00FFFFFF",
             // Ramps
             "$00000000,$00FFFFFF",
             "$00FFFFFF,$00808080,$00000000",
             "$00F2F2F2,$00BFBFBF,$007F7F7F,$00404040",
             "$00EEEBFF,$009A9AEF,$003539E5,$001C1CB7",
             "$00E0F3FF,$004DB7FF,$00007CF5,$000051E6",
             "$00E7FDFF,$0076F1FF,$002DC0FB",
             "$00E9F5E8,$0084C781,$003C8E38,$00205E1B",
             "$00F1F2E0,$00ACB64D,$006B7900",
             "$00FDF2E3,$00F6B564,$00D27619,$00A1470D",
             "$00F6EAE8,$00CB8679,$009F3F30,$007E231A,$00330000",
             "$00F5E5F3,$00C868BA,$00A21F7B",
             "$00ECE4FC,$009262F0,$005B18C2,$004F0E88",
             "$00E9EBEF,$007F88A1,$0037405D,$0023273E",
             "$00F1EFEC,$00AEA490,$00645A45",
             // Japanese
             "$00E1DFFE,$00AA96F5",
             "$00CDC3F8,$006E5AD0,$004A358E",
             "$00A78900,$00E4DEA5,$00FBFFFF",
             "$0040250F,$00484326,$006E340B",
             "$00835E16,$00DFA92E,$00E4DEA5",
             "$003FA27B,$004BB490,$0090CDD9",
             "$003E811B,$0081AC5D,$00B9D8A8",
             "$001BB1FF,$0042C2F7,$0051E2FB",
             "$001530E8,$001C5EF0,$0084BAFF",
             "$00451BCB,$004C10D0,$00AA96F5",
             "$00C3818B,$00CE8FB2,$00F0E5E7",
             "$005D224A,$009C4C6A,$00B5778F",
             "$00434343,$00828282,$00BAC0BD,$00F2FAFC",
             "$0028406A,$003A359F,$003C69C1",
             "$00A6C9DA,$00378CA2,$002D6A6C",
             "$005B49B5,$008C6BE1,$00E1DFFE,$00FBFFFF",
             "$006E5C2E,$00B7BA66,$00B9D8A8,$00E0E9E9",
             "$006D4DDB,$008394F1,$0089D6FA,$00B9D8A8,$00DEB97D",
             "$002A8BE9,$0008C4FF,$003FA27B,$00A78900,$00C3818B,$00451BCB",
             "$00853211,$00B78F3A,$00D4C781,$004CD9F7,$001530E8,$003F4786,$0013100B",
             "$0045BFF9,$002C7ACA,$00324872",
             "$007A7A9E,$003398C9,$00CDC3F8",
             // Scenes
             "$00100C0B,$0033281F,$00C7C6C5,$00F1FC66",
             "$005F7EFF,$007BB4FE",
             "$007D5C35,$007B5B6C,$00846CC0,$008072F6,$0095B1F8",
             "$00503E2C,$00AFA14C",
             "$008E9911,$007DEF38",
             "$001E97F7,$0000D2FF",
             "$00A34E65,$00C8AFEA",
             "$00000000,$003C4CE7,$000FC4F1",
             "$001F2B3D,$002B5A8B,$008CB4D2,$00B3DEF5",
             "$000000FF,$00007FFF,$0000FFFF,$0000FF00,$00FF0000,$0082004B,$00FF008F",
             "$00FCC3E0,$00FCC58E",
         })
      t->Add(line);
    // The static reference above takes over this pointer and is all that keeps the list reachable.
    return t;
  }();
  // Callers borrow the list: they must not delete it, and need a copy to change it.
  return table;
}
