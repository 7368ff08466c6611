/*
 * Plays enhanced-metafile data on a device context, measures its size and checks it by a trial
 * playing. Player's constructor validates the header and works out the scale from the picture's
 * frame to the target rectangle; Play then saves the context, walks the records and restores it.
 * Record turns each known record into GDI calls or a change of FPage, and ApplyMapping loads the
 * combined scale and offset into the context, so logical coordinates can be passed on unchanged.
 * Clip regions are in device units and go through RefToDevice instead. Malformed data ends in
 * Damaged.
 */
#include "graphics/formats/metafile_player.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "graphics/formats/bmp_format.h"
#include "graphics/formats/metafile_records.h"
#include "platform/gdi/gdi_path.h"
#include "platform/gdi/text_api.h"
#include "platform/rtl/ansi_string.h"
#include "platform/rtl/mbcs.h"

namespace vn::emf {

namespace {

// The constructor reads header fields up to offset 84, the last of them ending at byte 88.
constexpr size_t kHeaderMin = 88;
constexpr int kMaxSaveDepth = 256;
// Bounds the object table whatever index a record names: Slot accepts 1 to 65534.
constexpr uint32_t kMaxHandles = 65535;

struct Xform {
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
  // The order matters: doubling and then moving by 10 gives Dx 10, while moving by 10 and then
  // doubling gives Dx 20.
  Xform Then(const Xform& b) const {  // this, then b
    return {M11 * b.M11 + M12 * b.M21, M11 * b.M12 + M12 * b.M22,      M21 * b.M11 + M22 * b.M21,
            M21 * b.M12 + M22 * b.M22, Dx * b.M11 + Dy * b.M21 + b.Dx, Dx * b.M12 + Dy * b.M22 + b.Dy};
  }
};

// What the records set that playing maps itself (the context's own mapping
// carries the whole chain from record units to the target's pixels).
struct PageState {
  int Mode = MM_TEXT;
  TPoint WindowOrg, ViewportOrg;
  TSize WindowExt{1, 1}, ViewportExt{1, 1};
  Xform World;
};

// K tells which of the three handles counts; the others may be left from an earlier object in the
// same slot.
struct Object {
  enum Kind { None, Pen, Brush, Font } K = None;
  HPEN P;
  HBRUSH B;
  HFONT F;
};

// Rounds to the nearest integer and limits the result to 2^30 either way, which fits an int.
int Clamp(double v) { return int(std::clamp(std::lround(v), -(1L << 30), 1L << 30)); }

// Good for one playing. It keeps a pointer to the data, not a copy, so the bytes must stay valid
// until Play returns.
class Player {
 public:
  Player(HDC dc, const uint8_t* data, size_t size, const TRect& rect) : FDC(dc), FData(data), FSize(size) {
    const Reader h(data, size);
    // The size is tested first, so the fields are read just when the header is long enough to have
    // them.
    if (size < kHeaderMin || h.U32(0) != EMR_HEADER || h.U32(40) != ENHMETA_SIGNATURE) Damaged("no header");
    FHeaderSize = h.U32(4);
    if (FHeaderSize < kHeaderMin || FHeaderSize > size || FHeaderSize % 4) Damaged("bad header size");
    // Entry 0 is reserved, so the table has at least one entry. The header's count is a starting
    // size; Slot enlarges the table when a record creates a higher index.
    FObjects.resize(std::min<uint32_t>(std::max<uint32_t>(h.U16(56), 1), kMaxHandles));
    // The frame (0.01 mm) in reference pixels; the bounds when it is empty.
    const TRect frame = h.Rect(24), bounds = h.Rect(8);
    // Pixels per millimetre of the reference device. The maximum avoids a division by zero, and
    // the next two lines replace unusable values by those of 96 dpi.
    double pxPerMmX = double(h.I32(72)) / std::max(1, h.I32(80)),
           pxPerMmY = double(h.I32(76)) / std::max(1, h.I32(84));
    if (h.I32(72) <= 0 || h.I32(80) <= 0) pxPerMmX = 96 / 25.4;
    if (h.I32(76) <= 0 || h.I32(84) <= 0) pxPerMmY = 96 / 25.4;
    // Hundredths of a millimetre to pixels: at 96 dpi a frame 2540 wide becomes 96 pixels.
    FFrameL = frame.Left * pxPerMmX / 100, FFrameT = frame.Top * pxPerMmY / 100;
    FFrameW = (double(frame.Right) - frame.Left) * pxPerMmX / 100;
    FFrameH = (double(frame.Bottom) - frame.Top) * pxPerMmY / 100;
    if (FFrameW <= 0 || FFrameH <= 0) {
      FFrameL = bounds.Left, FFrameT = bounds.Top;
      // The bounds include their last row and column, so 0 to 99 is 100 pixels wide.
      FFrameW = double(bounds.Right) - bounds.Left + 1, FFrameH = double(bounds.Bottom) - bounds.Top + 1;
    }
    // Both sizes must be positive, as the scale factors below divide by them.
    if (!(FFrameW > 0 && FFrameH > 0)) Damaged("empty frame");
    if (dc) {
      const TRect d = dc->ToDeviceRect(rect);
      FDestL = d.Left, FDestT = d.Top;
      // Target pixels for each reference pixel: a frame 100 wide shown in 200 pixels gives FKx 2.
      FKx = d.Width() / FFrameW, FKy = d.Height() / FFrameH;
    }
  }

