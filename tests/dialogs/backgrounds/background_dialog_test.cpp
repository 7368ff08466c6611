/*
 * Exercises background editing on two levels: the loop that switches between the background and
 * the adjustment dialog, with both replaced by scripted callbacks, and the real background dialog,
 * either run modally through the designer list or built directly. Edits go to a working copy and
 * reach the object on confirmation as one undo step, so the tests compare the object's streamed
 * bytes and the undo count before and after. BackgroundRunState carries the tab and the start flag
 * from one run to the next and is reset by the fixture's SetUp. Several tests reopen the dialog
 * and rely on what the previous run left, so the order of their blocks matters.
 */
#include "dialogs/backgrounds/background_dialog.h"

#include <fstream>

#include "base/controls/color_grid.h"
#include "base/controls/panels.h"
#include "base/controls/spin_edit.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/backgrounds/back_browser.h"
#include "dialogs/backgrounds/back_preview.h"
#include "dialogs/backgrounds/background_fixture.h"
#include "dialogs/fill/gradation_selector.h"
#include "dialogs/pictures/file_browser_form.h"
#include "dialogs/pictures/source_dialogs.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "graphics/fill_style.h"
#include "graphics/image_data.h"
#include "graphics/image_packs.h"
#include "graphics/picture_files.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/clipboard.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

