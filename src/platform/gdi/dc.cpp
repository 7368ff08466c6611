/*
 * Keeps device contexts as in-memory objects and implements GDI-style calls on them. A
 * DeviceContext pairs a device, which supplies size, capabilities and perhaps pixels, with a state
 * record of tools, colours, modes, mapping and clip; the free functions mostly check the handle
 * and then read or replace one field of that record. Logical coordinates become device coordinates
 * through the mapping's origins and extents. The clip is stored in device units, so logical
 * rectangles are mapped before they are combined with it, and GetClipBox maps the result back.
 * Save and Restore copy the whole record to and from a stack.
 */
#include "platform/gdi/dc.h"
#include "platform/gdi/device_caps_import.h"

#include <cmath>
#include <cstdlib>

namespace vn {

namespace {

// Shared by the whole process. Screen devices read it on every query, so existing screen contexts
// see a change, while a memory context keeps the value it was created with.
int gScreenDpi = 96;
std::function<void(DeviceContext&)> gFontHook;

// a * b / c rounded half away from zero, 64-bit throughout.
int64_t ScaleRound(int64_t a, int64_t b, int64_t c) {
  // A zero divisor yields 0 instead of a division fault.
  if (c == 0) return 0;
  const int64_t n = a * b;
  const bool neg = (n < 0) != (c < 0);
  const int64_t an = std::llabs(n), ac = std::llabs(c);
  // Rounding works on magnitudes because integer division truncates toward zero. For -5 * 1 / 2
  // this gives (5 + 1) / 2 = 3, returned as -3, mirroring +3 for the positive case.
  const int64_t q = (an + ac / 2) / ac;
  return neg ? -q : q;
}

// Saturates at the int limits, so an extreme mapping pins a coordinate to the edge instead of
// wrapping to the other sign.
int Clamp32(int64_t v) { return int(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v))); }

// The screen: answers its capabilities, has no pixels.
class ScreenDevice : public Device {
 public:
  int Width() const override { return 1920; }
  int Height() const override { return 1080; }
  int LogPixelsY() const override { return gScreenDpi; }
};

// A memory context's device: the selected bitmap as surface, the reference
// device's capabilities.
class MemoryDevice : public DibDevice {
 public:
  // Copies the reference's figures and keeps no link to it, so the reference may be a temporary,
  // as the local screen device in CreateCompatibleDC is.
  MemoryDevice(HBITMAP bitmap, const Device& reference)
      : DibDevice(std::move(bitmap), reference.LogPixelsY(), reference.Technology()),
        FDpiX(reference.LogPixelsX()),
        FBits(reference.BitsPixel()),
        FHorz(reference.HorzRes()),
        FVert(reference.VertRes()) {}
  int LogPixelsX() const override { return FDpiX; }
  int BitsPixel() const override { return FBits; }
  int HorzRes() const override { return FHorz; }
  int VertRes() const override { return FVert; }

 private:
  int FDpiX, FBits, FHorz, FVert;
};

}  // namespace

int ScreenPixelsPerInch() { return gScreenDpi; }
void SetScreenPixelsPerInch(int dpi) {
  // Zero and negative values are ignored, keeping the resolution usable as a divisor.
  if (dpi > 0) gScreenDpi = dpi;
}
void SetFontSelectedHook(std::function<void(DeviceContext&)> hook) { gFontHook = std::move(hook); }

// Every tool slot starts with a stock object, and the SelectObject overloads refuse null, so
// selection never empties a slot.
DeviceContext::DeviceContext(std::shared_ptr<Device> device) : FDevice(std::move(device)) {
  FState.Pen = GetStockPen(BLACK_PEN);
  FState.Brush = GetStockBrush(WHITE_BRUSH);
  FState.Font = GetStockFont(SYSTEM_FONT);
  FState.Palette = GetStockPalette(DEFAULT_PALETTE);
  // Null unless the device is a MemoryDevice. The raw pointer stays valid because FDevice keeps
  // the object alive.
  FMemory = dynamic_cast<MemoryDevice*>(FDevice.get());
}

DeviceContext::~DeviceContext() = default;

