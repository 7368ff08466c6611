/*
 * Keeps metafile and icon data as the raw bytes they were read as, and works out from their
 * headers how long those bytes are. TRawDataGraphic drives loading: it asks the derived
 * MeasureData for length and picture size, checks the length against the stream and copies exactly
 * that many bytes. TMetafile then validates the records and, for WMF data, fills a second buffer
 * of converted records that drawing uses. MeasureData must leave the stream where it found it,
 * which is why the headers are read through Peek.
 */
#include "graphics/formats/stored_pictures.h"

#include "graphics/formats/metafile_player.h"
#include "graphics/formats/metafile_wmf.h"
#include "graphics/formats/picture_registry.h"
#include "platform/rtl/little_endian.h"

VN_PUBLISHED(TRawDataGraphic) {}
VN_PUBLISHED(TMetafile) {}
VN_PUBLISHED(TIcon) {}

namespace {

constexpr int64_t kMaxRawData = 256LL * 1024 * 1024;

using vn::LoadLE16;
using vn::LoadLE32;
int16_t SLE16(const uint8_t* p) { return int16_t(LoadLE16(p)); }

[[noreturn]] void Bad(const char* what) { throw EInvalidGraphic(AnsiString("Invalid ") + what); }

// Reads n bytes at the current position and goes back.
std::vector<uint8_t> Peek(TStream& s, int n) {
  std::vector<uint8_t> b(static_cast<size_t>(n));
  const int64_t at = s.Position();
  const int got = s.Read(b.data(), n);
  s.SetPosition(at);
  // A short or failed read gives a shorter vector, so callers must test size() before they index
  // it.
  b.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return b;
}

}  // namespace

void TRawDataGraphic::Assign(const TPersistent* Source) {
  // Contents are copied only from this object's own class or a descendant of it; an icon offered
  // to a metafile goes to TGraphic::Assign.
  if (!Source) {
    FData.clear();
    FWidth = FHeight = 0;
    Changed(this);
  } else if (auto* r = dynamic_cast<const TRawDataGraphic*>(Source);
             r && r->ClassType().InheritsFrom(&ClassType())) {
    FData = r->FData;
    FWidth = r->FWidth;
    FHeight = r->FHeight;
    Changed(this);
  } else {
    TGraphic::Assign(Source);
  }
}

void TRawDataGraphic::LoadFromStream(TStream& Stream) {
  const int64_t available = Stream.Size() - Stream.Position();
  const int64_t size = MeasureData(Stream, available);
  // The cap also keeps the casts to int in range, here and in SaveToStream.
  if (size <= 0 || size > available || size > kMaxRawData) Bad(ClassName().c_str());
  std::vector<uint8_t> data(static_cast<size_t>(size));
  Stream.ReadBuffer(data.data(), static_cast<int>(size));
  FData = std::move(data);
  Changed(this);
}

void TRawDataGraphic::SaveToStream(TStream& Stream) const {
  if (!FData.empty()) Stream.WriteBuffer(FData.data(), static_cast<int>(FData.size()));
}

bool TRawDataGraphic::Equals(const TGraphic* Other) const {
  auto* o = dynamic_cast<const TRawDataGraphic*>(Other);
  // Two graphics are equal when their exact class and their bytes agree; width and height are not
  // compared.
  return o && &o->ClassType() == &ClassType() && o->FData == FData;
}

void TMetafile::Assign(const TPersistent* Source) {
  if (auto* m = dynamic_cast<const TMetafile*>(Source)) {
    FEnhanced = m->FEnhanced;
    FConverted = m->FConverted;
  } else if (!Source) {
    FEnhanced = true;
    FConverted.clear();
  }
  // The kind and the converted records are set first, because the base method calls Changed and a
  // listener may then ask for EnhancedData.
  TRawDataGraphic::Assign(Source);
}

void TMetafile::LoadFromStream(TStream& Stream) {
  const int64_t at = Stream.Position();
  TRawDataGraphic::LoadFromStream(Stream);
  try {
    if (FEnhanced) {
      FConverted.clear();
      vn::emf::CheckEnhanced(Data().data(), Data().size());
    } else {
      int w = 0, h = 0;
      // The converter reports the size as well. It replaces the one from MeasureData, which is 0 x
      // 0 for a WMF without the 22-byte leading header.
      FConverted = vn::emf::ConvertWmf(Data().data(), Data().size(), w, h);
      FWidth = w, FHeight = h;
      vn::emf::CheckEnhanced(FConverted.data(), FConverted.size());
    }
  } catch (...) {
    // A damaged metafile is no picture: nothing of it stays.
    SetData({});
    FConverted.clear();
    FWidth = FHeight = 0;
    Stream.SetPosition(at);
    throw;
  }
}

