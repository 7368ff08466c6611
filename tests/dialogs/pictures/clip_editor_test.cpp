/*
 * Drives the clip page through its site, its buttons and its frame choice, and checks how a face
 * is drawn over a clip. One TImageData is shared by fixture and page: a test sets the clip on the
 * image and reads it from the site, or drags and clicks on the page and reads the clip from the
 * image. The clip is held in picture pixels, while the site adds a margin around the picture, so
 * the same rectangle has different numbers in the two places. A face or frame is given to the page
 * after its image data.
 */
#include "dialogs/pictures/clip_editor.h"

#include <gtest/gtest.h>

#include "base/controls/panels.h"
#include "base/controls/spin_edit.h"
#include "dialogs/pictures/picture_dialog_fixture.h"
#include "layout/faces/face_info.h"
#include "layout/site/ghosts.h"
#include "layout/site/rect_ghosts.h"
#include "platform/vcl/std_controls.h"

namespace {

class ClipEditor : public PictureDialogTest {
 protected:
  void SetUp() override {
    PictureDialogTest::SetUp();
    page = std::make_unique<TfrmClipEditor>();
    TPicture p;
    MakePicture(p, 200, 100);
    image.SetPicture(&p);
    page->SetImageData(&image);
  }
  // The page goes first, so none is left while the base fixture takes its own things down.
  void TearDown() override {
    page.reset();
    PictureDialogTest::TearDown();
  }
  // Read from the image, so it is in picture pixels without the site's margin.
  TRect Clip() const { return image.ClipFilter().ClipRect(); }
  // Client pixels of a logical point of the site.
  TPoint Pixel(TPoint P) {
    TPoint q;
    page->ClipEditor1->LogicalToDevice(P, q);
    return q;
  }
  // Presses grip Grip (-1: the middle of the body), drags it by Delta
  // logical units and releases; at 100 % a unit is a pixel.
  void Drag(int Grip, TPoint Delta, TShiftState Shift = {}) {
    TClipEditor* site = page->ClipEditor1;
    // The scale and layout must be settled before Pixel is used, since the client pixels of a
    // logical point depend on them.
    site->Scaler()->SetScale(100);
    site->UpdateLayout();
    const TRect r = site->ClipObject()->ObjectRect();
    TPoint g[8];
    GetRectGripPoints(r, 0, g);
    const TPoint from = Grip < 0 ? TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2} : g[Grip];
    const TPoint a = Pixel(from), b = Pixel({from.X + Delta.X, from.Y + Delta.Y});
    // Grip and object are passed in directly, so the press needs no hit test to find them.
    site->ObjectMouseDown(mbLeft, Shift, a.X, a.Y, Grip, site->ClipObject());
    // One ghost means that the press has started a drag. A failed ASSERT leaves Drag at once,
    // before the moves.
    ASSERT_EQ(GhostList()->Count(), 1);
    site->MouseMove(Shift | TShiftState{ssLeft}, (a.X + b.X) / 2, (a.Y + b.Y) / 2);
    site->MouseMove(Shift | TShiftState{ssLeft}, b.X, b.Y);
    site->MouseUp(mbLeft, Shift, b.X, b.Y);
  }
  // Declared before the page, which is given its address, and so destroyed after it.
  TImageData image;
  std::unique_ptr<TfrmClipEditor> page;
};

// The margin of 10 is a tenth of each side: 20 units beside a width of 200 and 10 above a height
// of 100. With both sides counted the site is 200 + 2 * 20 = 240 by 100 + 2 * 10 = 120.
TEST_F(ClipEditor, TheSiteShowsThePictureWithItsMarginAndTranslatesTheClipRectangle) {
  TClipEditor* site = page->ClipEditor1;
  EXPECT_EQ(site->Margin(), 10);
  EXPECT_EQ(site->MarginX(), 20);
  EXPECT_EQ(site->MarginY(), 10);
  EXPECT_EQ(site->LogWidth(), 240);
  EXPECT_EQ(site->LogHeight(), 120);
  EXPECT_EQ(site->ClipObject()->ObjectRect(), (TRect{20, 10, 220, 110}));
  image.ClipFilter().SetClipRect({10, 20, 60, 40});
  // Each edge is moved by the margin: 10 + 20 = 30 from the left and 20 + 10 = 30 from the top.
  EXPECT_EQ(site->ClipObject()->ObjectRect(), (TRect{30, 30, 80, 50}));
  EXPECT_EQ(page->lblPosition->Caption(), "左:10 上:20 / 幅:50 高:20(ピクセル)"_sj);
  // The site fits its panel, proportions kept.
  EXPECT_LE(site->Width(), page->PanelEx20->Width());
  // 240 : 120 is 2.0; the tolerance covers rounding to whole pixels.
  EXPECT_NEAR(double(site->Width()) / site->Height(), 2.0, 0.05);
  EXPECT_TRUE(page->CanClip());
}

