#include "graphics/image_packs.h"

#include "graphics/formats/metafile_canvas.h"
#include "platform/vcl/draw_text.h"

#include <algorithm>
#include <vector>

#include "base/picture_utils.h"
#include "base/system_info.h"
#include "graphics/formats/safe_bitmap.h"
#include "platform/gdi/picture_formats_extra.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/str_utils.h"

VN_PUBLISHED(TImagePack) {}
VN_PUBLISHED(TCachedImagePack) {}
VN_PUBLISHED(TCustomImagePack) {
  p.Integer("CacheLimit", &TCustomImagePack::CacheLimit, &TCustomImagePack::SetCacheLimit).Default(1);
}
VN_PUBLISHED(TFileImagePackBase) {}
VN_PUBLISHED(TFileImagePack) {
  p.Strings("FileList", &TFileImagePack::FileList);
  p.Integer("CacheLimit", &TFileImagePack::CacheLimit, &TFileImagePack::SetCacheLimit).Default(1);
}
VN_PUBLISHED(TFolderImagePack) {
  p.String("FileMask", &TFolderImagePack::FileMask, &TFolderImagePack::SetFileMask);
  p.Integer("CacheLimit", &TFolderImagePack::CacheLimit, &TFolderImagePack::SetCacheLimit).Default(1);
}
VN_PUBLISHED(TFreeImagePack) {
  p.Object("Image", &TFreeImagePack::Image);
  p.Object("ImageLoader", &TFreeImagePack::ImageLoader);
  p.Strings("RectList", &TFreeImagePack::RectList).Stored([](const TFreeImagePack& o) {
    return !SameText(o.ImageLoader().ResType(), "FreeImagePack");
  });
}

// ---- base ----

TImagePack::TImagePack(TComponent* Owner)
    : TComponent(Owner), FBroadcaster(std::make_unique<TChangeNotify>(this)) {}
TImagePack::~TImagePack() = default;

void TImagePack::Changed() {
  FBroadcaster->Broadcast(this, NK_ImagePackChanged);
  if (OnChange) OnChange(this);
}

void TImagePack::NotifyChanging() { FBroadcaster->Broadcast(this, NK_ImagePackChanging); }

void TImagePack::SetCount(int) { throw EImagePack("Cannot set count of ImagePack"); }
void TImagePack::SetImageRect(int, const TRect&) { throw EImagePack("Cannot set ImageRect of ImagePack"); }

namespace {
TRect RectOf(TImagePack& p, int Index) {
  TRect r{};
  p.GetImageRect(Index, r);
  return r;
}
}  // namespace

int TImagePack::GetImageLeft(int Index) { return RectOf(*this, Index).Left; }
int TImagePack::GetImageTop(int Index) { return RectOf(*this, Index).Top; }
int TImagePack::GetImageWidth(int Index) { return RectOf(*this, Index).Width(); }
int TImagePack::GetImageHeight(int Index) { return RectOf(*this, Index).Height(); }

void TImagePack::SetImageLeft(int Index, int Value) {
  TRect r = RectOf(*this, Index);
  SetImageRect(Index, TRect{Value, r.Top, Value + r.Width(), r.Bottom});
}

void TImagePack::SetImageTop(int Index, int Value) {
  TRect r = RectOf(*this, Index);
  SetImageRect(Index, TRect{r.Left, Value, r.Right, Value + r.Height()});
}

void TImagePack::SetImageWidth(int Index, int Value) {
  TRect r = RectOf(*this, Index);
  r.Right = r.Left + Value;
  SetImageRect(Index, r);
}

void TImagePack::SetImageHeight(int Index, int Value) {
  TRect r = RectOf(*this, Index);
  r.Bottom = r.Top + Value;
  SetImageRect(Index, r);
}

void TImagePack::Draw(TCanvas& Canvas, int X, int Y, int Index) {
  const TRect r = RectOf(*this, Index);
  StretchDraw(Canvas, TRect{X, Y, X + r.Width(), Y + r.Height()}, Index);
}

void TImagePack::StretchDraw(TCanvas& Canvas, const TRect& Rect, int Index) {
  TPicture p;
  GetImageSafe(&p, Index);
  if (p.Graphic()) Canvas.StretchDraw(Rect, p.Graphic());
}

void TImagePack::MeasureImage(int Index, TRect& Rect) {
  Rect = TRect{};
  if (IsInvalidIndex(Index)) return;
  TPicture p;
  GetImageSafe(&p, Index);
  Rect = TRect{0, 0, p.Width(), p.Height()};
}

bool TImagePack::IsInvalidIndex(int Index) { return Index < 0 || Index >= GetCount(); }

bool TImagePack::GetImageSafe(TPicture* Picture, int Index) {
  try {
    GetImage(Picture, Index);
    return true;
  } catch (...) {
    Picture->Assign(&GetImageErrorPicture());
    return false;
  }
}

const TPictureEx& GetImageErrorPicture() {
  static const TPictureEx* picture = [] {
    auto* p = new TPictureEx;
    const AnsiString text = "イメージ処理\r\nエラー"_sj;
    const uint32_t format = DT_NOPREFIX | DT_NOCLIP | DT_CENTER;
    TBitmap measure;
    measure.Canvas().RequiredState();
    TRect size{0, 0, 0, 0};
    DrawText(measure.Canvas().Handle(), text, size, format | DT_CALCRECT);
    auto meta = std::make_unique<TMetafile>();
    meta->SetWidth(std::max(1, size.Width()));
    meta->SetHeight(std::max(1, size.Height()));
    {
      TMetafileCanvas c(meta.get(), nullptr);
      c.Brush().SetColor(clWhite);
      c.FillRect(size);
      c.Font().SetColor(TColor(0x0000FF));
      c.RequiredState();
      SetTextColor(c.Handle(), 0x0000FF);
      SetBkColor(c.Handle(), 0xFFFFFF);
      DrawText(c.Handle(), text, size, format);
    }
    p->SetGraphicOwned(std::move(meta));
    return p;
  }();
  return *picture;
}

// ---- cached ----

TCachedImagePack::TCachedImagePack(TComponent* Owner) : TImagePack(Owner) {}
TCachedImagePack::~TCachedImagePack() { ClearCache(); }

void TCachedImagePack::SetCacheLimit(int Value) {
  Value = std::clamp(Value, 1, 65535);
  if (Value == FCacheLimit) return;
  FCacheLimit = Value;
  TrimCache();
}

void TCachedImagePack::TrimCache() {
  while (int(FCache.size()) > FCacheLimit) FCache.erase(FCache.begin());
}

void TCachedImagePack::ClearCache() {
  while (!FCache.empty()) FCache.pop_back();
}

TPictureEx* TCachedImagePack::GetCachedPicture(int Index) {
  for (auto it = FCache.rbegin(); it != FCache.rend(); ++it)
    if (it->Index == Index) {
      Entry e = std::move(*it);
      FCache.erase(std::next(it).base());
      FCache.push_back(std::move(e));
      return FCache.back().Picture.get();
    }
  FCache.push_back({Index, std::make_unique<TPictureEx>()});
  TrimCache();
  return FCache.back().Picture.get();
}

void TCachedImagePack::GetImage(TPicture* Picture, int Index) {
  Picture->SetGraphic(nullptr);
  if (IsInvalidIndex(Index)) return;
  TPictureEx* p = GetCachedPicture(Index);
  if (IsPictureEmpty(p)) {
    try {
      LoadImage(p, Index);
    } catch (...) {
      // Cached too, so a broken file is not tried again.
      p->Assign(&GetImageErrorPicture());
    }
  }
  Picture->SetGraphic(p->Graphic());
}

void TCachedImagePack::PutCachedPicture(TPicture* Picture, int Index) { GetCachedPicture(Index)->Assign(Picture); }

void TCachedImagePack::Refresh() {
  ClearCache();
  Changed();
}

// ---- event pack ----

