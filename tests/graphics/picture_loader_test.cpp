#include "graphics/picture_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <type_traits>

#include "base/picture_utils.h"
#include "picture_test_data.h"
#include "platform/vcl/application.h"

namespace {

vn::test::InitPictureFormats init;

// A pack whose pictures are Index + 1 pixels wide. Loading index 0 waits
// until the gate opens; index 7 fails. Every load is logged in order.
class GatedPack {
 public:
  GatedPack() {
    pack.OnGetCount = [](TObject*, int& n) { n = 100000; };
    pack.OnGetImage = [this](TObject*, TPictureEx* p, int index) {
      std::unique_lock<std::mutex> hold(lock);
      if (index == 0) {
        inGate = true;
        changed.notify_all();
        changed.wait(hold, [this] { return open; });
      }
      loads.push_back(index);
      changed.notify_all();
      if (index == 7) throw EInvalidGraphic("broken");
      hold.unlock();
      p->GetSafetyBitmap().SetSize(index + 1, 1);
    };
  }
  void WaitInGate() {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [this] { return inGate; });
  }
  void Open() {
    std::lock_guard<std::mutex> hold(lock);
    open = true;
    changed.notify_all();
  }
  // Guards against a hang only; the count is what is checked.
  bool WaitForLoads(size_t n) {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::seconds(60), [&] { return loads.size() >= n; });
  }
  std::vector<int> Loads() {
    std::lock_guard<std::mutex> hold(lock);
    return loads;
  }

  TCustomImagePack pack;
  std::mutex lock;
  std::condition_variable changed;
  bool inGate = false, open = false;
  std::vector<int> loads;
};

