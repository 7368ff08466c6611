/*
 * Runs commands on the objects of a draw site, or on the text of an edit control. On a site,
 * UpdateTarget and ExecuteTarget normally rebuild the target list through the virtual MakeList and
 * test its count; running then calls ExecuteFirst once and EachObject per target, inside
 * RunInUndoGroup and RunObjectStep. Subclasses set the rules and the step type in their
 * constructors and narrow the list, so that a command with nothing to change is disabled. Paste,
 * undo and redo depart from this: paste is enabled by clipboard formats alone, and undo and redo
 * work straight on the global UndoList.
 */
#include "editor/draw_site_actions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "base/app_frame.h"
#include "base/interface_base.h"
#include "layout/objects/label_object.h"
#include "layout/objects/object_list_utils.h"
#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/site/undo.h"
#include "platform/classes/class_registry.h"
#include "platform/rtl/format.h"
#include "platform/vcl/clipboard.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

const TEnumInfo DSAUndoTypeInfo{"TDSAUndoType", {"atNone", "atDelete", "atAdd", "atChange", "atLayer"}};

// --- the target rules --------------------------------------------------------

TPersistentClass TDSTargetRules::TargetClass() const {
  if (TargetClassName.empty()) return nullptr;
  return GetClass(TargetClassName);
}

void TDSTargetRules::MakeList(TDrawSite* Site, TDOList& Targets) const {
  // Cleared before the site is tested, so a null site gives an empty list, which CountHolds turns
  // down.
  Targets.Clear();
  if (!Site) return;
  Site->GetObjects(Targets, SelectedOnly);
  TPersistentClass cls = TargetClass();
  if (!cls) return;
  // Runs backwards because Delete(i) shifts the entries behind i, which have been looked at by
  // then.
  for (int i = Targets.Count() - 1; i >= 0; --i) {
    if (Targets.Items(i)->InheritsFrom(*cls)) continue;
    // One foreign object empties the whole list. Two matching objects and one other give 0 targets
    // here, but 2 when TargetClassOnly is off.
    if (TargetClassOnly) {
      Targets.Clear();
      return;
    }
    Targets.Delete(i);
  }
}

bool TDSTargetRules::CountHolds(const TDOList& Targets) const {
  // Two targets fail the single-target case and pass the other; none fails both. MultiSelect has
  // no effect once SelectedOnly is off.
  return SelectedOnly && !MultiSelect ? Targets.Count() == 1 : Targets.Count() >= 1;
}

void RunInUndoGroup(TActionList& Undo, const AnsiString& Name, const std::function<void()>& Work) {
  if (Name.empty()) {
    Work();
    return;
  }
  Undo.BeginGroup(Name);
  try {
    Work();
  } catch (...) {
    // EndGroup must match BeginGroup here too, or later steps would land in the group left open.
    // Steps Work has already added are not taken back.
    Undo.EndGroup();
    throw;
  }
  Undo.EndGroup();
}

namespace {
// Work between a step's making and its commit; the step goes when Work raises.
template <class Step>
void Bracket(Step* step, TActionList& Undo, const std::function<void()>& Work) {
  try {
    Work();
  } catch (...) {
    delete step;
    throw;
  }
  // Commit stands outside the try: from here on the step is handed to Undo and is not freed here.
  step->Commit(Undo);
}
}  // namespace

void RunObjectStep(TDSAUndoType Type, TDrawSite* Site, TDrawObject* Obj, TActionList& Undo,
                   const std::function<void()>& Work) {
  switch (Type) {
    case atNone: Work(); break;
    case atDelete: {
      if (!Undo.Enabled()) {
        // No step keeps the removed object: it goes now.
        Work();
        // Work should have taken the object off its parent. One that still has a parent is left
        // alone, since the parent still holds it.
        if (!Obj->Parent()) delete Obj;
        break;
      }
      // The step is made and added while the object is still on its site; after Work its parent
      // would be gone.
      Undo.Add(new TDODelAction(Obj));
      Work();
      break;
    }
    case atAdd: {
      // The reverse of atDelete: Work puts the object on the site, and the step is made once it is
      // there.
      Work();
      Undo.Add(new TDOAddAction(Obj));
      break;
    }
    case atChange: Bracket(new TDOChangeAction(Obj), Undo, Work); break;
    case atLayer: Bracket(new TDOLayerAction(Site), Undo, Work); break;
  }
}