namespace {

using vn::test::AnswerModal;
using vn::test::ExitName;
using vn::test::StreamBytes;
using vn::test::TDialogExit;

// The loop with both dialogs scripted: what each turn sees and does.
struct Script {
  // Each list holds the results for one dialog in the order of its turns, and its length must
  // match the turns the loop is expected to take.
  Script(std::vector<int> Background, std::vector<TModalResult> Adjustment)
      : backgroundResults(std::move(Background)), adjustmentResults(std::move(Adjustment)) {}
  // The order of entries is the order in which the loop opened the dialogs, so a single comparison
  // checks both the choice of dialog and the number of turns.
  std::vector<std::string> turns;  // "B<tab>" for the background dialog, "A" for the adjustment one
  std::vector<int> backgroundResults;
  std::vector<TModalResult> adjustmentResults;
  std::function<void(TLOBackImage*)> backgroundStep, adjustmentStep;
  // The callbacks capture this and use up the result lists, so the Script must outlive the
  // EditBackground call and serves one run only.
  TBackgroundDialogs Dialogs() {
    return {[this](TLOBackImage* Copy, bool) {
              // The tab is read when the turn starts, so the entry shows what the loop selected
              // before opening the dialog: "B5" means that BackgroundTab was already 5.
              turns.push_back("B" + std::to_string(BackgroundRunState().BackgroundTab));
              // The step runs whatever the result will be, so a turn that ends in brCancelled or
              // brAdjust has still changed the copy.
              if (backgroundStep) backgroundStep(Copy);
              // front() needs a non-empty list. A turn too many would read past the script, so the
              // expected number of turns must be exact.
              const int r = backgroundResults.front();
              backgroundResults.erase(backgroundResults.begin());
              return r;
            },
            [this](TLOBackImage* Copy, bool) {
              turns.push_back("A");
              // Only OK hands the adjusted background back.
              const TModalResult r = adjustmentResults.front();
              adjustmentResults.erase(adjustmentResults.begin());
              // With a result other than mrOk the step is skipped and the copy stays as the loop
              // passed it in.
              if (r == mrOk && adjustmentStep) adjustmentStep(Copy);
              return r;
            }};
  }
};

using BackgroundLoop = BackgroundTest;

// Each block sets StartInAdjustment itself, because an earlier run may have changed it. A script
// lists results just for the dialog that is expected to open.
TEST_F(BackgroundLoop, WhichDialogOpensFirst) {
  // A new background opens the background dialog whatever was used last.
  {
    TLOBackImage fresh;
    // Set against the expected outcome: the flag asks for the adjustment dialog, and a new
    // background must still open the other one, on tab 0.
    BackgroundRunState().StartInAdjustment = true;
    Script s({brCancelled}, {});
    bool cancelled = false;
    EditBackground(&fresh, cancelled, s.Dialogs());
    EXPECT_EQ(s.turns, std::vector<std::string>{"B0"});
    EXPECT_TRUE(cancelled);
  }
  // A picture whose file is gone (or that names none) opens in the adjustment dialog.
  for (const char* id : {"", "/nowhere/gone.bmp"}) {
    SCOPED_TRACE(id);
    BackgroundRunState().StartInAdjustment = false;
    MakePictureBackground();
    back->FillColor().ImageData().Picture().SetImageID(id);
    // No background results are given: cancelling the adjustment dialog must end the loop without
    // a background turn.
    Script s({}, {mrCancel});
    bool cancelled = false;
    EditBackground(back, cancelled, s.Dialogs());
    EXPECT_EQ(s.turns, std::vector<std::string>{"A"});
  }
  // A picture of the collection is found: the start flag stays as it was.
  BackgroundRunState().StartInAdjustment = false;
  MakePictureBackground();
  {
    Script s({brCancelled}, {});
    bool cancelled = false;
    EditBackground(back, cancelled, s.Dialogs());
    EXPECT_EQ(s.turns, std::vector<std::string>{"B0"});
  }
  // A solid or gradation background last adjusted opens on "単色" or "グラデーション".
  for (auto [kind, tab] : {std::pair{cskSolid, "B6"}, std::pair{cskGradation, "B5"}}) {
    // The object still holds the picture from above; changing the kind alone is enough to steer
    // the loop to the tab of that kind.
    back->FillColor().SetKind(kind);
    BackgroundRunState().StartInAdjustment = true;
    Script s({brCancelled}, {});
    bool cancelled = false;
    EditBackground(back, cancelled, s.Dialogs());
    EXPECT_EQ(s.turns, std::vector<std::string>{tab});
  }
}

TEST_F(BackgroundLoop, ReselectDropsTheAdjustmentsAndOnlyAConfirmedChangeIsOneStep) {
  const AnsiString before = StreamBytes(back);
  // The 6 stands for neither OK nor Cancel here; the loop answers it with another background turn.
  // That makes three turns: background, adjustment, background.
  Script s({brAdjust, brConfirmed}, {TModalResult(6)});
  // The step adds to the current width instead of setting it, so the final value counts the
  // background turns that survived: 0 + 10 + 10 = 20. Had the second turn started from a fresh
  // copy, it would be 10.
  s.backgroundStep = [](TLOBackImage* Copy) { Copy->SetFrameWidth(Copy->FrameWidth() + 10); };
  s.adjustmentStep = [](TLOBackImage* Copy) { Copy->SetBackBlendRatio(7); };
  // Starts as true so that the later check proves EditBackground wrote the flag.
  bool cancelled = true;
  EXPECT_TRUE(EditBackground(back, cancelled, s.Dialogs()));
  EXPECT_EQ(s.turns, (std::vector<std::string>{"B0", "A", "B0"}));
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(back->FrameWidth(), 20);  // both background turns; nothing of the adjustment
  EXPECT_EQ(back->BackBlendRatio(), 100);
  ASSERT_EQ(UndoCount(), 1);
  EXPECT_EQ(UndoName(), "設定変更"_sj);
  UndoLast();
  EXPECT_EQ(StreamBytes(back), before);

  // Confirmed in the adjustment dialog: its result counts.
  ClearUndo();
  // After mrOk the loop ends without returning to the background dialog, so one result per dialog
  // is enough.
  Script a({brAdjust}, {mrOk});
  a.adjustmentStep = [](TLOBackImage* Copy) { Copy->SetBackBlendRatio(7); };
  EditBackground(back, cancelled, a.Dialogs());
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(back->BackBlendRatio(), 7);
  EXPECT_EQ(UndoCount(), 1);

  // Confirmed without a change, or cancelled after one: no step, not a byte changed.
  ClearUndo();
  // Taken after the confirmed adjustment, so the reference state already contains the ratio of 7.
  const AnsiString now = StreamBytes(back);
  Script same({brConfirmed}, {});
  EditBackground(back, cancelled, same.Dialogs());
  EXPECT_FALSE(cancelled);
  Script cancel({brAdjust}, {mrCancel});
  // The width of 99 is set in a background turn that moved on to the adjustment dialog; cancelling
  // there must discard that earlier turn as well.
  cancel.backgroundStep = [](TLOBackImage* Copy) { Copy->SetFrameWidth(99); };
  EditBackground(back, cancelled, cancel.Dialogs());
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(StreamBytes(back), now);
  EXPECT_EQ(UndoCount(), 0);
}

class BackgroundDialog : public BackgroundTest {
 protected:
  // Edits the background through the designer list, Step running in the dialog.
  bool Edit(TDialogExit How, std::function<void(TfrmBackGround2002*)> Step) {
    // The answer has to be registered before EditObject, which does not return until the modal
    // dialog is closed. The ASSERT inside the lambda leaves only the lambda, so Step is not run on
    // a form of another type.
    AnswerModal(How, [Step](TCustomForm* f) {
      auto* d = dynamic_cast<TfrmBackGround2002*>(f);
      ASSERT_TRUE(d);
      Step(d);
      d->actOK->Update();  // as the idle turn before the click would
    });
    return DODesignerList().EditObject(back);
  }
  // Selects the tab and then calls the change handler directly, so the page is switched before the
  // next statement of the step uses it.
  static void Choose(TfrmBackGround2002* d, int Page) {
    d->TabbedPanel1->SetTabIndex(Page);
    d->TabbedPanel1Change();
  }
};

TEST_F(BackgroundDialog, APictureOfTheCollectionStartsInTheFacesDirectionAndTakesTheTileFlag) {
  ASSERT_TRUE(Edit(TDialogExit::Ok, [this](TfrmBackGround2002* d) {
    TfrmBackImageBrowser* b = d->BackImageBrowser;
    b->FirstPaint();
    EXPECT_EQ(b->cmbGenre->Text(), "横向き"_sj);
    EXPECT_EQ(b->cmbSubGenre->Text(), "花"_sj);
    EXPECT_FALSE(b->pnlImageID->Visible());  // this folder has no IDs
    EXPECT_FALSE(d->ApplyEnabled());
    // Index 1 is the second file of the folder, BH02.bmp. The tile flag comes from the trailing 1
    // of this sub-genre's line in the fixture's BackGrnd.dat.
    b->ImageBrowser->SetSelectedIndex(1);
    EXPECT_EQ(b->GetSelectedFile(), Collection("Yoko/Hana/BH02.bmp"));
    EXPECT_TRUE(b->IsTiled());
  }));
  TColorSpec& fill = back->FillColor();
  EXPECT_EQ(fill.GetKind(), cskBitmap);
  EXPECT_EQ(fill.ImageData().Picture().ImageID(), Collection("Yoko/Hana/BH02.bmp"));
  EXPECT_TRUE(fill.Tile());
  // The crop has the face's proportions (91:55), centred in the 40 x 30 picture.
  EXPECT_EQ(fill.ImageData().ClipFilter().ClipRect(), (TRect{0, 3, 40, 27}));
  EXPECT_EQ(UndoCount(), 1);

  // Opened again, the collection shows that picture; a sub-genre without tiling turns it off.
  ASSERT_TRUE(Edit(TDialogExit::Ok, [this](TfrmBackGround2002* d) {
    TfrmBackImageBrowser* b = d->BackImageBrowser;
    EXPECT_EQ(d->Page(), int(bpIllust));
    EXPECT_EQ(b->GetSelectedFile(), Collection("Yoko/Hana/BH02.bmp"));
    // The second sub-genre ends in 0 in BackGrnd.dat, hence no tiling, and its folder is listed in
    // BackGrnd.ids, so the ID panel appears and BS01 is captioned YS01.
    b->cmbSubGenre->SetItemIndex(1);
    b->cmbSubGenreChange();
    EXPECT_TRUE(b->pnlImageID->Visible());
    EXPECT_EQ(b->ImageBrowser->ListView1->Items(0)->Caption(), "YS01");
    b->ImageBrowser->SetSelectedIndex(0);
  }));
  EXPECT_FALSE(back->FillColor().Tile());
}

// The dialog is built directly and never shown modally, so the handlers are called by hand.
TEST_F(BackgroundDialog, TheIDSearchFindsAPictureOrSaysItDoesNot) {
  TfrmBackGround2002 d(nullptr);
  d.LoadFrom(back, false);
  TfrmBackImageBrowser* b = d.BackImageBrowser;
  b->FirstPaint();
  // Three characters leave the search button off and four turn it on. The lower-case "ys02" then
  // finds YS02, so the search ignores case.
  b->edtImageID->SetText("ys0");
  EXPECT_FALSE(b->btnImageID->Enabled());
  b->edtImageID->SetText("ys02");
  EXPECT_TRUE(b->btnImageID->Enabled());
  b->btnImageIDClick();
  EXPECT_EQ(b->GetSelectedFile(), Collection("Yoko/Sora/BS02.bmp"));
  // The hit lies in another sub-genre than the one shown at the start, so the search must also
  // switch the combo box to index 1.
  EXPECT_EQ(b->cmbSubGenre->ItemIndex(), 1);
  b->edtImageID->SetText("ZZ99");
  b->btnImageIDClick();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "「ZZ99」は見つかりませんでした"_sj);
  // A portrait face starts in "縦"; a genre named by nobody falls back to "*".
  TFaceInfo tall;
  // Taller than wide, unlike the fixture's 910 x 550 face; the proportions alone select the genre.
  tall.SetRect(TRect{0, 0, 550, 910});
  back->SetFaceInfo(&tall);
  TfrmBackGround2002 d2(nullptr);
  d2.LoadFrom(back, true);
  EXPECT_EQ(d2.BackImageBrowser->cmbGenre->Text(), "縦向き"_sj);
  d2.BackImageBrowser->SelectGenreByName("斜め"_sj);
  EXPECT_EQ(d2.BackImageBrowser->cmbGenre->Text(), "CD・丸型"_sj);
  // The round genre has a single Genre folder and no SubGenre entries, which leaves nothing to
  // choose.
  EXPECT_FALSE(d2.BackImageBrowser->cmbSubGenre->Enabled());
}

