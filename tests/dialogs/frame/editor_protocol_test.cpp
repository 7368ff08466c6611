// The property-dialog frame through a small dialog of the tests that hosts
// the position panel and the preview, as the real dialogs do.
#include <gtest/gtest.h>

#include "base/controls/form_panel.h"
#include "base/controls/ruler.h"
#include "base/controls/spin_edit.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/dialog_test_support.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/frame/editor_protocol.h"
#include "dialogs/frame/object_preview.h"
#include "dialogs/frame/position_panel.h"
#include "dialogs/frame/remembered_page.h"
#include "layout/object_creator.h"
#include "layout/objects/line_objects.h"
#include "layout/objects/rect_objects.h"
#include "layout/site/undo.h"
#include "platform/vcl/containers.h"
#include "support/shape_site.h"

using namespace vn::test;
using vn::dialogs::Place;

namespace {

// The page the dialog was left on. It lives outside the form, because each edit makes a new one:
// the destructor writes it and LoadFrom reads it.
int gPage = 0;

// A small dialog for the editor to run: LoadFrom fills it from an object, SaveTo writes it back.
// The counters and throw switches are static, because the form is already freed when a test reads
// the counters and not yet made when a test sets a switch.
class TfrmTestShape : public TForm {
 public:
  explicit TfrmTestShape(TComponent* Owner) : TForm(Owner) {
    ++Created;
    SetName("frmTestShape");
    SetCaption("テスト図形の設定"_sj);
    SetBorderStyle(bsDialog);
    SetKeyPreview(true);
    // Three columns with gaps of 8: the preview with 240, the notebook with 296 and the buttons
    // with 92 make a width of 660. The height is 8 + 28 for the tabs + 240 + 8 = 284.
    SetClientSize(8 + 240 + 8 + 296 + 8 + 92 + 8, 8 + 28 + 240 + 8);
    Tabs = Place<TTabbedPanel>(this, this, "TabbedPanel1", 256, 8, 296, 28);
    TStringList tabs;
    tabs.Add("位置"_sj);
    tabs.Add("その他"_sj);
    Tabs->SetTabs(tabs);
    // The tabs turn the notebook but not the other way round, so a page set by code leaves the tab
    // where it was. Notebook is assigned just below; no tab change may come before that.
    Tabs->OnChange = [this](TObject*) { Notebook->SetPageIndex(Tabs->TabIndex()); };
    Notebook = Place<TNotebook>(this, this, "Notebook1", 256, 36, 296, 240);
    TStringList pages;
    pages.Add("Position");
    pages.Add("Other");
    Notebook->SetPages(&pages);
    // The form owns the preview and frees it with itself; SetParent is the separate step that
    // places it in the window.
    Preview = new TframeObjectPreview(this);
    Preview->SetParent(this);
    Preview->SetBounds(8, 8, 240, 268);
    PositionPanel = Place<TFormPanel>(Notebook->Page(0), this, "fpnlPosition", 4, 8, 288, 132);
    Position = new TfrmPosition(this);
    PositionPanel->SetForm(Position);
    vn::dialogs::PlaceOkCancel(this, 8 + 240 + 8 + 296 + 8, 36);
  }
  // Runs on every way out, also after an exception, so the page is remembered after a cancel too.
  // The body runs before the base class frees the owned controls, so Notebook can still be read.
  ~TfrmTestShape() override {
    StorePage(Notebook, gPage);
    ++Freed;
  }
  void LoadFrom(TDrawObject* Obj) {
    // Counted before the throw, so that a failed load counts as well.
    ++Loads;
    if (ThrowOnLoad) throw Exception("load failed");
    TPositionData d;
    ReadObjectPosition(Obj, d);
    Position->SetData(d);
    // The preview moves its object to the origin, so it gets a copy and never the object being
    // edited.
    Preview->SetObject(CopyDrawObject(Obj, nullptr));
    // Sets notebook and tabs together, which keeps the two in step.
    RestorePage(Notebook, Tabs, gPage);
  }
  void SaveTo(TDrawObject* Obj) {
    TPositionData d;
    Position->GetData(d);
    WriteObjectPosition(Obj, d);
    // Thrown after the write, so that a test can see whether a half-finished save reaches the
    // edited object.
    if (ThrowOnSave) throw Exception("save failed");
  }

  TTabbedPanel* Tabs;
  TNotebook* Notebook;
  TframeObjectPreview* Preview;
  TFormPanel* PositionPanel;
  TfrmPosition* Position;
  static inline int Created = 0, Freed = 0, Loads = 0;
  static inline bool ThrowOnLoad = false, ThrowOnSave = false;
};

class TDOTestEditor : public TDOPropertyEditor<TLORect, TfrmTestShape> {
 public:
  // The steps the editor follows. Protocol hands them out when asked, so a test can change them
  // between two edits; a default value means the usual steps.
  TEditorProtocol Variation;

