/*
 * Runs commands that menu items and buttons share, and tells those clients when a command's state
 * changes. An action keeps callbacks keyed by client; setters store the new value and then call
 * Change, which calls them. Execute and Update pass through the action list, the application and
 * the action's own handler until one reports the work done. Action and list point at each other,
 * so membership changes go through SetActionList, which keeps both sides in step. The list's state
 * gates both running and updating.
 */
#include "platform/vcl/actions.h"

#include <algorithm>

#include "platform/vcl/application.h"

// --- TBasicAction -------------------------------------------------------------------

VN_PUBLISHED(TBasicAction) {}

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

TBasicAction::~TBasicAction() {
  // Clients unlink through the free notification.
  FClients.clear();
}

bool TBasicAction::Execute() {
  if (!FOnExecute) return false;
  TNotifyEvent handler = FOnExecute;  // the handler may free the action
  handler(this);
  return true;
}

bool TBasicAction::Update() {
  if (!FOnUpdate) return false;
  TNotifyEvent handler = FOnUpdate;
  handler(this);
  return true;
}

// These defaults accept no target, so OfferTarget turns a plain action away before either work
// method is reached. A target action overrides HandlesTarget together with the methods that do its
// work.
bool TBasicAction::HandlesTarget(TObject*) { return false; }
void TBasicAction::UpdateTarget(TObject*) {}
void TBasicAction::ExecuteTarget(TObject*) {}

void TBasicAction::SetOnExecute(TNotifyEvent Value) {
  FOnExecute = std::move(Value);
  Change();
}

// The pointer is not owned. The free notification lets Notification clear it when the component
// goes first, and the old component's link is dropped before the new one is made.
void TBasicAction::SetActionComponent(TComponent* Value) {
  if (Value == FActionComponent) return;
  if (FActionComponent) FActionComponent->RemoveFreeNotification(this);
  FActionComponent = Value;
  if (Value) Value->FreeNotification(this);
}

void TBasicAction::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FActionComponent) FActionComponent = nullptr;
}

// Dropping the key first leaves one callback per client, so registering again replaces the
// callback instead of doubling it.
void TBasicAction::RegisterClient(const void* key, std::function<void()> changed) {
  UnregisterClient(key);
  FClients.emplace_back(key, std::move(changed));
}

void TBasicAction::UnregisterClient(const void* key) {
  std::erase_if(FClients, [key](const auto& c) { return c.first == key; });
}

void TBasicAction::Change() {
  // A copy: a client may unlink while it follows the change.
  const auto clients = FClients;
  for (const auto& [key, changed] : clients) {
    // Looks in the live list, not the copy. With clients A and B, if A's callback unregisters B, B
    // is still in the copy but is skipped here, so a client that has gone is not called. A client
    // added meanwhile waits for the next change.
    const bool still =
        std::any_of(FClients.begin(), FClients.end(), [k = key](const auto& c) { return c.first == k; });
    if (still && changed) changed();
  }
}

// --- TContainedAction ----------------------------------------------------------------

VN_PUBLISHED(TContainedAction) {
  p.String("Category", &TContainedAction::Category, &TContainedAction::SetCategory);
}

TContainedAction::TContainedAction(TComponent* owner) : TBasicAction(owner) {
  // An action made with a list as owner belongs to it.
  if (auto* list = dynamic_cast<TCustomActionList*>(owner)) SetActionList(list);
}

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

// FActionList changes between the two calls: OnChange of the old list still sees the action
// pointing at it, and OnChange of the new list already sees the new link.
void TContainedAction::SetActionList(TCustomActionList* Value) {
  if (Value == FActionList) return;
  if (FActionList) FActionList->RemoveAction(this);
  FActionList = Value;
  if (Value) Value->AddAction(this);
}

int TContainedAction::Index() const { return FActionList ? FActionList->IndexOf(this) : -1; }

bool TContainedAction::Execute() {
  if (FActionList && FActionList->ExecuteAction(this)) return true;
  if (Application->ExecuteAction(this)) return true;
  // The base returns true whenever an OnExecute is assigned, whatever the handler did, so the
  // dispatch to target controls is reached only by actions without one.
  if (TBasicAction::Execute()) return true;
  return Application->DispatchAction(true, this);
}

