/*
 * Drives the paper update dialog without drawing it: it keeps the page, texts and button states,
 * and tells its listener through OnChange when they change. Connect is the single entry for the
 * main button and leads either to a version check and then a download, or to a file the user
 * chose; both ways end in Install, which merges the delivered papers into FPapers. Listeners,
 * message boxes and message processing may destroy the updater in mid-call, so methods hold a copy
 * of FAlive and test it before touching members again. FBusy covers network work and FMerging the
 * merge, and either one disables the button.
 */
#include "paper/paper_updater.h"

#include "base/app_frame.h"
#include "base/path_utils.h"
#include "paper/proxy_settings.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/application.h"

namespace vn::paper {

// Pads with zeros to four digits: 12 gives "0012", while 12345 stays as it is.
AnsiString PatternNumberText(int Number) { return Format("%.4d", {Number}); }

AnsiString UpdateDateText(TDateTime Date) {
  // Only the day part counts, so a value such as 0.5, a time without a date, also reads as not
  // updated.
  if (Trunc(Date) == 0) return "未更新"_sj;
  return FormatDateTime("yyyy\"年\"m\"月\"d\"日\""_sj, Date);
}

// Fetches each system paper and its extra records and drops the results. Install runs it before
// the merge, so a record that raises while being read stops the update before FPapers is changed.
void ReadPaperFileCompletely(TPapersV2& Source) {
  for (int i = 0; i < Source.GetCount(); ++i) {
    const TPaperInfo* paper = Source.GetPaper(i);
    if (!paper->ReadOnly()) continue;
    for (int s = 0; s < Source.ExtraInfoCount(); ++s) Source.ExtraInfo(s)->FindInfo(paper->PaperName());
  }
}

}  // namespace vn::paper

using vn::paper::PatternNumberText;
using vn::paper::UpdateDateText;

TPaperUpdater::TPaperUpdater(TPapersV2& Papers)
    : FPapers(Papers),
      FDownload(std::make_unique<TPPRDownload>()),
      FCancelCaption("キャンセル"_sj),
      FFinishText("更新の途中でエラーが発生しました"_sj) {
  ShowCurrent();
  FConnectCaption = "接続"_sj;
  if (FDownload->NetworkAvailable()) {
    FPage = upQueryConnect;
    FConnectEnabled = true;
  } else {
    FPage = upDisableConnect;
    FConnectEnabled = false;
  }
  // The handlers capture this, which holds because the updater owns FDownload. Each calls Changed
  // last, since the listener may destroy the updater.
  FDownload->SetOnConnect([this](TObject*) {
    FStatusText = "接続開始"_sj;
    Changed();
  });
  FDownload->SetOnPacketRecieved([this](TObject*) {
    FStatusText = "受信中..."_sj;
    FProgress = FDownload->BytesRecieved();
    FProgressMax = FDownload->BytesTotal();
    FBytesText = Format("%d/%d", {FProgress, FProgressMax});
    Changed();
  });
  FDownload->SetOnSuccess([this](TObject*) {
    FStatusText = "受信終了"_sj;
    Changed();
  });
}

TPaperUpdater::~TPaperUpdater() {
  // Cleared first, so that aborting the download below cannot call back into a listener.
  OnChange = OnClose = nullptr;
  *FAlive = false;
  // The name has to be taken before the download object goes; the file itself is deleted after it.
  const AnsiString delivered = FDownload->DownloadFileName();
  // Going first aborts a request that may still write into the file.
  FDownload.reset();
  if (!delivered.empty()) DeleteFile(delivered);
  if (!FManualTemp.empty()) DeleteFile(FManualTemp);
}

// Returns false when the listener destroyed this object; the caller must then return without
// touching a member. The local copy keeps the flag readable after the object is gone.
bool TPaperUpdater::Changed() {
  const std::shared_ptr<bool> alive = FAlive;
  if (OnChange) OnChange(nullptr);
  return *alive;
}

// Does not notify; callers set the rest of the state first and then call Changed once.
void TPaperUpdater::SetPage(TUpdatePaperPage Value) { FPage = Value; }

void TPaperUpdater::ShowCurrent() {
  const TPaperUpdate& info = FPapers.GetUpdateInfo();
  FCurrentNumberText = Format("現在のパターン番号：%s"_sj, {PatternNumberText(info.PPRNo())});
  FLastUpdateText = Format("最終更新日：%s"_sj, {UpdateDateText(info.LastUpdate())});
}

void TPaperUpdater::SetManual(bool Value) {
  if (FBusy || FMerging || FManual == Value) return;
  FManual = Value;
  Changed();
}

