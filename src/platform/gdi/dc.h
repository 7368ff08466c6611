#pragma once
// The device context: the drawing state of the platform (mapping, clip,
// tools, colours, modes, current position) over a device that is a bitmap,
// the screen or a printer. HDC is a plain pointer to one; the free functions
// below are the calls drawing code makes on it.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/types.h"

class QPainter;

// Mapping modes.
constexpr int MM_TEXT = 1, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
// Background modes.
constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Stretch modes.
constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;
constexpr int STRETCH_ANDSCANS = 1, STRETCH_ORSCANS = 2, STRETCH_DELETESCANS = 3, STRETCH_HALFTONE = 4;
// Binary raster operations of pens and brushes: result = f(pen P, dest D).
constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
              R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
              R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;
// Ternary raster operations of blits: the high byte-pair's low byte is the
// truth table over pattern (0xF0), source (0xCC) and dest (0xAA).
constexpr uint32_t SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                   SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6,
                   MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09,
                   PATINVERT = 0x005A0049, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
                   DSPDxax = 0x00E20746;
// Device capabilities.
constexpr int DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
              BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38, LOGPIXELSX = 88, LOGPIXELSY = 90,
              SIZEPALETTE = 104, PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112,
              PHYSICALOFFSETY = 113;
constexpr int DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2, DT_RASCAMERA = 3;
constexpr int RC_BITBLT = 1, RC_BITMAP64 = 8, RC_DI_BITMAP = 0x80, RC_PALETTE = 0x100, RC_DIBTODEV = 0x200,
              RC_STRETCHBLT = 0x800, RC_STRETCHDIB = 0x2000;
// Path vertex types.
constexpr uint8_t PT_CLOSEFIGURE = 1, PT_LINETO = 2, PT_BEZIERTO = 4, PT_MOVETO = 6;
// Text alignment flags (used by text output).
constexpr uint32_t TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0,
                   TA_BOTTOM = 8, TA_BASELINE = 24;
constexpr int AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2;

namespace vn {

class DeviceContext;

// What a context draws on.
class Device {
 public:
  virtual ~Device() = default;
  virtual int Technology() const { return DT_RASDISPLAY; }
  // The drawing surface in device pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual int LogPixelsX() const { return LogPixelsY(); }
  virtual int LogPixelsY() const = 0;
  virtual int BitsPixel() const { return 32; }
  // The device's resolution in pixels (HORZRES/VERTRES); a memory context
  // answers its reference device's while its surface is the bitmap.
  virtual int HorzRes() const { return Width(); }
  virtual int VertRes() const { return Height(); }
  virtual int PhysicalWidth() const { return Width(); }
  virtual int PhysicalHeight() const { return Height(); }
  virtual int PhysicalOffsetX() const { return 0; }
  virtual int PhysicalOffsetY() const { return 0; }
  // The pixels the context reads and writes, when the device has them.
  virtual Dib* Raster() { return nullptr; }
  // A painter in device pixels for devices without pixels of their own
  // (printers, PDF); drawing then goes through it.
  virtual QPainter* Painter() { return nullptr; }
};

// Draws into a bitmap, reporting a chosen resolution and technology.
class DibDevice : public Device {
 public:
  explicit DibDevice(HBITMAP bitmap, int pixelsPerInch = 96, int technology = DT_RASDISPLAY)
      : FBitmap(std::move(bitmap)), FDpi(pixelsPerInch), FTechnology(technology) {}
  int Technology() const override { return FTechnology; }
  int Width() const override { return FBitmap ? FBitmap->Width() : 0; }
  int Height() const override { return FBitmap ? FBitmap->Height() : 0; }
  int LogPixelsY() const override { return FDpi; }
  int BitsPixel() const override { return FBitmap ? FBitmap->BitCount() : 1; }
  Dib* Raster() override { return FBitmap.get(); }
  const HBITMAP& Bitmap() const { return FBitmap; }
  void SetBitmap(HBITMAP Value) { FBitmap = std::move(Value); }
  void SetPixelsPerInch(int Value) { FDpi = Value; }
  void SetTechnology(int Value) { FTechnology = Value; }

