/*
 * Runs handler-made operations on a site's objects and supplies three ready-made ones: align,
 * group and ungroup. Execute builds the target list from the shared rules, lets the list handler
 * adjust it, checks the count, then calls the work handlers inside an undo group. The ready-made
 * operations connect those handlers to AlignObjects, GroupObjects and UngroupObjects, which record
 * their own steps in the global UndoList.
 */
#include "editor/draw_site_operations.h"

#include <algorithm>
#include <map>

#include "base/interface_base.h"
#include "layout/objects/object_group.h"
#include "layout/site/draw_site.h"
#include "platform/rtl/numerics.h"

// The first four names of TDSAUndoType in the same order; atLayer has no name here.
const TEnumInfo DSOActionTypeInfo{"TDSOActionType", {"atNone", "atDelete", "atAdd", "atChange"}};

TDSOperation::TDSOperation(TComponent* AOwner) : TComponent(AOwner), FUndoList(&::UndoList) {}

void TDSOperation::MakeList(TDrawSite* Site) {
  FSite = Site;
  FRules.MakeList(Site, FTargets);
  // Runs before CanExecute counts, so a handler can refuse the operation by emptying the list, as
  // AtLeastTwo does.
  if (FOnMakeList) FOnMakeList(this);
}

bool TDSOperation::CanExecute(TDrawSite* Site) {
  MakeList(Site);
  return FRules.CountHolds(FTargets);
}

void TDSOperation::Execute(TDrawSite* Site) {
  if (!FOnExecute && !FOnEachObject) return;
  if (!CanExecute(Site)) return;
  TActionList& undo = FUndoList ? *FUndoList : ::UndoList;
  RunInUndoGroup(undo, FActionString, [&] {
    if (FOnExecute) FOnExecute(this);
    if (!FOnEachObject) return;
    ForEachTarget([&](TDrawObject* obj) {
      auto work = [&] { FOnEachObject(this, obj); };
      // Differs from RunObjectStep, which runs the work first because there it places the object.
      if (FActionType == atAdd) {
        // The targets come from the site: the object is there already.
        undo.Add(new TDOAddAction(obj));
        work();
      } else {
        RunObjectStep(FActionType, Site, obj, undo, work);
      }
    });
  });
  // Removed objects are the undo steps' now, or gone.
  if (FActionType == atDelete) FTargets.Clear();
}

VN_PUBLISHED(TDSOperation) {
  p.Bool("MultiSelect", &TDSOperation::MultiSelect, &TDSOperation::SetMultiSelect).Default(true);
  p.Bool("SelectedOnly", &TDSOperation::SelectedOnly, &TDSOperation::SetSelectedOnly).Default(true);
  p.Bool("FromFront", &TDSOperation::FromFront, &TDSOperation::SetFromFront).Default(false);
  p.String("TargetClassName", &TDSOperation::TargetClassName, &TDSOperation::SetTargetClassName);
  p.Bool("TargetClassOnly", &TDSOperation::TargetClassOnly, &TDSOperation::SetTargetClassOnly).Default(false);
  p.Enum("ActionType", &TDSOperation::ActionType, &TDSOperation::SetActionType, DSOActionTypeInfo);
  p.String("ActionString", &TDSOperation::ActionString, &TDSOperation::SetActionString);
}

// --- the layout window's alignment and grouping ------------------------------

TDSOChoiceHook& DSOChoiceHook() {
  // Returned by reference, so assigning to the result sets the one shared hook; while it is empty,
  // the align operation does nothing.
  static TDSOChoiceHook hook;
  return hook;
}

namespace {
bool BoundsOf(TDrawObject* Obj, TRect& R) {
  IPtr<IDOEncloseBounds> b;
  if (!QueryObjectInterface(Obj, b)) return false;
  b->GetBoundsRect(R);
  return true;
}

void MoveRecorded(TDrawObject* Obj, int DX, int DY) {
  IPtr<IDOEncloseBounds> b;
  if (!QueryObjectInterface(Obj, b)) return;
  // Built here because RunObjectStep keeps its step to itself, out of reach of SetForce. It must
  // exist before MoveBy changes the object.
  auto* step = new TDOChangeAction(Obj);
  step->SetForce(true);
  try {
    b->MoveBy(DX, DY);
  } catch (...) {
    delete step;
    throw;
  }
  step->Commit(UndoList);
}

void Distribute(const TDOList& List, const TRect& U, bool Horizontal) {
  // By the signed centre; an object whose centre another already has stays.
  std::map<int, TDrawObject*> entries;
  for (TDrawObject* o : List) {
    TRect b;
    if (!BoundsOf(o, b)) continue;
    const int centre = Horizontal ? (b.Left + b.Right) / 2 : (b.Top + b.Bottom) / 2;
    entries.emplace(centre, o);
  }
  const int n = static_cast<int>(entries.size());
  if (n < 2) return;
  int sum = 0;
  for (auto& [centre, o] : entries) {
    TRect b;
    BoundsOf(o, b);
    sum += Horizontal ? b.Width() : b.Height();
  }
  // The free space as a whole, not one gap; negative when the objects together are larger than the
  // span.
  const int gap = (Horizontal ? U.Width() : U.Height()) - sum;
  int pos = Horizontal ? U.Left : U.Top;
  int i = 0;
  for (auto& [centre, o] : entries) {
    TRect b;
    BoundsOf(o, b);
    // pos sums the sizes so far, and the share of gap is taken from the total, so rounding does
    // not pile up. Three objects 10 wide over 0 to 100 leave 70: they go to 0, 10 + 35 = 45 and 20
    // + 70 = 90.
    const int to = pos + MulDiv(i, gap, n - 1);
    if (Horizontal)
      MoveRecorded(o, to - b.Left, 0);
    else
      MoveRecorded(o, 0, to - b.Top);
    pos += Horizontal ? b.Width() : b.Height();
    ++i;
  }
}
}  // namespace

