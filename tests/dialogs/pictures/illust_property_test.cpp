/*
 * Drives the picture object's property dialog through the designer list, so that the objects, the
 * undo list and the dialogs are tested together. EditObject and InsertObject run their dialogs
 * modally and return after these close, so the answers must be queued with AnswerModalOf before
 * the call. An answer waits for a dialog of its own class, works on its panels and leaves it by
 * the given exit. Afterwards the tests compare the object, its streamed bytes, the site's object
 * list and the undo count. Two further tests check pixel picking by itself and save pictures of
 * the pages.
 */
#include "dialogs/pictures/illust_property.h"

#include <gtest/gtest.h>

#include "base/controls/tabbed_panel.h"
#include "dialogs/backgrounds/effect_editor.h"
#include "base/controls/spin_edit.h"
#include "dialogs/frame/position_panel.h"
#include "dialogs/pictures/clip_editor.h"
#include "base/controls/panels.h"
#include "base/picture_utils.h"
#include "dialogs/pictures/clipart_browser_form.h"
#include "dialogs/pictures/file_browser_form.h"
#include "dialogs/pictures/picture_dialog_fixture.h"
#include "dialogs/pictures/preview_image.h"
#include "dialogs/pictures/source_dialogs.h"
#include "dialogs/pictures/transparent_editor.h"
#include "graphics/formats/metafile_canvas.h"
#include "graphics/formats/stored_pictures.h"
#include "graphics/picture_files.h"
#include "graphics/icon_test_data.h"
#include "graphics/picture_test_data.h"
#include "layout/objects/photo_objects.h"
#include "layout/site/designers.h"
#include "layout/site/undo.h"
#include "platform/devices/pcd_library.h"
#include "platform/pcd_test_file.h"
#include "platform/vcl/clipboard.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/std_controls.h"
#include "support/shape_site.h"

using namespace vn::test;