// Only memory contexts can swap their bitmap. Null means the request was refused and nothing
// changed; otherwise the previous bitmap comes back so the caller can restore it.
HBITMAP DeviceContext::SelectBitmap(HBITMAP bitmap) {
  if (!FMemory || !bitmap) return nullptr;
  HBITMAP old = FMemory->Bitmap();
  FMemory->SetBitmap(std::move(bitmap));
  return old;
}

// Wider than SelectBitmap: a context from CreateBitmapDC also reports its bitmap here, though it
// cannot exchange it.
HBITMAP DeviceContext::CurrentBitmap() const {
  if (auto* dib = dynamic_cast<DibDevice*>(FDevice.get())) return dib->Bitmap();
  return nullptr;
}

// The result is the stack depth after the push, so levels start at 1 and 0 stays free to mean
// failure.
int DeviceContext::Save() {
  FSaved.push_back(FState);
  return int(FSaved.size());
}

bool DeviceContext::Restore(int level) {
  const int n = int(FSaved.size());
  // Negative levels count back from the newest: with three saved states, -1 becomes 3 and -3
  // becomes 1.
  if (level < 0) level = n + level + 1;
  if (level <= 0 || level > n) return false;
  // Must be compared before FState is overwritten, since it decides whether the cached font data
  // is still right.
  const bool fontChanges = FSaved[level - 1].Font != FState.Font;
  FState = FSaved[level - 1];
  // Drops the restored level and everything saved after it: restoring level 2 of 3 leaves one
  // state.
  FSaved.resize(level - 1);
  if (fontChanges) FFontData.reset();
  return true;
}

// Distance from the window origin, scaled by viewport over window extent, then moved to the
// viewport origin. With window origin 10 and extent 100, viewport origin 20 and extent 50, x = 30
// maps to 20 + 20 * 50 / 100 = 30. The subtraction is done in 64 bits so distant points don't
// overflow.
TPoint DeviceContext::ToDevice(TPoint p) const {
  const Mapping& m = FState.Map;
  return {Clamp32(m.ViewportOrg.X + ScaleRound(int64_t(p.X) - m.WindowOrg.X, m.ViewportExt.cx, m.WindowExt.cx)),
          Clamp32(m.ViewportOrg.Y + ScaleRound(int64_t(p.Y) - m.WindowOrg.Y, m.ViewportExt.cy, m.WindowExt.cy))};
}

// The inverse of ToDevice, but rounding can lose the exact point: at window extent 2 and viewport
// extent 1, logical 1 maps to device 1, which maps back to 2.
TPoint DeviceContext::ToLogical(TPoint p) const {
  const Mapping& m = FState.Map;
  return {Clamp32(m.WindowOrg.X + ScaleRound(int64_t(p.X) - m.ViewportOrg.X, m.WindowExt.cx, m.ViewportExt.cx)),
          Clamp32(m.WindowOrg.Y + ScaleRound(int64_t(p.Y) - m.ViewportOrg.Y, m.WindowExt.cy, m.ViewportExt.cy))};
}

// A length ignores the origins, and the absolute value covers extents of opposite sign, which
// mirror the axis.
int DeviceContext::DeviceLengthX(int length) const {
  const Mapping& m = FState.Map;
  return Clamp32(std::llabs(ScaleRound(length, m.ViewportExt.cx, m.WindowExt.cx)));
}

TRect DeviceContext::ToDeviceRect(const TRect& r) const {
  const TPoint a = ToDevice({r.Left, r.Top}), b = ToDevice({r.Right, r.Bottom});
  // A mirrored axis swaps the mapped corners, so they are put back in left-top, right-bottom
  // order.
  return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// The clip may reach past the surface, so it is intersected here; without a clip the whole surface
// is visible.
Region DeviceContext::VisibleRegion() const {
  Region surface(TRect{0, 0, FDevice->Width(), FDevice->Height()});
  if (!FState.Clip) return surface;
  Region out;
  CombineRgn(out, surface, *FState.Clip, RGN_AND);
  return out;
}

}  // namespace vn

using vn::DeviceContext;

// The new context starts with a 1 by 1 bitmap of 1 bit, so callers select a bitmap of their own
// before drawing anything larger.
std::unique_ptr<DeviceContext> CreateCompatibleDC(HDC reference) {
  const vn::ScreenDevice screen;
  auto device = std::make_shared<vn::MemoryDevice>(CreateBitmap(1, 1, 1),
                                                   reference ? reference->GetDevice()
                                                             : static_cast<const vn::Device&>(screen));
  return std::make_unique<DeviceContext>(device);
}

