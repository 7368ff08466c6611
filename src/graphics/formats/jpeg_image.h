#pragma once
// JPEG pictures through libjpeg-turbo: the compressed data are kept as they
// came and written back unchanged; the bitmap is decoded on demand at the
// chosen scale. Every decoder failure raises EInvalidGraphic.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/graphic.h"
#include "platform/gdi/graphics_errors.h"

enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };
enum TJPEGPerformance { jpBestQuality, jpBestSpeed };

class TJPEGImage : public TGraphic {
  VN_CLASS(TJPEGImage, TGraphic)
 public:
  TJPEGImage();
  ~TJPEGImage() override;

  void Assign(const TPersistent* Source) override;
  bool Empty() const override;
  // The size of the picture as decoded at the current scale.
  int Width() const override;
  int Height() const override;
  // A JPEG has the size of its data.
  void SetWidth(int) override {}
  void SetHeight(int) override {}

  void Draw(TCanvas& Canvas, const TRect& Rect) override;
  // The whole rest of the stream is the JPEG data.
  void LoadFromStream(TStream& Stream) override;
  void SaveToStream(TStream& Stream) const override;
  bool Equals(const TGraphic* Other) const override;
  // The stored form: a 32-bit size, then the data.
  virtual void ReadData(TStream& Stream);
  void WriteData(TStream& Stream) const;

  TJPEGScale Scale() const { return FScale; }
  void SetScale(TJPEGScale Value);
  TJPEGPerformance Performance() const { return FPerformance; }
  void SetPerformance(TJPEGPerformance Value);
  bool Smoothing() const { return FSmoothing; }
  void SetSmoothing(bool Value);
  int CompressionQuality() const { return FQuality; }
  void SetCompressionQuality(int Value) { FQuality = Value < 1 ? 1 : Value > 100 ? 100 : Value; }

  // Decodes the bitmap when it is not there yet.
  void DIBNeeded();
  // Compresses the bitmap when there are no data yet.
  void JPEGNeeded();
  // Replaces the data by a compression of the current bitmap.
  void Compress();
  // The decoded picture (decoded first), 24 bits.
  TBitmap& Bitmap();
  const std::vector<uint8_t>& Data() const { return FData; }

 protected:
  // Takes the data over, reading the header (EInvalidGraphic when bad).
  void SetData(std::vector<uint8_t> Value);

 private:
  std::vector<uint8_t> FData;
  int FImageWidth = 0, FImageHeight = 0;
  std::unique_ptr<TBitmap> FBitmap;
  TJPEGScale FScale = jsFullSize;
  TJPEGPerformance FPerformance = jpBestQuality;
  bool FSmoothing = true;
  int FQuality = 90;
};

// Checks the data before any decoding: refuses JPEG data the decoder cannot
// show with "未対応のJPEG形式です".
class TSafetyJPEGImage : public TJPEGImage {
  VN_CLASS(TSafetyJPEGImage, TJPEGImage)
 public:
  void Draw(TCanvas& Canvas, const TRect& Rect) override;
  void LoadFromStream(TStream& Stream) override;
  void ReadData(TStream& Stream) override;
};

// Frame facts from the first start-of-frame marker; all -1 when none is
// found. The stream's position is kept.
struct TJPEGProbe {
  int Width = -1, Height = -1, Components = -1;
};
TJPEGProbe ProbeJPEG(TStream& Stream);

namespace vn::graphics {
const AnsiString& UnsupportedJPEGMessage();
// The class that pictures stored under the name "TJPEGImage" are read into.
const TClassInfo& StoredJPEGImageClass();

// Decoding and encoding without a picture object.
struct JPEGDecodeOptions {
  int ScaleDenom = 1;  // 1, 2, 4 or 8
  bool Fast = false;
  bool Smoothing = true;
};
struct JPEGHeader {
  int Width = 0, Height = 0, Components = 0;
  // The data are too short for the picture they announce.
  bool Truncated = false;
  // Bytes the decoder keeps for a progressive picture (0 for others).
  int64_t DecoderMemory = 0;
};
// The frame at full scale; EInvalidGraphic when the header is bad.
JPEGHeader ReadJPEGHeader(const uint8_t* Data, size_t Size);
// EInvalidGraphic for a picture beyond the pixel budget, data cut short, or
// a progressive picture the decoder has no memory for.
void CheckJPEGHeader(const JPEGHeader& Header);
// Any frame, also of four components (CMYK and YCCK, turned into RGB), into
// a 24-bit bitmap; memory grows with the rows the data deliver.
Dib DecodeJPEG(const uint8_t* Data, size_t Size, const JPEGDecodeOptions& Options);
std::vector<uint8_t> EncodeJPEG(const Dib& Image, int Quality);
}  // namespace vn::graphics
