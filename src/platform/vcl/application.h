#pragma once
// The application object on Qt: title and help file, the message loop with
// Terminate (also before the loop runs), ProcessMessages, idle notification
// to any number of subscribers, and the exception route: every exception
// that escapes a Qt event handler, a timer or an idle handler reaches
// HandleException, where EAbort stays silent. The application's activation
// and minimizing reach every application-events component.
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "platform/classes/component.h"
#include "platform/gdi/colors.h"
#include "platform/rtl/ansi_string.h"
#include "platform/rtl/sysutils.h"

class QWidget;

using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

// Defined with the actions, hints and keyboard messages of the widget layer.
class TBasicAction;
struct THintInfo;
struct TWMKey;
using TActionEvent = std::function<void(TBasicAction* Action, bool& Handled)>;
using THelpEvent = std::function<bool(uint16_t Command, intptr_t Data, bool& CallHelp)>;
using TShowHintEvent = std::function<void(AnsiString& HintStr, bool& CanShow, THintInfo& HintInfo)>;
using TShortCutEvent = std::function<void(TWMKey& Msg, bool& Handled)>;

class TApplicationEvents;
class TCustomForm;
using TShortCut = uint16_t;

class TApplication : public TObject {
 public:
  TApplication();
  ~TApplication() override;

  // Creates the Qt application (with the exception route) unless one exists.
  void Initialize(int& argc, char** argv);
  // Enters the message loop unless Terminate was called; returns when it ends.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Handles the events that are waiting, then returns.
  void ProcessMessages();

  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value);
  const AnsiString& HelpFile() const { return FHelpFile; }
  void SetHelpFile(const AnsiString& Value) { FHelpFile = Value; }
  // The running executable's full path.
  AnsiString ExeName() const;

  // The active top-level window, null when none is active.
  QWidget* ActiveWindow() const;
  // Brings the program's windows to the foreground.
  void BringToFront();

  // Idle subscribers are called each time the loop is about to wait; one
  // that clears Done is called again soon without waiting for an event.
  int AddIdleHandler(TIdleEvent handler);
  void RemoveIdleHandler(int id);
  void DoIdle();

  // The handler used when no application-events component takes an
  // exception; without one the message is shown in an error box.
  const TExceptionEvent& OnException() const { return FOnException; }
  void SetOnException(TExceptionEvent Value) { FOnException = std::move(Value); }
  void HandleException(const std::exception& E);
  // For a catch block: routes the exception in flight (any type).
  void HandleCurrentException();
  void ShowException(const Exception& E);

  // Used by TApplicationEvents.
  void AddEvents(TApplicationEvents* events);
  void RemoveEvents(TApplicationEvents* events);

  // The program got or lost the desktop's focus; every shown window of it
  // became minimized, or one came back. Qt reports both; each change reaches
  // every application-events component once.
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  bool Minimized() const { return FMinimized; }
  void SetMinimized(bool Value);

  // --- the widget layer's part (application_ui.cpp) ------------------------
  // The first form made by CreateForm (or set here); closing it ends the program.
  TCustomForm* MainForm() const { return FMainForm; }
  void SetMainForm(TCustomForm* Value) { FMainForm = Value; }
  // Makes a form owned by the application; the first becomes the main form.
  template <class F>
  F* CreateForm() {
    F* form = new F(nullptr);
    if (!FMainForm) FMainForm = form;
    return form;
  }
  // Hints: shown at all, their colour and timing.
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor Value) { FHintColor = Value; }
  int HintPause() const { return FHintPause; }
  void SetHintPause(int Value) { FHintPause = Value; }
  int HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(int Value) { FHintHidePause = Value; }
  // The long hint of the control under the mouse (or the menu item under
  // it); a change reaches every application-events component's OnHint.
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& Value);
  // OnShowHint of every application-events component, in turn.
  void DoShowHint(AnsiString& hintStr, bool& canShow, THintInfo& info);
  // OnShortCut of the components, then the main form's shortcuts (unless a
  // modal window blocks it).
  bool IsShortCut(TShortCut shortCut);
  // OnActionExecute / OnActionUpdate of the components.
  bool ExecuteAction(TBasicAction* action);
  bool UpdateAction(TBasicAction* action);
  // Target actions: the active form, then the main form; an action nothing
  // handles and that has no OnExecute is disabled.
  bool DispatchAction(bool execute, TBasicAction* action);

 private:
  void ConnectIdle();
  void ConnectWindowState();
  // Calls Event of every component that has one; errors take the exception route.
  void Notify(const TNotifyEvent& (TApplicationEvents::*Event)() const);

  AnsiString FTitle;
  AnsiString FHelpFile;
  bool FTerminated = false;
  bool FIdleConnected = false;
  bool FIdleAgainQueued = false;
  bool FInIdle = false;
  bool FStateConnected = false;
  bool FActive = false;
  bool FMinimized = false;
  int FNextIdleId = 1;
  std::vector<std::pair<int, TIdleEvent>> FIdleHandlers;
  TExceptionEvent FOnException;
  std::vector<TApplicationEvents*> FEvents;
  TCustomForm* FMainForm = nullptr;
  bool FShowHint = true;
  TColor FHintColor = TColor(0x80000018);  // clInfoBk
  int FHintPause = 500, FHintHidePause = 2500;
  AnsiString FHint;
};

