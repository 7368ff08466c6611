// The layout window hosted by the real main window: the label it binds and
// commits, keys, zoom, its commands and their enabled states, the style
// tools, the guide lines and the status bar.
// First: the draw-site commands name the undo list TActionList.
#include "editor/draw_site_operations.h"
#include <QComboBox>
#include <QTest>

#include "base/interface_base.h"
#include "editor/layout_window.h"
#include "editor_fixture.h"
#include "label/label_positions.h"
#include "layout/object_creator.h"
#include "layout/objects/label_object.h"
#include "layout/objects/object_group.h"
#include "layout/objects/object_list_utils.h"
#include "layout/objects/rect_objects.h"
#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/site/lo_interfaces.h"
#include "layout/site/universal_ghosts.h"
#include "printing/paper_view.h"
#include "printing/paper_view.h"
#include "layout/text/text_object.h"
#include "platform/rtl/streams.h"
#include "platform/vcl/bars.h"
#include "platform/vcl/clipboard.h"

namespace vn::test {
namespace {

// Answers every text's dialog with OK or Cancel, counting the questions.
class TTestTextDesigner : public TDODesigner {
 public:
  // True plays OK and false plays Cancel.
  bool Answer = true;
  // Counts the edits of texts, not the CanEdit queries that precede them.
  int Asked = 0;
  bool CanEdit(TDrawObject* Obj) override { return dynamic_cast<TLOText*>(Obj) != nullptr; }
  // The result says whether this designer took the object, and Cancelled says how the dialog
  // ended. A text with Answer false gives true with Cancelled set; another object gives false and
  // leaves Cancelled untouched.
  bool EditObject(TDrawObject* Obj, bool& Cancelled) override {
    if (!CanEdit(Obj)) return false;
    ++Asked;
    Cancelled = !Answer;
    return true;
  }
};

// Answers every object's dialog with OK or Cancel.
class TTestAnyDesigner : public TDODesigner {
 public:
  bool Answer = true;
  int Asked = 0;
  // Taking whatever object it is given lets one designer serve tools of different kinds.
  bool CanEdit(TDrawObject* Obj) override { return Obj != nullptr; }
  bool EditObject(TDrawObject* Obj, bool& Cancelled) override {
    if (!Obj) return false;
    ++Asked;
    Cancelled = !Answer;
    return true;
  }
};

// Comparing the streamed form of two lists covers every property that is stored, and their order.
// The size is passed along because the stream may hold zero bytes.
std::string Bytes(const TDOList& List) {
  TMemoryStream s;
  List.SaveToStream(s);
  return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// The object's own rectangle (its bounds take the pen in too).
TRect BoundsOf(TDrawObject* Obj) {
  IPtr<IDOPosition> p;
  // An object without a position gives the empty rectangle, not a failure.
  if (!QueryObjectInterface(Obj, p)) return {};
  return Rect(p->GetLeft(), p->GetTop(), p->GetLeft() + p->GetWidth(), p->GetTop() + p->GetHeight());
}

// Two copies of a label are in play: the live objects in site and the stored ones in doc.
// CommitLabel carries the first into the second, and binding or reloading goes the other way.
// Tests change the live side by commands or by Qt events sent to the site's widget, then usually
// finish with ExpectCommittedEqual.
class LayoutWindowTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    main = &Start();
    main->Show();
    Settle();
    // The cast gives null when another view is hosted, and the assertion then stops the set-up
    // before w is used.
    w = dynamic_cast<TfrmLayout*>(main->HostedView());
    ASSERT_NE(w, nullptr);
    site = w->DrawSite1;
    doc = main->LabelData();
    site->SetFocus();
  }
  void TearDown() override {
    // The alignment test's hook refers to one of its local variables, so it must not outlive that
    // test.
    DSOChoiceHook() = nullptr;
    // Set only by a test that registered a text designer; the list is shared by the whole process,
    // so the designer would otherwise answer in later tests.
    if (designer) DODesignerList().Remove(designer);
    EditorTest::TearDown();
  }

