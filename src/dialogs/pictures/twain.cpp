#include "dialogs/pictures/twain.h"

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

#include "base/path_utils.h"
#include "graphics/formats/bmp_format.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mbcs.h"
#include "platform/vcl/application.h"

using vn::devices::SaneDevice;
using vn::devices::SaneDeviceInfo;
using vn::devices::SaneOptions;

// ---- the floating-point guard ----

T8087ExceptionDisabler::T8087ExceptionDisabler() {
  std::fegetenv(&FSaved);
  std::feclearexcept(FE_ALL_EXCEPT);
}

T8087ExceptionDisabler::~T8087ExceptionDisabler() { std::fesetenv(&FSaved); }

TTransferResult TransferResultOf(SANE_Status Status) {
  switch (Status) {
    case SANE_STATUS_GOOD:
    case SANE_STATUS_EOF: return trDone;
    case SANE_STATUS_CANCELLED: return trCancelled;
    case SANE_STATUS_NO_DOCS: return trNoMoreImages;
    default: return trFailed;
  }
}

AnsiString TwainErrorMessage(int Status) { return Format("TWAIN ERROR : %d", Status); }

// ---- the device thread ----

class TTwainManager::TWorker {
 public:
  TWorker() : FThread([this] { Run(); }) {}
  ~TWorker() {
    {
      std::lock_guard<std::mutex> hold(FLock);
      FStop = true;
    }
    FWake.notify_all();
    FThread.join();
  }
  void Post(std::function<void()> Job) {
    {
      std::lock_guard<std::mutex> hold(FLock);
      FJobs.push_back(std::move(Job));
    }
    FWake.notify_all();
  }
  void WaitIdle() {
    std::unique_lock<std::mutex> hold(FLock);
    FIdle.wait(hold, [this] { return FJobs.empty() && !FBusy; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> hold(FLock);
    for (;;) {
      FWake.wait(hold, [this] { return FStop || !FJobs.empty(); });
      // Jobs still queued at the end still run: they close the device.
      if (FJobs.empty()) return;
      std::function<void()> job = std::move(FJobs.front());
      FJobs.pop_front();
      FBusy = true;
      hold.unlock();
      try {
        job();
      } catch (...) {
        // A job reports its own failures; nothing may end the thread.
      }
      hold.lock();
      FBusy = false;
      FIdle.notify_all();
    }
  }
  std::mutex FLock;
  std::condition_variable FWake, FIdle;
  std::deque<std::function<void()>> FJobs;
  bool FStop = false, FBusy = false;
  std::thread FThread;
};

namespace {

// Runs Fn on the window thread, unless Guard is gone by then.
void ToWindowThread(std::weak_ptr<void> Guard, std::function<void()> Fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [Guard = std::move(Guard), Fn = std::move(Fn)] {
        if (Guard.expired()) return;
        try {
          Fn();
        } catch (...) {
          Application->HandleCurrentException();
        }
      },
      Qt::QueuedConnection);
}

}  // namespace

// At most one progress report per interval reaches the window.
class TTwainManager::TProgressThrottle {
 public:
  bool Due() {
    const auto now = std::chrono::steady_clock::now();
    if (now - FLast < std::chrono::milliseconds(50)) return false;
    FLast = now;
    return true;
  }