// The one application object of the process.
extern TApplication* const Application;

// A component that receives the application's events together with every
// other such component: each one's OnIdle runs at idle time, and an
// exception goes to every one whose OnException is set.
class TApplicationEvents : public TComponent {
 public:
  explicit TApplicationEvents(TComponent* owner = nullptr);
  ~TApplicationEvents() override;

  const TIdleEvent& OnIdle() const { return FOnIdle; }
  void SetOnIdle(TIdleEvent Value) { FOnIdle = std::move(Value); }
  const TExceptionEvent& OnException() const { return FOnException; }
  void SetOnException(TExceptionEvent Value) { FOnException = std::move(Value); }
  const TNotifyEvent& OnActivate() const { return FOnActivate; }
  void SetOnActivate(TNotifyEvent Value) { FOnActivate = std::move(Value); }
  const TNotifyEvent& OnDeactivate() const { return FOnDeactivate; }
  void SetOnDeactivate(TNotifyEvent Value) { FOnDeactivate = std::move(Value); }
  const TNotifyEvent& OnMinimize() const { return FOnMinimize; }
  void SetOnMinimize(TNotifyEvent Value) { FOnMinimize = std::move(Value); }
  const TNotifyEvent& OnRestore() const { return FOnRestore; }
  void SetOnRestore(TNotifyEvent Value) { FOnRestore = std::move(Value); }
  // Set by the widget layer's hints, help, actions and shortcuts.
  const TNotifyEvent& OnHint() const { return FOnHint; }
  void SetOnHint(TNotifyEvent Value) { FOnHint = std::move(Value); }
  const TShowHintEvent& OnShowHint() const { return FOnShowHint; }
  void SetOnShowHint(TShowHintEvent Value) { FOnShowHint = std::move(Value); }
  const THelpEvent& OnHelp() const { return FOnHelp; }
  void SetOnHelp(THelpEvent Value) { FOnHelp = std::move(Value); }
  const TActionEvent& OnActionExecute() const { return FOnActionExecute; }
  void SetOnActionExecute(TActionEvent Value) { FOnActionExecute = std::move(Value); }
  const TActionEvent& OnActionUpdate() const { return FOnActionUpdate; }
  void SetOnActionUpdate(TActionEvent Value) { FOnActionUpdate = std::move(Value); }
  const TShortCutEvent& OnShortCut() const { return FOnShortCut; }
  void SetOnShortCut(TShortCutEvent Value) { FOnShortCut = std::move(Value); }

 private:
  TIdleEvent FOnIdle;
  TExceptionEvent FOnException;
  TNotifyEvent FOnActivate, FOnDeactivate, FOnMinimize, FOnRestore, FOnHint;
  TShowHintEvent FOnShowHint;
  THelpEvent FOnHelp;
  TActionEvent FOnActionExecute, FOnActionUpdate;
  TShortCutEvent FOnShortCut;
  int FIdleId = 0;
};

namespace vn::vcl {
// The unqualified class name of an exception object ("ETwain").
AnsiString ExceptionClassName(const std::exception& e);
// A Qt application for tests and tools: made once, with the exception route.
void EnsureQtApplication();
}  // namespace vn::vcl
