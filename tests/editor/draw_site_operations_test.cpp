// Draw-site operations run by a window's own code: the target rules, the
// steps they record, alignment and distribution with the choice the test
// gives, grouping and ungrouping.
#include "draw_site_test_fixture.h"
#include "editor/draw_site_operations.h"
#include "layout/objects/object_group.h"

namespace {

class DrawSiteOperationTest : public DrawSiteCommandTest {
 protected:
  void TearDown() override {
    DSOChoiceHook() = nullptr;
    DrawSiteCommandTest::TearDown();
  }
  void Answer(int choice) {
    DSOChoiceHook() = [choice](const AnsiString& dialog, int& c) {
      EXPECT_EQ(dialog, "TfrmAlign");
      c = choice;
      return true;
    };
  }
  static TRect R(TDrawObject* o) { return static_cast<TLORect*>(o)->ObjectRect(); }
};

TEST_F(DrawSiteOperationTest, RulesStepsAndGroups) {
  TLORect* a = Add({0, 0, 10, 10});
  Add({20, 0, 30, 10}, false);
  TDSOperation op;
  EXPECT_TRUE(op.CanExecute(site.get()));
  op.Execute(site.get());
  EXPECT_EQ(UndoList.Count(), 0) << "no handler: nothing runs";

  // A change that changes nothing is no step, and an empty group none either.
  op.SetActionType(atChange);
  op.SetActionString("設定変更"_sj);
  op.SetOnEachObject([](TObject*, TDrawObject*) {});
  op.Execute(site.get());
  EXPECT_EQ(UndoList.Count(), 0);

  // Unselected objects of a class, whether selected or not.
  op.SetSelectedOnly(false);
  op.SetTargetClassName("TLORect");
  int seen = 0;
  op.SetOnEachObject([&](TObject*, TDrawObject* o) {
    ++seen;
    static_cast<TLORect*>(o)->SetFrameWidth(seen == 2 ? throw Exception("stop") : 7);
  });
  EXPECT_THROW(op.Execute(site.get()), Exception);
  EXPECT_EQ(UndoList.OpenGroup(), nullptr) << "closed on the way out";
  ASSERT_EQ(UndoList.Count(), 1);
  EXPECT_EQ(a->FrameWidth(), 7) << "bottom-most first; the raising one not recorded";
  UndoList.Undo();
  EXPECT_EQ(a->FrameWidth(), 0);

  op.SetTargetClassName("TDOGroup");
  EXPECT_FALSE(op.CanExecute(site.get()));
  op.SetTargetClassName("TLORect,TDOGroup");
  EXPECT_TRUE(op.CanExecute(site.get())) << "a list of names filters nothing";
  EXPECT_EQ(op.Targets().Count(), 2);
}

struct AlignCase {
  int choice;
  std::vector<TRect> expected;
};

TEST_F(DrawSiteOperationTest, AlignAndDistributeWithTheGivenChoice) {
  const std::vector<TRect> start = {{100, 100, 140, 120}, {280, 50, 300, 90}, {180, 200, 260, 210}};
  const AlignCase cases[] = {
      {acLeft, {{100, 100, 140, 120}, {100, 50, 120, 90}, {100, 200, 180, 210}}},
      {acBottom, {{100, 190, 140, 210}, {280, 170, 300, 210}, {180, 200, 260, 210}}},
      {acCentreX, {{180, 100, 220, 120}, {190, 50, 210, 90}, {160, 200, 240, 210}}},
      // Union 100..300 less the widths 140: gaps of 30, in the order of the centres.
      {acDistributeX, {{100, 100, 140, 120}, {280, 50, 300, 90}, {170, 200, 250, 210}}},
      {acDistributeY, {{100, 135, 140, 155}, {280, 50, 300, 90}, {180, 200, 260, 210}}},
  };
  std::unique_ptr<TDSOperation> align(NewAlignOperation(nullptr));
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(c.choice);
    std::vector<TLORect*> objects;
    for (const TRect& r : start) objects.push_back(Add(r));
    Answer(c.choice);
    ASSERT_TRUE(align->CanExecute(site.get()));
    align->Execute(site.get());
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->ObjectRect(), c.expected[i]) << i;
    EXPECT_EQ(UndoName(), "位置合わせ"_sj);
    UndoList.Undo();
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->ObjectRect(), start[i]);
    for (TLORect* o : objects) delete o;
    UndoList.Clear();
  }
}

TEST_F(DrawSiteOperationTest, DistributionSkipsSharedCentresAndNeedsTwo) {
  std::unique_ptr<TDSOperation> align(NewAlignOperation(nullptr));
  TLORect* a = Add({0, 0, 20, 10});
  TLORect* b = Add({0, 30, 20, 40});
  Answer(acDistributeX);
  align->Execute(site.get());
  EXPECT_EQ(a->ObjectRect(), Rect(0, 0, 20, 10));
  EXPECT_EQ(b->ObjectRect(), Rect(0, 30, 20, 40)) << "one centre: nothing to spread";
  EXPECT_EQ(UndoList.Count(), 0);

  Add({100, 0, 120, 10});
  align->Execute(site.get());
  EXPECT_EQ(a->ObjectRect(), Rect(0, 0, 20, 10)) << "first of the shared centre placed";
  EXPECT_EQ(b->ObjectRect(), Rect(0, 30, 20, 40)) << "the other left where it was";

  // Already aligned: still one step, as the user asked for it.
  UndoList.Clear();
  Answer(acTop);
  b->SetSelected(false);
  align->Execute(site.get());
  EXPECT_EQ(UndoName(), "位置合わせ"_sj);

  DSOChoiceHook() = [](const AnsiString&, int&) { return false; };
  UndoList.Clear();
  align->Execute(site.get());
  EXPECT_EQ(UndoList.Count(), 0) << "cancelled";
  a->SetSelected(false);
  EXPECT_FALSE(align->CanExecute(site.get())) << "one object is not enough";
}

TEST_F(DrawSiteOperationTest, GroupAndUngroupAreOneStepEach) {
  TLORect* a = Add({0, 0, 20, 10});
  TLORect* b = Add({40, 0, 60, 10});
  TLORect* c = Add({80, 0, 100, 10});
  std::unique_ptr<TDSOperation> group(NewGroupingOperation(nullptr));
  std::unique_ptr<TDSOperation> ungroup(NewUngroupingOperation(nullptr));
  EXPECT_FALSE(ungroup->CanExecute(site.get()));
  group->Execute(site.get());
  auto objects = Stack();
  ASSERT_EQ(objects.size(), 1u);
  auto* g = dynamic_cast<TDOGroup*>(objects[0]);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->MemberCount(), 3);
  EXPECT_TRUE(g->Selected());
  EXPECT_EQ(UndoName(), "グループ化"_sj);
  UndoList.Undo();
  EXPECT_EQ(Stack(), (std::vector<TDrawObject*>{c, b, a}));
  UndoList.Redo();
  ASSERT_EQ(Stack().size(), 1u);

  g->SetSelected(true);
  ASSERT_TRUE(ungroup->CanExecute(site.get()));
  EXPECT_EQ(ungroup->Targets().Count(), 1);
  ungroup->Execute(site.get());
  objects = Stack();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(R(objects[0]), Rect(80, 0, 100, 10)) << "members keep their order";
  EXPECT_EQ(R(objects[2]), Rect(0, 0, 20, 10));
  EXPECT_EQ(UndoName(), "グループ化解除"_sj);
  UndoList.Undo();
  EXPECT_EQ(Stack(), std::vector<TDrawObject*>{g});
}

}  // namespace