// The reset clip is the largest centred rectangle of the wanted proportions. In 300 x 120 a square
// face gets 120 x 120 at (300 - 120) / 2 = 90, and a 30 x 60 frame gets 60 x 120 at (300 - 60) / 2
// = 120.
TEST_F(ClipEditor, APictureOfAnotherSizeResetsTheClipToTheWholePictureTheFaceOrTheFrame) {
  TFaceInfo face;
  face.SetRect({0, 0, 400, 400});
  TPicture frame;
  MakePicture(frame, 30, 60);
  struct Case {
    const char* what;
    const TFaceInfo* face;
    const TPicture* frame;
    TRect expected;  // in a 300 x 120 picture
  } cases[] = {
      {"plain", nullptr, nullptr, {0, 0, 300, 120}},
      {"face", &face, nullptr, {90, 0, 210, 120}},
      {"frame", nullptr, &frame, {120, 0, 180, 120}},
  };
  for (const Case& c : cases) {
    // Each case has a new page, so that no face or frame carries over from the one before.
    page = std::make_unique<TfrmClipEditor>();
    TPicture small;
    MakePicture(small, 200, 100);
    image.SetPicture(&small);
    page->SetImageData(&image);
    if (c.face) page->SetFaceShape(c.face);
    if (c.frame) page->SetFramePicture(c.frame);
    // A small clip of no special shape, so that the reset shows.
    image.ClipFilter().SetClipRect({5, 5, 50, 50});
    TPicture big;
    MakePicture(big, 300, 120);
    // The new picture is set on the image alone; the page has to learn of it from there.
    image.SetPicture(&big);
    EXPECT_EQ(Clip(), c.expected) << c.what;
  }
}

TEST_F(ClipEditor, ArrowsStepInPixelsAndStopWithTheCentreTenUnitsInside) {
  image.ClipFilter().SetClipRect({50, 20, 90, 60});
  page->MoveClick(3);
  EXPECT_EQ(Clip(), (TRect{60, 20, 100, 60})) << "the shown 1.0 is 10 pixels";
  page->esMoveUnit->SetValue(1000);
  // The first click already reaches the stop, and the others must not go past it. The centre stays
  // at 10 - 10 = 0 in picture pixels, so a clip 40 high runs from -20 to 20.
  for (int i = 0; i < 3; ++i) page->MoveClick(0);
  // Centre at y = 10 on the site, whose top is 10 pixels above the picture.
  EXPECT_EQ(Clip(), (TRect{60, -20, 100, 20}));
  page->MoveClick(2);
  // The left stop is at 10 on the site too, which is 10 - 20 = -10 in the picture; half the width
  // of 40 to each side gives -30 to 10.
  EXPECT_EQ(Clip(), (TRect{-30, -20, 10, 20}));
  page->AdjustClick(1);
  EXPECT_EQ(Clip(), (TRect{-30, 60, 10, 100})) << "bottom edge on the picture height, size kept";
  page->AdjustClick(3);
  EXPECT_EQ(Clip(), (TRect{160, 60, 200, 100}));
  page->AdjustClick(0);
  page->AdjustClick(2);
  EXPECT_EQ(Clip(), (TRect{0, 0, 40, 40}));

  // A step outside the edit's range is brought into it instead of moving.
  page->esMoveUnit->SetText("0");
  page->MoveClick(1);
  EXPECT_EQ(page->esMoveUnit->Value(), 1);
  EXPECT_EQ(Clip(), (TRect{0, 0, 40, 40}));
}

TEST_F(ClipEditor, DragsWriteTheClipAndRecordNoUndoStep) {
  image.ClipFilter().SetClipRect({20, 20, 120, 70});
  Drag(-1, {20, 10});
  EXPECT_EQ(Clip(), (TRect{40, 30, 140, 80}));
  EXPECT_EQ(UndoList.Count(), 0) << "no step may outlive the page";
  EXPECT_TRUE(page->ClipEditor1->ClipObject()->Selected());
  // The right grip: free proportions without a face or frame.
  Drag(6, {20, 0});
  EXPECT_EQ(Clip(), (TRect{40, 30, 160, 80}));
  EXPECT_EQ(UndoList.Count(), 0);
}

