#include "dialogs/pictures/frame_browser.h"

AnsiString FrameEntryFileName(const TShadeFile& Entry, bool Blurred) {
  // A tick left on for an entry without a blurred picture chooses its plain frame.
  if (Blurred && !Entry.BlurName.empty()) return Entry.BlurName;
  return Entry.PlainName.empty() ? Entry.ThumbName : Entry.PlainName;
}
