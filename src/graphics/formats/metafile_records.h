/*
 * Holds the shared ground for building and parsing enhanced-metafile data. On the writing side a
 * record is opened, its fields are appended in file order, and closing it pads it and fills in its
 * length; the buffer and record count then go to CompleteEnhanced for the header and end record.
 * On the reading side, access is by byte offset into one bounded span, and a read past the end
 * throws EInvalidGraphic through Damaged instead of touching memory.
 */
#pragma once
// Enhanced-metafile records: their type numbers, a writer that builds
// them, and a bounded reader over one record's bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/graphics_errors.h"
#include "platform/gdi/types.h"
#include "platform/rtl/little_endian.h"

namespace vn::emf {

// These values are written into the data as a record's first field, so they are fixed by the file
// format and must not be renumbered; the gaps are type numbers left undeclared here.
enum : uint32_t {
  EMR_HEADER = 1,
  EMR_POLYBEZIER = 2,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_POLYBEZIERTO = 5,
  EMR_POLYLINETO = 6,
  EMR_POLYPOLYLINE = 7,
  EMR_POLYPOLYGON = 8,
  EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11,
  EMR_SETVIEWPORTORGEX = 12,
  EMR_SETBRUSHORGEX = 13,
  EMR_EOF = 14,
  EMR_SETPIXELV = 15,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19,
  EMR_SETROP2 = 20,
  EMR_SETSTRETCHBLTMODE = 21,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_OFFSETCLIPRGN = 26,
  EMR_MOVETOEX = 27,
  EMR_EXCLUDECLIPRECT = 29,
  EMR_INTERSECTCLIPRECT = 30,
  EMR_SCALEVIEWPORTEXTEX = 31,
  EMR_SCALEWINDOWEXTEX = 32,
  EMR_SAVEDC = 33,
  EMR_RESTOREDC = 34,
  EMR_SETWORLDTRANSFORM = 35,
  EMR_MODIFYWORLDTRANSFORM = 36,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_ARC = 45,
  EMR_CHORD = 46,
  EMR_PIE = 47,
  EMR_LINETO = 54,
  EMR_ARCTO = 55,
  EMR_SETARCDIRECTION = 57,
  EMR_BEGINPATH = 59,
  EMR_ENDPATH = 60,
  EMR_CLOSEFIGURE = 61,
  EMR_FILLPATH = 62,
  EMR_STROKEANDFILLPATH = 63,
  EMR_STROKEPATH = 64,
  EMR_FLATTENPATH = 65,
  EMR_WIDENPATH = 66,
  EMR_SELECTCLIPPATH = 67,
  EMR_ABORTPATH = 68,
  EMR_FILLRGN = 71,
  EMR_EXTSELECTCLIPRGN = 75,
  EMR_BITBLT = 76,
  EMR_STRETCHBLT = 77,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTA = 83,
  EMR_EXTTEXTOUTW = 84,
  EMR_POLYBEZIER16 = 85,
  EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87,
  EMR_POLYBEZIERTO16 = 88,
  EMR_POLYLINETO16 = 89,
  EMR_POLYPOLYLINE16 = 90,
  EMR_POLYPOLYGON16 = 91,
  EMR_CREATEDIBPATTERNBRUSHPT = 94,
  EMR_EXTCREATEPEN = 95,
};

constexpr uint32_t ENHMETA_SIGNATURE = 0x464D4520;
constexpr uint32_t STOCK_OBJECT = 0x80000000;
// Mapping modes beyond the ones the context knows.
constexpr int MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5, MM_TWIPS = 6;
// The reference device our metafiles are made for: 96 pixels an inch.
constexpr int kRefPixels = 9600, kRefMillimeters = 2540;

// Appends little-endian records.
class Writer {
 public:
  // The size is not known yet, so a zero holds its place until End. FStart is a single position,
  // so records cannot nest: close one before opening the next.
  void Begin(uint32_t type) {
    FStart = FData.size();
    U32(type);
    U32(0);
  }
  void End() {
    while ((FData.size() - FStart) % 4) FData.push_back(0);
    // The size counts from the type field and includes the padding: 8 bytes of type and size plus
    // 5 of data are padded from 13 to 16, and 16 is stored.
    const uint32_t size = uint32_t(FData.size() - FStart);
    std::memcpy(&FData[FStart + 4], &size, 4);
    ++FRecords;
  }
  void U8(uint8_t v) { FData.push_back(v); }
  void U16(uint16_t v) { Bytes(&v, 2); }
  void U32(uint32_t v) { Bytes(&v, 4); }
  void I32(int32_t v) { Bytes(&v, 4); }
  void F32(float v) { Bytes(&v, 4); }
  void Point(TPoint p) { I32(p.X), I32(p.Y); }
  void Rect(const TRect& r) { I32(r.Left), I32(r.Top), I32(r.Right), I32(r.Bottom); }
  // Multi-byte values arrive here in the machine's own byte order, so the output is little-endian
  // on a little-endian machine.
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    FData.insert(FData.end(), b, b + n);
  }
  void Zeros(size_t n) { FData.insert(FData.end(), n, 0); }
  size_t Size() const { return FData.size(); }
  size_t Offset() const { return FData.size() - FStart; }  // within the open record
  uint32_t Records() const { return FRecords; }
  std::vector<uint8_t>& Data() { return FData; }
  // The position counts from the start of the whole buffer, not of the open record, and the four
  // bytes must already exist, as nothing is checked.
  void Put32(size_t at, uint32_t v) { std::memcpy(&FData[at], &v, 4); }
  size_t Start() const { return FStart; }

