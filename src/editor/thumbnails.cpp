#include "editor/thumbnails.h"

#include "base/geometry_utils.h"
#include "base/picture_utils.h"
#include "editor/data_module.h"
#include "graphics/formats/jpeg_image.h"
#include "graphics/picture_helpers.h"
#include "platform/gdi/graphics_errors.h"
#include "platform/gdi/picture_formats_extra.h"
#include "platform/rtl/file_utils.h"

namespace {

// The entry of the picture's own folder cache; nothing on any failure, since
// the folder's cache is only a shortcut.
void LoadFromFolderCache(const AnsiString& FileName, TPicture& Picture) {
  const AnsiString folderCache = ExtractFilePath(FileName) + "Preview.ic";
  if (!FileExists(folderCache)) return;
  try {
    TImageCacheStorage cache;
    cache.Open(folderCache, true);
    TImageCacheItem entry;
    cache.Load(ExtractFileName(FileName), entry);
    if (!IsPictureEmpty(&entry.Picture())) Picture.Assign(&entry.Picture());
  } catch (const std::exception&) {
  }
}

void LoadPictureByExtension(TPicture& Picture, const AnsiString& FileName) {
  std::unique_ptr<TGraphic> graphic = CreateGraphicForExtension(ExtractFileExt(FileName));
  if (!graphic) throw EInvalidGraphic("Unknown picture file extension (" + ExtractFileExt(FileName) + ")");
  graphic->LoadFromFile(FileName);
  Picture.SetGraphicOwned(std::move(graphic));
}

}  // namespace

void RenderThumbnail(TPicture& Source, TPicture& Target, int Width, int Height) {
  const TRect fit = FitRectSize(TRect{0, 0, Source.Width(), Source.Height()}, Width, Height);
  // The checked JPEG class: the one the picture registry stores and reads
  // back, so that the cache can keep the thumbnail.
  TSafetyJPEGImage jpeg;
  RenderPictureToJPEG(&Source, &jpeg, std::max(1, fit.Width()), std::max(1, fit.Height()), clNone, clWhite, true);
  Target.SetGraphic(&jpeg);
}

void LoadThumbnail(TdataMain& Data, const AnsiString& FileName, TPicture& Picture) {
  Picture.SetGraphic(nullptr);
  TImageCacheItem item;
  LoadFromFolderCache(FileName, Picture);
  if (!IsPictureEmpty(&Picture)) return;
  const bool cached = Data.WithImageCache([&](TImageCacheStorage& cache) {
    try {
      cache.Load(FileName, item);
    } catch (const std::exception&) {
      return false;  // a damaged entry is gone now; the file is read again
    }
    return item.IsValidFor(FileName);
  });
  if (cached) {
    Picture.Assign(&item.Picture());
    return;
  }
  TPictureEx source;
  LoadPictureByExtension(source, FileName);
  RenderThumbnail(source, Picture);
  if (!item.ReadFileInfo(FileName)) return;
  item.Picture().Assign(&Picture);
  Data.WithImageCache([&](TImageCacheStorage& cache) {
    try {
      cache.Store(FileName, item);
    } catch (const std::exception&) {
    }
    return true;
  });
}
