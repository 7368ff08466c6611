#pragma once
// Pictures from resources: entries of a compiled 32-bit resource file, or
// the program's own resources (registered at start-up), loaded into a
// system picture by type and name.
#include <functional>
#include <memory>
#include <vector>

#include "graphics/picture_ex.h"
#include "platform/rtl/streams.h"

VN_DECLARE_EXCEPTION(EResNotFound, Exception)

// A resource type or name: a number below 65536, or a text.
struct TResId {
  int Number = -1;
  AnsiString Name;
  TResId(int N) : Number(N) {}
  TResId(const AnsiString& S) : Name(S) {}
  TResId(const char* S) : Name(S) {}
  bool IsNumber() const { return Number >= 0; }
};

// Copies the data of the entry of that type and name into Stream; raises
// EResNotFound ("%s リソースが見つかりません") when none matches.
void LoadResFileEntry(TStream& Stream, const AnsiString& FileName, const TResId& ResType, const TResId& ResName);
// The same from a pack held in Pack.
void LoadResStreamEntry(TStream& Stream, TStream& Pack, const TResId& ResType, const TResId& ResName);

namespace vn::graphics {
// The program's own resources.
void RegisterModuleResource(const TResId& ResType, const AnsiString& ResName, std::vector<uint8_t> Data);
// The folder of the running program, ending in "/".
AnsiString ModuleFolder();
}  // namespace vn::graphics

class TResStream : public TStream {
 public:
  // An entry of FileName when it names an existing file, else a resource of
  // the program.
  TResStream(const AnsiString& FileName, const AnsiString& ResName, const TResId& ResType);
  int Read(void* Buffer, int Count) override;
  int Write(const void* Buffer, int Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

 private:
  std::unique_ptr<TMemoryStream> FInner;
};

class TResourceImageLoader : public TPersistent {
  VN_CLASS(TResourceImageLoader, TPersistent)
 public:
  explicit TResourceImageLoader(TPictureEx* Picture = nullptr);

  const AnsiString& ResFile() const { return FResFile; }
  void SetResFile(const AnsiString& Value);
  const AnsiString& ResType() const { return FResType; }
  void SetResType(const AnsiString& Value);
  const AnsiString& ResName() const { return FResName; }
  void SetResName(const AnsiString& Value);
  bool AutoLoad() const { return FAutoLoad; }
  void SetAutoLoad(bool Value) { FAutoLoad = Value; }
  // Set by the owner once it has been streamed in.
  bool Ready = false;
  std::function<void(TStream& Stream, bool& Handled)> OnLoadData;

  void LoadImage();
  void CheckAutoLoad();

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  void Changed(AnsiString& Field, const AnsiString& Value);
  TPictureEx* FPicture;
  AnsiString FResFile, FResType, FResName;
  bool FAutoLoad = true;
};

// A bitmap resource (a DIB without file header, or the zlib container of a
// BMP file) into the picture's safe bitmap.
void LoadBitmapResource(TPictureEx& Picture, TStream& Stream);