  // Class is a registered class name such as TLORect, and R is in tenths of a millimetre. The
  // object becomes the site's component first, is then placed, and joins the drawing last. New
  // objects come to the front of the list, so the latest one is Objects().Items(0).
  TDrawObject* AddObject(const char* Class, TRect R) {
    auto* o = dynamic_cast<TDrawObject*>(DODesignerList().CreateComponent(Class));
    site->InsertComponent(o);
    IPtr<IDOPosition> p;
    EXPECT_TRUE(QueryObjectInterface(o, p));
    p->SetLeft(R.Left);
    p->SetTop(R.Top);
    p->SetWidth(R.Width());
    p->SetHeight(R.Height());
    site->AddObject(o);
    return o;
  }
  // The list is a snapshot of pointers to the site's own objects: it does not follow later
  // changes, and its objects must not be freed by the caller.
  TDOList Objects(bool SelectedOnly = false) {
    TDOList list;
    site->GetObjects(list, SelectedOnly);
    return list;
  }
  // Commits and checks that the label reads back as the site holds it.
  void ExpectCommittedEqual() {
    // Marked by hand, so the check does not depend on whether the test's last step left the mark.
    site->SetModified(true);
    w->CommitLabel();
    TDOList stored, read;
    // Objects on the paper image layer are left out, as the label does not store them.
    for (TDrawObject* o : Objects())
      if (o->LayerGroup() != kPaperImageLayer) stored.Add(o);
    doc->ReadLabelObjects(doc->CurrentLabelNo(), read);
    // The label reads back in the opposite order to the site's list, and the byte comparison
    // depends on order.
    ReverseObjectList(read);
    // The window's context menu is the site's business, not the label's.
    for (TDrawObject* o : stored) o->SetPopupMenu(nullptr);
    EXPECT_EQ(Bytes(read), Bytes(stored));
    // The live objects get their menu back, since the test may go on using them.
    for (TDrawObject* o : stored) o->SetPopupMenu(w->popupObject);
    // The objects read belong to this method, while those in stored are still the site's.
    read.FreeObjects();
  }
  // Replaces the selection; objects not named lose theirs.
  void Select(std::initializer_list<TDrawObject*> List) {
    site->SelectAll(false);
    for (TDrawObject* o : List) o->SetSelected(true);
  }

