#pragma once
// The bound text's own header cannot meet the profile database's in one
// file (two global TIntArray types); tests reach it through these.
#include "platform/rtl/ansi_string.h"

class TDrawObject;

namespace vn::test {
// A new bound text showing BaseText for profile field FieldNo - 1.
TDrawObject* NewBoundText(int FieldNo, const AnsiString& BaseText);
AnsiString BoundBaseText(TDrawObject* Text);
void SetBoundBaseText(TDrawObject* Text, const AnsiString& Value);
}  // namespace vn::test
