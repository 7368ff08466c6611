/*
 * Exercises the undo list first with actions that only log their calls, then with the real change,
 * add, delete and layer actions on a site, and last through mouse drags. A step is handed over by
 * Add or Commit and belongs to the list from then on; the list frees it when the ten-step limit, a
 * new step after an undo, Clear or its own end drops it. Change, layer and delete steps are built
 * before the edit so that they can see the old state, add steps after it. Steps inside BeginGroup
 * and EndGroup become one entry when the outermost group closes.
 */
#include "layout/site/undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layout/site/action_ghosts.h"
#include "platform/rtl/sysutils.h"
#include "layout/undo_fixture.h"

namespace {

// Records what it is asked to do into a shared log, and its own freeing.
struct LogAction : TActionBase {
  // Points to the vector of the test and is written to even by the destructor, so each test
  // declares its log before the list that frees the actions.
  std::vector<std::string>* Log;
  std::string Id;
  // By default an action can be undone and redone but not repeated, so CanRedo is false while it
  // is the newest step.
  LogAction(std::vector<std::string>& log, std::string id, TActionFlags flags = Undoable | Redoable)
      : Log(&log), Id(std::move(id)) {
    SetFlags(flags);
    // The name equals the id, so the undo and redo names of the list tell which action it stands
    // on.
    SetName(Id);
  }
  ~LogAction() override { Log->push_back("free " + Id); }
  void Undo() override { Log->push_back("undo " + Id); }
  void Redo() override { Log->push_back("redo " + Id); }
  void Repeat() override { Log->push_back("repeat " + Id); }
};

AnsiString UndoName(const TActionList& l) {
  AnsiString n;
  l.GetUndoName(n);
  return n;
}
AnsiString RedoName(const TActionList& l) {
  AnsiString n;
  l.GetRedoName(n);
  return n;
}

TEST(UndoList, TenStepLimitAndUndoToTheStart) {
  std::vector<std::string> log;
  TActionList list;
  // An empty list reports index 0, whereas a filled list with everything undone reports -1.
  EXPECT_EQ(list.CurrentIndex(), 0);
  EXPECT_FALSE(list.CanUndo());
  EXPECT_FALSE(list.CanRedo()) << "an empty list is not at a repeat position";
  // The eleventh action pushes out the oldest: "0" is freed, and "1" to "10" move to the indexes 0
  // to 9.
  for (int i = 0; i < 11; ++i) list.Add(new LogAction(log, std::to_string(i)));
  EXPECT_EQ(log, (std::vector<std::string>{"free 0"}));
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.CurrentIndex(), 9);
  log.clear();
  for (int i = 0; i < 10; ++i) list.Undo();
  EXPECT_EQ(list.CurrentIndex(), -1);
  EXPECT_EQ(log.front(), "undo 10");
  EXPECT_EQ(log.back(), "undo 1");
  EXPECT_FALSE(list.CanUndo());
  list.Undo();  // nothing left: no call, no change
  EXPECT_EQ(log.size(), 10u);
  EXPECT_EQ(UndoName(list), "");
  // At index -1 the next step to redo is the one at index 0, which is action "1".
  EXPECT_EQ(RedoName(list), "1");
  list.Redo();
  EXPECT_EQ(log.back(), "redo 1");
  EXPECT_EQ(list.CurrentIndex(), 0);
  EXPECT_EQ(UndoName(list), "1");
}

TEST(UndoList, AddingAfterUndoFreesTheRedoTail) {
  std::vector<std::string> log;
  TActionList list;
  for (const char* id : {"a", "b", "c"}) list.Add(new LogAction(log, id));
  // After two undos the index is 0: a is still applied, while b and c form the tail that can be
  // redone.
  list.Undo();
  list.Undo();
  log.clear();
  // The tail is freed from its end, c before b, and only then does d take index 1 behind a.
  list.Add(new LogAction(log, "d"));
  EXPECT_EQ(log, (std::vector<std::string>{"free c", "free b"}));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.CurrentIndex(), 1);
  EXPECT_EQ(RedoName(list), "d") << "repeat position: the current action's name";
  EXPECT_FALSE(list.CanRedo()) << "d cannot repeat";

  // Everything undone, then a new step replaces all.
  list.Undo();
  // This takes the index to -1, so a belongs to the tail as well and the next Add leaves only the
  // new action.
  list.Undo();
  log.clear();
  list.Add(new LogAction(log, "e"));
  EXPECT_EQ(log, (std::vector<std::string>{"free d", "free a"}));
  EXPECT_EQ(list.Count(), 1);

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // Clear restores the index of a new list, 0, and not the -1 of a list with everything undone.
  EXPECT_EQ(list.CurrentIndex(), 0);
  EXPECT_EQ(RedoName(list), "");
}

