/*
 * Records drawing made on a canvas as enhanced-metafile records and gives the finished bytes to
 * the TMetafile when the canvas is destroyed. The device context has a recorder attached, and its
 * drawing calls arrive at Recorder's overrides. Each override first runs Sync, which compares the
 * context's state with the state already recorded and writes the differences, so settings and
 * objects precede the drawing that uses them. The records collect in one Writer until
 * CompleteEnhanced adds the header and the end record around them.
 */
#include "graphics/formats/metafile_canvas.h"

#include <algorithm>
#include <optional>

#include "graphics/formats/bmp_format.h"
#include "graphics/formats/metafile_records.h"
#include "platform/rtl/ansi_string.h"
#include "platform/rtl/mbcs.h"

VN_PUBLISHED(TMetafileCanvas) {}

namespace vn::emf {

namespace {

// A device of the metafile's size that shows nothing: the recorder takes
// every drawing call before it would reach the surface.
class RecordDevice : public Device {
 public:
  RecordDevice(int w, int h) : FW(w), FH(h) {}
  int Width() const override { return FW; }
  int Height() const override { return FH; }
  // The same 96 dpi is used by CompleteEnhanced to turn pixels into the frame's hundredths of a
  // millimetre.
  int LogPixelsY() const override { return 96; }

 private:
  int FW, FH;
};

// Starts from an inside-out rectangle, so the first point sets all four sides: (3, 5) and (1, 9)
// give {1, 5, 3, 9}. With no points that rectangle would survive, so a default one is returned.
TRect BoundsOf(const TPoint* p, int n) {
  TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int i = 0; i < n; ++i) {
    r.Left = std::min(r.Left, p[i].X), r.Top = std::min(r.Top, p[i].Y);
    r.Right = std::max(r.Right, p[i].X), r.Bottom = std::max(r.Bottom, p[i].Y);
  }
  return n ? r : TRect{};
}

// Widens an eight-bit raster code to the 32-bit form that records hold. The code is the third
// byte; the named operations also carry a low word, while any other code gets zeros there, so 0x0A
// becomes 0x000A0000.
uint32_t FullRop(uint8_t code) {
  switch (code) {
    case 0xF0: return PATCOPY;
    case 0x55: return DSTINVERT;
    case 0x00: return BLACKNESS;
    case 0xFF: return WHITENESS;
    case 0x5A: return PATINVERT;
    case 0xCC: return SRCCOPY;
    default: return uint32_t(code) << 16;
  }
}

// The packed DIB (header and colours, then the pixels) of bits.
void PackDib(const Dib& bits, std::vector<uint8_t>& info, std::vector<uint8_t>& pixels) {
  // WriteBmp produces a whole file, but records store no 14-byte file header. The field at offset
  // 10 tells where the pixels start: with a value of 54, info takes bytes 14 to 53 and pixels the
  // rest.
  TMemoryStream file;
  vn::graphics::WriteBmp(bits, file);
  const auto* data = static_cast<const uint8_t*>(file.Memory());
  const size_t size = size_t(file.Size());
  const uint32_t offBits = vn::LoadLE32(data + 10);
  info.assign(data + 14, data + offBits);
  pixels.assign(data + offBits, data + size);
}

}  // namespace

// The cached fields describe what a player would hold after the records written so far. Change
// them just together with a record, or Sync will leave out a setting that playback needs.
class Recorder : public DrawRecorder {
 public:
  Recorder(int w, int h) : FW(w), FH(h) {}

  // For rpPolyPolygon, polygons is the number of entries in counts. For the other multi-point
  // kinds it is the number of points itself, and counts is not read.
  void Poly(DeviceContext& dc, PolyKind kind, const TPoint* points, const int* counts, int polygons) override {
    const bool to = kind == rpLineTo || kind == rpPolylineTo || kind == rpPolyBezierTo;
    Sync(dc, to);
    if (kind == rpLineTo) {
      FW_.Begin(EMR_LINETO);
      FW_.Point(points[0]);
      FW_.End();
      FPos = points[0];
      return;
    }
    if (kind == rpPolyPolygon) {
      int total = 0;
      for (int k = 0; k < polygons; ++k) total += counts[k];
      FW_.Begin(EMR_POLYPOLYGON);
      FW_.Rect(BoundsOf(points, total));
      FW_.U32(uint32_t(polygons));
      FW_.U32(uint32_t(total));
      for (int k = 0; k < polygons; ++k) FW_.U32(uint32_t(counts[k]));
      for (int i = 0; i < total; ++i) FW_.Point(points[i]);
      FW_.End();
      return;
    }
    const uint32_t type = kind == rpPolyline     ? EMR_POLYLINE
                          : kind == rpPolylineTo ? EMR_POLYLINETO
                          : kind == rpPolyBezier ? EMR_POLYBEZIER
                                                 : EMR_POLYBEZIERTO;
    FW_.Begin(type);
    FW_.Rect(BoundsOf(points, polygons));
    FW_.U32(uint32_t(polygons));
    for (int i = 0; i < polygons; ++i) FW_.Point(points[i]);
    FW_.End();
    // Playback ends such a record at its last point, so following it here saves a needless
    // EMR_MOVETOEX before the next connected line.
    if (to) FPos = points[polygons - 1];
  }

