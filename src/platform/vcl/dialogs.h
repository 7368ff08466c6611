#pragma once
// The common dialogs: open and save (the filter "desc|mask;mask|...",
// FilterIndex from 1, DefaultExt, the options the program uses, OnTypeChange),
// the folder chooser, colours and fonts. The file dialog is Qt's own (not
// the desktop's), so a program can add controls to it while it shows.
#include <functional>
#include <memory>
#include <optional>

#include "platform/classes/component.h"
#include "platform/gdi/graphics_objects.h"
#include "platform/rtl/string_list.h"

class QFileDialog;
class QWidget;

class TCommonDialog : public TComponent {
  VN_CLASS(TCommonDialog, TComponent)
 public:
  explicit TCommonDialog(TComponent* owner = nullptr);
  ~TCommonDialog() override;
  // Shows the dialog modally; true when the user confirmed it.
  virtual bool Execute() = 0;
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }
  const TNotifyEvent& OnShow() const { return FOnShow; }
  void SetOnShow(TNotifyEvent Value) { FOnShow = std::move(Value); }
  const TNotifyEvent& OnClose() const { return FOnClose; }
  void SetOnClose(TNotifyEvent Value) { FOnClose = std::move(Value); }

 protected:
  // The window the dialog belongs to: the active form's, else none.
  QWidget* ParentWindow() const;
  void DoShow();
  void DoClose();

 private:
  int FHelpContext = 0;
  TNotifyEvent FOnShow, FOnClose;
};

enum TOpenOption {
  ofReadOnly,
  ofOverwritePrompt,
  ofHideReadOnly,
  ofNoChangeDir,
  ofShowHelp,
  ofNoValidate,
  ofAllowMultiSelect,
  ofExtensionDifferent,
  ofPathMustExist,
  ofFileMustExist,
  ofCreatePrompt,
  ofShareAware,
  ofNoReadOnlyReturn,
  ofNoTestFileCreate,
  ofNoNetworkButton,
  ofNoLongNames,
  ofOldStyleDialog,
  ofNoDereferenceLinks,
  ofEnableIncludeNotify,
  ofEnableSizing,
  ofDontAddToRecent,
  ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption>;
using TCanCloseEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TOpenDialog : public TCommonDialog {
  VN_CLASS(TOpenDialog, TCommonDialog)
 public:
  explicit TOpenDialog(TComponent* owner = nullptr);
  ~TOpenDialog() override;
  bool Execute() override;

  const AnsiString& FileName() const { return FFileName; }
  void SetFileName(const AnsiString& Value) { FFileName = Value; }
  // Every chosen file (one unless ofAllowMultiSelect).
  TStrings* Files() const { return FFiles.get(); }
  // "description|mask;mask|description|mask..."
  const AnsiString& Filter() const { return FFilter; }
  void SetFilter(const AnsiString& Value) { FFilter = Value; }
  // 1 for the first filter.
  int FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int Value) { FFilterIndex = Value; }
  // Added (after a dot) to a name typed without an extension.
  const AnsiString& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const AnsiString& Value) { FDefaultExt = Value; }
  const AnsiString& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const AnsiString& Value) { FInitialDir = Value; }
  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value) { FTitle = Value; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions Value) { FOptions = Value; }

  // The user chose another filter (FilterIndex holds it).
  const TNotifyEvent& OnTypeChange() const { return FOnTypeChange; }
  void SetOnTypeChange(TNotifyEvent Value) { FOnTypeChange = std::move(Value); }
  const TNotifyEvent& OnSelectionChange() const { return FOnSelectionChange; }
  void SetOnSelectionChange(TNotifyEvent Value) { FOnSelectionChange = std::move(Value); }
  const TNotifyEvent& OnFolderChange() const { return FOnFolderChange; }
  void SetOnFolderChange(TNotifyEvent Value) { FOnFolderChange = std::move(Value); }
  // Asked when the user confirms; CanClose false keeps the dialog open.
  const TCanCloseEvent& OnCanClose() const { return FOnCanClose; }
  void SetOnCanClose(TCanCloseEvent Value) { FOnCanClose = std::move(Value); }

  // The Qt dialog while Execute shows it (null otherwise).
  QFileDialog* FileDialog() const { return FDialog; }
  // The file the dialog points at now (while it shows), else FileName.
  AnsiString CurrentFileName() const;

 protected:
  virtual bool IsSave() const { return false; }
  // Called with the dialog made, before it shows (subclasses add controls).
  virtual void DialogCreated(QFileDialog* dialog);

 private:
  AnsiString FFileName, FFilter, FDefaultExt, FInitialDir, FTitle;
  int FFilterIndex = 1;
  TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
  std::unique_ptr<TStringList> FFiles;
  TNotifyEvent FOnTypeChange, FOnSelectionChange, FOnFolderChange;
  TCanCloseEvent FOnCanClose;
  QFileDialog* FDialog = nullptr;
};

class TSaveDialog : public TOpenDialog {
  VN_CLASS(TSaveDialog, TOpenDialog)
 public:
  explicit TSaveDialog(TComponent* owner = nullptr) : TOpenDialog(owner) {}

 protected:
  bool IsSave() const override { return true; }
};

class TColorDialog : public TCommonDialog {
  VN_CLASS(TColorDialog, TCommonDialog)
 public:
  explicit TColorDialog(TComponent* owner = nullptr);
  ~TColorDialog() override;
  bool Execute() override;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // "ColorA=RRGGBB" ... "ColorP=..." as the desktop keeps them.
  TStrings* CustomColors() const { return FCustomColors.get(); }

 private:
  TColor FColor = clBlack;
  std::unique_ptr<TStringList> FCustomColors;
};

class TFontDialog : public TCommonDialog {
  VN_CLASS(TFontDialog, TCommonDialog)
 public:
  explicit TFontDialog(TComponent* owner = nullptr);
  ~TFontDialog() override;
  bool Execute() override;
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value) { FFont->Assign(Value); }

 private:
  std::unique_ptr<TFont> FFont;
};

// The folder chooser: true when the user chose one (Directory holds it).
bool SelectDirectory(const AnsiString& Caption, const AnsiString& Root, AnsiString& Directory);

namespace vn::vcl {
// The filter's entries: (description, masks separated by spaces).
std::vector<std::pair<AnsiString, AnsiString>> ParseFilter(const AnsiString& filter);
// While set, Execute and SelectDirectory ask the hook instead of showing a
// dialog (tests, batch runs): it fills the dialog's result and answers; an
// empty answer shows the dialog after all. Returns the previous hook.
using DialogHook = std::function<std::optional<bool>(TCommonDialog* dialog, AnsiString* directory)>;
DialogHook SetDialogHook(DialogHook hook);
}  // namespace vn::vcl
