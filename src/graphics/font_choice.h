#pragma once
// A face chosen in a font picker, with the character set it comes with.
#include "platform/gdi/graphics_objects.h"

// The font takes the face name, then the character set the system reports
// for that face (the default set for a face it does not know).
void SetFontNameAndCharset(const AnsiString& FontName, TFont* Font);