bool TContainedAction::Update() {
  if (FActionList && FActionList->UpdateAction(this)) return true;
  if (Application->UpdateAction(this)) return true;
  if (TBasicAction::Update()) return true;
  return Application->DispatchAction(false, this);
}

// --- TCustomAction -----------------------------------------------------------------

VN_PUBLISHED(TCustomAction) {
  // The defaults repeat the initial field values in the header, such as -1 for ImageIndex; change
  // both together.
  p.Bool("AutoCheck", &TCustomAction::AutoCheck, &TCustomAction::SetAutoCheck).Default(false);
  p.String("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption);
  p.Bool("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked).Default(false);
  p.Bool("DisableIfNoHandler", &TCustomAction::DisableIfNoHandler, &TCustomAction::SetDisableIfNoHandler)
      .Default(true);
  p.Bool("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled).Default(true);
  p.Integer("GroupIndex", &TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex).Default(0);
  p.Integer("HelpContext", &TCustomAction::HelpContext, &TCustomAction::SetHelpContext).Default(0);
  p.String("Hint", &TCustomAction::Hint, &TCustomAction::SetHint);
  p.Integer("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).Default(-1);
  p.Integer("ShortCut", &TCustomAction::ShortCut, [](TCustomAction& a, int v) {
     a.SetShortCut(TShortCut(v));
   }).Default(0);
  p.Bool("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible).Default(true);
}

TCustomAction::TCustomAction(TComponent* owner) : TContainedAction(owner) {}

void TCustomAction::SetCaption(const AnsiString& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Change();
}

void TCustomAction::SetChecked(bool Value) {
  // FChecking drops calls that come back to this action from a client's callback while its own
  // change is still under way.
  if (Value == FChecked || FChecking) return;
  FChecking = true;
  FChecked = Value;
  try {
    if (Value && FGroupIndex > 0 && ActionList()) {
      for (int i = 0; i < ActionList()->ActionCount(); ++i) {
        auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
        // The others get false, so they don't walk the group themselves. If A is checked and B
        // gets checked, B is already true when A's clients hear of A's change; B's clients hear
        // last.
        if (other && other != this && other->FGroupIndex == FGroupIndex) other->SetChecked(false);
      }
    }
    Change();
  } catch (...) {
    // Left set, the flag would make every later SetChecked on this action return at once.
    FChecking = false;
    throw;
  }
  FChecking = false;
}

void TCustomAction::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  // While the list is asSuspended the new value is dropped, not remembered for later.
  if (ActionList() && ActionList()->State() == asSuspended) return;
  FEnabled = Value;
  Change();
}

void TCustomAction::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Change();
}

void TCustomAction::SetHint(const AnsiString& Value) {
  if (Value == FHint) return;
  FHint = Value;
  Change();
}

void TCustomAction::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  Change();
}

void TCustomAction::SetHelpContext(int Value) {
  if (Value == FHelpContext) return;
  FHelpContext = Value;
  Change();
}

void TCustomAction::SetShortCut(TShortCut Value) {
  if (Value == FShortCut) return;
  FShortCut = Value;
  Change();
}

void TCustomAction::SetGroupIndex(int Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  if (FChecked && Value > 0) {
    // SetChecked returns early on an unchanged value, so the flag is cleared first to make it walk
    // the new group. A checked action moved from group 0 to 2 thus unchecks the one checked in
    // group 2.
    FChecked = false;
    SetChecked(true);
  }
  Change();
}

void TCustomAction::SetAutoCheck(bool Value) {
  if (Value == FAutoCheck) return;
  FAutoCheck = Value;
  Change();
}

bool TCustomAction::Execute() {
  if (ActionList() && ActionList()->State() != asNormal) return false;
  // Updating first lets OnUpdate settle Enabled and Checked before they are read below.
  Update();
  // Group 0 toggles on each run. In another group a checked action stays checked, so running it
  // again doesn't leave the group with nothing checked.
  if (FEnabled && FAutoCheck && (!FChecked || FGroupIndex == 0)) SetChecked(!FChecked);
  return FEnabled && TContainedAction::Execute();
}

bool TCustomAction::Update() {
  if (ActionList() && ActionList()->State() != asNormal) return false;
  return TContainedAction::Update();
}

// --- TCustomActionList -------------------------------------------------------------

VN_PUBLISHED(TCustomActionList) {
  p.Component("Images", &TCustomActionList::Images, &TCustomActionList::SetImages);
}

TCustomActionList::TCustomActionList(TComponent* owner) : TComponent(owner) {}

TCustomActionList::~TCustomActionList() {
  // Walks a copy because SetActionList(nullptr) comes back through RemoveAction, which erases from
  // FActions.
  for (TContainedAction* a : std::vector<TContainedAction*>(FActions)) a->SetActionList(nullptr);
}

TContainedAction* TCustomActionList::Actions(int index) const {
  if (index < 0 || index >= ActionCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FActions[static_cast<size_t>(index)];
}

int TCustomActionList::IndexOf(const TContainedAction* action) const {
  auto it = std::find(FActions.begin(), FActions.end(), action);
  return it == FActions.end() ? -1 : static_cast<int>(it - FActions.begin());
}

// Fills only the list's side of the link. When an action is constructed with the list as owner,
// this runs inside the TContainedAction constructor, so OnChange can't yet see it as a
// TCustomAction.
void TCustomActionList::AddAction(TContainedAction* action) {
  if (IndexOf(action) >= 0) return;
  FActions.push_back(action);
  action->FreeNotification(this);
  if (FOnChange) FOnChange(this);
}

void TCustomActionList::RemoveAction(TContainedAction* action) {
  auto it = std::find(FActions.begin(), FActions.end(), action);
  if (it == FActions.end()) return;
  FActions.erase(it);
  if (FOnChange) FOnChange(this);
}

void TCustomActionList::SetImages(TComponent* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomActionList::SetState(TActionListState Value) {
  if (Value == FState) return;
  FState = Value;
  if (Value == asSuspendedEnabled) {
    // Clients told of the enabling read the state as asNormal; the suspended state is set only
    // afterwards. Former Enabled values aren't kept, so actions remain enabled after a return to
    // asNormal.
    FState = asNormal;
    for (TContainedAction* a : FActions)
      if (auto* c = dynamic_cast<TCustomAction*>(a)) c->SetEnabled(true);
    FState = asSuspendedEnabled;
  }
}

void TCustomActionList::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FImages) FImages = nullptr;
  if (auto* a = dynamic_cast<TContainedAction*>(component)) std::erase(FActions, a);
}

// Without a handler the result is false, which sends TContainedAction::Execute on to the
// application.
bool TCustomActionList::ExecuteAction(TBasicAction* Action) {
  bool handled = false;
  if (FOnExecute) FOnExecute(Action, handled);
  return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action) {
  bool handled = false;
  if (FOnUpdate) FOnUpdate(Action, handled);
  return handled;
}

bool TCustomActionList::IsShortCut(TShortCut shortCut) {
  // 0 is the value of actions that have no shortcut, so without this test it would match the first
  // of them.
  if (!shortCut) return false;
  for (TContainedAction* a : std::vector<TContainedAction*>(FActions)) {
    auto* c = dynamic_cast<TCustomAction*>(a);
    if (!c || c->ShortCut() != shortCut) continue;
    return c->Execute();
  }
  return false;
}

namespace vn::vcl {
// True means that HandlesTarget accepted the target; the work methods return nothing, so it says
// nothing about their outcome.
bool OfferTarget(TBasicAction* action, TObject* target, bool execute) {
  if (!action || !target || !action->HandlesTarget(target)) return false;
  if (execute)
    action->ExecuteTarget(target);
  else
    action->UpdateTarget(target);
  return true;
}
}  // namespace vn::vcl

VN_PUBLISHED(TAction) {}
VN_PUBLISHED(TActionList) {}
