#pragma once
// The picture dialogs' tests: the content world of the test's own,
// pictures and picture files made here, and an empty undo list.
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "dialogs/content/content_fixture.h"
#include "graphics/image_data.h"
#include "layout/site/undo.h"

// Once a modal dialog of class T shows (within a few seconds): Step with
// it, then leave it by How. Several may wait at once, one per dialog of a
// nested run (a chooser opened by a property dialog).
template <class T>
void AnswerModalOf(vn::test::TDialogExit How, std::function<void(T*)> Step = {}, int TriesLeft = 2000) {
  QTimer::singleShot(TriesLeft == 2000 ? 0 : 5, qApp, [How, Step, TriesLeft] {
    T* form = vn::test::ModalDialog<T>();
    if (!form) {
      if (TriesLeft > 0)
        AnswerModalOf<T>(How, Step, TriesLeft - 1);
      else
        ADD_FAILURE() << "no " << T::StaticClass().ClassName() << " showed";
      return;
    }
    if (Step) Step(form);
    if (vn::test::ModalForm() == form) vn::test::LeaveModal(form, How);
  });
}

class PictureDialogTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    UndoList.Clear();
  }
  // A 24-bit picture of w x h: a soft diagonal blend with a dark disc, so
  // that pictures of the dialogs show where it is cut.
  static void MakePicture(TPicture& Picture, int W, int H) {
    TBitmap& b = Picture.Bitmap();
    b.SetPixelFormat(pf24bit);
    b.SetSize(W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int dx = x - W / 2, dy = y - H / 2, r = std::min(W, H) / 4;
        const bool disc = dx * dx + dy * dy < r * r;
        const int red = 255 * x / std::max(1, W - 1), blue = 255 * y / std::max(1, H - 1);
        b.Canvas().SetPixels(x, y, disc ? TColor(0x303060) : TColor(red | 0xA000 | (blue << 16)));
      }
  }
  // MakePicture's picture as a BMP file data/<rel>; the path.
  std::string PutBitmap(const std::string& rel, int W, int H) {
    TPicture p;
    MakePicture(p, W, H);
    const std::string path = Put(rel);
    p.Graphic()->SaveToFile(path);
    return path;
  }
  static std::string FileBytes(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};
