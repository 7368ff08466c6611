#include "graphics/resource_images.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "base/zlib_container.h"
#include "graphics/formats/stored_pictures.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/str_utils.h"

VN_PUBLISHED(TResourceImageLoader) {
  p.String("ResFile", &TResourceImageLoader::ResFile, &TResourceImageLoader::SetResFile);
  p.String("ResType", &TResourceImageLoader::ResType, &TResourceImageLoader::SetResType);
  p.String("ResName", &TResourceImageLoader::ResName, &TResourceImageLoader::SetResName);
  p.Bool("AutoLoad", &TResourceImageLoader::AutoLoad, &TResourceImageLoader::SetAutoLoad).Default(true);
}

namespace {

int64_t Round4(int64_t v) { return (v + 3) & ~int64_t(3); }

[[noreturn]] void NotFound(const TResId& Name) {
  const AnsiString text = Name.IsNumber() ? IntToStr(Name.Number) : Name.Name;
  throw EResNotFound(Format("%s リソースが見つかりません"_sj, {text}));
}

// Reads one type or name field and tells whether it is Id.
bool MatchResId(TStream& s, const TResId& Id) {
  uint16_t first = 0;
  s.ReadBuffer(&first, 2);
  if (first == 0xFFFF) {
    uint16_t number = 0;
    s.ReadBuffer(&number, 2);
    return Id.IsNumber() && number == Id.Number;
  }
  WideString name;
  for (uint16_t c = first; c != 0; s.ReadBuffer(&c, 2)) {
    name.push_back(char16_t(c));
    if (name.size() > 256) return false;
  }
  return !Id.IsNumber() && SameText(vn::WideToSjis(name), Id.Name);
}

struct ModuleResources {
  std::mutex Lock;
  std::map<std::pair<AnsiString, AnsiString>, std::vector<uint8_t>> Items;
};

ModuleResources& Resources() {
  static ModuleResources r;
  return r;
}

template <class T>
std::unique_ptr<TGraphic> LoadedFrom(TStream& s) {
  auto g = std::make_unique<T>();
  g->LoadFromStream(s);
  return g;
}

AnsiString Key(const TResId& Id) { return Id.IsNumber() ? "#" + IntToStr(Id.Number) : UpperCase(Id.Name); }

}  // namespace

void LoadResStreamEntry(TStream& Stream, TStream& file, const TResId& ResType, const TResId& ResName) {
  const int64_t size = file.Size();
  int64_t start = 0;
  while (start + 8 <= size) {
    file.SetPosition(start);
    uint32_t dataSize = 0, headerSize = 0;
    file.ReadBuffer(&dataSize, 4);
    file.ReadBuffer(&headerSize, 4);
    // A header too small to hold itself would never move on.
    if (headerSize < 8) break;
    const int64_t dataAt = start + Round4(headerSize);
    if (dataAt + int64_t(dataSize) > size) break;
    if (MatchResId(file, ResType) && MatchResId(file, ResName)) {
      file.SetPosition(dataAt);
      if (dataSize > 0) Stream.CopyFrom(file, dataSize);
      return;
    }
    start = dataAt + Round4(dataSize);
  }
  NotFound(ResName);
}

void LoadResFileEntry(TStream& Stream, const AnsiString& FileName, const TResId& ResType, const TResId& ResName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadResStreamEntry(Stream, file, ResType, ResName);
}

namespace vn::graphics {

void RegisterModuleResource(const TResId& ResType, const AnsiString& ResName, std::vector<uint8_t> Data) {
  ModuleResources& r = Resources();
  std::lock_guard<std::mutex> hold(r.Lock);
  r.Items[{Key(ResType), UpperCase(ResName)}] = std::move(Data);
}

AnsiString ModuleFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return exe.parent_path().string() + "/";
}

}  // namespace vn::graphics

