#pragma once
// The control model: lightweight and windowed controls in plain C++. A
// windowed control keeps its children in z-order (index 0 = bottom), paints
// itself and then its lightweight children into any device context, and
// routes mouse and key input to the topmost child that accepts the point.
// Nothing here needs a widget: a surface (a bitmap, or the Qt host of
// control_host.h) gives a top-level control somewhere to draw outside paint.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/properties.h"
#include "platform/gdi/canvas.h"
#include "platform/vcl/messages.h"

class TWinControl;
class TMenuItem;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;

using TCursor = int16_t;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                  crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11,
                  crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16,
                  crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20, crHandPoint = -21,
                  crSizeAll = -22;

// Virtual key codes the controls look at.
constexpr uint16_t VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_LEFT = 0x25,
                   VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_DELETE = 0x2E;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

// Control style flags.
enum TControlStyleFlag : uint32_t {
  csAcceptsControls = 1 << 0,
  csCaptureMouse = 1 << 1,
  csClickEvents = 1 << 2,
  csFramed = 1 << 3,
  csOpaque = 1 << 4,
  csDoubleClicks = 1 << 5,
  csReplicatable = 1 << 6,
};
using TControlStyle = uint32_t;

// Control state flags.
enum TControlStateFlag : uint32_t {
  csLButtonDown = 1 << 0,
  csClicked = 1 << 1,
  csPaintCopy = 1 << 2,
  csFocusing = 1 << 3,
  csCreating = 1 << 4,
};
using TControlState = uint32_t;


// The menu a control shows on a right click. The window layer shows it.
class TPopupMenu : public TComponent {
  VN_CLASS(TPopupMenu, TComponent)
 public:
  explicit TPopupMenu(TComponent* owner = nullptr);
  ~TPopupMenu() override;
  TMenuItem* Items() const { return FItems.get(); }
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* value) { FPopupComponent = value; }
  // Screen coordinates: OnPopup, then the window layer shows the menu.
  virtual void Popup(int X, int Y);
  const TNotifyEvent& OnPopup() const { return FOnPopup; }
  void SetOnPopup(TNotifyEvent value) { FOnPopup = std::move(value); }

 private:
  std::unique_ptr<TMenuItem> FItems;
  TComponent* FPopupComponent = nullptr;
  TNotifyEvent FOnPopup;
};

namespace vn::vcl {
// Shows a popup menu at a point in the top-level control's client pixels;
// installed by the window layer (none: menus are not shown).
using PopupPresenter = std::function<void(TPopupMenu* Menu, int X, int Y)>;
void SetPopupPresenter(PopupPresenter presenter);

// Where a top-level control draws outside paint and where its invalidations
// go. A surface's device context covers the control's client area.
class ControlSurface {
 public:
  virtual ~ControlSurface() = default;
  // A context on the surface, origin at the control's client (0, 0).
  virtual std::unique_ptr<DeviceContext> CreateContext() = 0;
  // A part of the client area needs painting (device pixels).
  virtual void InvalidateRect(const TRect& rect) = 0;
  // Paint the pending parts now.
  virtual void Update() = 0;
  // The control has a window on screen (ghosts and grips draw only then).
  virtual bool Showing() const { return true; }
};

// A surface of memory: a 24-bit bitmap the size of the control, painted
// through the control on Update. Lets tests and thumbnails run the paint
// path of a shown control without any window.
class BitmapSurface : public ControlSurface {
 public:
  explicit BitmapSurface(TWinControl* control, int pixelsPerInch = 96);
  ~BitmapSurface() override;
  std::unique_ptr<DeviceContext> CreateContext() override;
  void InvalidateRect(const TRect& rect) override;
  void Update() override;
  // The pixels as last painted (resized to the control on Update).
  const HBITMAP& Bitmap() const { return FBitmap; }
  bool HasInvalid() const { return !IsRectEmpty(FInvalid); }

