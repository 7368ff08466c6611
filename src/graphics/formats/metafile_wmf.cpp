/*
 * Turns a Windows metafile of 16-bit records into an enhanced metafile held in memory. The header,
 * or failing that the window the records set, gives the picture size; a mapping from that window
 * to pixels is written first, and then the records are translated in file order. Two things carry
 * over between records: the table of object slots, which turns the old implicit object indexes
 * into explicit handles, and the current window origin. The order therefore matters, and a
 * converter is good for one run.
 */
#include "graphics/formats/metafile_wmf.h"

#include <algorithm>

#include "graphics/formats/metafile_records.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text_api.h"
#include "platform/rtl/ansi_string.h"

namespace vn::emf {

namespace {

// Marks the optional 22-byte placeable header in front of the ordinary one, which carries the
// picture's box and its units per inch.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;

class Converter {
 public:
  Converter(const uint8_t* data, size_t size) : FIn(data, size) {}

  // Width and Height are set before the records are translated, so they may have changed even when
  // a damaged record throws later.
  std::vector<uint8_t> Run(int& Width, int& Height) {
    size_t at = 0;
    TRect box{};
    int inch = 0;
    const bool placeable = FIn.Has(0, 22) && FIn.U32(0) == kPlaceableKey;
    if (placeable) {
      box = {FIn.I16(6), FIn.I16(8), FIn.I16(10), FIn.I16(12)};
      // A zero would divide by zero below, so 1440 units an inch stand in for it.
      inch = FIn.U16(14) ? FIn.U16(14) : 1440;
      at = 22;
    }
    const uint16_t kind = FIn.U16(at), headerWords = FIn.U16(at + 2);
    // Nine words are the 18 bytes skipped to reach the first record.
    if ((kind != 1 && kind != 2) || headerWords != 9) Damaged("no WMF header");
    const uint32_t objects = FIn.U16(at + 10);
    // The count comes from the file, so its use is capped here; Take adds slots when the records
    // create more objects than declared.
    FSlots.assign(std::min<uint32_t>(objects, 4096), false);
    const size_t first = at + 18;
    if (!placeable) {
      // The window the records set gives the size, one unit a pixel.
      box = ScanWindow(first);
      inch = 96;
    }
    FPlaceable = placeable;
    // Widened before subtracting and multiplying. A box 2880 units wide at 1440 an inch gives 2880
    // * 96 / 1440 = 192 pixels. A flipped box has a negative extent: its absolute value gives the
    // size, while the sign stays in the window extent below, so the mirroring is kept.
    const int64_t bw = int64_t(box.Right) - box.Left, bh = int64_t(box.Bottom) - box.Top;
    Width = int(std::clamp<int64_t>(std::llabs(bw) * 96 / inch, 1, 1 << 16));
    Height = int(std::clamp<int64_t>(std::llabs(bh) * 96 / inch, 1, 1 << 16));
    // Must precede the translated records, whose coordinates rely on it: the box is mapped onto
    // Width x Height pixels. Zero extents are replaced by 1, since a mapping cannot divide by
    // them.
    Value(EMR_SETMAPMODE, MM_ANISOTROPIC);
    Pair(EMR_SETWINDOWORGEX, box.Left, box.Top);
    Pair(EMR_SETWINDOWEXTEX, bw ? int(bw) : 1, bh ? int(bh) : 1);
    Pair(EMR_SETVIEWPORTORGEX, 0, 0);
    Pair(EMR_SETVIEWPORTEXTEX, Width, Height);
    FWindowOrg = {box.Left, box.Top};
    // Data that end exactly after a record are accepted without an end record.
    for (size_t p = first; p < FIn.Size();) {
      if (!FIn.Has(p, 6)) Damaged("WMF record cut short");
      const uint64_t words = FIn.U32(p);
      const uint16_t function = FIn.U16(p + 4);
      if (function == 0) break;  // META_EOF
      // Sizes are in 16-bit words and include the three words of size and function; a smaller
      // value could leave p standing still. The 64-bit type keeps words * 2 from overflowing.
      if (words < 3 || words * 2 > FIn.Size() - p) Damaged("bad WMF record size");
      // The reader starts after those 6 bytes, so offset 0 in Record and its helpers is the first
      // parameter. A record of 5 words leaves 4 bytes.
      const Reader r(FIn.Ptr(p + 6, size_t(words * 2 - 6)), size_t(words * 2 - 6));
      Record(function, r);
      p += size_t(words * 2);
    }
    return Finish(Width, Height);
  }

