#pragma once
// Pictures of the framework: the abstract graphic, the bitmap (a DIB in
// memory with its own canvas) and the picture that holds one graphic.
#include <functional>
#include <memory>

#include "platform/gdi/canvas.h"
#include "platform/gdi/dib.h"
#include "platform/rtl/streams.h"

class TGraphic : public TPersistent {
  VN_CLASS(TGraphic, TPersistent)
 public:
  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int Value) = 0;
  virtual void SetHeight(int Value) = 0;
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  virtual HPALETTE Palette() const { return nullptr; }
  virtual void SetPalette(HPALETTE) {}

  // Draws the picture stretched into r (logical units of the canvas).
  virtual void Draw(TCanvas& canvas, const TRect& r) = 0;
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) const = 0;
  // The data of a clipboard format; a class that reads none raises EInvalidGraphic.
  virtual void LoadFromClipboardFormat(uint16_t format, const void* data, size_t size);
  virtual void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName) const;
  // Same class and the same stored data.
  virtual bool Equals(const TGraphic* other) const;

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  virtual void Changed(TObject* sender);

 private:
  bool FTransparent = false, FModified = false;
  TNotifyEvent FOnChange;
};

enum TTransparentMode { tmAuto, tmFixed };
enum TBitmapHandleType { bmDIB, bmDDB };

namespace vn {
// The BMP reader and writer of bitmaps, installed by the graphics module at
// start-up; without one, loading raises EInvalidGraphic.
struct BitmapCodec {
  std::function<Dib(TStream&)> Read;
  std::function<void(const Dib&, TStream&)> Write;
};
void SetBitmapCodec(BitmapCodec codec);
}  // namespace vn

class TBitmap : public TGraphic {
  VN_CLASS(TBitmap, TGraphic)
 public:
  TBitmap();
  ~TBitmap() override;

  void Assign(const TPersistent* source) override;
  bool Empty() const override { return FImage->Empty(); }
  int Width() const override { return FImage->Width(); }
  int Height() const override { return FImage->Height(); }
  void SetWidth(int Value) override { SetSize(Value, Height()); }
  void SetHeight(int Value) override { SetSize(Width(), Value); }
  // New pixels are white; the overlapping part keeps its pixels.
  void SetSize(int width, int height);

  // pfDevice until a format is set or loaded (drawn as 32 bits).
  TPixelFormat PixelFormat() const { return FDeviceFormat ? pfDevice : FImage->PixelFormat(); }
  void SetPixelFormat(TPixelFormat Value);
  bool Monochrome() const { return FImage->BitCount() == 1; }
  void SetMonochrome(bool Value);
  TBitmapHandleType HandleType() const { return bmDIB; }
  // The colour table of an indexed bitmap as a palette (none otherwise).
  HPALETTE Palette() const override;
  void SetPalette(HPALETTE Value) override;

  // Row y from the top; the bitmap stops sharing its pixels first.
  uint8_t* ScanLine(int y);
  const vn::Dib& Image() const { return *FImage; }
  // The pixels themselves: a holder sees what the bitmap draws.
  HBITMAP Handle();
  void SetHandle(HBITMAP Value);
  // Hands the pixels over and leaves the bitmap empty.
  HBITMAP ReleaseHandle();
  bool SharesImageWith(const TBitmap& other) const { return FImage == other.FImage; }

  TCanvas& Canvas();
  TColor TransparentColor();
  void SetTransparentColor(TColor Value);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode Value);

  void Draw(TCanvas& canvas, const TRect& r) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  bool Equals(const TGraphic* other) const override;

 private:
  class TBitmapCanvas;
  void Unshare();
  // Takes pixels of its own (shared with no other bitmap) or, with share, another bitmap's.
  void NewImage(std::shared_ptr<vn::Dib> image, bool deviceFormat, std::shared_ptr<const void> share = nullptr);

  std::shared_ptr<vn::Dib> FImage;
  // Shared by the bitmaps that share FImage through Assign; holders of the
  // handle do not count, they see every change.
  std::shared_ptr<const void> FShare;
  bool FDeviceFormat = true;
  std::unique_ptr<TBitmapCanvas> FCanvas;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
};

class TPicture : public TPersistent {
  VN_CLASS(TPicture, TPersistent)
 public:
  TPicture();
  ~TPicture() override;
  void Assign(const TPersistent* source) override;
  TGraphic* Graphic() const { return FGraphic.get(); }
  // Keeps a copy of graphic (none for null).
  void SetGraphic(const TGraphic* Value);
  // Takes graphic over.
  void SetGraphicOwned(std::unique_ptr<TGraphic> Value);
  // The graphic as a bitmap; any other graphic is replaced by an empty one.
  TBitmap& Bitmap();
  int Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int Height() const { return FGraphic ? FGraphic->Height() : 0; }
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  virtual void Changed();

 protected:
  void AssignTo(TPersistent* dest) const override;

 private:
  std::unique_ptr<TGraphic> FGraphic;
  TNotifyEvent FOnChange;
};
