// The sheet window hosted by the real main window: every label on its face,
// whole labels through the clipboard and by drag, one design for all,
// sides, sheets and zoom.
#include <QTest>

#include "base/interface_base.h"
#include "editor/layout_operations.h"
#include "editor/sheet_window.h"
#include "editor_fixture.h"
#include "label/label_positions.h"
#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/site/lo_interfaces.h"
#include "platform/vcl/clipboard.h"
#include "printing/paper_view.h"

namespace vn::test {
namespace {

// Works the sheet window inside a started main window and reads the results back from the label
// data, the faces and the recorded messages. SetUp starts the program, gives each label its own
// design and calls ShowSheet, which fills w and site. PutRects and LabelCount go straight to the
// document, so a test calls LoadDocument when the window has to show objects written that way.
// Drag sends mouse events to the site's canvas. Questions take their replies from answers, which
// must be filled beforehand, and end up in shown.
class SheetWindowTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    main = &Start();
    main->Show();
    doc = main->LabelData();
    doc->SetSeparatelyDesign(true);
    ShowSheet();
  }
  void ShowSheet() {
    main->ShowSheet();
    Settle();
    w = dynamic_cast<TfrmSheet*>(main->HostedView());
    ASSERT_NE(w, nullptr);
    site = w->DrawSite1;
  }
  // Label LabelNo gets Count rectangles at (10 i, 10 i) of the label.
  void PutRects(int LabelNo, int Count) {
    TDOList list;
    for (int i = 0; i < Count; ++i) {
      auto* o = dynamic_cast<TDrawObject*>(DODesignerList().CreateComponent("TLORect"));
      IPtr<IDOPosition> p;
      QueryObjectInterface(o, p);
      // For i = 0 and 1 the left edges are 100 and 110, the offsets that ShowsEveryLabelOnItsFace
      // looks for.
      p->SetLeft(100 + 10 * i);
      p->SetTop(100 + 10 * i);
      p->SetWidth(200);
      p->SetHeight(100);
      list.Add(o);
    }
    doc->WriteLabelObjects(LabelNo, list);
    // The objects made above are still the caller's after the write, so they are released here;
    // LabelCount does the same with those it reads.
    list.FreeObjects();
  }
  int LabelCount(int LabelNo) {
    TDOList list;
    doc->ReadLabelObjects(LabelNo, list);
    const int n = list.Count();
    list.FreeObjects();
    return n;
  }
  // The centre of face Index in site pixels.
  QPoint FaceCentre(int Index) {
    TLOFace* f = GetFaceObject(site, Index);
    return QPoint(f->Left() + f->Width() / 2, f->Top() + f->Height() / 2);
  }
  bool Enabled(const char* Action) {
    TAction* a = w->FindAction(Action);
    // Update comes first so that the answer reflects the present label, sheet and clipboard and
    // not an earlier state.
    a->Update();
    return a->Enabled();
  }
  // A negative To drops at the point At, in site pixels, instead of on a face. Keys accompanies
  // only the release, so Shift has to be recognised at the drop and not at the press.
  void Drag(int From, int To, Qt::KeyboardModifiers Keys = Qt::NoModifier, QPoint At = {}) {
    QWidget* canvas = site->Handle();
    const QPoint start = FaceCentre(From), end = To >= 0 ? FaceCentre(To) : At;
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(canvas, (start + end) / 2);
    QTest::mouseMove(canvas, end);
    QTest::mouseRelease(canvas, Qt::LeftButton, Keys, end);
    Settle();
  }

  TfrmMain* main = nullptr;
  // Both w and site belong to the view that ShowSheet found last; call it again after the main
  // window has changed its document.
  TfrmSheet* w = nullptr;
  TDrawSite* site = nullptr;
  TLabelData* doc = nullptr;
};

