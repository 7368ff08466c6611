/*
 * Loads pictures on a worker thread and caches file-type records by extension. Request queues an
 * entry, Execute takes it and Load fills its picture without holding a lock, then GetResult hands
 * it to the collecting thread. FRequestLock guards the requests, the pack, the flags and the
 * callback, FResultLock the results; no method holds both at once, so their order cannot deadlock.
 */
#include "graphics/picture_loader.h"

#include <algorithm>

#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"

// The thread starts at once, which works because FThread is the last member declared: the locks
// and flags already exist.
TImageLoadThread::TImageLoadThread() : FThread([this] { Execute(); }) {}

TImageLoadThread::~TImageLoadThread() { Stop(); }

TImagePack* TImageLoadThread::Pack() const {
  std::lock_guard<std::mutex> hold(FRequestLock);
  return FPack;
}

void TImageLoadThread::SetPack(TImagePack* Value) {
  if (Value == Pack()) return;
  // Indices of the former pack mean nothing in the new one.
  ClearRequests();
  std::lock_guard<std::mutex> hold(FRequestLock);
  FPack = Value;
}

// Duplicates are sought among waiting entries alone, so an index being loaded or not yet collected
// is queued again. A duplicate still lifts the pause.
void TImageLoadThread::Request(int Index) {
  {
    std::lock_guard<std::mutex> hold(FRequestLock);
    const bool waiting =
        std::any_of(FRequests.begin(), FRequests.end(), [Index](const Entry& e) { return e.Index == Index; });
    if (!waiting) FRequests.push_back(Entry{std::make_unique<TPictureEx>(), Index});
    FSuspended = false;
  }
  FWake.notify_one();
}

int TImageLoadThread::GetResult(TPictureEx& Picture) {
  Entry taken;
  {
    std::lock_guard<std::mutex> hold(FResultLock);
    if (!FResults.empty()) {
      taken = std::move(FResults.front());
      FResults.pop_front();
    }
  }
  // The picture is assigned after the lock is released, so the worker can add results meanwhile.
  if (taken.Picture) {
    Picture.Assign(taken.Picture.get());
    return taken.Index;
  }
  bool wake = false;
  {
    std::lock_guard<std::mutex> hold(FRequestLock);
    if (!FRequests.empty() && FSuspended) {
      FSuspended = false;
      wake = true;
    }
  }
  if (wake) FWake.notify_one();
  return -1;
}

void TImageLoadThread::ClearRequests() {
  std::vector<Entry> dropped;
  {
    std::unique_lock<std::mutex> hold(FRequestLock);
    dropped.swap(FRequests);
    // The wait releases the lock so that the worker can finish and clear FLoading. Results are
    // dropped afterwards, since the picture in hand may still add one. FLoading also covers the
    // callback, so calling this from the callback would wait forever.
    FIdle.wait(hold, [this] { return !FLoading; });
  }
  std::deque<Entry> results;
  std::lock_guard<std::mutex> hold(FResultLock);
  results.swap(FResults);
}

void TImageLoadThread::Stop() {
  {
    std::lock_guard<std::mutex> hold(FRequestLock);
    // Tested before the queue in Execute, so requests still waiting are not loaded. A second call
    // finds nothing to join.
    FTerminated = true;
    FSuspended = false;
  }
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
}

void TImageLoadThread::SetOnLoaded(std::function<void()> Value) {
  std::lock_guard<std::mutex> hold(FRequestLock);
  FOnLoaded = std::move(Value);
}

void TImageLoadThread::Suspend() {
  std::lock_guard<std::mutex> hold(FRequestLock);
  FSuspended = true;
}

void TImageLoadThread::Resume() {
  {
    std::lock_guard<std::mutex> hold(FRequestLock);
    FSuspended = false;
  }
  FWake.notify_one();
}

bool TImageLoadThread::Suspended() const {
  std::lock_guard<std::mutex> hold(FRequestLock);
  return FSuspended;
}

int TImageLoadThread::PendingRequests() const {
  std::lock_guard<std::mutex> hold(FRequestLock);
  return int(FRequests.size());
}

int TImageLoadThread::PendingResults() const {
  std::lock_guard<std::mutex> hold(FResultLock);
  return int(FResults.size());
}

void TImageLoadThread::Execute() {
  std::unique_lock<std::mutex> hold(FRequestLock);
  for (;;) {
    while (!FTerminated && (FSuspended || !FPack || FRequests.empty())) {
      // Nothing to take: the worker pauses itself. Request and resumption
      // change the flag under the same lock, so no wake-up is lost.
      if (!FPack || FRequests.empty()) FSuspended = true;
      FWake.wait(hold);
    }
    if (FTerminated) break;
    // Taken from the back: requests 3, 7, 5 made while paused load as 5, 7, 3.
    Entry entry = std::move(FRequests.back());
    FRequests.pop_back();
    TImagePack* pack = FPack;
    const std::function<void()> loaded = FOnLoaded;
    FLoading = true;
    hold.unlock();
    Load(pack, entry);
    if (loaded) loaded();
    hold.lock();
    FLoading = false;
    FIdle.notify_all();
  }
  hold.unlock();
  FDone.store(true);
}

// An exception must not leave the thread function, which would end the program. A failed index
// gives no result, so the collector cannot count on one per request.
void TImageLoadThread::Load(TImagePack* Pack, Entry& Entry) {
  try {
    // A cached pack's cache belongs to the user-interface thread.
    if (auto* cached = dynamic_cast<TCachedImagePack*>(Pack))
      cached->LoadImage(Entry.Picture.get(), Entry.Index);
    else
      Pack->GetImageSafe(Entry.Picture.get(), Entry.Index);
  } catch (...) {
    return;  // no thumbnail for this one
  }
  std::lock_guard<std::mutex> hold(FResultLock);
  FResults.push_back(std::move(Entry));
}

// ---- TExFileInfo ----

void TExFileInfo::AttachSmallImageList(const vn::shell::TImageListReceiver& ListView) {
  vn::shell::SHFILEINFOA info;
  vn::shell::SHGetFileInfo(".", 0, info, sizeof info, vn::shell::SHGFI_SYSICONINDEX | vn::shell::SHGFI_SMALLICON);
  if (ListView) ListView(vn::shell::LVSIL_SMALL, vn::shell::SystemSmallImages());
}

void TExFileInfo::GetFileInfo(const AnsiString& FileName, vn::shell::SHFILEINFOA& Info) {
  const AnsiString key = UpperCase(ExtractFileExt(FileName));
  auto it = std::find(FKeys.begin(), FKeys.end(), key);
  if (it != FKeys.end()) {
    Info = FRecords[size_t(it - FKeys.begin())];
    return;
  }
  vn::shell::SHGetFileInfo(FileName, 0, Info, sizeof Info,
                           vn::shell::SHGFI_SYSICONINDEX | vn::shell::SHGFI_TYPENAME);
  FRecords.push_back(Info);
  FKeys.push_back(key);
}
