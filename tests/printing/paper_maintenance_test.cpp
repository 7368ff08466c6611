// The paper maintenance commands and their dialogs, offscreen: merging a
// paper file, the group, maker and purpose lists with their checks, the
// paper order, the update information, and the commands over every paper.
#include <fstream>

#include "base/controls/spin_edit.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/std_controls.h"
#include "printing/paper_dialog_fixture.h"
#include "printing/paper_maintenance.h"
#include "printing/paper_name_lists.h"
#include "printing/paper_purpose_dialogs.h"
#include "printing/paper_update_info_dialog.h"

namespace {

using papertest::Lines;

// Runs the command frame on a form that is never shown. The form owns the frame, which is why
// frame is a bare pointer, and refreshes counts how often a command reported a change to its host.
class PaperMaintenance : public PaperDialogTest {
 protected:
  void SetUp() override {
    PaperDialogTest::SetUp();
    host = std::make_unique<TForm>(nullptr);
    frame = new TframePaperSelectExFunc(host.get());
    frame->SetParent(host.get());
    frame->SetPapers(papers.get());
    frame->SetOnRefresh([this] { ++refreshes; });
  }
  // The form goes before the base class tears down, because its frame still points to the papers
  // of the fixture.
  void TearDown() override {
    host.reset();
    PaperDialogTest::TearDown();
  }
  // Paper names in database order, for the checks on reordering.
  std::vector<AnsiString> Names() const {
    std::vector<AnsiString> v;
    for (int i = 0; i < papers->GetCount(); ++i) v.push_back(papers->GetPaper(i)->PaperName());
    return v;
  }
  std::unique_ptr<TForm> host;
  TframePaperSelectExFunc* frame = nullptr;
  int refreshes = 0;
};

TEST_F(PaperMaintenance, TheMenuHoldsTheTenCommands) {
  ASSERT_EQ(frame->popupExFunc->Items()->Count(), 10);
  EXPECT_EQ(frame->btnExFunc->Caption(), "拡張機能..."_sj);
  EXPECT_EQ(frame->popupExFunc->Items()->Items(1)->Caption(), "用紙情報のマージ(&M)..."_sj);
  EXPECT_EQ(frame->popupExFunc->Items()->Items(9)->Caption(), "グループ名の出力"_sj);
}

TEST_F(PaperMaintenance, MergingAPaperFileKeepsTheUsersPapers) {
  const std::string other = (root / "other.ppr").string();
  {
    // The inner block ends the source database before the merge opens its file.
    TPapersV2 source(other, false);
    source.AddStandardExtraInfos();
    papertest::StorePaper(source, "N-1", "名刺"_sj, true);
    papertest::StoreMaker(source, "N-1", "ナナ"_sj);
    // This paper shares its name with one in the database but is stored with other figures. The
    // face count of 10 after the merge therefore tells which of the two was kept.
    papertest::StorePaper(source, "mine", "名刺"_sj, true, 1, 1);
    source.Save();
  }
  frame->MergePaperFile(other);
  EXPECT_GE(papers->IndexOfPaper("N-1"), 0);
  EXPECT_EQ(papers->GetPaper(papers->IndexOfPaper("mine"))->GetFaceCount(), 10) << "the user's paper stays";
  ASSERT_EQ(shown.size(), 1u);
  // The user is told which paper was left out, in a single message that names it.
  EXPECT_NE(shown[0].Text.find("mine"), AnsiString::npos);
  EXPECT_EQ(refreshes, 1);

  // The database's own file, however the path is spelled, is refused.
  shown.clear();
  papers->Save();
  // The added "." makes the path differ as text while it leads to the same file, so comparing the
  // strings alone would let the merge through.
  frame->MergePaperFile((root / "." / "papers.ppr").string());
  EXPECT_EQ(Texts(), std::vector<AnsiString>{"このファイルは、現在の保存先です"_sj});
  EXPECT_EQ(refreshes, 1);
}

TEST_F(PaperMaintenance, GroupsAndMakersAreEditedAsLines) {
  // The lambda is handed over before the command runs, because GroupsClick does not return until
  // its dialog is closed. The lambda plays the user inside that modal loop.
  vn::test::WhenModal([&] {
    auto* d = Dialog<TfrmEditPaperGroup>();
    if (!d) return;
    EXPECT_EQ(Lines(*d->Memo1->Lines()), (std::vector<AnsiString>{"名刺"_sj, "CD"}));
    Picture(d, "paper_groups");
    d->Memo1->Lines()->SetText("CD\r\n名刺\r\nシール"_sj);
    d->btnOK->Click();
  });
  frame->GroupsClick();
  // The list takes over the edited lines as they stand, including the third one, a group that no
  // paper has.
  EXPECT_EQ(Lines(papers->GetGroupList()), (std::vector<AnsiString>{"CD", "名刺"_sj, "シール"_sj}));
  EXPECT_EQ(refreshes, 1);

  vn::test::WhenModal([&] {
    auto* d = Dialog<TfrmEditPaperMaker>();
    if (!d) return;
    EXPECT_EQ(Lines(*d->Memo1->Lines()), (std::vector<AnsiString>{"ヒサゴ"_sj, "エーワン"_sj, "その他"_sj}));
    Picture(d, "paper_makers");
    d->btnCancel->Click();
  });
  frame->MakersClick();
  EXPECT_EQ(refreshes, 1) << "cancel does nothing";

  // The group-name file: Shift-JIS lines ended by CR LF.
  papers->GetGroupList().Clear();
  const std::string file = (root / "groups.txt").string();
  frame->SaveGroupNames(file);
  // Compared as bytes, so that the encoding and the line ends count as well as the names.
  EXPECT_EQ(papertest::FileBytes(file), "名刺\r\nCD\r\n"_sj) << "the papers' groups in database order";
}

TEST_F(PaperMaintenance, PurposesAreEditedAndChecked) {
  TfrmEditPurpose d(nullptr);
  EXPECT_EQ(d.Caption(), "用途IDの編集"_sj);
  d.SetPapers(papers.get());
  TPurposeList list;
  list.Assign(&papers->PurposeList());
  // The lower-case newid1 occupies number 1, as IDs compare without case. The two additions below
  // therefore have to become NewID2 and NewID3.
  static_cast<TPurposeInfo*>(list.Add())->SetID("newid1");
  d.LoadPurposes(list);
  d.AddClick();
  d.AddClick();
  // Two purposes come from the database, one was added to the list above and two by the clicks: 2
  // + 1 + 2 = 5.
  ASSERT_EQ(d.Purposes().Count(), 5);
  EXPECT_EQ(d.Purposes().GetItem(3)->ID(), "NewID2");
  EXPECT_EQ(d.Purposes().GetItem(4)->ID(), "NewID3");
  EXPECT_EQ(d.Purposes().GetItem(4)->DisplayName(), "新規用途3"_sj);
  EXPECT_EQ(d.lstPurpose->ItemIndex(), 4);

  // Unchecking one shape and checking it again stores no restriction.
  d.clbShapes->SetChecked(2, false);
  d.ShapeChecked();
  EXPECT_FALSE(d.Purposes().GetItem(4)->ShapeMask().Contains(fsEllipse));
  EXPECT_FALSE(d.Purposes().GetItem(4)->ShapeMask().Empty());
  d.clbShapes->SetChecked(2, true);
  d.ShapeChecked();
  EXPECT_TRUE(d.Purposes().GetItem(4)->ShapeMask().Empty());

  // The entry moves from index 4 to 3 and the selection goes with it, so the display name typed
  // next lands in NewID3.
  d.MoveClick(-1);
  EXPECT_EQ(d.Purposes().GetItem(3)->ID(), "NewID3");
  d.edtDisplayName->SetText("shown");
  EXPECT_EQ(d.lstPurpose->Items()->Strings(3), "shown");
  // Removes NewID3 at index 3. NewID2, which the move had pushed to index 4, slides into its place
  // and is selected.
  d.DeleteClick();
  EXPECT_EQ(d.Purposes().Count(), 4);
  EXPECT_EQ(d.lstPurpose->ItemIndex(), 3);

  // IDs are keys: a duplicate or an empty one keeps the dialog open.
  d.edtID->SetText("VARDEL");
  d.btnOK->Click();
  // mrNone means that the dialog did not accept the OK, and the one message gives the reason.
  EXPECT_EQ(d.ModalResult(), mrNone);
  EXPECT_EQ(shown.size(), 1u);
  d.edtID->SetText("");
  // IDProblem returns the text of the objection, and an empty string when the ID can be used.
  EXPECT_FALSE(d.IDProblem().empty());
  d.edtID->SetText("Another");
  EXPECT_TRUE(d.IDProblem().empty());
  d.Show();
  Picture(&d, "paper_purposes");
  d.Hide();

  // The check lists the faces whose purpose the list lacks.
  static_cast<TMatrixPaperInfo*>(papers->GetPaper(0))->SetFacePurpose("Gone");
  TfrmCheckPurpose check(nullptr);
  check.Load(papers.get());
  check.CheckClick();
  EXPECT_EQ(Lines(*check.Memo1->Lines()),
            (std::vector<AnsiString>{"A-101:[Gone]", "H-201:[]", "X-301:[]", "CD-1:[]", "mine:[]", "A-101B:[]"}));
  EXPECT_EQ(check.lblInfo->Caption(), "情報"_sj);
  EXPECT_FALSE(check.ProgressBar1->Visible());
  check.Show();
  Picture(&check, "paper_check_purpose");
  check.Hide();

  // Through the command the edited list replaces the database's.
  vn::test::WhenModal([&] {
    auto* e = Dialog<TfrmEditPurpose>();
    if (!e) return;
    e->AddClick();
    e->btnOK->Click();
  });
  frame->PurposesClick();
  EXPECT_EQ(papers->PurposeList().Count(), 3);
  EXPECT_EQ(refreshes, 1);
}

TEST_F(PaperMaintenance, TheOrderOfPapers) {
  vn::test::WhenModal([&] {
    auto* d = Dialog<TfrmStringsEditor>();
    if (!d) return;
    EXPECT_EQ(d->Caption(), "文字列の編集"_sj);
    Picture(d, "paper_order");
    // The database starts as A-101, H-201, X-301, CD-1, mine, A-101B. Papers named in the memo
    // move behind the others in the order of the lines, which leaves A-101B ahead of mine and
    // CD-1.
    d->Memo1->Lines()->SetText("mine\r\nCD-1");
    d->btnOK->Click();
  });
  frame->OrderClick();
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"A-101", "H-201", "X-301", "A-101B", "mine", "CD-1"}));
  EXPECT_EQ(refreshes, 1);

  vn::test::WhenModal([&] {
    auto* d = Dialog<TfrmStringsEditor>();
    if (!d) return;
    // The first line is a valid paper, so moving papers while reading the lines would already have
    // shifted A-101B when the second line fails. The names have to be checked before the first
    // move.
    d->Memo1->Lines()->SetText("A-101B\r\nno such paper");
    d->btnOK->Click();
  });
  EXPECT_THROW(frame->OrderClick(), Exception);
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"A-101", "H-201", "X-301", "A-101B", "mine", "CD-1"}))
      << "nothing reordered";
}

