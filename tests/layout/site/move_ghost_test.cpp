// The move ghost through the mouse: free, one-axis and circle moves, snapping,
// keeping the centre inside, drag copies, and one undo step per release.
#include <climits>
#include <cmath>

#include "layout/site/designers.h"
#include "layout/site/ghost_fixture.h"

namespace {

// Moves with the move ghost whatever else is registered.
class TMoveDesigner : public TDODesigner {
 public:
  // Pivots other than PivotMove are refused. A started ghost is handed over through AddToList and
  // no pointer to it is kept here.
  bool StartGhost(TDrawObject* Obj, int PivotIndex) override {
    if (PivotIndex != PivotMove) return false;
    (new TMoveGhost(Obj))->AddToList();
    return true;
  }
};

class MoveGhostTest : public GhostSiteTest {
 protected:
  void SetUp() override {
    GhostSiteTest::SetUp();
    designer = new TMoveDesigner();
    DODesignerList().Add(designer);
  }
  void TearDown() override {
    DODesignerList().Remove(designer);
    GhostSiteTest::TearDown();
  }
  // A 20 x 20 square centred on c.
  TLORect* Square(TPoint c) { return AddRect({c.X - 10, c.Y - 10, c.X + 10, c.Y + 10}); }
  TMoveDesigner* designer = nullptr;
};

TEST_F(MoveGhostTest, DraggingSelectedObjectsIsOneUndoStep) {
  TLORect* a = AddRect({100, 100, 140, 140});
  TLORect* b = AddRect({300, 100, 340, 140});
  TLORect* c = AddRect({500, 100, 540, 140});
  a->SetSelected(true);
  b->SetSelected(true);
  c->SetSelected(true);
  // Pressing on one selected object takes the others along: a and c both shift by +30, +50, and a
  // single undo has to bring back three objects.
  Drag({120, 120}, {150, 170});
  EXPECT_EQ(BoundsOf(a), Rect(130, 150, 170, 190));
  EXPECT_EQ(BoundsOf(c), Rect(530, 150, 570, 190));
  EXPECT_EQ(UndoList.Count(), 1);
  EXPECT_EQ(UndoName(), "移動"_sj);
  UndoList.Undo();
  EXPECT_EQ(BoundsOf(a), Rect(100, 100, 140, 140));
  EXPECT_EQ(BoundsOf(b), Rect(300, 100, 340, 140));
  EXPECT_EQ(BoundsOf(c), Rect(500, 100, 540, 140));
}

TEST_F(MoveGhostTest, NoMovementRecordsNothingEvenWhenKeysChanged) {
  TLORect* a = AddRect({100, 100, 140, 140});
  Press({120, 120});
  MoveTo({130, 125});
  // Back at the press point the offset is zero again, so neither the way travelled nor the Shift
  // now held may produce an undo step.
  MoveTo({120, 120}, {ssShift});
  Release({120, 120});
  EXPECT_EQ(BoundsOf(a), Rect(100, 100, 140, 140));
  EXPECT_EQ(UndoList.Count(), 0);
}

TEST_F(MoveGhostTest, CtrlDropsAMovedCopyAndLeavesTheObject) {
  TLORect* a = AddRect({100, 100, 140, 140});
  Drag({120, 120}, {220, 140}, {ssCtrl});
  EXPECT_EQ(BoundsOf(a), Rect(100, 100, 140, 140));
  EXPECT_FALSE(a->Selected());
  TDOList objects;
  site->GetObjects(objects, false);
  ASSERT_EQ(objects.Count(), 2);
  TDrawObject* copy = objects.Items(0);
  EXPECT_TRUE(copy->Selected()) << "the copy is what the user holds now";
  EXPECT_EQ(BoundsOf(copy), Rect(200, 120, 240, 160));
  EXPECT_EQ(UndoName(), "ドラッグコピー"_sj);
  UndoList.Undo();
  TDOList after;
  site->GetObjects(after, false);
  EXPECT_EQ(after.Count(), 1);
}

TEST_F(MoveGhostTest, ShiftKeepsTheDominantAxisUntilReleased) {
  TLORect* a = AddRect({100, 100, 140, 140});
  Press({120, 120});
  MoveTo({170, 140}, {ssShift});
  QTest::keyRelease(host.get(), Qt::Key_Shift, Qt::NoModifier);
  // The key change alone let the other axis free again.
  MoveTo({170, 140});
  // The mouse stays where it is from here on: with Shift down again the offset of 50, 20 is cut to
  // 50, 0, and the release commits that.
  QTest::keyPress(host.get(), Qt::Key_Shift, Qt::ShiftModifier);
  Release({170, 140}, {ssShift});
  EXPECT_EQ(BoundsOf(a), Rect(150, 100, 190, 140));
  UndoList.Undo();
  Drag({120, 120}, {170, 140});
  EXPECT_EQ(BoundsOf(a), Rect(150, 120, 190, 160));
}

TEST_F(MoveGhostTest, SnapsTheNearestCornerAndAltMovesFreely) {
  // A grid of 50 units for every axis, as the layout window's handler would.
  SetSnapHandler(this, [](TUniversalGhost*, TPoint p, TPoint& d) {
    auto near = [](int v) { return (v + 25) / 50 * 50 - v; };
    d = {near(p.X), near(p.Y)};
  });
  TLORect* a = AddRect({100, 100, 140, 140});
  // In y the top edge at 112 is 12 away from 100 and the bottom edge at 152 is 2 away from 150, so
  // the object goes up by 2 and its top ends at 110.
  Drag({120, 120}, {153, 132});
  // Left 133 → 150 (+17) beats right 173 → 150 (−23); bottom 152 → 150 wins in y.
  EXPECT_EQ(BoundsOf(a), Rect(150, 110, 190, 150));

  MoveModeOptions().ParallelOnly = true;
  TLORect* b = AddRect({500, 100, 540, 140});
  b->SetSelected(true);
  a->SetSelected(false);
  SetSnapHandler(this, nullptr);
  Drag({520, 120}, {553, 132}, {ssAlt});
  EXPECT_EQ(BoundsOf(b), Rect(533, 112, 573, 152)) << "Alt: no constraint; no handler: no snap";
}

TEST_F(MoveGhostTest, OnlyTheCentreStaysInsideTheLabel) {
  TLORect* a = AddRect({100, 100, 140, 140});
  // The centre would land on (1500, -400). It is held 10 units inside the right and top edges,
  // while the square itself reaches out to x = 1010 and y = -10.
  Drag({120, 120}, {1500, -400});
  EXPECT_EQ(CentreOf(a), (TPoint{990, 10}));
}

struct CircleCase {
  const char* name;
  TPoint from, to;
  TShiftState keys;
  TPoint centre;
  int angle;
};

TEST_F(MoveGhostTest, CircleModeMovesAroundOrAlongTheRadius) {
  // The label centre is (500, 300); options as the program starts them.
  MoveModeOptions().RotateOnCircum = true;
  MoveModeOptions().StepMove = true;
  MoveModeOptions().StepAngle = 30;
  const TShiftState circle{ssShift, ssAlt};
  // 300 units right of the centre, at 0 degrees; and one at 10 degrees.
  const TPoint at0{800, 300};
  // 295 right of and 52 below the label centre: a radius of about 300 at atan(52 / 295), or 10
  // degrees.
  const TPoint at10{795, 352};
  // Steps count from the zero direction, not from where the drag began: a drag from 10 to about 19
  // degrees goes to 30, the nearer multiple, and the square turns by the difference, 20. At 30
  // degrees the centre is 500 + 300 cos 30 = 759.8 and 300 + 300 sin 30 = 450, hence the tolerance
  // of one unit below.
  const CircleCase cases[] = {
      {"a sweep of 20 degrees steps to 30 and turns", at0, {782, 403}, circle, {759, 450}, 30},
      {"mostly outwards slides along the radius", at0, {900, 310}, circle, {900, 300}, 0},
      {"without keys the same drag is free", at0, {782, 403}, {}, {782, 403}, 0},
      {"from 10 degrees, +8 steps to 30", at10, {775, 394}, circle, {759, 450}, 20},
      {"from 10 degrees, -8 steps to 0", at10, {800, 310}, circle, {800, 300}, -10},
  };
  for (const CircleCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLORect* o = Square(c.from);
    o->SetSelected(true);
    Drag(c.from, c.to, c.keys);
    const TPoint got = CentreOf(o);
    EXPECT_LE(std::abs(got.X - c.centre.X), 1) << got.X;
    EXPECT_LE(std::abs(got.Y - c.centre.Y), 1) << got.Y;
    EXPECT_EQ(o->Angle(), c.angle);
    // A square left behind would still be selected and could travel with the next one.
    delete o;
  }
}

TEST_F(MoveGhostTest, ATurnInPlaceAboutTheCentreIsCommitted) {
  MoveModeOptions().CircumMode = true;
  MoveModeOptions().RotateOnCircum = true;
  // A square on the label centre: a quarter turn leaves even its bounds alone.
  TLORect* o = AddRect({490, 290, 510, 310});
  // About (500, 300) the mouse goes from straight right to straight down, a sweep of 90 degrees.
  // Position and bounds come out unchanged, so the angle alone tells that there is something to
  // commit.
  Drag({508, 300}, {500, 308});
  EXPECT_EQ(o->Angle(), 90);
  EXPECT_EQ(CentreOf(o), (TPoint{500, 300}));
  EXPECT_EQ(UndoName(), "移動"_sj);
}

TEST_F(MoveGhostTest, PlainListRecordsAStepPerGhost) {
  // SetGhostList returns the list it replaces. It is held here and put back after the drag, so the
  // fixture's final count looks at the program's own list again.
  std::unique_ptr<TGhostList> program = SetGhostList(std::make_unique<TGhostList>());
  TLORect* a = AddRect({100, 100, 140, 140});
  TLORect* b = AddRect({300, 100, 340, 140});
  a->SetSelected(true);
  b->SetSelected(true);
  Drag({120, 120}, {140, 120});
  SetGhostList(std::move(program));
  // Two ghosts give two steps here; with the program's list such a drag is one step, as
  // DraggingSelectedObjectsIsOneUndoStep checks.
  EXPECT_EQ(UndoList.Count(), 2);
}

}  // namespace