TEST_F(BackgroundDialog, AMissingCollectionShowsTheWarningAndKeepsOKOff) {
  // The index must be gone before the dialog is built and loaded; the pictures themselves stay in
  // place.
  std::filesystem::remove(data / "BackGrnd" / "BackGrnd.dat");
  TfrmBackGround2002 d(nullptr);
  d.LoadFrom(back, true);
  d.BackImageBrowser->FirstPaint();
  EXPECT_TRUE(d.BackImageBrowser->pnlWarning->Visible());
  EXPECT_FALSE(d.ApplyEnabled());
  d.actOK->Update();
  EXPECT_FALSE(d.actOK->Enabled());
}

TEST_F(BackgroundDialog, AFileTheClipboardAColourAGradationAndTheFrameBand) {
  // The path leads out of the collection's folder, so on reopening the picture can be shown by the
  // file page and not by the collection page.
  const std::string file = PutBitmap("../../mine/photo.bmp", 90, 30, 0x123456);
  ASSERT_TRUE(Edit(TDialogExit::Ok, [&](TfrmBackGround2002* d) {
    Choose(d, bpFile);
    d->FileBrowser->ShowFile(file);
    d->FileBrowser->FirstShow();
    ASSERT_TRUE(d->FileBrowser->HasSelection());
  }));
  EXPECT_EQ(back->FillColor().ImageData().Picture().ImageID(), file);
  EXPECT_FALSE(back->FillColor().Tile());
  // Opened again, the file page shows it.
  ASSERT_TRUE(Edit(TDialogExit::Ok, [&, this](TfrmBackGround2002* d) {
    EXPECT_EQ(d->Page(), int(bpFile));
    d->FileBrowser->FirstShow();
    EXPECT_EQ(d->FileBrowser->GetSelectedFileName(), file);
    // The clipboard page takes a picture put there.
    std::ifstream in(Collection("Maru/MR01.bmp"), std::ios::binary);
    const std::string bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A clipboard DIB is a BMP without its 14-byte file header, so the text handed over starts at
    // the info header.
    Clipboard()->SetAsBytes(CF_DIB_FORMAT, bmp.substr(14));
    d->ClipboardChanged();
    Choose(d, bpClipboard);
    EXPECT_TRUE(d->ApplyEnabled());
  }));
  Clipboard()->Clear();
  // A width of 40 tells the clipboard picture (40 x 40) from the 90 x 30 photo of the previous
  // step.
  EXPECT_EQ(back->FillColor().ImageData().Picture().Width(), 40);
  // The crop keeps the face's 91:55 at full width: 40 * 55 / 91 is about 24, and (40 - 24) / 2
  // leaves 8 above and below, so it runs from 8 to 32. In the 40 x 30 picture of the collection
  // test the same height leaves 3.
  EXPECT_EQ(back->FillColor().ImageData().ClipFilter().ClipRect(), (TRect{0, 8, 40, 32}));

  ASSERT_TRUE(Edit(TDialogExit::Ok, [](TfrmBackGround2002* d) {
    Choose(d, bpColor);
    // The picture goes at once, on the copy.
    EXPECT_TRUE(d->Copy()->FillColor().ImageData().IsEmpty());
    d->GridColorChosen(TColor(0x0000FF));
    // Switches the target of the colour grid: the colour chosen before goes to the fill, the one
    // chosen after to the frame band. The width field is usable once the frame is selected.
    d->rbFrame->SetChecked(true);
    EXPECT_TRUE(d->seFrameWidth->Enabled());
    d->seFrameWidth->SetValue(35);
    d->GridColorChosen(TColor(0xFF0000));
  }));
  EXPECT_EQ(back->FillColor().GetKind(), cskSolid);
  EXPECT_EQ(back->FillColor().Color(), TColor(0x0000FF));
  EXPECT_EQ(back->FrameColor().GetKind(), cskSolid);
  EXPECT_EQ(back->FrameColor().Color(), TColor(0xFF0000));
  EXPECT_EQ(back->FrameWidth(), 35);

  // The frame band stays chosen for the run; a gradation goes into it.
  ASSERT_TRUE(Edit(TDialogExit::Ok, [](TfrmBackGround2002* d) {
    EXPECT_TRUE(d->rbFrame->Checked());
    EXPECT_EQ(d->Page(), int(bpColor));
    Choose(d, bpGradation);
    d->GradationSelector->Gradation->SetColorCount(3);
  }));
  EXPECT_EQ(back->FrameColor().GetKind(), cskGradation);
  EXPECT_EQ(back->FrameColor().GetGradColNum(), 3);
  // The fill must keep its solid kind, which shows that the gradation page wrote to the frame band
  // alone.
  EXPECT_EQ(back->FillColor().GetKind(), cskSolid);
}