TEST_F(PaperMaintenance, UpdateInformation) {
  TfrmPaperUpdateInfo d(nullptr);
  EXPECT_EQ(d.Caption(), "用紙の更新情報"_sj);
  d.Load(papers.get());
  d.esPPRNo->SetValue(42);
  d.edtLastUpdate->SetText("not a date");
  EXPECT_FALSE(d.btnOKClick());
  EXPECT_EQ(Texts(), std::vector<AnsiString>{"日付・時間の指定が正しくありません"_sj});
  // The number 42 was valid, yet it is not stored either: the date is checked before anything is
  // written.
  EXPECT_EQ(papers->GetUpdateInfo().PPRNo(), 0);
  // The text is made with DateTimeToStr so that it suits the date format in force. As a TDateTime,
  // 10:30 is the fraction 10.5 / 24 = 0.4375 of a day.
  d.edtLastUpdate->SetText(DateTimeToStr(EncodeDate(2004, 5, 20) + EncodeTime(10, 30, 0, 0)));
  EXPECT_TRUE(d.btnOKClick());
  EXPECT_EQ(papers->GetUpdateInfo().PPRNo(), 42);
  EXPECT_DOUBLE_EQ(papers->GetUpdateInfo().LastUpdate(), EncodeDate(2004, 5, 20) + EncodeTime(10, 30, 0, 0));
  d.Show();
  Picture(&d, "paper_update_info");
}