TEST(UndoList, FlagsDecideWhatCanBeDone) {
  std::vector<std::string> log;
  TActionList list;
  list.Add(new LogAction(log, "fixed", 0));
  EXPECT_FALSE(list.CanUndo());
  // The current action has no flags, so this neither calls it nor steps past it; a step that
  // cannot be undone also blocks the ones before it.
  list.Undo();
  EXPECT_EQ(list.CurrentIndex(), 0);

  list.Add(new LogAction(log, "rep", TActionBase::Undoable | TActionBase::Repeatable));
  EXPECT_TRUE(list.CanRedo()) << "repeatable at the end";
  // The index is already at the last step, so Redo calls Repeat on that step instead of moving on.
  list.Redo();
  list.Redo();
  EXPECT_EQ(std::count(log.begin(), log.end(), "repeat rep"), 2);
  EXPECT_EQ(list.CurrentIndex(), 1) << "repeating keeps the index";
  list.SetRepeatEnabled(false);
  EXPECT_FALSE(list.CanRedo());
  EXPECT_EQ(RedoName(list), "");
  list.SetRepeatEnabled(true);
  list.Undo();
  EXPECT_FALSE(list.CanRedo()) << "the next action is not redoable";
  // The name is that of the next action even though CanRedo is false, so a name alone does not
  // tell that a redo is possible.
  EXPECT_EQ(RedoName(list), "rep");
}

TEST(UndoList, RecordingOffFreesAtOnce) {
  std::vector<std::string> log;
  TActionList list;
  // Even a list that records nothing takes ownership of what it is given. Callers need no check of
  // their own, but must not use the action after Add.
  list.SetEnabled(false);
  list.Add(new LogAction(log, "x"));
  list.BeginGroup("g");
  list.Add(new LogAction(log, "y"));
  list.EndGroup();
  EXPECT_EQ(log, (std::vector<std::string>{"free x", "free y"}));
  EXPECT_EQ(list.Count(), 0);
}

TEST(UndoGroups, NestedGroupsBecomeOneStep) {
  std::vector<std::string> log;
  TActionList list;
  list.BeginGroup("");
  // Closing the group brings the level back to zero, so each of the two further EndGroup calls
  // below raises.
  list.EndGroup();
  EXPECT_EQ(list.Count(), 0) << "an empty group records nothing";
  EXPECT_THROW(list.EndGroup(), Exception);
  try {
    list.EndGroup();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "group level is invalid");
  }

  list.BeginGroup("A");
  list.Add(new LogAction(log, "X"));
  list.BeginGroup("B");
  list.Add(new LogAction(log, "Y"));
  list.EndGroup();
  EXPECT_EQ(list.Count(), 0) << "nothing is recorded before the outermost group closes";
  list.EndGroup();
  ASSERT_EQ(list.Count(), 1);
  // The group itself is the recorded step. It holds X and the inner group B, which in turn holds
  // Y.
  auto* a = dynamic_cast<TActionGroup*>(list.Actions(0));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Name(), "A");
  ASSERT_EQ(a->MemberCount(), 2);
  auto* b = dynamic_cast<TActionGroup*>(a->Members(1));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Name(), "B");
  EXPECT_EQ(b->Members(0)->Name(), "Y");
  EXPECT_EQ(a->Flags(), TActionBase::Undoable | TActionBase::Redoable);

  // Undo takes the members back last first; redo replays them in order.
  log.clear();
  list.Undo();
  list.Redo();
  EXPECT_EQ(log, (std::vector<std::string>{"undo Y", "undo X", "redo X", "redo Y"}));
  log.clear();
  list.Clear();
  // Freeing the outer group frees its members in order, including those of the nested group.
  EXPECT_EQ(log, (std::vector<std::string>{"free X", "free Y"}));
}