 private:
  HBITMAP FBitmap;
  int FDpi, FTechnology;
};

// Receives the figures drawn while a path bracket is open, in logical units.
// The context starts a figure at the current position before a LineTo or
// BezierTo when none is open.
class PathRecorder {
 public:
  virtual ~PathRecorder() = default;
  virtual bool FigureOpen() const = 0;
  virtual void MoveTo(TPoint p) = 0;
  virtual void LineTo(TPoint p) = 0;
  virtual void BezierTo(TPoint c1, TPoint c2, TPoint p) = 0;
  virtual void CloseFigure() = 0;
};

// Takes the drawing calls of a context that records instead of drawing (a
// metafile's): logical units, with the context's state in force. A call
// given to the recorder draws nothing; the current position still moves.
class DrawRecorder {
 public:
  enum PolyKind { rpLineTo, rpPolyline, rpPolylineTo, rpPolyPolygon, rpPolyBezier, rpPolyBezierTo };
  enum BoxKind { rbRectangle, rbEllipse, rbRoundRect };
  enum PathCall { rcBegin, rcEnd, rcClose, rcAbort, rcStroke, rcFill, rcStrokeAndFill, rcWiden, rcSelectClip };
  virtual ~DrawRecorder() = default;
  // Polygons: counts has polygons entries; other kinds: one run of points.
  virtual void Poly(DeviceContext& dc, PolyKind kind, const TPoint* points, const int* counts, int polygons) = 0;
  virtual void Box(DeviceContext& dc, BoxKind kind, const TRect& rect, TSize corner) = 0;
  // A region of device pixels painted with brush by a ternary operation.
  virtual void Paint(DeviceContext& dc, const Region& device, const HBRUSH& brush, uint8_t rop) = 0;
  // Pixels of bits (source rectangle from the top row) into a logical rectangle.
  virtual void Bits(DeviceContext& dc, const TRect& dest, const Dib& bits, const TRect& source, uint32_t rop) = 0;
  virtual void Text(DeviceContext& dc, int x, int y, uint32_t options, const TRect* rect, const char* text,
                    int length, const int* dx) = 0;
  virtual void Pixel(DeviceContext& dc, TPoint p, COLORREF color) = 0;
  virtual void Path(DeviceContext& dc, PathCall call, int mode) = 0;
};

struct Mapping {
  int Mode = MM_TEXT;
  TPoint WindowOrg, ViewportOrg;
  TSize WindowExt{1, 1}, ViewportExt{1, 1};
};

// Everything SaveDC keeps.
struct DcState {
  Mapping Map;
  std::optional<Region> Clip;  // device pixels; none = the whole device
  HPEN Pen;
  HBRUSH Brush;
  HFONT Font;
  HPALETTE Palette;
  COLORREF TextColor = 0, BkColor = 0xFFFFFF;
  int BkMode = OPAQUE, Rop2 = R2_COPYPEN, StretchMode = BLACKONWHITE, PolyFillMode = ALTERNATE;
  uint32_t TextAlign = 0;
  int ArcDirection = AD_COUNTERCLOCKWISE;
  int TextCharacterExtra = 0;
  TPoint CurrentPos, BrushOrg;
};

class DeviceContext {
 public:
  explicit DeviceContext(std::shared_ptr<Device> device);
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  Device& GetDevice() { return *FDevice; }
  const std::shared_ptr<Device>& DevicePtr() const { return FDevice; }
  DcState& State() { return FState; }
  const DcState& State() const { return FState; }

  // Memory contexts: the bitmap they draw into.
  bool IsMemoryDC() const { return FMemory != nullptr; }
  HBITMAP SelectBitmap(HBITMAP bitmap);
  HBITMAP CurrentBitmap() const;

