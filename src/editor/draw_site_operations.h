#pragma once
// Pieces of work over the objects of a draw site that a window runs from its
// own code, with the target rules and undo recording of the draw-site
// commands; and the standard work of the layout window's alignment and
// grouping, whose choices are asked through a hook.
#include <functional>

#include "editor/draw_site_actions.h"
#include "platform/classes/component.h"

class TDrawSite;

// The same values; an operation has no layer step.
using TDSOActionType = TDSAUndoType;
extern const TEnumInfo DSOActionTypeInfo;
using TDSOEachObjectEvent = TDSAEachObjectEvent;

class TDSOperation : public TComponent, public TDSTargetSettings {
  VN_CLASS(TDSOperation, TComponent)
 public:
  explicit TDSOperation(TComponent* AOwner = nullptr);

  // A layer step is no operation's: it records nothing.
  void SetActionType(TDSOActionType Value) { FActionType = Value == atLayer ? atNone : Value; }
  void SetOnMakeList(TNotifyEvent Value) { FOnMakeList = std::move(Value); }
  void SetOnExecute(TNotifyEvent Value) { FOnExecute = std::move(Value); }
  void SetOnEachObject(TDSOEachObjectEvent Value) { FOnEachObject = std::move(Value); }

  // The site of the last list building.
  TDrawSite* Site() const { return FSite; }
  // The global undo list unless set.
  TActionList* UndoList() const { return FUndoList; }
  void SetUndoList(TActionList* Value) { FUndoList = Value; }

  void MakeList(TDrawSite* Site);
  bool CanExecute(TDrawSite* Site);
  // Nothing without a handler or when the count rule fails.
  void Execute(TDrawSite* Site);

 private:
  TNotifyEvent FOnMakeList, FOnExecute;
  TDSOEachObjectEvent FOnEachObject;
  TDrawSite* FSite = nullptr;
  TActionList* FUndoList;
};

// Asks the user one of the choices of a dialog ("TfrmAlign": 0..7); false
// when cancelled. Windows install their dialog; tests give the answer.
using TDSOChoiceHook = std::function<bool(const AnsiString& Dialog, int& Choice)>;
TDSOChoiceHook& DSOChoiceHook();

enum TAlignChoice { acLeft, acRight, acTop, acBottom, acCentreX, acCentreY, acDistributeX, acDistributeY };
// Moves the listed objects within the union of their bounds, each move a
// change step recorded even when the object stayed, all in the group
// "位置合わせ". Distributing sorts by the centre, leaves out objects whose
// centre another one already has, and does nothing for fewer than two.
void AlignObjects(const TDOList& List, int Choice);
// A group of copies of the listed objects replaces them on the site, selected
// ("グループ化").
TDrawObject* GroupObjects(TDrawSite* Site, const TDOList& List);
// Every listed group gives its members back to the site ("グループ化解除").
void UngroupObjects(TDrawSite* Site, const TDOList& List);

// The layout window's alignment, grouping and ungrouping operations with
// these handlers.
TDSOperation* NewAlignOperation(TComponent* Owner);
TDSOperation* NewGroupingOperation(TComponent* Owner);
TDSOperation* NewUngroupingOperation(TComponent* Owner);
