// Thumbnails of 200 generated 1024 x 768 JPEG files loaded through the
// picture loader thread: cold (each made from its file and put into the
// image cache) and warm (each taken from the cache). Reports thumbnails per
// second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "base/picture_utils.h"
#include "graphics/image_cache.h"
#include "graphics/formats/jpeg_image.h"
#include "graphics/picture_loader.h"
#include "graphics/formats/picture_registry.h"
#include "platform/rtl/file_utils.h"

namespace {

constexpr int kFiles = 200;

struct Fixture {
  Fixture() {
    vn::graphics::InitializePictureFormats();
    folder = std::filesystem::temp_directory_path() / ("vn-bench-loader-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kFiles; ++i) {
      vn::Dib d(1024, 768, 24, true);
      for (int y = 0; y < 768; ++y) {
        uint8_t* row = d.ScanLine(y);
        for (int x = 0; x < 1024 * 3; ++x) row[x] = uint8_t((x * (i + 3) / 7 + y * 5 + i * 31) % 256);
      }
      const std::vector<uint8_t> jpeg = vn::graphics::EncodeJPEG(d, 85);
      const AnsiString name = (folder / ("photo" + std::to_string(i) + ".jpg")).string();
      TFileStream f(name, fmCreate);
      f.WriteBuffer(jpeg.data(), int(jpeg.size()));
      pack.FileList().Add(name);
    }
    cacheFile = (folder / "ImageCache.ic").string();
    // Thumbnails go through the cache under one lock, as the browsers share it.
    pack.OnFileLoad = [this](TObject*, const AnsiString& name, TPicture* picture) {
      TImageCacheItem item;
      {
        std::lock_guard<std::mutex> hold(cacheLock);
        cache->Load(name, item);
      }
      if (item.IsValidFor(name)) {
        picture->Assign(&item.Picture());
        return;
      }
      TJPEGImage jpeg;
      jpeg.LoadFromFile(name);
      jpeg.SetScale(jsQuarter);
      TBitmap thumb;
      thumb.SetPixelFormat(pf24bit);
      thumb.SetSize(200, 150);
      ShrinkGraphic(jpeg, thumb);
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
  // Posts every picture and collects every result.
  void LoadAll(TImageLoadThread& loader) {
    for (int i = 0; i < kFiles; ++i) loader.Request(i);
    TPictureEx picture;
    for (int got = 0; got < kFiles;) {
      if (loader.GetResult(picture) >= 0)
        ++got;
      else
        std::this_thread::yield();
    }
  }

  std::filesystem::path folder;
  AnsiString cacheFile;
  TFileImagePack pack;
  std::unique_ptr<TImageCacheStorage> cache;
  std::mutex cacheLock;
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

void BM_LoaderCold(benchmark::State& state) {
  Fixture& f = TheFixture();
  TImageLoadThread loader;
  loader.SetPack(&f.pack);
  for (auto _ : state) {
    state.PauseTiming();
    f.ResetCache();
    state.ResumeTiming();
    f.LoadAll(loader);
  }
  loader.Stop();
  state.counters["thumbnails/s"] = benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoaderCold)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LoaderWarm(benchmark::State& state) {
  Fixture& f = TheFixture();
  TImageLoadThread loader;
  loader.SetPack(&f.pack);
  f.ResetCache();
  f.LoadAll(loader);  // fills the cache
  for (auto _ : state) f.LoadAll(loader);
  loader.Stop();
  state.counters["thumbnails/s"] = benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoaderWarm)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