void TMetafile::LoadFromClipboardFormat(uint16_t Format, const void* Data, size_t Size) {
  // CF_METAFILEPICT (the WMF records) and CF_ENHMETAFILE.
  if ((Format != 3 && Format != 14) || !Data) TRawDataGraphic::LoadFromClipboardFormat(Format, Data, Size);
  TMemoryStream s;
  s.WriteBuffer(Data, int(Size));
  s.SetPosition(0);
  // From here the bytes decide: MeasureData tells WMF from enhanced records by their headers,
  // whatever Format said.
  LoadFromStream(s);
}

// The records are taken as given. CheckEnhanced runs in LoadFromStream, not here, so the caller
// must pass complete enhanced records.
void TMetafile::SetEnhancedData(std::vector<uint8_t> Data, int Width, int Height) {
  SetData(std::move(Data));
  FEnhanced = true;
  FConverted.clear();
  FWidth = Width;
  FHeight = Height;
  Changed(this);
}

void TMetafile::Draw(TCanvas& Canvas, const TRect& r) {
  const std::vector<uint8_t>& records = EnhancedData();
  if (records.empty()) return;
  Canvas.RequiredState();
  vn::emf::PlayEnhanced(Canvas.Handle(), records.data(), records.size(), r);
  // The context's tools were the metafile's for a while.
  Canvas.Refresh();
}

int64_t TMetafile::MeasureData(TStream& Stream, int64_t Available) {
  const std::vector<uint8_t> h = Peek(Stream, 88);
  if (h.size() >= 88 && LoadLE32(&h[0]) == 1 && LoadLE32(&h[40]) == 0x464D4520) {
    FEnhanced = true;
    const int32_t l = int32_t(LoadLE32(&h[8])), t = int32_t(LoadLE32(&h[12])), r = int32_t(LoadLE32(&h[16])),
                  b = int32_t(LoadLE32(&h[20]));
    // The bounds are inclusive: left 0 and right 99 make a width of 100. The 64-bit subtraction
    // keeps extreme corners from overflowing.
    FWidth = int(int64_t(r) - l + 1);
    FHeight = int(int64_t(b) - t + 1);
    return LoadLE32(&h[48]);
  }
  if (h.size() >= 22 + 18 && LoadLE32(&h[0]) == 0x9AC6CDD7u) {
    FEnhanced = false;
    // A zero unit count falls back to 1440, which also avoids a division by zero. An extent of
    // 2880 units then gives 2880 * 96 / 1440 = 192.
    const int inch = LoadLE16(&h[14]) ? LoadLE16(&h[14]) : 1440;
    FWidth = int((int64_t(SLE16(&h[10])) - SLE16(&h[6])) * 96 / inch);
    FHeight = int((int64_t(SLE16(&h[12])) - SLE16(&h[8])) * 96 / inch);
    // The header counts 16-bit words and leaves out the leading 22 bytes: 500 words make 22 + 1000
    // = 1022 bytes.
    return 22 + int64_t(LoadLE32(&h[22 + 6])) * 2;
  }
  if (h.size() >= 18 && (LoadLE16(&h[0]) == 1 || LoadLE16(&h[0]) == 2) && LoadLE16(&h[2]) == 9) {
    FEnhanced = false;
    FWidth = FHeight = 0;
    return int64_t(LoadLE32(&h[6])) * 2;
  }
  (void)Available;
  Bad("metafile");
}

int64_t TIcon::MeasureData(TStream& Stream, int64_t Available) {
  const std::vector<uint8_t> h = Peek(Stream, 6);
  if (h.size() < 6 || LoadLE16(&h[0]) != 0 || (LoadLE16(&h[2]) != 1 && LoadLE16(&h[2]) != 2) ||
      LoadLE16(&h[4]) == 0)
    Bad("icon");
  const int count = LoadLE16(&h[4]);
  // The whole directory of 16-byte entries must fit in the data before the loop below indexes it.
  if (6 + int64_t(count) * 16 > Available) Bad("icon");
  const std::vector<uint8_t> dir = Peek(Stream, 6 + count * 16);
  int64_t end = 6 + int64_t(count) * 16;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = &dir[size_t(6 + i * 16)];
    if (i == 0) {
      // The directory holds each side in one byte, so 256 is stored as 0. The first entry gives
      // the size of the whole icon.
      FWidth = e[0] ? e[0] : 256;
      FHeight = e[1] ? e[1] : 256;
    }
    // Images may stand in any order, so the data end at the furthest offset plus size. Two images
    // at 38 and 1038 with 1000 and 500 bytes give 1538.
    end = std::max<int64_t>(end, int64_t(LoadLE32(e + 12)) + LoadLE32(e + 8));
  }
  return end;
}
