#include "document/undo.h"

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
  std::unique_ptr<TActionBase> owned(Action);
  if (!Action) return;
  if (FMembers.empty()) {
    SetFlags(Action->Flags());
    if (Name().empty()) SetName(Action->Name());
  }
  FMembers.push_back(std::move(owned));
  SetFlags(Flags() & Action->Flags());
}

TActionBase* TActionGroup::Members(int Index) const {
  if (Index < 0 || Index >= MemberCount()) throw EListError(Format("List index out of bounds (%d)", {Index}));
  return FMembers[static_cast<std::size_t>(Index)].get();
}

TActionList::TActionList() = default;

TActionList::~TActionList() {
  while (FGroup) {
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
  FActions.push_back(std::move(owned));
  FCurrent = Count() - 1;
  while (Count() > FLimit) {
    FActions.erase(FActions.begin());
    --FCurrent;
  }
}

void TActionList::BeginGroup(const AnsiString& Name) { FGroup = new TActionGroup(Name, FGroup); }

void TActionList::EndGroup() {
  if (!FGroup) throw Exception("group level is invalid");
  std::unique_ptr<TActionGroup> group(FGroup);
  FGroup = group->Parent();
  if (group->MemberCount() > 0) Add(group.release());
}

bool TActionList::AtRepeatPosition() const { return FRepeatEnabled && Count() > 0 && FCurrent == Count() - 1; }

bool TActionList::CanUndo() const { return ValidIndex(FCurrent) && Actions(FCurrent)->Has(TActionBase::Undoable); }

bool TActionList::CanRedo() const {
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
  FCurrent = 0;
}

TActionBase* TActionList::Actions(int Index) const {
  if (!ValidIndex(Index)) throw EListError(Format("List index out of bounds (%d)", {Index}));
  return FActions[static_cast<std::size_t>(Index)].get();
}