// The argument is ignored. Each call allocates a context that the caller owns until ReleaseDC
// deletes it; contexts held by a unique_ptr must not be passed there.
HDC GetDC(void*) { return new DeviceContext(std::make_shared<vn::ScreenDevice>()); }

int ReleaseDC(void*, HDC dc) {
  delete dc;
  return 1;
}

std::unique_ptr<DeviceContext> CreateBitmapDC(HBITMAP bitmap, int pixelsPerInch, int technology) {
  return std::make_unique<DeviceContext>(
      std::make_shared<vn::DibDevice>(std::move(bitmap), pixelsPerInch, technology));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  int bits = dc ? dc->GetDevice().BitsPixel() : 32;
  // A memory context is judged by its selected bitmap, not by the depth copied from its reference.
  // Straight after CreateCompatibleDC that is the 1-bit placeholder, so pass the reference context
  // to get its colour depth.
  if (dc && dc->IsMemoryDC()) bits = dc->CurrentBitmap()->BitCount();
  if (!vn::ValidBitCount(bits)) bits = 32;
  return CreateBitmap(std::max(width, 0), std::max(height, 0), bits);
}

int SystemGetDeviceCaps(HDC dc, int index) {
  if (!dc) return 0;
  vn::Device& d = dc->GetDevice();
  const int horz = d.HorzRes(), vert = d.VertRes();
  switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return d.Technology();
    case HORZRES: return horz;
    case VERTRES: return vert;
    // Millimetres from pixels and dots per inch: 1080 pixels at 96 give 285.75, rounded to 286. An
    // unusable resolution gives 0.
    case HORZSIZE: return d.LogPixelsX() > 0 ? int(std::lround(horz * 25.4 / d.LogPixelsX())) : 0;
    case VERTSIZE: return d.LogPixelsY() > 0 ? int(std::lround(vert * 25.4 / d.LogPixelsY())) : 0;
    case BITSPIXEL: return d.BitsPixel();
    case PLANES: return 1;
    // Up to 8 bits the count is a power of two, 256 at 8 bits; deeper devices report -1.
    case NUMCOLORS: return d.BitsPixel() <= 8 ? 1 << d.BitsPixel() : -1;
    case SIZEPALETTE: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX: return d.LogPixelsX();
    case LOGPIXELSY: return d.LogPixelsY();
    case PHYSICALWIDTH: return d.PhysicalWidth();
    case PHYSICALHEIGHT: return d.PhysicalHeight();
    case PHYSICALOFFSETX: return d.PhysicalOffsetX();
    case PHYSICALOFFSETY: return d.PhysicalOffsetY();
    default: return 0;
  }
}

// After the swap the by-value parameter holds the previous pen, which is returned so the caller
// can select it again later.
HPEN SelectObject(HDC dc, HPEN pen) {
  if (!dc || !pen) return nullptr;
  std::swap(dc->State().Pen, pen);
  return pen;
}
HBRUSH SelectObject(HDC dc, HBRUSH brush) {
  if (!dc || !brush) return nullptr;
  std::swap(dc->State().Brush, brush);
  return brush;
}
HFONT SelectObject(HDC dc, HFONT font) {
  if (!dc || !font) return nullptr;
  std::swap(dc->State().Font, font);
  // Here font is already the previous one, so reselecting the same font keeps its cached data.
  if (font != dc->State().Font) dc->FontData().reset();
  // Runs last, so the hook sees the new font with stale data gone. It also runs when the same font
  // is selected again.
  if (vn::gFontHook) vn::gFontHook(*dc);
  return font;
}
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) { return dc ? dc->SelectBitmap(std::move(bitmap)) : nullptr; }

HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool) {
  if (!dc || !palette) return nullptr;
  std::swap(dc->State().Palette, palette);
  return palette;
}
// No entries are ever realised, in line with the palette size of 0 reported by
// SystemGetDeviceCaps.
int RealizePalette(HDC) { return 0; }
HPEN GetCurrentPen(HDC dc) { return dc ? dc->State().Pen : nullptr; }
HBRUSH GetCurrentBrush(HDC dc) { return dc ? dc->State().Brush : nullptr; }
HFONT GetCurrentFont(HDC dc) { return dc ? dc->State().Font : nullptr; }
HBITMAP GetCurrentBitmap(HDC dc) { return dc ? dc->CurrentBitmap() : nullptr; }