  TfrmMain* main = nullptr;
  // Valid only while this view stays hosted: a test that has the view made again must fetch it
  // anew.
  TfrmLayout* w = nullptr;
  TDrawSite* site = nullptr;
  TLabelData* doc = nullptr;
  TTestTextDesigner* designer = nullptr;
};

TEST_F(LayoutWindowTest, BindsTheCurrentLabelAndCommitsItBack) {
  TRect bleed;
  w->FaceInfo.GetBleedRect(bleed);
  // The site's logical size is that of the label with its bleed, in tenths of a millimetre; the
  // ruler counts whole millimetres, hence the division by 10.
  EXPECT_EQ(site->LogWidth(), bleed.Width());
  EXPECT_EQ(site->LogHeight(), bleed.Height());
  EXPECT_EQ(w->rlrHorizontal->RulerLength(), bleed.Width() / 10);
  AddObject("TLORect", Rect(100, 100, 400, 300));
  AddObject("TLOCircle", Rect(50, 60, 150, 160));
  ExpectCommittedEqual();
  EXPECT_FALSE(w->IsModified());
  // A commit ends the undo history as well as the modified mark.
  EXPECT_TRUE(UndoStepName().empty());
  // The main window reloads it as it was.
  w->ReloadLayout();
  EXPECT_EQ(Objects().Count(), 2);
  // The circle was added later and stands at 0, so the rectangle is at 1.
  EXPECT_EQ(BoundsOf(Objects().Items(1)), Rect(100, 100, 400, 300));
}

// A window that goes after another took over leaves the other's hooks alone.
TEST_F(LayoutWindowTest, AWindowThatGoesLeavesTheNewObjectStyleOfTheNextOne) {
  TDrawObject* styled = nullptr;
  // The address of styled serves as the mark of whoever holds the hook; the same mark is needed to
  // release it.
  SetNewObjectStyleHandler(&styled, [&styled](TDrawObject* Obj) { styled = Obj; });
  {
    // The second window takes the hook for itself when it is made.
    auto other = std::make_unique<TfrmLayout>(main);
    ASSERT_TRUE(LOCreatorHooks().NewObject);
    // The test takes the hook back while the window still lives, so the window's destructor runs
    // as one that no longer holds it.
    SetNewObjectStyleHandler(&styled, [&styled](TDrawObject* Obj) { styled = Obj; });
  }
  ASSERT_TRUE(LOCreatorHooks().NewObject) << "the window that went cleared the hook it no longer held";
  TLORect probe;
  LOCreatorHooks().NewObject(&probe);
  EXPECT_EQ(styled, &probe);
  // The handler refers to a local variable and must be gone before the test returns.
  SetNewObjectStyleHandler(&styled, nullptr);
}

TEST_F(LayoutWindowTest, SwitchingLabelOrSideCommitsFirst) {
  // With separate designs each label holds its own objects; the window is bound again to take up
  // the new mode.
  doc->SetSeparatelyDesign(true);
  w->BindDocument(doc);
  ASSERT_GT(doc->GetPaperInfo()->GetFaceCount(), 1);
  AddObject("TLORect", Rect(100, 100, 400, 300));
  EXPECT_TRUE(w->PaperSite1->Enabled());
  // Label 1 shows no objects, and the rectangle can be read from label 0 only because the switch
  // committed it first.
  w->ShowLabel(1);
  EXPECT_EQ(doc->CurrentLabelNo(), 1);
  EXPECT_EQ(Objects().Count(), 0);
  TDOList read;
  doc->ReadLabelObjects(0, read);
  EXPECT_EQ(read.Count(), 1);
  // Objects read from the document belong to the reader.
  read.FreeObjects();
  EXPECT_TRUE(UndoStepName().empty());
  w->ShowSide(true);
  EXPECT_EQ(doc->CurrentSheetNo(), 1);
  // The expected label is worked out from label 1, the one shown before the sheet was turned.
  EXPECT_EQ(doc->CurrentLabelNo(), OtherSideLabelIndex(1, doc->GetPaperInfo(), *doc));
  EXPECT_TRUE(w->btnReverse->Down());
}

TEST_F(LayoutWindowTest, ArrowKeysMoveTheSelectionAsOneStepPerRun) {
  TDrawObject* free = AddObject("TLORect", Rect(200, 200, 300, 300));
  TDrawObject* locked = AddObject("TLORect", Rect(5, 200, 105, 300));
  locked->SetMovable(false);
  Select({free, locked});
  // Steps left from adding the objects would hide whether the moves make exactly one.
  ClearUndoSteps();
  QWidget* canvas = site->Handle();
  QTest::keyClick(canvas, Qt::Key_Right);
  QTest::keyClick(canvas, Qt::Key_Right);
  QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
  // A plain arrow key moves by 10 units, or 1 mm, and one with Shift by 1 unit: 200 + 10 + 10 =
  // 220 across and 200 + 1 = 201 down.
  EXPECT_EQ(BoundsOf(free), Rect(220, 201, 320, 301));
  // Never moved, but its centre is kept inside.
  EXPECT_EQ(BoundsOf(locked).Left, 5);
  // Keys that follow one another belong to one run; ending it here closes the step at a known
  // moment.
  w->EndKeyMoveRun();
  EXPECT_EQ(Utf8(UndoStepName()), Utf8("移動"_sj));
  // One undo takes back the three key presses together.
  UndoLastStep();
  EXPECT_EQ(BoundsOf(free), Rect(200, 200, 300, 300));
  EXPECT_TRUE(UndoStepName().empty());
  ExpectCommittedEqual();
}

TEST_F(LayoutWindowTest, ZoomStepsStopAtTheEndsAndAreRemembered) {
  // 400 and 25 are the last steps at either end, so going further leaves the zoom as it is.
  w->SetZoom(400);
  w->Magnify();
  EXPECT_EQ(w->ZoomScale(), 400);
  w->SetZoom(25);
  w->Reduce();
  EXPECT_EQ(w->ZoomScale(), 25);
  w->Magnify();
  EXPECT_EQ(w->ZoomScale(), 50);
  EXPECT_TRUE(w->FindAction("act50")->Checked());
  EXPECT_FALSE(w->AutoZoom());
  w->SetZoom(150);
  main->ShowSheet();
  main->ShowLayout();
  // Chosen again, the view is made again.
  main->ShowLayout();
  // The earlier window has been replaced, so the old pointer is not used again.
  w = dynamic_cast<TfrmLayout*>(main->HostedView());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ZoomScale(), 150);
  // Zero stands for the automatic zoom, not for a scale.
  w->SetZoom(0);
  EXPECT_TRUE(w->AutoZoom());
}

