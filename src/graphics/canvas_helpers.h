#pragma once
// Between the framework canvas and the rest of the system: memory canvases
// that imitate a reference device, canvas resolution, coordinate-mapping
// snapshots, and scope guards returned as interface references that undo
// their work when the last reference goes.
#include <memory>

#include "platform/com/unknown.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/graphic.h"

// A canvas on a memory context compatible with the screen that reports the
// resolution of a reference device (the screen when none) or a fixed one.
class TMemoryCanvas : public TCanvas {
 public:
  TMemoryCanvas() = default;
  ~TMemoryCanvas() override;

  HDC GetReferenceDC();
  // A new reference releases the current context first.
  void SetReferenceDC(HDC Value);
  void SelectBitmap(HBITMAP Handle);
  void DeselectBitmap();
  bool HasSelectedObject() const { return FHasSelected; }
  void ReleaseHandle();

  // When not 0, the resolution GetCanvasPixelsPerInch reports.
  int FixedPixelsPerInch = 0;

 protected:
  void CreateHandle() override;
  // The bitmap to select into the memory context.
  virtual HBITMAP GetBitmap() = 0;

 private:
  HBITMAP SelectedOld;
  bool FHasSelected = false;
  HDC ReferenceDC = nullptr;
  std::unique_ptr<vn::DeviceContext> MemoryDC;
  HDC ScreenDC = nullptr;
};

// The context to ask for device capabilities.
HDC GetCanvasDC(TCanvas* Canvas);
// The canvas's vertical resolution as the scaler and printing use it.
int GetCanvasPixelsPerInch(TCanvas* Canvas);
void CopyCanvasTools(TCanvas* Dest, TCanvas* Source);
bool IsPrinterCanvas(TCanvas* Canvas);

// Guards: keep the reference for the length of the scope.
IPtr<IUnknown> SaveCanvasState(TCanvas* Canvas, bool SaveDC);
IPtr<IUnknown> SaveClipRegion(TCanvas* Canvas);
// Our bitmap canvases keep their contexts until their owners release them,
// so these two have nothing to suspend or re-route.
IPtr<IUnknown> ProtectBitmapCanvases();
IPtr<IUnknown> AdjustCanvasEvents(TCanvas* Canvas);

// A snapshot of a context's coordinate mapping.
class TCoordMap {
 public:
  int MapMode = MM_TEXT;
  TSize WindowExt{1, 1};
  TSize ViewportExt{1, 1};
  TPoint WindowOrg;
  TPoint ViewportOrg;

  void ReadFromCanvas(TCanvas* Canvas) { ReadFromDC(Canvas->Handle()); }
  void ReadFromDC(HDC DC);
  void SetOrigins(int WindowOrgX, int WindowOrgY, int ViewportOrgX, int ViewportOrgY);
  // The same logical -> device map with the window origin folded into the
  // viewport origin (the context's window origin ends at (0, 0)).
  void ApplyToCanvas(TCanvas* Canvas) { ApplyToDC(Canvas->Handle()); }
  void ApplyToDC(HDC DC) const;
  // MM_TEXT with zero origins.
  static void ResetCanvas(TCanvas* Canvas);
};

// An off-screen bitmap for the visible part (clip box widened by Margin) of
// a logical rectangle of Canvas, at device resolution, whose canvas carries
// Canvas's mapping shifted so that the area's corner is pixel (0, 0).
std::unique_ptr<TBitmap> CreateCanvasAreaBitmap(TCanvas* Canvas, const TRect& Rect, TPixelFormat PixelFormat,
                                                const HPALETTE& Palette, bool CopyContent, int Margin);

// The bitmap a context draws into, taken over so that its pixels can be
// read and written through a framework bitmap; given back on destruction.
class TBitmapRelatedDC : public TBitmap {
 public:
  explicit TBitmapRelatedDC(HDC DC);
  ~TBitmapRelatedDC() override;
  // True when the context's bitmap was taken over; draw through it only then.
  bool IsRelated() const { return FPlaceholder != nullptr; }
  static bool HasDIBSection(HDC DC);
  // Any change of the pixels' identity (size, format, handle) is refused.
  void Changed(TObject* Sender) override;

 private:
  HDC FDC;
  const vn::Dib* FRelated = nullptr;
  HBITMAP FPlaceholder;
  bool FReleasing = false;
};
