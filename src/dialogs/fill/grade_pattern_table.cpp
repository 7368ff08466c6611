#include "dialogs/fill/grade_pattern.h"

// The sample gradations. The first five are the classic ones; the rest are
// grouped: seasons, pastels, metals, single-hue ramps, traditional colours.
const TStrings& GradePatternTable() {
  static const TStringList& table = *[] {
    auto* t = new TStringList;
    for (const char* line : {
             "$000000FF,$0000FFFF,$005DD82C",
             "$00FFFF00,$00FF00FF,$0000FFFF",
             "$004F2F4F,$00007CFF",
             "$00FF00FF,$00FF0000,$00007CFD",
             "$00008080,$0000FFFF,$00FFFFFF,$0000FFFF,$0000C0C0",
         })
      t->Add(line);
    return t;
  }();
  return table;
}
