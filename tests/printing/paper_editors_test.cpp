// The paper editors, offscreen: the defaults a template gets, the fields,
// the shapes a purpose offers, the free editor's faces (placed with the
// mouse through the rectangle ghosts), and every check before OK.
#include <QTest>

#include "base/controls/spin_edit.h"
#include "layout/site/ghosts.h"
#include "layout/site/undo.h"
#include "paper/advanced_paper_mode.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"
#include "printing/paper_dialog_fixture.h"
#include "printing/paper_editors.h"
#include "printing/paper_ex_info_dialog.h"
#include "printing/paper_view.h"

namespace {

// Runs both editors inside one selection form over the fixture's paper database. Paper values are
// in tenths of a millimetre while the edit boxes show millimetres, so a box text of "70" stands
// for 700.
class PaperEditors : public PaperDialogTest {
 protected:
  void SetUp() override {
    PaperDialogTest::SetUp();
    // A4 and A5, and no other form.
    form = std::make_unique<TfrmPaperTypeSelect>(nullptr,
                                                 TPaperForms({{"A4", 2100, 2970, 9}, {"A5", 1480, 2100, 11}}));
  }
  void TearDown() override {
    // The form goes first: LoadPaper gave it a plain pointer to the database, which the base class
    // destroys in its own TearDown.
    form.reset();
    PaperDialogTest::TearDown();
  }
  TfrmEditMatrixPaper& Matrix() { return *form->frmEditMatrixPaper; }
  TfrmEditFreePaper& Free() { return *form->frmEditFreePaper; }
  // Types a value (shown in mm) as the user would.
  static void Type(TExSpinEdit* Edit, const char* Text) { Edit->SetText(Text); }
  // Reads the box as it is at the moment of the call, so it has to be called again after the
  // purpose changes.
  std::vector<AnsiString> Shapes(TPaperEditor& e) {
    std::vector<AnsiString> v;
    for (int i = 0; i < e.cmbFaceShape->Items()->Count(); ++i) v.push_back(e.cmbFaceShape->Items()->Strings(i));
    return v;
  }
  std::unique_ptr<TfrmPaperTypeSelect> form;
};

TEST_F(PaperEditors, AnEmptyTemplateGetsTheDefaultGridAndFace) {
  TMatrixPaperInfo empty;
  empty.SetPaperName("new");
  empty.SetWidth(2100);
  empty.SetHeight(2970);
  empty.SetReadOnly(true);
  empty.SetLandscape(true);
  // The last argument is true for a new paper made from a template and false for editing a stored
  // one; the name check before OK depends on it.
  form->LoadPaper(&empty, papers.get(), true);
  EXPECT_EQ(form->Caption(), "用紙の追加・編集"_sj);
  EXPECT_EQ(form->HelpContext(), 5027);
  EXPECT_TRUE(form->rbMatrix->Checked());
  const TMatrixPaperInfo& m = Matrix().Paper();
  // The default grid fits the sheet: across, 233 + 700 + 233 + 700 = 1866 leaves 234 of 2100 on
  // the right, and down, three faces of 742 with 148 above and between them end at 2670 of 2970.
  EXPECT_EQ(m.FaceCountX(), 2);
  EXPECT_EQ(m.FaceCountY(), 3);
  EXPECT_EQ(m.FaceWidth(), 700);
  EXPECT_EQ(m.FaceHeight(), 742);
  EXPECT_EQ(m.TopOffset(), 148);
  EXPECT_EQ(m.BottomMargin(), 148);
  EXPECT_EQ(m.LeftOffset(), 233);
  EXPECT_EQ(m.RightMargin(), 233);
  EXPECT_FALSE(m.Landscape()) << "edited upright";
  EXPECT_FALSE(m.ReadOnly()) << "an edited system paper becomes a user paper";
  EXPECT_EQ(m.FacePurpose(), "Vardel");
  EXPECT_EQ(m.GroupName(), "名刺"_sj);
  EXPECT_EQ(Matrix().esFaceWidth->Text(), "70");
  EXPECT_EQ(Matrix().cmbPaper->Text(), "A4");
  EXPECT_EQ(Matrix().cmbMaker->Text(), "その他"_sj);

  // The matrix template on the free editor: one centred face.
  const TFreePaperInfo& f = Free().Paper();
  // The face is half the sheet wide, 1050, and 742 high, so its corner lies at (2100 - 1050) / 2 =
  // 525 and (2970 - 742) / 2 = 1114.
  ASSERT_EQ(f.GetFaceCount(), 1);
  TRect r;
  f.GetFaceRect(0, r);
  EXPECT_EQ(r, (TRect{525, 1114, 1575, 1856}));
  form->rbFree->SetChecked(true);
  form->ShowEditor(false);
  // Compared by address: after the switch the form hands out the free editor's own paper, not the
  // matrix one.
  EXPECT_EQ(form->GetPaper(), &Free().Paper());
}

TEST_F(PaperEditors, FieldsSizesAndShapes) {
  form->LoadPaper(papers->GetPaper(papers->IndexOfPaper("A-101")), papers.get(), false);
  TfrmEditMatrixPaper& e = Matrix();
  EXPECT_EQ(e.cmbMaker->Text(), "エーワン"_sj);
  Type(e.esFaceCountX, "3");
  Type(e.esFaceWidth, "60.5");
  EXPECT_EQ(e.Paper().FaceCountX(), 3);
  EXPECT_EQ(e.Paper().FaceWidth(), 605);
  Type(e.esFaceWidth, "abc");
  Type(e.esFaceHeight, "2");
  // Refused text leaves the last accepted value in the paper: 605 typed above, and the 500 the
  // stored paper came with.
  EXPECT_EQ(e.Paper().FaceWidth(), 605) << "not a number";
  EXPECT_EQ(e.Paper().FaceHeight(), 500) << "below the range";

  // "その他" keeps the typed size; a form sets both.
  Type(e.esPaperWidth, "100");
  // 1000 x 2970 matches neither A4 nor A5, so the size box falls back to the entry for other
  // sizes.
  EXPECT_EQ(e.cmbPaper->Text(), "その他"_sj);
  e.cmbPaper->SetItemIndex(e.cmbPaper->Items()->IndexOf("その他"_sj));
  // The index is set in code, so DoChange is called to run what a user's choice would run.
  e.cmbPaper->DoChange();
  EXPECT_EQ(e.Paper().Width(), 1000);
  e.cmbPaper->SetItemIndex(1);
  e.cmbPaper->DoChange();
  EXPECT_EQ(e.Paper().Width(), 1480);
  EXPECT_EQ(e.Paper().Height(), 2100);
  EXPECT_EQ(e.esPaperHeight->Text(), "210");

  // An empty mask offers the four shapes; "Round" offers only round labels.
  EXPECT_EQ(Shapes(e), (std::vector<AnsiString>{"角ラベル"_sj, "CDラベル"_sj, "丸ラベル"_sj, "角丸ラベル"_sj}));
  e.cmbFaceShape->SetItemIndex(3);
  e.cmbFaceShape->DoChange();
  EXPECT_EQ(e.Paper().FaceShape(), fsRoundRect);
  // Entry 1 is "Round", the second purpose the fixture adds; its mask holds the ellipse alone.
  e.cmbFacePurpose->SetItemIndex(1);
  e.cmbFacePurpose->DoChange();
  EXPECT_EQ(Shapes(e), std::vector<AnsiString>{"丸ラベル"_sj});
  EXPECT_EQ(e.Paper().FacePurpose(), "Round");
}

TEST_F(PaperEditors, AShapeThePurposeDoesNotOfferGivesWayToTheFirstOffered) {
  TPurposeList purposes;
  // The mask is changed on a copy, which goes back to the database before LoadPaper so that the
  // shapes offered after loading follow it.
  purposes.Assign(&papers->PurposeList());
  purposes.GetItem(0)->SetShapeMask({fsEllipse, fsRectCD});
  papers->SetPurposeList(&purposes);
  form->LoadPaper(papers->GetPaper(papers->IndexOfPaper("A-101")), papers.get(), false);
  EXPECT_EQ(Shapes(Matrix()), (std::vector<AnsiString>{"丸ラベル"_sj, "名刺CDラベル"_sj}));
  // Loading alone has already replaced the paper's shape; nothing has been chosen in the box yet.
  EXPECT_EQ(Matrix().Paper().FaceShape(), fsEllipse);
  Matrix().cmbFaceShape->SetItemIndex(1);
  Matrix().cmbFaceShape->DoChange();
  EXPECT_EQ(Matrix().Paper().FaceShape(), fsRectCD) << "the card-sized CD shape keeps its own value";
}

// Each OK click returns false when a check refuses or the user answers no. Name checks only tell,
// while the layout checks ask, with `answer` as the reply and `shown` collecting the boxes in
// order.
TEST_F(PaperEditors, EveryCheckBeforeOk) {
  form->LoadPaper(papers->GetPaper(papers->IndexOfPaper("A-101")), papers.get(), true);
  TfrmEditMatrixPaper& e = Matrix();
  // The template's own name.
  EXPECT_FALSE(form->btnOKClick());
  e.edtPaperName->SetText("");
  EXPECT_FALSE(form->btnOKClick());
  e.edtPaperName->SetText("H-201");
  EXPECT_FALSE(form->btnOKClick()) << "another paper's name";
  e.edtPaperName->SetText("new card");
  EXPECT_TRUE(form->btnOKClick());
  EXPECT_EQ(Texts(),
            (std::vector<AnsiString>{"この用紙名は、すでに登録されています"_sj, "用紙名を入力してください"_sj,
                                     "この用紙名は、すでに登録されています"_sj}));
  EXPECT_EQ(form->GetExPaperInfo()->PaperName(), "new card");
  EXPECT_EQ(form->GetExPaperInfo()->Company(), "エーワン"_sj);

  // Touching columns without bleed pass; with 1 mm of bleed they overlap.
  shown.clear();
  // With faces 900 wide, no gap and an offset of 10, the columns run 10 to 910 and 910 to 1810.
  // Bleed of 10 widens them to 0 to 920 and 900 to 1820: they overlap by 20 but still start on the
  // sheet, so only the overlap is asked about.
  Type(e.esRightMargin, "0");
  Type(e.esLeftOffset, "1");
  EXPECT_TRUE(form->btnOKClick());
  Type(e.esFaceMargin, "1");
  answer = mrNo;
  EXPECT_FALSE(form->btnOKClick());
  answer = mrYes;
  EXPECT_TRUE(form->btnOKClick());
  EXPECT_EQ(Texts(), (std::vector<AnsiString>{"ラベルが重なっています。よろしいですか？"_sj,
                                              "ラベルが重なっています。よろしいですか？"_sj}));
  // The first column at the edge with bleed reaches past the paper.
  shown.clear();
  Type(e.esLeftOffset, "0");
  answer = mrNo;
  // The columns still overlap here, yet only one box appears: the check against the sheet's edge
  // comes first and a no ends the checks.
  EXPECT_FALSE(form->btnOKClick());
  EXPECT_EQ(Texts(), std::vector<AnsiString>{"ラベルが用紙からはみ出しています。よろしいですか？"_sj});

  // An edit may keep its own name.
  TfrmPaperTypeSelect edit(nullptr, TPaperForms(std::vector<TPaperFormItem>{}));
  // Loaded for editing, so finding H-201 in the database is no conflict. The form list is empty
  // here, which does not hinder OK.
  edit.LoadPaper(papers->GetPaper(papers->IndexOfPaper("H-201")), papers.get(), false);
  EXPECT_TRUE(edit.btnOKClick());
}

TEST_F(PaperEditors, FreeFacesAreAddedDeletedTypedAndDragged) {
  TFreePaperInfo paper;
  paper.SetPaperName("free");
  paper.SetWidth(2100);
  paper.SetHeight(2970);
  papertest::AddFace(paper, 100, 100, 800, 500);
  papertest::AddFace(paper, 1000, 100, 800, 500);
  form->LoadPaper(&paper, papers.get(), true);
  form->Show();
  EXPECT_FALSE(UndoList.Enabled()) << "face moves are no document edits";
  EXPECT_TRUE(form->rbFree->Checked());
  TfrmEditFreePaper& e = Free();
  ASSERT_EQ(GetFaceObjectCount(e.DrawSite1), 2);
  EXPECT_EQ(e.esLeftOffset->Text(), "10");

  // Typed fields move the current face.
  Type(e.esTopOffset, "30");
  // The first face is current after loading, so 30 mm typed as its top moves face 0 to 300.
  EXPECT_EQ(GetFaceObject(e.DrawSite1, 0)->FaceInfo().Rect().Top, 300);

  e.AddFaceClick();
  EXPECT_EQ(GetFaceObjectCount(e.DrawSite1), 3);
  // An added face becomes the current one, and the fields show it: 105 mm is half of the 210 mm
  // sheet, as for the default face.
  EXPECT_EQ(e.CurrentFace(), 2);
  EXPECT_EQ(e.esFaceWidth->Text(), "105");
  e.DeleteFaceClick();
  e.DeleteFaceClick();
  EXPECT_EQ(GetFaceObjectCount(e.DrawSite1), 1);
  e.DeleteFaceClick();
  EXPECT_EQ(GetFaceObjectCount(e.DrawSite1), 1) << "the last face stays";

  // A drag with the mouse moves the face; the fields follow.
  TLOFace* face = GetFaceObject(e.DrawSite1, 0);
  const TRect before = face->FaceInfo().Rect();
  TRect bounds;
  face->GetBoundsRect(bounds);
  TPoint centre;
  // The mouse works in window pixels and the face in paper units, so the point to grab has to be
  // converted.
  e.DrawSite1->LogicalToDevice({(bounds.Left + bounds.Right) / 2, (bounds.Top + bounds.Bottom) / 2}, centre);
  const QPoint from(centre.X, centre.Y);
  QTest::mousePress(e.DrawSite1->Handle(), Qt::LeftButton, {}, from);
  QTest::mouseMove(e.DrawSite1->Handle(), from + QPoint(30, 20));
  QTest::mouseRelease(e.DrawSite1->Handle(), Qt::LeftButton, {}, from + QPoint(30, 20));
  vn::test::Settle();
  const TRect after = face->FaceInfo().Rect();
  // Only the direction is checked, because how far 30 by 20 pixels reach on paper depends on the
  // scale of the view.
  EXPECT_GT(after.Left, before.Left);
  EXPECT_GT(after.Top, before.Top);
  EXPECT_EQ(after.Width(), before.Width());
  // Value is in paper units, unlike Text, so it compares directly with the rectangle.
  EXPECT_EQ(e.esLeftOffset->Value(), after.Left);

  // A face past the bottom edge asks; OK collects the faces.
  Type(e.esTopOffset, "280");
  // A top of 2800 leaves 170 units above the sheet's end at 2970, less than the face is high.
  // Answering yes lets OK go on in spite of it.
  answer = mrYes;
  ASSERT_TRUE(form->btnOKClick());
  EXPECT_EQ(Texts(), std::vector<AnsiString>{"ラベルが用紙からはみ出しています。よろしいですか？"_sj});
  const TFreePaperInfo* out = dynamic_cast<TFreePaperInfo*>(form->GetPaper());
  ASSERT_TRUE(out);
  ASSERT_EQ(out->GetFaceCount(), 1);
  TRect r;
  out->GetFaceRect(0, r);
  EXPECT_EQ(r.Top, 2800);
  AnsiString purpose;
  out->GetFacePurpose(0, purpose);
  EXPECT_EQ(purpose, "Vardel");
  // Destroying the form gives UndoList back the state it had before. Starting from off shows that
  // this state is remembered and not simply switched on.
  form.reset();
  EXPECT_TRUE(UndoList.Enabled()) << "on again";
  UndoList.SetEnabled(false);
  std::make_unique<TfrmPaperTypeSelect>(nullptr, TPaperForms(std::vector<TPaperFormItem>{})).reset();
  EXPECT_FALSE(UndoList.Enabled()) << "as it was before";
  // UndoList outlives the form and the test, so it is left enabled for whatever runs next.
  UndoList.SetEnabled(true);
}

TEST_F(PaperEditors, TheFreeEditorsMouseLockAndOverlaps) {
  // This flag is global as well, and the last line of the test clears it again.
  AdvancedPaperMode = true;
  form->SetAdvancedMode(true);
  TFreePaperInfo paper;
  paper.SetPaperName("free2");
  paper.SetWidth(2100);
  paper.SetHeight(2970);
  papertest::AddFace(paper, 100, 100, 800, 500);
  // The faces share the area from (500, 300) to (900, 600), which the question at OK is about.
  papertest::AddFace(paper, 500, 300, 800, 500);
  form->LoadPaper(&paper, papers.get(), true);
  form->Show();
  TfrmEditFreePaper& e = Free();
  EXPECT_TRUE(e.chkDontMove->Visible());
  EXPECT_TRUE(form->btnExInfo->Visible());
  e.chkDontMove->SetChecked(true);
  TLOFace* face = GetFaceObject(e.DrawSite1, 0);
  const TRect before = face->FaceInfo().Rect();
  TRect bounds;
  face->GetBoundsRect(bounds);
  TPoint corner;
  // Pressing near the first face's upper left corner keeps clear of the second face, whose corner
  // lies at (500, 300); the middle of the first, (500, 350), is already on its edge.
  e.DrawSite1->LogicalToDevice({bounds.Left + 50, bounds.Top + 50}, corner);
  const QPoint from(corner.X, corner.Y);
  QTest::mousePress(e.DrawSite1->Handle(), Qt::LeftButton, {}, from);
  QTest::mouseMove(e.DrawSite1->Handle(), from + QPoint(30, 20));
  QTest::mouseRelease(e.DrawSite1->Handle(), Qt::LeftButton, {}, from + QPoint(30, 20));
  // The same drag moves a face in the test above; with the lock checked the rectangle stays
  // exactly as it was.
  EXPECT_EQ(face->FaceInfo().Rect(), before);

  answer = mrNo;
  EXPECT_FALSE(form->btnOKClick());
  EXPECT_EQ(Texts(), std::vector<AnsiString>{"ラベルが重なっています。よろしいですか？"_sj});
  EXPECT_EQ(e.CurrentFace(), 1) << "the overlapping face is shown";
  AdvancedPaperMode = false;
}

TEST_F(PaperEditors, ExtendedInformation) {
  TFreePaperInfo paper;
  paper.SetPaperName("rounds");
  paper.SetWidth(2100);
  paper.SetHeight(2970);
  // The largest size is in the middle, so the 30 expected below can only be the maximum, not the
  // first or last face's. The offsets 300, 700 and 500 keep the faces apart.
  for (int size : {100, 300, 200}) papertest::AddFace(paper, 100, 100 + size * 2, 400, 100)->SetRoundSize(size);
  TExPaperInfo ex;
  TExVardelInfo vardel;
  vardel.SetPaperMemo("old");
  TImagePaperInfo images;
  TfrmPaperExFunc dialog(nullptr);
  EXPECT_EQ(dialog.Caption(), "用紙情報の拡張情報"_sj);
  dialog.SetExPaperInfo(&ex);
  dialog.SetImagePaperInfo(&images);
  dialog.SetExVardelInfo(&vardel);
  dialog.SetPaper(&paper);
  EXPECT_EQ(dialog.esRoundSize->Text(), "30");
  EXPECT_FALSE(dialog.btnDeletePattern->Enabled()) << "no paper pictures";
  dialog.esRoundSize->SetValue(50);
  dialog.edtMaker->SetText("maker");
  dialog.edtFrontPaper->SetText("front");
  dialog.chkRollPaper->SetChecked(true);
  dialog.btnOKClick();
  // The dialog has one field for the whole paper, so OK writes its 50 over the three different
  // sizes.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(paper.Faces().GetItem(i)->RoundSize(), 50);
  EXPECT_EQ(ex.Company(), "maker");
  EXPECT_EQ(vardel.FrontPaper(), "front");
  // The memo was not edited, and OK must hand it back unchanged beside the new front paper.
  EXPECT_EQ(vardel.PaperMemo(), "old");
  EXPECT_TRUE(vardel.RollPaper());

  TFreePaperInfo none;
  dialog.SetPaper(&none);
  // A paper without faces has no largest size to show, so the field stands at its lowest value.
  EXPECT_EQ(dialog.esRoundSize->Value(), 1) << "clamped to the range";
  dialog.Show();
  Picture(&dialog, "paper_ex_info");
}

// Leaves pictures of both editors to look at and compares nothing. The same form is switched over
// between them, so the second shows the free editor after a matrix paper was loaded.
TEST_F(PaperEditors, Pictures) {
  form->LoadPaper(papers->GetPaper(papers->IndexOfPaper("A-101")), papers.get(), false);
  form->Show();
  Picture(form.get(), "paper_editor_matrix");
  form->rbFree->SetChecked(true);
  form->ShowEditor(false);
  Picture(form.get(), "paper_editor_free");
}

}  // namespace
