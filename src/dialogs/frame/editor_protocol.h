#pragma once
// How every property dialog edits one object: the dialog is owned by the
// active form, the object's state is taken for undo before the dialog
// loads, the dialog writes into a copy, and only a confirmed copy that
// differs goes back into the object, in one assignment, as one undo step
// "設定変更". Cancel, Escape and the close box change nothing; a new
// object (not yet on a site) gets no step here, its creator records "追加".
#include <functional>
#include <memory>

#include "layout/site/designers.h"
#include "platform/vcl/forms.h"

// The ways an editor departs from the standard steps.
struct TEditorProtocol {
  // The change action is created before the dialog (picture editor).
  bool ActionBeforeDialog = false;
  // Owned by the main window instead of the active form (picture editor).
  bool OwnerIsMainForm = false;
  // LoadFrom runs before ShowModal (not for the insertion item).
  bool LoadBeforeShow = true;
  // Asked once the dialog exists; false ends the edit as a cancel, without
  // showing it (decorative line and string: no content found).
  std::function<bool(TCustomForm*)> CanShow;
};

// What the protocol calls on a dialog. EditWithDialog fills it from a form
// class with LoadFrom(TDrawObject*), SaveTo(TDrawObject*) and ShowModal.
struct TDialogCalls {
  std::function<TCustomForm*(TComponent* Owner)> Create;
  std::function<void(TCustomForm*, TDrawObject*)> LoadFrom;
  std::function<void(TCustomForm*, TDrawObject*)> SaveTo;
};

// The standard steps; true (handled) always, Cancelled as the user left it.
// An error of the dialog frees it and propagates with the object untouched.
bool RunEditorProtocol(TDrawObject* Obj, bool& Cancelled, const TDialogCalls& Calls,
                       const TEditorProtocol& Protocol = {});

// LoadFrom gets the object itself (read it, do not change it: a dialog
// that must know whether the object is new asks Obj->Parent()); SaveTo gets
// the copy that goes back on OK.
template <class TDialog>
bool EditWithDialog(TDrawObject* Obj, bool& Cancelled, const TEditorProtocol& Protocol = {}) {
  TDialogCalls calls;
  calls.Create = [](TComponent* Owner) -> TCustomForm* { return new TDialog(Owner); };
  calls.LoadFrom = [](TCustomForm* F, TDrawObject* O) { static_cast<TDialog*>(F)->LoadFrom(O); };
  calls.SaveTo = [](TCustomForm* F, TDrawObject* O) { static_cast<TDialog*>(F)->SaveTo(O); };
  return RunEditorProtocol(Obj, Cancelled, calls, Protocol);
}

// An editor of objects of class TObject (and its subclasses) with TDialog.
template <class TObj, class TDialog>
class TDOPropertyEditor : public TDODesigner {
 public:
  bool EditObject(TDrawObject* Obj, bool& Cancelled) override {
    if (!CanEdit(Obj)) return false;
    return EditWithDialog<TDialog>(Obj, Cancelled, Protocol());
  }
  bool CanEdit(TDrawObject* Obj) override { return dynamic_cast<TObj*>(Obj) != nullptr; }

 protected:
  virtual TEditorProtocol Protocol() { return {}; }
};

// Adds a new editor to the designer list, which keeps it for the run.
template <class TEditor>
void RegisterPropertyEditor() {
  DODesignerList().Add(new TEditor);
}
