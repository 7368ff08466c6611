#include "editor/data_module.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/controls/color_grid.h"
#include "layout/faces/purposes.h"
#include "editor/main_form.h"
#include "editor/message_form.h"
#include "editor/thumbnails.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/picture_files.h"
#include "paper/paper_source.h"
#include "platform/com/plugin_interfaces.h"
#include "platform/printing/printer.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/str_utils.h"

VN_PUBLISHED(TdataMain) {}

TdataMain* dataMain = nullptr;
TfrmColorGrid* frmColorGrid = nullptr;

namespace {

AnsiString MissingFileText(const AnsiString& FileName) {
  return Format("アプリケーションに必要なファイル「%s」が開けませんでした"_sj, {ExtractFileName(FileName)});
}

}  // namespace

bool IsReadOnlyFile(const AnsiString& FileName) {
  struct stat st {};
  if (::stat(vn::SysPath(FileName).c_str(), &st) != 0) return false;
  // The owner's permission bits decide, also for a superuser, who may write anyway.
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(vn::SysPath(FileName).c_str(), W_OK) != 0;
}

void CheckRequiredFile(const AnsiString& FileName, bool CheckReadOnly) {
  if (!FileExists(FileName)) throw EFileError(MissingFileText(FileName));
  if (CheckReadOnly && IsReadOnlyFile(FileName))
    throw EFileError(
        Format("実行に必要なファイル「%s」が読み取り専用になっています"_sj, {ExtractFileName(FileName)}));
}

TdataMain::TdataMain(TComponent* Owner) : TComponent(Owner), FImageCache(std::make_unique<TImageCacheStorage>()) {
  SetName("dataMain");
  dataMain = this;
  AppFrame1 = new TAppFrame(this);
  AppFrame1->SetName("AppFrame1");
  AppFrame1->SetExecuteCondition({ecNeedHighColor, ecNeedPrinter, ecExclusive, ecPowerUsers});
  // Any printer will do, the PDF printer too: the print dialogs choose among them.
  AppFrame1->StartProbes().HasUsablePrinter = [] {
    try {
      return Printer()->Printers()->Count() > 0;
    } catch (const std::exception&) {
      return false;
    }
  };
  TStringList macros;
  FillDefaultMacroTable(macros);
  AppFrame1->SetMacro(macros);
  AppFrame1->SetOnMessageBox(
      [this](const AnsiString& Message, const TBitBtnKinds& Buttons, int Default, int Cancel) {
        return AppFrame1MessageBox(Message, Buttons, Default, Cancel);
      });
  AppFrame1->SetOnHelp(
      [this](uint16_t Command, intptr_t Data, bool& CallHelp) { return AppFrame1Help(Command, Data, CallHelp); });
  AppFrame1->Loaded();
  GlobalNotify1 = new TGlobalNotify(this);
  GlobalNotify1->SetName("GlobalNotify1");
  GlobalNotify1->SetOnIdle([this](TObject* Sender) { GlobalNotify1Idle(Sender); });
}

TdataMain::~TdataMain() {
  // The windows of the run go first: they work on the stores.
  delete frmMain;
  delete frmColorGrid;
  frmColorGrid = nullptr;
  SetPurposeValidator(nullptr);
  FPurposeValidator.reset();
  FImportPlugins.reset();
  {
    std::lock_guard<std::mutex> hold(FImageCacheLock);
    FImageCache.reset();
  }
  if (vn::paper::PaperDatabase() == FPapers.get()) vn::paper::SetPaperDatabase(nullptr);
  FPapers.reset();
  FPluginHost = nullptr;
  if (dataMain == this) dataMain = nullptr;
}

void TdataMain::Step(const char* Name) {
  if (OnStartStep) OnStartStep(Name);
}

bool TdataMain::DataModule1Create() {
  Step("PluginHost");
  FPluginHost = IPtr<IQXClientV1>(new TQXAppFrameClient);
  Step("ImportPlugins");
  FImportPlugins = std::make_unique<TPluginList>(vn::plugin::CATID_ImageImport);
  FImportPlugins->LoadFolder(AppFrame1->ExpandMacros("$(ExeDir)Plugins"), FPluginHost.get());
  Step("PurposeValidator");
  FPurposeValidator = std::make_unique<TCDLabelPurposeValidator>();
  SetPurposeValidator(FPurposeValidator.get());
  Step("PictureFormats");
  vn::graphics::InitializePictureFormats();
  vn::graphics::ApplyPictureBudgetSetting();
  Step("StartConditions");
  if (!AppFrame1->CheckExecuteCondition()) {
    Application->Terminate();
    return false;
  }
  Step("OpenStores");
  if (!OpenStores()) {
    // Without a window the loop would never end on its own.
    Application->Terminate();
    return false;
  }
  Step("MainWindow");
  frmMain = Application->CreateForm<TfrmMain>();
  Step("ColorGrid");
  frmColorGrid = new TfrmColorGrid(nullptr);
  FStarted = true;
  return !Application->Terminated();
}

