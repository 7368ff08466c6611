#pragma once
// The options dialog "環境設定": the content CD's place, the profile database,
// hints, the print method, the proxy of the paper update and the image
// cache. Everything is read from the settings at creation and written back
// only by OK; clearing the cache acts at once.
#include <functional>

#include "platform/vcl/forms.h"

class TAction;
class TCustomActionList;
class TButton;
class TBitBtn;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TNotebook;
class TPanel;
class TPopupMenu;
class TRadioButton;
class TSpeedButton;
class TSpinEditControl;
class TTabbedPanel;
class THistoryManager;
class TLabelData;

// What the dialog changes outside the settings; the main window gives it.
struct TEnvironmentHost {
  std::function<void()> ClearImageCache;
  std::function<void()> ApplyCacheLimit;
  // The open document, whose profile follows a new profile database (null: none).
  std::function<TLabelData*()> Document;
  // The layout window's profile selector, refilled after that switch.
  std::function<void()> RefreshProfileList;
};

class TfrmEnvironment : public TForm {
  VN_CLASS(TfrmEnvironment, TForm)
 public:
  TfrmEnvironment(TComponent* Owner, TEnvironmentHost Host);
  ~TfrmEnvironment() override;

  int BandingMode() const { return FBandingMode; }
  bool ProxyFromSystem() const { return FProxyFromSystem; }
  const AnsiString& SystemProxyHost() const { return FSystemProxyHost; }
  int SystemProxyPort() const { return FSystemProxyPort; }
  // True after the cache was cleared while the dialog showed.
  bool CacheCleared() const { return FCacheCleared; }

  // The system's proxy (from the environment, for "PPRUpdaterURL").
  static bool GetSystemProxy(AnsiString& Host, int& Port);
  void LoadProxySettings();
  void SaveProxySettings();
  void UpdateProxyControls();

  // The handlers the controls call.
  void rbAutoSearchClick();
  void rbPrtSpeedClick(TObject* Sender);
  void rbCacheDisableClick();
  void TabbedPanel1Change();
  void HistoryItemClick(const AnsiString& Folder);
  void actHistoryExecute();
  void btnBrowseClick();
  // The folder part of a file chosen in the folder chooser.
  void SetChosenFolder(const AnsiString& Value);
  void btnProfileFileClick();
  void btnClearCacheClick();
  void btnOkClick();

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TBitBtn* btnOk;
  TButton* btnCancel;
  TSpeedButton* btnHelp;
  TRadioButton *rbAutoSearch, *rbManualSearch;
  TPanel* pnlCDPath;
  TEdit* edtCDPath;
  TSpeedButton* btnHistory;
  TButton* btnBrowse;
  TEdit* edtProfileFilePath;
  TButton* btnProfileFile;
  TRadioButton *rbShowHint, *rbHideHint;
  TRadioButton *rbPrtSpeed, *rbPrtNormal, *rbPrtQuality;
  TNotebook* nbPrint;
  TRadioButton *rbProxyNone, *rbProxyUse;
  TPanel* pnlProxy;
  TEdit *edtAddress, *edtPort;
  TCheckBox* cbAccount;
  TLabel *lblAccount, *lblPassword;
  TEdit *edtAccount, *edtPassword;
  TRadioButton *rbCacheDisable, *rbCacheEnable;
  TGroupBox* gbCacheEnable;
  TRadioButton *rbCacheUnlimit, *rbCacheLimit;
  TSpinEditControl* spnCacheSize;
  TLabel* lblCacheSize;
  TButton* btnClearCache;
  TCustomActionList* ActionList1;
  TAction* actHistory;
  TPopupMenu* popupHistory;
  THistoryManager* History;

 private:
  void Build();
  void BuildEnvPage();
  void BuildInternetPage();
  void BuildCachePage();
  void FormCreate();
  void SwitchProfileDatabase(const AnsiString& FileName);

  TEnvironmentHost FHost;
  int FBandingMode = 1;
  bool FProxyFromSystem = false;
  AnsiString FSystemProxyHost;
  int FSystemProxyPort = 0;
  // The stored password could not be read; an untouched empty field keeps it.
  bool FPasswordUnread = false;
  bool FCacheCleared = false;
};

// The main window's command "環境設定(&E)...": the dialog, then the cache
// limit again after OK (and after a clear that was cancelled).
TModalResult ShowEnvironment(TEnvironmentHost Host);