 private:
  void Resize();
  TWinControl* FControl;
  int FDpi;
  HBITMAP FBitmap;
  TRect FInvalid{};
};

}  // namespace vn::vcl

class TControl;
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);
// The windowed control with the keyboard focus; null when none.
TWinControl* FocusedControl();

// The canvas of a control: it asks the control for a context on first use
// and gives it back at the end of the event that used it.
class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TControl* control) : FControl(control) {}
  ~TControlCanvas() override;
  TControl* Control() const { return FControl; }
  // Drops a context the canvas made itself.
  void FreeHandle();
  // Runs paint with dc as the canvas's context, detached again on every path.
  template <class F>
  void PaintOn(HDC dc, F paint) {
    FreeHandle();
    SetHandle(dc);
    try {
      paint();
    } catch (...) {
      SetHandle(nullptr);
      throw;
    }
    SetHandle(nullptr);
  }

 protected:
  void CreateHandle() override;

 private:
  TControl* FControl;
  std::unique_ptr<vn::DeviceContext> FOwnDC;
};

class TControl : public TComponent {
  VN_CLASS(TControl, TComponent)
 public:
  explicit TControl(TComponent* owner = nullptr);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* value);
  bool HasParent() const { return FParent != nullptr; }

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  virtual TRect ClientRect() const { return Rect(0, 0, FWidth, FHeight); }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  // Client point of this control <-> of the top-level control.
  TPoint ClientToParent(TPoint p, const TWinControl* parent = nullptr) const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so is every parent.
  bool IsShowing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor value) { FCursor = value; }
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& value) { FHint = value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value) { FShowHint = value; FParentShowHint = false; }
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool value) { FParentShowHint = value; }
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value) { FParentColor = value; }

  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle value) { FControlStyle = value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState value) { FControlState = value; }
  void IncludeControlState(TControlState flags) { FControlState |= flags; }
  void ExcludeControlState(TControlState flags) { FControlState &= ~flags; }

  // The drawing of this control is stale; the parent's surface repaints it.
  virtual void Invalidate();
  // Paints whatever is stale now.
  virtual void Update();
  virtual void Repaint();
  void BringToFront() { SetZOrder(true); }
  void SendToBack() { SetZOrder(false); }
  virtual void SetZOrder(bool topMost);

  // A context for drawing on this control outside paint (its client origin
  // at 0, 0, clipped to it), or null when it has nowhere to draw.
  virtual std::unique_ptr<vn::DeviceContext> GetDeviceContext();

  bool MouseCapture() const { return GetCaptureControl() == this; }
  void SetMouseCapture(bool value);

  // Input as the window layer delivers it, in client pixels of this control.
  void MouseDownMessage(TMouseButton button, TShiftState shift, int x, int y, bool doubleClick);
  void MouseMoveMessage(TShiftState shift, int x, int y);
  void MouseUpMessage(TMouseButton button, TShiftState shift, int x, int y);

  // Per-point hit test of a lightweight child (client point); the framework
  // asks the topmost child that answers true.
  virtual bool CMHitTest(TPoint clientPoint);
  // The shape of the control in client pixels (null: its whole rectangle);
  // outside it the parent shows and the mouse reaches what lies below.
  virtual const vn::Region* WindowRegion() const { return nullptr; }
  // Focus or capture lost in the middle of an action.
  virtual void CMCancelMode(TControl* sender);
  virtual void CMVisibleChanged() {}
  // The mouse messages start or stop reaching this control.
  virtual void CMMouseEnter() {}
  virtual void CMMouseLeave() {}

  // Events.
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent v) { FOnClick = std::move(v); }
  const TNotifyEvent& OnDblClick() const { return FOnDblClick; }
  void SetOnDblClick(TNotifyEvent v) { FOnDblClick = std::move(v); }
  const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(TMouseEvent v) { FOnMouseDown = std::move(v); }
  const TMouseMoveEvent& OnMouseMove() const { return FOnMouseMove; }
  void SetOnMouseMove(TMouseMoveEvent v) { FOnMouseMove = std::move(v); }
  const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
  void SetOnMouseUp(TMouseEvent v) { FOnMouseUp = std::move(v); }

  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // A right-button release: the popup menu of this control or of the
  // nearest parent that has one, at the client point.
  virtual void ContextPopup(int x, int y);

  // The canvas of controls that paint (lightweight and custom controls).
  TCanvas* Canvas() const { return FCanvas.get(); }

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  // Subclasses that paint create their canvas.
  void CreateCanvas();
  // Called after SetBounds changed the bounds.
  virtual void BoundsChanged() {}
  // Paint message with a context whose origin is this control's client (0, 0).
  virtual void PaintMessage(HDC dc);
  friend class TWinControl;

 private:
  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = true, FEnabled = true, FShowHint = false, FParentShowHint = true, FParentColor = false;
  TCursor FCursor = crDefault;
  AnsiString FHint;
  TPopupMenu* FPopupMenu = nullptr;
  TColor FColor = clWindow;
  TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;
  TControlState FControlState = 0;
  std::unique_ptr<TControlCanvas> FCanvas;
  TNotifyEvent FOnClick, FOnDblClick;
  TMouseEvent FOnMouseDown, FOnMouseUp;
  TMouseMoveEvent FOnMouseMove;
};