AnsiString TPaperUpdater::ConnectCaption() const { return FManual ? "更新"_sj : FConnectCaption; }

bool TPaperUpdater::ConnectEnabled() const {
  if (FBusy || FMerging) return false;
  // Manual mode depends on a file having been read, online mode on the last network result.
  return FManual ? FManualReady : FConnectEnabled;
}

AnsiString TPaperUpdater::KeptUserPapersText() const {
  if (FKept.Count() == 0) return AnsiString();
  AnsiString text = "同じ名前のユーザー用紙があるため、次の用紙は更新しませんでした："_sj;
  for (int i = 0; i < FKept.Count(); ++i) text += "\r\n" + FKept[i];
  return text;
}

void TPaperUpdater::Connect() {
  if (!ConnectEnabled()) return;
  if (FManual) {
    InstallManual();
  } else if (FPage == upQueryConnect || FPage == upConnectionFailure) {
    CheckForUpdate();
  } else if (FPage == upQueryUpdate) {
    DownloadAndInstall();
  }
}

void TPaperUpdater::CheckForUpdate() {
  const std::shared_ptr<bool> alive = FAlive;
  TPPRDownload& d = *FDownload;
  const vn::paper::TProxyChoice proxy = vn::paper::ReadProxyChoice();
  // The message is a notice, not a stop: once it is closed the check goes on with the settings
  // that were read.
  if (!proxy.Message.empty()) {
    AppShowMessage(proxy.Message);
    if (!*alive) return;
  }
  d.SetPort(80);
  d.SetProxy(proxy.Host);
  d.SetProxyPort(proxy.Port);
  d.SetProxyUserName(proxy.User);
  d.SetProxyUserPass(proxy.Password);
  d.SetUpdaterURL(vn::paper::ReadUpdaterURL());
  d.SetTransferTimeout(vn::paper::ReadUpdateTimeoutMs());
  d.SetMaxUpdateSize(vn::paper::ReadUpdateMaxBytes());
  SetPage(upConnecting);
  // Set before Changed, so the listener sees the button disabled and a second Connect during the
  // check returns at once.
  FBusy = true;
  if (!Changed()) return;
  const bool found = d.CheckVersion();
  if (!*alive) return;
  FBusy = false;
  if (found) {
    // A check can succeed with nothing to offer: version or date 0 shows the no-update text and
    // keeps the button disabled.
    const bool offered = d.Version() != 0 && d.Date() != 0;
    FNewestVisible = offered;
    FNoUpdateVisible = !offered;
    FNewestNumberText = Format("最新のパターン番号：%s"_sj, {PatternNumberText(d.Version())});
    FNewestDateText = Format("最新のファイル日付：%s"_sj, {UpdateDateText(d.Date())});
    FConnectCaption = "更新"_sj;
    FConnectEnabled = offered;
    SetPage(upQueryUpdate);
  } else {
    FConnectCaption = "再接続"_sj;
    FConnectEnabled = true;
    SetPage(upConnectionFailure);
  }
  Changed();
}

void TPaperUpdater::DownloadAndInstall() {
  const std::shared_ptr<bool> alive = FAlive;
  FProgress = FProgressMax = 0;
  FBytesText.clear();
  FStatusText.clear();
  SetPage(upDownLoading);
  FBusy = true;
  if (!Changed()) return;
  const bool delivered = FDownload->Download();
  if (!*alive) return;
  FBusy = false;
  if (!delivered) {
    FConnectCaption = "再接続"_sj;
    FConnectEnabled = true;
    SetPage(upConnectionFailure);
    Changed();
    return;
  }
  SetPage(upMerging);
  // FBusy is already false here, so Abort and AskAbort have no effect once merging has begun.
  FMerging = true;
  if (!Changed()) return;
  const AnsiString file = FDownload->DownloadFileName();
  const bool installed = Install(file);
  if (!*alive) return;
  FMerging = false;
  FConnectEnabled = false;
  FCancelCaption = "閉じる"_sj;
  // On failure the error text set in the constructor stays.
  if (installed) FFinishText = "更新処理を終了しました"_sj;
  SetPage(upFinish);
  if (!Changed() || !installed) return;
  AppShowMessage("用紙情報のアップデートが正常に終了しました。"_sj);
  if (*alive && OnClose) OnClose(nullptr);
}

