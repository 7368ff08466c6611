/*
 * Checks the order FrameEntryFileName falls back in: the blurred file if asked for and named, then
 * the second name, then the first.
 */
#include "dialogs/pictures/frame_browser.h"

#include <gtest/gtest.h>

TEST(FrameChoice, TheBlurredPictureOnlyWhereThereIsOne) {
  struct Case {
    TShadeFile entry;
    bool blurred;
    const char* want;
  };
  const Case cases[] = {
      {{"t.bmp", "p.bmp", "b.bmp"}, false, "p.bmp"}, {{"t.bmp", "p.bmp", "b.bmp"}, true, "b.bmp"},
      {{"t.bmp", "p.bmp", ""}, true, "p.bmp"},       {{"t.bmp", "", ""}, false, "t.bmp"},
      {{"t.bmp", "", "b.bmp"}, false, "t.bmp"},      {{"t.bmp", "", "b.bmp"}, true, "b.bmp"},
  };
  // With {"t.bmp", "p.bmp", ""}, asking for blurred still gives "p.bmp".
  for (const Case& c : cases)
    EXPECT_EQ(FrameEntryFileName(c.entry, c.blurred), c.want) << c.entry.PlainName << "/" << c.blurred;
}