 private:
  std::vector<uint8_t> FData;
  size_t FStart = 0;
  uint32_t FRecords = 0;
};

// A whole metafile of w x h reference pixels: header, the records, end of file.
std::vector<uint8_t> CompleteEnhanced(Writer& Records, int w, int h, uint16_t Handles);

[[noreturn]] inline void Damaged(const char* what) {
  throw EInvalidGraphic(AnsiString("Damaged metafile: ") + what);
}

// One record's bytes; every read is checked against them.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  size_t Size() const { return FSize; }
  // Comparing n with what is left, after at is known to be in range, avoids the sum at + n, which
  // could wrap around for huge values.
  bool Has(size_t at, size_t n) const { return at <= FSize && n <= FSize - at; }
  void Need(size_t at, size_t n) const {
    if (!Has(at, n)) Damaged("record too short");
  }
  uint8_t U8(size_t at) const { return Need(at, 1), FData[at]; }
  uint16_t U16(size_t at) const { return Need(at, 2), vn::LoadLE16(FData + at); }
  int16_t I16(size_t at) const { return int16_t(U16(at)); }
  uint32_t U32(size_t at) const { return Need(at, 4), vn::LoadLE32(FData + at); }
  int32_t I32(size_t at) const { return int32_t(U32(at)); }
  float F32(size_t at) const {
    const uint32_t u = U32(at);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  TPoint Point(size_t at) const { return {I32(at), I32(at + 4)}; }
  TPoint Point16(size_t at) const { return {I16(at), I16(at + 2)}; }
  TRect Rect(size_t at) const { return {I32(at), I32(at + 4), I32(at + 8), I32(at + 12)}; }
  const uint8_t* Ptr(size_t at, size_t n) const { return Need(at, n), FData + at; }
  // A count of items of itemSize bytes at at, checked against what remains.
  size_t Count(uint32_t count, size_t at, size_t itemSize) const {
    // Dividing the remainder keeps count * itemSize from overflowing: with 10 bytes, at 2 and
    // items of 4, two items pass and three throw. The first test keeps the subtraction from
    // wrapping.
    if (at > FSize || count > (FSize - at) / itemSize) Damaged("count beyond the record");
    return count;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
};

}  // namespace vn::emf
