// The main window's paper choice: the selection dialog over the open
// document, and the chosen paper given to both sides of it.
#include "editor/paper_commands.h"
#include "editor_fixture.h"
#include "label/document.h"
#include "paper/papers.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/views.h"
#include "printing/paper_select_dialog.h"

namespace vn::test {
namespace {

// Two routes to a new paper are driven over the document that Start() opens: ApplyPaper called
// directly, and the actSelectPaper action with its modal dialog. For the second, WhenModal
// receives the dialog's answers before Execute() is called. Papers are compared by name, and each
// test selects a sheet before reading that sheet's paper.
class PaperCommands : public EditorTest {
 protected:
  // ADD_FAILURE records the failure without returning, because an ASSERT macro cannot be used in a
  // function that returns a value. Callers must therefore check for null.
  static TfrmPaperSelect* Dialog() {
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (auto* d = dynamic_cast<TfrmPaperSelect*>(Screen->Forms(i)); d && d->Visible()) return d;
    ADD_FAILURE() << "no paper dialog";
    return nullptr;
  }
  // A card paper of the database other than the document's.
  int OtherPaper(TfrmMain& main) {
    TPapersV2& db = *dataMain->Papers();
    const TPaperInfo* now = main.LabelData()->GetPaperInfo();
    for (int i = 0; i < db.GetCount(); ++i)
      if (db.GetPaper(i)->PaperName() != now->PaperName() && db.GetPaper(i)->GroupName() == "名刺"_sj) return i;
    // The tests assert that the index is not negative before using it, so a database without a
    // second card paper stops them early.
    return -1;
  }
};

TEST_F(PaperCommands, ApplyPaperGivesBothSidesThePaper) {
  TfrmMain& main = Start();
  const int k = OtherPaper(main);
  ASSERT_GE(k, 0);
  // The clone takes the landscape setting, so the database's own entry is not altered.
  auto paper = vn::paper::ClonePaper(*dataMain->Papers()->GetPaper(k));
  paper->SetLandscape(true);
  TLabelData* doc = main.LabelData();
  // Starting from label 3 makes the return to label 0 visible.
  doc->SetCurrentLabelNo(3);
  // Kept only to compare addresses; it must not be dereferenced after ApplyPaper.
  const THostedView* before = main.HostedView();
  ApplyPaper(main, paper.get(), nullptr, nullptr, nullptr, true);
  EXPECT_EQ(doc->CurrentSheetNo(), 0);
  EXPECT_EQ(doc->CurrentLabelNo(), 0);
  EXPECT_EQ(doc->GetPaperInfo()->PaperName(), paper->PaperName());
  EXPECT_TRUE(doc->SeparatelyDesign());
  doc->SetCurrentSheetNo(1);
  EXPECT_EQ(doc->GetPaperInfo()->GetFaceCount(), paper->GetFaceCount());
  EXPECT_TRUE(doc->GetPaperInfo()->Landscape()) << "the other side lies the same way";
  EXPECT_TRUE(doc->SeparatelyDesign());
  doc->SetCurrentSheetNo(0);
  EXPECT_NE(main.HostedView(), before) << "the view is built again";
}

TEST_F(PaperCommands, ThePaperCommandChoosesFromTheDatabase) {
  TfrmMain& main = Start();
  const int k = OtherPaper(main);
  ASSERT_GE(k, 0);
  const AnsiString name = dataMain->Papers()->GetPaper(k)->PaperName();
  TLabelData* doc = main.LabelData();
  const AnsiString before = doc->GetPaperInfo()->PaperName();
  // Starting on the back shows both outcomes: cancelling stays on sheet 1, while accepting a paper
  // goes to sheet 0.
  doc->SetCurrentSheetNo(1);

  // Cancel changes nothing.
  WhenModal([&] {
    TfrmPaperSelect* d = Dialog();
    if (!d) return;
    EXPECT_EQ(d->ListView1->Selected()->Caption(), before) << "the front side's paper";
    d->btnCancel->Click();
  });
  main.FindAction("actSelectPaper")->Execute();
  EXPECT_EQ(doc->CurrentSheetNo(), 1);
  doc->SetCurrentSheetNo(0);
  EXPECT_EQ(doc->GetPaperInfo()->PaperName(), before);

  WhenModal([&] {
    TfrmPaperSelect* d = Dialog();
    if (!d) return;
    d->SetGenre(1, true);
    TListItem* row = d->ListView1->FindCaption(0, name, false, true, false);
    ASSERT_TRUE(row);
    d->ListView1->SetSelected(row);
    d->btnPaperHorizontal->SetDown(true);
    d->btnPaperHorizontal->Click();
    d->btnOK->Click();
  });
  main.FindAction("actSelectPaper")->Execute();
  EXPECT_EQ(doc->GetPaperInfo()->PaperName(), name);
  EXPECT_TRUE(doc->GetPaperInfo()->Landscape());
  EXPECT_EQ(doc->CurrentSheetNo(), 0);
  EXPECT_EQ(ReadSettingString("DefaultPaperName", ""), "") << "not made the default";
}

}  // namespace
}  // namespace vn::test