  int Save();
  bool Restore(int level);
  int SaveLevel() const { return int(FSaved.size()); }

  // Logical <-> device under the current mapping (rounded to nearest).
  TPoint ToDevice(TPoint p) const;
  TPoint ToLogical(TPoint p) const;
  // A logical length along x / y in device pixels (magnitude, rounded).
  int DeviceLengthX(int length) const;
  // The device rectangle of a logical one, normalised.
  TRect ToDeviceRect(const TRect& r) const;

  // The device area drawing may touch: the surface ∩ the clip region.
  Region VisibleRegion() const;

  // Extension points: the open path bracket and the font engine's data for
  // the selected font (kept by the engine, dropped when another is selected).
  PathRecorder* Path() const { return FPath; }
  DrawRecorder* Recorder() const { return FRecorder; }
  void SetRecorder(DrawRecorder* Value) { FRecorder = Value; }
  void SetPath(PathRecorder* Value) { FPath = Value; }
  std::shared_ptr<void>& FontData() { return FFontData; }
  // The path kept by the path calls (open or closed bracket).
  std::shared_ptr<void>& PathData() { return FPathData; }

 private:
  std::shared_ptr<Device> FDevice;
  DibDevice* FMemory = nullptr;
  DcState FState;
  std::vector<DcState> FSaved;
  PathRecorder* FPath = nullptr;
  DrawRecorder* FRecorder = nullptr;
  std::shared_ptr<void> FFontData;
  std::shared_ptr<void> FPathData;
};

// The resolution the screen reports (96 unless set; the window layer sets it).
int ScreenPixelsPerInch();
void SetScreenPixelsPerInch(int dpi);

// Called after a font is selected into any context (the font engine hooks in).
void SetFontSelectedHook(std::function<void(DeviceContext&)> hook);

}  // namespace vn

using HDC = vn::DeviceContext*;
using vn::DcState;

// Contexts. A memory context imitates its reference device (the screen when
// none) and draws into the bitmap selected into it (a 1 x 1 mono one at
// first).
std::unique_ptr<vn::DeviceContext> CreateCompatibleDC(HDC reference);
// A context of the screen: it answers the screen's capabilities and draws nothing.
HDC GetDC(void* window);
int ReleaseDC(void* window, HDC dc);
// A context that draws into a bitmap as a device of its own.
std::unique_ptr<vn::DeviceContext> CreateBitmapDC(HBITMAP bitmap, int pixelsPerInch = 96,
                                                  int technology = DT_RASDISPLAY);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

int GetDeviceCaps(HDC dc, int index);

// Tools.
HPEN SelectObject(HDC dc, HPEN pen);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HFONT SelectObject(HDC dc, HFONT font);
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool forceBackground);
int RealizePalette(HDC dc);
HPEN GetCurrentPen(HDC dc);
HBRUSH GetCurrentBrush(HDC dc);
HFONT GetCurrentFont(HDC dc);
HBITMAP GetCurrentBitmap(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
uint32_t SetTextAlign(HDC dc, uint32_t align);
uint32_t GetTextAlign(HDC dc);
int SetArcDirection(HDC dc, int direction);
bool SetBrushOrgEx(HDC dc, int x, int y, TPoint* old);
// The colour the device shows for color (its nearest palette entry on indexed bitmaps).
COLORREF GetNearestColor(HDC dc, COLORREF color);

// Mapping.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* old);
bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* old);
bool OffsetWindowOrgEx(HDC dc, int dx, int dy, TPoint* old);
bool OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint* old);
bool SetWindowExtEx(HDC dc, int x, int y, TSize* old);
bool SetViewportExtEx(HDC dc, int x, int y, TSize* old);
bool GetWindowOrgEx(HDC dc, TPoint* p);
bool GetViewportOrgEx(HDC dc, TPoint* p);
bool GetWindowExtEx(HDC dc, TSize* s);
bool GetViewportExtEx(HDC dc, TSize* s);
bool LPtoDP(HDC dc, TPoint* points, int count);
// A region of logical units as the device pixels it covers.
vn::Region LPtoDPRegion(HDC dc, const vn::Region& rgn);
bool DPtoLP(HDC dc, TPoint* points, int count);