namespace {
template <typename T>
T Exchange(T& field, T value) {
  T old = field;
  field = value;
  return old;
}
}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF c) { return dc ? Exchange(dc->State().TextColor, c) : CLR_INVALID; }
COLORREF GetTextColor(HDC dc) { return dc ? dc->State().TextColor : CLR_INVALID; }
COLORREF SetBkColor(HDC dc, COLORREF c) { return dc ? Exchange(dc->State().BkColor, c) : CLR_INVALID; }
COLORREF GetBkColor(HDC dc) { return dc ? dc->State().BkColor : CLR_INVALID; }
// An unknown mode leaves the state alone and returns 0, as a null context does. The other mode
// setters below follow the same pattern.
int SetBkMode(HDC dc, int mode) {
  return dc && (mode == TRANSPARENT || mode == OPAQUE) ? Exchange(dc->State().BkMode, mode) : 0;
}
int GetBkMode(HDC dc) { return dc ? dc->State().BkMode : 0; }
int SetROP2(HDC dc, int mode) {
  return dc && mode >= R2_BLACK && mode <= R2_WHITE ? Exchange(dc->State().Rop2, mode) : 0;
}
int GetROP2(HDC dc) { return dc ? dc->State().Rop2 : 0; }
int SetStretchBltMode(HDC dc, int mode) {
  return dc && mode >= BLACKONWHITE && mode <= HALFTONE ? Exchange(dc->State().StretchMode, mode) : 0;
}
int GetStretchBltMode(HDC dc) { return dc ? dc->State().StretchMode : 0; }
int SetPolyFillMode(HDC dc, int mode) {
  return dc && (mode == ALTERNATE || mode == WINDING) ? Exchange(dc->State().PolyFillMode, mode) : 0;
}
int GetPolyFillMode(HDC dc) { return dc ? dc->State().PolyFillMode : 0; }
// Failure is 0xFFFFFFFF rather than 0, because 0 is a valid alignment (left and top).
uint32_t SetTextAlign(HDC dc, uint32_t align) { return dc ? Exchange(dc->State().TextAlign, align) : 0xFFFFFFFF; }
uint32_t GetTextAlign(HDC dc) { return dc ? dc->State().TextAlign : 0xFFFFFFFF; }
int SetArcDirection(HDC dc, int dir) {
  return dc && (dir == AD_CLOCKWISE || dir == AD_COUNTERCLOCKWISE) ? Exchange(dc->State().ArcDirection, dir) : 0;
}
bool SetBrushOrgEx(HDC dc, int x, int y, TPoint* old) {
  if (!dc) return false;
  if (old) *old = dc->State().BrushOrg;
  dc->State().BrushOrg = {x, y};
  return true;
}

COLORREF GetNearestColor(HDC dc, COLORREF color) {
  if (!dc) return CLR_INVALID;
  color &= 0xFFFFFF;
  // Converting to a pixel value and back yields the colour this surface can actually store.
  // Devices without a raster return the colour with only its high byte cleared.
  if (vn::Dib* dib = dc->GetDevice().Raster()) return dib->ValueToColor(dib->ColorToValue(color));
  return color;
}

int SetMapMode(HDC dc, int mode) {
  if (!dc || (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)) return 0;
  vn::Mapping& m = dc->State().Map;
  const int old = m.Mode;
  m.Mode = mode;
  // Extents of 1 make the scaling an identity, leaving just the origins in effect. Switching to
  // either of the other modes keeps the current extents.
  if (mode == MM_TEXT) m.WindowExt = m.ViewportExt = {1, 1};
  return old;
}
int GetMapMode(HDC dc) { return dc ? dc->State().Map.Mode : 0; }

