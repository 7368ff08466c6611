/*
 * Draws through a device context while tracking which of the pen, brush and font must be selected
 * into it again. A change event on a tool clears that tool's flag, a new handle clears all three,
 * and RequiredState reselects just the stale ones. Shapes, images and text run Changing,
 * RequiredState, the drawing call and Changed in that order, while queries such as PenPos raise no
 * events. Text goes through one set of hooks shared by every canvas, installed with
 * SetCanvasTextHooks.
 */
#include "platform/gdi/canvas.h"

#include "platform/gdi/graphic.h"

namespace vn {
namespace {
// The static is built on first use, so hooks can be installed even while other files' globals are
// still being initialised.
CanvasTextHooks& TextHooks() {
  static CanvasTextHooks hooks;
  return hooks;
}
}  // namespace
void SetCanvasTextHooks(CanvasTextHooks hooks) { TextHooks() = std::move(hooks); }
}  // namespace vn

VN_PUBLISHED(TCanvas) {}

// The handlers capture a raw this pointer, so the canvas must stay at its address while its tools
// can fire them.
TCanvas::TCanvas() {
  FPen.SetOnChange([this](TObject*) { FPenValid = false; });
  FBrush.SetOnChange([this](TObject*) { FBrushValid = false; });
  FFont.SetOnChange([this](TObject*) { FFontValid = false; });
}

TCanvas::~TCanvas() = default;

HDC TCanvas::Handle() {
  if (!FHandle) CreateHandle();
  return FHandle;
}

// Setting the current handle again keeps the flags. If someone selected other tools into it
// directly, call Refresh instead.
void TCanvas::SetHandle(HDC Value) {
  if (Value == FHandle) return;
  FHandle = Value;
  Refresh();
}

void TCanvas::Refresh() { FPenValid = FBrushValid = FFontValid = false; }

void TCanvas::RequiredState() {
  HDC dc = Handle();
  // With no context the flags stay false, so a handle that arrives later gets all three tools.
  if (!dc) return;
  if (!FPenValid) {
    SelectObject(dc, FPen.Handle());
    // The mix mode shares the pen's flag: a SetROP2 made directly on the handle lasts until the
    // pen is next stale.
    SetROP2(dc, PenModeToRop2(FPen.Mode()));
    FPenValid = true;
  }
  if (!FBrushValid) {
    SelectObject(dc, FBrush.Handle());
    // Hatches draw over a transparent background, solid brushes set it.
    SetBkColor(dc, ColorToRGB(FBrush.Color()));
    SetBkMode(dc, FBrush.Style() == bsSolid ? OPAQUE : TRANSPARENT);
    FBrushValid = true;
  }
  if (!FFontValid) {
    SelectObject(dc, FFont.Handle());
    SetTextColor(dc, ColorToRGB(FFont.Color()));
    FFontValid = true;
  }
}

void TCanvas::Changing() {
  if (FOnChanging) FOnChanging(this);
}
void TCanvas::Changed() {
  if (FOnChange) FOnChange(this);
}

TPoint TCanvas::PenPos() {
  TPoint p;
  GetCurrentPositionEx(Handle(), &p);
  return p;
}

TColor TCanvas::Pixels(int x, int y) { return TColor(GetPixel(Handle(), x, y)); }

// No RequiredState here: the colour is passed directly and no tool takes part.
void TCanvas::SetPixels(int x, int y, TColor color) {
  Changing();
  SetPixel(Handle(), x, y, ColorToRGB(color));
  Changed();
}

TRect TCanvas::ClipRect() {
  TRect r;
  GetClipBox(Handle(), r);
  return r;
}

void TCanvas::MoveTo(int x, int y) { MoveToEx(Handle(), x, y, nullptr); }

void TCanvas::LineTo(int x, int y) {
  Drawing([&] { ::LineTo(Handle(), x, y); });
}

void TCanvas::Rectangle(int l, int t, int r, int b) {
  Drawing([&] { ::Rectangle(Handle(), l, t, r, b); });
}

void TCanvas::RoundRect(int l, int t, int r, int b, int w, int h) {
  Drawing([&] { ::RoundRect(Handle(), l, t, r, b, w, h); });
}

void TCanvas::Ellipse(int l, int t, int r, int b) {
  Drawing([&] { ::Ellipse(Handle(), l, t, r, b); });
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  Drawing([&] { ::Polygon(Handle(), points.data(), int(points.size())); });
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  Drawing([&] { ::Polyline(Handle(), points.data(), int(points.size())); });
}

void TCanvas::PolyBezier(const std::vector<TPoint>& points) {
  Drawing([&] { ::PolyBezier(Handle(), points.data(), int(points.size())); });
}

void TCanvas::FillRect(const TRect& r) {
  Drawing([&] { ::FillRect(Handle(), r, FBrush.Handle()); });
}

void TCanvas::FrameRect(const TRect& r) {
  Drawing([&] { ::FrameRect(Handle(), r, FBrush.Handle()); });
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  StretchDraw(Bounds(x, y, graphic->Width(), graphic->Height()), graphic);
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Changing();
  RequiredState();
  graphic->Draw(*this, r);
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& src) {
  if (!source) return;
  Changing();
  RequiredState();
  // The source is only read, so it raises no change events.
  source->RequiredState();
  StretchBlt(Handle(), dest.Left, dest.Top, dest.Width(), dest.Height(), source->Handle(), src.Left, src.Top,
             src.Width(), src.Height(), FCopyMode);
  Changed();
}

// Without a hook nothing is drawn, but both change events still fire.
void TCanvas::TextOut(int x, int y, const AnsiString& text) {
  Changing();
  RequiredState();
  if (vn::TextHooks().TextOut) vn::TextHooks().TextOut(Handle(), x, y, text);
  Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text) {
  Changing();
  RequiredState();
  if (vn::TextHooks().TextRect) vn::TextHooks().TextRect(Handle(), r, x, y, text);
  Changed();
}

// Measuring depends on the selected font, hence RequiredState, but it alters no pixels and raises
// no events.
TSize TCanvas::TextExtent(const AnsiString& text) {
  RequiredState();
  return vn::TextHooks().TextExtent ? vn::TextHooks().TextExtent(Handle(), text) : TSize{};
}
