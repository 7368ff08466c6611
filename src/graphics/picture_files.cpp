/*
 * Loads a picture file through a temporary picture and brings it within a side limit and a pixel
 * budget before the caller sees it. LoadPictureFile directs the work: Photo CD files go to the
 * installed dialog hook, others to LoadFileInto, which picks a class by extension and sends JPEG
 * files through LoadJPEGFile. A result that is still too large passes through
 * ShrinkPictureToLimit, which takes its final size from FitSizeToBudget.
 */
#include "graphics/picture_files.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "base/app_frame.h"
#include "base/geometry_utils.h"
#include "graphics/formats/jpeg_image.h"
#include "graphics/formats/photo_cd.h"
#include "graphics/picture_ex.h"
#include "graphics/picture_helpers.h"
#include "platform/gdi/picture_budget.h"
#include "platform/gdi/picture_formats_extra.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"

VN_PUBLISHED_AS(TUtilityBitmap, "TBitmap") {}

namespace {

int g_sizeLimit = INT_MAX;

std::mutex& HookLock() {
  static std::mutex m;
  return m;
}

TPhotoCDDialogHook& PhotoCDHook() {
  static TPhotoCDDialogHook hook;
  return hook;
}

// JPEG files are read whole; nothing larger is a picture anyone loads.
constexpr int64_t kMaxJPEGFile = 256LL * 1024 * 1024;
// The quality at which a CMYK picture is packed again as RGB.
constexpr int kConvertedQuality = 95;

bool IsPhotoCDFile(const AnsiString& FileName) {
  for (const TPictureFileFormat& f : FileFormats())
    if (f.GraphicClass == &TPCDBitmap::StaticClass()) return SameText(ExtractFileExt(FileName), "." + f.Extension);
  return false;
}

std::vector<uint8_t> ReadWholeFile(const AnsiString& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  const int64_t size = file.Size();
  // Checked before the allocation; the cap of 268,435,456 bytes also keeps the cast to int32_t
  // below from overflowing.
  if (size <= 0 || size > kMaxJPEGFile) throw EInvalidGraphic("JPEG file too large or empty: " + FileName);
  std::vector<uint8_t> data(static_cast<size_t>(size));
  file.ReadBuffer(data.data(), static_cast<int32_t>(size));
  return data;
}

// The smallest reduction of the decoder at which the picture keeps to the
// pixel budget; 0 when even the strongest does not.
int FittingScaleDenom(int Width, int Height) {
  // Tries 1, 2, 4 and 8 in turn. Division rounds up, so a width of 1001 at d = 4 counts as 251.
  for (int d = 1; d <= 8; d *= 2)
    if (vn::FitsPictureBudget((int64_t(Width) + d - 1) / d, (int64_t(Height) + d - 1) / d)) return d;
  return 0;
}

// A JPEG file: decoded here only when the picture class could not take it
// as it is, four components or more pixels than the budget allows.
std::unique_ptr<TGraphic> LoadJPEGFile(const TClassInfo& Class, const AnsiString& FileName) {
  std::vector<uint8_t> data = ReadWholeFile(FileName);
  const vn::graphics::JPEGHeader h = vn::graphics::ReadJPEGHeader(data.data(), data.size());
  const int denom = FittingScaleDenom(h.Width, h.Height);
  if (denom == 0) throw EInvalidGraphic(vn::PictureTooLargeMessage(h.Width, h.Height));
  if (h.Components == 4 || denom > 1) {
    vn::graphics::JPEGDecodeOptions o;
    o.ScaleDenom = denom;
    vn::Dib rgb = vn::graphics::DecodeJPEG(data.data(), data.size(), o);
    // A reduced picture stays a bitmap whatever Class asks for, so its pixels are not compressed
    // again.
    if (denom > 1) {
      auto bitmap = std::make_unique<TUtilityBitmap>();
      bitmap->SetHandle(std::make_shared<vn::Dib>(std::move(rgb)));
      return bitmap;
    }
    data = vn::graphics::EncodeJPEG(rgb, kConvertedQuality);
  }
  // Owns the object until the load has succeeded, so a throw from the cast check or from
  // LoadFromStream frees it.
  std::unique_ptr<TPersistent> made(Class.Create());
  auto* g = dynamic_cast<TGraphic*>(made.get());
  if (!g) throw EInvalidGraphic("Unknown picture class " + Class.ClassName());
  TMemoryStream s;
  s.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
  s.SetPosition(0);
  g->LoadFromStream(s);
  made.release();
  return std::unique_ptr<TGraphic>(g);
}

// SetGraphicOwned comes last on both routes, so a file that fails to load leaves Picture's graphic
// as it was.
void LoadFileInto(TPicture& Picture, const AnsiString& FileName) {
  const AnsiString ext = ExtractFileExt(FileName);
  const TClassInfo* cls = FindFileFormat(ext);
  if (!cls || !cls->CanCreate()) throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
  if (cls->InheritsFrom(&TJPEGImage::StaticClass())) {
    Picture.SetGraphicOwned(LoadJPEGFile(*cls, FileName));
    return;
  }
  std::unique_ptr<TGraphic> g = CreateGraphicForExtension(ext);
  if (!g) throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
  g->LoadFromFile(FileName);
  Picture.SetGraphicOwned(std::move(g));
}

// A side equal to the limit still passes. The budget is tested for bitmaps alone; LoadJPEGFile has
// already held JPEG files to it.
bool BeyondLimits(const TPicture& Picture) {
  const int w = Picture.Width(), h = Picture.Height();
  if (w <= 0 || h <= 0) return false;
  if (w > g_sizeLimit || h > g_sizeLimit) return true;
  // Metafiles have no pixels of their own.
  return dynamic_cast<const TBitmap*>(Picture.Graphic()) && !vn::FitsPictureBudget(w, h);
}

}  // namespace