// --- TDrawSiteActionBase -----------------------------------------------------

TDrawSiteActionBase::TDrawSiteActionBase(TComponent* AOwner) : TCustomAction(AOwner) {
  // Target actions have no handler of their own.
  SetDisableIfNoHandler(false);
}

void TDrawSiteActionBase::MakeList(TDrawSite* Site) { FRules.MakeList(Site, FTargets); }

bool TDrawSiteActionBase::CanExecute(TDrawSite* Site) {
  // Goes through the virtual MakeList, so subclass filters count. Updating calls this too, so an
  // override must do no harm when no command is run; TDSAPaste, whose list building has effects,
  // has its own UpdateTarget.
  MakeList(Site);
  return FRules.CountHolds(FTargets);
}

bool TDrawSiteActionBase::HandlesTarget(TObject* Target) { return dynamic_cast<TDrawSite*>(Target) != nullptr; }

void TDrawSiteActionBase::UpdateTarget(TObject* Target) {
  SetEnabled(CanExecute(dynamic_cast<TDrawSite*>(Target)));
}

void TDrawSiteActionBase::ExecuteTarget(TObject* Target) {
  auto* site = dynamic_cast<TDrawSite*>(Target);
  if (!site) throw EInvalidCast("Invalid class typecast");
  if (!CanExecute(site)) return;
  RunInUndoGroup(UndoList, FActionString, [&] {
    // Runs once with the full list, before a step has touched an object; TDSACut depends on this
    // to copy the objects before they go.
    ExecuteFirst(site);
    ForEachTarget([&](TDrawObject* obj) {
      RunObjectStep(FActionType, site, obj, UndoList, [&] { EachObject(site, obj); });
    });
  });
  // Removed objects are the undo steps' now, or gone.
  if (FActionType == atDelete) FTargets.Clear();
}

// --- TDrawSiteAction ---------------------------------------------------------

void TDrawSiteAction::MakeList(TDrawSite* Site) {
  TDrawSiteActionBase::MakeList(Site);
  // The handler comes after the rule filter and before the count, so what it adds or drops through
  // Targets() decides whether the command can run.
  if (FOnMakeList) FOnMakeList(this);
}

void TDrawSiteAction::ExecuteFirst(TDrawSite*) {
  if (FOnExecuteFirst) FOnExecuteFirst(this);
}

void TDrawSiteAction::EachObject(TDrawSite*, TDrawObject* Obj) {
  if (FOnEachObject) FOnEachObject(this, Obj);
}

void TDrawSiteAction::ExecuteTarget(TObject* Target) {
  if (FOnExecuteFirst || FOnEachObject) TDrawSiteActionBase::ExecuteTarget(Target);
}

// --- layer order -------------------------------------------------------------

TDSABringToFront::TDSABringToFront(TComponent* AOwner) : TStandardDSA(AOwner) { FActionType = atLayer; }
// The list is topmost first and is walked from its end. With A above B, B is brought up first and
// A after it, so A ends above B again.
void TDSABringToFront::EachObject(TDrawSite*, TDrawObject* Obj) { Obj->BringToFrontInLayer(); }

TDSASendToBack::TDSASendToBack(TComponent* AOwner) : TStandardDSA(AOwner) {
  FActionType = atLayer;
  // Sending back needs the opposite walk: with A above B, A goes to the back first and B then
  // below it, so their order holds.
  FRules.FromFront = true;
}
void TDSASendToBack::EachObject(TDrawSite*, TDrawObject* Obj) { Obj->SendToBackInLayer(); }

// --- edit boxes --------------------------------------------------------------