int TCustomImagePack::GetCount() {
  int n = 0;
  if (OnGetCount) OnGetCount(this, n);
  return n;
}

void TCustomImagePack::GetImageRect(int Index, TRect& Rect) { MeasureImage(Index, Rect); }

void TCustomImagePack::LoadImage(TPictureEx* Picture, int Index) {
  if (OnGetImage) OnGetImage(this, Picture, Index);
}

// ---- file packs ----

TFileImagePackBase::TFileImagePackBase(TComponent* Owner)
    : TCachedImagePack(Owner), FFileList(std::make_unique<TStringList>()) {
  FFileList->SetOnChange([this](TObject*) {
    ClearCache();
    Changed();
  });
  FFileList->SetOnChanging([this](TObject*) { NotifyChanging(); });
}

void TFileImagePackBase::GetImageRect(int Index, TRect& Rect) { MeasureImage(Index, Rect); }

void TFileImagePackBase::LoadImage(TPictureEx* Picture, int Index) {
  const AnsiString name = FFileList->Strings(Index);
  if (OnFileLoad) {
    try {
      OnFileLoad(this, name, Picture);
    } catch (...) {
      Picture->Assign(&GetImageErrorPicture());
    }
  }
  if (IsPictureEmpty(Picture)) {
    std::unique_ptr<TGraphic> g = CreateGraphicForExtension(ExtractFileExt(name));
    if (!g) throw EInvalidGraphic("Unknown picture file extension: " + name);
    g->LoadFromFile(name);
    Picture->SetGraphicOwned(std::move(g));
  }
  SetPictureTransparent(Picture, TransparentColor, Transparent);
  if (auto* s = dynamic_cast<TSafetyBitmap*>(Picture->Graphic())) s->UpdateMask();
}

void TFileImagePackBase::FilterByExtensions(const AnsiString& Extensions) {
  // Whole entries only: ".PEG" must not pass a ".JPEG" filter.
  std::vector<AnsiString> keys;
  for (size_t start = 0; start <= Extensions.size();) {
    size_t end = Extensions.find(';', start);
    if (end == AnsiString::npos) end = Extensions.size();
    const AnsiString key = UpperCase(Trim(Extensions.substr(start, end - start)));
    if (!key.empty()) keys.push_back(key);
    start = end + 1;
  }
  FFileList->BeginUpdate();
  for (int i = FFileList->Count() - 1; i >= 0; --i) {
    AnsiString ext = UpperCase(ExtractFileExt(FFileList->Strings(i)));
    if (ext.empty()) ext = ".";
    if (std::find(keys.begin(), keys.end(), ext) == keys.end()) FFileList->Delete(i);
  }
  FFileList->EndUpdate();
}

TFolderImagePack::TFolderImagePack(TComponent* Owner) : TFileImagePackBase(Owner) { FileList().SetSorted(true); }

void TFolderImagePack::SetFileMask(const AnsiString& Value) {
  if (Value == FFileMask) return;
  FFileMask = Value;
  BuildFileList();
}