 private:
  // The last origin and the last extent found win, wherever they stand. Damage just ends the scan,
  // because the loop in Run meets the same record and throws there. Offsets here count from the
  // record's start, so y is at 6 and x at 8.
  TRect ScanWindow(size_t p) {
    TPoint org{0, 0};
    TPoint ext{0, 0};
    while (FIn.Has(p, 6)) {
      const uint64_t words = FIn.U32(p);
      const uint16_t function = FIn.U16(p + 4);
      if (function == 0 || words < 3 || words * 2 > FIn.Size() - p) break;
      if (function == 0x020B && words >= 5) org = {FIn.I16(p + 8), FIn.I16(p + 6)};
      if (function == 0x020C && words >= 5) ext = {FIn.I16(p + 8), FIn.I16(p + 6)};
      p += size_t(words * 2);
    }
    // Without a usable extent the picture becomes one unit square, which keeps the size and the
    // mapping nonzero.
    if (ext.X == 0 || ext.Y == 0) ext = {1, 1};
    return {org.X, org.Y, org.X + ext.X, org.Y + ext.Y};
  }

  void Value(uint32_t type, uint32_t v) {
    FOut.Begin(type);
    FOut.U32(v);
    FOut.End();
  }
  void Pair(uint32_t type, int a, int b) {
    FOut.Begin(type);
    FOut.I32(a), FOut.I32(b);
    FOut.End();
  }
  void Box(uint32_t type, const Reader& r) {  // bottom, right, top, left
    FOut.Begin(type);
    FOut.I32(r.I16(6)), FOut.I32(r.I16(4)), FOut.I32(r.I16(2)), FOut.I32(r.I16(0));
    FOut.End();
  }
  void Empty(uint32_t type) {
    FOut.Begin(type);
    FOut.End();
  }

  // The lowest free slot; an object the player does not draw with still
  // takes one, so that later indexes keep their meaning.
  uint32_t Take() {
    // WMF records name objects by the slot they landed in, so the search must take the lowest free
    // one. Slot i becomes handle i + 1, as handle 0 stands for the metafile itself: with slots
    // used, free, used, the result is 2.
    for (size_t i = 0; i < FSlots.size(); ++i)
      if (!FSlots[i]) {
        FSlots[i] = true;
        return uint32_t(i + 1);
      }
    if (FSlots.size() >= 4096) Damaged("too many WMF objects");
    FSlots.push_back(true);
    return uint32_t(FSlots.size());
  }

  // The count is followed by x, y pairs of 16 bits, which are widened to 32. The bounds are left
  // empty.
  void Points(uint32_t type, const Reader& r) {
    const size_t n = r.Count(r.U16(0), 2, 4);
    FOut.Begin(type);
    FOut.Rect(TRect{});
    FOut.U32(uint32_t(n));
    for (size_t i = 0; i < n; ++i) FOut.I32(r.I16(2 + i * 4)), FOut.I32(r.I16(4 + i * 4));
    FOut.End();
  }

  // The point counts of the polygons come first and the points of all of them follow. Two polygons
  // of 3 and 4 points have counts at 2 and 4, points from 6 on, and need 28 more bytes. The sum is
  // checked before anything is written.
  void PolyPolygon(const Reader& r) {
    const size_t polys = r.Count(r.U16(0), 2, 2);
    size_t total = 0;
    for (size_t k = 0; k < polys; ++k) total += r.U16(2 + k * 2);
    const size_t at = 2 + polys * 2;
    r.Count(uint32_t(std::min<size_t>(total, UINT32_MAX)), at, 4);
    FOut.Begin(EMR_POLYPOLYGON);
    FOut.Rect(TRect{});
    FOut.U32(uint32_t(polys)), FOut.U32(uint32_t(total));
    for (size_t k = 0; k < polys; ++k) FOut.U32(r.U16(2 + k * 2));
    for (size_t i = 0; i < total; ++i) FOut.I32(r.I16(at + i * 4)), FOut.I32(r.I16(at + 2 + i * 4));
    FOut.End();
  }