// Collects n results (or fewer when no more arrive), in the order they come.
std::vector<int> Collect(TImageLoadThread& loader, size_t n) {
  std::vector<int> got;
  TPictureEx picture;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (got.size() < n && std::chrono::steady_clock::now() < end) {
    const int index = loader.GetResult(picture);
    if (index < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    EXPECT_EQ(picture.Width(), index + 1);
    got.push_back(index);
  }
  return got;
}

TEST(PictureLoader, NewestRequestFirstOldestResultFirst) {
  GatedPack gated;
  TImageLoadThread loader;
  loader.SetPack(&gated.pack);
  loader.Request(0);
  gated.WaitInGate();
  for (int i : {1, 2, 2, 7, 3}) loader.Request(i);
  EXPECT_EQ(loader.PendingRequests(), 4);  // 2 is queued once
  gated.Open();
  EXPECT_EQ(Collect(loader, 4), (std::vector<int>{0, 3, 2, 1}));  // 7 failed: no result
  EXPECT_EQ(gated.Loads(), (std::vector<int>{0, 3, 7, 2, 1}));
  EXPECT_EQ(gated.pack.CachedCount(), 0);  // the pack's own cache is left alone
  TPictureEx none;
  EXPECT_EQ(loader.GetResult(none), -1);
  loader.Stop();
  EXPECT_TRUE(loader.Done());
}

TEST(PictureLoader, FiveHundredRequestsServedNewestFirstWithoutLoss) {
  GatedPack gated;
  TImageLoadThread loader;
  loader.SetPack(&gated.pack);
  // Held at the first load, the other requests wait together.
  loader.Request(0);
  gated.WaitInGate();
  for (int i = 1; i < 500; ++i) {
    if (i == 7) continue;
    loader.Request(i);
    if (i % 3 == 0) loader.Request(i - 1);  // already waiting
  }
  gated.Open();
  std::vector<int> expected{0};
  for (int i = 499; i >= 1; --i)
    if (i != 7) expected.push_back(i);
  EXPECT_EQ(Collect(loader, expected.size()), expected);
  EXPECT_EQ(gated.Loads(), expected);

  // Requests arriving in bursts while the worker runs and pauses itself:
  // none is lost, though nobody collects until all are loaded.
  std::mt19937 random(11);
  for (int i = 1000; i < 1500;) {
    const int burst = 1 + int(random() % 20);
    for (int k = 0; k < burst && i < 1500; ++k) loader.Request(i++);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
  }
  ASSERT_TRUE(gated.WaitForLoads(expected.size() + 500));
  std::vector<int> got = Collect(loader, 500);
  std::sort(got.begin(), got.end());
  ASSERT_EQ(got.size(), 500u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(got[size_t(i)], 1000 + i);
}

TEST(PictureLoader, GetResultWakesAPausedWorkerWithRequests) {
  GatedPack gated;
  TImageLoadThread loader;
  EXPECT_TRUE(loader.Suspended());  // created paused
  loader.SetPack(&gated.pack);
  loader.Request(0);
  gated.WaitInGate();
  loader.Request(1);
  loader.Suspend();
  gated.Open();
  while (loader.PendingResults() == 0) std::this_thread::yield();
  // The worker stays paused with request 1 waiting ...
  EXPECT_TRUE(loader.Suspended());
  EXPECT_EQ(loader.PendingRequests(), 1);
  TPictureEx picture;
  EXPECT_EQ(loader.GetResult(picture), 0);
  EXPECT_TRUE(loader.Suspended());
  // ... until a collection finds no result and wakes it.
  EXPECT_EQ(loader.GetResult(picture), -1);
  EXPECT_EQ(Collect(loader, 1), (std::vector<int>{1}));
}

TEST(PictureLoader, ClearRequestsWaitsForTheLoadInHandAndDropsItsResult) {
  GatedPack gated;
  TImageLoadThread loader;
  loader.SetPack(&gated.pack);
  loader.Request(0);
  gated.WaitInGate();
  loader.Request(1);
  loader.Request(2);
  std::atomic<bool> cleared{false};
  std::vector<int> loadsWhenCleared;
  std::thread clearing([&] {
    loader.ClearRequests();
    loadsWhenCleared = gated.Loads();
    cleared = true;
  });
  while (loader.PendingRequests() > 0) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(cleared.load());  // still loading picture 0
  gated.Open();
  clearing.join();
  EXPECT_EQ(loadsWhenCleared, (std::vector<int>{0}));
  TPictureEx picture;
  EXPECT_EQ(loader.GetResult(picture), -1);
  EXPECT_EQ(gated.Loads(), (std::vector<int>{0}));

  // A new pack drops what was asked of the old one.
  GatedPack other;
  other.Open();
  loader.Request(5);
  loader.SetPack(&other.pack);
  EXPECT_EQ(loader.PendingRequests(), 0);
  loader.Request(6);
  EXPECT_EQ(Collect(loader, 1), (std::vector<int>{6}));
}

TEST(PictureLoader, StopEndsAWorkerThatNeverRan) {
  TImageLoadThread idle;
  idle.Request(3);  // no pack: nothing is loaded
  idle.Stop();
  EXPECT_TRUE(idle.Done());
  TImageLoadThread dropped;  // freed without Stop
  dropped.Request(1);
}

// A pack that is no cached pack and whose every picture fails.
class BrokenPack : public TImagePack {
 public:
  int GetCount() override { return 1000; }
  void GetImageRect(int, TRect& Rect) override { Rect = TRect{}; }
  void GetImage(TPicture*, int) override { throw EInvalidGraphic("broken"); }
};

// The worker hands out copies of the shared error picture while the
// interface thread shows it as the browsers do, made transparent and drawn.
// Nobody can change the shared picture itself (its mask included).
static_assert(std::is_const_v<std::remove_reference_t<decltype(GetImageErrorPicture())>>);

TEST(PictureLoader, FailedLoadsCopyTheSharedErrorPictureSafely) {
  BrokenPack pack;
  TImageLoadThread loader;
  loader.SetPack(&pack);
  constexpr int kCount = 300;
  for (int i = 0; i < kCount; ++i) loader.Request(i);
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(64, 32);
  TPictureEx picture;
  int results = 0, turns = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (results < kCount && std::chrono::steady_clock::now() < end) {
    TPictureEx shown;
    shown.Assign(&GetImageErrorPicture());
    SetPictureTransparent(&shown, clWhite, ++turns % 2 == 0);
    shown.GetSafetyBitmap().UpdateMask();
    target.Canvas().Draw(0, 0, shown.Graphic());
    if (loader.GetResult(picture) >= 0) {
      ++results;
      EXPECT_EQ(picture.Width(), GetImageErrorPicture().Width());
    }
  }
  EXPECT_EQ(results, kCount);
  loader.Stop();
}

TEST(ExFileInfo, OneRecordPerExtensionWhateverItsCase) {
  vn::vcl::EnsureQtApplication();
  TExFileInfo info;
  vn::shell::SHFILEINFOA bmp, upper, jpeg, none, again;
  info.GetFileInfo("/x/a.bmp", bmp);
  info.GetFileInfo("/y/B.BMP", upper);
  EXPECT_EQ(info.Count(), 1);
  EXPECT_STRNE(bmp.szTypeName, "");
  EXPECT_STREQ(upper.szTypeName, bmp.szTypeName);
  EXPECT_EQ(upper.iIcon, bmp.iIcon);
  info.GetFileInfo("c.jpg", jpeg);
  info.GetFileInfo("/z/README", none);
  info.GetFileInfo("/w/LICENSE", again);  // no extension: the same (empty) key
  EXPECT_EQ(info.Count(), 3);
  EXPECT_STRNE(jpeg.szTypeName, bmp.szTypeName);
  EXPECT_NE(jpeg.iIcon, bmp.iIcon);
  EXPECT_STREQ(again.szTypeName, none.szTypeName);

  int kind = 0;
  vn::shell::SystemImageList* list = nullptr;
  info.AttachSmallImageList([&](int k, vn::shell::SystemImageList& l) {
    kind = k;
    list = &l;
  });
  EXPECT_EQ(kind, vn::shell::LVSIL_SMALL);
  ASSERT_NE(list, nullptr);
  const vn::Dib icon = list->Icon(jpeg.iIcon, 16);
  EXPECT_EQ(icon.Width(), 16);
  EXPECT_EQ(icon.Height(), 16);
  EXPECT_TRUE(list->Icon(list->Count(), 16).Empty());
  vn::shell::SHFILEINFOA small;
  EXPECT_EQ(vn::shell::SHGetFileInfo("a.bmp", 0, small, 100, vn::shell::SHGFI_TYPENAME), 0u);  // wrong record size
}

}  // namespace
