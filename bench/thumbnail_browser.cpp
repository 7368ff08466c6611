// A thumbnail browser filled with 2,000 generated picture files of mixed
// formats (JPEG, PNG, BMP, EMF, WMF), every thumbnail asked for as a user
// scrolling through would: cold (each made from its file and stored in the
// image cache the hosts share) and warm (each taken from that cache).
// Reports thumbnails per second and the longest stall of the window's event
// loop while they load (the goal: none above 50 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <vector>
#include <mutex>

#include "base/picture_utils.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "graphics/formats/bmp_format.h"
#include "graphics/formats/jpeg_image.h"
#include "graphics/formats/metafile_canvas.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/formats/png_image.h"
#include "graphics/image_cache.h"
#include "graphics/picture_helpers.h"
#include "platform/gdi/picture_formats_extra.h"
#include "platform/rtl/file_utils.h"
#include "platform/vcl/application.h"

namespace {

constexpr int kFiles = 2000;

vn::Dib Pattern(int w, int h, int seed) {
  vn::Dib d(w, h, 24, true);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = d.ScanLine(y);
    for (int x = 0; x < w * 3; ++x) row[x] = uint8_t((x * (seed + 3) / 7 + y * 5 + seed * 31) % 256);
  }
  return d;
}

void Save(const std::filesystem::path& p, const void* data, size_t size) {
  TFileStream f(p.string(), fmCreate);
  f.WriteBuffer(data, int(size));
}