  // The caller's context is restored on both ways out, also when a damaged record stops the
  // playing halfway. Restoring to the level saved here also drops the saves that the records left
  // open.
  void Play() {
    const int saved = SaveDC(FDC);
    vn::Region original;
    // GetClipRgn returns 1 when a clip is set. It is kept so that a metafile resetting its own
    // clip comes back to the caller's and not to none.
    FHadClip = GetClipRgn(FDC, original) == 1;
    FOriginalClip = original;
    try {
      Run();
    } catch (...) {
      RestoreDC(FDC, saved);
      throw;
    }
    RestoreDC(FDC, saved);
  }

 private:
  void Run() {
    // Records may draw before they set any mapping, so the default one has to be in place first.
    ApplyMapping();
    size_t at = FHeaderSize;
    while (at < FSize) {
      if (FSize - at < 8) Damaged("record cut short");
      const uint32_t type = vn::LoadLE32(FData + at), size = vn::LoadLE32(FData + at + 4);
      // Comparing with the bytes left avoids an addition that could wrap. Refusing sizes under 8
      // also ensures that the loop moves forward.
      if (size < 8 || size % 4 || size > FSize - at) Damaged("bad record size");
      const Reader r(FData + at, size);
      // Bytes after the end record are not looked at. Data that run out exactly at a record's end,
      // without an end record, are accepted too.
      if (type == EMR_EOF) return;
      if (type == EMR_HEADER) Damaged("second header");
      Record(type, r);
      at += size;
    }
  }

  // ---- mapping ----

  // Record units to the target's device pixels: x' = Ax x + Bx.
  void ApplyMapping() {
    const PageState& p = FPage;
    double sx = 1, sy = 1;
    switch (p.Mode) {
      case MM_ISOTROPIC:
      case MM_ANISOTROPIC: {
        sx = double(p.ViewportExt.cx) / (p.WindowExt.cx ? p.WindowExt.cx : 1);
        // A zero window extent counts as 1, so there is no division by zero.
        sy = double(p.ViewportExt.cy) / (p.WindowExt.cy ? p.WindowExt.cy : 1);
        if (p.Mode == MM_ISOTROPIC) {
          // Both axes take the smaller scale but keep their own direction: 2 and -3 become 2 and
          // -2.
          const double m = std::min(std::fabs(sx), std::fabs(sy));
          sx = std::copysign(m, sx), sy = std::copysign(m, sy);
        }
        break;
      }
      // In the metric, English and twips modes y grows upwards, hence the negative sy. Here 254
      // units of a tenth of a millimetre make 96 pixels.
      case MM_LOMETRIC: sx = 96 / 254.0, sy = -sx; break;
      case MM_HIMETRIC: sx = 96 / 2540.0, sy = -sx; break;
      case MM_LOENGLISH: sx = 96 / 100.0, sy = -sx; break;
      case MM_HIENGLISH: sx = 96 / 1000.0, sy = -sx; break;
      case MM_TWIPS: sx = 96 / 1440.0, sy = -sx; break;
      default: break;
    }
    // world -> page -> reference pixels -> target pixels
    const Xform& w = p.World;
    // A window and viewport pair holds one scale and one offset for each axis, so World enters
    // through M11, M22, Dx and Dy.
    const double ax = w.M11 * sx * FKx, ay = w.M22 * sy * FKy;
    // With an identity page, FFrameL 0, FKx 2 and FDestL 50, the scale is 2 and the offset 50, so
    // x = 10 lands on pixel 70.
    const double bx = FDestL + ((w.Dx - p.WindowOrg.X) * sx + p.ViewportOrg.X - FFrameL) * FKx;
    const double by = FDestT + ((w.Dy - p.WindowOrg.Y) * sy + p.ViewportOrg.Y - FFrameT) * FKy;
    // Writes a scale as a ratio of two integers, aiming at 65536 for the viewport to keep
    // precision: 2 becomes 65536 over 32768, and 0.5 becomes 65536 over 131072. The limits keep
    // both within 2^24, and neither is left at zero.
    auto ext = [](double a, int& window, int& viewport) {
      const double m = std::fabs(a);
      window = m > 0 ? int(std::clamp(65536.0 / m, 1.0, double(1 << 24))) : 1;
      viewport = int(std::clamp(std::lround(window * a), -(1L << 24), 1L << 24));
      if (viewport == 0) viewport = 1;
    };
    int wx, vx, wy, vy;
    ext(ax, wx, vx);
    ext(ay, wy, vy);
    // The mode must be set before the extents, which GDI ignores in the fixed modes.
    SetMapMode(FDC, MM_ANISOTROPIC);
    SetWindowOrgEx(FDC, 0, 0, nullptr);
    SetWindowExtEx(FDC, wx, wy, nullptr);
    SetViewportExtEx(FDC, vx, vy, nullptr);
    SetViewportOrgEx(FDC, Clamp(bx), Clamp(by), nullptr);
  }