namespace {

class IllustProperty : public PictureDialogTest {
 protected:
  // The object is 282 x 141, the 2:1 proportions of its 200 x 100 picture. The sizes expected on
  // the position panel are worked out from these numbers.
  void SetUp() override {
    PictureDialogTest::SetUp();
    image = &site.Add(std::make_unique<TLOImageV3>());
    TPicture p;
    MakePicture(p, 200, 100);
    image->ImageData().SetPicture(&p);
    image->SetObjectRect({100, 100, 382, 241});
  }
  // Queues the answer, then blocks in EditObject until the dialog is gone. The result is true when
  // the edit was committed and false when the dialog was left any other way.
  bool Edit(TDrawObject* Obj, TDialogExit How, std::function<void(TfrmIllustProperty*)> Step = {}) {
    AnswerModalOf<TfrmIllustProperty>(How, Step);
    return DODesignerList().EditObject(Obj);
  }
  // The chooser's file page takes File (and OK); the dialog then gets How.
  void ChooseFile(const std::string& File) {
    // File is captured by value because the step runs from a timer, after ChooseFile has returned.
    // FirstShow comes before ShowFile, so that the browser is set up when the file is selected.
    AnswerModalOf<TfrmIllust2>(TDialogExit::Ok, [File](TfrmIllust2* f) {
      f->ShowPage(spFile);
      f->FileBrowser->FirstShow();
      f->FileBrowser->ShowFile(File);
      f->actOKExecute();
    });
  }
  ShapeSite site{2000, 2000};
  TLOImageV3* image = nullptr;
};

TEST_F(IllustProperty, EveryPageEditsTheWorkingCopyAndOKCommitsOneStep) {
  // The object's whole streamed state, which Undo must give back byte for byte.
  const AnsiString before = StreamBytes(image);
  const std::string frame = PutBitmap("frame.bmp", 40, 40);
  EXPECT_TRUE(Edit(image, TDialogExit::Ok, [&](TfrmIllustProperty* f) {
    EXPECT_EQ(f->Caption(), "イメージファイルの設定"_sj);
    EXPECT_EQ(f->HelpContext(), hcIllustProperty);
    EXPECT_EQ(f->frmPosition->esWidth->Value(), 282) << "the object's own size first";
    // Crop: the position panel follows the clipped picture's fit size,
    // the object's larger side kept.
    f->ImageData().ClipFilter().SetClipRect({0, 0, 90, 45});
    EXPECT_EQ(f->frmPosition->esWidth->Value(), 282);
    EXPECT_NEAR(f->frmPosition->esHeight->Value(), 141, 1);
    f->ImageData().ClipFilter().SetClipRect({0, 0, 90, 90});
    EXPECT_EQ(f->frmPosition->esHeight->Value(), 282);
    // Transparency: the colour under a pick of the shown picture.
    TfrmTransparentEditor* page = f->frmTransparentEditor;
    EXPECT_TRUE(page->chkTransparent->Enabled());
    page->chkTransparent->SetChecked(true);
    page->chkTransparentClick();
    // The page shows the whole picture, not the crop. The middle of the 200 x 100 picture is (100,
    // 50), inside the disc of radius 25, while the middle of the 90 x 90 crop would be (45, 45),
    // well outside it.
    const TRect shown = page->ipImage->ImageRect();
    page->PickAt({shown.Left + shown.Width() / 2, shown.Top + shown.Height() / 2});
    EXPECT_EQ(f->ImageData().TransparentColor(), TColor(0x303060)) << "the disc in the middle";
    // Frame, effects and position.
    f->frmClipEditor->FrameChosen(frame, false);
    EXPECT_FALSE(IsPictureEmpty(&f->WorkingImage().FramePicture()));
    ASSERT_TRUE(f->TabbedPanel1->GetTabVisible(2));
    f->frmEffectEditor->rgMode->SetItemIndex(1);
    f->frmEffectEditor->seBrightness->SetValue(30);
    f->frmPosition->esLeft->SetValue(50);
    EXPECT_TRUE(f->PreviewReady());
  }));
  EXPECT_EQ(image->ImageData().TransparentColor(), TColor(0x303060));
  // Choosing the 40 x 40 frame drops the earlier 90 x 90 crop. The largest square in a 200 x 100
  // picture has a side of 100, and centred it starts at (200 - 100) / 2 = 50.
  EXPECT_EQ(image->ImageData().ClipFilter().ClipRect(), (TRect{50, 0, 150, 100}))
      << "reset to the frame's proportions";
  EXPECT_EQ(image->ImageData().LightFilter().Brightness(), 30);
  EXPECT_EQ(image->FramePicture().ImageID(), frame);
  EXPECT_EQ(image->GetLeft(), 50);
  // Crop, colour, frame, effect and position together make one undo step, so a single Undo has to
  // take back the lot.
  ASSERT_EQ(UndoList.Count(), 1);
  AnsiString name;
  UndoList.GetUndoName(name);
  EXPECT_EQ(name, "設定変更"_sj);
  UndoList.Undo();
  EXPECT_EQ(StreamBytes(image), before);
}

TEST_F(IllustProperty, CancelEscapeAndTheCloseBoxLeaveTheObjectAsItWas) {
  const AnsiString before = StreamBytes(image);
  // One saved state serves all three exits, because each pass must leave the object as the next
  // one expects it.
  for (TDialogExit how : {TDialogExit::Cancel, TDialogExit::Escape, TDialogExit::CloseBox}) {
    EXPECT_FALSE(Edit(image, how, [](TfrmIllustProperty* f) {
      f->ImageData().ClipFilter().SetClipRect({10, 10, 50, 50});
      f->ImageData().SetTransparentColor(clRed);
      f->frmPosition->esTop->SetValue(7);
    })) << ExitName(how);
    EXPECT_EQ(StreamBytes(image), before) << ExitName(how);
  }
  // The fixture's SetUp clears the undo list, so a count of zero means that no cancelled edit left
  // a step behind.
  EXPECT_EQ(UndoList.Count(), 0);
}

TEST_F(IllustProperty, CaptionsAndTheTransparentColourFollowThePicture) {
  // The caption depends on the image source stored in the object, so the same picture is now
  // titled as an illustration.
  image->SetImageSource(isOnePoint);
  Edit(image, TDialogExit::Cancel, [](TfrmIllustProperty* f) {
    EXPECT_EQ(f->Caption(), "イラストの設定"_sj);
    EXPECT_TRUE(f->frmTransparentEditor->btnSelect->Visible());
  });
  // A metafile has no transparent colour.
  auto metafile = std::make_unique<TMetafile>();
  metafile->SetWidth(50);
  metafile->SetHeight(40);
  {
    // A TMetafileCanvas hands its recording to the metafile when it is destroyed. The inner block
    // ends its life before the picture takes the metafile; without it the drawing would be
    // missing.
    TMetafileCanvas c(metafile.get(), nullptr);
    c.Rectangle(5, 5, 45, 35);
  }
  TPicture p;
  p.SetGraphic(metafile.get());
  image->ImageData().SetPicture(&p);
  // With no colour set here, the unchecked box below would prove nothing. The dialog has to
  // disregard the colour because the picture is a metafile.
  image->ImageData().SetTransparentColor(clWhite);
  Edit(image, TDialogExit::Cancel, [](TfrmIllustProperty* f) {
    EXPECT_FALSE(f->TabbedPanel1->GetTabVisible(2)) << "no effects on a metafile";
    EXPECT_TRUE(f->TabbedPanel1->GetTabVisible(1));
    EXPECT_FALSE(f->frmTransparentEditor->chkTransparent->Enabled());
    EXPECT_FALSE(f->frmTransparentEditor->chkTransparent->Checked());
    EXPECT_EQ(f->frmTransparentEditor->shpColor->Brush()->Color(), clWhite);
  });

  // A new profile photo starts from the profile's face picture and offers no other.
  SetProfilePictureService([](TPicture& Picture, bool IsFace) {
    MakePicture(Picture, IsFace ? 30 : 20, 40);
    return true;
  });
  // The photo is on no site and has no picture yet. EditObject works on it all the same, and OK
  // must store the service's 30 x 40 picture in it.
  auto photo = std::make_unique<TLOProfilePhoto>();
  photo->SetPhotoType(ptFace);
  AnswerModalOf<TfrmIllustProperty>(TDialogExit::Ok, [](TfrmIllustProperty* f) {
    EXPECT_EQ(f->Caption(), "プロフィール写真の設定"_sj);
    EXPECT_EQ(f->HelpContext(), hcProfilePhotoProperty);
    EXPECT_FALSE(f->frmTransparentEditor->btnSelect->Visible());
    EXPECT_EQ(f->ImageData().Picture().Width(), 30);
  });
  EXPECT_TRUE(DODesignerList().EditObject(photo.get()));
  EXPECT_EQ(photo->ImageData().Picture().Width(), 30);
  EXPECT_EQ(photo->SavedPictureBounds(), (TRect{0, 0, 30, 40}));
  photo->SetPhotoType(ptMark);
  Edit(photo.get(), TDialogExit::Cancel,
       [](TfrmIllustProperty* f) { EXPECT_EQ(f->Caption(), "プロフィールマークの設定"_sj); });
  // The service is set for the whole process, so it is removed before later tests run.
  SetProfilePictureService(nullptr);
}

// PickedPixel scales a point in the shown rectangle to a pixel of the picture. In the first rows a
// 100 x 50 rectangle shows 200 x 100 pixels, so (109, 59) is 99 and 49 units in and gives (198,
// 98). The right edge is outside: 110 misses. Fractions are cut off, as 4 * 2 / 5 gives 1 in the
// last row. A rectangle or picture without size gives no pixel, as there is nothing to scale by.
TEST_F(IllustProperty, PicksOutsideThePictureOrOnAnEmptyPanelTakeNothing) {
  struct Case {
    TPoint p;
    TRect r;
    int w, h;
    bool hit;
    TPoint expected;
  } cases[] = {
      {{10, 10}, {10, 10, 110, 60}, 200, 100, true, {0, 0}},
      {{109, 59}, {10, 10, 110, 60}, 200, 100, true, {198, 98}},
      {{110, 30}, {10, 10, 110, 60}, 200, 100, false, {}},
      {{9, 30}, {10, 10, 110, 60}, 200, 100, false, {}},
      {{10, 10}, {10, 10, 10, 10}, 200, 100, false, {}},
      {{10, 10}, {10, 10, 20, 20}, 0, 0, false, {}},
      {{14, 14}, {10, 10, 15, 15}, 2, 2, true, {1, 1}},
  };
  for (const Case& c : cases) {
    const std::optional<TPoint> at = PickedPixel(c.p, c.r, c.w, c.h);
    EXPECT_EQ(at.has_value(), c.hit) << c.p.X << "," << c.p.Y;
    // An empty optional must not be dereferenced, so the pixel is compared only when there is one
    // and one was expected. A mismatch has already been reported above.
    if (at && c.hit) {
      EXPECT_EQ(*at, c.expected) << c.p.X << "," << c.p.Y;
    }
  }
}

// A placeable WMF of one rectangle, 2 x 1 inches.
std::string SmallWmf() {
  std::string b;
  // Appends the lowest n bytes of v, low byte first, the byte order of a WMF.
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b += char(v >> (8 * i));
  };
  // The placeable header: its key, a handle, the bounds and the units per inch. Bounds of 2880 x
  // 1440 at 1440 units per inch make the 2 x 1 inches. These fields take 20 bytes, the range the
  // checksum below runs over.
  put(0x9AC6CDD7, 4), put(0, 2), put(0, 2), put(0, 2), put(2880, 2), put(1440, 2), put(1440, 2), put(0, 4);
  uint16_t sum = 0;
  // The checksum is the XOR of the header's first ten 16-bit words. The casts to uint8_t keep a
  // negative char from spreading its sign bits into the high byte.
  for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(uint8_t(b[i]) | uint8_t(b[i + 1]) << 8);
  put(sum, 2);
  // WMF sizes count 16-bit words: 9 for this header, 7 for the rectangle and 3 for the closing
  // record, 19 in all. The largest record, 7 words, is stated too. A change to the records must be
  // carried into both numbers.
  put(1, 2), put(9, 2), put(0x0300, 2), put(9 + 7 + 3, 4), put(0, 2), put(7, 4), put(0, 2);
  // The rectangle's coordinates are stored in reverse: bottom, right, top, left.
  put(7, 4), put(0x041B, 2), put(1200, 2), put(2600, 2), put(200, 2), put(200, 2);
  put(3, 4), put(0, 2);
  return b;
}