namespace {
// The text editor behind an edit box, a memo or an editable combo box.
struct TTextEditor {
  // At most one pointer is set. Test the bool before using the other members: with both null they
  // would go through Plain.
  QLineEdit* Line = nullptr;
  QPlainTextEdit* Plain = nullptr;
  explicit operator bool() const { return Line || Plain; }
  bool HasSelection() const { return Line ? Line->hasSelectedText() : Plain->textCursor().hasSelection(); }
  bool CanUndo() const { return Line ? Line->isUndoAvailable() : Plain->document()->isUndoAvailable(); }
  void Run(int Kind) const {
    // Same order as TEditKind, since EditKind() arrives here as a plain number: 0 is copy and 4 is
    // undo.
    enum { copy, cut, clear, paste, undo };
    if (Line) {
      switch (Kind) {
        case copy: Line->copy(); break;
        case cut: Line->cut(); break;
        case clear: Line->del(); break;
        case paste: Line->paste(); break;
        case undo: Line->undo(); break;
      }
    } else {
      switch (Kind) {
        case copy: Plain->copy(); break;
        case cut: Plain->cut(); break;
        case clear: Plain->textCursor().removeSelectedText(); break;
        case paste: Plain->paste(); break;
        case undo: Plain->undo(); break;
      }
    }
  }
};

// Edit boxes, memos and combo boxes the user can type into; the drop-down
// lists are not.
bool IsTextControl(TObject* Target) {
  if (dynamic_cast<TCustomEdit*>(Target) || dynamic_cast<TCustomMemo*>(Target)) return true;
  auto* combo = dynamic_cast<TCustomComboBox*>(Target);
  return combo && combo->Editable();
}

TTextEditor EditorOf(TObject* Target) {
  TTextEditor e;
  if (auto* edit = dynamic_cast<TCustomEdit*>(Target))
    e.Line = edit->EditWidget();
  else if (auto* memo = dynamic_cast<TCustomMemo*>(Target))
    e.Plain = memo->MemoWidget();
  else if (auto* combo = dynamic_cast<TCustomComboBox*>(Target); combo && combo->Editable())
    e.Line = combo->ComboWidget() ? combo->ComboWidget()->lineEdit() : nullptr;
  return e;
}

bool PictureOnClipboard() { return Clipboard()->HasFormat(CF_DIB_FORMAT) || Clipboard()->HasFormat(CF_BITMAP); }
}  // namespace

// --- copy, cut, clear, paste -------------------------------------------------

TStandardEditDSA::TStandardEditDSA(TComponent* AOwner) : TStandardDSA(AOwner), FClipboardFormat("$(AppName)") {
  RegisterFormat();
}

// Registering the same name gives the same number, so copy and paste commands with equal expanded
// names understand each other.
void TStandardEditDSA::RegisterFormat() { FFormat = RegisterClipboardFormat(AppExpandMacros(FClipboardFormat)); }

void TStandardEditDSA::SetClipboardFormat(const AnsiString& Value) {
  if (Value == FClipboardFormat) return;
  FClipboardFormat = Value;
  RegisterFormat();
}

void TStandardEditDSA::Loaded() {
  TStandardDSA::Loaded();
  RegisterFormat();
}

bool TStandardEditDSA::HandlesTarget(TObject* Target) {
  return IsTextControl(Target) || TStandardDSA::HandlesTarget(Target);
}

void TStandardEditDSA::UpdateTarget(TObject* Target) {
  if (IsTextControl(Target)) {
    const TTextEditor e = EditorOf(Target);
    SetEnabled(e && e.HasSelection());
    return;
  }
  TStandardDSA::UpdateTarget(Target);
}

void TStandardEditDSA::ExecuteTarget(TObject* Target) {
  if (IsTextControl(Target)) {
    if (const TTextEditor e = EditorOf(Target)) e.Run(EditKind());
    return;
  }
  TStandardDSA::ExecuteTarget(Target);
}

// The whole list is copied in one go. With the action type left at atNone and no EachObject,
// copying leaves no undo step.
void TDSACopy::ExecuteFirst(TDrawSite*) { FTargets.CopyToClipboard(FFormat); }

TDSACut::TDSACut(TComponent* AOwner) : TStandardEditDSA(AOwner) { FActionType = atDelete; }

void TDSACut::ExecuteFirst(TDrawSite*) { FTargets.CopyToClipboard(FFormat); }

namespace {
void TakeOffSite(TDrawObject* Obj) {
  // Changed is called while the object still has its parent. Clearing the parent then lets
  // RunObjectStep delete the object when undo is off.
  Obj->Changed();
  Obj->SetParent(nullptr);
}
}  // namespace

void TDSACut::EachObject(TDrawSite*, TDrawObject* Obj) { TakeOffSite(Obj); }

TDSAClear::TDSAClear(TComponent* AOwner) : TStandardEditDSA(AOwner) { FActionType = atDelete; }

void TDSAClear::EachObject(TDrawSite*, TDrawObject* Obj) { TakeOffSite(Obj); }

TDSAPaste::TDSAPaste(TComponent* AOwner) : TStandardEditDSA(AOwner) { FActionType = atAdd; }