TEST_F(LayoutWindowTest, TextFromTheClipboardIsPastedWithCtrlV) {
  Clipboard()->SetAsText("山田太郎"_sj);
  site->SetFocus();
  QTest::keyClick(site->Handle(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(Objects().Count(), 1);
  auto* text = dynamic_cast<TLOText*>(Objects().Items(0));
  ASSERT_NE(text, nullptr);
  // The clipboard text had no line end; the text object keeps lines, and each one reads back with
  // CR LF.
  EXPECT_EQ(Utf8(text->Text().Text()), Utf8("山田太郎\r\n"_sj));
  EXPECT_TRUE(text->Selected());
  EXPECT_EQ(Utf8(UndoStepName()), Utf8("追加"_sj));
  ExpectCommittedEqual();
}

TEST_F(LayoutWindowTest, EditFirstToolsAskTheDesignersAndAreEnabledByThem) {
  TCustomAction* act = w->FindAction("actText");
  // The enabled state is worked out in Update, so it is called again after the designer is
  // registered.
  act->Update();
  EXPECT_FALSE(act->Enabled());
  designer = new TTestTextDesigner;  // the list keeps its one reference
  DODesignerList().Add(designer);
  act->Update();
  ASSERT_TRUE(act->Enabled());
  // Drawn tools need no dialog.
  w->FindAction("actRect")->Update();
  EXPECT_TRUE(w->FindAction("actRect")->Enabled());

  // On Cancel the question is counted but no object stays on the label.
  designer->Answer = false;
  act->Execute();
  EXPECT_EQ(designer->Asked, 1);
  EXPECT_EQ(Objects().Count(), 0);
  designer->Answer = true;
  act->Execute();
  EXPECT_EQ(designer->Asked, 2);
  ASSERT_EQ(Objects().Count(), 1);
  EXPECT_NE(dynamic_cast<TLOText*>(Objects().Items(0)), nullptr);
  EXPECT_EQ(Utf8(UndoStepName()), Utf8("追加"_sj));
  ExpectCommittedEqual();

  // The property command edits the one selected object.
  Select({Objects().Items(0)});
  w->FindAction("DSAEditProperty1")->Execute();
  EXPECT_EQ(designer->Asked, 3);
}

TEST_F(LayoutWindowTest, EveryEditFirstToolInsertsOnOKAndNothingOnCancel) {
  auto* any = new TTestAnyDesigner;  // the list keeps its one reference
  DODesignerList().Add(any);
  // The deco string's picture font is content this build may lack: its
  // "insert the CD" question defaults to retrying, so answer it with Cancel.
  int missingContent = 0;
  // The handler counts in a local variable, so it is taken off again at the end.
  dataMain->AppFrame1->SetOnCDNotFound([&](const AnsiString&, bool& Retry) {
    ++missingContent;
    Retry = false;
  });
  for (const char* name : {"actText", "actDate", "actProfile", "actDecoString", "actDecoLine", "actAlphaMask",
                           "actLogo", "actOnePoint", "actImageFile", "actTwain", "actJANCode", "actProfileFace",
                           "actProfileMark", "actProfileQR", "actInsertion", "actBackground"}) {
    SCOPED_TRACE(name);
    TCustomAction* act = w->FindAction(name);
    ASSERT_NE(act, nullptr);
    act->Update();
    ASSERT_TRUE(act->Enabled());
    // Objects from the earlier tools stay on the label, so each tool is measured against the count
    // at its own start.
    const int before = Objects().Count();
    ClearUndoSteps();
    any->Answer = false;
    const int asked = any->Asked;
    act->Execute();
    // Growth is enough here; how many questions a tool asks is left open.
    EXPECT_GT(any->Asked, asked) << "the designer was asked";
    EXPECT_EQ(Objects().Count(), before);
    EXPECT_TRUE(UndoStepName().empty());
    any->Answer = true;
    act->Execute();
    EXPECT_GT(Objects().Count(), before);
    EXPECT_FALSE(UndoStepName().empty());
    ExpectCommittedEqual();
  }
  EXPECT_LE(missingContent, 1) << "asked once, not on every read";
  dataMain->AppFrame1->SetOnCDNotFound(nullptr);
  // TearDown knows only the designer member, so this one is removed here.
  DODesignerList().Remove(any);
}

TEST_F(LayoutWindowTest, SeparatingATextGivesOneSelectedTextALineAsOneStep) {
  auto* three = dynamic_cast<TLOText*>(AddObject("TLOText", Rect(10, 20, 400, 300)));
  auto* one = dynamic_cast<TLOText*>(AddObject("TLOText", Rect(10, 400, 400, 500)));
  ASSERT_TRUE(three && one);
  TStringList lines;
  lines.SetText("A\r\nBB\r\nCCC\r\n");
  three->SetText(lines);
  lines.SetText("single\r\n");
  one->SetText(lines);
  TCustomAction* act = w->FindAction("DSASeparateText");
  Select({one});
  act->Update();
  EXPECT_FALSE(act->Enabled()) << "a text of one line is not split";
  // Switched on beforehand so that the check further down can show the command resets it.
  MoveModeOptions().CircumMode = true;
  ASSERT_EQ(three->Text().Count(), 3);
  // The one-line text is selected too but yields no piece: two texts and three new lines make five
  // objects, with three selected.
  Select({three, one});
  act->Update();
  ASSERT_TRUE(act->Enabled());
  ClearUndoSteps();
  act->Execute();

  TDOList all = Objects(), selected = Objects(true);
  EXPECT_EQ(all.Count(), 5) << "the texts themselves stay";
  ASSERT_EQ(selected.Count(), 3);
  TRect r;
  // The measured rectangle of the whole text gives each piece its full width and a third of its
  // height.
  three->MeasureTextRect(r);
  std::vector<std::string> texts;
  std::vector<int> tops;
  for (TDrawObject* o : selected) {
    auto* t = dynamic_cast<TLOText*>(o);
    ASSERT_NE(t, nullptr);
    texts.push_back(Utf8(t->Text().Text()));
    tops.push_back(BoundsOf(t).Top);
    EXPECT_EQ(BoundsOf(t).Width(), r.Width());
    EXPECT_EQ(BoundsOf(t).Height(), r.Height() / 3);
  }
  // Sorted, so the order of the selection does not matter.
  std::sort(tops.begin(), tops.end());
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"A\r\n", "BB\r\n", "CCC\r\n"}));
  // Centred on the label, a line under the other.
  EXPECT_EQ(tops[0], site->LogHeight() / 2 - (r.Top + r.Bottom) / 2 + r.Top);
  EXPECT_EQ(tops[1] - tops[0], r.Height() / 3);
  EXPECT_EQ(tops[2] - tops[1], r.Height() / 3);
  EXPECT_FALSE(MoveModeOptions().CircumMode);
  EXPECT_EQ(Utf8(UndoStepName()), Utf8("文字列の分割"_sj));
  // A single undo removes the three lines together, and a single redo brings them back.
  EXPECT_TRUE(UndoLastStep());
  EXPECT_EQ(Objects().Count(), 2);
  EXPECT_TRUE(RedoLastStep());
  EXPECT_EQ(Objects().Count(), 5);
  ExpectCommittedEqual();
}

