#include "printing/update_paper_dialog.h"

#include "base/controls/form_setup.h"
#include "platform/vcl/application.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"

namespace {

constexpr int kWidth = 440, kHeight = 300;
constexpr int kPageWidth = 416, kButtonWidth = 92, kButtonHeight = 28;

template <class T>
T* Put(TWinControl* parent, TComponent* owner, const AnsiString& name, int l, int t, int w, int h) {
  auto* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(l, t, w, h);
  return c;
}

void SetPages(TNotebook* notebook, std::initializer_list<const char*> names) {
  TStringList pages;
  for (const char* n : names) pages.Add(n);
  notebook->SetPages(&pages);
}

}  // namespace

VN_PUBLISHED(TfrmUpdatePaper) {}

TfrmUpdatePaper::TfrmUpdatePaper(TComponent* Owner, TPapersV2& Papers)
    : TForm(Owner), FUpdater(std::make_unique<TPaperUpdater>(Papers)) {
  Build();
  FUpdater->OnChange = [this](TObject*) { UpdateControls(); };
  FUpdater->OnClose = [this](TObject*) { SetModalResult(mrOk); };
  SetOnCloseQuery([this](TObject*, bool& CanClose) {
    CanClose = FUpdater->CanClose();
    // A running request ends first; nothing of it runs after the window.
    if (CanClose) FUpdater->Close();
  });
  // The close box of a modal window only sets its result; a request that
  // runs meanwhile ends at once rather than when it is done.
  FIdle = Application->AddIdleHandler([this](TObject*, bool&) {
    if (ModalResult() != mrNone && FUpdater->Busy()) FUpdater->Abort();
  });
  UpdateControls();
  InitializeForm(this);
}

TfrmUpdatePaper::~TfrmUpdatePaper() {
  *FAlive = false;
  Application->RemoveIdleHandler(FIdle);
  FUpdater->OnChange = nullptr;
  FUpdater->OnClose = nullptr;
  FUpdater.reset();
}

TLabel* TfrmUpdatePaper::AddLabel(TWinControl* Parent, const AnsiString& Name, const AnsiString& Caption, int Left,
                                  int Top, int Width) {
  auto* label = Put<TLabel>(Parent, this, Name, Left, Top, Width, 18);
  label->SetCaption(Caption);
  return label;
}

void TfrmUpdatePaper::Build() {
  SetName("frmUpdatePaper");
  SetCaption("用紙情報のアップデート"_sj);
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetClientSize(kWidth, kHeight);

  FInternet = Put<TRadioButton>(this, this, "rbInternet", 16, 12, 210, 22);
  FInternet->SetCaption("インターネット自動更新（推奨）"_sj);
  FManual = Put<TRadioButton>(this, this, "rbManual", 236, 12, 190, 22);
  FManual->SetCaption("ファイルから手動更新"_sj);
  const auto method = [this](TObject*) {
    FUpdater->SetManual(FManual->Checked());
    UpdateControls();
  };
  FInternet->SetOnClick(method);
  FManual->SetOnClick(method);

  auto* frame = Put<TBevel>(this, this, "bvFrame", 8, 40, kPageWidth + 8, 208);
  frame->SetShape(bsFrame);
  FMethod = Put<TNotebook>(this, this, "nbMethod", 12, 42, kPageWidth, 204);
  SetPages(FMethod, {"byInternet", "byManual"});
  BuildInternetPage();
  BuildManualPage();

  const int y = kHeight - kButtonHeight - 12;
  FConnect =
      Put<TButton>(this, this, "btnConnect", kWidth - 2 * (kButtonWidth + 8) - 4, y, kButtonWidth, kButtonHeight);
  FConnect->SetDefault(true);
  FConnect->SetOnClick([this](TObject*) { ConnectClick(); });
  FCancel = Put<TButton>(this, this, "btnCancel", kWidth - kButtonWidth - 12, y, kButtonWidth, kButtonHeight);
  FCancel->SetCancel(true);
  FCancel->SetModalResult(mrCancel);
  FAbort = Put<TButton>(this, this, "btnAbort", kWidth - kButtonWidth - 12, y, kButtonWidth, kButtonHeight);
  FAbort->SetCaption("中断"_sj);
  FAbort->SetOnClick([this](TObject*) { FUpdater->AskAbort(); });
}

