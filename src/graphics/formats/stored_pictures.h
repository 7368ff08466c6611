#pragma once
// Picture classes whose data are kept and written back unchanged:
// metafiles (EMF and WMF, drawn by the metafile player) and icons. Each
// reads exactly its own data, so a stream holding one reads on cleanly
// behind it.
#include <cstdint>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/gdi/graphic.h"
#include "platform/gdi/graphics_errors.h"

class TRawDataGraphic : public TGraphic {
  VN_CLASS(TRawDataGraphic, TGraphic)
 public:
  void Assign(const TPersistent* Source) override;
  bool Empty() const override { return FData.empty(); }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void SetWidth(int Value) override { FWidth = Value; }
  void SetHeight(int Value) override { FHeight = Value; }
  void Draw(TCanvas&, const TRect&) override {}
  void LoadFromStream(TStream& Stream) override;
  void SaveToStream(TStream& Stream) const override;
  bool Equals(const TGraphic* Other) const override;
  const std::vector<uint8_t>& Data() const { return FData; }

 protected:
  // The size of the data at the start of head (the whole data are at least
  // that long); sets the picture size. EInvalidGraphic when not this format.
  virtual int64_t MeasureData(TStream& Stream, int64_t Available) = 0;
  int FWidth = 0, FHeight = 0;
  void SetData(std::vector<uint8_t> Value) { FData = std::move(Value); }

 private:
  std::vector<uint8_t> FData;
};

class TMetafile : public TRawDataGraphic {
  VN_CLASS(TMetafile, TRawDataGraphic)
 public:
  bool Enhanced() const { return FEnhanced; }
  void Assign(const TPersistent* Source) override;
  // Plays the records stretched into r; a WMF plays as the enhanced records
  // it was converted to on loading.
  void Draw(TCanvas& Canvas, const TRect& r) override;
  void LoadFromStream(TStream& Stream) override;
  void LoadFromClipboardFormat(uint16_t Format, const void* Data, size_t Size) override;
  // The enhanced records a metafile canvas made, at the given size.
  void SetEnhancedData(std::vector<uint8_t> Data, int Width, int Height);
  // The records played: the data themselves, or those a WMF became.
  const std::vector<uint8_t>& EnhancedData() const { return FEnhanced ? Data() : FConverted; }

 protected:
  int64_t MeasureData(TStream& Stream, int64_t Available) override;

 private:
  bool FEnhanced = true;
  std::vector<uint8_t> FConverted;
};

// An icon file's images (sizes and depths, each with its mask, or PNG);
// it draws the one that fits the target best.
class TIcon : public TRawDataGraphic {
  VN_CLASS(TIcon, TRawDataGraphic)
 public:
  void Assign(const TPersistent* Source) override;
  void LoadFromStream(TStream& Stream) override;
  void Draw(TCanvas& Canvas, const TRect& r) override;

  int ImageCount() const;
  // Width and height of image Index as its directory entry gives them.
  TSize ImageSize(int Index) const;
  // The image that fits W x H best: the smallest at least that large, else
  // the largest; the deepest of equal sizes.
  int BestImage(int W, int H) const;
  // Image Index as 24-bit colours and a 1-bit mask (1 = transparent);
  // EInvalidGraphic for damaged data.
  void DecodeImage(int Index, vn::Dib& Colors, vn::Dib& Mask) const;

 protected:
  int64_t MeasureData(TStream& Stream, int64_t Available) override;

 private:
  // The last image drawn, decoded.
  mutable int FCachedIndex = -1;
  mutable vn::Dib FCachedColors, FCachedMask;
};