TEST_F(LayoutWindowTest, GroupingIsOneStepAndUngroupingGivesTheMembersBack) {
  TDrawObject* a = AddObject("TLORect", Rect(100, 100, 200, 200));
  TDrawObject* b = AddObject("TLORect", Rect(300, 100, 400, 200));
  TDrawObject* c = AddObject("TLOCircle", Rect(100, 300, 200, 400));
  ClearUndoSteps();
  TCustomAction* group = w->FindAction("actGroup");
  Select({a});
  group->Update();
  // A single object cannot be grouped.
  EXPECT_FALSE(group->Enabled());
  Select({a, b, c});
  group->Update();
  ASSERT_TRUE(group->Enabled());
  group->Execute();
  ASSERT_EQ(Objects().Count(), 1);
  auto* made = dynamic_cast<TDOGroup*>(Objects().Items(0));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->MemberCount(), 3);
  // The members span 100 to 400 both ways, and the pen adds 5 on each side.
  EXPECT_EQ(BoundsOf(made), Rect(95, 95, 405, 405));  // with the members' pens

  w->FindAction("actUngroup")->Execute();
  EXPECT_EQ(Objects().Count(), 3);
  EXPECT_EQ(Utf8(UndoStepName()), Utf8("グループ化解除"_sj));
  // Undoing the ungrouping brings the group back and uncovers the grouping as the next step to
  // undo.
  UndoLastStep();
  ASSERT_EQ(Objects().Count(), 1);
  EXPECT_EQ(Utf8(UndoStepName()), Utf8("グループ化"_sj));
  UndoLastStep();
  EXPECT_EQ(Objects().Count(), 3);
  w->FindAction("DSARedo1")->Execute();
  EXPECT_EQ(Objects().Count(), 1);
  ExpectCommittedEqual();
}