  void Box(DeviceContext& dc, BoxKind kind, const TRect& rect, TSize corner) override {
    Sync(dc, false);
    FW_.Begin(kind == rbRectangle ? EMR_RECTANGLE : kind == rbEllipse ? EMR_ELLIPSE : EMR_ROUNDRECT);
    FW_.Rect(rect);
    if (kind == rbRoundRect) FW_.I32(corner.cx), FW_.I32(corner.cy);
    FW_.End();
  }

  void Paint(DeviceContext& dc, const Region& device, const HBRUSH& brush, uint8_t rop) override {
    // The brush of the call, which need not be the selected one.
    const HBRUSH selected = dc.State().Brush;
    // Sync takes the brush from the context's state, so the call's brush is put there while it
    // runs. FBrush keeps the call's brush afterwards, which makes the next Sync select the
    // restored one again if they differ.
    dc.State().Brush = brush;
    Sync(dc, false);
    dc.State().Brush = selected;
    for (const TRect& r : device.Rects()) {
      // The region is in device pixels but the record wants logical units. An axis that runs
      // upwards swaps the corners, hence the minimum and the absolute differences below.
      const TPoint a = dc.ToLogical({r.Left, r.Top}), b = dc.ToLogical({r.Right, r.Bottom});
      FW_.Begin(EMR_BITBLT);
      FW_.Rect(r);
      FW_.I32(std::min(a.X, b.X)), FW_.I32(std::min(a.Y, b.Y));
      FW_.I32(std::abs(b.X - a.X)), FW_.I32(std::abs(b.Y - a.Y));
      FW_.U32(FullRop(rop));
      FW_.I32(0), FW_.I32(0);
      FW_.F32(1), FW_.F32(0), FW_.F32(0), FW_.F32(1), FW_.F32(0), FW_.F32(0);
      FW_.U32(0), FW_.U32(0);
      // Zero offsets and sizes mean that there is no source bitmap; Player::Blit then fills with
      // the selected brush through PatBlt.
      FW_.U32(0), FW_.U32(0), FW_.U32(0), FW_.U32(0);
      FW_.End();
    }
  }