 protected:
  TEditorProtocol Protocol() override { return Variation; }
};

// Sets the text and not the value, so that parsing and the edit's limits take part in the test.
void Type(TExSpinEdit* Edit, const char* Text) { Edit->SetText(Text); }

class EditorProtocol : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Static values outlive a test, so each test starts them anew.
    TfrmTestShape::Created = TfrmTestShape::Freed = TfrmTestShape::Loads = 0;
    TfrmTestShape::ThrowOnLoad = TfrmTestShape::ThrowOnSave = false;
    gPage = 0;
    // The site keeps the object; rect only points to it.
    rect = &site.Add(std::make_unique<TLORect>());
    rect->SetObjectRect(TRect{100, 100, 400, 300});
    // One full turn above 90: a dialog that wrote the shown angle back would change 450 to 90 and
    // so the object's bytes.
    rect->SetAngle(450);
  }
  // The dialog's answer to an edit, from inside its modal loop.
  bool Edit(TDrawObject* Obj, TDialogExit How, std::function<void(TfrmTestShape*)> Step = {}) {
    AnswerModal(How, [Step](TCustomForm* f) {
      if (Step) Step(dynamic_cast<TfrmTestShape*>(f));
    });
    return DODesignerList().EditObject(Obj);
  }

  ShapeSite site{2000, 2000};
  TDOTestEditor* editor = new TDOTestEditor;
  // Declared after editor, which it registers, because members are initialised in the order of
  // their declaration.
  TScopedDesigner scoped{editor};
  TLORect* rect = nullptr;
};

TEST_F(EditorProtocol, LeavingWithoutAConfirmedChangeRecordsNothing) {
  const AnsiString before = StreamBytes(rect);
  for (TDialogExit how : {TDialogExit::Cancel, TDialogExit::Escape, TDialogExit::CloseBox}) {
    // A width is typed before each way out, so that a dialog writing straight into the object
    // would fail the comparison below.
    EXPECT_FALSE(Edit(rect, how, [](TfrmTestShape* f) { Type(f->Position->esWidth, "12.5"); })) << ExitName(how);
    EXPECT_EQ(StreamBytes(rect), before) << ExitName(how);
  }
  EXPECT_TRUE(Edit(rect, TDialogExit::Ok)) << "OK without a change";
  EXPECT_EQ(StreamBytes(rect), before) << "the angle of 450 shown as 90 goes back as it was";
  // OK returned true, yet without a difference there is no undo step.
  EXPECT_EQ(UndoList.Count(), 0);
  EXPECT_EQ(TfrmTestShape::Freed, TfrmTestShape::Created);
}

TEST_F(EditorProtocol, AConfirmedChangeIsOneStepThatUndoesExactly) {
  const AnsiString before = StreamBytes(rect);
  EXPECT_TRUE(Edit(rect, TDialogExit::Ok, [](TfrmTestShape* f) {
    // The edits show millimetres with one decimal and the object holds tenths, so 3.5 becomes 35.
    Type(f->Position->esLeft, "3.5");
    f->Position->cbLock->SetChecked(true);
  }));
  EXPECT_EQ(rect->GetLeft(), 35);
  EXPECT_FALSE(rect->Movable());
  EXPECT_EQ(rect->Angle(), 450);
  // Two fields were changed in one run of the dialog, and they make one step together.
  ASSERT_EQ(UndoList.Count(), 1);
  EXPECT_EQ(UndoList.Actions(0)->Name(), "設定変更"_sj);
  const AnsiString after = StreamBytes(rect);
  UndoList.Undo();
  EXPECT_EQ(StreamBytes(rect), before);
  UndoList.Redo();
  EXPECT_EQ(StreamBytes(rect), after);
}

TEST_F(EditorProtocol, AnErrorOfTheDialogLeavesTheObjectAndTheUndoListAlone) {
  const AnsiString before = StreamBytes(rect);
  TfrmTestShape::ThrowOnSave = true;
  AnswerModal(TDialogExit::Ok,
              [](TCustomForm* f) { Type(static_cast<TfrmTestShape*>(f)->Position->esTop, "1.0"); });
  EXPECT_THROW(DODesignerList().EditObject(rect), Exception);
  EXPECT_EQ(StreamBytes(rect), before) << "what SaveTo wrote before it failed never reached the object";

  TfrmTestShape::ThrowOnSave = false;
  TfrmTestShape::ThrowOnLoad = true;
  // No answer is queued this time: the load fails before the dialog shows, so no modal loop would
  // take it.
  EXPECT_THROW(DODesignerList().EditObject(rect), Exception);
  EXPECT_EQ(StreamBytes(rect), before);
  EXPECT_EQ(UndoList.Count(), 0);
  EXPECT_EQ(TfrmTestShape::Freed, TfrmTestShape::Created) << "the dialog is freed on every path";
}

