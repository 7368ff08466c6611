// The stand-alone distortion dialog of a logo's text.
#include "dialogs/text/text_transform.h"

#include "dialogs/pictures/thumbnail_browser.h"
#include "dialogs/text/cdd_file.h"
#include "dialogs/text/text_dialog_test.h"

namespace {

using namespace vn::test;

class TextTransformTest : public TextDialogTest {
 protected:
  // Loads preset i from the dialog's own pattern list, so the GUID comparisons below refer to the
  // same source the browser shows. The caller owns the result.
  std::unique_ptr<TCoonsDistortion> Preset(TfrmTextTransform& d, int i) {
    auto p = std::make_unique<TCoonsDistortion>();
    d.Presets()->LoadPattern(*p, i);
    return p;
  }
};

TEST_F(TextTransformTest, PresetsApplyAndOffClearsTheDistortion) {
  auto text = SampleText();
  TfrmTextTransform dialog(nullptr);
  // Preset and ratio go into the text before LoadFrom: the dialog has to find index 5 by itself
  // from the distortion it is given.
  text->SetCoonsDistortion(*Preset(dialog, 5));
  text->SetDistortionRatio(70);
  dialog.LoadFrom(text.get());
  EXPECT_TRUE(dialog.rbTransformOn->Checked());
  EXPECT_EQ(dialog.frmBrowser->GetSelectedIndex(), 5);
  EXPECT_EQ(dialog.tbDistortionRatio->Position(), 70);
  dialog.frmBrowser->SetSelectedIndex(9);
  dialog.BrowserClicked();
  EXPECT_TRUE(text->CoonsDistortion().SameGUID(*Preset(dialog, 9)));
  // Taking another preset replaces the shape only; the ratio of 70 survives it.
  EXPECT_EQ(text->DistortionRatio(), 70);
  dialog.tbDistortionRatio->SetPosition(40);
  EXPECT_EQ(text->DistortionRatio(), 40);
  dialog.rbTransformOff->SetChecked(true);
  EXPECT_TRUE(text->CoonsDistortion().IsIdentity());
  EXPECT_FALSE(dialog.fpnlBrowser->Visible());
  EXPECT_FALSE(dialog.pnlRatio->Visible());
}

TEST_F(TextTransformTest, LeavingWithoutOkRestoresAndOkKeepsAnUnknownDistortion) {
  for (TDialogExit way : kLeaveWays) {
    SCOPED_TRACE(ExitName(way));
    auto text = SampleText();
    TfrmTextTransform dialog(nullptr);
    text->SetCoonsDistortion(*Preset(dialog, 2));
    // Taken after preset 2 is set, so the byte comparison also notices a distortion or ratio left
    // behind by the session.
    const AnsiString before = StreamBytes(text.get());
    dialog.LoadFrom(text.get());
    // Queued before ShowModal, which blocks until the dialog is left.
    WhenModal([&] {
      dialog.frmBrowser->SetSelectedIndex(30);
      dialog.BrowserClicked();
      dialog.tbDistortionRatio->SetPosition(10);
      LeaveModal(&dialog, way);
    });
    EXPECT_NE(dialog.ShowModal(), mrOk);
    EXPECT_EQ(StreamBytes(text.get()), before);
  }
  auto text = SampleText();
  TMemoryStream m;
  // A distortion that matches no preset: 32 head bytes starting with 0x42, then 168 zero bytes of
  // points.
  uint8_t head[32] = {0x42};
  head[16] = head[20] = head[24] = head[28] = 2;
  m.WriteBuffer(head, 32);
  std::vector<uint8_t> points(8 * 21, 0);
  m.WriteBuffer(points.data(), int(points.size()));
  // Writing left the position at the end; ReadData has to start at the head.
  m.SetPosition(0);
  text->CoonsDistortion().ReadData(m);
  const AnsiString before = StreamBytes(text.get());
  TfrmTextTransform dialog(nullptr);
  dialog.LoadFrom(text.get());
  EXPECT_TRUE(dialog.rbTransformOn->Checked());
  EXPECT_EQ(dialog.frmBrowser->GetSelectedIndex(), -1);
  WhenModal([&] { LeaveModal(&dialog, TDialogExit::Ok); });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  // OK with nothing selected must not overwrite the distortion with a preset or with the identity.
  EXPECT_EQ(StreamBytes(text.get()), before);
}

class TextTransformPictures : public TextDialogTest {};

TEST_F(TextTransformPictures, TheDialogAsTheUserSeesIt) {
  auto text = SampleText();
  TfrmTextTransform dialog(nullptr);
  TCoonsDistortion d;
  dialog.Presets()->LoadPattern(d, 0);
  text->SetCoonsDistortion(d);
  dialog.LoadFrom(text.get());
  dialog.Show();
  // Goes on while thumbnails keep arriving; the limit of 200 rounds ends the test even if they
  // never stop.
  for (int i = 0; i < 200 && dialog.frmBrowser->FetchLoadedThumbnail(); ++i) Settle();
  Settle();
  SaveDialogPicture(dialog.Handle(), "frmTextTransform");
}

}  // namespace