  // Maps reference-device pixels, leaving out FPage: with FFrameL 10, FKx 2 and FDestL 50, x = 30
  // becomes 90.
  TPoint RefToDevice(TPoint p) const {
    return {Clamp(FDestL + (p.X - FFrameL) * FKx), Clamp(FDestT + (p.Y - FFrameT) * FKy)};
  }

  // ---- objects ----

  Object* Slot(uint32_t index, bool create) {
    // Index 0 is refused because it is reserved. Past the end of the table the answer is null
    // unless create is set, which lets selecting and deleting skip unknown objects. The pointer is
    // valid until the next call that enlarges the table.
    if (index == 0 || index >= kMaxHandles) Damaged("bad object index");
    if (index >= FObjects.size()) {
      if (!create) return nullptr;
      FObjects.resize(index + 1);
    }
    return &FObjects[index];
  }

  void Select(uint32_t index) {
    if (index & STOCK_OBJECT) {
      // The high bit marks a stock object; the remaining bits are its number.
      const int stock = int(index & 0x7FFFFFFF);
      if (stock <= BLACK_BRUSH || stock == NULL_BRUSH)
        SelectObject(FDC, GetStockBrush(stock));
      else if (stock == WHITE_PEN || stock == BLACK_PEN || stock == NULL_PEN)
        SelectObject(FDC, GetStockPen(stock));
      else if (stock >= 10 && stock <= 17 && stock != 15)
        SelectObject(FDC, GetStockFont(SYSTEM_FONT));
      return;
    }
    const Object* o = Slot(index, false);
    if (!o) return;
    // An empty or deleted slot leaves the current selection as it is.
    switch (o->K) {
      case Object::Pen: SelectObject(FDC, o->P); break;
      case Object::Brush: SelectObject(FDC, o->B); break;
      case Object::Font: SelectObject(FDC, o->F); break;
      default: break;
    }
  }

  // Header and pixels may lie apart in the record, so they are joined in one stream for ReadBmp.
  // Even the smallest bitmap header has 12 bytes.
  vn::Dib ReadDib(const Reader& r, size_t offBmi, size_t cbBmi, size_t offBits, size_t cbBits) {
    if (cbBmi < 12) Damaged("bitmap header too small");
    const uint8_t* bmi = r.Ptr(offBmi, cbBmi);
    const uint8_t* bits = r.Ptr(offBits, cbBits);
    TMemoryStream packed;
    packed.WriteBuffer(bmi, int(cbBmi));
    if (cbBits) packed.WriteBuffer(bits, int(cbBits));
    packed.SetPosition(0);
    try {
      return vn::graphics::ReadBmp(packed, false);
    } catch (const EInvalidGraphic&) {
      // EInvalidGraphic passes unchanged, while the other library exceptions are reported as
      // damaged data.
      throw;
    } catch (const Exception&) {
      Damaged("bitmap data cut short");
    }
  }

  // ---- records ----

  std::vector<TPoint> Points(const Reader& r, size_t countAt, size_t pointsAt, bool small) {
    // The stored count goes through r.Count, with the item size, before memory is taken for the
    // points.
    const size_t n = r.Count(r.U32(countAt), pointsAt, small ? 4 : 8);
    std::vector<TPoint> p(n);
    for (size_t i = 0; i < n; ++i) p[i] = small ? r.Point16(pointsAt + i * 4) : r.Point(pointsAt + i * 8);
    return p;
  }