TEST_F(EditorProtocol, TheEditorTakesItsClassAndItsSubclassesOnly) {
  auto& circle = site.Add(std::make_unique<TLOCircle>());
  // The circle is served as a subclass of TLORect; the line below is not one.
  EXPECT_TRUE(editor->CanEdit(&circle));
  EXPECT_TRUE(Edit(&circle, TDialogExit::Ok, [](TfrmTestShape* f) { Type(f->Position->esWidth, "20.0"); }));
  EXPECT_EQ(circle.GetWidth(), 200);

  auto& line = site.Add(std::make_unique<TLOLine>());
  bool cancelled = true;
  // Asks this editor directly, because the list could pass the line on to another designer.
  EXPECT_FALSE(editor->EditObject(&line, cancelled));
  EXPECT_EQ(TfrmTestShape::Created, 1) << "no dialog for a class it does not serve";
}

TEST_F(EditorProtocol, TheVariationsOfTheSteps) {
  // No content to show: handled, cancelled, never shown, no step.
  int asked = 0;
  // Asked with the finished form, so the dialog has to be made first. After a false it is freed
  // without a load, hence Freed is 1 and Loads 0 below.
  editor->Variation.CanShow = [&](TCustomForm* f) {
    ++asked;
    EXPECT_TRUE(dynamic_cast<TfrmTestShape*>(f));
    return false;
  };
  bool cancelled = false;
  EXPECT_TRUE(editor->EditObject(rect, cancelled));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(TfrmTestShape::Loads, 0);
  EXPECT_EQ(TfrmTestShape::Freed, 1);

  // The insertion item shows without loading.
  editor->Variation = TEditorProtocol();
  // The fresh protocol above also drops the CanShow that would refuse again.
  editor->Variation.LoadBeforeShow = false;
  AnswerModal(TDialogExit::Cancel);
  EXPECT_TRUE(editor->EditObject(rect, cancelled));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(TfrmTestShape::Loads, 0);
  EXPECT_EQ(UndoList.Count(), 0);
}

TEST_F(EditorProtocol, ANewObjectGetsOnlyTheCreatorsStep) {
  AnswerModal(TDialogExit::Cancel);
  EXPECT_FALSE(InsertNewObject(&site.Site, new TLORect, true, false));
  TDOList objects;
  site.Site.GetObjects(objects, false);
  // This one is the rectangle from SetUp.
  EXPECT_EQ(objects.Count(), 1) << "a cancelled new object is discarded";

  AnswerModal(TDialogExit::Ok,
              [](TCustomForm* f) { static_cast<TfrmTestShape*>(f)->Position->cbDontPrint->SetChecked(true); });
  EXPECT_TRUE(InsertNewObject(&site.Site, new TLORect, true, false));
  // Only the step for adding is there; the settings confirmed on the way in make none of their
  // own.
  ASSERT_EQ(UndoList.Count(), 1);
  EXPECT_EQ(UndoList.Actions(0)->Name(), "追加"_sj);
  // Emptied, so that the earlier answer cannot be part of the new count.
  objects.Clear();
  site.Site.GetObjects(objects, false);
  ASSERT_EQ(objects.Count(), 2);
  // The new object is item 0, ahead of the rectangle from SetUp, for which the box was never
  // checked.
  EXPECT_TRUE(dynamic_cast<TLORect*>(objects.Items(0))->DontPrint())
      << "the confirmed copy went into the new object";
}

TEST_F(EditorProtocol, TheTabPageIsRememberedAlsoAfterCancel) {
  EXPECT_FALSE(Edit(rect, TDialogExit::Cancel, [](TfrmTestShape* f) {
    EXPECT_EQ(f->Notebook->PageIndex(), 0);
    // Only the notebook is turned here. On the next opening the tab stands at 1 as well, because
    // RestorePage sets both from gPage.
    f->Notebook->SetPageIndex(1);
  }));
  EXPECT_EQ(gPage, 1);
  Edit(rect, TDialogExit::Cancel, [](TfrmTestShape* f) {
    EXPECT_EQ(f->Notebook->PageIndex(), 1);
    EXPECT_EQ(f->Tabs->TabIndex(), 1);
  });
}

