/*
 * Keeps a linear history of edits with one cursor, FCurrent, the index of the last step still in
 * effect, and implements the steps that change, add, delete or restack draw objects. An action
 * handed to a TActionList goes into the innermost open group or is appended to the history. Undo
 * runs the step at the cursor and moves down; redo moves up, or repeats the newest step. The
 * draw-object actions keep raw pointers, which a listener clears when the object, copy or site is
 * destroyed, so undo and redo test them for null first.
 */
#include "layout/site/undo.h"

#include "layout/site/draw_site.h"
#include "platform/rtl/format.h"
#include "platform/rtl/sysutils.h"

TActionList UndoList;

TActionGroup::TActionGroup(const AnsiString& Name, TActionGroup* Parent) : FParent(Parent) { SetName(Name); }

TActionGroup::~TActionGroup() = default;

void TActionGroup::Repeat() {
  for (auto& m : FMembers) m->Repeat();
}

void TActionGroup::Redo() {
  for (auto& m : FMembers) m->Redo();
}

void TActionGroup::Undo() {
  for (auto it = FMembers.rbegin(); it != FMembers.rend(); ++it) (*it)->Undo();
}

void TActionGroup::AddToGroup(TActionBase* Action) {
  // Held at once, so the action is freed rather than leaked if push_back throws.
  std::unique_ptr<TActionBase> owned(Action);
  if (!Action) return;
  if (FMembers.empty()) {
    // The first member supplies the starting set; a group starts with flags 0, and the
    // intersection below could never add one.
    SetFlags(Action->Flags());
    if (Name().empty()) SetName(Action->Name());
  }
  FMembers.push_back(std::move(owned));
  // Flags 3 (undo, redo) joined by 5 (undo, repeat) leave 1: the group can then only be undone.
  SetFlags(Flags() & Action->Flags());
}

TActionBase* TActionGroup::Members(int Index) const {
  if (Index < 0 || Index >= MemberCount()) throw EListError(Format("List index out of bounds (%d)", {Index}));
  return FMembers[static_cast<std::size_t>(Index)].get();
}

TActionList::TActionList() = default;

TActionList::~TActionList() {
  while (FGroup) {
    // Read before the delete. An open group is not yet a member of its outer group, so each is
    // freed here once.
    TActionGroup* outer = FGroup->Parent();
    delete FGroup;
    FGroup = outer;
  }
}

void TActionList::Add(TActionBase* Action) {
  std::unique_ptr<TActionBase> owned(Action);
  if (!Action || !FEnabled) return;
  if (FGroup) {
    FGroup->AddToGroup(owned.release());
    return;
  }
  while (Count() > FCurrent + 1 && Count() > 0) FActions.pop_back();
  // Undone steps are gone by now: with 5 actions and FCurrent 2, indexes 4 and 3 were dropped and
  // this action becomes index 3.
  FActions.push_back(std::move(owned));
  FCurrent = Count() - 1;
  // The oldest steps go first and FCurrent slides with them: at limit 10 the eleventh action
  // leaves Count 10 and FCurrent 9.
  while (Count() > FLimit) {
    FActions.erase(FActions.begin());
    --FCurrent;
  }
}

void TActionList::BeginGroup(const AnsiString& Name) { FGroup = new TActionGroup(Name, FGroup); }

void TActionList::EndGroup() {
  if (!FGroup) throw Exception("group level is invalid");
  std::unique_ptr<TActionGroup> group(FGroup);
  // The outer group must be current again before Add, or the group would be added to itself. An
  // empty group is freed here and leaves no step.
  FGroup = group->Parent();
  if (group->MemberCount() > 0) Add(group.release());
}

bool TActionList::AtRepeatPosition() const { return FRepeatEnabled && Count() > 0 && FCurrent == Count() - 1; }

bool TActionList::CanUndo() const { return ValidIndex(FCurrent) && Actions(FCurrent)->Has(TActionBase::Undoable); }

bool TActionList::CanRedo() const {
  // An undone step decides alone: if it is not Redoable the answer is false, with no fallback to
  // repeating.
  if (ValidIndex(FCurrent + 1)) return Actions(FCurrent + 1)->Has(TActionBase::Redoable);
  return AtRepeatPosition() && Actions(FCurrent)->Has(TActionBase::Repeatable);
}

void TActionList::Undo() {
  if (!CanUndo()) return;
  Actions(FCurrent)->Undo();
  --FCurrent;
}

void TActionList::Redo() {
  if (!CanRedo()) return;
  if (ValidIndex(FCurrent + 1)) {
    Actions(FCurrent + 1)->Redo();
    ++FCurrent;
  } else {
    // The cursor stays, so the same action can be repeated again.
    Actions(FCurrent)->Repeat();
  }
}