namespace {
bool SetOrigin(HDC dc, TPoint vn::Mapping::*field, int x, int y, TPoint* old) {
  if (!dc) return false;
  TPoint& p = dc->State().Map.*field;
  if (old) *old = p;
  p = {x, y};
  return true;
}

// In the isotropic mode the viewport extent shrinks so that both axes scale alike.
void AdjustIsotropic(vn::Mapping& m) {
  if (m.Mode != MM_ISOTROPIC) return;
  // SetExtent turns away zero extents before they can reach these divisions.
  const double sx = std::fabs(double(m.ViewportExt.cx) / m.WindowExt.cx);
  const double sy = std::fabs(double(m.ViewportExt.cy) / m.WindowExt.cy);
  if (sx < sy) {
    const int64_t v = std::llabs(vn::ScaleRound(m.WindowExt.cy, m.ViewportExt.cx, m.WindowExt.cx));
    m.ViewportExt.cy = int(m.ViewportExt.cy < 0 ? -v : v);
  } else if (sy < sx) {
    // The axis with the larger scale shrinks to match the other. Window 100 by 100 with viewport
    // 200 by 50 has scales 2 and 0.5, so the viewport width becomes 100 * 50 / 100 = 50. The sign
    // is kept so a mirrored axis stays mirrored.
    const int64_t v = std::llabs(vn::ScaleRound(m.WindowExt.cx, m.ViewportExt.cy, m.WindowExt.cy));
    m.ViewportExt.cx = int(m.ViewportExt.cx < 0 ? -v : v);
  }
}

// In the isotropic mode set the window extent before the viewport extent. The adjustment
// overwrites the viewport extent, so a later window change starts from the shrunken size, not the
// requested one.
bool SetExtent(HDC dc, TSize vn::Mapping::*field, int x, int y, TSize* old) {
  if (!dc) return false;
  vn::Mapping& m = dc->State().Map;
  if (old) *old = m.*field;
  if (m.Mode == MM_TEXT) return true;  // fixed in this mode
  // Each extent is a divisor in one mapping direction, so zero is refused and the previous extents
  // stay.
  if (x == 0 || y == 0) return false;
  m.*field = {x, y};
  AdjustIsotropic(m);
  return true;
}
}  // namespace

bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* old) {
  return SetOrigin(dc, &vn::Mapping::WindowOrg, x, y, old);
}
bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* old) {
  return SetOrigin(dc, &vn::Mapping::ViewportOrg, x, y, old);
}
bool OffsetWindowOrgEx(HDC dc, int dx, int dy, TPoint* old) {
  // Checked here because the origin is read before the setter makes its own check.
  if (!dc) return false;
  const TPoint p = dc->State().Map.WindowOrg;
  return SetWindowOrgEx(dc, p.X + dx, p.Y + dy, old);
}
bool OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint* old) {
  if (!dc) return false;
  const TPoint p = dc->State().Map.ViewportOrg;
  return SetViewportOrgEx(dc, p.X + dx, p.Y + dy, old);
}
bool SetWindowExtEx(HDC dc, int x, int y, TSize* old) { return SetExtent(dc, &vn::Mapping::WindowExt, x, y, old); }
bool SetViewportExtEx(HDC dc, int x, int y, TSize* old) {
  return SetExtent(dc, &vn::Mapping::ViewportExt, x, y, old);
}
// The comma expression stores the value and then yields true; with either pointer null nothing is
// written and the result is false.
bool GetWindowOrgEx(HDC dc, TPoint* p) { return dc && p && (*p = dc->State().Map.WindowOrg, true); }
bool GetViewportOrgEx(HDC dc, TPoint* p) { return dc && p && (*p = dc->State().Map.ViewportOrg, true); }
bool GetWindowExtEx(HDC dc, TSize* s) { return dc && s && (*s = dc->State().Map.WindowExt, true); }
bool GetViewportExtEx(HDC dc, TSize* s) { return dc && s && (*s = dc->State().Map.ViewportExt, true); }

bool LPtoDP(HDC dc, TPoint* points, int count) {
  // A null array is accepted when count is zero or less, since the loop then touches nothing.
  if (!dc || (!points && count > 0)) return false;
  for (int i = 0; i < count; ++i) points[i] = dc->ToDevice(points[i]);
  return true;
}
vn::Region LPtoDPRegion(HDC dc, const vn::Region& rgn) {
  if (!dc) return rgn;
  std::vector<TRect> rects = rgn.Rects();
  // Rounding can make mapped rectangles meet or collapse, so the region is rebuilt from the list
  // afterwards.
  for (TRect& r : rects) r = dc->ToDeviceRect(r);
  return vn::Region::FromRects(rects);
}
bool DPtoLP(HDC dc, TPoint* points, int count) {
  if (!dc || (!points && count > 0)) return false;
  for (int i = 0; i < count; ++i) points[i] = dc->ToLogical(points[i]);
  return true;
}