void TFolderImagePack::BuildFileList() {
  TStringList& list = FileList();
  list.BeginUpdate();
  try {
    list.Clear();
    if (FFileMask.find_first_of("*?") != AnsiString::npos) {
      list.SetSorted(true);
      const AnsiString folder = ExtractFilePath(FFileMask);
      TSearchRec rec;
      for (int r = FindFirst(FFileMask, 0x3F, rec); r == 0; r = FindNext(rec))
        if (!(rec.Attr & faDirectory) && !rec.Name.empty() && rec.Name[0] != '.') list.Add(folder + rec.Name);
      FindClose(rec);
    } else if (!FFileMask.empty()) {
      list.SetSorted(false);
      TStringList lines;
      lines.LoadFromFile(FFileMask);
      const AnsiString home = ExtractFilePath(FFileMask);
      AnsiString base = home;
      for (int i = 0; i < lines.Count(); ++i) {
        const AnsiString line = Trim(lines.Strings(i));
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
          list.Add(line);
        } else if (UpperCase(line.substr(0, 6)) == "FOLDER") {
          const size_t eq = line.find('=');
          base = home + (eq == AnsiString::npos ? AnsiString() : Trim(line.substr(eq + 1)));
        } else {
          list.Add(base + "/" + line);
        }
      }
    }
  } catch (...) {
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

// ---- sheet pack ----

TFreeImagePack::TFreeImagePack(TComponent* Owner)
    : TImagePack(Owner),
      FImage(std::make_unique<TPictureEx>()),
      FImageLoader(std::make_unique<TResourceImageLoader>(FImage.get())),
      FRectList(std::make_unique<TStringList>()) {
  FImage->SetOnChange([this](TObject*) { Changed(); });
  FImageLoader->OnLoadData = [this](TStream& s, bool& handled) { LoadPackData(s, handled); };
  FRectList->SetOnChange([this](TObject*) { Changed(); });
}

TFreeImagePack::~TFreeImagePack() {
  FImage->SetOnChange({});
  FRectList->SetOnChange({});
}

void TFreeImagePack::Loaded() {
  TImagePack::Loaded();
  if ((ComponentState() & csDesigning) || FImageLoader->AutoLoad()) FImageLoader->LoadImage();
  FImageLoader->Ready = true;
}

void TFreeImagePack::LoadPackData(TStream& Stream, bool& Handled) {
  if (!SameText(FImageLoader->ResType(), "FreeImagePack")) return;
  FImage->LoadFromStream(Stream);
  const int64_t rest = Stream.Size() - Stream.Position();
  AnsiString text(size_t(std::max<int64_t>(rest, 0)), '\0');
  if (rest > 0) Stream.ReadBuffer(text.data(), int(rest));
  FRectList->SetText(text);
  Handled = true;
}

void TFreeImagePack::SetCount(int Value) {
  FRectList->BeginUpdate();
  while (FRectList->Count() < Value) FRectList->Add("");
  while (FRectList->Count() > std::max(Value, 0)) FRectList->Delete(FRectList->Count() - 1);
  FRectList->EndUpdate();
}

void TFreeImagePack::GetImageRect(int Index, TRect& Rect) {
  Rect = TRect{};
  if (Index < 0 || Index >= FRectList->Count()) return;
  const AnsiString line = FRectList->Strings(Index);
  int part[4] = {0, 0, 0, 0}, n = 0;
  size_t at = 0;
  while (at <= line.size() && n < 4) {
    const size_t comma = std::min(line.find(',', at), line.size());
    const AnsiString piece = line.substr(at, comma - at);
    if (!piece.empty()) part[n++] = StrToIntDef(Trim(piece), 0);
    at = comma + 1;
  }
  if (n == 0) return;
  Rect = TRect{part[0], part[1], part[0] + part[2], part[1] + part[3]};
}

void TFreeImagePack::SetImageRect(int Index, const TRect& Rect) {
  if (Index < 0 || Index >= FRectList->Count()) throw EImagePack("Cannot set ImageRect of ImagePack");
  FRectList->SetStrings(Index, Format("%d,%d,%d,%d", {Rect.Left, Rect.Top, Rect.Width(), Rect.Height()}));
}

bool TFreeImagePack::IsInvalidIndex(int Index) {
  return TImagePack::IsInvalidIndex(Index) || !FImage->Graphic() || FImage->Graphic()->Empty();
}

void TFreeImagePack::GetImage(TPicture* Picture, int Index) {
  Picture->SetGraphic(nullptr);
  const TRect r = RectOf(*this, Index);
  if (IsRectEmpty(r) || IsInvalidIndex(Index)) return;
  TBitmap& b = EnsurePictureBitmap(*Picture);
  if (IsLowColorDisplay())
    b.SetPixelFormat(pf8bit);
  else
    b.SetPixelFormat(pf24bit);
  b.SetSize(r.Width(), r.Height());
  b.Canvas().Draw(-r.Left, -r.Top, FImage->Graphic());
}