  void PolyPoly(const Reader& r, bool small, bool polygon) {
    const size_t polys = r.Count(r.U32(24), 32, 4);
    const uint32_t total = r.U32(28);
    std::vector<int> counts(polys);
    uint64_t sum = 0;
    for (size_t k = 0; k < polys; ++k) {
      // The cap keeps the conversion to int positive, and the 64-bit sum cannot wrap. As the sum
      // must equal total, the loops below stay inside p.
      counts[k] = int(std::min<uint32_t>(r.U32(32 + k * 4), 1u << 30));
      sum += counts[k];
    }
    if (sum != total) Damaged("polygon counts do not add up");
    const size_t at = 32 + polys * 4;
    const size_t n = r.Count(total, at, small ? 4 : 8);
    std::vector<TPoint> p(n);
    for (size_t i = 0; i < n; ++i) p[i] = small ? r.Point16(at + i * 4) : r.Point(at + i * 8);
    if (polygon) {
      std::vector<int> good;
      std::vector<TPoint> pts;
      size_t i = 0;
      for (int c : counts) {
        // Polygons of fewer than two points are left out, but i still moves past their points:
        // counts of 3, 1 and 4 are drawn as 3 and 4, and the single point is skipped.
        if (c >= 2) {
          good.push_back(c);
          pts.insert(pts.end(), p.begin() + long(i), p.begin() + long(i + size_t(c)));
        }
        i += size_t(c);
      }
      if (!good.empty()) PolyPolygon(FDC, pts.data(), good.data(), int(good.size()));
    } else {
      size_t i = 0;
      for (int c : counts) {
        if (c >= 2) Polyline(FDC, p.data() + i, c);
        i += size_t(c);
      }
    }
  }

  // Arcs, chords and pies as the points of their curve, counterclockwise
  // (or clockwise) from the start radial to the end radial.
  void Arc(const Reader& r, uint32_t type) {
    const TRect box = r.Rect(8);
    const TPoint start = r.Point(24), end = r.Point(32);
    const double cx = (double(box.Left) + box.Right) / 2, cy = (double(box.Top) + box.Bottom) / 2;
    const double rx = std::fabs(double(box.Right) - box.Left) / 2,
                 ry = std::fabs(double(box.Bottom) - box.Top) / 2;
    // The differences in y are negated because y grows downwards on the page, while the angles
    // count counterclockwise.
    double a0 = std::atan2(-(start.Y - cy), start.X - cx), a1 = std::atan2(-(end.Y - cy), end.X - cx);
    const bool ccw = FDC->State().ArcDirection == AD_COUNTERCLOCKWISE;
    // The angle travelled in the drawing direction. The loop makes it positive, so equal start and
    // end radials give a full turn, and counterclockwise from 90 degrees to 0 gives 270.
    double sweep = ccw ? a1 - a0 : a0 - a1;
    while (sweep <= 0) sweep += 2 * std::numbers::pi;
    // About one step for four units of curve, from 8 to 360: a full circle of radius 100 gets 157.
    const int steps = std::clamp(int(sweep * std::max(rx, ry) / 4), 8, 360);
    std::vector<TPoint> pts;
    // Polygon closes the figure, so starting a pie at the centre adds both radials; a chord is
    // closed straight from end to start.
    if (type == EMR_PIE) pts.push_back({Clamp(cx), Clamp(cy)});
    for (int i = 0; i <= steps; ++i) {
      const double a = a0 + (ccw ? 1 : -1) * sweep * i / steps;
      pts.push_back({Clamp(cx + rx * std::cos(a)), Clamp(cy - ry * std::sin(a))});
    }
    if (type == EMR_ARC)
      Polyline(FDC, pts.data(), int(pts.size()));
    else if (type == EMR_ARCTO) {
      // Joins the current position to the start of the arc; PolylineTo then leaves the position at
      // its end.
      LineTo(FDC, pts[0].X, pts[0].Y);
      PolylineTo(FDC, pts.data() + 1, int(pts.size()) - 1);
    } else
      Polygon(FDC, pts.data(), int(pts.size()));
  }

  // Reads a 32-byte header and 16 bytes for each rectangle. With device set, the rectangles are
  // reference pixels and are converted to the target's; otherwise they stay in logical units, as
  // EMR_FILLRGN needs.
  vn::Region RegionData(const Reader& r, size_t at, size_t size, bool device) {
    if (size < 32) Damaged("region data too small");
    r.Need(at, size);
    const size_t n = r.Count(r.U32(at + 8), at + 32, 16);
    // The region's own size may be smaller than what is left of the record, so the rectangles are
    // held to it as well.
    if (32 + n * 16 > size) Damaged("region data cut short");
    std::vector<TRect> rects;
    for (size_t i = 0; i < n; ++i) {
      TRect q = r.Rect(at + 32 + i * 16);
      if (device) {
        const TPoint a = RefToDevice({q.Left, q.Top}), b = RefToDevice({q.Right, q.Bottom});
        q = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
      }
      rects.push_back(q);
    }
    return vn::Region::FromRects(rects);
  }