TEST(UndoGroups, NameAndFlagsComeFromTheMembers) {
  std::vector<std::string> log;
  TActionList list;
  list.BeginGroup("");
  // A group without a name takes that of its first member. Its flags are those that both members
  // share: Redoable drops out because the second action lacks it.
  list.Add(new LogAction(log, "first", TActionBase::Undoable | TActionBase::Redoable | TActionBase::Repeatable));
  list.Add(new LogAction(log, "second", TActionBase::Undoable | TActionBase::Repeatable));
  list.EndGroup();
  EXPECT_EQ(UndoName(list), "first");
  EXPECT_EQ(list.Actions(0)->Flags(), TActionBase::Undoable | TActionBase::Repeatable);
  // The group is the newest step and repeatable, so this repeats its members from first to last.
  list.Redo();
  EXPECT_EQ(log, (std::vector<std::string>{"repeat first", "repeat second"}));
  list.Undo();
  EXPECT_FALSE(list.CanRedo()) << "one member cannot redo, so the group cannot";
}

TEST(UndoGroups, OpenGroupsAreFreedWithTheList) {
  std::vector<std::string> log;
  {
    TActionList list;
    list.BeginGroup("outer");
    list.Add(new LogAction(log, "p"));
    // Both groups are still open when the list goes out of scope, so p and q are not yet recorded
    // steps and have to be freed through the open groups.
    list.BeginGroup("inner");
    list.Add(new LogAction(log, "q"));
  }
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace

// --- draw-object actions on a site without a window ---------------------------

namespace {

// Tells whether an object has been freed.
struct FreedWatch {
  // Addresses of freed objects, kept for comparison only; they must not be dereferenced.
  std::vector<TObject*> Freed;
  // The lambda holds the address of this watch, so a watch must stay where it was created.
  // Notifications of other kinds are ignored.
  TListener Listener{[this](TObject* Sender, const GUID& Kind) {
    if (Kind == NK_Destroying) Freed.push_back(Sender);
  }};
  void Watch(TDrawObject* o) { Listener.Attach(o->GetBroadcaster()); }
  bool IsFreed(TDrawObject* o) const {
    // The sender was stored as a TObject pointer, so the object is converted to the same type
    // before the addresses are compared.
    return std::find(Freed.begin(), Freed.end(), static_cast<TObject*>(o)) != Freed.end();
  }
};

class DrawUndoTest : public UndoSiteTest {
 protected:
  void Move(TTestBox* b, int dx, const char* name = "move") {
    // Built before MoveBy so that it knows the old position; Commit then completes it with the new
    // one.
    auto* step = new TDOChangeAction(b);
    step->SetName(name);
    b->MoveBy(dx, 0);
    step->Commit(UndoList);
  }
  void BringToFront(TTestBox* b) {
    // Takes the whole site and not just the box, because moving one object to the front changes
    // the places of the others too.
    auto* step = new TDOLayerAction(site.get());
    b->BringToFrontInLayer();
    step->Commit(UndoList);
  }
};

TEST_F(DrawUndoTest, ChangeIsRecordedOnlyWhenSomethingChangedOrForced) {
  TTestBox* b = Box(Rect(10, 10, 20, 20));
  (new TDOChangeAction(b))->Commit(UndoList);
  EXPECT_EQ(UndoList.Count(), 0) << "no change notification, no Force";

  auto* forced = new TDOChangeAction(b);
  // With Force set, the step is recorded although nothing about the box has changed.
  forced->SetForce(true);
  forced->Commit(UndoList);
  EXPECT_EQ(UndoList.Count(), 1);

  // An object taken off its site is not recorded.
  auto* off = new TDOChangeAction(b);
  b->MoveBy(5, 0);
  // The move alone would have been worth recording; being without a parent at the time of Commit
  // is what rules the step out.
  b->SetParent(nullptr);
  off->Commit(UndoList);
  EXPECT_EQ(UndoList.Count(), 1);
  site->AddObject(b);
}

TEST_F(DrawUndoTest, ChangeUndoAndRedoAssignAndSelect) {
  TTestBox* b = Box(Rect(10, 10, 20, 20));
  Move(b, 30, "moved");
  EXPECT_EQ(RectOf(b), Rect(40, 10, 50, 20));
  EXPECT_EQ(site->ComponentCount(), 3) << "two copies owned by the object's owner";
  // Deselected on purpose, so that the selection found after the undo can only come from the undo
  // itself.
  b->SetSelected(false);
  AnsiString name;
  UndoList.GetUndoName(name);
  EXPECT_EQ(name, "moved");
  UndoList.Undo();
  EXPECT_EQ(RectOf(b), Rect(10, 10, 20, 20));
  EXPECT_TRUE(b->Selected());
  UndoList.Redo();
  EXPECT_EQ(RectOf(b), Rect(40, 10, 50, 20));
  UndoList.Clear();
  // Of the three components, the copies for before and after go and the box stays.
  EXPECT_EQ(site->ComponentCount(), 1) << "freeing the action frees its copies";
}

TEST_F(DrawUndoTest, DeletionUndoPutsBackSelectedInItsPlace) {
  TTestBox* a = Box(Rect(0, 0, 10, 10));
  TTestBox* b = Box(Rect(5, 5, 15, 15));
  TTestBox* c = Box(Rect(8, 8, 18, 18));
  const auto before = Order();
  auto* del = new TDODelAction(b);
  del->SetName("delete");
  // Added while b is still on the site, since its place between a and c can no longer be read once
  // it has been removed.
  UndoList.Add(del);
  b->SetParent(nullptr);
  EXPECT_EQ(Order(), (std::vector<TControl*>{a, c}));

  UndoList.Undo();
  EXPECT_EQ(Order(), before) << "back between a and c";
  EXPECT_TRUE(b->Selected());
  // Ownership follows the state: after an undo the site has the object back, after a redo the
  // action holds it and must free it.
  EXPECT_FALSE(del->OwnsObject());
  UndoList.Redo();
  EXPECT_EQ(Order(), (std::vector<TControl*>{a, c}));
  EXPECT_TRUE(del->OwnsObject());

  FreedWatch w;
  w.Watch(b);
  UndoList.Clear();
  EXPECT_TRUE(w.IsFreed(b)) << "the action frees what it holds taken away";
}

TEST_F(DrawUndoTest, AdditionUndoTakesAwayAndRedoRestoresTheOrder) {
  TTestBox* a = Box(Rect(0, 0, 10, 10));
  TTestBox* b = Box(Rect(0, 0, 10, 10));
  TTestBox* n = Box(Rect(0, 0, 10, 10));
  // Moves n away from the top, where AddObject would put it, so that the redo has to restore the
  // recorded order to pass.
  n->SendToBackInLayer();
  UndoList.Add(new TDOAddAction(n));
  UndoList.Undo();
  EXPECT_EQ(Order(), (std::vector<TControl*>{a, b}));
  EXPECT_EQ(n->Owner(), site.get()) << "the site stays its owner";
  UndoList.Redo();
  EXPECT_EQ(Order(), (std::vector<TControl*>{n, a, b})) << "AddObject puts it on top; the recorded order wins";
  EXPECT_TRUE(n->Selected());

  // Undone again and the list cleared: the object goes with the action.
  UndoList.Undo();
  FreedWatch w;
  w.Watch(n);
  UndoList.Clear();
  EXPECT_TRUE(w.IsFreed(n));
  EXPECT_EQ(site->ComponentCount(), 2);
}

TEST_F(DrawUndoTest, LayerChangeUndoRedoAndSelection) {
  TTestBox* a = Box(Rect(0, 0, 10, 10));
  TTestBox* b = Box(Rect(0, 0, 10, 10));
  // Sits one layer higher, so bringing a to the front of its own layer must leave it below this
  // box.
  TTestBox* top = Box(Rect(0, 0, 10, 10), clRed, 1);
  a->SetSelected(true);
  BringToFront(a);
  EXPECT_EQ(Order(), (std::vector<TControl*>{b, a, top})) << "front of its own layer group";
  // With everything deselected, a can only be selected again by the undo.
  site->SelectAll(false);
  UndoList.Undo();
  EXPECT_EQ(Order(), (std::vector<TControl*>{a, b, top}));
  EXPECT_TRUE(a->Selected());
  EXPECT_FALSE(b->Selected());
  UndoList.Redo();
  EXPECT_EQ(Order(), (std::vector<TControl*>{b, a, top}));
}

TEST_F(DrawUndoTest, TenStepsOfMoves) {
  TTestBox* b = Box(Rect(0, 0, 10, 10));
  // The left edge runs from 0 to 11. The step from 0 to 1 is the eleventh from the end and is
  // dropped, so ten undos stop at 1.
  for (int i = 0; i < 11; ++i) Move(b, 1);
  EXPECT_EQ(UndoList.Count(), 10);
  EXPECT_EQ(site->ComponentCount(), 1 + 2 * 10) << "the oldest step's copies are gone";
  for (int i = 0; i < 10; ++i) UndoList.Undo();
  EXPECT_EQ(RectOf(b).Left, 1) << "the first move cannot be undone any more";
  EXPECT_FALSE(UndoList.CanUndo());
  for (int i = 0; i < 10; ++i) UndoList.Redo();
  EXPECT_EQ(RectOf(b).Left, 11);
}

// Steps of one group that depend on each other.
TEST_F(DrawUndoTest, DependentMembersOfOneGroup) {
  TTestBox* a = Box(Rect(0, 0, 10, 10));
  {
    SCOPED_TRACE("added and then moved");
    UndoList.BeginGroup("add");
    TTestBox* n = Box(Rect(50, 0, 60, 10));
    UndoList.Add(new TDOAddAction(n));
    // The group now depends on its order: undo has to move n back from 70 to 50 before it takes it
    // away, and redo has to add it before moving it.
    Move(n, 20);
    UndoList.EndGroup();
    UndoList.Undo();
    EXPECT_EQ(Order(), (std::vector<TControl*>{a}));
    EXPECT_EQ(RectOf(n), Rect(50, 0, 60, 10));
    UndoList.Redo();
    EXPECT_EQ(Order(), (std::vector<TControl*>{a, n}));
    EXPECT_EQ(RectOf(n), Rect(70, 0, 80, 10));
    // Leaves only a on the site for the blocks that follow.
    UndoList.Undo();
    EXPECT_EQ(n->Parent(), nullptr);
  }
  {
    SCOPED_TRACE("moved twice");
    UndoList.BeginGroup("twice");
    Move(a, 5);
    // The left edge goes from 0 to 5 to 12. Undoing the members in the wrong order would end at 5.
    Move(a, 7);
    UndoList.EndGroup();
    UndoList.Undo();
    EXPECT_EQ(RectOf(a).Left, 0) << "back to before the first move, not the middle state";
    UndoList.Redo();
    EXPECT_EQ(RectOf(a).Left, 12);
  }
  {
    SCOPED_TRACE("brought to front one after another");
    TTestBox* b = Box(Rect(0, 0, 10, 10));
    TTestBox* c = Box(Rect(0, 0, 10, 10));
    const auto before = Order();
    UndoList.BeginGroup("front");
    BringToFront(a);
    // The order goes from a, b, c to b, c, a and then to c, a, b, so the second layer step starts
    // from the result of the first.
    BringToFront(b);
    UndoList.EndGroup();
    EXPECT_EQ(Order(), (std::vector<TControl*>{c, a, b}));
    UndoList.Undo();
    EXPECT_EQ(Order(), before);
    UndoList.Redo();
    EXPECT_EQ(Order(), (std::vector<TControl*>{c, a, b}));
  }
}

TEST_F(DrawUndoTest, ObjectsFreedElsewhereAreForgotten) {
  TTestBox* a = Box(Rect(0, 0, 10, 10));
  TTestBox* b = Box(Rect(0, 0, 10, 10));
  TTestBox* c = Box(Rect(0, 0, 10, 10));
  Move(a, 3);
  BringToFront(a);
  UndoList.Add(new TDOAddAction(c));
  // Two recorded steps refer to a and one to c at this point. The steps have to notice the
  // deletion, as the list is not told about it.
  delete a;
  delete c;
  // Undo and redo reach every step without touching the freed objects.
  while (UndoList.CanUndo()) UndoList.Undo();
  while (UndoList.CanRedo() && UndoList.CurrentIndex() < UndoList.Count() - 1) UndoList.Redo();
  // The redo of the addition must not bring back c, whose step still exists without its object.
  EXPECT_EQ(Order(), (std::vector<TControl*>{b}));

  // A whole site freed while its steps are still listed.
  TTestBox* d = Box(Rect(0, 0, 10, 10));
  Move(d, 1);
  auto* del = new TDODelAction(b);
  UndoList.Add(del);
  b->SetParent(nullptr);
  // Frees d and also b, which the deletion step holds but the site still owns. The two undos below
  // then run through the deletion and the move without any object.
  site.reset();
  UndoList.Undo();
  UndoList.Undo();
  UndoList.Clear();
}

TEST_F(DrawUndoTest, DeletionWhileRecordingIsOffKeepsTheObject) {
  TTestBox* b = Box(Rect(0, 0, 10, 10));
  FreedWatch w;
  w.Watch(b);
  UndoList.SetEnabled(false);
  // The action is freed while b is still on the site, a state in which it does not own the object
  // and so must leave it alone.
  UndoList.Add(new TDODelAction(b));  // freed at once
  UndoList.SetEnabled(true);
  EXPECT_FALSE(w.IsFreed(b)) << "the caller still removes it";
  b->SetParent(nullptr);
  EXPECT_EQ(b->Owner(), site.get());
  // Without a site there is no order to record, so the constructor itself raises.
  EXPECT_THROW(TDOAddAction{b}, EInvalidOperation) << "not on a site";
}

}  // namespace

namespace {

// The mouse protocol with the undo-grouping ghost list the module installs.
TEST_F(DrawUndoTest, DragOfSelectedObjectsMovesThemAsOneUndoStep) {
  ASSERT_NE(dynamic_cast<TActionGhostList*>(GhostList()), nullptr);
  TTestBox* a = Box(Rect(10, 10, 20, 20));
  TTestBox* b = Box(Rect(40, 10, 50, 20));
  TTestBox* c = Box(Rect(70, 10, 80, 20));

  // A press on one object selects it alone; the drag moves it through its ghost.
  site->ObjectMouseDown(mbLeft, {}, 15, 15, -1, a);
  ASSERT_EQ(GhostList()->Count(), 1);
  site->MouseMove({ssLeft}, 25, 18);
  EXPECT_EQ(RectOf(a), Rect(10, 10, 20, 20)) << "nothing moves before the release";
  site->MouseUp(mbLeft, {}, 25, 18);
  EXPECT_EQ(GhostList()->Count(), 0);
  // The release applies the whole offset from the press, 10 right and 3 down.
  EXPECT_EQ(RectOf(a), Rect(20, 13, 30, 23));
  ASSERT_EQ(UndoList.Count(), 1);
  AnsiString name;
  UndoList.GetUndoName(name);
  EXPECT_EQ(name, "移動"_sj);

  // Two selected objects dragged together: still one step.
  b->SetSelected(true);
  site->ObjectMouseDown(mbLeft, {}, 45, 15, -1, b);
  // The press falls on b, which is already selected, so a stays selected and gets a ghost of its
  // own.
  EXPECT_EQ(GhostList()->Count(), 2);
  site->MouseMove({ssLeft}, 50, 25);
  site->MouseUp(mbLeft, {}, 50, 25);
  EXPECT_EQ(RectOf(a), Rect(25, 23, 35, 33));
  EXPECT_EQ(RectOf(b), Rect(45, 20, 55, 30));
  // Both ghosts apply their moves inside one group, so the second drag adds a single step for two
  // objects.
  EXPECT_EQ(UndoList.Count(), 2);
  EXPECT_EQ(RectOf(c), Rect(70, 10, 80, 20));

  UndoList.Undo();
  EXPECT_EQ(RectOf(a), Rect(20, 13, 30, 23));
  EXPECT_EQ(RectOf(b), Rect(40, 10, 50, 20));
  UndoList.Undo();
  EXPECT_EQ(RectOf(a), Rect(10, 10, 20, 20));

  // A press and release without a move records nothing.
  UndoList.Clear();
  site->ObjectMouseDown(mbLeft, {}, 75, 15, -1, c);
  site->MouseUp(mbLeft, {}, 75, 15);
  EXPECT_EQ(UndoList.Count(), 0);
  // The group opened for the drag must be closed even when it ends up empty, or later steps would
  // disappear into it.
  EXPECT_EQ(UndoList.OpenGroup(), nullptr);
}

// A ghost that raises while it applies its change.
struct FailingGhost : TGhost {
  void EndDrag(TShiftState) override { throw Exception("ghost failed"); }
};

TEST_F(DrawUndoTest, AGhostThatRaisesStillClosesTheGroup) {
  TTestBox* a = Box(Rect(10, 10, 20, 20));
  a->SetSelected(true);
  // Comes before the failing ghost, so the move of a is already applied when the exception is
  // thrown.
  GhostList()->Add(new TDOMoveGhost(a));
  GhostList()->Add(new FailingGhost);
  TRect bounds;
  site->GetLogRect(bounds);
  GhostList()->BeginGhosts(site.get(), bounds, {}, Point(10, 10));
  GhostList()->MoveGhosts({}, Point(15, 10));
  // The exception reaches the caller, but only after the group has been closed and the ghosts have
  // been removed.
  EXPECT_THROW(GhostList()->EndGhosts(), Exception);
  EXPECT_EQ(UndoList.OpenGroup(), nullptr);
  EXPECT_EQ(GhostList()->Count(), 0);
  EXPECT_EQ(UndoList.Count(), 1) << "what was applied is one step";
}

}  // namespace