TEST_F(PaperMaintenance, CommandsOverEveryPaperLast) {
  // The fixture gives this answer to the question the command asks; with cancel the user paper
  // must stay writable.
  answer = mrCancel;
  frame->AllToSystemClick();
  EXPECT_FALSE(papers->GetPaper(papers->IndexOfPaper("mine"))->ReadOnly());
  EXPECT_EQ(refreshes, 1) << "the refresh runs in both cases";
  answer = mrOk;
  frame->AllToSystemClick();
  // A paper that is read-only counts as a system paper.
  EXPECT_TRUE(papers->GetPaper(papers->IndexOfPaper("mine"))->ReadOnly());

  frame->DeletePurposesClick();
  auto ex = papers->GetExtraPaperInfo("ExtraInfos", "A-101");
  ASSERT_TRUE(dynamic_cast<TExPaperInfo*>(ex.get()));
  // Only the purpose is cleared; the record itself and the maker in it have to survive.
  EXPECT_EQ(static_cast<TExPaperInfo*>(ex.get())->Purpose(), "");
  EXPECT_EQ(static_cast<TExPaperInfo*>(ex.get())->Company(), "エーワン"_sj);

  frame->OptimizePurposesClick();
  // Two is also the number of purposes in the database, which this test leaves unedited.
  EXPECT_EQ(papers->GetPaper(0)->PurposeList().Count(), 2);
  papers->Save();
  // Reads the saved file into a second database, so these checks see what was stored and not what
  // is still in memory.
  TPapersV2 reread(path, true);
  EXPECT_EQ(reread.GetPaper(reread.IndexOfPaper("mine"))->PurposeList().Count(), 2) << "stored, so it lasts";
  EXPECT_TRUE(reread.GetPaper(reread.IndexOfPaper("mine"))->ReadOnly());
}

}  // namespace
