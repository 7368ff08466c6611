/*
 * Checks that giving a font a face also sets its character set: Shift-JIS for a Japanese face, the
 * default for an unknown one.
 */
#include "graphics/font_choice.h"

#include <gtest/gtest.h>

#include "platform/gdi/gdi_objects.h"

TEST(FontChoice, TheFaceBringsItsCharacterSet) {
  TFont font;
  font.SetCharset(ANSI_CHARSET);
  SetFontNameAndCharset("ＭＳ ゴシック"_sj, &font);
  EXPECT_EQ(font.Name(), "ＭＳ ゴシック"_sj);
  EXPECT_EQ(font.Charset(), SHIFTJIS_CHARSET);
  SetFontNameAndCharset("NoSuchFaceAnywhere", &font);
  EXPECT_EQ(font.Name(), "NoSuchFaceAnywhere");
  EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
}
