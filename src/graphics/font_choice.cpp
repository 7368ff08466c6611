/*
 * Gives a font a face together with its character set; a null font is ignored.
 */
#include "graphics/font_choice.h"

#include "graphics/text_measure.h"

void SetFontNameAndCharset(const AnsiString& FontName, TFont* Font) {
  if (!Font) return;
  Font->SetName(FontName);
  Font->SetCharset(static_cast<TFontCharset>(GetFontCharset(FontName)));
}