 private:
  std::chrono::steady_clock::time_point FLast{};
};

// ---- the manager ----

TTwainManager::TTwainManager(std::string LibraryName, bool KeepAtExit)
    : FLibrary(std::make_unique<vn::devices::SaneLibrary>(std::move(LibraryName))),
      FWorker(std::make_unique<TWorker>()) {
  FLibrary->SetKeepAtExit(KeepAtExit);
}

TTwainManager::~TTwainManager() {
  FAlive.reset();
  FFPUGuard.reset();
  Post([this] {
    std::lock_guard<std::mutex> hold(FReadLock);
    FDevice.reset();
  });
  // The thread ends after the device is closed; the library goes last.
  FWorker.reset();
  FLibrary.reset();
}

void TTwainManager::Post(std::function<void()> Job) { FWorker->Post(std::move(Job)); }

void TTwainManager::WaitIdle() { FWorker->WaitIdle(); }

void TTwainManager::SetProductName(const AnsiString& Value) {
  if (FProductNameSet) throw ETwain("Product Name is already setting.");
  FProductNameSet = true;
  // 33 bytes at most, never half a double-byte character.
  std::size_t n = 0;
  while (n < Value.size() && n + vn::SjisCharLen(Value, n) <= 33) n += vn::SjisCharLen(Value, n);
  FProductName = Value.substr(0, n);
}

void TTwainManager::LoadSourceManager() {
  if (!FProductNameSet) SetProductName(Application->Title());
  if (FLibrary->Loaded()) return;
  if (!FLibrary->Load()) throw ETwain("TWAINドライバが見つかりません"_sj);
}

void TTwainManager::ListDevices(std::weak_ptr<void> Guard,
                                std::function<void(const std::vector<SaneDeviceInfo>&, int)> Done) {
  LoadSourceManager();
  Post([this, Guard = std::move(Guard), Done = std::move(Done)] {
    auto devices = std::make_shared<std::vector<SaneDeviceInfo>>();
    SANE_Status st = FLibrary->Init();
    if (st == SANE_STATUS_GOOD) st = vn::devices::ListSaneDevices(*FLibrary, *devices);
    ToWindowThread(Guard, [devices, st, Done] { Done(*devices, st); });
  });
}

void TTwainManager::OpenSource(const std::string& Name, std::weak_ptr<void> Guard,
                               std::function<void(const SaneOptions&, int)> Done) {
  LoadSourceManager();
  if (FSourceName != Name) CloseSource();
  FSourceName = Name;
  std::weak_ptr<void> alive = FAlive;
  Post([this, Name, alive, Guard = std::move(Guard), Done = std::move(Done)] {
    SANE_Status st = FLibrary->Init();
    if (st == SANE_STATUS_GOOD && !FDevice) {
      std::unique_ptr<SaneDevice> device;
      st = SaneDevice::Open(*FLibrary, Name, device);
      std::lock_guard<std::mutex> hold(FReadLock);
      FDevice = std::move(device);
    }
    auto options = std::make_shared<SaneOptions>();
    if (st == SANE_STATUS_GOOD) *options = FDevice->Options();
    ToWindowThread(alive, [this, Name, st] {
      if (FSourceName == Name) FSourceOpen = st == SANE_STATUS_GOOD;
    });
    ToWindowThread(Guard, [options, st, Done] { Done(*options, st); });
  });
}

void TTwainManager::CloseSource() {
  if (FInCall && FActive) {
    // The scan ends first; its end closes the source.
    FActive->FCloseRequested = true;
    CancelReading();
    return;
  }
  DisableSource();
  if (FInCall) CancelReading();
  FSourceOpen = false;
  FSourceName.clear();
  Post([this] {
    std::lock_guard<std::mutex> hold(FReadLock);
    FDevice.reset();
  });
}

void TTwainManager::EnableSource() {
  if (FSourceEnabled || FSourceName.empty()) return;
  FSourceEnabled = true;
  FFPUGuard = std::make_unique<T8087ExceptionDisabler>();
}

void TTwainManager::DisableSource() {
  if (!FSourceEnabled) return;
  FSourceEnabled = false;
  FFPUGuard.reset();
  if (FActive && FActive->OnDisableSource) FActive->OnDisableSource(FActive);
}

void TTwainManager::CancelReading() {
  std::lock_guard<std::mutex> hold(FReadLock);
  // Before the device thread reached the reading, the reading never starts.
  FCancelPending = true;
  if (FReading) FReading->Cancel();
}

void TTwainManager::ApplySettings(SaneDevice& Device, const TScanSettings& S) {
  if (!S.Mode.empty()) Device.SetString(SANE_NAME_SCAN_MODE, S.Mode);
  if (!S.Source.empty()) Device.SetString(SANE_NAME_SCAN_SOURCE, S.Source);
  for (const auto& [name, value] : S.Options) Device.SetText(name.c_str(), value);
  Device.SetBool(SANE_NAME_PREVIEW, S.Preview);
  // Every scan sets its resolution: a device keeps the last one otherwise,
  // a preview's too.
  const SaneOptions o = Device.Options();
  if (o.Resolution.Present) Device.SetNumber(SANE_NAME_SCAN_RESOLUTION, o.Resolution.Nearest(S.Resolution));
  if (S.HasArea) {
    // The far corner first moves out of the way of a near corner that grows.
    Device.SetNumber(SANE_NAME_SCAN_BR_X, S.Right);
    Device.SetNumber(SANE_NAME_SCAN_BR_Y, S.Bottom);
    Device.SetNumber(SANE_NAME_SCAN_TL_X, S.Left);
    Device.SetNumber(SANE_NAME_SCAN_TL_Y, S.Top);
  }
}

void TTwainManager::Preview(const TScanSettings& Settings, std::weak_ptr<void> Guard,
                            std::function<void(const vn::Dib*, int, const AnsiString&)> Done,
                            TScanProgress Progress) {
  FInCall = true;
  std::weak_ptr<void> alive = FAlive;
  {
    std::lock_guard<std::mutex> hold(FReadLock);
    FCancelPending = false;
  }
  Post([this, Settings, alive, Guard = std::move(Guard), Done = std::move(Done), Progress = std::move(Progress)] {
    auto image = std::make_shared<vn::Dib>();
    SANE_Status st = SANE_STATUS_INVAL;
    AnsiString error;
    if (FDevice) {
      ApplySettings(*FDevice, Settings);
      TProgressThrottle throttle;
      st = ReadOne(*image, error, throttle, Guard, Progress);
      FDevice->Reset();
    }
    ToWindowThread(alive, [this] { FInCall = false; });
    ToWindowThread(Guard, [image, st, error, Done] {
      Done(st == SANE_STATUS_GOOD && error.empty() ? image.get() : nullptr, st, error);
    });
  });
}

SANE_Status TTwainManager::ReadOne(vn::Dib& Image, AnsiString& Error, TProgressThrottle& Throttle,
                                   const std::weak_ptr<void>& Guard, const TScanProgress& Progress) {
  {
    std::lock_guard<std::mutex> hold(FReadLock);
    if (FCancelPending) return SANE_STATUS_CANCELLED;
    FReading = FDevice.get();
  }
  SANE_Status st = SANE_STATUS_INVAL;
  try {
    st = FDevice->ReadImage(Image, [&](int64_t done, int64_t total) {
      if (Progress && Throttle.Due()) ToWindowThread(Guard, [Progress, done, total] { Progress(done, total); });
    });
  } catch (const Exception& e) {
    Error = e.Message();
    st = SANE_STATUS_INVAL;
  }
  std::lock_guard<std::mutex> hold(FReadLock);
  FReading = nullptr;
  return st;
}

struct TTwainManager::TPage {
  vn::Dib Image;
};

void TTwainManager::RunScan(const TScanSettings& Settings, bool Multiple) {
  TTwain* target = FActive;
  std::weak_ptr<void> guard = target->FAlive;
  std::weak_ptr<void> alive = FAlive;
  FInCall = true;
  TScanProgress progress = target->OnProgress;
  {
    std::lock_guard<std::mutex> hold(FReadLock);
    FCancelPending = false;
  }
  Post([this, Settings, Multiple, target, guard, alive, progress] {
    SANE_Status st = SANE_STATUS_INVAL;
    AnsiString error;
    if (FDevice) {
      ApplySettings(*FDevice, Settings);
      TProgressThrottle throttle;
      for (;;) {
        auto page = std::make_shared<TPage>();
        st = ReadOne(page->Image, error, throttle, guard, progress);
        if (st != SANE_STATUS_GOOD) break;
        // The file is written here, so that the window only reads it.
        AnsiString file;
        try {
          file = CreateTempFileName("mtf");
          TFileStream out(file, fmCreate);
          vn::graphics::WriteBmp(page->Image, out);
        } catch (const Exception& e) {
          if (!file.empty()) DeleteFile(file);
          error = e.Message();
          st = SANE_STATUS_IO_ERROR;
          break;
        }
        ToWindowThread(alive, [target, guard, file] {
          // The file goes also when its window went meanwhile.
          struct TRemove {
            AnsiString Name;
            ~TRemove() { DeleteFile(Name); }
          } remove{file};
          if (!guard.expired()) target->TransferFile(file);
        });
        // Without multiple transfers the pages a feeder still holds are reset.
        if (!Multiple) break;
      }
      FDevice->Reset();
    }
    ToWindowThread(alive, [this] { FInCall = false; });
    ToWindowThread(guard, [target, st, error] {
      target->Finished(error.empty() ? TransferResultOf(st) : trFailed, int(st), error);
    });
  });
}

TTwainManager& TwainManager() {
  // The program's manager goes at exit, after the window system.
  static TTwainManager manager("libsane.so.1", true);
  return manager;
}

// ---- the component ----

VN_PUBLISHED(TTwain) {}
VN_PUBLISHED(TTWainSelectDialog) {}

TTwain::TTwain(TComponent* Owner) : TComponent(Owner) {}

TTwain::~TTwain() {
  TTwainManager& m = TwainManager();
  if (m.ActiveComponent() == this) {
    // A window closed during a scan: the scan stops and the source closes.
    m.SetActiveComponent(nullptr);
    if (m.InCall()) m.CloseSource();
  }
}

void TTwain::Acquire(const TScanSettings& Settings) {
  TTwainManager& m = TwainManager();
  m.SetActiveComponent(this);
  FCloseRequested = false;
  m.EnableSource();
  if (!m.SourceEnabled()) {
    if (OnDisableSource) OnDisableSource(this);
    return;
  }
  m.RunScan(Settings, FMultipleTransfer);
}

void TTwain::Transfer(const vn::Dib* Image, bool Cancelled) {
  if (Cancelled) {
    if (OnTransferFromStream) OnTransferFromStream(this, nullptr, true);
    return;
  }
  if (FCloseRequested || !Image) return;
  const AnsiString name = CreateTempFileName("mtf");
  try {
    {
      TFileStream out(name, fmCreate);
      vn::graphics::WriteBmp(*Image, out);
    }
    TransferFile(name);
  } catch (...) {
    DeleteFile(name);
    throw;
  }
  DeleteFile(name);
}

void TTwain::TransferFile(const AnsiString& FileName) {
  if (FCloseRequested) return;
  TFileStream stream(FileName, fmOpenRead);
  if (OnTransferFromStream) OnTransferFromStream(this, &stream, false);
}

void TTwain::Finished(TTransferResult Result, int Status, const AnsiString& Error) {
  TTwainManager& m = TwainManager();
  if (Result == trCancelled && !FCloseRequested) Transfer(nullptr, true);
  if (FCloseRequested) {
    m.CloseSource();
    return;
  }
  if (Result == trFailed) {
    m.CloseSource();
    throw ETwain(Error.empty() ? TwainErrorMessage(Status) : Error);
  }
  if (FAutoClose) m.CloseSource();
}

bool TTWainSelectDialog::Execute() {
  TTwainManager& m = TwainManager();
  if (m.SourceOpen() && !m.InCall()) m.CloseSource();
  m.LoadSourceManager();
  return true;
}
