// The paper selection dialog, offscreen: the genre, maker and recent-use
// filters, finding a document's paper by name, the orientation and design
// choices, the questions at OK, sorting, and adding, editing and deleting
// user papers; changes reach the file when the dialog closes.
#include <QTest>

#include "label/document.h"
#include "layout/objects/rect_objects.h"
#include "paper/advanced_paper_mode.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/views.h"
#include "printing/paper_dialog_fixture.h"
#include "printing/paper_editors.h"
#include "printing/paper_select_dialog.h"
#include "printing/paper_view.h"

namespace {

// The maker comes back as the list spells it, whichever width the name used, and the rest without
// the blank between them. When no maker matches, maker is empty and rest is the whole name.
TEST(PaperSelectNames, SplitMakerPrefix) {
  struct Case {
    AnsiString name, maker, rest;
  };
  const Case cases[] = {
      {"エーワン 12345"_sj, "エーワン"_sj, "12345"},
      {"A-ONE 51002", "Ａ－ＯＮＥ"_sj, "51002"},                      // half-width match, full-width maker
      {"エイブリィデニソン 777"_sj, "エイブリィデニソン"_sj, "777"},  // the longer entry wins
      {"ｴｰﾜﾝ 1"_sj, "エーワン"_sj, "1"},
      {"nana 3", "nana", "3"},
      {"ｎａｎａ 3"_sj, "", "ｎａｎａ 3"_sj},  // only the half-width form of a full-width entry
      {"Plain 9", "", "Plain 9"},
      {"a-one 5", "", "a-one 5"},  // case-sensitive
  };
  // Maker and rest are new for each case, so a result cannot be left over from the one before.
  for (const Case& c : cases) {
    AnsiString maker, rest;
    SplitMakerPrefix(c.name, maker, rest);
    EXPECT_EQ(maker, c.maker) << c.name;
    EXPECT_EQ(rest, c.rest) << c.name;
  }
}

TEST(PaperSelectNames, FaceCountsSortAsNumbers) {
  TListItem a, b;
  // The first sub-item is column 1, the face count; column 0 is the caption. As text, 10 would
  // come before 2, so the number has to be read from the string. The captions run the other way
  // round to show which column was compared.
  a.SubItems()->Add("2面"_sj);
  b.SubItems()->Add("10面"_sj);
  a.SetCaption("B");
  b.SetCaption("A");
  EXPECT_LT(ComparePaperRows(&a, &b, 1), 0);
  EXPECT_GT(ComparePaperRows(&a, &b, 0), 0);
}

// Opens the selection dialog on the fixture's database without showing it. The helpers act as the
// user would, by choosing in the filters and the list.
class PaperSelect : public PaperDialogTest {
 protected:
  void SetUp() override {
    PaperDialogTest::SetUp();
    // The advanced mode is a global switch. It is cleared before the form is built and again at
    // the end, so that a test that turns it on does not affect the next one.
    AdvancedPaperMode = false;
    form = std::make_unique<TfrmPaperSelect>(nullptr, *papers);
  }
  void TearDown() override {
    // The form was given a reference to the papers, so it has to go before the base class tears
    // down.
    form.reset();
    AdvancedPaperMode = false;
    PaperDialogTest::TearDown();
  }
  std::vector<AnsiString> Rows() const {
    std::vector<AnsiString> v;
    for (int i = 0; i < form->ListView1->ItemCount(); ++i) v.push_back(form->ListView1->Items(i)->Caption());
    return v;
  }
  // Setting the index from code does not report a change, as in the VCL, so DoChange is called to
  // make the dialog filter as it does after a user's choice.
  void ChooseGenre(int genre) {
    form->cmbGenre->SetItemIndex(genre);
    form->cmbGenre->DoChange();
  }
  void ChooseMaker(const AnsiString& maker) {
    form->lstMaker->SetItemIndex(form->lstMaker->Items()->IndexOf(maker));
    form->lstMaker->DoChange();
  }
  void Select(const AnsiString& name) {
    // Searches from the first row for the full caption. A partial match could stop at A-101 when
    // A-101B is wanted, or the reverse in another sort order.
    form->ListView1->SetSelected(form->ListView1->FindCaption(0, name, false, true, false));
  }
  std::unique_ptr<TLabelData> Document(const AnsiString& paperName, bool landscape = false) {
    auto doc = std::make_unique<TLabelData>();
    // Works on a clone, so turning the paper does not change the one in the database. The name
    // must exist there, as the index is used unchecked.
    auto paper = vn::paper::ClonePaper(*papers->GetPaper(papers->IndexOfPaper(paperName)));
    paper->SetLandscape(landscape);
    doc->SetPaperInfo(paper.get());
    return doc;
  }
  std::unique_ptr<TfrmPaperSelect> form;
};

TEST_F(PaperSelect, GenresMakersAndGroupsFilterTheList) {
  EXPECT_EQ(form->Caption(), "用紙の選択"_sj);
  EXPECT_EQ(form->HelpContext(), 5026);
  EXPECT_FALSE(form->btnOK->Enabled());
  ChooseGenre(1);
  // The back-side paper comes with its front paper only.
  EXPECT_EQ(Rows(), (std::vector<AnsiString>{"A-101", "H-201", "X-301"}));
  EXPECT_EQ(form->lstMaker->Items()->Strings(0), "すべてのメーカー"_sj);
  // The line for all makers and the three makers that have papers in this genre.
  EXPECT_EQ(form->lstMaker->Items()->Count(), 4);
  ASSERT_EQ(form->ListView1->Items(0)->SubItems()->Count(), 3);
  EXPECT_EQ(form->ListView1->Items(0)->SubItems()->Strings(0), "10面"_sj);
  EXPECT_EQ(form->ListView1->Items(2)->SubItems()->Strings(2), "その他"_sj);
  EXPECT_TRUE(form->btnOK->Enabled()) << "the first row is selected";

  ChooseMaker("ヒサゴ"_sj);
  EXPECT_EQ(Rows(), std::vector<AnsiString>{"H-201"});
  ChooseMaker("すべてのメーカー"_sj);
  // The combo box is not visible, so the test adds a group that none of these papers has and
  // rebuilds the list itself.
  form->cmbGroup->Items()->Add("other");
  form->cmbGroup->SetItemIndex(form->cmbGroup->Items()->Count() - 1);
  form->RebuildList();
  EXPECT_TRUE(Rows().empty()) << "the hidden group filter applies too";

  // A new genre must also drop the group chosen above, or the filter for other would hide this
  // paper as well.
  ChooseGenre(2);
  EXPECT_EQ(Rows(), std::vector<AnsiString>{"mine"});
  EXPECT_TRUE(form->btnEdit->Enabled()) << "a user paper";

  // The recent genre lists the papers of the history, whatever their genre.
  form->UsedPapers()->Add("CD-1");
  form->UsedPapers()->Add("A-101");
  ChooseGenre(0);
  EXPECT_EQ(Rows(), (std::vector<AnsiString>{"A-101", "CD-1"})) << "in database order";
  Select("CD-1");
  EXPECT_FALSE(form->btnEdit->Enabled()) << "a system paper";
  EXPECT_FALSE(form->btnDelete->Enabled());

  AdvancedPaperMode = true;
  ChooseGenre(1);
  // The fourth row is A-101B, the back side that was left out before.
  EXPECT_EQ(Rows().size(), 4u) << "back-side papers in the advanced mode";
  // CD-1 is not in this genre, so the row that counts is the one selected next, a system paper
  // that can be edited only in the advanced mode.
  Select("CD-1");
  Select("X-301");
  EXPECT_TRUE(form->btnEdit->Enabled());
}

TEST_F(PaperSelect, SortingByColumns) {
  ChooseGenre(1);
  // The face counts ascend on the first click. H-201 has 8 and A-101 has 10, an order that
  // comparing them as text would turn round.
  form->ColumnClick(1);
  EXPECT_EQ(Rows(), (std::vector<AnsiString>{"X-301", "H-201", "A-101"}));
  form->ColumnClick(1);
  EXPECT_EQ(Rows(), (std::vector<AnsiString>{"A-101", "H-201", "X-301"})) << "the second click descends";
  // Another column starts ascending again. The maker of X-301 is in hiragana, with lead byte 82,
  // and comes before the two katakana names, which begin with 83.
  form->ColumnClick(3);
  EXPECT_EQ(Rows(), (std::vector<AnsiString>{"X-301", "A-101", "H-201"})) << "Shift-JIS byte order";
}

TEST_F(PaperSelect, TheDocumentsPaperIsFoundByName) {
  auto doc = Document("H-201", true);
  // Both choices are set to differ from the plain case, so the buttons checked below must have
  // taken them from the document.
  doc->SetSeparatelyDesign(true);
  form->SetLabelData(doc.get());
  EXPECT_EQ(form->cmbGenre->ItemIndex(), 1);
  ASSERT_TRUE(form->ListView1->Selected());
  EXPECT_EQ(form->ListView1->Selected()->Caption(), "H-201");
  EXPECT_TRUE(form->btnPaperHorizontal->Down());
  EXPECT_TRUE(form->btnPaperSeparatelyOn->Down());
  EXPECT_TRUE(form->btnDelete->Visible());
  EXPECT_TRUE(form->PaperSite1->Visible());
  // The preview holds one object for each of the eight faces of H-201.
  EXPECT_EQ(GetFaceObjectCount(form->PaperSite1), 8);
  // The orientation comes from the document and is applied to the paper handed out, without
  // storing a second paper in the database.
  EXPECT_TRUE(form->GetSelectedPaper()->Landscape());
  EXPECT_EQ(papers->GetCount(), 6) << "nothing stored";

  // Another orientation and one design for all.
  Press(form->btnPaperVertical);
  Press(form->btnPaperSeparatelyOff);
  ASSERT_TRUE(form->btnOKClick());
  EXPECT_FALSE(form->GetSelectedPaper()->Landscape());
  EXPECT_FALSE(form->SeparatelyDesign());
  // OK puts the chosen paper at the front of the history that the recent genre reads.
  EXPECT_EQ(form->UsedPapers()->GetItems()[0], "H-201");
}

TEST_F(PaperSelect, APaperTheDatabaseLacksIsStoredButNeverReplacesOne) {
  // An old name: maker, blank, code; the code names a paper of the database.
  auto old = Document("A-101");
  auto oldPaper = vn::paper::ClonePaper(*old->GetPaperInfo());
  // The full name is not in the database, but without the maker and the blank it is A-101, so that
  // paper is selected and the count stays at 6.
  oldPaper->SetPaperName("エーワン A-101"_sj);
  old->SetPaperInfo(oldPaper.get());
  form->SetLabelData(old.get());
  ASSERT_TRUE(form->ListView1->Selected());
  EXPECT_EQ(form->ListView1->Selected()->Caption(), "A-101");
  EXPECT_EQ(papers->GetCount(), 6);

  // An old name whose code is unknown: a user copy with the maker.
  oldPaper->SetPaperName("エーワン 12345"_sj);
  old->SetPaperInfo(oldPaper.get());
  form->SetLabelData(old.get());
  // The copy is stored under the code alone. The maker split off from the name goes into the extra
  // record, and the group comes from the document's paper, which was cloned from A-101.
  const int at = papers->IndexOfPaper("12345");
  ASSERT_GE(at, 0);
  EXPECT_FALSE(papers->GetPaper(at)->ReadOnly());
  EXPECT_EQ(papers->GetPaper(at)->GroupName(), "名刺"_sj);
  auto ex = papers->GetExtraPaperInfo("ExtraInfos", "12345");
  ASSERT_TRUE(dynamic_cast<TExPaperInfo*>(ex.get()));
  EXPECT_EQ(static_cast<TExPaperInfo*>(ex.get())->Company(), "エーワン"_sj);
  // The copy is a user paper, so the dialog has to change to genre 2 to be able to show it
  // selected.
  EXPECT_EQ(form->cmbGenre->ItemIndex(), 2);
  EXPECT_EQ(form->ListView1->Selected()->Caption(), "12345");

  // A paper of the database that is not listed stays as the database has it.
  auto cd = Document("CD-1");
  auto changed = vn::paper::ClonePaper(*cd->GetPaperInfo());
  // The document's CD-1 now has fewer faces than the stored one. Its name already exists, so it
  // must not overwrite that paper, and since its group has no genre there is no row to select.
  static_cast<TMatrixPaperInfo*>(changed.get())->SetFaceCountX(1);
  cd->SetPaperInfo(changed.get());
  form->SetLabelData(cd.get());
  EXPECT_FALSE(form->ListView1->Selected());
  EXPECT_EQ(papers->GetPaper(papers->IndexOfPaper("CD-1"))->GetFaceCount(), 10);
}

TEST_F(PaperSelect, OkAsksBeforeLabelsAreLostOrMoved) {
  auto doc = Document("A-101");
  doc->SetSeparatelyDesign(true);
  form->SetLabelData(doc.get());
  ASSERT_TRUE(form->btnOKClick());
  EXPECT_TRUE(shown.empty()) << "no labels hold data";

  TDOList list;
  auto* r = new TLORect;
  r->SetObjectRect({0, 0, 100, 100});
  list.Add(r);
  // Label 9 has a place on the ten faces of A-101 but not on the eight of H-201, so changing to
  // that paper would lose it. The rectangle is deleted afterwards because neither the list nor the
  // document takes it over.
  doc->WriteLabelObjects(9, list);
  delete r;
  Select("H-201");
  // Answering no must keep the dialog open, so the OK reports false and the document is not
  // touched.
  answer = mrNo;
  EXPECT_FALSE(form->btnOKClick());
  EXPECT_EQ(Texts(), std::vector<AnsiString>{
                         "選択された用紙に入りきらないラベルデータは削除されます\r\nよろしいですか？"_sj});
  // Going back to the same paper loses no label, so the question is the milder one about
  // positions, and yes lets the OK through.
  Select("A-101");
  answer = mrYes;
  EXPECT_TRUE(form->btnOKClick()) << "the same paper";
  EXPECT_EQ(shown.back().Text,
            "選択されたラベルに入りきらないデータは位置関係が変わります\r\nよろしいですか？"_sj);

  // One face, or a free paper, gives every label its own design.
  Select("X-301");
  EXPECT_FALSE(form->pnlDesignStyle->Enabled());
  // The choice of one design for all labels is pressed and still has no effect: on this paper the
  // result is forced to separate designs.
  Press(form->btnPaperSeparatelyOff);
  EXPECT_TRUE(form->btnOKClick());
  EXPECT_TRUE(form->SeparatelyDesign());
}

TEST_F(PaperSelect, TheDefaultChoiceIsWritten) {
  ChooseGenre(1);
  Select("H-201");
  Press(form->btnPaperHorizontal);
  // Without this check mark the OK would not write the choice as the default.
  form->chkDefault->SetChecked(true);
  ASSERT_TRUE(form->btnOKClick());
  // Each fallback differs from the expected value, so a setting that was not written fails the
  // check.
  EXPECT_EQ(ReadSettingString("DefaultPaperName", ""), "H-201");
  EXPECT_TRUE(ReadSettingBool("DefaultLandScape", false));
  EXPECT_EQ(ReadSettingInteger("DefaultFaceGenre", -1), 1);
  EXPECT_EQ(ReadSettingString("DefaultFaceMaker", ""), "すべてのメーカー"_sj);
}

TEST_F(PaperSelect, UserPapersAreAddedEditedAndDeletedAndSavedAtClose) {
  ChooseGenre(1);
  Select("A-101");
  // A new paper from the selected one: the template's name is refused first.
  bool refused = false;
  vn::test::WhenModal([&] {
    auto* editor = Dialog<TfrmPaperTypeSelect>();
    if (!editor) return;
    editor->btnOK->Click();
    // Taken between the two clicks, because the second OK overwrites the modal result.
    refused = editor->ModalResult() == mrNone;
    editor->frmEditMatrixPaper->edtPaperName->SetText("my card");
    editor->btnOK->Click();
  });
  // True makes a new paper with the selected one as its template; false, used below, edits the
  // selected paper itself.
  form->EditPaper(true);
  EXPECT_TRUE(refused);
  EXPECT_EQ(Texts(), std::vector<AnsiString>{"この用紙名は、すでに登録されています"_sj});
  const int at = papers->IndexOfPaper("my card");
  ASSERT_GE(at, 0);
  // The template is a system paper, but the copy has to be a user paper, or it could not be edited
  // and deleted below.
  EXPECT_FALSE(papers->GetPaper(at)->ReadOnly());
  EXPECT_EQ(form->cmbGenre->ItemIndex(), 2);
  EXPECT_EQ(form->ListView1->Selected()->Caption(), "my card");
  EXPECT_EQ(papers->GetPaper(papers->IndexOfPaper("A-101"))->PaperName(), "A-101") << "the template stays";

  // Renamed: the old name goes, its records come along.
  TExVardelInfo memo;
  // Extra records are found by paper name, so one left under the old name would be lost to the
  // renamed paper.
  memo.SetPaperName("my card");
  memo.SetPaperMemo("memo");
  papers->StoreExtraPaperInfo("ExtraVardelInfo", &memo);
  vn::test::WhenModal([&] {
    auto* editor = Dialog<TfrmPaperTypeSelect>();
    if (!editor) return;
    editor->frmEditMatrixPaper->edtPaperName->SetText("my card 2");
    editor->btnOK->Click();
  });
  form->EditPaper(false);
  EXPECT_LT(papers->IndexOfPaper("my card"), 0);
  ASSERT_GE(papers->IndexOfPaper("my card 2"), 0);
  auto kept = papers->GetExtraPaperInfo("ExtraVardelInfo", "my card 2");
  ASSERT_TRUE(dynamic_cast<TExVardelInfo*>(kept.get()));
  EXPECT_EQ(static_cast<TExVardelInfo*>(kept.get())->PaperMemo(), "memo");

  // Deleted after the question; the filters are built again.
  shown.clear();
  answer = mrYes;
  Select("my card 2");
  // The answer is set before the click because the question is asked inside it.
  form->btnDeleteClick();
  EXPECT_EQ(Texts(), std::vector<AnsiString>{"「my card 2」を削除します。よろしいですか？"_sj});
  EXPECT_LT(papers->IndexOfPaper("my card 2"), 0);
  EXPECT_EQ(Rows(), std::vector<AnsiString>{"mine"});
  EXPECT_EQ(form->cmbGroup->Items()->Strings(0), "すべての用途"_sj) << "no search items of an older list";

  // Closing is what writes the file; the test itself never saves. The added paper was deleted
  // again, so the file read back has the six papers of the start.
  form->Close();
  TPapersV2 reread(path, true);
  EXPECT_GE(reread.IndexOfPaper("mine"), 0);
  EXPECT_LT(reread.IndexOfPaper("my card 2"), 0);
  EXPECT_EQ(reread.GetCount(), 6);
}

TEST_F(PaperSelect, Pictures) {
  auto doc = Document("A-101");
  form->SetLabelData(doc.get());
  // The details show the memo stored for A-101.
  EXPECT_EQ(form->mmPaperDetails->Caption(), "マット紙"_sj);
  form->Show();
  Picture(form.get(), "paper_select");
  AdvancedPaperMode = true;
  // The form is hidden and shown again so that it takes up the mode changed in between.
  form->Hide();
  form->Show();
  Picture(form.get(), "paper_select_advanced");
}

}  // namespace
