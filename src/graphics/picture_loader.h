#pragma once
// The loader of a picture browser: a worker thread that loads the pictures
// of an image pack by index, newest request first, and leaves them in a
// result list that the browser collects on its own thread, oldest first.
// And the browser's cache of file-type names and icons.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "graphics/image_packs.h"
#include "platform/shell/file_types.h"

class TImageLoadThread : public TObject {
 public:
  // The worker starts paused.
  TImageLoadThread();
  // Stops the worker first when Stop was not called.
  ~TImageLoadThread() override;
  TImageLoadThread(const TImageLoadThread&) = delete;
  TImageLoadThread& operator=(const TImageLoadThread&) = delete;

  // The pack the requests refer to (not owned). Changing it drops the
  // requests and results of the former pack, waiting for a load in hand.
  TImagePack* Pack() const;
  void SetPack(TImagePack* Value);

  // Queues Index unless it is already waiting, and wakes the worker.
  void Request(int Index);
  // The oldest result: Picture takes its picture, the result is its index;
  // -1 when there is none (a paused worker with waiting requests is woken).
  int GetResult(TPictureEx& Picture);
  // Drops every request, waits until the worker has no picture in hand,
  // then drops every result.
  void ClearRequests();
  // Ends the worker and waits for it.
  void Stop();
  // The worker pauses after the picture in hand; Resume (or a request) wakes it.
  void Suspend();
  void Resume();

  // Called on the worker after each load (with or without a result), so
  // that the collecting thread need not poll; set before any request.
  void SetOnLoaded(std::function<void()> Value);

  bool Suspended() const;
  bool Done() const { return FDone.load(); }
  int PendingRequests() const;
  int PendingResults() const;

 private:
  struct Entry {
    std::unique_ptr<TPictureEx> Picture;
    int Index = -1;
  };
  void Execute();
  void Load(TImagePack* Pack, Entry& Entry);

  mutable std::mutex FRequestLock;
  std::condition_variable FWake;  // requests, resumption or termination
  std::condition_variable FIdle;  // the worker has put its picture down
  std::vector<Entry> FRequests;
  TImagePack* FPack = nullptr;
  bool FSuspended = true;
  bool FTerminated = false;
  bool FLoading = false;
  std::function<void()> FOnLoaded;

  mutable std::mutex FResultLock;
  std::deque<Entry> FResults;

  std::atomic<bool> FDone{false};
  std::thread FThread;
};

// The desktop's type name and icon of files, asked once per extension.
class TExFileInfo : public TObject {
 public:
  // Hands the shared small icons to a list view.
  void AttachSmallImageList(const vn::shell::TImageListReceiver& ListView);
  // The record of FileName's extension (upper-cased, with the dot; empty
  // without one), asked of the desktop the first time.
  void GetFileInfo(const AnsiString& FileName, vn::shell::SHFILEINFOA& Info);
  int Count() const { return int(FRecords.size()); }

 private:
  std::vector<vn::shell::SHFILEINFOA> FRecords;
  std::vector<AnsiString> FKeys;
};
