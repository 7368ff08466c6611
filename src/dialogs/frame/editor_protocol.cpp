#include "dialogs/frame/editor_protocol.h"

#include <cstring>

#include "layout/site/undo.h"
#include "platform/classes/filer.h"
#include "platform/rtl/streams.h"
#include "platform/vcl/application.h"
#include "platform/vcl/screen.h"

namespace {

// The object's stream; empty when it cannot be written (then every copy
// counts as changed).
AnsiString StateOf(TDrawObject* Obj) {
  try {
    TMemoryStream s;
    WriteComponentToStream(s, Obj);
    return AnsiString(static_cast<const char*>(s.Memory()), size_t(s.Size()));
  } catch (const Exception&) {
    return AnsiString();
  }
}

}  // namespace

bool RunEditorProtocol(TDrawObject* Obj, bool& Cancelled, const TDialogCalls& Calls,
                       const TEditorProtocol& Protocol) {
  std::unique_ptr<TDOChangeAction> action;
  auto takeAction = [&] {
    action = std::make_unique<TDOChangeAction>(Obj);
    action->SetName("設定変更"_sj);
  };
  if (Protocol.ActionBeforeDialog) takeAction();
  TComponent* owner = Protocol.OwnerIsMainForm ? Application->MainForm() : Screen->ActiveForm();
  std::unique_ptr<TCustomForm> dialog(Calls.Create(owner));
  if (Protocol.CanShow) {
    Cancelled = true;
    if (!Protocol.CanShow(dialog.get())) return true;
  }
  if (!action) takeAction();

  if (Protocol.LoadBeforeShow) Calls.LoadFrom(dialog.get(), Obj);
  const TModalResult result = dialog->ShowModal();
  Cancelled = result != mrOk;
  if (!Cancelled) {
    // The dialog writes into a copy; the object takes it in one assignment,
    // so an error half-way through saving leaves the object as it was.
    std::unique_ptr<TDrawObject> work(CopyDrawObject(Obj, Obj->Owner()));
    const AnsiString before = StateOf(work.get());
    Calls.SaveTo(dialog.get(), work.get());
    const AnsiString after = StateOf(work.get());
    if (before.empty() || before != after) Obj->Assign(work.get());
  }
  action.release()->Commit(UndoList);
  return true;
}