TEST_F(LayoutWindowTest, AlignmentAndDistributionTakeTheDialogsChoice) {
  TDrawObject* a = AddObject("TLORect", Rect(20, 100, 120, 150));
  TDrawObject* b = AddObject("TLORect", Rect(500, 300, 600, 350));
  TDrawObject* c = AddObject("TLORect", Rect(200, 500, 400, 550));
  int choice = 0;
  // The hook stands in for the dialog: it fills in the choice current at the time and returns true
  // for OK.
  DSOChoiceHook() = [&choice](const AnsiString&, int& Choice) {
    Choice = choice;
    return true;
  };
  Select({a, b, c});
  ClearUndoSteps();
  // Equal gaps between the bounds (pens included): 590 wide, 430 of objects.
  choice = 6;
  w->FindAction("actOrder")->Execute();
  EXPECT_EQ(BoundsOf(a).Left, 20);
  // From left to right the order is a, c, b. The gaps share 590 - 430 = 160, so each is 80. The
  // bounds of a end at 125, those of c start at 205, and without the pen its left edge is 210.
  EXPECT_EQ(BoundsOf(c).Left, 210);
  EXPECT_EQ(BoundsOf(b), Rect(500, 300, 600, 350));
  EXPECT_EQ(Utf8(UndoStepName()), Utf8("位置合わせ"_sj));
  // Aligned already: still a step.
  choice = 2;
  w->FindAction("actOrder")->Execute();
  // The first run has lined the objects up, so the second moves nothing and the step found is its
  // own.
  ClearUndoSteps();
  w->FindAction("actOrder")->Execute();
  EXPECT_EQ(Utf8(UndoStepName()), Utf8("位置合わせ"_sj));
  for (TDrawObject* o : {a, b, c}) EXPECT_EQ(BoundsOf(o).Top, 100);
  ExpectCommittedEqual();
  // One object is not enough.
  Select({a});
  w->FindAction("actOrder")->Update();
  EXPECT_FALSE(w->FindAction("actOrder")->Enabled());
}

TEST_F(LayoutWindowTest, GuideBarMakesTheCentreGuidesAndMoveOptionsAreReset) {
  // No guide lies inside an empty rectangle, so this removes whatever the document started with.
  doc->Guide().RemoveOutside(Rect(0, 0, 0, 0));
  ASSERT_TRUE(doc->Guide().IsEmpty());
  w->FindAction("actGuideBar")->Execute();
  TPoint p;
  doc->Guide().GetPosition(0, p);
  // The coordinate left at 0 is the one not in use: the first guide is horizontal at half the
  // height, the second vertical at half the width.
  EXPECT_EQ(p, Point(0, site->LogHeight() / 2));
  doc->Guide().GetPosition(1, p);
  EXPECT_EQ(p, Point(site->LogWidth() / 2, 0));
  EXPECT_TRUE(doc->Guide().Visible());

  // The hidden step box holds stepping on at 30 degrees whatever the commands say.
  w->FindAction("act8Phase")->Execute();
  // The options are brought in line by the idle update, not at once by the command.
  w->IdleUpdate();
  EXPECT_TRUE(MoveModeOptions().StepMove);
  EXPECT_EQ(MoveModeOptions().StepAngle, 30);
  w->FindAction("actCircumMove")->Execute();
  w->FindAction("actParallelMove")->Execute();
  ASSERT_TRUE(MoveModeOptions().CircumMode);
  // Choosing a drawing tool switches both move options off.
  w->FindAction("actRect")->Execute();
  EXPECT_FALSE(MoveModeOptions().CircumMode);
  EXPECT_FALSE(MoveModeOptions().ParallelOnly);
}

TEST_F(LayoutWindowTest, SnappingTakesTheNearerOfGridAndGuideAndNothingWithAlt) {
  w->SetZoom(100);
  doc->Grid().SetSize(50);
  doc->Grid().SetEnabled(true);
  doc->Guide().RemoveOutside(Rect(0, 0, 0, 0));
  doc->Guide().SetPosition(0, Point(112, 0));
  doc->Guide().SetEnabled(true);
  TPoint d;
  w->SnapPoint(Point(110, 73), d, {});
  EXPECT_EQ(d, Point(2, -23));
  w->SnapPoint(Point(110, 73), d, {ssAlt});
  EXPECT_EQ(d, Point(0, 0));
}

TEST_F(LayoutWindowTest, GuidesFromTheRulersAndTheirLimit) {
  w->SetZoom(100);
  doc->Guide().RemoveOutside(Rect(0, 0, 0, 0));
  // Pressed on the vertical ruler: a vertical guide, placed to 0.1 mm with Shift.
  w->AddGuide(false);
  // The new guide takes slot 0 and is already being dragged, as if the button were still held on
  // the ruler.
  ASSERT_EQ(w->DraggedGuide(), 0);
  TPoint at;
  site->LogicalToDevice(Point(123, 50), at);
  QTest::mouseMove(site->Handle(), QPoint(at.X, at.Y));
  QTest::mouseRelease(site->Handle(), Qt::LeftButton, Qt::ShiftModifier, QPoint(at.X, at.Y));
  EXPECT_EQ(w->DraggedGuide(), -1);
  TPoint p;
  doc->Guide().GetPosition(0, p);
  // At 100 % a pixel covers about 2.6 units (254 / 96), so the guide can miss the exact value by
  // that much.
  EXPECT_NEAR(p.X, 123, 3);
  EXPECT_EQ(p.Y, 0);
  EXPECT_TRUE(doc->Guide().Enabled());
  // Without Shift to whole millimetres; outside the label it is deleted.
  EXPECT_EQ(RoundGuideValue(123, false), 120);
  EXPECT_EQ(RoundGuideValue(4, false), 0);
  // A value halfway between two millimetres goes up.
  EXPECT_EQ(RoundGuideValue(125, false), 130);
  w->StartGuideDrag(0);
  // The release is to the left of the canvas. The guide deleted was the last one, so guides are
  // switched off and hidden as well.
  QTest::mouseRelease(site->Handle(), Qt::LeftButton, Qt::NoModifier, QPoint(-30, at.Y));
  EXPECT_TRUE(doc->Guide().IsEmpty());
  EXPECT_FALSE(doc->Guide().Enabled());
  EXPECT_FALSE(doc->Guide().Visible());

  // With a position in every slot, the next request starts no drag and shows a message instead.
  for (int i = 0; i < TGuide::SlotCount; ++i) doc->Guide().SetPosition(i, Point(10 + i, 0));
  w->AddGuide(true);
  EXPECT_EQ(w->DraggedGuide(), -1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Utf8(shown[0].Text), Utf8("ガイドは10本までです"_sj));
}