void TfrmUpdatePaper::BuildInternetPage() {
  TPage* page = FMethod->Page(0);
  FCurrentNo = AddLabel(page, "lblCurrentNo", "", 8, 4, 200);
  FLastUpdate = AddLabel(page, "lblLastUpdate", "", 216, 4, 196);
  FPages = Put<TNotebook>(page, this, "nbInternet", 0, 30, kPageWidth, 174);
  SetPages(FPages, {"QueryConnect", "DisableConnect", "ConnectionFailure", "Connecting", "QueryUpdate",
                    "DownLoading", "Merging", "Finish"});
  AddLabel(FPages->Page(upQueryConnect), "lblQueryConnect", "インターネットに接続してよろしいですか？"_sj, 12, 20);
  AddLabel(FPages->Page(upDisableConnect), "lblDisableConnect",
           "現在の環境では、インターネットに接続できません。"_sj, 12, 20);
  AddLabel(FPages->Page(upConnectionFailure), "lblConnectionFailure",
           "アップデートファイルの取得に失敗しました"_sj, 12, 20);
  AddLabel(FPages->Page(upConnecting), "lblConnecting", "更新情報を取得中..."_sj, 12, 20);

  TPage* query = FPages->Page(upQueryUpdate);
  FNewestNo = AddLabel(query, "lblNewestNo", "", 12, 20);
  FNewestDate = AddLabel(query, "lblNewestDate", "", 12, 44);
  FNoUpdate = AddLabel(query, "lblNoUpdate", "新しい更新情報はありません"_sj, 12, 20);
  FQueryUpdate = AddLabel(query, "lblQueryUpdate", "更新しますか？"_sj, 12, 84);

  TPage* loading = FPages->Page(upDownLoading);
  AddLabel(loading, "lblDownLoading", "インターネットに接続中..."_sj, 12, 16);
  FStatus = AddLabel(loading, "lblStatus", "", 12, 42);
  AddLabel(loading, "lblProgress", "ダウンロード状況："_sj, 12, 74, 130);
  FBytes = AddLabel(loading, "lblBytes", "", 146, 74, 258);
  FDownload = Put<TProgressBar>(loading, this, "pbDownload", 12, 100, 392, 18);

  TPage* merging = FPages->Page(upMerging);
  AddLabel(merging, "lblMerging", "用紙情報更新中..."_sj, 12, 20);
  FMerge = Put<TProgressBar>(merging, this, "pbMerge", 12, 50, 392, 18);

  TPage* finish = FPages->Page(upFinish);
  FFinish = AddLabel(finish, "lblFinish", "", 12, 20);
  FKept = AddLabel(finish, "lblKept", "", 12, 48);
  FKept->SetAutoSize(false);
  FKept->SetWordWrap(true);
  FKept->SetBounds(12, 48, 392, 118);
}

void TfrmUpdatePaper::BuildManualPage() {
  TPage* page = FMethod->Page(1);
  FManualCurrentNo = AddLabel(page, "lblManualCurrentNo", "", 8, 4, 200);
  FManualLastUpdate = AddLabel(page, "lblManualLastUpdate", "", 216, 4, 196);
  AddLabel(page, "lblFile", "更新ファイル："_sj, 12, 50);
  FFileName = Put<TEdit>(page, this, "edtFileName", 12, 72, 296, 26);
  FFileName->SetReadOnly(true);
  FBrowse = Put<TButton>(page, this, "btnBrowse", 316, 71, 88, kButtonHeight);
  FBrowse->SetCaption("参照(&R)..."_sj);
  FBrowse->SetHint("更新ファイルはコルヴェダンのホームページからダウンロードできます"_sj);
  FBrowse->SetShowHint(true);
  FBrowse->SetOnClick([this](TObject*) { BrowseClick(); });
  FFileNo = AddLabel(page, "lblFileNo", "", 12, 112);
  FFileDate = AddLabel(page, "lblFileDate", "", 12, 136);
}

void TfrmUpdatePaper::UpdateControls() {
  const TPaperUpdater& u = *FUpdater;
  FInternet->SetChecked(!u.Manual());
  FManual->SetChecked(u.Manual());
  FMethod->SetPageIndex(u.Manual() ? 1 : 0);
  FPages->SetPageIndex(u.Page());
  for (TLabel* l : {FCurrentNo, FManualCurrentNo}) l->SetCaption(u.CurrentNumberText());
  for (TLabel* l : {FLastUpdate, FManualLastUpdate}) l->SetCaption(u.LastUpdateText());
  FNewestNo->SetCaption(u.NewestNumberText());
  FNewestDate->SetCaption(u.NewestDateText());
  FNewestNo->SetVisible(u.NewestVisible());
  FNewestDate->SetVisible(u.NewestVisible());
  FNoUpdate->SetVisible(u.NoUpdateVisible());
  FQueryUpdate->SetVisible(u.NewestVisible());
  FStatus->SetCaption(u.StatusText());
  FBytes->SetCaption(u.BytesText());
  FDownload->SetMax(u.ProgressMax() > 0 ? u.ProgressMax() : 100);
  FDownload->SetPosition(u.Progress());
  FMerge->SetMax(u.MergeCount() > 0 ? u.MergeCount() : 100);
  FMerge->SetPosition(u.MergePosition());
  FFinish->SetCaption(u.FinishText());
  FKept->SetCaption(u.KeptUserPapersText());
  FFileName->SetText(u.ManualFileName());
  FFileNo->SetCaption(u.ManualNumberText());
  FFileDate->SetCaption(u.ManualDateText());
  FConnect->SetCaption(u.ConnectCaption());
  FConnect->SetEnabled(u.ConnectEnabled());
  FBrowse->SetEnabled(!u.Busy() && !u.Merging());
  FCancel->SetCaption(u.CancelCaption());
  FCancel->SetVisible(!u.Busy());
  FCancel->SetCancel(!u.Busy());
  FAbort->SetVisible(u.Busy());
  FAbort->SetCancel(u.Busy());
}

void TfrmUpdatePaper::ConnectClick() {
  const std::shared_ptr<bool> alive = FAlive;
  FUpdater->Connect();
  if (*alive) UpdateControls();
}

void TfrmUpdatePaper::BrowseClick() {
  TOpenDialog dialog(this);
  dialog.SetFilter("用紙情報更新ファイル(*.ppz)|*.ppz|すべてのファイル(*.*)|*.*"_sj);
  dialog.SetOptions({ofHideReadOnly, ofFileMustExist, ofEnableSizing});
  if (!dialog.Execute()) return;
  const std::shared_ptr<bool> alive = FAlive;
  FUpdater->ChooseFile(dialog.FileName());
  if (*alive) UpdateControls();
}

bool ShowUpdatePaper(TPapersV2& Papers) {
  TfrmUpdatePaper form(nullptr, Papers);
  form.ShowModal();
  return form.Updater().Installed();
}