// A placeable WMF of a few filled shapes.
std::string SmallWmf(int seed) {
  std::string s;
  auto u16 = [&](int v) { s.push_back(char(v)), s.push_back(char(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); };
  u32(0x9AC6CDD7), u16(0), u16(0), u16(0), u16(1440), u16(960), u16(1440), u32(0);
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(uint8_t(s[i]) | uint8_t(s[i + 1]) << 8);
  u16(sum);
  const size_t header = s.size();
  u16(1), u16(9), u16(0x300), u32(0), u16(2), u32(8), u16(0);
  auto rec = [&](int function, std::initializer_list<int> params) {
    u32(uint32_t(3 + params.size())), u16(function);
    for (int p : params) u16(p);
  };
  rec(0x020B, {0, 0}), rec(0x020C, {960, 1440});
  rec(0x02FC, {0, (seed * 40) & 0xFF, 0x80, 0});  // brush
  rec(0x012D, {0});
  rec(0x041B, {900, 1400, 40, 40});
  rec(0x02FC, {0, 0xFF, (seed * 7) & 0xFF, 0});
  rec(0x012D, {1});
  rec(0x0418, {800, 1200, 200, 300});
  u32(3), u16(0);
  const uint32_t words = uint32_t((s.size() - header) / 2);
  std::memcpy(&s[header + 6], &words, 4);
  return s;
}

struct Fixture {
  Fixture() {
    vn::graphics::InitializePictureFormats();
    folder = std::filesystem::temp_directory_path() / ("vn-bench-browser-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Forty originals of each format, copied under names of their own.
    std::vector<std::pair<std::string, std::string>> originals;  // extension, bytes
    for (int i = 0; i < 40; ++i) {
      const vn::Dib photo = Pattern(800, 600, i);
      const std::vector<uint8_t> jpeg = vn::graphics::EncodeJPEG(photo, 85);
      originals.emplace_back(".jpg", std::string(jpeg.begin(), jpeg.end()));
      TBitmap b;
      b.SetHandle(std::make_shared<vn::Dib>(Pattern(320, 240, i)));
      TPNGImage png;
      png.Assign(&b);
      TMemoryStream ps;
      png.SaveToStream(ps);
      originals.emplace_back(".png", std::string(static_cast<const char*>(ps.Memory()), size_t(ps.Size())));
      TMemoryStream bs;
      vn::graphics::WriteBmp(Pattern(240, 180, i), bs);
      originals.emplace_back(".bmp", std::string(static_cast<const char*>(bs.Memory()), size_t(bs.Size())));
      TMetafile m;
      m.SetWidth(300);
      m.SetHeight(200);
      {
        TMetafileCanvas c(&m, nullptr);
        c.Brush().SetColor(TColor(0x30 * (i % 5)));
        c.Ellipse(Rect(10, 10, 290, 190));
        c.Brush().SetColor(clYellow);
        c.Polygon({{20, 180}, {150, 20}, {280, 180}});
        c.Font().SetHeight(-20);
        c.TextOut(40, 80, "Label " + std::to_string(i));
      }
      TMemoryStream ms;
      m.SaveToStream(ms);
      originals.emplace_back(".emf", std::string(static_cast<const char*>(ms.Memory()), size_t(ms.Size())));
      originals.emplace_back(".wmf", SmallWmf(i));
    }
    for (int i = 0; i < kFiles; ++i) {
      const auto& [ext, bytes] = originals[size_t(i) % originals.size()];
      const std::filesystem::path p = folder / ("picture" + std::to_string(i) + ext);
      Save(p, bytes.data(), bytes.size());
      pack.FileList().Add(p.string());
    }
    cacheFile = (folder / "ImageCache.ic").string();
    // The hosts' load event: the shared image cache first, else the file
    // itself reduced to a 200 x 150 thumbnail and stored.
    pack.OnFileLoad = [this](TObject*, const AnsiString& name, TPicture* picture) {
      const size_t at = name.rfind("picture");
      if (at != AnsiString::npos) {
        const int n = std::atoi(name.c_str() + at + 7);
        if (n >= 0 && n < kFiles) loaded[size_t(n)] = true;
      }
      TImageCacheItem item;
      {
        std::lock_guard<std::mutex> hold(cacheLock);
        cache->Load(name, item);
      }
      if (item.IsValidFor(name)) {
        picture->Assign(&item.Picture());
        return;
      }
      std::unique_ptr<TGraphic> g = CreateGraphicForExtension(ExtractFileExt(name));
      g->LoadFromFile(name);
      SetJPEGDraftScale(g.get(), 200, 150);
      TBitmap thumb;
      thumb.SetPixelFormat(pf24bit);
      thumb.SetSize(200, 150);
      ShrinkGraphic(*g, thumb);
      item.ReadFileInfo(name);
      item.Picture().SetGraphic(&thumb);
      picture->SetGraphic(&thumb);
      std::lock_guard<std::mutex> hold(cacheLock);
      cache->Store(name, item);
    };
  }
  ~Fixture() {
    cache.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  void ResetCache() {
    std::lock_guard<std::mutex> hold(cacheLock);
    cache.reset();
    DeleteFile(cacheFile);
    cache = std::make_unique<TImageCacheStorage>();
    cache->Open(cacheFile, false);
  }

  std::filesystem::path folder;
  AnsiString cacheFile;
  TFileImagePack pack;
  std::unique_ptr<TImageCacheStorage> cache;
  std::mutex cacheLock;
  std::vector<std::atomic<bool>> loaded = std::vector<std::atomic<bool>>(kFiles);
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

// Asks for every thumbnail, a screenful (6 x 5 cells) every 4 ms (faster
// than the loading, so that the loading sets the pace) as scrolling would,
// and runs the window's event loop (its idle turns collect
// the thumbnails) until all are in; the longest gap between the ticks of a
// 5 ms timer is the longest stall. Answers seconds.
double LoadAll(TfrmImageBrowser& browser, std::vector<std::atomic<bool>>& loaded, double& stallMs) {
  for (auto& l : loaded) l = false;
  QElapsedTimer clock, sinceTick;
  QTimer tick, scroll;
  qint64 longest = 0;
  QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
  int asked = 0;
  TPicture thumbnail;
  TImageLoadThread& loader = browser.Loader();
  auto all = [&] { return std::all_of(loaded.begin(), loaded.end(), [](auto& l) { return bool(l); }); };
  QObject::connect(&scroll, &QTimer::timeout, [&] {
    for (int k = 0; k < 30 && asked < kFiles; ++k) browser.ImagePack->GetImage(&thumbnail, asked++);
    // Scrolling back over a thumbnail the cache let go asks for it again.
    if (asked == kFiles && loader.PendingRequests() == 0)
      for (int i = 0; i < kFiles; ++i)
        if (!loaded[size_t(i)]) loader.Request(i);
  });
  tick.start(5);
  scroll.start(4);
  clock.start();
  sinceTick.start();
  while (!(asked == kFiles && all() && loader.PendingRequests() == 0 && loader.PendingResults() == 0) &&
         clock.elapsed() < 600000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  tick.stop();
  scroll.stop();
  stallMs = double(longest);
  return double(clock.nsecsElapsed()) / 1e9;
}

void Run(benchmark::State& state, bool warm) {
  Fixture& f = TheFixture();
  f.ResetCache();
  double stall = 0, worst = 0;
  for (auto _ : state) {
    TfrmImageBrowser browser(nullptr);
    browser.SetBounds(0, 0, 800, 600);
    browser.SetImagePack(&f.pack);
    browser.SetThumbnailSize(100);
    browser.UpdateItems();
    browser.Show();
    if (warm) {
      // A first pass fills the image cache.
      LoadAll(browser, f.loaded, stall);
      f.pack.ClearCache();
      browser.ImagePack->ClearCache();
    } else {
      f.ResetCache();
    }
    const double seconds = LoadAll(browser, f.loaded, stall);
    worst = std::max(worst, stall);
    state.SetIterationTime(seconds);
  }
  state.counters["thumbnails/s"] = benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["longest stall ms"] = worst;
}

void BM_BrowserCold(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_BrowserCold)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

void BM_BrowserWarm(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_BrowserWarm)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  vn::vcl::EnsureQtApplication();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
