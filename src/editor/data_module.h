#pragma once
// The data module: everything that lives for the whole run and is not a
// window. Constructing it builds its components (the application frame with
// the program's macro table, the idle notifier); DataModule1Create then runs
// the start sequence: plug-ins, the purpose validator, the picture formats,
// the start checks, the image cache and the paper database, the main window
// and the colour-grid popup. Any failure there ends the program before a
// window is shown. Every message box of the program is answered here.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/app_frame.h"
#include "base/global_notify.h"
#include "base/plugin_host.h"
#include "graphics/image_cache.h"
#include "paper/papers.h"

class TCDLabelPurposeValidator;
class TfrmColorGrid;
class TPicture;

VN_DECLARE_EXCEPTION(EFileError, Exception)

// Raises EFileError when FileName is missing, and with CheckReadOnly when it
// is read-only; the messages name the bare file.
void CheckRequiredFile(const AnsiString& FileName, bool CheckReadOnly);
// No write permission for anybody: what the platform's read-only flag was.
bool IsReadOnlyFile(const AnsiString& FileName);

class TdataMain : public TComponent {
  VN_CLASS(TdataMain, TComponent)
 public:
  explicit TdataMain(TComponent* Owner = nullptr);
  // The shut-down: the validator, the plug-ins, the image cache and the
  // paper database go, in this order.
  ~TdataMain() override;

  TAppFrame* AppFrame1;
  TGlobalNotify* GlobalNotify1;

  // The start sequence; false when a step ended the program.
  bool DataModule1Create();
  // The program's arguments after its name; the first names a document.
  std::vector<AnsiString> CommandLine;
  // Each step of the start sequence, by name, as it begins.
  std::function<void(const char* Step)> OnStartStep;

  bool Started() const { return FStarted; }
  bool IdleDone() const { return FIdleDone; }
  TPapersV2* Papers() const { return FPapers.get(); }
  const TPluginList* ImportPlugins() const { return FImportPlugins.get(); }
  IQXClientV1* PluginHost() const { return FPluginHost.get(); }

  bool OpenStores();
  void ApplyCacheLimit();
  // An empty cache in place of the file; the limit stays what the settings say.
  void ClearImageCache();
  // Work on the image cache, which the picture loaders share.
  template <class F>
  auto WithImageCache(F&& Work) {
    std::lock_guard<std::mutex> hold(FImageCacheLock);
    return Work(*FImageCache);
  }
  void LoadFileThumbnail(TObject* Sender, const AnsiString& FileName, TPicture* Picture);

  bool GetUseColorSpecHistory();
  void SetUseColorSpecHistory(bool Value);

  TModalResult AppFrame1MessageBox(const AnsiString& inMessage, const TBitBtnKinds& inButtons, int inDefault,
                                   int inCancel);
  bool AppFrame1Help(uint16_t Command, intptr_t Data, bool& CallHelp);
  void GlobalNotify1Idle(TObject* Sender);

 private:
  void Step(const char* Name);
  void InstallImageCache(std::unique_ptr<TImageCacheStorage> Cache);

  bool FIdleDone = false;
  bool FStarted = false;
  std::unique_ptr<TCDLabelPurposeValidator> FPurposeValidator;
  std::unique_ptr<TPapersV2> FPapers;
  std::mutex FImageCacheLock;
  std::unique_ptr<TImageCacheStorage> FImageCache;
  std::unique_ptr<TPluginList> FImportPlugins;
  IPtr<IQXClientV1> FPluginHost;
};

extern TdataMain* dataMain;
// The one colour-grid popup, created at start.
extern TfrmColorGrid* frmColorGrid;
