#include "layout/symbols/qr_code.h"

#include <algorithm>

#include "platform/gdi/canvas.h"

namespace {
const uint8_t* Bytes(TMemoryStream& s) { return static_cast<const uint8_t*>(s.Memory()); }
size_t Count(TMemoryStream& s) { return static_cast<size_t>(s.Size()); }
}  // namespace

TQRCode::TQRCode() { FBitmap.SetPixelFormat(pf24bit); }

TQRCode::~TQRCode() = default;

void TQRCode::SetData(TStream& Value) {
  FData.Clear();
  Value.SetPosition(0);
  FData.CopyFrom(Value, 0);
  FData.SetPosition(0);
  FChanged = true;
}

char TQRCode::EncodeMode() {
  if (FAutoEncodeMode) FEncodeMode = DetectEncodeMode();
  return FEncodeMode;
}

void TQRCode::SetEncodeMode(char Value) {
  if (Value == '0' || Value == 'A' || Value == '8') Store(FEncodeMode, Value);
}

void TQRCode::SetAutoEncodeMode(bool Value) { Store(FAutoEncodeMode, Value); }

void TQRCode::SetErrorCorrectLevel(char Value) {
  if (Value == 'L' || Value == 'M' || Value == 'Q' || Value == 'H') Store(FErrorCorrectLevel, Value);
}

int32_t TQRCode::Version() {
  if (FAutoVersion) {
    int32_t totalBits, capacityBits;
    BuildSegments(totalBits, capacityBits);
  }
  return FVersion;
}

void TQRCode::SetVersion(int32_t Value) {
  if (Value >= 1 && Value <= 40) Store(FVersion, Value);
}

void TQRCode::SetAutoVersion(bool Value) { Store(FAutoVersion, Value); }

void TQRCode::SetMaskNo(int32_t Value) {
  if (Value >= 0 && Value <= 7) Store(FMaskNo, Value);
}

void TQRCode::SetAutoMask(bool Value) { Store(FAutoMask, Value); }

void TQRCode::SetMergin(int32_t Value) {
  if (Value >= 0) Store(FMergin, Value);
}

void TQRCode::SetKanjiMode(bool Value) { Store(FKanjiMode, Value); }

void TQRCode::Update() {
  if (!FChanged) return;
  Encode();
  FChanged = false;
}

void TQRCode::Draw(TCanvas& canvas, const TRect& rect) {
  Update();
  if (!FFits || FBitmap.Empty()) return;
  canvas.Lock();
  FBitmap.Canvas().Lock();
  try {
    canvas.StretchDraw(rect, &FBitmap);
  } catch (...) {
    FBitmap.Canvas().Unlock();
    canvas.Unlock();
    throw;
  }
  FBitmap.Canvas().Unlock();
  canvas.Unlock();
}

void TQRCode::AssignTo(TPersistent* dest) const {
  auto* d = dynamic_cast<TQRCode*>(dest);
  if (!d) {
    TPersistent::AssignTo(dest);
    return;
  }
  auto& data = const_cast<TMemoryStream&>(FData);  // Size() is not const
  d->FData.Clear();
  if (data.Size() > 0) d->FData.WriteBuffer(data.Memory(), static_cast<int32_t>(data.Size()));
  d->FData.SetPosition(0);
  d->FBitmap.Assign(&FBitmap);
  d->FErrorCorrectLevel = FErrorCorrectLevel;
  d->FEncodeMode = FEncodeMode;
  d->FAutoEncodeMode = FAutoEncodeMode;
  d->FAutoVersion = FAutoVersion;
  d->FAutoMask = FAutoMask;
  d->FMergin = FMergin;
  d->FVersion = FVersion;
  d->FMaskNo = FMaskNo;
  d->FKanjiMode = FKanjiMode;
  d->FChanged = FChanged;
  d->FFits = FFits;
  d->FModuleCount = FModuleCount;
  d->FModules = FModules;
}

char TQRCode::DetectEncodeMode() { return vn::layout::qr::DetectEncodeMode(Bytes(FData), Count(FData)); }

vn::layout::qr::Options TQRCode::EncoderOptions() {
  vn::layout::qr::Options o;
  // Data that no symbol holds is refused before its mode is looked at.
  o.EncodeMode = FData.Size() > vn::layout::qr::kMaxCharacters ? FEncodeMode : EncodeMode();
  o.ErrorCorrectLevel = FErrorCorrectLevel;
  o.Version = FVersion;
  o.AutoVersion = FAutoVersion;
  o.MaskNo = FMaskNo;
  o.AutoMask = FAutoMask;
  o.KanjiMode = FKanjiMode;
  return o;
}

bool TQRCode::BuildSegments(int32_t& totalBits, int32_t& capacityBits) {
  vn::layout::qr::SegmentList s = vn::layout::qr::BuildSegments(Bytes(FData), Count(FData), EncoderOptions());
  FLevelIndex = vn::layout::qr::LevelIndex(FErrorCorrectLevel);
  FSegmentValues = std::move(s.Values);
  FSegmentBits = std::move(s.Bits);
  FVersion = s.Version;
  totalBits = s.TotalBits;
  capacityBits = s.CapacityBits;
  return s.Fits;
}

void TQRCode::Encode() {
  vn::layout::qr::Symbol y = vn::layout::qr::Encode(Bytes(FData), Count(FData), EncoderOptions());
  FLevelIndex = vn::layout::qr::LevelIndex(FErrorCorrectLevel);
  FSegmentValues = std::move(y.Segments.Values);
  FSegmentBits = std::move(y.Segments.Bits);
  FVersion = y.Segments.Version;
  FTotalBits = y.Segments.TotalBits;
  FCapacityBits = y.Segments.CapacityBits;
  FFits = y.Segments.Fits;
  FTotalCodewords = y.TotalCodewords;
  FDataCodewords = std::move(y.DataCodewords);
  FCodewords = std::move(y.Codewords);
  if (FFits) FMaskNo = y.MaskNo;
  FModuleCount = y.ModuleCount;
  FModules = std::move(y.Modules);
  RenderBitmap();
}

void TQRCode::RenderBitmap() {
  if (!FFits) {
    // Nothing is drawn for data that does not fit.
    FBitmap.SetSize(0, 0);
    return;
  }
  const int n = FModuleCount, side = n + 2 * FMergin;
  FBitmap.SetPixelFormat(pf24bit);
  // Every pixel is written below: the old picture need not be carried over.
  if (FBitmap.Width() != side || FBitmap.Height() != side) FBitmap.SetSize(0, 0);
  FBitmap.SetSize(side, side);
  for (int y = 0; y < side; ++y) {
    uint8_t* row = FBitmap.ScanLine(y);
    std::fill(row, row + 3 * side, 0xFF);
    int my = y - FMergin;
    if (my < 0 || my >= n) continue;
    for (int x = 0; x < n; ++x)
      if (FModules[my * n + x]) std::fill(row + 3 * (x + FMergin), row + 3 * (x + FMergin) + 3, 0);
  }
}
