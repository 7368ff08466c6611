#pragma once
// The paper-update wizard "用紙情報のアップデート": its window over the
// update's behaviour (paper/paper_updater.h), which it shows and forwards to.
#include <memory>

#include "paper/paper_updater.h"
#include "platform/vcl/forms.h"

class TButton;
class TEdit;
class TLabel;
class TNotebook;
class TProgressBar;
class TRadioButton;

class TfrmUpdatePaper : public TForm {
  VN_CLASS(TfrmUpdatePaper, TForm)
 public:
  TfrmUpdatePaper(TComponent* Owner, TPapersV2& Papers);
  ~TfrmUpdatePaper() override;

  TPaperUpdater& Updater() { return *FUpdater; }
  // Shows what the updater holds.
  void UpdateControls();

 private:
  void Build();
  void BuildInternetPage();
  void BuildManualPage();
  TLabel* AddLabel(TWinControl* Parent, const AnsiString& Name, const AnsiString& Caption, int Left, int Top,
                   int Width = 392);
  void ConnectClick();
  void BrowseClick();

  std::unique_ptr<TPaperUpdater> FUpdater;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  int FIdle = 0;
  TRadioButton *FInternet = nullptr, *FManual = nullptr;
  TNotebook *FMethod = nullptr, *FPages = nullptr;
  TLabel *FCurrentNo = nullptr, *FLastUpdate = nullptr, *FManualCurrentNo = nullptr, *FManualLastUpdate = nullptr;
  TLabel *FNewestNo = nullptr, *FNewestDate = nullptr, *FNoUpdate = nullptr, *FQueryUpdate = nullptr;
  TLabel *FStatus = nullptr, *FBytes = nullptr, *FFinish = nullptr, *FKept = nullptr;
  TLabel *FFileNo = nullptr, *FFileDate = nullptr;
  TProgressBar *FDownload = nullptr, *FMerge = nullptr;
  TEdit* FFileName = nullptr;
  TButton *FConnect = nullptr, *FCancel = nullptr, *FAbort = nullptr, *FBrowse = nullptr;
};

// The main window's command; true when an update was installed.
bool ShowUpdatePaper(TPapersV2& Papers);