TEST_F(LayoutWindowTest, StatusBarTexts) {
  // Values are in tenths of a millimetre, so -15 reads as -1.5 and 0 still shows its decimal.
  EXPECT_EQ(FormatMM(-15), "-1.5mm");
  EXPECT_EQ(FormatMM(0), "0.0mm");
  EXPECT_EQ(FormatMM(1234), "123.4mm");
  TDrawObject* o = AddObject("TLORect", Rect(123, 40, 623, 340));
  Select({o});
  w->SetZoom(100);
  w->UpdateStatusBar(true);
  auto* bar = dynamic_cast<TStatusBar*>(main->FindComponent("StatusBar"));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->PanelCount(), 6);
  // The size comes from the edges: 623 - 123 = 500 units is 50.0 mm, and 340 - 40 = 300 is 30.0
  // mm.
  EXPECT_EQ(Utf8(bar->Panels(1)->Text()), Utf8("位置(12.3mm,4.0mm),ｻｲｽﾞ(50.0mm,30.0mm)"_sj));
  EXPECT_EQ(bar->Panels(2)->Text(), "");
  EXPECT_EQ(bar->Panels(4)->Text(), "100%");
  EXPECT_EQ(bar->Panels(5)->Text(), doc->SheetName());
  w->FindAction("DSALock1")->Execute();
  w->FindAction("DSADontPrint1")->Execute();
  w->UpdateStatusBar(true);
  EXPECT_EQ(Utf8(bar->Panels(2)->Text()), Utf8("固定"_sj));
  EXPECT_EQ(Utf8(bar->Panels(3)->Text()), Utf8("印刷しない"_sj));
}

TEST_F(LayoutWindowTest, StyleToolsFollowTheSelectionAndMakeTheDefault) {
  // The size box applies only between 5 and 999.
  struct {
    const char* Text;
    bool Applies;
  } sizes[] = {{"4", false}, {"5", false}, {"999", false}, {"6", true}, {"998", true}};
  // Both limits are themselves outside: 6 is the smallest size taken and 998 the largest.
  for (auto& s : sizes) {
    int n = 0;
    EXPECT_EQ(IsToolFontSize(s.Text, n), s.Applies) << s.Text;
  }
  // Nothing selected: bold and a red pen go into the default and the next object.
  w->FindAction("actBold")->Execute();
  w->DropColorGrid(false);
  // False before the pick means the pen's colours and true the fill's; the flag given with the
  // colour says whether it is transparent.
  w->ColorPicked(clRed, false);
  EXPECT_TRUE(w->DefaultStyle.Style.Contains(fsBold));
  EXPECT_EQ(w->DefaultStyle.PenColor, clRed);
  Clipboard()->SetAsText("ABC");
  w->Paste();
  ASSERT_EQ(Objects().Count(), 1);
  TDrawObject* text = Objects().Items(0);
  IPtr<IDOFont> font;
  ASSERT_TRUE(QueryObjectInterface(text, font));
  EXPECT_TRUE(font->GetFont()->Style().Contains(fsBold));
  // A transparent fill leaves the fill colour as it was.
  const TColor fill = w->BrushColor;
  w->DropColorGrid(true);
  w->ColorPicked(clBlue, true);
  // The blue passed along with the transparent pick is not taken.
  EXPECT_EQ(w->BrushColor, fill);
  EXPECT_TRUE(w->BrushClear);
  // Saved and read back, without the transparency.
  SaveDefaultStyle(w->DefaultStyle);
  // The style was saved with a transparent fill, so reading false here shows that this part is not
  // kept.
  TStyleToolSpec read;
  LoadDefaultStyle(read);
  EXPECT_TRUE(read.Style.Contains(fsBold));
  EXPECT_EQ(read.PenColor, clRed);
  EXPECT_FALSE(read.BrushClear);

  // With a text and a rectangle selected, one font change is one step for the text only.
  TDrawObject* rect = AddObject("TLORect", Rect(0, 0, 100, 100));
  Select({text, rect});
  ClearUndoSteps();
  QWidget* size = w->cmbFontSize->Handle();
  // Emptied first, so that the typed digits form 36 by themselves.
  static_cast<QComboBox*>(size)->clearEditText();
  // After the first key the box holds 3, which is below the range and not applied; only 36 takes
  // effect, and so there is one step.
  QTest::keyClicks(size, "36");
  EXPECT_EQ(font->GetFont()->Size(), 36);
  EXPECT_EQ(Utf8(UndoStepName()), Utf8("設定変更"_sj));
  UndoLastStep();
  EXPECT_TRUE(UndoStepName().empty());
  ExpectCommittedEqual();
}