  void Bits(DeviceContext& dc, const TRect& dest, const Dib& bits, const TRect& source, uint32_t rop) override {
    Sync(dc, false);
    // Only the rows and columns drawn are kept.
    TRect s;
    if (!IntersectRect(s,
                       TRect{std::min(source.Left, source.Right), std::min(source.Top, source.Bottom),
                             std::max(source.Left, source.Right), std::max(source.Top, source.Bottom)},
                       TRect{0, 0, bits.Width(), bits.Height()}))
      return;
    // Depths under 8 bits are widened to 24 and converted by colour. From 8 bits up the raw pixel
    // values are copied, so the colour table and the 16-bit masks must come along to keep their
    // meaning.
    Dib part(s.Width(), s.Height(), bits.BitCount() < 8 ? 24 : bits.BitCount());
    if (bits.BitCount() >= 8) part.SetColorTable(bits.ColorTable());
    if (bits.BitCount() == 16) part.SetMasks(bits.RedMask(), bits.GreenMask(), bits.BlueMask());
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) {
        const int sx = s.Left + x, sy = s.Top + y;
        if (bits.BitCount() < 8)
          part.SetPixel(x, y, part.ColorToValue(bits.PixelColor(sx, sy)));
        else
          part.SetPixel(x, y, bits.Pixel(sx, sy));
      }
    // Mirrored sources keep their direction through the destination size.
    const bool flipX = source.Right < source.Left, flipY = source.Bottom < source.Top;
    std::vector<uint8_t> info, pixels;
    PackDib(part, info, pixels);
    FW_.Begin(EMR_STRETCHDIBITS);
    FW_.Rect(dc.ToDeviceRect(dest));
    // A mirrored axis starts at the far edge and gets a negative size: a destination from 10 to 30
    // is written as x 30 and width -20.
    FW_.I32(flipX ? dest.Right : dest.Left), FW_.I32(flipY ? dest.Bottom : dest.Top);
    FW_.I32(0), FW_.I32(0), FW_.I32(s.Width()), FW_.I32(s.Height());
    // The fixed part is 80 bytes: 8 for type and size, 16 for the bounds and 14 fields of four
    // bytes. Adding a field moves both offsets.
    const uint32_t offBmi = 80, offBits = offBmi + uint32_t(info.size());
    FW_.U32(offBmi), FW_.U32(uint32_t(info.size())), FW_.U32(offBits), FW_.U32(uint32_t(pixels.size()));
    FW_.U32(0);  // DIB_RGB_COLORS
    FW_.U32(rop);
    FW_.I32(flipX ? -dest.Width() : dest.Width()), FW_.I32(flipY ? -dest.Height() : dest.Height());
    FW_.Bytes(info.data(), info.size());
    FW_.Bytes(pixels.data(), pixels.size());
    FW_.End();
  }

  void Text(DeviceContext& dc, int x, int y, uint32_t options, const TRect* rect, const char* text, int length,
            const int* dx) override {
    // With TA_UPDATECP the text starts at the current position, so that position has to be
    // recorded first.
    Sync(dc, (dc.State().TextAlign & TA_UPDATECP) != 0);
    const AnsiString sjis(text, size_t(length));
    const WideString wide = SjisToWide(sjis);
    // Advances per character from the advances per byte.
    std::vector<int32_t> advances;
    if (dx) {
      for (size_t i = 0; i < sjis.size();) {
        const size_t n = vn::SjisCharLen(sjis, i);
        int32_t sum = 0;
        for (size_t k = 0; k < n; ++k) sum += dx[i + k];
        advances.push_back(sum);
        i += n;
      }
      // The record needs one advance for each UTF-16 unit. If the conversion gave another number
      // of units, the advances are dropped and their offset is written as 0.
      if (advances.size() != wide.size()) advances.clear();
    }
    FW_.Begin(EMR_EXTTEXTOUTW);
    FW_.Rect(rect ? dc.ToDeviceRect(*rect) : TRect{});
    FW_.U32(1);  // GM_COMPATIBLE
    FW_.F32(0), FW_.F32(0);
    FW_.I32(x), FW_.I32(y);
    FW_.U32(uint32_t(wide.size()));
    const uint32_t offString = 76;
    // Rounds the string up to four bytes so that the advances after it are aligned: 3 characters
    // take 6 bytes, stored as 8 with two zeros.
    const uint32_t stringBytes = uint32_t((wide.size() * 2 + 3) / 4 * 4);
    FW_.U32(offString);
    FW_.U32(options);
    FW_.Rect(rect ? *rect : TRect{});
    FW_.U32(advances.empty() ? 0 : offString + stringBytes);
    for (char16_t c : wide) FW_.U16(uint16_t(c));
    FW_.Zeros(stringBytes - wide.size() * 2);
    for (int32_t a : advances) FW_.I32(a);
    FW_.End();
  }

  void Pixel(DeviceContext& dc, TPoint p, COLORREF color) override {
    Sync(dc, false);
    FW_.Begin(EMR_SETPIXELV);
    FW_.Point(p);
    FW_.U32(color & 0xFFFFFF);
    FW_.End();
  }

  void Path(DeviceContext& dc, PathCall call, int mode) override {
    Sync(dc, false);
    // Indexed directly by call, so the entries must keep the order of the PathCall values.
    static constexpr uint32_t types[] = {EMR_BEGINPATH,         EMR_ENDPATH,    EMR_CLOSEFIGURE,
                                         EMR_ABORTPATH,         EMR_STROKEPATH, EMR_FILLPATH,
                                         EMR_STROKEANDFILLPATH, EMR_WIDENPATH,  EMR_SELECTCLIPPATH};
    FW_.Begin(types[call]);
    if (call == rcStroke || call == rcFill || call == rcStrokeAndFill) FW_.Rect(TRect{0, 0, FW - 1, FH - 1});
    if (call == rcSelectClip) FW_.U32(uint32_t(mode));
    FW_.End();
  }

  // Two slots for each kind of object, and 0.
  std::vector<uint8_t> Finish() { return CompleteEnhanced(FW_, FW, FH, 7); }

 private:
  // Records what changed in the context's state since the last drawing.
  void Sync(DeviceContext& dc, bool position) {
    // The first run writes the mapping, clip, objects and settings in full; later runs write what
    // differs. The position is compared just for callers that draw from it, so plain moves cost no
    // record.
    const DcState& st = dc.State();
    if (!FSynced || !(st.Map.Mode == FMap.Mode && st.Map.WindowOrg == FMap.WindowOrg &&
                      st.Map.ViewportOrg == FMap.ViewportOrg && st.Map.WindowExt == FMap.WindowExt &&
                      st.Map.ViewportExt == FMap.ViewportExt)) {
      Value(EMR_SETMAPMODE, uint32_t(st.Map.Mode));
      // Extents have no effect in MM_TEXT. In the other modes the mode goes first, because GDI
      // ignores extents set while a fixed mode is active.
      if (st.Map.Mode != MM_TEXT) {
        PointRecord(EMR_SETWINDOWEXTEX, {st.Map.WindowExt.cx, st.Map.WindowExt.cy});
        PointRecord(EMR_SETVIEWPORTEXTEX, {st.Map.ViewportExt.cx, st.Map.ViewportExt.cy});
      }
      PointRecord(EMR_SETWINDOWORGEX, st.Map.WindowOrg);
      PointRecord(EMR_SETVIEWPORTORGEX, st.Map.ViewportOrg);
      FMap = st.Map;
    }
    if (!FSynced || st.Clip.has_value() != FClip.has_value() || (st.Clip && !(*st.Clip == *FClip))) {
      FW_.Begin(EMR_EXTSELECTCLIPRGN);
      if (!st.Clip) {
        // A copy with zero bytes of region data removes the clip on playback.
        FW_.U32(0), FW_.U32(RGN_COPY);
      } else {
        const std::vector<TRect> rects = st.Clip->Rects();
        // A 32-byte region header is followed by 16 bytes for each rectangle, so two rectangles
        // announce 64 bytes.
        FW_.U32(uint32_t(32 + rects.size() * 16));
        FW_.U32(RGN_COPY);
        FW_.U32(32), FW_.U32(1), FW_.U32(uint32_t(rects.size())), FW_.U32(uint32_t(rects.size() * 16));
        FW_.Rect(st.Clip->Box());
        for (const TRect& r : rects) FW_.Rect(r);
      }
      FW_.End();
      FClip = st.Clip;
    }
    if (!FSynced || st.Pen != FPen) SelectPen(st.Pen);
    if (!FSynced || st.Brush != FBrush) SelectBrush(st.Brush);
    if (!FSynced || st.Font != FFont) SelectFont(st.Font);
    auto setting = [this](bool& known, uint32_t& last, uint32_t type, uint32_t value) {
      // A separate flag is needed because any value, 0 included, may be a real setting that has
      // not been written yet.
      if (known && last == value) return;
      Value(type, value);
      known = true;
      last = value;
    };
    setting(FKnown[0], FLast[0], EMR_SETTEXTCOLOR, st.TextColor & 0xFFFFFF);
    setting(FKnown[1], FLast[1], EMR_SETBKCOLOR, st.BkColor & 0xFFFFFF);
    setting(FKnown[2], FLast[2], EMR_SETBKMODE, uint32_t(st.BkMode));
    setting(FKnown[3], FLast[3], EMR_SETROP2, uint32_t(st.Rop2));
    setting(FKnown[4], FLast[4], EMR_SETSTRETCHBLTMODE, uint32_t(st.StretchMode));
    setting(FKnown[5], FLast[5], EMR_SETPOLYFILLMODE, uint32_t(st.PolyFillMode));
    setting(FKnown[6], FLast[6], EMR_SETTEXTALIGN, st.TextAlign);
    setting(FKnown[7], FLast[7], EMR_SETARCDIRECTION, uint32_t(st.ArcDirection));
    if (position && (!FPosKnown || !(st.CurrentPos == FPos))) {
      PointRecord(EMR_MOVETOEX, st.CurrentPos);
      FPos = st.CurrentPos;
      FPosKnown = true;
    }
    FSynced = true;
  }

  void Value(uint32_t type, uint32_t v) {
    FW_.Begin(type);
    FW_.U32(v);
    FW_.End();
  }
  void PointRecord(uint32_t type, TPoint p) {
    FW_.Begin(type);
    FW_.Point(p);
    FW_.End();
  }

  // Objects take turns in two slots per kind: the new one is made in the
  // free slot and selected, then the old one deleted.
  uint32_t NextSlot(int kind) {
    // Pens use slots 1 and 2, brushes 3 and 4, fonts 5 and 6; with entry 0 that makes the 7
    // handles passed in Finish. A brush in slot 3 is followed by one in slot 4, and after a stock
    // object the first slot is taken again.
    uint32_t& current = FSlot[kind];
    const uint32_t base = 1 + uint32_t(kind) * 2;
    const uint32_t slot = current == base ? base + 1 : base;
    return slot;
  }
  void Selected(int kind, uint32_t slot) {
    FW_.Begin(EMR_SELECTOBJECT);
    FW_.U32(slot);
    FW_.End();
    // The old object is deleted after the new one is selected, since GDI does not delete an object
    // still in use. Stock objects have no slot to free.
    if (FSlot[kind] != 0 && !(FSlot[kind] & STOCK_OBJECT)) {
      FW_.Begin(EMR_DELETEOBJECT);
      FW_.U32(FSlot[kind]);
      FW_.End();
    }
    FSlot[kind] = slot;
  }

  void SelectPen(const HPEN& pen) {
    FPen = pen;
    if (!pen) return Selected(0, STOCK_OBJECT | BLACK_PEN);
    const uint32_t slot = NextSlot(0);
    // EMR_CREATEPEN holds a plain line style. A style with type, cap or join bits goes into the
    // extended record, which has room for them.
    if ((pen->Style & ~PS_STYLE_MASK) == 0) {
      FW_.Begin(EMR_CREATEPEN);
      FW_.U32(slot);
      FW_.U32(pen->Style);
      FW_.I32(pen->Width), FW_.I32(0);
      FW_.U32(pen->Color & 0xFFFFFF);
    } else {
      FW_.Begin(EMR_EXTCREATEPEN);
      FW_.U32(slot);
      FW_.U32(0), FW_.U32(0), FW_.U32(0), FW_.U32(0);
      FW_.U32(pen->Style);
      FW_.U32(uint32_t(pen->Width));
      FW_.U32(BS_SOLID);
      FW_.U32(pen->Color & 0xFFFFFF);
      FW_.U32(0), FW_.U32(0);
    }
    FW_.End();
    Selected(0, slot);
  }

  void SelectBrush(const HBRUSH& brush) {
    FBrush = brush;
    if (!brush) return Selected(1, STOCK_OBJECT | NULL_BRUSH);
    const uint32_t slot = NextSlot(1);
    if (brush->Style == BS_PATTERN && brush->Pattern) {
      std::vector<uint8_t> info, pixels;
      PackDib(*brush->Pattern, info, pixels);
      FW_.Begin(EMR_CREATEDIBPATTERNBRUSHPT);
      FW_.U32(slot);
      FW_.U32(0);  // DIB_RGB_COLORS
      FW_.U32(32), FW_.U32(uint32_t(info.size())), FW_.U32(32 + uint32_t(info.size())),
          FW_.U32(uint32_t(pixels.size()));
      FW_.Bytes(info.data(), info.size());
      FW_.Bytes(pixels.data(), pixels.size());
    } else {
      FW_.Begin(EMR_CREATEBRUSHINDIRECT);
      FW_.U32(slot);
      // A pattern brush without a bitmap is recorded as a solid brush of its colour.
      FW_.U32(brush->Style == BS_PATTERN ? BS_SOLID : brush->Style);
      FW_.U32(brush->Color & 0xFFFFFF);
      FW_.U32(uint32_t(brush->Hatch));
    }
    FW_.End();
    Selected(1, slot);
  }

  void SelectFont(const HFONT& font) {
    FFont = font;
    if (!font) return Selected(2, STOCK_OBJECT | SYSTEM_FONT);
    const LOGFONT& lf = font->LogFont;
    const uint32_t slot = NextSlot(2);
    FW_.Begin(EMR_EXTCREATEFONTINDIRECTW);
    FW_.U32(slot);
    FW_.I32(lf.lfHeight), FW_.I32(lf.lfWidth), FW_.I32(lf.lfEscapement), FW_.I32(lf.lfOrientation);
    FW_.I32(lf.lfWeight);
    FW_.U8(lf.lfItalic), FW_.U8(lf.lfUnderline), FW_.U8(lf.lfStrikeOut), FW_.U8(lf.lfCharSet);
    FW_.U8(lf.lfOutPrecision), FW_.U8(lf.lfClipPrecision), FW_.U8(lf.lfQuality), FW_.U8(lf.lfPitchAndFamily);
    WideString face = SjisToWide(lf.lfFaceName);
    // The name field has 32 units, and stopping at 31 leaves room for the closing zero.
    if (face.size() > 31) face.resize(31);
    for (char16_t c : face) FW_.U16(uint16_t(c));
    FW_.Zeros((32 - face.size()) * 2);
    FW_.Zeros(320 - 92);  // the rest of a full logical font, unused
    FW_.End();
    Selected(2, slot);
  }

  int FW, FH;
  Writer FW_;
  bool FSynced = false;
  Mapping FMap;
  std::optional<Region> FClip;
  HPEN FPen;
  HBRUSH FBrush;
  HFONT FFont;
  uint32_t FSlot[3] = {0, 0, 0};
  bool FKnown[8] = {};
  uint32_t FLast[8] = {};
  TPoint FPos{0, 0};
  bool FPosKnown = true;  // playback starts at (0, 0)
};