TDSAPaste::~TDSAPaste() { FreeUnplaced(); }

void TDSAPaste::FreeUnplaced() {
  // Objects read but never put on a site belong to nobody else.
  for (TDrawObject* o : FTargets)
    if (!o->Owner() && !o->Parent()) delete o;
  FTargets.Clear();
}

void TDSAPaste::MakeList(TDrawSite* Site) {
  FreeUnplaced();
  if (!Site) return;
  if (Clipboard()->HasFormat(FFormat)) {
    // A damaged block leaves nothing behind: the reader frees what it made.
    FTargets.PasteFromClipboard(FFormat);
    KeepObjectsInside(FTargets, {0, 0, Site->LogWidth(), Site->LogHeight()});
  }
  // Private objects win over text and pictures. Below, the designer inserts the new object itself
  // and FTargets is not filled, so CanExecute returns false and ExecuteTarget opens no group and
  // adds no step of its own.
  if (FTargets.Count() > 0) return;
  Clipboard()->Open();
  try {
    // The first usable format in the clipboard's order decides: with CF_BITMAP before CF_TEXT the
    // picture is inserted and the text ignored.
    for (uint16_t format : Clipboard()->Formats()) {
      if (format == CF_TEXT) {
        DODesignerList().InsertObject(Site, "TLOTextPaste");
        break;
      }
      if (format == CF_DIB_FORMAT || format == CF_BITMAP) {
        DODesignerList().InsertObject(Site, "TLOImagePaste");
        break;
      }
    }
  } catch (...) {
    Clipboard()->Close();
    throw;
  }
  Clipboard()->Close();
}

void TDSAPaste::ExecuteFirst(TDrawSite* Site) { Site->SelectAll(false); }

void TDSAPaste::EachObject(TDrawSite* Site, TDrawObject* Obj) {
  // Ownership passes to the site here; from now on FreeUnplaced skips the object because its Owner
  // is set.
  Site->InsertComponent(Obj);
  Site->AddObject(Obj);
  Obj->SetSelected(true);
}

void TDSAPaste::UpdateTarget(TObject* Target) {
  // Asks for formats and does not call CanExecute, since building the list reads the objects or
  // even inserts a new one.
  const bool text = Clipboard()->HasFormat(CF_TEXT);
  if (IsTextControl(Target))
    SetEnabled(text);
  else
    SetEnabled(Clipboard()->HasFormat(FFormat) || PictureOnClipboard() || text);
}

void TDSAPaste::ExecuteTarget(TObject* Target) {
  try {
    TStandardEditDSA::ExecuteTarget(Target);
  } catch (...) {
    FreeUnplaced();
    throw;
  }
  // The placed objects are the site's. Pointers kept here could outlive them, and FreeUnplaced
  // looks into each entry.
  FTargets.Clear();
}

// --- selection, lock, print mark, writing direction, angle, properties ------

TDSASelectAll::TDSASelectAll(TComponent* AOwner) : TStandardDSA(AOwner) { FRules.SelectedOnly = false; }

void TDSASelectAll::MakeList(TDrawSite* Site) {
  TStandardDSA::MakeList(Site);
  for (int i = FTargets.Count() - 1; i >= 0; --i)
    if (!FTargets.Items(i)->Selectable()) FTargets.Delete(i);
}

void TDSASelectAll::EachObject(TDrawSite*, TDrawObject* Obj) { Obj->SetSelected(true); }

TDSALock::TDSALock(TComponent* AOwner) : TStandardDSA(AOwner) { FActionType = atChange; }

// Movable is the opposite of locked. For lock, FLock is true and the movable objects stay; for
// unlock it is false and the unmovable ones stay.
void TDSALock::MakeList(TDrawSite* Site) {
  TStandardDSA::MakeList(Site);
  // Only those not yet in the wanted state.
  for (int i = FTargets.Count() - 1; i >= 0; --i)
    if (FTargets.Items(i)->Movable() != FLock) FTargets.Delete(i);
}

void TDSALock::EachObject(TDrawSite*, TDrawObject* Obj) { Obj->SetMovable(!FLock); }

TDSAUnlock::TDSAUnlock(TComponent* AOwner) : TDSALock(AOwner) { FLock = false; }