// Merges a delivered file and then deletes it, whether or not the merge worked. Exceptions end
// here as a false result. FileName may refer to the member FManualTemp, so once the updater is
// gone it must not be used either; the early returns see to that.
bool TPaperUpdater::Install(const AnsiString& FileName) {
  const std::shared_ptr<bool> alive = FAlive;
  bool installed = false;
  FMergePosition = FMergeCount = 0;
  FKept.Clear();
  if (FileExists(FileName)) {
    try {
      // Read-only: nothing is ever written back into a delivered file.
      TPapersV2 source(FileName, true, false);
      source.AddStandardExtraInfos();
      vn::paper::ReadPaperFileCompletely(source);
      // A local list, because the merge may still write to it after the updater has been
      // destroyed; it is copied to FKept once that is ruled out.
      TStringList kept;
      MergeSystemPapers(
          FPapers, source,
          [this, alive](int Position, int Count) {
            // Throwing is the way out of a running merge when the updater no longer exists. It is
            // tested again after the messages are processed, as those may close the dialog.
            if (!*alive) throw EAbort();
            FMergePosition = Position;
            FMergeCount = Count;
            Changed();
            Application->ProcessMessages();
            if (!*alive) throw EAbort();
          },
          &kept);
      if (!*alive) return false;
      FKept.Assign(kept);
      FInstalled = installed = true;
    } catch (...) {
      if (!*alive) return false;
    }
    // The source went out of scope with the try block, so it no longer uses the file.
    DeleteFile(FileName);
  }
  // Read again from FPapers after failures too, so the texts show what the database holds now.
  ShowCurrent();
  return installed;
}

void TPaperUpdater::AskAbort() {
  if (!FBusy) return;
  const std::shared_ptr<bool> alive = FAlive;
  const bool confirmed = AppConfirm("中断しますか？"_sj);
  // The download can end while the question is open, so Abort tests FBusy again.
  if (*alive && confirmed) Abort();
}

void TPaperUpdater::Abort() {
  if (FBusy) FDownload->Abort();
}

bool TPaperUpdater::ChooseFile(const AnsiString& FileName) {
  if (FBusy || FMerging) return false;
  const std::shared_ptr<bool> alive = FAlive;
  // The copy from an earlier choice is dropped first, so at most one unpacked file exists.
  if (!FManualTemp.empty()) DeleteFile(FManualTemp);
  FManualTemp.clear();
  FManualReady = false;
  FManualFileName = FileName;
  FManualNumberText.clear();
  FManualDateText.clear();
  bool ok = false;
  try {
    FManualTemp = CreateTempFileName("PPR");
    vn::paper::UnpackUpdateFile(FileName, FManualTemp, vn::paper::ReadUpdateMaxBytes(), false);
    // Opening the unpacked copy and reading its update info is the test that it can be used; the
    // button becomes ready only after both texts are made.
    TPapersV2 file(FManualTemp, true, false);
    FManualNumberText =
        Format("更新ファイルのパターン番号：%s"_sj, {PatternNumberText(file.GetUpdateInfo().PPRNo())});
    FManualDateText =
        Format("更新ファイルのファイル日付：%s"_sj, {UpdateDateText(file.GetUpdateInfo().LastUpdate())});
    FManualReady = ok = true;
  } catch (...) {
    // Unwinding has already destroyed the opened file object, so the copy can be deleted.
    if (!FManualTemp.empty()) DeleteFile(FManualTemp);
    FManualTemp.clear();
  }
  if (!Changed()) return false;
  if (!ok)
    AppMessageBoxText(Format("「%s」は用紙情報更新ファイルとして読み込めませんでした。"_sj, {FileName}), {bkOK}, 0,
                      0);
  return *alive && ok;
}

void TPaperUpdater::InstallManual() {
  const std::shared_ptr<bool> alive = FAlive;
  if (FManualTemp.empty() || !FileExists(FManualTemp)) return;
  if (AppMessageBox("用紙情報を更新します。よろしいですか？"_sj, {bkYes, bkNo}, 0, 1) != mrYes || !*alive) return;
  FMerging = true;
  if (!Changed()) return;
  const bool installed = Install(FManualTemp);
  if (!*alive) return;
  FMerging = false;
  // Install has deleted the file, so the name is forgotten, and the button stays off until another
  // file is chosen.
  FManualTemp.clear();
  FManualReady = false;
  if (!Changed()) return;
  if (!installed) {
    AppShowMessage("更新の途中でエラーが発生しました"_sj);
    return;
  }
  AppShowMessage("用紙情報のアップデートが正常に終了しました。"_sj);
  if (*alive && OnClose) OnClose(nullptr);
}

void TPaperUpdater::DeleteTempFiles() {
  FDownload->DeleteTempFiles();
  if (!FManualTemp.empty()) DeleteFile(FManualTemp);
  FManualTemp.clear();
  FManualReady = false;
}

void TPaperUpdater::Close() {
  // The abort comes first, so that files are not deleted under a running transfer.
  if (FBusy) FDownload->Abort();
  DeleteTempFiles();
}
