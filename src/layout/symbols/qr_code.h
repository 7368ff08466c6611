#pragma once
// The QR-code engine of the QR layout objects: the bytes and settings of one
// symbol, encoded by the encoder on demand, and the symbol as a 24-bit bitmap
// with one pixel per module inside its quiet zone.
#include <cstdint>
#include <vector>

#include "layout/symbols/qr_encoder.h"
#include "platform/classes/persistent.h"
#include "platform/gdi/graphic.h"
#include "platform/rtl/streams.h"

class TCanvas;
struct TRect;

class TQRCode : public TPersistent {
 public:
  TQRCode();
  ~TQRCode() override;

  TMemoryStream& Data() { return FData; }
  // Replaces the data by the whole content of source, read from its start.
  void SetData(TStream& Value);
  void MarkChanged() { FChanged = true; }

  char EncodeMode();
  void SetEncodeMode(char Value);
  bool AutoEncodeMode() const { return FAutoEncodeMode; }
  void SetAutoEncodeMode(bool Value);
  char ErrorCorrectLevel() const { return FErrorCorrectLevel; }
  void SetErrorCorrectLevel(char Value);
  int32_t Version();
  void SetVersion(int32_t Value);
  bool AutoVersion() const { return FAutoVersion; }
  void SetAutoVersion(bool Value);
  int32_t MaskNo() const { return FMaskNo; }
  void SetMaskNo(int32_t Value);
  bool AutoMask() const { return FAutoMask; }
  void SetAutoMask(bool Value);
  int32_t Mergin() const { return FMergin; }
  void SetMergin(int32_t Value);
  // Runs of Shift-JIS double-byte characters go into kanji segments, the
  // rest into byte segments. Off by default.
  bool KanjiMode() const { return FKanjiMode; }
  void SetKanjiMode(bool Value);

  void Update();
  // Draws nothing while the data does not fit.
  void Draw(TCanvas& canvas, const TRect& rect);

  // False when the last encoding did not fit the largest (or the fixed)
  // version of the level: the bitmap is then empty and no symbol exists.
  bool Fits() const { return FFits; }
  TBitmap& Bitmap() { return FBitmap; }
  const std::vector<int32_t>& SegmentValues() const { return FSegmentValues; }
  const std::vector<int32_t>& SegmentBits() const { return FSegmentBits; }
  int32_t TotalBits() const { return FTotalBits; }
  int32_t CapacityBits() const { return FCapacityBits; }
  int32_t TotalCodewords() const { return FTotalCodewords; }
  const std::vector<uint8_t>& DataCodewords() const { return FDataCodewords; }
  const std::vector<uint8_t>& Codewords() const { return FCodewords; }
  // Side of the last symbol in modules (0 when none); dark modules as 1.
  int32_t ModuleCount() const { return FModuleCount; }
  const std::vector<uint8_t>& Modules() const { return FModules; }

 protected:
  void AssignTo(TPersistent* dest) const override;

 private:
  template <class T>
  void Store(T& field, T value) {
    if (field == value) return;
    field = value;
    FChanged = true;
  }
  char DetectEncodeMode();
  vn::layout::qr::Options EncoderOptions();
  // False when the data does not fit.
  bool BuildSegments(int32_t& totalBits, int32_t& capacityBits);
  void Encode();
  void RenderBitmap();

  TMemoryStream FData;
  char FEncodeMode = '8';
  bool FAutoEncodeMode = true;
  TBitmap FBitmap;
  int32_t FMergin = 4;
  int32_t FVersion = 1;
  bool FAutoVersion = true;
  int32_t FMaskNo = 0;
  bool FAutoMask = true;
  char FErrorCorrectLevel = 'M';
  bool FChanged = true;
  std::vector<int32_t> FSegmentValues, FSegmentBits;
  int32_t FTotalBits = 0;
  int32_t FCapacityBits = 0;
  int32_t FTotalCodewords = 0;
  std::vector<uint8_t> FDataCodewords;
  std::vector<uint8_t> FCodewords;
  int32_t FLevelIndex = 1;
  bool FKanjiMode = false;
  bool FFits = true;
  int32_t FModuleCount = 0;
  std::vector<uint8_t> FModules;
};