// A lightweight control: no window; it paints on its parent's surface.
class TGraphicControl : public TControl {
  VN_CLASS(TGraphicControl, TControl)
 public:
  explicit TGraphicControl(TComponent* owner = nullptr);
  ~TGraphicControl() override;

 protected:
  // Draws on Canvas(), which holds the paint context.
  virtual void Paint() {}
  void PaintMessage(HDC dc) override;
};

// A windowed control: owns the z-order list of its child controls.
class TWinControl : public TControl {
  VN_CLASS(TWinControl, TControl)
 public:
  explicit TWinControl(TComponent* owner = nullptr);
  // Frees every child control, topmost first.
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const;
  int IndexOfControl(const TControl* control) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // Moves a child control to that z-order index (clamped).
  void SetChildOrder(TComponent* child, int order) override;
  // The topmost visible (and, unless allowDisabled, enabled) child under a
  // client point whose own hit test accepts it; windowed children included.
  TControl* ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls = true);

  // The surface of a top-level control; children draw through their parent.
  void SetSurface(std::shared_ptr<vn::vcl::ControlSurface> surface);
  vn::vcl::ControlSurface* Surface() const;
  std::unique_ptr<vn::DeviceContext> GetDeviceContext() override;
  // Invalidates a client rectangle of this control.
  void InvalidateRect(const TRect& rect);
  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool value) { FDoubleBuffered = value; }

  bool Focused() const { return FocusedControl() == this; }
  virtual bool CanFocus() const;
  void SetFocus();
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool v) { FTabStop = v; }
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int v) { FTabOrder = v; }

  // Paints this control and its children into dc, whose origin is the
  // control's client (0, 0). The window layer calls it with the area to paint.
  virtual void PaintTo(HDC dc, const TRect& updateRect);

  // Input from the window layer in client pixels of this control: routed to
  // the capture control, else to the control under the point.
  void DispatchMouseDown(TMouseButton button, TShiftState shift, int x, int y, bool doubleClick);
  void DispatchMouseMove(TShiftState shift, int x, int y);
  void DispatchMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // Keys go to the focused control (this one when none inside is focused).
  void DispatchKeyDown(uint16_t key, TShiftState shift);
  void DispatchKeyUp(uint16_t key, TShiftState shift);
  // A typed character (a byte of Shift-JIS text).
  void DispatchKeyPress(char key);
  // The last mouse position the window layer reported, in client pixels of this control.
  TPoint LastMousePos() const;
  // The cursor to show at a client point: that of the control the mouse
  // would reach there, else of the nearest parent that names one.
  TCursor CursorAt(int x, int y);

  const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(TKeyEvent v) { FOnKeyDown = std::move(v); }
  const TKeyEvent& OnKeyUp() const { return FOnKeyUp; }
  void SetOnKeyUp(TKeyEvent v) { FOnKeyUp = std::move(v); }
  const TKeyPressEvent& OnKeyPress() const { return FOnKeyPress; }
  void SetOnKeyPress(TKeyPressEvent v) { FOnKeyPress = std::move(v); }
  const TNotifyEvent& OnEnter() const { return FOnEnter; }
  void SetOnEnter(TNotifyEvent v) { FOnEnter = std::move(v); }
  const TNotifyEvent& OnExit() const { return FOnExit; }
  void SetOnExit(TNotifyEvent v) { FOnExit = std::move(v); }

  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void DoEnter();
  virtual void DoExit();

 protected:
  // A child was inserted (inserting) or is being removed.
  virtual void ControlListChange(TControl* control, bool inserting);
  virtual void AlignControls(TControl*, TRect&) {}
  // Paints the control itself; the base fills nothing.
  virtual void PaintWindow(HDC) {}
  // Paints the visible lightweight children bottom to top, each with the
  // context saved, the origin moved to the child and the clip limited to it.
  void PaintControls(HDC dc, TControl* first = nullptr);
  void PaintMessage(HDC dc) override;
  void DestroyControls();

 private:
  TControl* MouseTarget(TPoint p, TPoint& local);
  // The capture control or the control under the point, and the point in its client pixels.
  TControl* InputTarget(int x, int y, TPoint& local);
  std::vector<TControl*> FControls;
  std::shared_ptr<vn::vcl::ControlSurface> FSurface;
  bool FDoubleBuffered = false, FTabStop = false;
  int FTabOrder = -1;
  TKeyEvent FOnKeyDown, FOnKeyUp;
  TKeyPressEvent FOnKeyPress;
  TNotifyEvent FOnEnter, FOnExit;
};