// Call it once for a Writer: it appends the end record to Records. Handles must count the reserved
// entry 0 as well as the highest slot used.
std::vector<uint8_t> CompleteEnhanced(Writer& Records, int w, int h, uint16_t Handles) {
  Writer out;
  out.Begin(EMR_HEADER);
  out.Rect(TRect{0, 0, std::max(0, w - 1), std::max(0, h - 1)});
  // The frame is in hundredths of a millimetre: 192 pixels at 96 dpi become 5080. The 64-bit
  // product keeps large sizes from overflowing.
  out.Rect(TRect{0, 0, int(int64_t(w) * 2540 / 96), int(int64_t(h) * 2540 / 96)});
  out.U32(ENHMETA_SIGNATURE);
  out.U32(0x10000);
  out.U32(0);  // bytes, filled below
  out.U32(0);  // records
  out.U16(Handles);
  out.U16(0);
  out.U32(0), out.U32(0), out.U32(0);
  out.I32(kRefPixels), out.I32(kRefPixels);
  out.I32(kRefMillimeters), out.I32(kRefMillimeters);
  out.U32(0), out.U32(0), out.U32(0);
  out.I32(kRefMillimeters * 1000), out.I32(kRefMillimeters * 1000);
  out.End();
  Records.Begin(EMR_EOF);
  // The last field repeats the record's own size, 20 bytes, so that the end record can be found
  // from the end of the data.
  Records.U32(0), Records.U32(16), Records.U32(20);
  Records.End();
  std::vector<uint8_t> data = std::move(out.Data());
  data.insert(data.end(), Records.Data().begin(), Records.Data().end());
  const uint32_t bytes = uint32_t(data.size()), records = 1 + Records.Records();
  // The totals are known only now, so they are patched in at offsets 48 and 52, where the two
  // zeros were written above.
  std::memcpy(&data[48], &bytes, 4);
  std::memcpy(&data[52], &records, 4);
  return data;
}

}  // namespace vn::emf

// A null Metafile or a zero size still gives a working canvas of at least 1 by 1. The context
// holds a bare pointer to the recorder, so FRecorder must outlive that link.
TMetafileCanvas::TMetafileCanvas(TMetafile* Metafile, HDC)
    : FMetafile(Metafile),
      FRecorder(std::make_unique<vn::emf::Recorder>(std::max(1, Metafile ? Metafile->Width() : 1),
                                                    std::max(1, Metafile ? Metafile->Height() : 1))) {
  const int w = std::max(1, Metafile ? Metafile->Width() : 1), h = std::max(1, Metafile ? Metafile->Height() : 1);
  FDC = std::make_unique<vn::DeviceContext>(std::make_shared<vn::emf::RecordDevice>(w, h));
  FDC->SetRecorder(FRecorder.get());
  SetHandle(FDC.get());
}

// The handle and the recorder are detached before Finish, so nothing can be recorded after the end
// record. Metafile must still exist here, as its present width and height are passed on with the
// data.
TMetafileCanvas::~TMetafileCanvas() {
  SetHandle(nullptr);
  FDC->SetRecorder(nullptr);
  if (FMetafile) FMetafile->SetEnhancedData(FRecorder->Finish(), FMetafile->Width(), FMetafile->Height());
}