void TActionList::GetUndoName(AnsiString& Name) const {
  Name = ValidIndex(FCurrent) ? Actions(FCurrent)->Name() : AnsiString();
}

void TActionList::GetRedoName(AnsiString& Name) const {
  if (ValidIndex(FCurrent + 1))
    Name = Actions(FCurrent + 1)->Name();
  else if (AtRepeatPosition())
    Name = Actions(FCurrent)->Name();
  else
    Name.clear();
}

void TActionList::Clear() {
  // From the newest: a later action may refer to what an earlier one owns.
  while (!FActions.empty()) FActions.pop_back();
  // In an empty list 0 is as invalid an index as -1, so CanUndo and CanRedo both answer false
  // until the next Add.
  FCurrent = 0;
}

TActionBase* TActionList::Actions(int Index) const {
  if (!ValidIndex(Index)) throw EListError(Format("List index out of bounds (%d)", {Index}));
  return FActions[static_cast<std::size_t>(Index)].get();
}

// --- draw-object actions -------------------------------------------------------

namespace {

TObject* AsSender(TDrawObject* Obj) { return static_cast<TObject*>(Obj); }
TObject* AsSender(TDrawSite* Site) { return static_cast<TObject*>(Site); }

void Watch(TListener& Listener, TDrawObject* Obj) {
  if (Obj) Listener.Attach(Obj->GetBroadcaster());
}

void Watch(TListener& Listener, const TDOList& List) {
  for (TDrawObject* o : List) Watch(Listener, o);
}

// Walks down from the end so that a Delete does not shift entries still to be checked. Sender is
// only compared, never called.
void Forget(TDOList& List, TObject* Sender) {
  for (int i = List.Count() - 1; i >= 0; --i)
    if (AsSender(List.Items(i)) == Sender) List.Delete(i);
}

// Every listed object still on Site, topmost first, to the back of its layer
// group: this rebuilds the listed order from the bottom up.
void RestoreOrder(TDrawSite* Site, const TDOList& Order) {
  if (!Site) return;
  // Order A, B, C: A goes to the back, B behind it, C behind both, giving A, B, C again. Unlisted
  // objects end up in front of the listed ones in their group. The loop runs over a copy, so a
  // change to Order on the way cannot disturb it.
  for (TDrawObject* o : TDOList(Order))
    if (o->Parent() == Site) o->SendToBackInLayer();
}

}  // namespace

TDrawObject* CopyDrawObject(const TDrawObject* Obj, TComponent* Owner) {
  // Frees the new object if the cast fails or Assign throws; only a finished copy is released to
  // the caller.
  std::unique_ptr<TPersistent> made(Obj->ClassType().Create(Owner));
  auto* copy = dynamic_cast<TDrawObject*>(made.get());
  if (!copy) throw EInvalidOperation("Cannot copy a " + Obj->ClassName());
  copy->Assign(Obj);
  (void)made.release();
  return copy;
}

TDOChangeAction::TDOChangeAction(TDrawObject* Obj) : FObject(Obj), FListener(std::make_unique<TListener>()) {
  if (!Obj) throw EInvalidOperation("No object to record");
  FListener->SetCallback([this](TObject* Sender, const GUID& Kind) { Notified(Sender, Kind); });
  SetFlags(Undoable | Redoable);
  try {
    FUndoCopy = CopyDrawObject(Obj, Obj->Owner());
    FRedoCopy = CopyDrawObject(Obj, Obj->Owner());
  } catch (...) {
    // A throwing constructor runs no destructor, so the first copy is freed by hand; it is still
    // null if its own copying failed.
    delete FUndoCopy;
    throw;
  }
  Watch(*FListener, Obj);
  // The copies have the object's owner, which may free them before the action goes, so they are
  // watched too.
  Watch(*FListener, FUndoCopy);
  Watch(*FListener, FRedoCopy);
}

TDOChangeAction::~TDOChangeAction() {
  // The listener goes first, so that deleting the copies does not call back into Notified.
  FListener.reset();
  delete FUndoCopy;
  delete FRedoCopy;
}

void TDOChangeAction::Notified(TObject* Sender, const GUID& Kind) {
  if (Kind == NK_Destroying) {
    if (Sender == AsSender(FObject)) FObject = nullptr;
    if (Sender == AsSender(FUndoCopy)) FUndoCopy = nullptr;
    if (Sender == AsSender(FRedoCopy)) FRedoCopy = nullptr;
  } else if (Kind == NK_Changed && FObject && Sender == AsSender(FObject)) {
    // Only the object's own changes count; an Assign to one of the copies does not mark the
    // action.
    FChanged = true;
  }
}

