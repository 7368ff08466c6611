#pragma once
// The draw site: the surface that holds draw objects as child controls,
// places them from their logical bounds through its scaler, paints them
// bottom to top within their layer groups, keeps selection and grips, turns
// mouse input into selection and ghost drags, and paints itself with all its
// objects into any canvas at any scale (DrawTo), with or without a window.
#include <functional>
#include <memory>

#include "layout/site/draw_objects.h"
#include "graphics/canvas_helpers.h"
#include "graphics/scaler.h"

using TDrawToProgress = std::function<void(TObject* Sender, int No)>;

// Runs f with the canvas's tools (pen, brush, font, copy mode) and its
// context's state saved, both put back on every path.
template <class F>
void WithSavedState(TCanvas* c, F f) {
  IPtr<IUnknown> saved = SaveCanvasState(c, true);
  f();
}

class TDrawSite : public TCustomControl, public IBroadcaster, public vn::base::IUnknownProvider {
  VN_CLASS(TDrawSite, TCustomControl)
 public:
  explicit TDrawSite(TComponent* AOwner = nullptr);
  ~TDrawSite() override;

  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  IUnknown* ProvidedUnknown() override { return static_cast<IBroadcaster*>(this); }
  void Broadcast(TObject* Sender, const GUID& Kind) override { FBroadcaster->Broadcast(Sender, Kind); }
  void AddListener(IListener* Listener) override { FBroadcaster->AddListener(Listener); }
  void RemoveListener(IListener* Listener) override { FBroadcaster->RemoveListener(Listener); }

  TScaler* Scaler() const { return FScaler.get(); }
  // Copies Value into the own scaler.
  void SetScaler(const TScaler* Value);
  int32_t LogWidth() const { return FLogWidth; }
  int32_t LogHeight() const { return FLogHeight; }
  void SetLogWidth(int32_t Value) { SetLogSize(Value, FLogHeight); }
  void SetLogHeight(int32_t Value) { SetLogSize(FLogWidth, Value); }
  void SetLogSize(int32_t W, int32_t H);
  bool Modified() const { return FModified; }
  void SetModified(bool Value);
  TCanvas* TargetCanvas() const { return FTargetCanvas; }
  bool Border() const { return FBorder; }
  void SetBorder(bool Value);
  TDrawObject* ClickedObject() const { return FClickedObject; }
  bool ShiftClicked() const { return FShiftClicked; }
  bool PivotsDirty() const { return FPivotsDirty; }

  const TNotifyEvent& OnScalerChanged() const { return FOnScalerChanged; }
  void SetOnScalerChanged(TNotifyEvent Value) { FOnScalerChanged = std::move(Value); }
  const TNotifyEvent& OnPaint() const { return FOnPaint; }
  void SetOnPaint(TNotifyEvent Value) { FOnPaint = std::move(Value); }
  const TNotifyEvent& OnPaintAfter() const { return FOnPaintAfter; }
  void SetOnPaintAfter(TNotifyEvent Value) { FOnPaintAfter = std::move(Value); }
  const TNotifyEvent& OnClearGhost() const { return FOnClearGhost; }
  void SetOnClearGhost(TNotifyEvent Value) { FOnClearGhost = std::move(Value); }
  const TNotifyEvent& OnModifyChanged() const { return FOnModifyChanged; }
  void SetOnModifyChanged(TNotifyEvent Value) { FOnModifyChanged = std::move(Value); }
  const TDrawToProgress& OnDrawToProgress() const { return FOnDrawToProgress; }
  void SetOnDrawToProgress(TDrawToProgress Value) { FOnDrawToProgress = std::move(Value); }

  // Resizes the control to the logical size at the current scale and
  // re-places objects and grips (not while reading or in DrawTo).
  void UpdateLayout();
  // (0, 0) to the control's pixel size in logical units.
  void GetLogRect(TRect& Rect);
  void DeviceToLogical(TPoint P, TPoint& Q);
  void LogicalToDevice(TPoint P, TPoint& Q);
  // Left/top rounded down, right/bottom up.
  void LogicalToDeviceRect(const TRect& R, TRect& R2);
  TCanvas* GetCanvas();
  // The resolution the site renders at on Canvas: the canvas's pixels per
  // inch times the device pixels per logical pixel of its current mapping
  // (96 x r on a window of ratio r). Layout and hit tests keep the canvas's
  // own resolution; only the drawing goes to device pixels.
  int RenderPixelsPerInch(TCanvas* Canvas);

  // Parents the object here, places it, puts it on top of its layer group
  // and marks the site modified. Insert it as owned first when the site is
  // to own it.
  void AddObject(TDrawObject* Obj);
  void UpdateObjectBounds(TDrawObject* Obj);
  // The topmost object whose HitTest accepts the logical point.
  TDrawObject* ObjectAt(TPoint LogicalPoint);
  // Topmost first.
  void GetObjects(TDOList& List, bool SelectedOnly);
  void SelectAll(bool Value);
  // Selects the objects whose control bounds lie wholly inside.
  void SelectInRect(const TRect& PixelRect);
  bool HidePivots();
  void ClearPivots();
  void PlacePivot(TPivot* Pivot, TPoint LogicalPoint);
  void UpdatePivots();
  // Mouse-down on an object body (PivotIndex -1) or a grip; site client pixels.
  void ObjectMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, int PivotIndex, TDrawObject* Obj);
  // Paints site and objects into Canvas, its window origin moved by Origin,
  // at Scale percent; restores everything on every path.
  void DrawTo(TCanvas* Canvas, TPoint Origin, int Scale);
  int GetFitScale(TCanvas* Canvas, const TRect& Rect, bool FitWidth, bool FitHeight);
  // The ghost list's clear event while this site drags.
  void GhostsCleared(TObject* Sender);
  // Mouse-move while ghosts run (also forwarded by objects); client pixels.
  void SiteMouseMove(TShiftState Shift, int X, int Y) { MouseMove(Shift, X, Y); }

  void Loaded() override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildOwner() override { return this; }
  void PaintTo(HDC dc, const TRect& updateRect) override;
  void CMCancelMode(TControl* sender) override;

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyUp(uint16_t& Key, TShiftState Shift) override;
  void Click() override;

 protected:
  virtual void DoPaintAfter();
  virtual void DoDrawToProgress(int Index);
  virtual void DrawObject(TDrawObject* Obj);
  void Paint() override;
  void ControlListChange(TControl* control, bool inserting) override;
  void ScrollForGhosts(int X, int Y);
  void ObjectNotify(TObject* Sender, const GUID& Kind);
  void RealizePalette() {}

 private:
  std::unique_ptr<TBroadcaster> FBroadcaster;
  std::unique_ptr<TListener> FListener;
  std::unique_ptr<TScaler> FScaler;
  int32_t FLogWidth = 0, FLogHeight = 0;
  TNotifyEvent FOnScalerChanged, FOnPaint, FOnPaintAfter;
  bool FModified = false;
  TNotifyEvent FOnClearGhost, FOnModifyChanged;
  TCanvas* FTargetCanvas = nullptr;
  int FTargetPixelsPerInch = 0;  // RenderPixelsPerInch of the target, taken before the mapping changes
  TDrawToProgress FOnDrawToProgress;
  bool FBorder = true;
  TDrawObject* FClickedObject = nullptr;
  bool FShiftClicked = false;
  bool FPivotsDirty = false;
  TPen FPen;
};