bool TdataMain::OpenStores() {
  AnsiString working = AppFrame1->ExpandMacros("$(ImageCacheFile)");
  try {
    const AnsiString folder = ExtractFileDir(working);
    if (!ForceDirectories(folder) || !DirectoryExists(folder)) throw EInOutError("cannot make " + folder);
    auto cache = std::make_unique<TImageCacheStorage>();
    cache->Open(working, false);
    InstallImageCache(std::move(cache));
    ApplyCacheLimit();
    working = AppFrame1->ExpandMacros("$(PaperInfo)");
    // The first start works on a copy of the shipped database.
    vn::paper::InstallPaperDatabase(AppFrame1->ExpandMacros("$(SystemPaperInfo)"), working);
    CheckRequiredFile(working, true);
    FPapers = std::make_unique<TPapersV2>(working, false, true);
    FPapers->AddStandardExtraInfos();
    vn::paper::SetPaperDatabase(FPapers.get());
    return true;
  } catch (const EFileError& e) {
    AppMessageBoxText(e.Message(), {bkOK}, 0, 0);
  } catch (const std::exception&) {
    AppMessageBoxText(MissingFileText(working), {bkOK}, 0, 0);
  }
  if (vn::paper::PaperDatabase() == FPapers.get()) vn::paper::SetPaperDatabase(nullptr);
  FPapers.reset();
  return false;
}

void TdataMain::InstallImageCache(std::unique_ptr<TImageCacheStorage> Cache) {
  std::lock_guard<std::mutex> hold(FImageCacheLock);
  FImageCache = std::move(Cache);
}

void TdataMain::ApplyCacheLimit() {
  int limit = 0;
  if (ReadSettingBool("CacheEnabl", true)) {
    limit = ReadSettingInteger("CacheLimit", 0);
    if (limit == 0) limit = TImageCacheStorage::kNoLimit;
  }
  std::lock_guard<std::mutex> hold(FImageCacheLock);
  FImageCache->SetLimit(limit);
}

void TdataMain::ClearImageCache() {
  const AnsiString path = AppFrame1->ExpandMacros("$(ImageCacheFile)");
  {
    // The loaders never see a cache that is gone or not yet open: the new
    // one is ready before the old one goes.
    std::lock_guard<std::mutex> hold(FImageCacheLock);
    FImageCache.reset();
    DeleteFile(path);
    auto fresh = std::make_unique<TImageCacheStorage>();
    try {
      fresh->Open(path, false);
    } catch (...) {
      FImageCache = std::make_unique<TImageCacheStorage>();
      throw;
    }
    FImageCache = std::move(fresh);
  }
  // A cleared cache keeps the user's limit (or stays off).
  ApplyCacheLimit();
}

void TdataMain::LoadFileThumbnail(TObject*, const AnsiString& FileName, TPicture* Picture) {
  if (Picture) LoadThumbnail(*this, FileName, *Picture);
}

bool TdataMain::GetUseColorSpecHistory() { return ReadSettingBool("UseColorSpecHistory", true); }
void TdataMain::SetUseColorSpecHistory(bool Value) { WriteSettingBool("UseColorSpecHistory", Value); }

TModalResult TdataMain::AppFrame1MessageBox(const AnsiString& inMessage, const TBitBtnKinds& inButtons,
                                            int inDefault, int inCancel) {
  std::unique_ptr<TfrmMessage> box(new TfrmMessage(nullptr));
  box->Label1->SetCaption(inMessage);
  box->SetButtons(inButtons, inDefault, inCancel);
  return box->ShowModal();
}

bool TdataMain::AppFrame1Help(uint16_t Command, intptr_t Data, bool& CallHelp) {
  CallHelp = false;
  return ShowHtmlHelp(Command, static_cast<int>(Data));
}

void TdataMain::GlobalNotify1Idle(TObject*) {
  // A start that asked to end the program opens no document.
  if (!FStarted || FIdleDone || Application->Terminated() || !frmMain) return;
  FIdleDone = true;
  const AnsiString name = CommandLine.empty() ? AnsiString() : CommandLine.front();
  if (!name.empty() && FileExists(name) && frmMain->OpenDocument(name)) return;
  frmMain->NewDocument();
}
