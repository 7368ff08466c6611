#pragma once
// What the paper-update wizard does, without its window: the automatic
// update over the Internet (check the version file, download the update
// file, install it) and the manual update from a file, each installed by
// merging into the paper database. The window shows the state held here,
// forwards its buttons and repaints on OnChange.
#include <memory>

#include "paper/papers.h"
#include "paper/ppr_download.h"

// The inner pages of the automatic update, by index.
enum TUpdatePaperPage {
  upQueryConnect,
  upDisableConnect,
  upConnectionFailure,
  upConnecting,
  upQueryUpdate,
  upDownLoading,
  upMerging,
  upFinish,
};

class TPaperUpdater {
 public:
  // Papers is the database the update goes into; it outlives this object.
  explicit TPaperUpdater(TPapersV2& Papers);
  // Aborts a running request; the temporary files of an update that was not
  // installed go with it.
  ~TPaperUpdater();
  TPaperUpdater(const TPaperUpdater&) = delete;
  TPaperUpdater& operator=(const TPaperUpdater&) = delete;

  // The outer page: the update from a file instead of the Internet. Ignored
  // while a request or a merge runs.
  bool Manual() const { return FManual; }
  void SetManual(bool Value);
  TUpdatePaperPage Page() const { return FPage; }

  // The installed release, shown on both outer pages.
  const AnsiString& CurrentNumberText() const { return FCurrentNumberText; }
  const AnsiString& LastUpdateText() const { return FLastUpdateText; }
  // The release offered on the update page, or the note that there is none.
  const AnsiString& NewestNumberText() const { return FNewestNumberText; }
  const AnsiString& NewestDateText() const { return FNewestDateText; }
  bool NewestVisible() const { return FNewestVisible; }
  bool NoUpdateVisible() const { return FNoUpdateVisible; }
  // The connect button ("接続", "更新", "再接続"; "更新" on the manual page).
  AnsiString ConnectCaption() const;
  bool ConnectEnabled() const;
  // A request runs: the abort button stands in place of the cancel button.
  bool Busy() const { return FBusy; }
  bool Merging() const { return FMerging; }
  const AnsiString& CancelCaption() const { return FCancelCaption; }
  // The download page.
  const AnsiString& StatusText() const { return FStatusText; }
  const AnsiString& BytesText() const { return FBytesText; }
  int Progress() const { return FProgress; }
  int ProgressMax() const { return FProgressMax; }
  // The merge page: papers done of all papers.
  int MergePosition() const { return FMergePosition; }
  int MergeCount() const { return FMergeCount; }
  // The finish page; the user papers that kept their place before a system
  // paper of the same name.
  const AnsiString& FinishText() const { return FFinishText; }
  const TStringList& KeptUserPapers() const { return FKept; }
  AnsiString KeptUserPapersText() const;
  bool Installed() const { return FInstalled; }

  // The manual page.
  const AnsiString& ManualFileName() const { return FManualFileName; }
  const AnsiString& ManualNumberText() const { return FManualNumberText; }
  const AnsiString& ManualDateText() const { return FManualDateText; }

  // The connect button: check for an update (pages 0 and 2), download and
  // install it (page 4), or install the chosen file (manual page).
  void Connect();
  // The abort button: asks first.
  void AskAbort();
  void Abort();
  // The file chosen with "参照(&R)...": taken into a temporary file and read.
  bool ChooseFile(const AnsiString& FileName);
  // False while a merge runs (it cannot be stopped halfway).
  bool CanClose() const { return !FMerging; }
  // The window closes: a running request is aborted, temporary files go.
  void Close();

  // Something shown changed.
  TNotifyEvent OnChange;
  // The update was installed; the window closes.
  TNotifyEvent OnClose;

  TPPRDownload& Downloader() { return *FDownload; }

 private:
  bool Changed();
  void SetPage(TUpdatePaperPage Value);
  void ShowCurrent();
  void CheckForUpdate();
  void DownloadAndInstall();
  bool Install(const AnsiString& FileName);
  void InstallManual();
  void DeleteTempFiles();

  TPapersV2& FPapers;
  std::unique_ptr<TPPRDownload> FDownload;
  bool FManual = false;
  TUpdatePaperPage FPage = upQueryConnect;
  AnsiString FCurrentNumberText, FLastUpdateText;
  AnsiString FNewestNumberText, FNewestDateText;
  bool FNewestVisible = false, FNoUpdateVisible = false;
  AnsiString FConnectCaption;
  bool FConnectEnabled = false;
  bool FBusy = false, FMerging = false;
  AnsiString FCancelCaption;
  AnsiString FStatusText, FBytesText;
  int FProgress = 0, FProgressMax = 0;
  int FMergePosition = 0, FMergeCount = 0;
  AnsiString FFinishText;
  TStringList FKept;
  bool FInstalled = false;
  AnsiString FManualFileName, FManualTemp, FManualNumberText, FManualDateText;
  bool FManualReady = false;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

namespace vn::paper {
// "現在のパターン番号：%s"-style texts: the number in four digits, the date as
// 'yyyy"年"m"月"d"日"' or "未更新" for none.
AnsiString PatternNumberText(int Number);
AnsiString UpdateDateText(TDateTime Date);
// Reads every record that a merge of Source would read, so a damaged one
// fails before anything is merged.
void ReadPaperFileCompletely(TPapersV2& Source);
}  // namespace vn::paper