  void SelectClip(const Reader& r) {
    const uint32_t cb = r.U32(8), mode = r.U32(12);
    if (cb == 0) {
      // No data with RGN_COPY means no clip for the metafile, which on the target means the clip
      // found by Play.
      if (mode == RGN_COPY) SelectClipRgn(FDC, FHadClip ? &FOriginalClip : nullptr);
      return;
    }
    const vn::Region rgn = RegionData(r, 16, cb, true);
    if (mode < RGN_AND || mode > RGN_COPY) return;
    ExtSelectClipRgn(FDC, &rgn, int(mode));
    // The metafile never draws outside what the target allowed.
    if (FHadClip && mode != RGN_AND && mode != RGN_DIFF) ExtSelectClipRgn(FDC, &FOriginalClip, RGN_AND);
  }

  void Text(const Reader& r, bool wide) {
    const TPoint ref = r.Point(36);
    const uint32_t chars = r.U32(44), offString = r.U32(48), options = r.U32(52), offDx = r.U32(72);
    const TRect rect = r.Rect(56);
    r.Count(chars, offString, wide ? 2 : 1);
    AnsiString text;
    if (wide) {
      WideString w(chars, u'\0');
      for (uint32_t i = 0; i < chars; ++i) w[i] = char16_t(r.U16(offString + i * 2));
      text = WideToSjis(w);
    } else {
      text.assign(reinterpret_cast<const char*>(r.Ptr(offString, chars)), chars);
    }
    // Our advances are per byte: a wide record's advance of a character
    // goes to its first byte.
    std::vector<int> dx;
    // Advances are optional: if they do not fit in the record, the text is drawn without them and
    // no error is raised.
    if (offDx && chars && r.Has(offDx, size_t(chars) * 4)) {
      if (!wide) {
        for (uint32_t i = 0; i < chars; ++i) dx.push_back(r.I32(offDx + i * 4));
      } else {
        size_t c = 0;
        for (size_t i = 0; i < text.size() && c < chars; ++c) {
          const size_t n = vn::SjisCharLen(text, i);
          // A two-byte character of advance 12 followed by a one-byte character of advance 6 gives
          // 12, 0, 6.
          dx.push_back(r.I32(offDx + c * 4));
          for (size_t k = 1; k < n; ++k) dx.push_back(0);
          i += n;
        }
      }
      if (dx.size() != text.size()) dx.clear();
    }
    // The rectangle has a meaning just for filling the background or clipping, so otherwise null
    // is passed.
    const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
    ExtTextOut(FDC, ref.X, ref.Y, options, hasRect ? &rect : nullptr, text.data(), int(text.size()),
               dx.empty() ? nullptr : dx.data());
  }

  void Blit(const Reader& r, uint32_t type) {
    if (type == EMR_STRETCHDIBITS) {
      const int x = r.I32(24), y = r.I32(28), xs = r.I32(32), ys = r.I32(36), cxs = r.I32(40), cys = r.I32(44);
      const uint32_t rop = r.U32(68);
      const int cx = r.I32(72), cy = r.I32(76);
      // Without a bitmap header there is no source, and the operation works on the brush and the
      // target alone.
      if (r.U32(52) == 0) {
        PatBlt(FDC, x, y, cx, cy, rop);
        return;
      }
      const vn::Dib dib = ReadDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60));
      StretchDIBits(FDC, x, y, cx, cy, xs, ys, cxs, cys, dib, rop);
      return;
    }
    const int x = r.I32(24), y = r.I32(28), cx = r.I32(32), cy = r.I32(36);
    const uint32_t rop = r.U32(40);
    const int xs = r.I32(44), ys = r.I32(48);
    const uint32_t offBmi = r.U32(84), cbBmi = r.U32(88), offBits = r.U32(92), cbBits = r.U32(96);
    if (cbBmi == 0) {
      PatBlt(FDC, x, y, cx, cy, rop);
      return;
    }
    // EMR_BITBLT has no source size fields, so its source is as large as its destination.
    const int cxs = type == EMR_STRETCHBLT ? r.I32(100) : cx, cys = type == EMR_STRETCHBLT ? r.I32(104) : cy;
    const vn::Dib dib = ReadDib(r, offBmi, cbBmi, offBits, cbBits);
    // BitBlt sources count rows from the top; StretchDIBits from the bottom
    // of a bottom-up bitmap.
    const int ysDib = dib.TopDown() ? ys : dib.Height() - ys - cys;
    // In a bottom-up bitmap of 100 rows, 20 rows starting at row 10 from the top give ysDib 70.
    StretchDIBits(FDC, x, y, cx, cy, xs, ysDib, cxs, cys, dib, rop);
  }