TDSADontPrint::TDSADontPrint(TComponent* AOwner) : TStandardDSA(AOwner) {
  FActionType = atChange;
  FRules.TargetClassName = "TLabelObject";
}

void TDSADontPrint::MakeList(TDrawSite* Site) {
  TStandardDSA::MakeList(Site);
  for (int i = FTargets.Count() - 1; i >= 0; --i) {
    auto* o = dynamic_cast<TLabelObject*>(FTargets.Items(i));
    if (!o || o->DontPrint() == FDontPrint) FTargets.Delete(i);
  }
}

void TDSADontPrint::EachObject(TDrawSite*, TDrawObject* Obj) {
  if (auto* o = dynamic_cast<TLabelObject*>(Obj)) o->SetDontPrint(FDontPrint);
}

TDSADoPrint::TDSADoPrint(TComponent* AOwner) : TDSADontPrint(AOwner) { FDontPrint = false; }

TDSAVertText::TDSAVertText(TComponent* AOwner) : TStandardDSA(AOwner) { FActionType = atChange; }

void TDSAVertText::MakeList(TDrawSite* Site) {
  TStandardDSA::MakeList(Site);
  for (int i = FTargets.Count() - 1; i >= 0; --i) {
    IPtr<IDOVertical> v;
    if (!QueryObjectInterface(FTargets.Items(i), v) || v->GetVertical() == FVertical) FTargets.Delete(i);
  }
}

void TDSAVertText::EachObject(TDrawSite*, TDrawObject* Obj) {
  IPtr<IDOVertical> v;
  if (QueryObjectInterface(Obj, v)) v->SetVertical(FVertical);
}

TDSAHorzText::TDSAHorzText(TComponent* AOwner) : TDSAVertText(AOwner) { FVertical = false; }

TDSAEditProperty::TDSAEditProperty(TComponent* AOwner) : TStandardDSA(AOwner) {
  FActionType = atChange;
  FRules.TargetClassName = "TLabelObject";
  // SelectedOnly keeps its default of true, so CountHolds asks for exactly one selected object.
  FRules.MultiSelect = false;
}

void TDSAEditProperty::EachObject(TDrawSite*, TDrawObject* Obj) {
  // Edit runs between the making and the commit of a change step, so what the dialog alters falls
  // into that step.
  if (auto* o = dynamic_cast<TLabelObject*>(Obj)) o->Edit();
}

TDSAOffsetAngle::TDSAOffsetAngle(TComponent* AOwner) : TStandardDSA(AOwner) { FActionType = atChange; }

void TDSAOffsetAngle::MakeList(TDrawSite* Site) {
  TStandardDSA::MakeList(Site);
  for (int i = FTargets.Count() - 1; i >= 0; --i) {
    IPtr<IDORotate> r;
    if (!QueryObjectInterface(FTargets.Items(i), r)) FTargets.Delete(i);
  }
}

// With an angle of 350 and an offset of 20, the sum 370 becomes 10.
void TDSAOffsetAngle::EachObject(TDrawSite*, TDrawObject* Obj) {
  IPtr<IDORotate> r;
  // Kept within a turn: the angle fields of the property dialogs stop at 360.
  if (QueryObjectInterface(Obj, r)) r->SetAngle((r->GetAngle() + FOffsetAngle) % 360);
}

// --- undo and redo -----------------------------------------------------------

namespace {
AnsiString StepCaption(bool Enabled, bool Undo) {
  if (!Enabled) return Undo ? "取り消し(&U)"_sj : "やり直し(&R)"_sj;
  AnsiString name;
  if (Undo)
    UndoList.GetUndoName(name);
  else
    UndoList.GetRedoName(name);
  return Format(Undo ? "%sの取り消し(&U)"_sj : "%sのやり直し(&R)"_sj, {name});
}
}  // namespace

bool TDSAUndo::HandlesTarget(TObject* Target) {
  return IsTextControl(Target) || TStandardDSA::HandlesTarget(Target);
}

void TDSAUndo::UpdateTarget(TObject* Target) {
  if (IsTextControl(Target)) {
    const TTextEditor e = EditorOf(Target);
    SetEnabled(e && e.CanUndo());
    SetCaption("取り消し(&U)"_sj);
    return;
  }
  // Enabled must be set first: StepCaption is given Enabled() and asks for a step name when it is
  // true.
  SetEnabled(UndoList.CanUndo());
  SetCaption(StepCaption(Enabled(), true));
}