// --- the position panel ---------------------------------------------------------

class PositionPanel : public DialogTest {
 protected:
  std::unique_ptr<TfrmPosition> panel;
  int changes = 0;
  void SetUp() override {
    DialogTest::SetUp();
    panel.reset(new TfrmPosition(nullptr));
    panel->OnChange = [this](TObject*) { ++changes; };
  }
  // Builds a record that the controls cannot show as it is: an angle below 0, a width of 0.5 mm
  // under the least 2.0 and a height of 1200 mm over the greatest 1000.0. Showing it and giving it
  // back are therefore different things.
  TPositionData Given(bool hasAutoSize, bool autoSize, bool hasBlend) {
    TPositionData d;
    d.Angle = -30;
    d.Locked = true;
    d.HasAutoSize = hasAutoSize;
    d.AutoSize = autoSize;
    d.Left = -15;
    d.Top = 250;
    d.Width = 5;  // below the edit's least 2 mm
    d.Height = 12000;
    d.HasBlend = hasBlend;
    d.BlendRatio = 40;
    return d;
  }
};

TEST_F(PositionPanel, ShowsTheRecordAndGivesBackWhatTheUserLeftAlone) {
  // AutoSize is set although HasAutoSize is not, a pair the hidden check box must not alter.
  const TPositionData given = Given(false, true, true);
  panel->SetData(given);
  // -30 is shown as -30 + 360 = 330.
  EXPECT_EQ(panel->esRotate->Value(), 330);
  EXPECT_TRUE(panel->cbLock->Checked());
  EXPECT_FALSE(panel->cbDontPrint->Checked());
  EXPECT_FALSE(panel->cbAutoSize->Visible());
  EXPECT_FALSE(panel->cbAutoSize->Checked());
  EXPECT_EQ(panel->esLeft->Text(), "-1.5");
  EXPECT_EQ(panel->esTop->Text(), "25.0");
  EXPECT_EQ(panel->esWidth->Text(), "2.0");
  EXPECT_EQ(panel->esHeight->Text(), "1000.0");
  // The blend controls stay hidden even with HasBlend set; the ratio of 40 only passes through the
  // panel.
  EXPECT_FALSE(panel->seBlend->Visible());
  EXPECT_FALSE(panel->lblBlend->Visible());
  EXPECT_EQ(changes, 0);

  TPositionData back;
  panel->GetData(back);
  // An untouched control gives back the record's value and not the shown one: -30 instead of 330,
  // a width of 5 instead of 20, a height of 12000 instead of 10000.
  EXPECT_EQ(back.Angle, -30);
  EXPECT_EQ(back.Width, 5);
  EXPECT_EQ(back.Height, 12000);
  EXPECT_EQ(back.Left, -15);
  EXPECT_TRUE(back.AutoSize) << "without auto size the record's value is kept";
  EXPECT_TRUE(back.HasBlend);
  EXPECT_EQ(back.BlendRatio, 40);

  // Typed values, out of range ones held inside it (Enter confirms without
  // leaving the edit).
  Type(panel->esRotate, "400");
  Type(panel->esWidth, "0.5");
  Type(panel->esLeft, "12.3");
  panel->cbDontPrint->SetChecked(true);
  panel->GetData(back);
  // 400 is held at the limit of 360 and not turned into 40.
  EXPECT_EQ(back.Angle, 360);
  // The record had this same 0.5 mm, but now it was typed, so the edit's limit applies and gives
  // 20.
  EXPECT_EQ(back.Width, 20);
  EXPECT_EQ(back.Left, 123);
  EXPECT_TRUE(back.DontPrint);
}

TEST_F(PositionPanel, AutoSizeAndValidSizesNotifyTheDialog) {
  panel->SetData(Given(true, true, false));
  EXPECT_TRUE(panel->cbAutoSize->Visible());
  EXPECT_TRUE(panel->cbAutoSize->Checked());
  EXPECT_TRUE(panel->esWidth->Enabled()) << "loading never disables the size";
  EXPECT_EQ(changes, 0);

  // Loading left the size enabled with the box checked, so it takes a change to off and on again
  // to see the size disabled.
  panel->cbAutoSize->SetChecked(false);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(panel->esWidth->Enabled());
  panel->cbAutoSize->SetChecked(true);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(panel->esWidth->Enabled());
  EXPECT_FALSE(panel->lblHeight->Enabled());
  TPositionData back;
  panel->GetData(back);
  EXPECT_TRUE(back.AutoSize);

  changes = 0;
  Type(panel->esWidth, "30.0");
  Type(panel->esWidth, "x");
  Type(panel->esHeight, "0.1");
  Type(panel->esRotate, "45");
  Type(panel->esLeft, "3.0");
  // Of the five texts, x is no number, a height of 0.1 is under the least, and angle and left are
  // not sizes; that leaves the width of 30.0.
  EXPECT_EQ(changes, 1) << "only the valid width fires";
}

