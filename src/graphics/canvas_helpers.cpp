#include "graphics/canvas_helpers.h"

#include "platform/vcl/controls.h"

#include "base/interface_base.h"

// ---------------------------------------------------------------------------
// Memory canvas

TMemoryCanvas::~TMemoryCanvas() { ReleaseHandle(); }

HDC TMemoryCanvas::GetReferenceDC() {
  if (ReferenceDC) return ReferenceDC;
  if (!ScreenDC) ScreenDC = GetDC(nullptr);
  return ScreenDC;
}

void TMemoryCanvas::SetReferenceDC(HDC Value) {
  if (Value == ReferenceDC) return;
  ReleaseHandle();
  ReferenceDC = Value;
}

void TMemoryCanvas::CreateHandle() {
  MemoryDC = CreateCompatibleDC(nullptr);
  SetHandle(MemoryDC.get());
  const int dpi = GetDeviceCaps(GetReferenceDC(), LOGPIXELSY);
  if (dpi != Font().PixelsPerInch()) {
    const int size = Font().Size();
    Font().SetPixelsPerInch(dpi);
    Font().SetSize(size);
  }
  if (!HasSelectedObject()) SelectBitmap(GetBitmap());
}

void TMemoryCanvas::SelectBitmap(HBITMAP Handle) {
  DeselectBitmap();
  if (Handle && MemoryDC) {
    SelectedOld = SelectObject(MemoryDC.get(), Handle);
    FHasSelected = true;
  }
}

void TMemoryCanvas::DeselectBitmap() {
  if (!FHasSelected) return;
  if (MemoryDC) SelectObject(MemoryDC.get(), SelectedOld);
  SelectedOld.reset();
  FHasSelected = false;
}