int SaveDC(HDC dc) { return dc ? dc->Save() : 0; }
bool RestoreDC(HDC dc, int level) { return dc && dc->Restore(level); }

namespace {
int ClipType(HDC dc) { return dc->VisibleRegion().Type(); }
// Gives the first intersect or exclude something to work on: with no clip set, the whole surface
// in device units stands in.
vn::Region ClipOrSurface(HDC dc) {
  if (dc->State().Clip) return *dc->State().Clip;
  return vn::Region(TRect{0, 0, dc->GetDevice().Width(), dc->GetDevice().Height()});
}
}  // namespace

int SelectClipRgn(HDC dc, const vn::Region* rgn) { return ExtSelectClipRgn(dc, rgn, RGN_COPY); }

// The region is taken in device units and is not mapped, unlike the rectangles of
// IntersectClipRect and ExcludeClipRect.
int ExtSelectClipRgn(HDC dc, const vn::Region* rgn, int mode) {
  if (!dc) return RGN_ERROR;
  if (!rgn) {
    // A null region removes the clip, which only makes sense for a copy; other modes need an
    // operand.
    if (mode != RGN_COPY) return RGN_ERROR;
    dc->State().Clip.reset();
    return SIMPLEREGION;
  }
  vn::Region out;
  // The result is built aside, so a failed combination leaves the current clip untouched.
  if (CombineRgn(out, mode == RGN_COPY ? *rgn : ClipOrSurface(dc), *rgn, mode) == RGN_ERROR) return RGN_ERROR;
  dc->State().Clip = std::move(out);
  return ClipType(dc);
}

// Returns 1 with rgn filled, 0 when no clip is set and -1 for a null context; in the last two
// cases rgn is left as it was.
int GetClipRgn(HDC dc, vn::Region& rgn) {
  if (!dc) return -1;
  if (!dc->State().Clip) return 0;
  rgn = *dc->State().Clip;
  return 1;
}

namespace {
int CombineClipRect(HDC dc, const TRect& logical, int mode) {
  if (!dc) return RGN_ERROR;
  vn::Region out;
  CombineRgn(out, ClipOrSurface(dc), vn::Region(dc->ToDeviceRect(logical)), mode);
  dc->State().Clip = std::move(out);
  return ClipType(dc);
}
}  // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return CombineClipRect(dc, {left, top, right, bottom}, RGN_AND);
}

// On an unclipped 100 by 100 surface with an identity mapping, excluding 0, 0, 50, 100 leaves the
// right half.
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  return CombineClipRect(dc, {left, top, right, bottom}, RGN_DIFF);
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  if (!dc) return RGN_ERROR;
  if (dc->State().Clip) {
    // Subtracting two mapped points cancels the origins and leaves only the scale: with a viewport
    // extent twice the window extent, dx = 10 moves the clip by 20 pixels.
    const TPoint a = dc->ToDevice({0, 0}), b = dc->ToDevice({dx, dy});
    dc->State().Clip->Offset(b.X - a.X, b.Y - a.Y);
  }
  return ClipType(dc);
}

int GetClipBox(HDC dc, TRect& rect) {
  if (!dc) return RGN_ERROR;
  const vn::Region visible = dc->VisibleRegion();
  const TRect box = visible.Box();
  // An empty box is answered with zeros before mapping, because the origins could otherwise turn
  // it into a non-zero position.
  if (IsRectEmpty(box)) {
    rect = {};
    return NULLREGION;
  }
  const TPoint a = dc->ToLogical({box.Left, box.Top}), b = dc->ToLogical({box.Right, box.Bottom});
  rect = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
  return visible.Type();
}

// Tests the mapped rectangle against the surface and clip together, so an area off the surface
// counts as invisible even with no clip set.
bool RectVisible(HDC dc, const TRect& rect) {
  return dc && dc->VisibleRegion().Intersects(dc->ToDeviceRect(rect));
}

bool PtVisible(HDC dc, int x, int y) {
  if (!dc) return false;
  const TPoint p = dc->ToDevice({x, y});
  return dc->VisibleRegion().Contains(p.X, p.Y);
}