TEST_F(SheetWindowTest, ShowsEveryLabelOnItsFace) {
  PutRects(0, 1);
  PutRects(1, 2);
  w->LoadDocument(doc);
  TPaperInfo* paper = doc->GetPaperInfo();
  ASSERT_EQ(GetFaceObjectCount(site), paper->GetFaceCount());
  TDOList all;
  site->GetObjects(all, false);
  std::vector<TDrawObject*> objects;
  for (TDrawObject* o : all)
    if (!dynamic_cast<TLOFace*>(o)) objects.push_back(o);
  // One rectangle on label 0 and two on label 1 make three, once the faces themselves are filtered
  // out.
  ASSERT_EQ(objects.size(), 3u);
  TRect bleed;
  paper->GetFaceBleedRect(1, bleed);
  int onFace1 = 0;
  for (TDrawObject* o : objects) {
    // The window handles whole labels, so the single objects drawn on a face must not react to the
    // mouse.
    EXPECT_FALSE(o->Selectable());
    EXPECT_FALSE(o->Enabled());
    IPtr<IDOPosition> p;
    ASSERT_TRUE(QueryObjectInterface(o, p));
    // An object's place on the sheet is the left edge of its face's bleed plus its offset in the
    // label. Only left edges are compared, so the count of 2 also relies on faces 0 and 1 having
    // different ones.
    if (p->GetLeft() == bleed.Left + 100 || p->GetLeft() == bleed.Left + 110) ++onFace1;
  }
  EXPECT_EQ(onFace1, 2);
  EXPECT_TRUE(site->Enabled());
  EXPECT_TRUE(GetFaceObject(site, doc->CurrentLabelNo())->Checked());
}

TEST_F(SheetWindowTest, LabelsTravelThroughTheClipboardBetweenLabelsAndDocuments) {
  PutRects(0, 2);
  w->LoadDocument(doc);
  doc->SetCurrentLabelNo(0);
  ASSERT_TRUE(Enabled("actCopy"));
  w->FindAction("actCopy")->Execute();
  ASSERT_TRUE(Clipboard()->HasFormat(SheetLabelFormat()));
  EXPECT_EQ(vn::SjisToUtf8(GetClipboardFormatName(SheetLabelFormat())), "test_editor.SheetLabel");
  // An empty label of the same size: no question.
  doc->SetCurrentLabelNo(2);
  ASSERT_TRUE(Enabled("actPaste"));
  w->FindAction("actPaste")->Execute();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(LabelCount(2), 2);
  // The first object carries the size of the label it came from.
  TDOList pasted;
  pasted.PasteFromClipboard(SheetLabelFormat());
  ASSERT_EQ(pasted.Count(), 2);
  TRect bleed;
  // The clipboard still holds the copy of label 0, so the expected size comes from face 0.
  doc->GetPaperInfo()->GetFaceBleedRect(0, bleed);
  EXPECT_EQ(pasted.Items(0)->Name(), LabelSizeName(bleed.Width(), bleed.Height()));
  pasted.FreeObjects();
  // Over a label that holds objects: asked, and No keeps it.
  PutRects(2, 1);
  answers.push_back(mrNo);
  w->PasteLabel();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Utf8(shown[0].Text),
            Utf8("複写先ﾗﾍﾞﾙのﾃﾞｰﾀを削除してから複写します。\r\n複写してもよろしいですか？"_sj));
  // PutRects replaced the two pasted objects with one, so 1 means the label was kept; an accepted
  // paste would have given 2.
  EXPECT_EQ(LabelCount(2), 1);

  // Into another document.
  doc->SetModified(false);
  // The clipboard outlives the document, so the two objects from the old label 0 can still be
  // pasted. The pointers doc, w and site have to be fetched anew.
  main->NewDocument();
  doc = main->LabelData();
  doc->SetSeparatelyDesign(true);
  ShowSheet();
  doc->SetCurrentLabelNo(1);
  w->PasteLabel();
  EXPECT_EQ(LabelCount(1), 2);
}