void TMemoryCanvas::ReleaseHandle() {
  if (MemoryDC) {
    DeselectBitmap();
    SetHandle(nullptr);
    MemoryDC.reset();
  }
  if (ScreenDC) {
    ReleaseDC(nullptr, ScreenDC);
    ScreenDC = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Canvas information

HDC GetCanvasDC(TCanvas* Canvas) {
  if (auto* m = dynamic_cast<TMemoryCanvas*>(Canvas)) return m->GetReferenceDC();
  return Canvas->Handle();
}

int GetCanvasPixelsPerInch(TCanvas* Canvas) {
  // A control not yet placed in a window has no device of its own.
  if (auto* c = dynamic_cast<TControlCanvas*>(Canvas); c && c->Control() && !c->Control()->Parent())
    return vn::ScreenPixelsPerInch();
  if (auto* m = dynamic_cast<TMemoryCanvas*>(Canvas); m && m->FixedPixelsPerInch != 0)
    return m->FixedPixelsPerInch;
  return GetDeviceCaps(GetCanvasDC(Canvas), LOGPIXELSY);
}

void CopyCanvasTools(TCanvas* Dest, TCanvas* Source) {
  Dest->Refresh();
  Dest->SetCopyMode(Source->CopyMode());
  Dest->Font().Assign(&Source->Font());
  Dest->Pen().Assign(&Source->Pen());
  Dest->Brush().Assign(&Source->Brush());
}

bool IsPrinterCanvas(TCanvas* Canvas) {
  const int technology = GetDeviceCaps(GetCanvasDC(Canvas), TECHNOLOGY);
  return technology == DT_PLOTTER || technology == DT_RASPRINTER;
}

// ---------------------------------------------------------------------------
// Guards

namespace {

class TCanvasSaver : public TInterfacedObjectEx {
 public:
  TCanvasSaver(TCanvas* canvas, bool saveDC) : FCanvas(canvas) {
    FSaved.Font().SetPixelsPerInch(canvas->Font().PixelsPerInch());
    CopyCanvasTools(&FSaved, canvas);
    if (saveDC) {
      canvas->Refresh();
      FDC = canvas->Handle();
      FLevel = ::SaveDC(FDC);
    }
  }
  ~TCanvasSaver() override {
    FCanvas->Font().SetPixelsPerInch(FSaved.Font().PixelsPerInch());
    CopyCanvasTools(FCanvas, &FSaved);
    if (FLevel != 0) {
      FCanvas->Refresh();
      RestoreDC(FDC, FLevel);
    }
  }

 private:
  TCanvas* FCanvas;
  TCanvas FSaved;  // holds the tools only, never a context
  int FLevel = 0;
  HDC FDC = nullptr;
};

class TClipSaver : public TInterfacedObjectEx {
 public:
  explicit TClipSaver(TCanvas* canvas) : FCanvas(canvas) {
    FNoRegion = GetClipRgn(canvas->Handle(), FRegion) == 0;
  }
  ~TClipSaver() override { SelectClipRgn(FCanvas->Handle(), FNoRegion ? nullptr : &FRegion); }

 private:
  TCanvas* FCanvas;
  bool FNoRegion = false;
  vn::Region FRegion;
};

class TNoOpGuard : public TInterfacedObjectEx {};

IPtr<IUnknown> Hand(TInterfacedObject* guard) { return IPtr<IUnknown>(guard->AsUnknown()); }

}  // namespace

IPtr<IUnknown> SaveCanvasState(TCanvas* Canvas, bool SaveDC) { return Hand(new TCanvasSaver(Canvas, SaveDC)); }
IPtr<IUnknown> SaveClipRegion(TCanvas* Canvas) { return Hand(new TClipSaver(Canvas)); }
IPtr<IUnknown> ProtectBitmapCanvases() { return Hand(new TNoOpGuard); }
IPtr<IUnknown> AdjustCanvasEvents(TCanvas*) { return Hand(new TNoOpGuard); }

// ---------------------------------------------------------------------------
// Coordinate map

void TCoordMap::ReadFromDC(HDC DC) {
  MapMode = GetMapMode(DC);
  GetViewportExtEx(DC, &ViewportExt);
  GetViewportOrgEx(DC, &ViewportOrg);
  GetWindowExtEx(DC, &WindowExt);
  GetWindowOrgEx(DC, &WindowOrg);
}

void TCoordMap::SetOrigins(int WindowOrgX, int WindowOrgY, int ViewportOrgX, int ViewportOrgY) {
  WindowOrg = {WindowOrgX, WindowOrgY};
  ViewportOrg = {ViewportOrgX, ViewportOrgY};
}

void TCoordMap::ApplyToDC(HDC DC) const {
  SetMapMode(DC, MapMode);
  SetWindowExtEx(DC, WindowExt.cx, WindowExt.cy, nullptr);
  SetViewportExtEx(DC, ViewportExt.cx, ViewportExt.cy, nullptr);
  SetWindowOrgEx(DC, 0, 0, nullptr);
  TPoint w{0, 0};
  if (!(WindowOrg == TPoint{0, 0})) {
    SetViewportOrgEx(DC, 0, 0, nullptr);
    w = WindowOrg;
    LPtoDP(DC, &w, 1);
  }
  SetViewportOrgEx(DC, ViewportOrg.X - w.X, ViewportOrg.Y - w.Y, nullptr);
}

void TCoordMap::ResetCanvas(TCanvas* Canvas) {
  HDC dc = Canvas->Handle();
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
}

// ---------------------------------------------------------------------------
// Off-screen area bitmap

std::unique_ptr<TBitmap> CreateCanvasAreaBitmap(TCanvas* Canvas, const TRect& Rect, TPixelFormat PixelFormat,
                                                const HPALETTE& Palette, bool CopyContent, int Margin) {
  HDC dc = Canvas->Handle();
  TRect box;
  GetClipBox(dc, box);
  box = {box.Left - Margin, box.Top - Margin, box.Right + Margin, box.Bottom + Margin};
  TRect area;
  if (!IntersectRect(area, box, Rect)) area = {Rect.Left, Rect.Top, Rect.Left, Rect.Top};
  TPoint corners[2] = {{area.Left, area.Top}, {area.Right, area.Bottom}};
  LPtoDP(dc, corners, 2);
  const TRect device{std::min(corners[0].X, corners[1].X), std::min(corners[0].Y, corners[1].Y),
                     std::max(corners[0].X, corners[1].X), std::max(corners[0].Y, corners[1].Y)};
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(PixelFormat);
  if (Palette) bitmap->SetPalette(CreatePalette(Palette->Entries));
  bitmap->SetSize(device.Width(), device.Height());
  if (CopyContent) {
    IPtr<IUnknown> saved = SaveCanvasState(Canvas, true);
    TCoordMap::ResetCanvas(Canvas);
    BitBlt(bitmap->Canvas().Handle(), 0, 0, device.Width(), device.Height(), Canvas->Handle(), device.Left,
           device.Top, SRCCOPY);
  }
  TCoordMap map;
  map.ReadFromCanvas(Canvas);
  map.SetOrigins(area.Left, area.Top, 0, 0);
  map.ApplyToCanvas(&bitmap->Canvas());
  bitmap->Canvas().Font().SetPixelsPerInch(Canvas->Font().PixelsPerInch());
  return bitmap;
}

// ---------------------------------------------------------------------------
// Bitmap bound to a context

namespace {

vn::DibDevice* BitmapDevice(HDC dc) { return dc ? dynamic_cast<vn::DibDevice*>(&dc->GetDevice()) : nullptr; }

}  // namespace

bool TBitmapRelatedDC::HasDIBSection(HDC DC) {
  vn::DibDevice* device = BitmapDevice(DC);
  return device && device->Bitmap() && !device->Bitmap()->Empty();
}

TBitmapRelatedDC::TBitmapRelatedDC(HDC DC) : FDC(DC) {
  if (!HasDIBSection(DC)) return;
  // The context draws into a placeholder meanwhile, so that the bitmap's
  // pixels have one owner and are not copied on the first write.
  vn::DibDevice* device = BitmapDevice(DC);
  HBITMAP pixels = device->Bitmap();
  FPlaceholder = CreateBitmap(1, 1, 1);
  device->SetBitmap(FPlaceholder);
  FRelated = pixels.get();
  SetHandle(std::move(pixels));
}

TBitmapRelatedDC::~TBitmapRelatedDC() {
  if (!IsRelated()) return;
  FReleasing = true;
  HBITMAP pixels = ReleaseHandle();
  if (vn::DibDevice* device = BitmapDevice(FDC)) device->SetBitmap(std::move(pixels));
}

void TBitmapRelatedDC::Changed(TObject* Sender) {
  TBitmap::Changed(Sender);
  if (IsRelated() && !FReleasing && &Image() != FRelated)
    throw EInvalidGraphicOperation("TDCRelatedBitmap cannot change");
}