  // The parameters are stored last argument first, so reading backwards from 14 gives the box,
  // then the start point, then the end point.
  void Arc(uint32_t type, const Reader& r) {  // yEnd, xEnd, yStart, xStart, bottom, right, top, left
    FOut.Begin(type);
    FOut.I32(r.I16(14)), FOut.I32(r.I16(12)), FOut.I32(r.I16(10)), FOut.I32(r.I16(8));
    FOut.I32(r.I16(6)), FOut.I32(r.I16(4));
    FOut.I32(r.I16(2)), FOut.I32(r.I16(0));
    FOut.End();
  }

  void Text(TPoint at, uint32_t options, const TRect* rect, const uint8_t* s, size_t n, const Reader* dx,
            size_t dxAt) {
    FOut.Begin(EMR_EXTTEXTOUTA);
    FOut.Rect(TRect{});
    FOut.U32(1), FOut.F32(0), FOut.F32(0);
    FOut.Point(at);
    FOut.U32(uint32_t(n));
    // The fixed part of the record, with its type and size, takes 76 bytes, so the string starts
    // there. It is padded to four bytes to align the advances: 5 characters take 8 bytes and the
    // advances start at 84. An offset of 0 says there are none.
    const uint32_t offString = 76, stringBytes = uint32_t((n + 3) / 4 * 4);
    FOut.U32(offString);
    FOut.U32(options);
    FOut.Rect(rect ? *rect : TRect{});
    FOut.U32(dx ? offString + stringBytes : 0);
    FOut.Bytes(s, n);
    FOut.Zeros(stringBytes - n);
    // ANSI text: the advances of the double bytes of a character add up.
    if (dx) {
      // The caller must have checked that n advances of 16 bits are present at dxAt, or the read
      // throws.
      for (size_t i = 0; i < n; ++i) FOut.I32(dx->I16(dxAt + i * 2));
    }
    FOut.End();
  }

  // A packed DIB in the record: all of it as the header part, which the
  // player reads as one packed bitmap.
  void Dib(uint32_t, const Reader& r, size_t dibAt, const int (&v)[8], uint32_t rop) {
    // The minimum keeps the subtraction from wrapping when the record ends before dibAt. Twelve
    // bytes is the smallest bitmap header there is.
    const size_t cb = r.Size() - std::min(r.Size(), dibAt);
    if (cb < 12) Damaged("WMF bitmap cut short");
    const uint8_t* dib = r.Ptr(dibAt, cb);
    // xDest, yDest, xSrc, ySrc, cxSrc, cySrc, cxDest, cyDest in v.
    FOut.Begin(EMR_STRETCHDIBITS);
    FOut.Rect(TRect{});
    FOut.I32(v[0]), FOut.I32(v[1]), FOut.I32(v[2]), FOut.I32(v[3]), FOut.I32(v[4]), FOut.I32(v[5]);
    // The bitmap starts at 80, right behind the fixed fields. The separate bits part is empty and
    // its offset points to the end of the data.
    FOut.U32(80), FOut.U32(uint32_t(cb)), FOut.U32(uint32_t(80 + cb)), FOut.U32(0);
    FOut.U32(0), FOut.U32(rop);
    FOut.I32(v[6]), FOut.I32(v[7]);
    FOut.Bytes(dib, cb);
    FOut.End();
  }

  // A BITBLT record without a source: the source transform is the identity, and the zero offsets
  // and sizes say that no bitmap follows.
  void PatBlt(int x, int y, int w, int h, uint32_t rop) {
    FOut.Begin(EMR_BITBLT);
    FOut.Rect(TRect{});
    FOut.I32(x), FOut.I32(y), FOut.I32(w), FOut.I32(h);
    FOut.U32(rop);
    FOut.I32(0), FOut.I32(0);
    FOut.F32(1), FOut.F32(0), FOut.F32(0), FOut.F32(1), FOut.F32(0), FOut.F32(0);
    FOut.U32(0), FOut.U32(0);
    FOut.U32(0), FOut.U32(0), FOut.U32(0), FOut.U32(0);
    FOut.End();
  }