void TDSAUndo::ExecuteTarget(TObject* Target) {
  if (IsTextControl(Target)) {
    // 4 is undo in TTextEditor::Run. The name ekUndo is protected in TStandardEditDSA, which is
    // not a base of this class.
    if (const TTextEditor e = EditorOf(Target)) e.Run(4);
    return;
  }
  auto* site = dynamic_cast<TDrawSite*>(Target);
  if (!site) throw EInvalidCast("Invalid class typecast");
  // The base ExecuteTarget is bypassed, so undoing adds no step of its own. The selection is
  // dropped before the steps change objects.
  site->SelectAll(false);
  UndoList.Undo();
}

bool TDSARedo::HandlesTarget(TObject* Target) {
  return IsTextControl(Target) || TStandardDSA::HandlesTarget(Target);
}

void TDSARedo::UpdateTarget(TObject* Target) {
  if (IsTextControl(Target)) {
    // Text controls are claimed by HandlesTarget yet get no redo, here or in ExecuteTarget, so the
    // site's steps are not redone while an edit box is the target.
    SetEnabled(false);
    SetCaption("やり直し(&R)"_sj);
    return;
  }
  SetEnabled(UndoList.CanRedo());
  SetCaption(StepCaption(Enabled(), false));
}

void TDSARedo::ExecuteTarget(TObject* Target) {
  if (IsTextControl(Target)) return;
  auto* site = dynamic_cast<TDrawSite*>(Target);
  if (!site) throw EInvalidCast("Invalid class typecast");
  site->SelectAll(false);
  UndoList.Redo();
}

// --- published properties ----------------------------------------------------

VN_PUBLISHED(TDrawSiteActionBase) {
  // The defaults repeat the initial values in TDSTargetRules and TDSTargetSettings and must change
  // with them.
  p.Bool("MultiSelect", &TDrawSiteActionBase::MultiSelect, &TDrawSiteActionBase::SetMultiSelect).Default(true);
  p.Bool("SelectedOnly", &TDrawSiteActionBase::SelectedOnly, &TDrawSiteActionBase::SetSelectedOnly).Default(true);
  p.Bool("FromFront", &TDrawSiteActionBase::FromFront, &TDrawSiteActionBase::SetFromFront).Default(false);
  p.String("TargetClassName", &TDrawSiteActionBase::TargetClassName, &TDrawSiteActionBase::SetTargetClassName);
  p.Bool("TargetClassOnly", &TDrawSiteActionBase::TargetClassOnly, &TDrawSiteActionBase::SetTargetClassOnly)
      .Default(false);
  p.Enum("ActionType", &TDrawSiteActionBase::ActionType, &TDrawSiteActionBase::SetActionType, DSAUndoTypeInfo)
      .Default(atNone);
  p.String("ActionString", &TDrawSiteActionBase::ActionString, &TDrawSiteActionBase::SetActionString);
}
VN_PUBLISHED(TDrawSiteAction) {}
VN_PUBLISHED(TStandardDSA) {}
VN_PUBLISHED(TDSABringToFront) {}
VN_PUBLISHED(TDSASendToBack) {}
VN_PUBLISHED(TStandardEditDSA) {
  // The setter registers a changed name, so FFormat follows the property.
  p.String("ClipboardFormat", &TStandardEditDSA::ClipboardFormat, &TStandardEditDSA::SetClipboardFormat);
}
VN_PUBLISHED(TDSACopy) {}
VN_PUBLISHED(TDSACut) {}
VN_PUBLISHED(TDSAClear) {}
VN_PUBLISHED(TDSAPaste) {}
VN_PUBLISHED(TDSASelectAll) {}
VN_PUBLISHED(TDSALock) {}
VN_PUBLISHED(TDSAUnlock) {}
VN_PUBLISHED(TDSAUndo) {}
VN_PUBLISHED(TDSARedo) {}
VN_PUBLISHED(TDSADontPrint) {}
VN_PUBLISHED(TDSADoPrint) {}
VN_PUBLISHED(TDSAVertText) {}
VN_PUBLISHED(TDSAHorzText) {}
VN_PUBLISHED(TDSAEditProperty) {}
VN_PUBLISHED(TDSAOffsetAngle) {
  p.Integer("OffsetAngle", &TDSAOffsetAngle::OffsetAngle, &TDSAOffsetAngle::SetOffsetAngle);
}