TEST_F(SheetWindowTest, SizeRuleAndForeignClipboardData) {
  // A deviation of up to 20 in width or height still counts as the same size: 930 against 910 does
  // not differ, 931 does, and so does 529 against 550. The last row is 20 off in both directions
  // and still matches, so the deviations are not added up.
  struct {
    int Dw, Dh;
    bool Differ;
  } cases[] = {{0, 0, false}, {20, 0, false}, {21, 0, true}, {0, -21, true}, {-20, 20, false}};
  const TRect a = Rect(0, 0, 910, 550);
  for (auto& c : cases)
    EXPECT_EQ(LabelSizesDiffer(a, Rect(0, 0, 910 + c.Dw, 550 + c.Dh)), c.Differ) << c.Dw << "," << c.Dh;
  int x = 0, y = 0;
  EXPECT_TRUE(ParseLabelSizeName(LabelSizeName(910, 550), x, y));
  EXPECT_EQ(x, 910);
  EXPECT_EQ(y, 550);
  // A valid name is "Size" followed by two hexadecimal numbers of eight digits, 910 being 38e and
  // 550 being 226. The near misses are one digit short, misspelt at the front, or end in g, which
  // is no hexadecimal digit.
  for (const char* bad : {"", "Size", "Size0000038e0000022", "Sise0000038e00000226", "Size0000038e0000022g"})
    EXPECT_FALSE(ParseLabelSizeName(bad, x, y)) << bad;
  // A block without objects pastes nothing and asks nothing.
  Clipboard()->SetAsBytes(SheetLabelFormat(), std::string(4, '\0'));
  w->PasteLabel();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(LabelCount(doc->CurrentLabelNo()), 0);
}

TEST_F(SheetWindowTest, DraggingALabelCopiesItAndWithShiftMovesIt) {
  PutRects(0, 1);
  w->LoadDocument(doc);
  Drag(0, 1);
  EXPECT_EQ(LabelCount(0), 1);
  EXPECT_EQ(LabelCount(1), 1);
  // The value -1 means that no drag is under way, so the drop has to reset the source face.
  EXPECT_EQ(w->DragSourceFace(), -1);
  Drag(0, 3, Qt::ShiftModifier);
  EXPECT_EQ(LabelCount(0), 0);
  EXPECT_EQ(LabelCount(3), 1);
  // Onto itself and between the faces nothing happens, and the face stays.
  const QPoint centre = FaceCentre(3);
  Drag(3, 3);
  Drag(3, -1, Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(LabelCount(3), 1);
  EXPECT_EQ(FaceCentre(3), centre);
  for (int i = 0; i < GetFaceObjectCount(site); ++i) EXPECT_EQ(w->FaceDropMark(i), 0);
}

TEST_F(SheetWindowTest, OneDesignForAllLabels) {
  PutRects(0, 1);
  doc->SetSeparatelyDesign(false);
  w->LoadDocument(doc);
  // With one shared design there is no single label to copy, cut or paste, so the site is
  // disabled; clearing stays available because it concerns all labels.
  EXPECT_FALSE(site->Enabled());
  EXPECT_FALSE(Enabled("actCopy"));
  EXPECT_FALSE(Enabled("actCut"));
  EXPECT_FALSE(Enabled("actPaste"));
  EXPECT_FALSE(Enabled("actUndo"));
  ASSERT_TRUE(Enabled("actClear"));
  answers.push_back(mrYes);
  w->FindAction("actClear")->Execute();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Utf8(shown[0].Text), Utf8("全てのラベルデータを削除します。よろしいですか？"_sj));
  EXPECT_EQ(LabelCount(0), 0);
}