TEST_F(BackgroundDialog, ClearLeavesABlankBackground) {
  MakePictureBackground();
  back->SetFrameWidth(30);
  // The script answers Cancel, yet Edit must return true: the click on the clear button has
  // already decided the outcome, and the clearing counts as one undo step.
  ASSERT_TRUE(Edit(TDialogExit::Cancel, [](TfrmBackGround2002* d) { d->btnClear->Click(); }));
  EXPECT_TRUE(IsBlankBackground(back));
  EXPECT_TRUE(back->FillColor().ImageData().IsEmpty());
  EXPECT_EQ(UndoCount(), 1);
}

TEST_F(BackgroundDialog, EveryWayOutButOKLeavesTheObjectAsItWas) {
  MakePictureBackground();
  const AnsiString before = StreamBytes(back);
  for (TDialogExit how : {TDialogExit::Cancel, TDialogExit::Escape, TDialogExit::CloseBox}) {
    EXPECT_FALSE(Edit(how, [](TfrmBackGround2002* d) {
      // Makes real changes on the copy first; without them an exit that wrongly applied the copy
      // would go unnoticed.
      Choose(d, bpColor);
      d->GridColorChosen(TColor(0x00FF00));
      d->seFrameWidth->SetValue(100);
    })) << ExitName(how);
    EXPECT_EQ(StreamBytes(back), before) << ExitName(how);
  }
  EXPECT_EQ(UndoCount(), 0);
}

TEST_F(BackgroundDialog, WithoutAScannerLayerTheButtonSaysSo) {
  // The hooks are global, so they are saved here and put back before the first assertion, since a
  // failing ASSERT would leave the test early and keep them empty for later tests.
  const TAcquisitionHooks installed = AcquisitionHooks();
  SetAcquisitionHooks({});
  TfrmBackGround2002 d(nullptr);
  d.LoadFrom(back, true);
  d.btnTwainClick();
  SetAcquisitionHooks(installed);
  // The message may arrive through either of two recorders; the sum demands exactly one message in
  // total and makes the index 0 below valid.
  ASSERT_EQ(Messages.size() + shown.size(), 1u);
  const AnsiString text = shown.empty() ? Messages[0].Msg : shown[0];
  EXPECT_EQ(text, "TWAINドライバが見つかりません"_sj);
}

using BackgroundDialogPictures = BackgroundTest;

TEST_F(BackgroundDialogPictures, TheCollectionAndTheColourPage) {
  TfrmBackGround2002 d(nullptr);
  d.LoadFrom(back, true);
  d.Show();
  d.BackImageBrowser->FirstPaint();
  d.BackImageBrowser->ImageBrowser->SetSelectedIndex(0);
  // Thumbnails may still be loading after the selection, so the picture is taken only once they
  // are there.
  ASSERT_TRUE(WaitForThumbnails(d.BackImageBrowser->ImageBrowser));
  vn::test::SaveDialogPicture(d.Handle(), "background_collection");
  d.ShowPage(bpColor);
  d.PageChanged();
  d.GridColorChosen(TColor(0x80C0FF));
  vn::test::SaveDialogPicture(d.Handle(), "background_colour");
  d.Hide();
}

}  // namespace
