/*
 * Drives TActionList with actions that write every undo, redo, repeat and freeing into a log, so
 * the tests can check both what is called and in which order. The list owns what it is given: it
 * frees actions when the limit is passed, when a new step replaces undone ones, on Clear and when
 * it is destroyed itself. Groups gather actions until the outermost one closes and then count as a
 * single step. CurrentIndex is the position of the last step still done.
 */
#include "document/undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rtl/sysutils.h"

namespace {

// Records what it is asked to do into a shared log, and its own freeing.
struct LogAction : TActionBase {
  // Not owned. Destructors write here too, so each test declares its log before the list, which is
  // then destroyed first.
  std::vector<std::string>* Log;
  std::string Id;
  // Repeatable is left out by default, so at the end of the list CanRedo stays false unless a test
  // asks for it.
  LogAction(std::vector<std::string>& log, std::string id, TActionFlags flags = Undoable | Redoable)
      : Log(&log), Id(std::move(id)) {
    SetFlags(flags);
    SetName(Id);
  }
  ~LogAction() override { Log->push_back("free " + Id); }
  void Undo() override { Log->push_back("undo " + Id); }
  void Redo() override { Log->push_back("redo " + Id); }
  void Repeat() override { Log->push_back("repeat " + Id); }
};

// Starts from an empty string, so an empty result covers both a name set to nothing and an
// argument left alone.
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
  EXPECT_EQ(list.CurrentIndex(), 0);
  EXPECT_FALSE(list.CanUndo());
  EXPECT_FALSE(list.CanRedo()) << "an empty list is not at a repeat position";
  // The eleventh step pushes out the oldest: "0" is freed, and "1" to "10" move to indexes 0 to 9.
  for (int i = 0; i < 11; ++i) list.Add(new LogAction(log, std::to_string(i)));
  EXPECT_EQ(log, (std::vector<std::string>{"free 0"}));
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.CurrentIndex(), 9);
  log.clear();
  for (int i = 0; i < 10; ++i) list.Undo();
  // With every step undone the index is -1, unlike an empty list, which reports 0.
  EXPECT_EQ(list.CurrentIndex(), -1);
  EXPECT_EQ(log.front(), "undo 10");
  EXPECT_EQ(log.back(), "undo 1");
  EXPECT_FALSE(list.CanUndo());
  list.Undo();  // nothing left: no call, no change
  EXPECT_EQ(log.size(), 10u);
  EXPECT_EQ(UndoName(list), "");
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
  list.Undo();
  list.Undo();
  log.clear();
  // Two undos left the index at 0, on "a". The undone steps are freed from the end backwards, then
  // "d" lands at index 1.
  list.Add(new LogAction(log, "d"));
  EXPECT_EQ(log, (std::vector<std::string>{"free c", "free b"}));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.CurrentIndex(), 1);
  EXPECT_EQ(RedoName(list), "d") << "repeat position: the current action's name";
  EXPECT_FALSE(list.CanRedo()) << "d cannot repeat";

  // Everything undone, then a new step replaces all.
  list.Undo();
  list.Undo();
  log.clear();
  list.Add(new LogAction(log, "e"));
  EXPECT_EQ(log, (std::vector<std::string>{"free d", "free a"}));
  EXPECT_EQ(list.Count(), 1);

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // Clear brings the index back to 0, not to the -1 that undoing everything gives.
  EXPECT_EQ(list.CurrentIndex(), 0);
  EXPECT_EQ(RedoName(list), "");
}

TEST(UndoList, FlagsDecideWhatCanBeDone) {
  std::vector<std::string> log;
  TActionList list;
  list.Add(new LogAction(log, "fixed", 0));
  EXPECT_FALSE(list.CanUndo());
  // An action without the Undoable flag blocks the way: no call reaches it and the index stays.
  list.Undo();
  EXPECT_EQ(list.CurrentIndex(), 0);

  list.Add(new LogAction(log, "rep", TActionBase::Undoable | TActionBase::Repeatable));
  EXPECT_TRUE(list.CanRedo()) << "repeatable at the end";
  // At the end of the list Redo calls the current action's Repeat instead of its Redo.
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
  // The name is given even though CanRedo is false, so a name alone does not mean that the step
  // can be done.
  EXPECT_EQ(RedoName(list), "rep");
}

TEST(UndoList, RecordingOffFreesAtOnce) {
  std::vector<std::string> log;
  TActionList list;
  list.SetEnabled(false);
  // Add takes ownership even while recording is off, so the pointer is dead once it returns.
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
  list.EndGroup();
  EXPECT_EQ(list.Count(), 0) << "an empty group records nothing";
  // A failed EndGroup leaves the nesting level usable: the next call throws again, and the groups
  // below still open normally.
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
  // Group A now holds X and the nested group B, which in turn holds Y.
  ASSERT_EQ(list.Count(), 1);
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
  // Members are freed first to last, the reverse of the order in which an undone tail is freed.
  EXPECT_EQ(log, (std::vector<std::string>{"free X", "free Y"}));
}

TEST(UndoGroups, NameAndFlagsComeFromTheMembers) {
  std::vector<std::string> log;
  TActionList list;
  list.BeginGroup("");
  list.Add(new LogAction(log, "first", TActionBase::Undoable | TActionBase::Redoable | TActionBase::Repeatable));
  list.Add(new LogAction(log, "second", TActionBase::Undoable | TActionBase::Repeatable));
  list.EndGroup();
  // A group opened without a name takes that of its first member.
  EXPECT_EQ(UndoName(list), "first");
  // The group keeps only the flags its members share: Redoable drops out because "second" lacks
  // it.
  EXPECT_EQ(list.Actions(0)->Flags(), TActionBase::Undoable | TActionBase::Repeatable);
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
    list.BeginGroup("inner");
    list.Add(new LogAction(log, "q"));
  }
  // Neither group was closed, yet both actions must be freed. Only the number is checked, so the
  // order is left open.
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace
