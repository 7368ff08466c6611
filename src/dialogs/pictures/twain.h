#pragma once
// Scanners and cameras: the acquisition manager, the component a window
// acquires with and the source selection, on SANE. Every call into the
// library runs on the manager's own thread; its answers come back on the
// window thread, so no window waits for a device. A picture arrives as a
// BMP file in a temporary file, as the transfer has always delivered it.
#include <cfenv>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/classes/component.h"
#include "platform/devices/sane_scanner.h"
#include "platform/rtl/streams.h"

VN_DECLARE_EXCEPTION(ETwain, Exception)

// Floating-point exceptions stay masked while a device is in use.
class T8087ExceptionDisabler : public TObject {
 public:
  T8087ExceptionDisabler();
  ~T8087ExceptionDisabler() override;

 private:
  std::fenv_t FSaved;
};

// How a device's status ends a transfer.
enum TTransferResult { trDone, trCancelled, trNoMoreImages, trFailed };
TTransferResult TransferResultOf(SANE_Status Status);
// "TWAIN ERROR : %d" with the status.
AnsiString TwainErrorMessage(int Status);

// What one scan asks of the device; the resolution is always set.
struct TScanSettings {
  std::string Mode, Source;
  double Resolution = 100;
  bool HasArea = false;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Preview = false;
  // Further device options by their SANE names, set in this order after
  // the mode and the source.
  std::vector<std::pair<std::string, std::string>> Options;
};

using TTransferFromStream = std::function<void(TObject* Sender, TStream* Stream, bool bCanceled)>;
using TScanProgress = std::function<void(int64_t Done, int64_t Total)>;

class TTwain;

class TTwainManager : public TObject {
 public:
  // KeepAtExit: the library stays loaded when the manager goes.
  explicit TTwainManager(std::string LibraryName = "libsane.so.1", bool KeepAtExit = false);
  ~TTwainManager() override;

  // Once; a second time raises ETwain "Product Name is already setting.".
  void SetProductName(const AnsiString& Value);
  const AnsiString& ProductName() const { return FProductName; }

  // Loads the library when it is not loaded; ETwain
  // "TWAINドライバが見つかりません" when it cannot be.
  void LoadSourceManager();
  bool Loaded() const { return FLibrary->Loaded(); }

  // Asynchronous: Done comes on the window thread with the devices (or the
  // status that failed), unless Guard is gone by then.
  void ListDevices(std::weak_ptr<void> Guard,
                   std::function<void(const std::vector<vn::devices::SaneDeviceInfo>&, int Status)> Done);
  // Opens Name as the source (closing another one first); Done gets the
  // options the device reports.
  void OpenSource(const std::string& Name, std::weak_ptr<void> Guard,
                  std::function<void(const vn::devices::SaneOptions&, int Status)> Done);
  // A preview: one picture, handed to Done and not transferred.
  void Preview(const TScanSettings& Settings, std::weak_ptr<void> Guard,
               std::function<void(const vn::Dib*, int Status, const AnsiString& Error)> Done,
               TScanProgress Progress = {});

  const std::string& SourceName() const { return FSourceName; }
  bool SourceOpen() const { return FSourceOpen; }
  bool SourceEnabled() const { return FSourceEnabled; }
  bool InCall() const { return FInCall; }

  void CloseSource();
  void EnableSource();
  void DisableSource();
  // Stops what the device is reading now (any thread).
  void CancelReading();
  // Waits until the device thread has done what it was given (tests).
  void WaitIdle();

  TTwain* ActiveComponent() const { return FActive; }
  void SetActiveComponent(TTwain* Value) { FActive = Value; }

 private:
  friend class TTwain;
  class TWorker;
  class TProgressThrottle;
  struct TPage;
  void Post(std::function<void()> Job);
  void RunScan(const TScanSettings& Settings, bool Multiple);
  static void ApplySettings(vn::devices::SaneDevice& Device, const TScanSettings& Settings);
  // One picture from the open device, on the device thread; a picture
  // error comes back in Error.
  SANE_Status ReadOne(vn::Dib& Image, AnsiString& Error, TProgressThrottle& Throttle,
                      const std::weak_ptr<void>& Guard, const TScanProgress& Progress);

  AnsiString FProductName;
  bool FProductNameSet = false;
  std::unique_ptr<vn::devices::SaneLibrary> FLibrary;
  // Only the device thread touches the device; Cancel goes through FReadLock.
  std::unique_ptr<vn::devices::SaneDevice> FDevice;
  std::mutex FReadLock;
  vn::devices::SaneDevice* FReading = nullptr;
  bool FCancelPending = false;
  std::string FSourceName;
  bool FSourceOpen = false, FSourceEnabled = false, FInCall = false;
  std::unique_ptr<T8087ExceptionDisabler> FFPUGuard;
  TTwain* FActive = nullptr;
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
  std::unique_ptr<TWorker> FWorker;
};

// The one manager of the program.
TTwainManager& TwainManager();

class TTwain : public TComponent {
  VN_CLASS(TTwain, TComponent)
 public:
  explicit TTwain(TComponent* Owner = nullptr);
  ~TTwain() override;

  TNotifyEvent OnDisableSource;
  TTransferFromStream OnTransferFromStream;
  TScanProgress OnProgress;
  bool MultipleTransfer() const { return FMultipleTransfer; }
  void SetMultipleTransfer(bool Value) { FMultipleTransfer = Value; }
  bool AutoClose() const { return FAutoClose; }
  void SetAutoClose(bool Value) { FAutoClose = Value; }
  bool CloseRequested() const { return FCloseRequested; }

  // Scans from the open source with Settings; the pictures come through
  // OnTransferFromStream, the end through OnDisableSource.
  void Acquire(const TScanSettings& Settings);

 private:
  friend class TTwainManager;
  // One picture (or the cancellation) on the window thread.
  void Transfer(const vn::Dib* Image, bool Cancelled);
  // A picture the device thread wrote as a BMP file.
  void TransferFile(const AnsiString& FileName);
  void Finished(TTransferResult Result, int Status, const AnsiString& Error);

  bool FMultipleTransfer = false, FAutoClose = true, FCloseRequested = false;
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

class TTWainSelectDialog : public TComponent {
  VN_CLASS(TTWainSelectDialog, TComponent)
 public:
  explicit TTWainSelectDialog(TComponent* Owner = nullptr) : TComponent(Owner) {}
  // The devices are chosen in the acquisition window: this closes any open
  // source and makes sure the library is there (ETwain when not).
  bool Execute();
};