TEST_F(SheetWindowTest, SheetCommands) {
  const int sheets = doc->GetSheetCount();
  w->FindAction("actAddSheet")->Execute();
  EXPECT_EQ(doc->GetSheetCount(), sheets + 1);
  // A name in use is refused and asked again; its own name is kept.
  TStringList names;
  doc->GetSheetNames(names);
  // The first name belongs to an existing sheet and brings up the message; the second is free and
  // ends the asking.
  std::vector<AnsiString> typed = {names.Strings(0), doc->SheetName() + "x"};
  w->AskSheetName = [&typed](TfrmSheet&, AnsiString& Name) {
    // Returning false gives up the renaming, so an unexpected third question does not read from
    // the empty list.
    if (typed.empty()) return false;
    Name = typed.front();
    typed.erase(typed.begin());
    return true;
  };
  const AnsiString before = doc->SheetName();
  w->RenameSheet();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Utf8(shown[0].Text), Utf8("指定されたシート名はすでに存在します"_sj));
  EXPECT_EQ(doc->SheetName(), before + "x");
  // Copied to the front.
  w->AskSheetPosition = [](TfrmSheet&, bool, int& Position) {
    Position = 0;
    return true;
  };
  w->CopySheet();
  EXPECT_EQ(doc->GetSheetCount(), sheets + 2);
  EXPECT_EQ(doc->CurrentSheetNo(), 0);
  names.Clear();
  doc->GetSheetNames(names);
  // The document starts with two sheets, so the added and renamed one stood at index 2; the copy
  // inserted at 0 pushes it to 3.
  EXPECT_EQ(names.Strings(3), before + "x");
  // Deleted down to one sheet, and then not offered.
  while (doc->GetSheetCount() > 1) {
    // Each deletion asks once, so each pass queues one reply; going from four sheets to one takes
    // three passes.
    answers.push_back(mrOk);
    ASSERT_TRUE(Enabled("actDelSheet"));
    w->FindAction("actDelSheet")->Execute();
  }
  EXPECT_FALSE(Enabled("actDelSheet"));
  EXPECT_FALSE(Enabled("actMoveSheet"));
}

TEST_F(SheetWindowTest, FrontBackAndZoom) {
  doc->SetCurrentLabelNo(1);
  w->btnReverse->Click();
  EXPECT_EQ(doc->CurrentSheetNo(), 1);
  // Turning over selects the label paired with label 1 on the back. Turning to the front again
  // must land on 1, so the pairing has to hold both ways.
  EXPECT_EQ(doc->CurrentLabelNo(), OtherSideLabelIndex(1, doc->GetPaperInfo(), *doc));
  EXPECT_TRUE(w->btnReverse->Down());
  w->ShowSide(false);
  EXPECT_EQ(doc->CurrentSheetNo(), 0);
  EXPECT_EQ(doc->CurrentLabelNo(), 1);
  // The view menu's side items press the buttons and show which side is up.
  auto* back = dynamic_cast<TMenuItem*>(w->FindComponent("mnuReverse"));
  auto* front = dynamic_cast<TMenuItem*>(w->FindComponent("mnuFront"));
  ASSERT_TRUE(back && front);
  back->Click();
  EXPECT_EQ(doc->CurrentSheetNo(), 1);
  EXPECT_TRUE(w->btnReverse->Down());
  // The check marks are brought up to date by the popup handler, so it runs before they are read.
  w->popupView->OnPopup()(w->popupView);
  EXPECT_TRUE(back->Checked());
  EXPECT_FALSE(front->Checked());
  front->Click();
  EXPECT_EQ(doc->CurrentSheetNo(), 0);
  EXPECT_TRUE(w->btnFront->Down());
  w->SetZoom(100);
  const int full = site->Width();
  w->SetZoom(50);
  EXPECT_EQ(w->ZoomScale(), 50);
  EXPECT_TRUE(w->FindAction("act50")->Checked());
  // Half of an odd width has to be rounded, hence the tolerance of one pixel.
  EXPECT_NEAR(site->Width(), full / 2, 1);
  // A zoom of 0 switches to automatic scaling, which must fit the whole sheet into the scroll box
  // without a fixed percentage.
  w->SetZoom(0);
  EXPECT_TRUE(w->AutoZoom());
  EXPECT_LE(site->Width(), w->ExScrollBox1->ClientWidth());
  EXPECT_LE(site->Height(), w->ExScrollBox1->ClientHeight());
}

}  // namespace
}  // namespace vn::test