TResStream::TResStream(const AnsiString& FileName, const AnsiString& ResName, const TResId& ResType)
    : FInner(std::make_unique<TMemoryStream>()) {
  if (!FileName.empty() && FileExists(FileName)) {
    LoadResFileEntry(*FInner, FileName, ResType, TResId(ResName));
  } else {
    ModuleResources& r = Resources();
    std::lock_guard<std::mutex> hold(r.Lock);
    auto it = r.Items.find({Key(ResType), UpperCase(ResName)});
    if (it == r.Items.end()) NotFound(TResId(ResName));
    if (!it->second.empty()) FInner->WriteBuffer(it->second.data(), int(it->second.size()));
  }
  FInner->SetPosition(0);
}

int TResStream::Read(void* Buffer, int Count) { return FInner->Read(Buffer, Count); }
int TResStream::Write(const void* Buffer, int Count) { return FInner->Write(Buffer, Count); }
int64_t TResStream::Seek(int64_t Offset, TSeekOrigin Origin) { return FInner->Seek(Offset, Origin); }

void LoadBitmapResource(TPictureEx& Picture, TStream& Stream) {
  TMemoryStream bmp;
  const int64_t at = Stream.Position();
  int32_t size = 0;
  if (ReadZLIBHeader(Stream, size)) {
    Stream.SetPosition(at);
    Picture.GetSafetyBitmap().LoadFromStream(Stream);  // the safe bitmap unpacks the container itself
    return;
  }
  Stream.SetPosition(at);
  const uint8_t header[14] = {'B', 'M'};
  bmp.WriteBuffer(header, 14);
  bmp.CopyFrom(Stream, Stream.Size() - at);
  bmp.SetPosition(0);
  Picture.GetSafetyBitmap().LoadFromStream(bmp);
}

TResourceImageLoader::TResourceImageLoader(TPictureEx* Picture) : FPicture(Picture) {}

void TResourceImageLoader::Changed(AnsiString& Field, const AnsiString& Value) {
  if (Field == Value) return;
  Field = Value;
  if (FPicture) FPicture->SetResourceLoaded(false);
  CheckAutoLoad();
}

void TResourceImageLoader::SetResFile(const AnsiString& Value) { Changed(FResFile, Value); }
void TResourceImageLoader::SetResType(const AnsiString& Value) { Changed(FResType, Value); }
void TResourceImageLoader::SetResName(const AnsiString& Value) { Changed(FResName, Value); }

void TResourceImageLoader::CheckAutoLoad() {
  if (FAutoLoad && Ready) LoadImage();
}

void TResourceImageLoader::AssignTo(TPersistent* Dest) const {
  auto* d = dynamic_cast<TResourceImageLoader*>(Dest);
  if (!d) {
    TPersistent::AssignTo(Dest);
    return;
  }
  d->FResFile = FResFile;
  d->FResName = FResName;
  d->FResType = FResType;
  if (d->FPicture) d->FPicture->SetResourceLoaded(false);
  d->CheckAutoLoad();
}

void TResourceImageLoader::LoadImage() {
  if (FResName.empty() || FResType.empty() || !FPicture) return;
  const AnsiString path = FResFile.empty() ? AnsiString() : vn::graphics::ModuleFolder() + FResFile;
  const TResId type = FResType == "RT_BITMAP" ? TResId(2) : FResType == "RT_ICON" ? TResId(3) : TResId(FResType);
  TResStream stream(path, FResName, type);
  bool handled = false;
  if (OnLoadData) OnLoadData(stream, handled);
  if (!handled) {
    handled = true;
    if (type.Number == 2 || SameText(FResType, "CBM"))
      LoadBitmapResource(*FPicture, stream);
    else if (type.Number == 3)
      FPicture->SetGraphicOwned(LoadedFrom<TIcon>(stream));
    else if (SameText(FResType, "METAFILE"))
      FPicture->SetGraphicOwned(LoadedFrom<TMetafile>(stream));
    else if (SameText(FResType, "JPEG"))
      FPicture->GetJPEGImage().LoadFromStream(stream);
    else
      handled = false;
  }
  if (handled) FPicture->SetResourceLoaded(true);
}
