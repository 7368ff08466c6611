#pragma once
// The application frame: the macro table through which file names, keys and
// messages are written, the user's settings, window placement, message and
// error boxes, the start checks and the content-file locator. The global
// functions work on the frame created last and fall back to defaults when
// there is none.
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "base/macro_strings.h"
#include "base/message_hooks.h"
#include "platform/classes/properties.h"
#include "platform/registry/registry.h"
#include "platform/rtl/format.h"
#include "platform/vcl/application.h"
#include "platform/vcl/message_dialog.h"

class QWidget;
class TPersistent;

// TBitBtnKind is the widget layer's (platform/vcl/message_dialog.h).
using TBitBtnKinds = std::vector<TBitBtnKind>;

using TOnMessageBox = std::function<TModalResult(const AnsiString& inMessage, const TBitBtnKinds& inButtons,
                                                 int inDefault, int inCancel)>;
using THookEvent = std::function<void(TObject* Sender, TMsg& Msg)>;
using TOnCDNotFound = std::function<void(const AnsiString& inDisplayName, bool& outRetry)>;

enum TExecuteConditionItem { ecNeedHighColor, ecNeedPrinter, ecExclusive, ecPowerUsers };
using TExecuteCondition = TSet<TExecuteConditionItem>;

// What the start checks ask of the machine; tests put in their own.
struct TStartProbes {
  std::function<bool()> IsLowColorDisplay;
  std::function<bool()> IsPowerUser;
  std::function<bool()> HasUsablePrinter;
  std::function<bool(const AnsiString& Name)> IsAlreadyRunning;
};

class TAppFrame : public TApplicationEvents {
 public:
  explicit TAppFrame(TComponent* owner = nullptr);
  ~TAppFrame() override;

  TMacroString& Macro() { return *FMacro; }
  // Copies the whole table.
  void SetMacro(const TStrings& Value);
  // The frame's own exception event. It hides the inherited one, which the
  // frame sets to HandleException when it is loaded; OnHelp, OnShowHint,
  // OnShortCut and the action events are the inherited ones.
  const TExceptionEvent& OnException() const { return FOnException; }
  void SetOnException(TExceptionEvent Value) { FOnException = std::move(Value); }
  // Every message sent or posted in the program, observed only.
  const THookEvent& OnSendMessage() const { return FOnSendMessage; }
  void SetOnSendMessage(THookEvent Value) { FOnSendMessage = std::move(Value); }
  const THookEvent& OnPostMessage() const { return FOnPostMessage; }
  void SetOnPostMessage(THookEvent Value) { FOnPostMessage = std::move(Value); }
  const TOnMessageBox& OnMessageBox() const { return FOnMessageBox; }
  void SetOnMessageBox(TOnMessageBox Value) { FOnMessageBox = std::move(Value); }
  const TOnCDNotFound& OnCDNotFound() const { return FOnCDNotFound; }
  void SetOnCDNotFound(TOnCDNotFound Value) { FOnCDNotFound = std::move(Value); }
  TExecuteCondition ExecuteCondition() const { return FExecuteCondition; }
  void SetExecuteCondition(TExecuteCondition Value) { FExecuteCondition = Value; }
  const AnsiString& LastCDFolder() const { return FLastCDFolder; }

  // After the table was set: the built-in macros from the running program,
  // the application title and help file, the exception handler.
  void Loaded() override;
  // The built-in macros for the executable exePath (Loaded uses the running one).
  void SetBuiltInMacros(const AnsiString& Value);

  AnsiString ExpandMacros(const AnsiString& S);
  // Msg is macro-expanded, then shown through OnMessageBox or the default box.
  TModalResult MessageBox(const AnsiString& Msg, const TBitBtnKinds& Buttons, int Default, int Cancel);
  // The same for a text that is already expanded (it may hold outside text).
  TModalResult MessageBoxText(const AnsiString& Text, const TBitBtnKinds& Buttons, int Default, int Cancel);

  // Null when there is no key name, or (for reading) no key yet.
  std::unique_ptr<TRegistry> OpenSettings(bool ForWrite);
  bool SettingsKeyExists();

  // The default error box for an unexpected exception.
  void HandleException(TObject* Sender, const Exception& E);

  // Start checks and the content-file locator (start_conditions.cpp,
  // content_files.cpp).
  bool CheckExecuteCondition();
  AnsiString LocateContentFile(const AnsiString& FileName, const AnsiString& DisplayName);
  AnsiString GetCDPath();
  void SetCDPath(const AnsiString& Value);
  void DoCDNotFound(const AnsiString& DisplayName, bool& Retry);

  TStartProbes& StartProbes() { return FProbes; }
  // Folders searched in place of drives, each holding mounted discs
  // (default: /media/<user>, /run/media/<user>, /media, /mnt).
  std::vector<AnsiString>& ScanRoots() { return FScanRoots; }

 private:
  AnsiString FindOnePass(const AnsiString& FileName);
  void SendMessageRelay(TMsg& msg);
  void PostMessageRelay(TMsg& msg);

  std::unique_ptr<TMacroString> FMacro;
  TExceptionEvent FOnException;
  TOnMessageBox FOnMessageBox;
  THookEvent FOnSendMessage;
  THookEvent FOnPostMessage;
  TOnCDNotFound FOnCDNotFound;
  TExecuteCondition FExecuteCondition;
  AnsiString FLastCDFolder;
  TStartProbes FProbes;
  std::vector<AnsiString> FScanRoots;
};

// The global application frame (null when none exists).
TAppFrame* AppFrame();

// The data module's macro table, in its stored order (Name=Value lines).
void FillDefaultMacroTable(TStrings& table);

AnsiString AppExpandMacros(const AnsiString& S);
// Expands the template, then inserts the arguments (never expanded).
AnsiString AppFormatMessage(const AnsiString& Template, std::initializer_list<TVarRec> Args);

bool ReadSettingBool(const AnsiString& Ident, bool Default);
int ReadSettingInteger(const AnsiString& Ident, int Default);
AnsiString ReadSettingString(const AnsiString& Ident, const AnsiString& Default);
void WriteSettingBool(const AnsiString& Ident, bool Value);
void WriteSettingInteger(const AnsiString& Ident, int Value);
void WriteSettingString(const AnsiString& Ident, const AnsiString& Value);

void SaveFormPlacement(QWidget* Form);
void LoadFormPlacement(QWidget* Form, int DefaultWidth, int DefaultHeight);

TModalResult AppMessageBox(const AnsiString& Msg, const TBitBtnKinds& Buttons, int Default, int Cancel);
// As AppMessageBox for a text that must not be expanded again.
TModalResult AppMessageBoxText(const AnsiString& Text, const TBitBtnKinds& Buttons, int Default, int Cancel);
bool AppConfirm(const AnsiString& Msg);
TModalResult AppShowMessage(const AnsiString& Msg);
TModalResult DefaultMessageBox(const AnsiString& Msg, const TBitBtnKinds& Buttons, int Default, int Cancel);

void ExpandPropertyMacros(TPersistent* Instance);
void ExpandComponentMacros(TComponent* Component);