TEST_F(ClipEditor, AFaceLocksTheProportionsAgainstShiftAFrameDoesNot) {
  TFaceInfo face;
  face.SetRect({0, 0, 500, 500});
  page->SetFaceShape(&face);
  image.ClipFilter().SetClipRect({20, 20, 70, 70});
  // The drag is purely horizontal. With free proportions the width alone would change, so equal
  // sides show the lock.
  Drag(7, {40, 0}, {ssShift});
  TRect r = Clip();
  EXPECT_EQ(r.Width(), r.Height()) << "Shift does not free a face's proportions";

  page = std::make_unique<TfrmClipEditor>();
  page->SetImageData(&image);
  TPicture frame;
  MakePicture(frame, 40, 40);
  page->SetFramePicture(&frame);
  image.ClipFilter().SetClipRect({20, 20, 70, 70});
  Drag(7, {40, 0});
  r = Clip();
  EXPECT_EQ(r.Width(), r.Height()) << "a frame keeps its proportions";
  Drag(7, {30, 0}, {ssShift});
  r = Clip();
  EXPECT_NE(r.Width(), r.Height()) << "Shift frees them";
}

TEST_F(ClipEditor, ChoosingAndRemovingAFrame) {
  int changes = 0;
  page->OnFrameChanged = [&] { ++changes; };
  const std::string plain = PutBitmap("frame.bmp", 50, 100);
  page->FrameChosen(plain, false);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(page->AlphaFrame);
  EXPECT_EQ(page->GetFramePicture().Width(), 50);
  EXPECT_EQ(page->GetFramePicture().ImageID(), plain);
  EXPECT_TRUE(page->ClipEditor1->ClipObject()->KeepAspect);
  // A 50 x 100 frame fills the height of the 200 x 100 picture and is centred at (200 - 50) / 2 =
  // 75.
  EXPECT_EQ(Clip(), (TRect{75, 0, 125, 100})) << "reset to the frame's proportions";

  page->FrameChosen(PutBitmap("blurred.bmp", 50, 100), true);
  EXPECT_TRUE(page->AlphaFrame) << "only the blurred variant is a mask";

  image.ClipFilter().SetClipRect({10, 10, 30, 90});
  // An empty name removes the frame. This still counts as a change, and both aspect flags are
  // dropped with it.
  page->FrameChosen(AnsiString(), false);
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(page->GetFramePicture().Graphic() == nullptr || page->GetFramePicture().Graphic()->Empty());
  EXPECT_EQ(Clip(), (TRect{10, 10, 30, 90})) << "removing the frame keeps the clip";
  EXPECT_FALSE(page->ClipEditor1->ClipObject()->KeepAspect);
  EXPECT_FALSE(page->ClipEditor1->ClipObject()->AspectLocked);

  // A frame file that does not read leaves the frame as it was.
  page->FrameChosen(plain, false);
  // The content starts like a BMP but has no header behind the signature, so reading throws, and
  // the frame set just before must survive.
  EXPECT_ANY_THROW(page->FrameChosen(Put("bad.bmp", "BMxx"), false));
  EXPECT_EQ(page->GetFramePicture().ImageID(), plain);
}

}  // namespace

namespace {

// The clip of 100 x 50 has the face's 2 : 1 proportions, so the ellipse is centred at (60, 35)
// with half axes 50 and 25. For (12, 12) the sum (48/50)² + (23/25)² is about 1.77, above 1 and
// thus outside.
TEST(ClipFaceDrawing, WhatLiesOutsideAnEllipticFaceTurnsWhiteAndItsInsideIsKept) {
  TFaceInfo face;
  face.SetFaceShape(fsEllipse);
  face.SetRect({0, 0, 400, 200});
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(120, 80);
  b.Canvas().Brush().SetColor(TColor(0x0000FF));
  b.Canvas().FillRect({0, 0, 120, 80});
  DrawFaceOnClip(&b.Canvas(), face, {10, 10, 110, 60});
  EXPECT_EQ(b.Canvas().Pixels(12, 12), clWhite) << "corner of the clip, outside the ellipse";
  EXPECT_EQ(b.Canvas().Pixels(60, 35), TColor(0x0000FF)) << "inside the face";
  EXPECT_EQ(b.Canvas().Pixels(5, 5), TColor(0x0000FF)) << "outside the clip rectangle";
  EXPECT_EQ(b.Canvas().Pixels(60, 10), clBlack) << "the outline";
}

}  // namespace
