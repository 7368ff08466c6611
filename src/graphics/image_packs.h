#pragma once
// Image packs: components that serve pictures by index (skins cut from one
// sheet, picture-font glyphs, the pictures of a folder or a list file, or
// pictures supplied by an event), with change notification. A picture that
// fails to load is replaced by the shared error picture.
#include <functional>
#include <memory>
#include <vector>

#include "base/change_notification.h"
#include "graphics/picture_ex.h"
#include "graphics/resource_images.h"
#include "platform/classes/component.h"
#include "platform/rtl/string_list.h"

VN_DECLARE_EXCEPTION(EImagePack, Exception)

class TImagePack : public TComponent {
  VN_CLASS(TImagePack, TComponent)
 public:
  explicit TImagePack(TComponent* Owner = nullptr);
  ~TImagePack() override;

  TNotifyEvent OnChange;
  IBroadcaster* Broadcaster() { return FBroadcaster->AsBroadcaster(); }

  virtual void Changed();
  virtual void NotifyChanging();
  virtual int GetCount() = 0;
  virtual void SetCount(int Value);
  virtual void GetImageRect(int Index, TRect& Rect) = 0;
  virtual void SetImageRect(int Index, const TRect& Rect);
  int GetImageLeft(int Index);
  void SetImageLeft(int Index, int Value);
  int GetImageTop(int Index);
  void SetImageTop(int Index, int Value);
  int GetImageWidth(int Index);
  void SetImageWidth(int Index, int Value);
  int GetImageHeight(int Index);
  void SetImageHeight(int Index, int Value);
  virtual void GetImage(TPicture* Picture, int Index) = 0;
  virtual void Draw(TCanvas& Canvas, int X, int Y, int Index);
  virtual void StretchDraw(TCanvas& Canvas, const TRect& Rect, int Index);
  virtual bool IsInvalidIndex(int Index);
  // GetImage; any failure gives the error picture and False.
  bool GetImageSafe(TPicture* Picture, int Index);

 protected:
  // The size of the picture, loaded to be measured; empty for a bad index.
  void MeasureImage(int Index, TRect& Rect);

 private:
  std::unique_ptr<TChangeNotify> FBroadcaster;
};

// The shared picture shown for pictures that could not be loaded. Made once
// and never changed, so that the loader thread and the interface thread may
// copy it at the same time; whoever shows it makes a copy of its own.
const TPictureEx& GetImageErrorPicture();

class TCachedImagePack : public TImagePack {
  VN_CLASS(TCachedImagePack, TImagePack)
 public:
  explicit TCachedImagePack(TComponent* Owner = nullptr);
  ~TCachedImagePack() override;

  int CacheLimit() const { return FCacheLimit; }
  void SetCacheLimit(int Value);
  virtual void ClearCache();
  // The cached picture of Index, made (empty) when missing; most recent last.
  virtual TPictureEx* GetCachedPicture(int Index);
  virtual void LoadImage(TPictureEx* Picture, int Index) = 0;
  void GetImage(TPicture* Picture, int Index) override;
  void PutCachedPicture(TPicture* Picture, int Index);
  void Refresh();
  int CachedCount() const { return int(FCache.size()); }

 private:
  void TrimCache();
  struct Entry {
    int Index;
    std::unique_ptr<TPictureEx> Picture;
  };
  std::vector<Entry> FCache;
  int FCacheLimit = 1;
};

class TCustomImagePack : public TCachedImagePack {
  VN_CLASS(TCustomImagePack, TCachedImagePack)
 public:
  using TCachedImagePack::TCachedImagePack;
  std::function<void(TObject* Sender, int& Count)> OnGetCount;
  std::function<void(TObject* Sender, TPictureEx* Picture, int No)> OnGetImage;

  int GetCount() override;
  void GetImageRect(int Index, TRect& Rect) override;
  void LoadImage(TPictureEx* Picture, int Index) override;
  void NotifySourceChanging() { NotifyChanging(); }
};

class TFileImagePackBase : public TCachedImagePack {
  VN_CLASS(TFileImagePackBase, TCachedImagePack)
 public:
  explicit TFileImagePackBase(TComponent* Owner = nullptr);

  TStringList& FileList() const { return *FFileList; }
  bool Transparent = false;
  TColor TransparentColor = TColor(0xF0F0F0);
  std::function<void(TObject* Sender, const AnsiString& FileName, TPicture* Picture)> OnFileLoad;

  int GetCount() override { return FFileList->Count(); }
  void GetImageRect(int Index, TRect& Rect) override;
  void LoadImage(TPictureEx* Picture, int Index) override;
  // Keeps the files whose extension (".BMP;.JPG" form) is listed.
  void FilterByExtensions(const AnsiString& Extensions);

 private:
  std::unique_ptr<TStringList> FFileList;
};

class TFileImagePack : public TFileImagePackBase {
  VN_CLASS(TFileImagePack, TFileImagePackBase)
 public:
  using TFileImagePackBase::TFileImagePackBase;
};

class TFolderImagePack : public TFileImagePackBase {
  VN_CLASS(TFolderImagePack, TFileImagePackBase)
 public:
  explicit TFolderImagePack(TComponent* Owner = nullptr);
  const AnsiString& FileMask() const { return FFileMask; }
  void SetFileMask(const AnsiString& Value);
  void BuildFileList();

 private:
  AnsiString FFileMask;
};

class TFreeImagePack : public TImagePack {
  VN_CLASS(TFreeImagePack, TImagePack)
 public:
  explicit TFreeImagePack(TComponent* Owner = nullptr);
  ~TFreeImagePack() override;

  TPictureEx& Image() const { return *FImage; }
  TResourceImageLoader& ImageLoader() const { return *FImageLoader; }
  TStringList& RectList() const { return *FRectList; }

  void Loaded() override;
  void LoadPackData(TStream& Stream, bool& Handled);
  int GetCount() override { return FRectList->Count(); }
  void SetCount(int Value) override;
  void GetImageRect(int Index, TRect& Rect) override;
  void SetImageRect(int Index, const TRect& Rect) override;
  bool IsInvalidIndex(int Index) override;
  void GetImage(TPicture* Picture, int Index) override;

 private:
  std::unique_ptr<TPictureEx> FImage;
  std::unique_ptr<TResourceImageLoader> FImageLoader;
  std::unique_ptr<TStringList> FRectList;
};