void TDOChangeAction::Commit(TActionList& ActionList) {
  // Frees the action on the early return and if Assign throws; otherwise the list takes it over.
  std::unique_ptr<TDOChangeAction> self(this);
  if (!FObject || !FObject->Parent() || !(FChanged || FForce) || !FRedoCopy) return;
  FRedoCopy->Assign(FObject);
  ActionList.Add(self.release());
}

void TDOChangeAction::Restore(TDrawObject* From) {
  if (!FObject || !From) return;
  FObject->Assign(From);
  FObject->SetSelected(true);
}

void TDOChangeAction::Undo() { Restore(FUndoCopy); }
void TDOChangeAction::Redo() { Restore(FRedoCopy); }

TDOAddDelAction::TDOAddDelAction(TDrawObject* Obj)
    : FObject(Obj), FSite(Obj ? Obj->DrawSite() : nullptr), FListener(std::make_unique<TListener>()) {
  // A null Obj also ends here, since FSite is then null.
  if (!FSite) throw EInvalidOperation("The object is not on a draw site");
  FListener->SetCallback([this](TObject* Sender, const GUID& Kind) { Notified(Sender, Kind); });
  SetFlags(Undoable | Redoable);
  FSite->GetObjects(FOrder, false);
  Watch(*FListener, Obj);
  Watch(*FListener, FOrder);
  FListener->Attach(FSite);
}

TDOAddDelAction::~TDOAddDelAction() {
  FListener.reset();
  // Only what the action took away is its own: an object still on a site
  // belongs to the caller that is about to remove it (or that kept it).
  if (FOwnsObject && FObject && !FObject->Parent()) delete FObject;
}

void TDOAddDelAction::Notified(TObject* Sender, const GUID& Kind) {
  if (Kind != NK_Destroying) return;
  if (Sender == AsSender(FObject)) FObject = nullptr;
  if (Sender == AsSender(FSite)) FSite = nullptr;
  Forget(FOrder, Sender);
}

void TDOAddDelAction::PutBack() {
  if (!FObject || !FSite) return;
  FSite->AddObject(FObject);
  FObject->SetSelected(true);
  FOwnsObject = false;
  // Needs the object back on the site first, because RestoreOrder skips whatever has another
  // parent.
  RestoreOrder(FSite, FOrder);
}

void TDOAddDelAction::TakeAway() {
  if (!FObject || !FSite) return;
  FObject->Changed();
  FObject->SetParent(nullptr);
  // From here on the destructor frees the object, unless PutBack runs first.
  FOwnsObject = true;
}

// Ownership is claimed while the object is still on the site. If the list is not recording and
// frees the action at once, the parent test in the base destructor spares the object.
TDODelAction::TDODelAction(TDrawObject* Obj) : TDOAddDelAction(Obj) { FOwnsObject = true; }

TDOLayerAction::TDOLayerAction(TDrawSite* Site) : FSite(Site), FListener(std::make_unique<TListener>()) {
  if (!Site) throw EInvalidOperation("No draw site to record");
  FListener->SetCallback([this](TObject* Sender, const GUID& Kind) { Notified(Sender, Kind); });
  SetFlags(Undoable | Redoable);
  Site->GetObjects(FBefore, false);
  Watch(*FListener, FBefore);
  FListener->Attach(Site);
}

TDOLayerAction::~TDOLayerAction() { FListener.reset(); }

void TDOLayerAction::Notified(TObject* Sender, const GUID& Kind) {
  if (Kind != NK_Destroying) return;
  if (Sender == AsSender(FSite)) FSite = nullptr;
  Forget(FBefore, Sender);
  Forget(FAfter, Sender);
  Forget(FSelection, Sender);
}

void TDOLayerAction::Commit(TActionList& ActionList) {
  std::unique_ptr<TDOLayerAction> self(this);
  if (FSite) {
    FSite->GetObjects(FAfter, false);
    FSite->GetObjects(FSelection, true);
    // Objects that joined the site since construction are not in FBefore and need watching too.
    Watch(*FListener, FAfter);
  }
  ActionList.Add(self.release());
}

void TDOLayerAction::Apply(const TDOList& Order) {
  if (!FSite) return;
  RestoreOrder(FSite, Order);
  // Undo and redo both select the objects that were selected at Commit.
  for (TDrawObject* o : TDOList(FSelection)) o->SetSelected(true);
}

void TDOLayerAction::Undo() { Apply(FBefore); }
void TDOLayerAction::Redo() { Apply(FAfter); }