TEST_F(IllustProperty, APictureObjectFromAFileOfEveryFormat) {
  auto metafile = std::make_unique<TMetafile>();
  metafile->SetWidth(60);
  metafile->SetHeight(30);
  {
    TMetafileCanvas c(metafile.get(), nullptr);
    c.Ellipse(0, 0, 60, 30);
  }
  const std::string emf = Put("pictures/figure.emf");
  metafile->SaveToFile(emf);
  const std::string pcd = (data / "pictures" / "photo.pcd").string();
  WritePcdFile(pcd, PCD_BASE_4, 0, [](int x, int, int w, int) {
    return Ycc{uint8_t(x < w / 2 ? 200 : 40), 156, 137};
  });
  IcoImage icon;
  icon.W = icon.H = 32;
  icon.Pixel = [](int x, int) { return x < 16 ? 0xFF2040u : 0x2040FFu; };
  struct Case {
    std::string file;
    const TClassInfo& graphic;
    int width;
  } cases[] = {
      {PutBitmap("pictures/photo.bmp", 30, 20), TSafetyBitmap::StaticClass(), 30},
      {Put("pictures/photo.jpg", JpegOf(Gradient(40, 30))), TJPEGImage::StaticClass(), 40},
      {Put("pictures/photo.png", PngOf(Gradient(24, 12), false)), TPNGImage::StaticClass(), 24},
      {pcd, TBitmap::StaticClass(), 0},
      {emf, TMetafile::StaticClass(), 60},
      {Put("pictures/box.wmf", SmallWmf()), TMetafile::StaticClass(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ChooseFile(c.file);
    // Loading a Photo CD file runs a size dialog of its own. Unanswered, it would stay open and
    // InsertObject would never return.
    if (c.file == pcd) AnswerModalOf<TfrmPhotoCD>(TDialogExit::Ok);
    AnswerModalOf<TfrmIllustProperty>(TDialogExit::Ok, [](TfrmIllustProperty* f) {
      EXPECT_EQ(f->Caption(), "イメージファイルの設定"_sj);
      EXPECT_FALSE(f->ImageData().IsEmpty());
    });
    // The site already holds the object from SetUp, so the insertion is judged by the count going
    // up by one. The new object is then read from the front of the list.
    TDOList before;
    site.Site.GetObjects(before, false);
    DODesignerList().InsertObject(&site.Site, "TLOImage");
    TDOList after;
    site.Site.GetObjects(after, false);
    ASSERT_EQ(after.Count(), before.Count() + 1);
    auto* made = dynamic_cast<TLOImage*>(after.Items(0));
    ASSERT_NE(made, nullptr);
    TPictureEx& picture = made->ImageData().Picture();
    ASSERT_NE(picture.Graphic(), nullptr);
    // InheritsFrom also accepts a class derived from the expected one.
    EXPECT_TRUE(picture.Graphic()->ClassType().InheritsFrom(&c.graphic)) << picture.Graphic()->ClassName();
    // A width of 0 in the table means no exact value is asked: the Photo CD's depends on its size
    // dialog, and the WMF gives its size in inches. The check for a width above zero still covers
    // both.
    if (c.width) {
      EXPECT_EQ(picture.Width(), c.width);
    }
    EXPECT_GT(picture.Width(), 0);
    EXPECT_EQ(picture.ImageID(), c.file);
    EXPECT_GT(made->GetWidth(), 0);
    EXPECT_EQ(made->ImageSource(), isFile);
  }

  // The file page lists the formats of the program's extension list, which
  // has no icons; an icon comes as a dropped file does, and edits and draws.
  const std::string ico = Put("pictures/icon.ico", IcoFile({icon}));
  TPictureEx picture;
  ASSERT_TRUE(LoadPictureFile(nullptr, &picture, ico));
  // The icon gets a site to itself, so that no other object is drawn over the points sampled
  // below.
  ShapeSite alone{2000, 2000};
  auto icon3 = std::make_unique<TLOImageV3>();
  icon3->SetPicture(&picture);
  icon3->FitToPicture();
  auto& dropped = alone.Add(std::move(icon3));
  EXPECT_TRUE(Edit(&dropped, TDialogExit::Ok, [](TfrmIllustProperty* f) {
    EXPECT_FALSE(f->frmTransparentEditor->chkTransparent->Enabled());
    f->frmPosition->esLeft->SetValue(1500);
    f->frmPosition->esTop->SetValue(1500);
  }));
  ASSERT_NE(dynamic_cast<TIcon*>(dropped.ImageData().Picture().Graphic()), nullptr);
  alone.Render(100);
  const TRect r = dropped.ObjectRect();
  EXPECT_EQ(r.Left, 1500);
  // The points lie a quarter of the width in from each side, one in each colour half of the icon.
  // TColor keeps red in the low byte, so the icon's 0xFF2040 is read back as 0x4020FF.
  EXPECT_EQ(alone.At(r.Left + r.Width() / 4, (r.Top + r.Bottom) / 2), TColor(0x4020FF));
  EXPECT_EQ(alone.At(r.Right - r.Width() / 4, (r.Top + r.Bottom) / 2), TColor(0xFF4020));
}

TEST_F(IllustProperty, CancellingTheChooserOfANewPictureDiscardsIt) {
  TDOList before;
  site.Site.GetObjects(before, false);
  // The chooser alone gets an answer. A property dialog opening after the cancelled chooser would
  // have none and would block the test.
  AnswerModalOf<TfrmIllust2>(TDialogExit::Cancel);
  DODesignerList().InsertObject(&site.Site, "TLOImage");
  TDOList after;
  site.Site.GetObjects(after, false);
  EXPECT_EQ(after.Count(), before.Count());
  EXPECT_EQ(UndoList.Count(), 0);
}

TEST_F(IllustProperty, APictureFromTheClipboardAndClipArtThroughReselection) {
  // A BMP file begins with a 14-byte file header that the clipboard's DIB format leaves out, so
  // the bytes are taken from the info header on.
  Clipboard()->SetAsBytes(CF_DIB_FORMAT, FileBytes(PutBitmap("clip.bmp", 12, 6)).substr(14));
  // No answer is queued here: pasting has to finish without a dialog.
  DODesignerList().InsertObject(&site.Site, "TLOImagePaste");
  TDOList all;
  site.Site.GetObjects(all, false);
  auto* pasted = dynamic_cast<TLOImage*>(all.Items(0));
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->ImageData().Picture().Width(), 12);
  Clipboard()->Clear();

  // Clip art chosen with "再選択..." is transparent on the clip-art colour.
  Put("Illust/Illust.dat", "[a]\nName=イラスト\nDir=Data\\Illust\\OnePoint\n"_sj);
  const std::string art = PutBitmap("Illust/OnePoint/OP001.bmp", 16, 16);
  EXPECT_TRUE(Edit(image, TDialogExit::Ok, [&](TfrmIllustProperty* f) {
    // The chooser opens from inside the property dialog, so its answer is queued within that
    // dialog's step, ahead of SelectPicture, which returns after the chooser has closed.
    AnswerModalOf<TfrmIllust2>(TDialogExit::Ok, [&](TfrmIllust2* c) {
      c->ShowPage(spClipArt);
      c->OnePointBrowser->ShowFile(art);
      c->actOKExecute();
    });
    EXPECT_TRUE(f->frmTransparentEditor->SelectPicture());
    EXPECT_EQ(f->ImageData().TransparentColor(), kClipArtTransparent);
    EXPECT_EQ(f->frmPosition->esHeight->Value(), 282) << "square, the object's larger side kept";
  }));
  EXPECT_EQ(image->ImageSource(), isOnePoint);
  EXPECT_EQ(image->ImageData().Picture().ImageID(), art);
}

// Has a suite name of its own, by which a test filter can pick or leave out the test that saves
// pictures.
class IllustPropertyPictures : public IllustProperty {};

TEST_F(IllustPropertyPictures, EveryPage) {
  TPicture p;
  MakePicture(p, 320, 200);
  image->ImageData().SetPicture(&p);
  image->ImageData().ClipFilter().SetClipRect({40, 20, 280, 180});
  const char* names[] = {"illust_property_picture", "illust_property_clip", "illust_property_effect",
                         "illust_property_position"};
  for (int page = 0; page < 4; ++page)
    Edit(image, TDialogExit::Cancel, [&](TfrmIllustProperty* f) {
      // A hidden page is passed over without a picture. The dialog is opened afresh for each page
      // and cancelled, so the object stays the same throughout.
      if (!f->TabbedPanel1->GetTabVisible(page)) return;
      f->Notebook1->SetPageIndex(page);
      f->TabbedPanel1->SetTabIndex(page);
      QApplication::processEvents();
      SaveDialogPicture(f->Handle(), names[page]);
      f->Notebook1->SetPageIndex(0);
    });
}

}  // namespace