  void CreatePen(const Reader& r, bool ext) {
    Object* o = Slot(r.U32(8), true);
    o->K = Object::Pen;
    if (!ext) {
      o->P = ::CreatePen(r.U32(12), r.I32(16), r.U32(24));
    } else {
      const uint32_t style = r.U32(28);
      LOGBRUSH b;
      b.lbStyle = r.U32(36);
      b.lbColor = r.U32(40);
      // The stored width is unsigned; the cap keeps it a positive int of moderate size.
      const int width = int(std::min<uint32_t>(r.U32(32), 1u << 20));
      // Pens that are not geometric are made with width 0 and the line style alone, without cap
      // and join bits.
      o->P = (style & PS_TYPE_MASK) == PS_GEOMETRIC ? ExtCreatePen(style, width, b)
                                                    : ::CreatePen(style & PS_STYLE_MASK, 0, b.lbColor);
      if (b.lbStyle == BS_NULL) o->P = ::CreatePen(PS_NULL, 0, 0);
    }
  }

  void CreateBrush(const Reader& r, bool pattern) {
    Object* o = Slot(r.U32(8), true);
    o->K = Object::Brush;
    if (pattern) {
      const vn::Dib dib = ReadDib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28));
      o->B = CreatePatternBrush(dib);
      return;
    }
    LOGBRUSH b;
    b.lbStyle = r.U32(12);
    b.lbColor = r.U32(16);
    // The remainder keeps the hatch within GDI's six patterns, 0 to 5.
    b.lbHatch = int(r.U32(20) % 6);
    // Styles past BS_HATCHED need a bitmap that this record does not hold, so a solid brush takes
    // their place.
    if (b.lbStyle > BS_HATCHED) b.lbStyle = BS_SOLID;
    o->B = CreateBrushIndirect(b);
  }

  void CreateFont(const Reader& r) {
    Object* o = Slot(r.U32(8), true);
    o->K = Object::Font;
    LOGFONT lf;
    lf.lfHeight = r.I32(12), lf.lfWidth = r.I32(16), lf.lfEscapement = r.I32(20), lf.lfOrientation = r.I32(24);
    lf.lfWeight = r.I32(28);
    lf.lfItalic = r.U8(32), lf.lfUnderline = r.U8(33), lf.lfStrikeOut = r.U8(34), lf.lfCharSet = r.U8(35);
    lf.lfOutPrecision = r.U8(36), lf.lfClipPrecision = r.U8(37), lf.lfQuality = r.U8(38);
    lf.lfPitchAndFamily = r.U8(39);
    WideString face;
    // A name that fills all 32 units may have no closing zero, so the loop is bounded as well.
    for (size_t i = 0; i < 32; ++i) {
      const char16_t c = char16_t(r.U16(40 + i * 2));
      if (!c) break;
      face.push_back(c);
    }
    lf.lfFaceName = WideToSjis(face);
    o->F = CreateFontIndirect(lf);
  }

  void Xform6(const Reader& r, size_t at, Xform& x) {
    x = {r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16), r.F32(at + 20)};
    // Refusing infinite, undefined and huge values here keeps the products in ApplyMapping finite.
    for (double v : {x.M11, x.M12, x.M21, x.M22, x.Dx, x.Dy})
      if (!std::isfinite(v) || std::fabs(v) > 1e9) Damaged("bad transform");
  }

  void Record(uint32_t type, const Reader& r) {
    switch (type) {
      case EMR_POLYBEZIER:
      case EMR_POLYGON:
      case EMR_POLYLINE:
      case EMR_POLYBEZIERTO:
      case EMR_POLYLINETO:
      case EMR_POLYBEZIER16:
      case EMR_POLYGON16:
      case EMR_POLYLINE16:
      case EMR_POLYBEZIERTO16:
      case EMR_POLYLINETO16: {
        const bool small = type >= EMR_POLYBEZIER16;
        // The 16-bit types follow the same order as the 32-bit ones, so a constant shift finds the
        // counterpart and one set of branches serves both.
        const uint32_t base = small ? type - EMR_POLYBEZIER16 + EMR_POLYBEZIER : type;
        const std::vector<TPoint> p = Points(r, 24, 28, small);
        const int n = int(p.size());
        if (base == EMR_POLYBEZIER) PolyBezier(FDC, p.data(), n);
        if (base == EMR_POLYGON && n >= 2) Polygon(FDC, p.data(), n);
        if (base == EMR_POLYLINE) Polyline(FDC, p.data(), n);
        if (base == EMR_POLYBEZIERTO) PolyBezierTo(FDC, p.data(), n);
        if (base == EMR_POLYLINETO) PolylineTo(FDC, p.data(), n);
        break;
      }
      case EMR_POLYPOLYLINE: PolyPoly(r, false, false); break;
      case EMR_POLYPOLYGON: PolyPoly(r, false, true); break;
      case EMR_POLYPOLYLINE16: PolyPoly(r, true, false); break;
      case EMR_POLYPOLYGON16: PolyPoly(r, true, true); break;
      case EMR_SETWINDOWEXTEX:
        FPage.WindowExt = {r.I32(8), r.I32(12)};
        ApplyMapping();
        break;
      case EMR_SETWINDOWORGEX:
        FPage.WindowOrg = r.Point(8);
        ApplyMapping();
        break;
      case EMR_SETVIEWPORTEXTEX:
        FPage.ViewportExt = {r.I32(8), r.I32(12)};
        ApplyMapping();
        break;
      case EMR_SETVIEWPORTORGEX:
        FPage.ViewportOrg = r.Point(8);
        ApplyMapping();
        break;
      case EMR_SCALEVIEWPORTEXTEX:
      case EMR_SCALEWINDOWEXTEX: {
        TSize& e = type == EMR_SCALEVIEWPORTEXTEX ? FPage.ViewportExt : FPage.WindowExt;
        const int xn = r.I32(8), xd = r.I32(12), yn = r.I32(16), yd = r.I32(20);
        // A zero divisor leaves both extents unchanged; otherwise an extent of 100 scaled by 3
        // over 2 becomes 150.
        if (xd && yd) e = {Clamp(double(e.cx) * xn / xd), Clamp(double(e.cy) * yn / yd)};
        ApplyMapping();
        break;
      }
      case EMR_SETMAPMODE:
        FPage.Mode = int(r.U32(8));
        if (FPage.Mode < MM_TEXT || FPage.Mode > MM_ANISOTROPIC) FPage.Mode = MM_TEXT;
        ApplyMapping();
        break;
      case EMR_SETWORLDTRANSFORM:
        Xform6(r, 8, FPage.World);
        ApplyMapping();
        break;
      case EMR_MODIFYWORLDTRANSFORM: {
        Xform x;
        Xform6(r, 8, x);
        const uint32_t mode = r.U32(32);
        if (mode == 1) FPage.World = Xform{};
        // Mode 2 applies the new transform before the present one, mode 3 after it.
        if (mode == 2) FPage.World = x.Then(FPage.World);
        if (mode == 3) FPage.World = FPage.World.Then(x);
        if (mode == 4) FPage.World = x;
        ApplyMapping();
        break;
      }
      case EMR_SETBRUSHORGEX: SetBrushOrgEx(FDC, r.I32(8), r.I32(12), nullptr); break;
      case EMR_SETPIXELV: SetPixelV(FDC, r.I32(8), r.I32(12), r.U32(16)); break;
      case EMR_SETBKMODE: SetBkMode(FDC, int(r.U32(8))); break;
      case EMR_SETPOLYFILLMODE: SetPolyFillMode(FDC, int(r.U32(8))); break;
      case EMR_SETROP2: SetROP2(FDC, int(std::clamp<uint32_t>(r.U32(8), R2_BLACK, R2_WHITE))); break;
      case EMR_SETSTRETCHBLTMODE: SetStretchBltMode(FDC, int(r.U32(8))); break;
      case EMR_SETTEXTALIGN: SetTextAlign(FDC, r.U32(8)); break;
      case EMR_SETTEXTCOLOR: SetTextColor(FDC, r.U32(8) & 0xFFFFFF); break;
      case EMR_SETBKCOLOR: SetBkColor(FDC, r.U32(8) & 0xFFFFFF); break;
      case EMR_SETARCDIRECTION: SetArcDirection(FDC, int(r.U32(8))); break;
      case EMR_MOVETOEX: MoveToEx(FDC, r.I32(8), r.I32(12), nullptr); break;
      case EMR_LINETO: LineTo(FDC, r.I32(8), r.I32(12)); break;
      case EMR_EXCLUDECLIPRECT: {
        const TRect c = r.Rect(8);
        ExcludeClipRect(FDC, c.Left, c.Top, c.Right, c.Bottom);
        break;
      }
      case EMR_INTERSECTCLIPRECT: {
        const TRect c = r.Rect(8);
        IntersectClipRect(FDC, c.Left, c.Top, c.Right, c.Bottom);
        break;
      }
      case EMR_SAVEDC:
        if (int(FSaved.size()) < kMaxSaveDepth) {
          // The page state is saved beside the context's level, because the context knows just the
          // combined mapping.
          FSaved.push_back({FPage, SaveDC(FDC)});
        }
        break;
      case EMR_RESTOREDC: {
        const int rel = r.I32(8);
        if (rel >= 0 || -rel > int(FSaved.size())) break;
        // Counts back from the newest save: with three saved, -2 restores the second and keeps
        // one.
        const size_t keep = FSaved.size() - size_t(-rel);
        RestoreDC(FDC, FSaved[keep].second);
        // ApplyMapping is not needed here, as RestoreDC brought the matching mapping back with the
        // context.
        FPage = FSaved[keep].first;
        FSaved.resize(keep);
        break;
      }
      case EMR_SELECTOBJECT: Select(r.U32(8)); break;
      case EMR_DELETEOBJECT:
        if (Object* o = Slot(r.U32(8), false)) *o = Object{};
        break;
      case EMR_CREATEPEN: CreatePen(r, false); break;
      case EMR_EXTCREATEPEN: CreatePen(r, true); break;
      case EMR_CREATEBRUSHINDIRECT: CreateBrush(r, false); break;
      case EMR_CREATEDIBPATTERNBRUSHPT: CreateBrush(r, true); break;
      case EMR_EXTCREATEFONTINDIRECTW: CreateFont(r); break;
      case EMR_ELLIPSE:
      case EMR_RECTANGLE: {
        const TRect b = r.Rect(8);
        if (type == EMR_ELLIPSE)
          Ellipse(FDC, b.Left, b.Top, b.Right, b.Bottom);
        else
          Rectangle(FDC, b.Left, b.Top, b.Right, b.Bottom);
        break;
      }
      case EMR_ROUNDRECT: {
        const TRect b = r.Rect(8);
        RoundRect(FDC, b.Left, b.Top, b.Right, b.Bottom, r.I32(24), r.I32(28));
        break;
      }
      case EMR_ARC:
      case EMR_CHORD:
      case EMR_PIE:
      case EMR_ARCTO: Arc(r, type); break;
      case EMR_BEGINPATH: BeginPath(FDC); break;
      case EMR_ENDPATH: EndPath(FDC); break;
      case EMR_CLOSEFIGURE: CloseFigure(FDC); break;
      case EMR_FILLPATH: FillPath(FDC); break;
      case EMR_STROKEANDFILLPATH: StrokeAndFillPath(FDC); break;
      case EMR_STROKEPATH: StrokePath(FDC); break;
      case EMR_WIDENPATH: WidenPath(FDC); break;
      case EMR_ABORTPATH: AbortPath(FDC); break;
      case EMR_SELECTCLIPPATH: {
        SelectClipPath(FDC, int(r.U32(8)));
        // The path may be combined in a mode that enlarges the clip, so the target's own clip is
        // applied again.
        if (FHadClip) ExtSelectClipRgn(FDC, &FOriginalClip, RGN_AND);
        break;
      }
      case EMR_FILLRGN: {
        const uint32_t cb = r.U32(24);
        const Object* o = Slot(r.U32(28), false);
        const vn::Region rgn = RegionData(r, 32, cb, false);
        if (o && o->K == Object::Brush) FillRgn(FDC, rgn, o->B);
        break;
      }
      case EMR_EXTSELECTCLIPRGN: SelectClip(r); break;
      case EMR_BITBLT:
      case EMR_STRETCHBLT:
      case EMR_STRETCHDIBITS: Blit(r, type); break;
      case EMR_EXTTEXTOUTA: Text(r, false); break;
      case EMR_EXTTEXTOUTW: Text(r, true); break;
      default: break;  // records that change nothing we draw
    }
  }

  HDC FDC;
  const uint8_t* FData;
  size_t FSize;
  size_t FHeaderSize = 0;
  // The frame in reference pixels, with its size always positive once the constructor is done.
  double FFrameL = 0, FFrameT = 0, FFrameW = 1, FFrameH = 1;
  double FDestL = 0, FDestT = 0, FKx = 1, FKy = 1;
  PageState FPage;
  std::vector<std::pair<PageState, int>> FSaved;
  std::vector<Object> FObjects;
  bool FHadClip = false;
  vn::Region FOriginalClip;
};

}  // namespace