void AlignObjects(const TDOList& List, int Choice) {
  RunInUndoGroup(UndoList, "位置合わせ"_sj, [&] {
    TRect u{};
    bool any = false;
    for (TDrawObject* o : List) {
      TRect b;
      if (!BoundsOf(o, b)) continue;
      // The first rectangle is taken as it is; joined with the zero rectangle, u would reach to
      // 0,0.
      u = any ? TRect{std::min(u.Left, b.Left), std::min(u.Top, b.Top), std::max(u.Right, b.Right),
                      std::max(u.Bottom, b.Bottom)}
              : b;
      any = true;
    }
    if (!any) return;
    if (Choice == acDistributeX || Choice == acDistributeY) {
      Distribute(List, u, Choice == acDistributeX);
      return;
    }
    for (TDrawObject* o : List) {
      TRect b;
      if (!BoundsOf(o, b)) continue;
      int dx = 0, dy = 0;
      switch (Choice) {
        // Moves are differences to the enclosing rectangle: its left edge at 10 and an object at
        // 25 give -15.
        case acLeft: dx = u.Left - b.Left; break;
        case acRight: dx = u.Right - b.Right; break;
        case acTop: dy = u.Top - b.Top; break;
        case acBottom: dy = u.Bottom - b.Bottom; break;
        case acCentreX: dx = (u.Left + u.Right) / 2 - (b.Left + b.Right) / 2; break;
        case acCentreY: dy = (u.Top + u.Bottom) / 2 - (b.Top + b.Bottom) / 2; break;
        default: continue;
      }
      MoveRecorded(o, dx, dy);
    }
  });
}

TDrawObject* GroupObjects(TDrawSite* Site, const TDOList& List) {
  if (!Site || List.Count() == 0) return nullptr;
  Site->ClearPivots();
  TDrawObject* group = nullptr;
  RunInUndoGroup(UndoList, "グループ化"_sj, [&] {
    auto* g = new TDOGroup(Site);
    try {
      g->AddObjects(List);
      g->SetCursor(crHandPoint);
      Site->AddObject(g);
    } catch (...) {
      delete g;
      throw;
    }
    UndoList.Add(new TDOAddAction(g));
    // The originals leave after the group has been given them, with delete steps in the same undo
    // group as its add step.
    for (TDrawObject* o : List)
      RunObjectStep(atDelete, Site, o, UndoList, [&] {
        o->Changed();
        o->SetParent(nullptr);
      });
    Site->SelectAll(false);
    g->SetSelected(true);
    group = g;
  });
  Site->UpdatePivots();
  return group;
}

void UngroupObjects(TDrawSite* Site, const TDOList& List) {
  if (!Site) return;
  Site->ClearPivots();
  RunInUndoGroup(UndoList, "グループ化解除"_sj, [&] {
    for (TDrawObject* o : List) {
      auto* g = dynamic_cast<TDOGroup*>(o);
      // Skips other objects and groups that do not sit directly on this site.
      if (!g || g->Parent() != Site) continue;
      // Done while the group still has the site as its parent; the group itself is removed
      // afterwards.
      g->Ungroup();
      g->SetSelected(false);
      RunObjectStep(atDelete, Site, g, UndoList, [&] {
        g->Changed();
        g->SetParent(nullptr);
      });
    }
  });
  Site->UpdatePivots();
}

namespace {
// Grouping and alignment need two objects at least.
void AtLeastTwo(TObject* Sender) {
  auto* op = static_cast<TDSOperation*>(Sender);
  if (op->Targets().Count() == 1) op->Targets().Clear();
}
}  // namespace

TDSOperation* NewAlignOperation(TComponent* Owner) {
  auto* op = new TDSOperation(Owner);
  op->SetName("DSOAlign");
  op->SetTargetClassName("TLabelObject");
  op->SetOnMakeList(AtLeastTwo);
  // AlignObjects opens its own named group and records the moves, so neither an action string nor
  // an action type is set.
  op->SetOnExecute([op](TObject*) {
    int choice = 0;
    if (DSOChoiceHook() && DSOChoiceHook()("TfrmAlign", choice)) AlignObjects(op->Targets(), choice);
  });
  return op;
}

TDSOperation* NewGroupingOperation(TComponent* Owner) {
  auto* op = new TDSOperation(Owner);
  op->SetName("DSOGrouping");
  op->SetOnMakeList(AtLeastTwo);
  op->SetOnExecute([op](TObject*) { GroupObjects(op->Site(), op->Targets()); });
  return op;
}

TDSOperation* NewUngroupingOperation(TComponent* Owner) {
  auto* op = new TDSOperation(Owner);
  op->SetName("DSOUnGrouping");
  op->SetTargetClassName("TDOGroup");
  op->SetActionString("グループ化解除"_sj);
  // The action type stays atNone because UngroupObjects records the removal itself; atDelete would
  // record it twice.
  op->SetOnEachObject([op](TObject*, TDrawObject* Group) {
    TDOList one;
    one.Add(Group);
    UngroupObjects(op->Site(), one);
  });
  return op;
}
