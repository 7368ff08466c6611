#pragma once
// The browsers' and choosers' tests: content of the test's own below a
// temporary program folder, or the content shipped beside the program; and
// thumbnails waited for.
#include <QApplication>
#include <QElapsedTimer>

#include "dialogs/content/content_fixture.h"
#include "dialogs/dialog_test_support.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "support/widget_test.h"

class BrowserTest : public ContentTest {
 protected:
  // The collections shipped beside the program in place of the test's own.
  void UseShippedContent() { frame->SetBuiltInMacros(std::filesystem::read_symlink("/proc/self/exe").string()); }
  // A real BMP of w x h in colour (B,G,R) at data/rel.
  std::string PutBitmap(const std::string& rel, int w = 8, int h = 8, uint32_t rgb = 0x3366CC) {
    std::string bmp(54 + std::size_t((w * 3 + 3) & ~3) * h, '\0');
    auto put = [&](std::size_t at, uint32_t v, int n) {
      for (int i = 0; i < n; ++i) bmp[at + i] = char(v >> (8 * i));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    put(2, uint32_t(bmp.size()), 4), put(10, 54, 4), put(14, 40, 4), put(18, w, 4), put(22, h, 4);
    put(26, 1, 2), put(28, 24, 2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) put(54 + std::size_t(y) * ((w * 3 + 3) & ~3) + std::size_t(x) * 3, rgb, 3);
    return Put(rel, bmp);
  }
  // Runs the event loop until every thumbnail of the browser is made (or 10 s).
  static bool WaitForThumbnails(TfrmImageBrowser* Browser) {
    QElapsedTimer t;
    t.start();
    auto done = [&] {
      TImagePack* pack = Browser->SourcePack();
      const int count = pack ? pack->GetCount() : 0;
      TPicture source, placeholder;
      source.Assign(&ThumbnailPlaceholder());
      Browser->MakeThumbnail(source, placeholder);
      for (int i = 0; i < count; ++i) {
        TPicture thumb;
        Browser->ImagePack->GetImage(&thumb, i);
        if (!thumb.Graphic() || thumb.Width() == 0 || placeholder.Graphic()->Equals(thumb.Graphic())) return false;
      }
      return true;
    };
    while (!done() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
  }
};