// Takes the size from the inclusive bounds, not from the frame that Player uses: 0 to 99 measures
// 100. The 64-bit difference cannot overflow, and the result is held between 0 and 2^20.
EmfSize MeasureEnhanced(const uint8_t* data, size_t size) {
  const Reader h(data, size);
  if (size < kHeaderMin || h.U32(0) != EMR_HEADER || h.U32(40) != ENHMETA_SIGNATURE) Damaged("no header");
  const TRect b = h.Rect(8);
  return {int(std::clamp<int64_t>(int64_t(b.Right) - b.Left + 1, 0, 1 << 20)),
          int(std::clamp<int64_t>(int64_t(b.Bottom) - b.Top + 1, 0, 1 << 20))};
}

void PlayEnhanced(HDC dc, const uint8_t* data, size_t size, const TRect& rect) {
  // With nothing to show, the data are not examined, so damaged data raise no error here.
  if (!dc || IsRectEmpty(dc->ToDeviceRect(rect))) return;
  Player(dc, data, size, rect).Play();
}

void CheckEnhanced(const uint8_t* data, size_t size) {
  // One pixel is enough, since the records are read and checked by the same code as in real
  // playing.
  auto dc = CreateBitmapDC(CreateBitmap(1, 1, 24));
  Player(dc.get(), data, size, TRect{0, 0, 1, 1}).Play();
}

}  // namespace vn::emf
