// The application object's part in the widget layer: the main form, hints,
// shortcuts and actions, each reaching every application-events component.
#include <QApplication>
#include <algorithm>

#include "platform/vcl/actions.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/hints.h"
#include "platform/vcl/screen.h"

namespace {
// Calls handler on each live component in turn until one reports handled.
template <class Get, class Call>
bool UntilHandled(std::vector<TApplicationEvents*> events, const std::vector<TApplicationEvents*>& live, Get get,
                  Call call) {
  // Walks the caller's copy of the list while checking against the live one, so a handler may add
  // or remove components: a removed one is skipped, an added one waits for the next call.
  for (TApplicationEvents* e : events) {
    if (std::find(live.begin(), live.end(), e) == live.end()) continue;
    // auto makes a copy here, so the function stays alive even if the handler replaces itself or
    // frees its component.
    auto handler = (e->*get)();
    if (!handler) continue;
    bool handled = false;
    call(handler, handled);
    if (handled) return true;
  }
  return false;
}
}  // namespace

void TApplication::SetShowHint(bool Value) {
  FShowHint = Value;
  if (!Value) vn::vcl::CancelHint();
}

void TApplication::SetHint(const AnsiString& Value) {
  // An unchanged hint stops here, so OnHint runs for changes only. FHint is set before the
  // handlers run, so they read the new text.
  if (Value == FHint) return;
  FHint = Value;
  auto events = FEvents;
  for (TApplicationEvents* e : events) {
    if (std::find(FEvents.begin(), FEvents.end(), e) == FEvents.end() || !e->OnHint()) continue;
    TNotifyEvent handler = e->OnHint();
    handler(this);
  }
}

void TApplication::DoShowHint(AnsiString& hintStr, bool& canShow, THintInfo& info) {
  // Each handler gets the same three references, so it sees and can override what the ones before
  // it set; none of them ends the round.
  auto events = FEvents;
  for (TApplicationEvents* e : events) {
    if (std::find(FEvents.begin(), FEvents.end(), e) == FEvents.end() || !e->OnShowHint()) continue;
    TShowHintEvent handler = e->OnShowHint();
    handler(hintStr, canShow, info);
  }
}

bool TApplication::IsShortCut(TShortCut shortCut) {
  // Zero stands for no shortcut and reaches no handler.
  if (!shortCut) return false;
  TWMKey msg = KeyMessageOf(shortCut);
  if (UntilHandled(FEvents, FEvents, &TApplicationEvents::OnShortCut,
                   [&](const TShortCutEvent& h, bool& handled) { h(msg, handled); }))
    return true;
  if (!FMainForm || !FMainForm->Enabled() || !FMainForm->Visible()) return false;
  // A modal window blocks the main form as a disabled one would be.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QWidget* modal = QApplication::activeModalWidget();
    // The main form keeps its shortcuts when it is itself the modal window.
    if (modal && FMainForm->HandleAllocated() && modal != FMainForm->Handle()) return false;
  }
  return FMainForm->IsShortCut(shortCut);
}

bool TApplication::ExecuteAction(TBasicAction* action) {
  return UntilHandled(FEvents, FEvents, &TApplicationEvents::OnActionExecute,
                      [&](const TActionEvent& h, bool& handled) { h(action, handled); });
}

bool TApplication::UpdateAction(TBasicAction* action) {
  return UntilHandled(FEvents, FEvents, &TApplicationEvents::OnActionUpdate,
                      [&](const TActionEvent& h, bool& handled) { h(action, handled); });
}

bool TApplication::DispatchAction(bool execute, TBasicAction* action) {
  TCustomForm* form = Screen->ActiveForm();
  bool handled = form && form->DispatchAction(execute, action);
  // The main form is asked only if it is not the active form, which has already declined.
  if (!handled && FMainForm && FMainForm != form) handled = FMainForm->DispatchAction(execute, action);
  // This holds for update passes as well as execute passes. An action that is already disabled is
  // left alone, so it is not enabled again here.
  if (!handled)
    if (auto* a = dynamic_cast<TCustomAction*>(action); a && a->Enabled() && a->DisableIfNoHandler())
      a->SetEnabled(static_cast<bool>(a->OnExecute()));
  return handled;
}