TEST(ObjectPosition, MovesThroughTheObjectsInterfaces) {
  ShapeSite site;
  auto& rect = site.Add(std::make_unique<TLORect>());
  TPositionData d;
  d.Angle = 30;
  d.Locked = true;
  d.DontPrint = true;
  d.Left = 10;
  d.Top = 20;
  d.Width = 300;
  d.Height = 400;
  d.BlendRatio = 60;
  WriteObjectPosition(&rect, d);
  // A second record, so that equal values can only have come through the object.
  TPositionData back;
  ReadObjectPosition(&rect, back);
  EXPECT_EQ(back.Angle, 30);
  EXPECT_TRUE(back.Locked);
  EXPECT_TRUE(back.DontPrint);
  // Both Has flags tell what the object read offers: a rectangle has a blend ratio but no auto
  // size.
  EXPECT_FALSE(back.HasAutoSize);
  EXPECT_TRUE(back.HasBlend);
  EXPECT_EQ(back.BlendRatio, 60);
  EXPECT_EQ(back.Left, 10);
  EXPECT_EQ(back.Top, 20);
  EXPECT_EQ(back.Width, 300);
  EXPECT_EQ(back.Height, 400);

  // A line offers no rotation and no position record.
  auto& line = site.Add(std::make_unique<TLOLine>());
  WriteObjectPosition(&line, d);
  // back still holds the rectangle's values, so an angle of 0 shows that reading also resets what
  // the object does not offer.
  ReadObjectPosition(&line, back);
  EXPECT_EQ(back.Angle, 0);
  EXPECT_TRUE(back.Locked);
  EXPECT_FALSE(back.HasAutoSize);
}

// --- the preview -------------------------------------------------------------------

TEST_F(EditorProtocol, ThePreviewFitsOrShowsTrueSize) {
  TfrmTestShape form(nullptr);
  auto* big = new TLORect;
  // Away from the origin and 300 by 200 mm large, so that both the move and the scaling can be
  // seen.
  big->SetObjectRect(TRect{500, 700, 500 + 3000, 700 + 2000});
  // Given without a copy, so that the pointer kept here shows what the preview does to its object.
  form.Preview->SetObject(big);
  form.Show();
  Settle();
  TDrawSite* ds = form.Preview->dsPreview;
  TExScrollBox* box = form.Preview->scrBoxPreview;
  TRect b;
  big->GetBoundsRect(b);
  EXPECT_EQ(b.Left, 0) << "the copy is moved to the origin";
  EXPECT_EQ(b.Top, 0);
  // With the left and top edges at 0, right and bottom are the full size.
  EXPECT_EQ(ds->LogWidth(), b.Right);
  EXPECT_EQ(ds->LogHeight(), b.Bottom);
  const TRect client = box->ClientRect();
  EXPECT_LT(ds->Scaler()->Scale(), 100);
  // 12 is a margin of 6 on both sides, the same 6 at which the picture starts in true size below.
  EXPECT_LE(ds->Width(), client.Width() - 12);
  // One pixel of play, since halving an odd size rounds.
  EXPECT_NEAR(ds->Left() + ds->Width() / 2, client.Width() / 2, 1);
  EXPECT_NEAR(ds->Top() + ds->Height() / 2, client.Height() / 2, 1);
  EXPECT_FALSE(box->HorzScrollBar()->IsScrollBarVisible());

  // At 100 % the object is larger than the box, so it starts at the margin instead of the centre
  // and both scroll bars appear.
  form.Preview->chkShowTrueSize->SetChecked(true);
  EXPECT_EQ(ds->Scaler()->Scale(), 100);
  EXPECT_EQ(ds->Left(), 6);
  EXPECT_EQ(ds->Top(), 6);
  EXPECT_TRUE(box->HorzScrollBar()->IsScrollBarVisible());
  EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
}

// --- pictures -----------------------------------------------------------------------

class FramePictures : public EditorProtocol {};

TEST_F(FramePictures, TheTestDialogWithPreviewAndPositionPanel) {
  rect->SetFrameWidth(20);
  // The picture is taken inside the step, while the dialog is still open; window() gives the
  // top-level widget around the form.
  Edit(rect, TDialogExit::Cancel,
       [](TfrmTestShape* f) { SaveDialogPicture(f->Handle()->window(), "frame_test_dialog"); });
}

}  // namespace