// A windowed control that paints on its own canvas.
class TCustomControl : public TWinControl {
  VN_CLASS(TCustomControl, TWinControl)
 public:
  explicit TCustomControl(TComponent* owner = nullptr);
  ~TCustomControl() override;

 protected:
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;
};

// A scroll bar of a scrolling container: the children move by -Position.
class TControlScrollBar : public TPersistent {
  VN_CLASS(TControlScrollBar, TPersistent)
 public:
  TControlScrollBar(TWinControl* control, bool horizontal) : FControl(control), FHorizontal(horizontal) {}
  int Position() const { return FPosition; }
  // Clamped to 0 .. Range - client size.
  void SetPosition(int value);
  int Increment() const { return FIncrement; }
  void SetIncrement(int value) { FIncrement = value; }
  // The scrolled extent: the far edge of the farthest child at position 0.
  int Range() const;

 private:
  TWinControl* FControl;
  bool FHorizontal;
  int FPosition = 0;
  int FIncrement = 8;
};

class TScrollBox : public TWinControl {
  VN_CLASS(TScrollBox, TWinControl)
 public:
  explicit TScrollBox(TComponent* owner = nullptr);
  ~TScrollBox() override;
  TControlScrollBar* HorzScrollBar() const { return FHorz.get(); }
  TControlScrollBar* VertScrollBar() const { return FVert.get(); }

 protected:
  // Its background in Color where no child covers it.
  void PaintWindow(HDC dc) override;

 private:
  std::unique_ptr<TControlScrollBar> FHorz, FVert;
};

namespace vn::vcl {
// Gives back the contexts that control canvases took for the event just
// handled (the window layer calls it after each event it delivers).
void FreeDeviceContexts();
// The pointer has left the window: the control it was over is told.
void MouseLeftWindow();
}  // namespace vn::vcl