  // Translates one record. Parameters are stored in reverse order of the drawing call's arguments,
  // so y comes before x: y at 0 and x at 2 for a single point. A record too short for its
  // parameters throws from the reader.
  void Record(uint16_t function, const Reader& r) {
    switch (function) {
      // The top byte of a stored colour is masked off here and in the other colour records,
      // leaving plain red, green and blue.
      case 0x0201: Value(EMR_SETBKCOLOR, r.U32(0) & 0xFFFFFF); break;
      case 0x0102: Value(EMR_SETBKMODE, r.U16(0)); break;
      case 0x0103: {
        const uint16_t mode = r.U16(0);
        // A placeable file's box maps to the picture; only the scaling
        // modes keep that.
        if (!FPlaceable || mode == MM_ANISOTROPIC || mode == MM_ISOTROPIC) Value(EMR_SETMAPMODE, mode);
        break;
      }
      case 0x0104: Value(EMR_SETROP2, r.U16(0)); break;
      case 0x0106: Value(EMR_SETPOLYFILLMODE, r.U16(0)); break;
      case 0x0107: Value(EMR_SETSTRETCHBLTMODE, r.U16(0)); break;
      case 0x0209: Value(EMR_SETTEXTCOLOR, r.U32(0) & 0xFFFFFF); break;
      case 0x012E: Value(EMR_SETTEXTALIGN, r.U16(0)); break;
      case 0x020B:
        FWindowOrg = {r.I16(2), r.I16(0)};
        Pair(EMR_SETWINDOWORGEX, FWindowOrg.X, FWindowOrg.Y);
        break;
      case 0x020F:
        // The enhanced record sets an absolute origin, so the offset is added to the one kept:
        // from (10, 20), a move by (5, -3) writes (15, 17).
        FWindowOrg = {FWindowOrg.X + r.I16(2), FWindowOrg.Y + r.I16(0)};
        Pair(EMR_SETWINDOWORGEX, FWindowOrg.X, FWindowOrg.Y);
        break;
      case 0x020C: Pair(EMR_SETWINDOWEXTEX, r.I16(2), r.I16(0)); break;
      case 0x020D:
        // In a placeable file the viewport written by Run must stay as it is, or the box would no
        // longer fill the picture.
        if (!FPlaceable) Pair(EMR_SETVIEWPORTORGEX, r.I16(2), r.I16(0));
        break;
      case 0x020E:
        if (!FPlaceable) Pair(EMR_SETVIEWPORTEXTEX, r.I16(2), r.I16(0));
        break;
      case 0x0213: Pair(EMR_LINETO, r.I16(2), r.I16(0)); break;
      case 0x0214: Pair(EMR_MOVETOEX, r.I16(2), r.I16(0)); break;
      case 0x0415: Box(EMR_EXCLUDECLIPRECT, r); break;
      case 0x0416: Box(EMR_INTERSECTCLIPRECT, r); break;
      case 0x0418: Box(EMR_ELLIPSE, r); break;
      case 0x041B: Box(EMR_RECTANGLE, r); break;
      case 0x061C:
        FOut.Begin(EMR_ROUNDRECT);
        FOut.I32(r.I16(10)), FOut.I32(r.I16(8)), FOut.I32(r.I16(6)), FOut.I32(r.I16(4));
        FOut.I32(r.I16(2)), FOut.I32(r.I16(0));
        FOut.End();
        break;
      case 0x0817: Arc(EMR_ARC, r); break;
      case 0x081A: Arc(EMR_PIE, r); break;
      case 0x0830: Arc(EMR_CHORD, r); break;
      case 0x001E: Empty(EMR_SAVEDC); break;
      case 0x0127: {
        const int n = r.I16(0);
        FOut.Begin(EMR_RESTOREDC);
        // Negative values count back from the current state and pass unchanged; zero and positive
        // ones become -1, a single step back.
        FOut.I32(n < 0 ? n : -1);
        FOut.End();
        break;
      }
      case 0x041F:
        FOut.Begin(EMR_SETPIXELV);
        FOut.I32(r.I16(6)), FOut.I32(r.I16(4));
        FOut.U32(r.U32(0) & 0xFFFFFF);
        FOut.End();
        break;
      case 0x0521: {
        // The string is padded to a whole word and the position follows it: with 5 characters the
        // padding makes 6, y is at 8 and x at 10.
        const size_t n = r.U16(0), padded = (n + 1) / 2 * 2;
        const uint8_t* s = r.Ptr(2, n);
        Text({r.I16(4 + padded), r.I16(2 + padded)}, 0, nullptr, s, n, nullptr, 0);
        break;
      }
      case 0x0A32: {
        const TPoint at{r.I16(2), r.I16(0)};
        const size_t n = r.U16(4);
        const uint16_t options = r.U16(6);
        size_t p = 8;
        TRect rect{};
        // The rectangle is present just when one of these options is set; it moves the string from
        // offset 8 to 16.
        const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
        if (hasRect) {
          rect = {r.I16(8), r.I16(10), r.I16(12), r.I16(14)};
          p = 16;
        }
        const uint8_t* s = r.Ptr(p, n);
        const size_t dxAt = p + (n + 1) / 2 * 2;
        // No field tells whether advances follow, so the space left decides. Without a rectangle,
        // 5 characters start at 8, the advances at 14, and these need 10 bytes.
        const bool dx = r.Has(dxAt, n * 2) && n > 0;
        Text(at, options, hasRect ? &rect : nullptr, s, n, dx ? &r : nullptr, dxAt);
        break;
      }
      case 0x0324: Points(EMR_POLYGON, r); break;
      case 0x0325: Points(EMR_POLYLINE, r); break;
      case 0x0538: PolyPolygon(r); break;
      case 0x012D: {
        const uint16_t i = r.U16(0);
        // Selecting an index whose slot is free or beyond the table is ignored.
        if (i < FSlots.size() && FSlots[i]) Value(EMR_SELECTOBJECT, i + 1u);
        break;
      }
      case 0x01F0: {
        const uint16_t i = r.U16(0);
        if (i < FSlots.size() && FSlots[i]) {
          // The freed slot is what the next created object receives, as later indexes in the file
          // expect.
          FSlots[i] = false;
          Value(EMR_DELETEOBJECT, i + 1u);
        }
        break;
      }
      case 0x02FA: {
        const uint32_t slot = Take();
        FOut.Begin(EMR_CREATEPEN);
        FOut.U32(slot);
        FOut.U32(r.U16(0));
        // The width is a point of which x is used; its y at offset 4 is skipped, which puts the
        // colour at 6.
        FOut.I32(r.I16(2)), FOut.I32(0);
        FOut.U32(r.U32(6) & 0xFFFFFF);
        FOut.End();
        break;
      }
      case 0x02FC: {
        const uint32_t slot = Take();
        FOut.Begin(EMR_CREATEBRUSHINDIRECT);
        FOut.U32(slot);
        const uint16_t style = r.U16(0);
        // Styles above BS_HATCHED need more than this record's colour and hatch, so they become a
        // solid brush of the given colour.
        FOut.U32(style <= BS_HATCHED ? style : BS_SOLID);
        FOut.U32(r.U32(2) & 0xFFFFFF);
        FOut.U32(r.Has(6, 2) ? r.U16(6) : 0);
        FOut.End();
        break;
      }
      case 0x0142: {
        const uint32_t slot = Take();
        // The first 4 bytes are parameters and the bitmap follows them. In the new record it
        // starts at 32, behind the type, size, handle, usage and the four offset and size fields.
        const size_t cb = r.Size() - std::min<size_t>(r.Size(), 4);
        if (cb < 12) Damaged("WMF pattern cut short");
        FOut.Begin(EMR_CREATEDIBPATTERNBRUSHPT);
        FOut.U32(slot), FOut.U32(0);
        FOut.U32(32), FOut.U32(uint32_t(cb)), FOut.U32(uint32_t(32 + cb)), FOut.U32(0);
        FOut.Bytes(r.Ptr(4, cb), cb);
        FOut.End();
        break;
      }
      case 0x02FB: {
        const uint32_t slot = Take();
        AnsiString face;
        // The face name takes at most 32 bytes and ends at a zero or at the end of the record,
        // whichever comes first.
        for (size_t i = 18; i < 18 + 32 && r.Has(i, 1) && r.U8(i); ++i) face.push_back(char(r.U8(i)));
        WideString wide = SjisToWide(face);
        // The field holds 32 characters, so cutting at 31 leaves room for the closing zero.
        if (wide.size() > 31) wide.resize(31);
        FOut.Begin(EMR_EXTCREATEFONTINDIRECTW);
        FOut.U32(slot);
        // Height, width, escapement, orientation and weight grow from 16 to 32 bits; the eight
        // single-byte fields after them are copied as they are.
        for (size_t i = 0; i < 5; ++i) FOut.I32(r.I16(i * 2));
        for (size_t i = 10; i < 18; ++i) FOut.U8(r.U8(i));
        for (char16_t c : wide) FOut.U16(uint16_t(c));
        FOut.Zeros((32 - wide.size()) * 2);
        // The font description so far is 20 + 8 + 64 = 92 bytes; zeros fill the part behind the
        // handle up to 320.
        FOut.Zeros(320 - 92);
        FOut.End();
        break;
      }
      case 0x00F7:  // palette
      case 0x06FF:  // region
      case 0x01F9:  // pattern brush of a device bitmap
        Take();
        break;
      case 0x061D: PatBlt(r.I16(10), r.I16(8), r.I16(6), r.I16(4), r.U32(0)); break;
      case 0x0F43: {  // rop, usage, srcH, srcW, ySrc, xSrc, dstH, dstW, yDst, xDst, DIB
        const int order[8] = {r.I16(20), r.I16(18), r.I16(12), r.I16(10),
                              r.I16(8),  r.I16(6),  r.I16(16), r.I16(14)};
        Dib(EMR_STRETCHDIBITS, r, 22, order, r.U32(0));
        break;
      }
      case 0x0B41: {  // rop, srcH, srcW, ySrc, xSrc, [reserved,] dstH, dstW, yDst, xDst, DIB
        // Without a bitmap the record has an extra reserved word and is exactly 22 bytes. One with
        // a bitmap has at least 20 + 12 = 32, so the size tells them apart.
        if (r.Size() == 22) {
          PatBlt(r.I16(20), r.I16(18), r.I16(16), r.I16(14), r.U32(0));
          break;
        }
        const int order[8] = {r.I16(18), r.I16(16), r.I16(10), r.I16(8), r.I16(6), r.I16(4), r.I16(14), r.I16(12)};
        Dib(EMR_STRETCHDIBITS, r, 20, order, r.U32(0));
        break;
      }
      case 0x0940: {  // rop, ySrc, xSrc, [reserved,] height, width, yDst, xDst, DIB
        // The same distinction by size: 18 bytes without a bitmap, at least 16 + 12 = 28 with one.
        if (r.Size() == 18) {
          PatBlt(r.I16(16), r.I16(14), r.I16(12), r.I16(10), r.U32(0));
          break;
        }
        const int w = r.I16(10), h = r.I16(8);
        const int order[8] = {r.I16(14), r.I16(12), r.I16(6), r.I16(4), w, h, w, h};
        Dib(EMR_STRETCHDIBITS, r, 16, order, r.U32(0));
        break;
      }
      case 0x0D33: {  // usage, scans, startScan, yDib, xDib, height, width, yDst, xDst, DIB
        const int w = r.I16(12), h = r.I16(10);
        // The record has one size, used for both source and destination, so nothing is stretched;
        // it has no raster operation either, hence SRCCOPY.
        const int order[8] = {r.I16(16), r.I16(14), r.I16(8), r.I16(6), w, h, w, h};
        Dib(EMR_STRETCHDIBITS, r, 18, order, SRCCOPY);
        break;
      }
      // Other functions are dropped without an error, and the records after them are still
      // translated.
      default: break;
    }
  }

  std::vector<uint8_t> Finish(int w, int h) {
    // One more than the slots, because handle 0 is counted too. The table never shrinks, so its
    // size covers the highest handle given out.
    return CompleteEnhanced(FOut, w, h, uint16_t(std::min<size_t>(FSlots.size() + 1, 65535)));
  }

  Reader FIn;
  Writer FOut;
  // True while an object holds the slot; the index is the WMF object number, one less than the
  // enhanced handle.
  std::vector<bool> FSlots;
  bool FPlaceable = false;
  // Follows the window origin written last, as the starting point for relative moves.
  TPoint FWindowOrg{0, 0};
};

}  // namespace

std::vector<uint8_t> ConvertWmf(const uint8_t* data, size_t size, int& Width, int& Height) {
  return Converter(data, size).Run(Width, Height);
}

}  // namespace vn::emf
