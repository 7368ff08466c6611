#pragma once
// Actions: commands that menu items, buttons and tool buttons show and run.
// Execute asks the action list, then the application, then the action's own
// OnExecute, then the controls of the active form (target actions, the
// focused control first); Update runs the same chain with OnUpdate and
// UpdateTarget. The forms' idle pass updates every action that a visible
// client shows. An action that no one handles and that has no OnExecute is
// disabled (DisableIfNoHandler).
#include <functional>
#include <vector>

#include "platform/classes/component.h"
#include "platform/vcl/application.h"
#include "platform/vcl/shortcuts.h"

class TCustomActionList;

class TBasicAction : public TComponent {
  VN_CLASS(TBasicAction, TComponent)
 public:
  explicit TBasicAction(TComponent* owner = nullptr);
  ~TBasicAction() override;

  // True when someone ran it.
  virtual bool Execute();
  // True when someone updated it.
  virtual bool Update();
  // Target actions: whether the action works on target, and the work.
  virtual bool HandlesTarget(TObject* Target);
  virtual void UpdateTarget(TObject* Target);
  virtual void ExecuteTarget(TObject* Target);
  // The client that ran the action last (a menu item, a button).
  TComponent* ActionComponent() const { return FActionComponent; }
  void SetActionComponent(TComponent* Value);

  const TNotifyEvent& OnExecute() const { return FOnExecute; }
  void SetOnExecute(TNotifyEvent Value);
  const TNotifyEvent& OnUpdate() const { return FOnUpdate; }
  void SetOnUpdate(TNotifyEvent Value) { FOnUpdate = std::move(Value); }

  // The clients that show the action hear of every change.
  void RegisterClient(const void* key, std::function<void()> changed);
  void UnregisterClient(const void* key);
  bool HasClients() const { return !FClients.empty(); }

 protected:
  void Change();
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TNotifyEvent FOnExecute, FOnUpdate;
  TComponent* FActionComponent = nullptr;
  std::vector<std::pair<const void*, std::function<void()>>> FClients;
};

class TContainedAction : public TBasicAction {
  VN_CLASS(TContainedAction, TBasicAction)
 public:
  explicit TContainedAction(TComponent* owner = nullptr);
  ~TContainedAction() override;
  TCustomActionList* ActionList() const { return FActionList; }
  void SetActionList(TCustomActionList* Value);
  const AnsiString& Category() const { return FCategory; }
  void SetCategory(const AnsiString& Value) { FCategory = Value; }
  int Index() const;
  bool Execute() override;
  bool Update() override;

 private:
  TCustomActionList* FActionList = nullptr;
  AnsiString FCategory;
};

class TCustomAction : public TContainedAction {
  VN_CLASS(TCustomAction, TContainedAction)
 public:
  explicit TCustomAction(TComponent* owner = nullptr);

  // "&" marks the accelerator.
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value);
  // Setting Checked on an action of a group (GroupIndex > 0) unchecks the
  // others of the list's group.
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value);
  bool DisableIfNoHandler() const { return FDisableIfNoHandler; }
  void SetDisableIfNoHandler(bool Value) { FDisableIfNoHandler = Value; }

  // Nothing while the list is suspended or the action is disabled; AutoCheck first.
  bool Execute() override;
  bool Update() override;

 private:
  AnsiString FCaption, FHint;
  bool FChecked = false, FEnabled = true, FVisible = true, FAutoCheck = false, FDisableIfNoHandler = true;
  bool FChecking = false;
  int FImageIndex = -1, FHelpContext = 0, FGroupIndex = 0;
  TShortCut FShortCut = 0;
};

class TAction : public TCustomAction {
  VN_CLASS(TAction, TCustomAction)
 public:
  explicit TAction(TComponent* owner = nullptr) : TCustomAction(owner) {}
};

enum TActionListState { asNormal, asSuspended, asSuspendedEnabled };

class TCustomActionList : public TComponent {
  VN_CLASS(TCustomActionList, TComponent)
 public:
  explicit TCustomActionList(TComponent* owner = nullptr);
  ~TCustomActionList() override;

  int ActionCount() const { return static_cast<int>(FActions.size()); }
  TContainedAction* Actions(int index) const;
  int IndexOf(const TContainedAction* action) const;
  // The image list of the actions' pictures (a TCustomImageList).
  TComponent* Images() const { return FImages; }
  void SetImages(TComponent* Value);
  TActionListState State() const { return FState; }
  void SetState(TActionListState Value);

  // OnExecute / OnUpdate of the list; true when Handled was set.
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);
  // The enabled action with that shortcut runs; true when one did.
  bool IsShortCut(TShortCut shortCut);

  const TActionEvent& OnExecute() const { return FOnExecute; }
  void SetOnExecute(TActionEvent Value) { FOnExecute = std::move(Value); }
  const TActionEvent& OnUpdate() const { return FOnUpdate; }
  void SetOnUpdate(TActionEvent Value) { FOnUpdate = std::move(Value); }
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

  // Used by the actions.
  void AddAction(TContainedAction* action);
  void RemoveAction(TContainedAction* action);

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  std::vector<TContainedAction*> FActions;
  TComponent* FImages = nullptr;
  TActionListState FState = asNormal;
  TActionEvent FOnExecute, FOnUpdate;
  TNotifyEvent FOnChange;
};

class TActionList : public TCustomActionList {
  VN_CLASS(TActionList, TCustomActionList)
 public:
  explicit TActionList(TComponent* owner = nullptr) : TCustomActionList(owner) {}
};

namespace vn::vcl {
// The control's part of a target action: accepted by HandlesTarget, then
// updated or run on it. True when the action took the control.
bool OfferTarget(TBasicAction* action, TObject* target, bool execute);
}  // namespace vn::vcl
