#pragma once
// The undo list: recorded edits that can be taken back and re-applied, with
// nested named groups that become one step, a step limit and repeat mode.
#include <cstdint>
#include <memory>
#include <vector>

#include "layout/site/draw_objects.h"
#include "platform/rtl/ansi_string.h"
#include "platform/rtl/object.h"

class TActionBase : public TObject {
 public:
  enum TActionFlag : uint8_t { Undoable = 1, Redoable = 2, Repeatable = 4 };
  using TActionFlags = uint8_t;

  TActionBase() = default;
  TActionBase(const TActionBase&) = delete;
  TActionBase& operator=(const TActionBase&) = delete;
  ~TActionBase() override = default;

  virtual void Repeat() {}
  virtual void Redo() {}
  virtual void Undo() {}

  TActionFlags Flags() const { return FFlags; }
  void SetFlags(TActionFlags Value) { FFlags = Value; }
  bool Has(TActionFlag Flag) const { return (FFlags & Flag) != 0; }
  const AnsiString& Name() const { return FName; }
  void SetName(const AnsiString& Value) { FName = Value; }

 private:
  TActionFlags FFlags = 0;
  AnsiString FName;
};

// Several actions taken as one. Undo takes the members back from the last
// recorded to the first: a later member may depend on what an earlier one did
// (the same object changed twice, the stacking order changed step by step).
class TActionGroup : public TActionBase {
 public:
  explicit TActionGroup(const AnsiString& Name = AnsiString(), TActionGroup* Parent = nullptr);
  ~TActionGroup() override;

  void Repeat() override;
  void Redo() override;
  void Undo() override;

  // Takes ownership. The group can do only what every member can.
  void AddToGroup(TActionBase* Action);
  int MemberCount() const { return static_cast<int>(FMembers.size()); }
  TActionBase* Members(int Index) const;
  // The group that was open when this one was opened.
  TActionGroup* Parent() const { return FParent; }

 private:
  std::vector<std::unique_ptr<TActionBase>> FMembers;
  TActionGroup* FParent;
};

class TActionList : public TObject {
 public:
  TActionList();
  TActionList(const TActionList&) = delete;
  TActionList& operator=(const TActionList&) = delete;
  // Frees the recorded actions and any group still open.
  ~TActionList() override;

  // Takes ownership of Action: recorded, put into the open group, or freed at
  // once when recording is off.
  void Add(TActionBase* Action);
  void BeginGroup(const AnsiString& Name);
  // Raises Exception "group level is invalid" when no group is open.
  void EndGroup();

  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  void GetUndoName(AnsiString& Name) const;
  void GetRedoName(AnsiString& Name) const;
  void Clear();
  void SetEnabled(bool Value) { FEnabled = Value; }
  void SetRepeatEnabled(bool Value) { FRepeatEnabled = Value; }

  bool Enabled() const { return FEnabled; }
  bool RepeatEnabled() const { return FRepeatEnabled; }
  int32_t Limit() const { return FLimit; }
  // At least 1.
  void SetLimit(int32_t Value) { FLimit = Value < 1 ? 1 : Value; }
  int Count() const { return static_cast<int>(FActions.size()); }
  TActionBase* Actions(int Index) const;
  // The last action done; -1 when everything has been undone.
  int CurrentIndex() const { return FCurrent; }
  // The innermost open group, null when none.
  TActionGroup* OpenGroup() const { return FGroup; }

 private:
  bool ValidIndex(int Index) const { return Index >= 0 && Index < Count(); }
  bool AtRepeatPosition() const;

  std::vector<std::unique_ptr<TActionBase>> FActions;
  int FCurrent = 0;
  int32_t FLimit = 10;
  bool FRepeatEnabled = true;
  TActionGroup* FGroup = nullptr;
  bool FEnabled = true;
};

// The program's undo list.
extern TActionList UndoList;

// A new object of Obj's class owned by Owner, assigned from Obj.
TDrawObject* CopyDrawObject(const TDrawObject* Obj, TComponent* Owner);

// The draw-object actions hold plain references to objects and sites; each
// listens for their destruction and forgets what is gone, so that undoing
// after an object was freed elsewhere does nothing for it instead of touching
// freed memory.

// A property change of one draw object: its state before (undo copy) and at
// Commit (redo copy), each a new object of its class with the object's owner.
class TDOChangeAction : public TActionBase {
 public:
  explicit TDOChangeAction(TDrawObject* Obj);
  ~TDOChangeAction() override;

  // Records the present state and hands the action to ActionList when the
  // object is still on a parent and changed (or Force); otherwise the action
  // frees itself. Either way the caller must not touch it afterwards.
  void Commit(TActionList& ActionList);
  void Undo() override;
  void Redo() override;

  bool Force() const { return FForce; }
  void SetForce(bool Value) { FForce = Value; }
  bool ChangedFlag() const { return FChanged; }
  TDrawObject* Object() const { return FObject; }
  TDrawObject* UndoCopy() const { return FUndoCopy; }
  TDrawObject* RedoCopy() const { return FRedoCopy; }

 private:
  void Notified(TObject* Sender, const GUID& Kind);
  void Restore(TDrawObject* From);

  bool FChanged = false;
  TDrawObject* FUndoCopy = nullptr;
  TDrawObject* FRedoCopy = nullptr;
  TDrawObject* FObject;
  bool FForce = false;
  std::unique_ptr<TListener> FListener;
};

// Insertion and deletion of one object on its site, with the site's stacking
// order at construction (topmost first).
class TDOAddDelAction : public TActionBase {
 public:
  // Obj must be on a draw site (EInvalidOperation otherwise).
  explicit TDOAddDelAction(TDrawObject* Obj);
  // Frees the object when the action holds it taken away from its site.
  ~TDOAddDelAction() override;

  TDrawObject* Object() const { return FObject; }
  TDrawSite* Site() const { return FSite; }
  bool OwnsObject() const { return FOwnsObject; }
  const TDOList& Order() const { return FOrder; }

 protected:
  void PutBack();
  void TakeAway();
  bool FOwnsObject = false;

 private:
  void Notified(TObject* Sender, const GUID& Kind);

  TDrawObject* FObject;
  TDrawSite* FSite;
  TDOList FOrder;
  std::unique_ptr<TListener> FListener;
};

// Recorded after the object was put on the site.
class TDOAddAction : public TDOAddDelAction {
 public:
  using TDOAddDelAction::TDOAddDelAction;
  void Undo() override { TakeAway(); }
  void Redo() override { PutBack(); }
};

// Created before the caller takes the object off the site; the action then
// keeps it.
class TDODelAction : public TDOAddDelAction {
 public:
  explicit TDODelAction(TDrawObject* Obj);
  void Undo() override { PutBack(); }
  void Redo() override { TakeAway(); }
};

// A change of the stacking order on one site.
class TDOLayerAction : public TActionBase {
 public:
  explicit TDOLayerAction(TDrawSite* Site);
  ~TDOLayerAction() override;

  // Records the order after and the selection, then adds itself to
  // ActionList; the caller must not touch it afterwards.
  void Commit(TActionList& ActionList);
  void Undo() override;
  void Redo() override;

  TDrawSite* Site() const { return FSite; }
  const TDOList& OrderBefore() const { return FBefore; }
  const TDOList& OrderAfter() const { return FAfter; }
  const TDOList& Selection() const { return FSelection; }

 private:
  void Notified(TObject* Sender, const GUID& Kind);
  void Apply(const TDOList& Order);

  TDOList FBefore, FAfter, FSelection;
  TDrawSite* FSite;
  std::unique_ptr<TListener> FListener;
};
