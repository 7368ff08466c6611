// The print dialog's choices, the sheets a merge needs, and the preview's
// pages against the PDF the same choices print.
#include <gtest/gtest.h>

#include "label/label_positions.h"
#include "layout/profiles/profile_db.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/bars.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"
#include "base/controls/spin_edit_control.h"
#include "printing/print_dialog.h"
#include "printing/print_fixture.h"
#include "printing/print_merge.h"
#include "printing/print_preview.h"
#include "printing/print_progress.h"
#include "platform/printing/setup_dialog.h"
#include "support/widget_test.h"

namespace {

using namespace vn::test;

// Without perSheet the labels run on from sheet to sheet, so the count is profiles times labels
// over positions, rounded up: 5 x 3 = 15 on ten needs 2. With perSheet it is profiles times
// sheets, 4 x 2 = 8. No profiles or no positions must give 0, not a division by zero.
TEST(PrintDialog, NeededSheets) {
  struct Case {
    bool perSheet;
    int profiles, sheets, labels, positions, want;
  };
  const Case cases[] = {
      {false, 5, 1, 2, 10, 1},  // profiles 3 to 7, two labels each, ten positions
      {false, 5, 1, 3, 10, 2},  {true, 4, 2, 1, 10, 8},
      {false, 0, 1, 1, 10, 0},  {false, 3, 1, 1, 0, 0},  // no position counts yet
      {false, 11, 1, 1, 10, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NeededSheets(c.perSheet, c.profiles, c.sheets, c.labels, c.positions), c.want)
        << c.profiles << " x " << c.labels << " on " << c.positions;
}

// The members are built in this order and destroyed in reverse, so the frame with its settings and
// message handler is there before the database and document and outlives them. PrintPaperChoices
// is one object for the whole program, so SetUp resets it to keep the choices of one test out of
// the next.
class PrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    PrintPaperChoices() = TPrintPaperChoices();
    dir = TestFolder("vn-dialog-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    db.SetFileName((dir / "profiles.db").string());
    db.Open();
    doc = CardDocument(false);
  }
  // Appends n blank records of 56 values each; the first marked of them get an asterisk in value
  // 0, which is what makes cbOnlySelect available in the dialog.
  void AddProfiles(int n, int marked) {
    for (int i = 0; i < n; ++i) {
      TProfileInfo2 r;
      for (int f = 0; f < 56; ++f) r.GetValues().Add("");
      if (i < marked) r.SetValue(0, "*");
      db.Write(db.GetCount(), r);
    }
  }
  ScopedAppFrame frame;
  std::filesystem::path dir;
  TProfileDB2 db;
  std::unique_ptr<TLabelData> doc;
};

TEST_F(PrintDialogTest, TheFirstOpeningShowsOneSheetOfTheShownProfile) {
  TfrmPrintPaper form(nullptr, doc.get(), &db);
  form.SetPaper(doc->GetPaperInfo());
  EXPECT_EQ(form.Caption(), "ラベルシートの印刷"_sj);
  EXPECT_TRUE(form.rbProfileFix->Checked());
  EXPECT_TRUE(form.rbAllLabel->Checked());
  EXPECT_EQ(form.spnCount->Spin().Value(), 1);
  EXPECT_FALSE(form.cbFrame->Checked());
  EXPECT_EQ(form.spnTopMargin->Spin().Value(), 0);
  EXPECT_FALSE(form.PaperSite1->Enabled());
  EXPECT_TRUE(form.PaperSite1->FaceChecked(9)) << "every face shows checked";
  EXPECT_FALSE(form.cbOnlySelect->Enabled()) << "no profile is marked";
  form.Show();
  // The picture is taken before the buttons are switched, so the first one shows the opening state
  // and the second the merge with selected labels.
  for (const char* shot : {"print-dialog", "print-dialog-merge"}) {
    Settle();
    const QImage picture = Grab(form.Handle());
    SavePicture(picture, std::string(shot) + (picture.devicePixelRatio() > 1.5 ? "@2x" : ""));
    form.rbProfileInsertion->SetChecked(true);
    form.rbSelLabel->SetChecked(true);
  }
  form.Hide();
}

TEST_F(PrintDialogTest, TheProgressPopupAndThePrinterSetup) {
  TfrmPrinting printing(nullptr);
  printing.ProgressBar1->SetPosition(30);
  printing.Show();
  Settle();
  EXPECT_GT(printing.Image1->Picture()->Width(), 0) << "the PRINTING picture is missing";
  EXPECT_LE(printing.ProgressBar1->Left() + printing.ProgressBar1->Width(), printing.ClientWidth());
  EXPECT_LE(printing.ProgressBar1->Top() + printing.ProgressBar1->Height(), printing.ClientHeight());
  QImage picture = Grab(printing.Handle());
  const std::string scale = picture.devicePixelRatio() > 1.5 ? "@2x" : "";
  SavePicture(picture, "printing-progress" + scale);
  printing.Hide();

  vn::printing::TPrinterSetup setup;
  ASSERT_FALSE(setup.Printers().empty()) << "the PDF printer is always there";
  std::unique_ptr<TForm> form = vn::printing::CreatePrinterSetupForm(setup);
  EXPECT_EQ(form->Caption(), "プリンタの設定"_sj);
  auto* list = dynamic_cast<TComboBox*>(form->FindComponent("cmbPrinter"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Items()->Count(), int(setup.Printers().size()));
  form->Show();
  SavePicture(Grab(form->Handle()), "printer-setup" + scale);
  form->Hide();
}

TEST_F(PrintDialogTest, AtTwiceTheSize) {
  // Qt reads the scale factor when the application starts, so the larger pictures need a second
  // process. That process has the variable set and would stop here, which rules out endless
  // restarts.
  if (std::getenv("QT_SCALE_FACTOR")) GTEST_SKIP() << "this process is the scaled one";
  // The link is resolved here because inside the shell started below /proc/self would name another
  // process.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string cmd =
      "QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=offscreen '" + self +
      "' --gtest_filter='PrintDialogTest.TheFirst*:PrintDialogTest.TheProgress*:PrintPreviewTest.OnePage*' "
      ">/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(PrintDialogTest, ChoicesFillTheSpecAndLastTheRun) {
  AddProfiles(12, 3);
  {
    TfrmPrintPaper form(nullptr, doc.get(), &db);
    form.SetPaper(doc->GetPaperInfo());
    EXPECT_TRUE(form.cbOnlySelect->Enabled());
    EXPECT_EQ(form.lblProfileCount->Caption(), "印刷するプロフィール(1～12件)"_sj);
    form.rbSelLabel->SetChecked(true);
    form.PaperSite1->SetFaceChecked(2, true);
    form.rbProfileInsertion->SetChecked(true);
    form.rbNextLabel->SetChecked(true);
    form.spnLabelCount->Spin().SetValue(2);
    form.spnPrtProfileStart->Spin().SetValue(3);
    form.spnPrtProfileEnd->Spin().SetValue(7);
    form.cbCutLine->SetChecked(true);
    form.btnTonboCross->SetDown(true);
    form.spnLeftMargin->Spin().SetValue(15);
    // Profiles 3 to 7 are five, at two labels each ten labels, as many as the sheet has positions;
    // hence one sheet.
    EXPECT_EQ(form.lblNeedCount->Caption(), "必要な用紙数：1枚"_sj);
    // The end below the start takes the start with it.
    form.spnPrtProfileEnd->Spin().SetValue(2);
    EXPECT_EQ(form.spnPrtProfileStart->Spin().Value(), 2);
    // The end is raised first, so that a start of 3 does not meet an end of 2.
    form.spnPrtProfileEnd->Spin().SetValue(7);
    form.spnPrtProfileStart->Spin().SetValue(3);
    ASSERT_TRUE(form.Confirm(true));
    EXPECT_EQ(frame.Shown.back().substr(0, 16), AnsiString("印刷を開始します"_sj).substr(0, 16));
  }
  TPrintSpec spec;
  // The form is gone by now, so the spec can only come from what Confirm stored in
  // PrintPaperChoices.
  FillPrintSpec(spec);
  EXPECT_FALSE(spec.AllLabels);
  // Label 0 was not checked by this test: choosing rbSelLabel checks it when no face is.
  EXPECT_TRUE(spec.IsLabelPrinted(0));
  EXPECT_TRUE(spec.IsLabelPrinted(2));
  EXPECT_FALSE(spec.IsLabelPrinted(1));
  EXPECT_EQ(spec.CutLine, 3);
  EXPECT_EQ(spec.Offset.X, 15);
  EXPECT_FALSE(spec.FixedProfile);
  EXPECT_FALSE(spec.ProfilePerSheet);
  EXPECT_EQ(spec.LabelsPerProfile, 2);
  EXPECT_EQ(spec.ProfileStart, 3);
  EXPECT_EQ(spec.ProfileEnd, 7);
  // Opened again, the dialog shows what was confirmed, the cut line too.
  TfrmPrintPaper again(nullptr, doc.get(), &db);
  again.SetPaper(doc->GetPaperInfo());
  EXPECT_TRUE(again.rbProfileInsertion->Checked());
  EXPECT_TRUE(again.cbCutLine->Checked());
  EXPECT_TRUE(again.btnTonboCross->Down());
  EXPECT_TRUE(again.PaperSite1->FaceChecked(2));
}

TEST_F(PrintDialogTest, ASelectionOnTheFrontShowsBehindItOnTheBack) {
  doc->SetCurrentSheetNo(1);
  doc->SetPaperInfo(CardPaper().get());
  const int behind = OtherSideLabelIndex(0, doc->GetPaperInfo(), *doc);
  // Were the label behind label 0 also number 0, the two checks at the end would contradict each
  // other.
  ASSERT_NE(behind, 0);
  doc->SetCurrentSheetNo(0);
  {
    TfrmPrintPaper front(nullptr, doc.get(), &db);
    front.SetPaper(doc->GetPaperInfo());
    front.rbSelLabel->SetChecked(true);
    ASSERT_TRUE(front.PaperSite1->FaceChecked(0)) << "face 0 is checked when none is";
    // Confirming stores the front's selection, which the back's dialog picks up when it is opened.
    ASSERT_TRUE(front.Confirm(false));
  }
  doc->SetCurrentSheetNo(1);
  TfrmPrintPaper back(nullptr, doc.get(), &db);
  back.SetFrontSide(false);
  back.SetPaper(doc->GetPaperInfo());
  EXPECT_TRUE(back.PaperSite1->FaceChecked(behind));
  EXPECT_FALSE(back.PaperSite1->FaceChecked(0));
}

TEST_F(PrintDialogTest, ConfirmingRefusesWhatCannotPrint) {
  TfrmPrintPaper form(nullptr, doc.get(), &db);
  form.SetPaper(doc->GetPaperInfo());
  form.rbSelLabel->SetChecked(true);
  // Takes away the check face 0 got by itself, so that no label is left to print.
  form.PaperSite1->SetFaceChecked(0, false);
  EXPECT_FALSE(form.Confirm(false));
  EXPECT_EQ(frame.Shown.back(), "印刷するラベルを指定してください"_sj);
  form.PaperSite1->SetFaceChecked(0, true);
  // A merge without any record would print the document's own profile.
  form.rbProfileInsertion->SetChecked(true);
  EXPECT_FALSE(form.Confirm(false));
  EXPECT_EQ(frame.Shown.back(), "印刷するプロフィールを正しく指定してください"_sj);
  // Cancel on the paper question keeps the dialog open.
  form.rbProfileFix->SetChecked(true);
  frame.Answer = mrCancel;
  EXPECT_FALSE(form.Confirm(true));
  frame.Answer = mrOk;
  EXPECT_TRUE(form.Confirm(true));
}

class PrintPreviewTest : public PrintDialogTest {};

TEST_F(PrintPreviewTest, OnePageDisablesBothPageButtons) {
  // The choices are written directly instead of through the dialog, and before the preview is
  // built, which takes its spec from them.
  PrintPaperChoices().Frame = true;
  PrintPaperChoices().CutLineOn = true;
  PrintPaperChoices().CutLineKind = 2;
  doc = CardDocument(true);
  // Nothing is printed into this path; the scope makes the PDF printer the application's, so the
  // page does not hang on the printers of the machine.
  PdfPrintScope printers((dir / "unused.pdf").string());
  TfrmPrintPreview preview(nullptr, doc.get(), nullptr);
  preview.SetPaper(doc->GetPaperInfo());
  EXPECT_FALSE(preview.actPrev->Enabled());
  EXPECT_FALSE(preview.actNext->Enabled());
  EXPECT_EQ(preview.StatusBar1->Panels(0)->Text(), "1/1ページ"_sj);
  // FillNextFace does one step a call and returns false once no face is left, so the picture is
  // not taken half filled.
  while (preview.FillNextFace()) {
  }
  preview.Show();
  Settle();
  const QImage picture = Grab(preview.Handle());
  SavePicture(picture, picture.devicePixelRatio() > 1.5 ? "print-preview@2x" : "print-preview");
}

// The preview shows the pages the job makes: the same count, and objects
// in exactly the faces where the PDF has labels, shifted by the offset.
TEST_F(PrintPreviewTest, PagesAndLabelsMatchThePdf) {
  WriteSettingInteger("Banding", 1);
  TPrintPaperChoices& c = PrintPaperChoices();
  c.FixedProfile = false;
  c.PerSheet = false;
  c.LabelsPerProfile = 1;
  c.ProfileStart = 1;
  // Profiles 1 to 13 at one label each make 13 labels on ten positions: ten on the first page,
  // three on the second, so both filled and empty faces are compared.
  c.ProfileEnd = 13;
  c.PageCount = 2;
  c.LeftOffset = 50;
  const std::string out = (dir / "preview.pdf").string();
  PdfPrintScope printers(out);
  TPrintSpec spec;
  FillPrintSpec(spec);
  {
    // The site goes out of scope before the PDF is read, so the job is over by then.
    TPrintSite site(doc.get(), &spec, nullptr);
    site.Print();
  }
  TfrmPrintPreview preview(nullptr, doc.get(), nullptr);
  preview.SetPaper(doc->GetPaperInfo());
  ASSERT_EQ(PdfPageCount(out), preview.Spec().PageCount);
  for (int page = 0; page < preview.Spec().PageCount; ++page) {
    preview.ShowPage(page);
    while (preview.FillNextFace()) {
    }
    // PDF pages count from 1, the preview's from 0. At 254 dpi a pixel is 0.1 mm, the document's
    // unit, so MarkerBox needs no scaling.
    const QImage pdf = RenderPdfPage(out, page + 1, 254);
    for (int j = 0; j < 10; ++j) {
      auto* face = dynamic_cast<TLOPreviewFace*>(GetFaceObject(preview.PaperSite1, j));
      ASSERT_TRUE(face);
      // Both sides are truth values: a preview face has objects exactly when the PDF shows the
      // marker at the shifted place.
      EXPECT_EQ(face->Objects().Count() > 0, !MarkerBox(pdf, j, spec.Offset).isEmpty()) << page << "/" << j;
      // The face lies where the PDF's label lies.
      TRect bleed;
      face->FaceInfo().GetBleedRect(bleed);
      // The 50 is LeftOffset: face 1 starts at 140 + 910 + 50 = 1100.
      EXPECT_EQ(bleed.Left, CardCorner(j).X + 50);
    }
  }
  EXPECT_TRUE(preview.actPrev->Enabled());
  EXPECT_FALSE(preview.actNext->Enabled());
  EXPECT_EQ(preview.StatusBar1->Panels(0)->Text(), "2/2ページ"_sj);
}

}  // namespace