int PictureSizeLimit() { return g_sizeLimit; }
void SetPictureSizeLimit(int Value) { g_sizeLimit = Value < 1 ? 1 : Value; }

void SetPhotoCDDialogHook(TPhotoCDDialogHook Hook) {
  std::lock_guard<std::mutex> hold(HookLock());
  PhotoCDHook() = std::move(Hook);
}

bool LoadMetafileCompat(TPicture*, const AnsiString&) { return false; }

// Loading and shrinking happen in temp, so a cancelled or failed load ends before Picture is
// touched. With a null Picture the file is still loaded, and True means that it could be read.
bool LoadPictureFile(TComponent* Owner, TPicture* Picture, const AnsiString& FileName) {
  try {
    TPictureEx temp;
    if (IsPhotoCDFile(FileName)) {
      TPhotoCDDialogHook hook;
      {
        // The hook is copied under the lock and called outside it: std::mutex is not recursive, so
        // installing a hook from within the open dialog would otherwise deadlock.
        std::lock_guard<std::mutex> hold(HookLock());
        hook = PhotoCDHook();
      }
      // A cancelled dialog keeps the caller's picture.
      if (!hook || !hook(Owner, FileName, temp)) return false;
    } else if (!LoadMetafileCompat(&temp, FileName)) {
      LoadFileInto(temp, FileName);
    }
    temp.SetImageID(FileName);
    if (BeyondLimits(temp)) ShrinkPictureToLimit(&temp);
    if (Picture) Picture->Assign(&temp);
    return true;
  } catch (const EAbort&) {
    // EAbort stands for a silent cancellation; caught after Exception, its base class, it would
    // turn into the load error.
    throw;
  } catch (const Exception&) {
    throw Exception(vn::graphics::PictureLoadFailedMessage());
  } catch (const std::bad_alloc&) {
    throw Exception(vn::graphics::PictureLoadFailedMessage());
  }
}

void ShrinkPictureToLimit(TPicture* Picture) {
  if (!Picture || !Picture->Graphic() || Picture->Width() <= 0 || Picture->Height() <= 0) return;
  TGraphic* g = Picture->Graphic();
  TRect target{0, 0, g->Width(), g->Height()};
  if (target.Width() > g_sizeLimit || target.Height() > g_sizeLimit) {
    target = FitRectSize(target, g_sizeLimit, g_sizeLimit);
    // A flat picture can lose a side: 4000 x 10 at a limit of 100 scales to a height of 0.25, so
    // both sides are held at 1 or more.
    target = TRect{0, 0, std::max(1, target.Width()), std::max(1, target.Height())};
  }
  const TSize size = vn::graphics::FitSizeToBudget(target.Width(), target.Height());
  auto bitmap = std::make_unique<TUtilityBitmap>();
  bitmap->SetHandle(std::make_shared<vn::Dib>(size.cx, size.cy, 24));
  // Must precede the drawing, so that a JPEG is decoded near the target size. Other graphics are
  // not affected.
  SetJPEGQualityScale(g, size.cx, size.cy);
  bitmap->Canvas().StretchDraw(TRect{0, 0, size.cx, size.cy}, g);
  Picture->SetGraphicOwned(std::move(bitmap));
}

TUtilityBitmap* CreateColorSwatchBitmap(TColor Color, int Width, int Height) {
  auto bitmap = std::make_unique<TUtilityBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(std::max(Width, 0), std::max(Height, 0));
  TCanvas& c = bitmap->Canvas();
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(Color == TColor(0xFFFFFF) ? TColor(0x000000) : TColor(0xFFFFFF));
  c.FillRect(TRect{0, 0, Width, Height});
  c.Brush().SetColor(Color);
  c.Pen().SetStyle(psSolid);
  c.Pen().SetWidth(1);
  c.Pen().SetColor(Color == TColor(0x808080) ? TColor(0xC0C0C0) : TColor(0x808080));
  // Starts at column 1, so column 0 keeps the contrasting background. At 16 x 16 the outline runs
  // along columns 1 and 15 and rows 0 and 15.
  c.Rectangle(1, 0, Width, Height);
  return bitmap.release();
}

namespace vn::graphics {

const AnsiString& PictureLoadFailedMessage() { return "イメージの読み込みに失敗しました"_sj; }

TSize FitSizeToBudget(int Width, int Height) {
  if (Width < 1 || Height < 1 || vn::FitsPictureBudget(Width, Height)) return TSize{Width, Height};
  const double budget = double(vn::PictureBudget());
  // The area shrinks with the square of f, hence the root: a budget of 1,000,000 pixels and a size
  // of 4000 x 1000 give f = 0.5 and 2000 x 500.
  double f = std::sqrt(budget / (double(Width) * double(Height)));
  f = std::min({f, double(vn::Dib::kMaxSide) / Width, double(vn::Dib::kMaxSide) / Height});
  int64_t w = std::max<int64_t>(1, std::llround(Width * f)), h = std::max<int64_t>(1, std::llround(Height * f));
  // Rounding may leave a row too many.
  while (!vn::FitsPictureBudget(w, h) && (w > 1 || h > 1)) {
    // Taking from the longer side distorts least. With a budget of 10, 5 x 4 rounds to 4 x 3 = 12;
    // w then drops to 3, and 9 fits.
    if (w >= h)
      --w;
    else
      --h;
  }
  return TSize{int(w), int(h)};
}

void ApplyPictureBudgetSetting() {
  vn::SetPictureBudget(ReadSettingInteger("ImagePixelLimit", int(vn::kDefaultPictureBudget)));
}

}  // namespace vn::graphics