// State.
int SaveDC(HDC dc);
// level > 0: that level; level < 0: that many levels back.
bool RestoreDC(HDC dc, int level);

// Clipping; regions are in device pixels, rectangles in logical units.
int SelectClipRgn(HDC dc, const vn::Region* rgn);
int ExtSelectClipRgn(HDC dc, const vn::Region* rgn, int mode);
// 1 and a copy in rgn when the context has a clip region, else 0.
int GetClipRgn(HDC dc, vn::Region& rgn);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipBox(HDC dc, TRect& rect);
bool RectVisible(HDC dc, const TRect& rect);
bool PtVisible(HDC dc, int x, int y);

// Drawing, in logical units, with GDI's pixel rules: a line leaves out its
// end pixel; Rectangle(l, t, r, b) covers l..r-1 x t..b-1.
bool MoveToEx(HDC dc, int x, int y, TPoint* old);
bool GetCurrentPositionEx(HDC dc, TPoint* p);
bool LineTo(HDC dc, int x, int y);
bool Polyline(HDC dc, const TPoint* points, int count);
bool PolylineTo(HDC dc, const TPoint* points, int count);
bool Polygon(HDC dc, const TPoint* points, int count);
bool PolyPolygon(HDC dc, const TPoint* points, const int* counts, int polygons);
bool PolyBezier(HDC dc, const TPoint* points, int count);
bool PolyBezierTo(HDC dc, const TPoint* points, int count);
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const TRect& rect, const HBRUSH& brush);
int FrameRect(HDC dc, const TRect& rect, const HBRUSH& brush);
bool InvertRect(HDC dc, const TRect& rect);
bool FillRgn(HDC dc, const vn::Region& rgn, const HBRUSH& brush);
bool FrameRgn(HDC dc, const vn::Region& rgn, const HBRUSH& brush, int width, int height);
bool PaintRgn(HDC dc, const vn::Region& rgn);
bool InvertRgn(HDC dc, const vn::Region& rgn);
// 3-D edges in the system colours; BF_ADJUST shrinks rect to the inside.
constexpr uint32_t BDR_RAISEDOUTER = 1, BDR_SUNKENOUTER = 2, BDR_RAISEDINNER = 4, BDR_SUNKENINNER = 8,
                   EDGE_RAISED = 5, EDGE_SUNKEN = 10, EDGE_ETCHED = 6, EDGE_BUMP = 9;
constexpr uint32_t BF_LEFT = 1, BF_TOP = 2, BF_RIGHT = 4, BF_BOTTOM = 8, BF_RECT = 15, BF_MIDDLE = 0x800,
                   BF_SOFT = 0x1000, BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000;
bool DrawEdge(HDC dc, TRect& rect, uint32_t edge, uint32_t flags);
// A dotted frame drawn by inverting; drawing it twice removes it.
bool DrawFocusRect(HDC dc, const TRect& rect);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
bool SetPixelV(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

// Blits. Logical rectangles in each context; a negative size mirrors.
bool PatBlt(HDC dc, int x, int y, int width, int height, uint32_t rop);
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, uint32_t rop);
bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                uint32_t rop);
// From a bitmap in memory. ySrc counts from the bottom for a bottom-up
// bitmap, from the top for a top-down one. Answers the rows drawn, 0 on failure.
int StretchDIBits(HDC dest, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                  const vn::Dib& bits, uint32_t rop);

namespace vn {
// The ternary operation on pixel values, bit by bit.
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d);
// The binary operation of a pen or brush mix mode.
uint32_t Rop2(int mode, uint32_t p, uint32_t d);
}  // namespace vn