TEST_F(LayoutWindowTest, ShapesAreDrawnByRubberBand) {
  w->SetZoom(100);
  struct {
    const char* Action;
    const char* Class;
  } tools[] = {{"actLine", "TLOLine"}, {"actRect", "TLORect"}, {"actCircle", "TLOCircle"}, {"actArc", "TLOCurve"}};
  QWidget* canvas = site->Handle();
  // Each drag is 40 pixels high and the next starts 50 lower, so the shapes do not overlap.
  int y = 20;
  for (auto& t : tools) {
    SCOPED_TRACE(t.Action);
    const int before = Objects().Count();
    // The tool is chosen again for each shape, then the drag runs as press, two moves and release.
    w->FindAction(t.Action)->Execute();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(40, y));
    QTest::mouseMove(canvas, QPoint(90, y + 20));
    QTest::mouseMove(canvas, QPoint(140, y + 40));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(140, y + 40));
    Settle();
    ASSERT_EQ(Objects().Count(), before + 1);
    TDrawObject* made = Objects().Items(0);
    EXPECT_EQ(made->ClassName(), t.Class);
    EXPECT_TRUE(made->Visible());
    // 100 by 40 pixels at 100 %: 26.5 by 10.6 mm.
    TPoint from, to;
    // The expected corners come from the same pixels by the site's own conversion, so they hold
    // for any scroll position.
    site->DeviceToLogical(Point(40, y), from);
    site->DeviceToLogical(Point(140, y + 40), to);
    IPtr<IDOLine> line;
    TRect r = BoundsOf(made);
    // A line is compared by its end points, in the direction it was drawn; shapes without that
    // interface keep their rectangle.
    if (QueryObjectInterface(made, line)) {
      TPoint a, b;
      line->GetStartPoint(a);
      line->GetEndPoint(b);
      r = Rect(a.X, a.Y, b.X, b.Y);
    }
    // The tolerance of 12 units is 1.2 mm.
    EXPECT_NEAR(r.Left, from.X, 12);
    EXPECT_NEAR(r.Top, from.Y, 12);
    EXPECT_NEAR(r.Right, to.X, 12);
    EXPECT_NEAR(r.Bottom, to.Y, 12);
    y += 50;
  }
  EXPECT_FALSE(UndoStepName().empty());
  ExpectCommittedEqual();
}

// The windows as a user sees them; again at 200 % in a process of its own.
class HostedWindowPictures : public LayoutWindowTest {};

TEST_F(HostedWindowPictures, LayoutAndSheetWindows) {
  // The suffix keeps the pictures of the two runs apart.
  const std::string scale = qApp->devicePixelRatio() > 1 ? "_200" : "_100";
  AddObject("TLORect", Rect(100, 100, 500, 300));
  Clipboard()->SetAsText("山田太郎"_sj);
  w->Paste();
  main->SetBounds(0, 0, 1000, 700);
  w->SetZoom(100);
  QImage image = Grab(main->Handle());
  EXPECT_FALSE(image.isNull());
  SavePicture(image, "layout_window" + scale);
  // The sheet is drawn from the document, so the two new objects are committed before the switch.
  w->CommitLabel();
  main->ShowSheet();
  Settle();
  image = Grab(main->Handle());
  EXPECT_FALSE(image.isNull());
  SavePicture(image, "sheet_window" + scale);
}

}  // namespace
}  // namespace vn::test
