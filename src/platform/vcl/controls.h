#pragma once
// The control model: lightweight and windowed controls in plain C++. A
// windowed control keeps its children in z-order (index 0 = bottom), lays
// them out (Align, Anchors, Constraints), paints itself and then its
// lightweight children into any device context, and routes mouse and key
// input to the topmost child that accepts the point.
//
// Nothing here needs a widget: a surface (a bitmap, or a Qt widget) gives a
// top-level control somewhere to draw outside paint. Once a windowed control
// sits in a parent that has a widget (a shown form), it gets a widget of its
// own (its Handle): standard controls are Qt widgets from the start, painted
// controls get a host widget that forwards paint, mouse, key and focus. The
// model's bounds are logical pixels and are applied to the widgets.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/properties.h"
#include "platform/gdi/canvas.h"
#include "platform/vcl/input.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/messages.h"

class QWidget;
class TControl;
class TWinControl;
class TMenuItem;
class TBasicAction;
class TCustomForm;
namespace vn::vcl {
class WidgetLink;
}

// Control style flags.
enum TControlStyleFlag : uint32_t {
  csAcceptsControls = 1 << 0,
  csCaptureMouse = 1 << 1,
  csClickEvents = 1 << 2,
  csFramed = 1 << 3,
  csOpaque = 1 << 4,
  csDoubleClicks = 1 << 5,
  csReplicatable = 1 << 6,
  csSetCaption = 1 << 7,
  csNoStdEvents = 1 << 8,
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

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

namespace vn::vcl {
extern const TEnumInfo AlignInfo;
extern const TEnumInfo AnchorKindInfo;
extern const TEnumInfo AlignmentInfo;
}  // namespace vn::vcl

// The size limits of a control; 0 means no limit.
class TSizeConstraints : public TPersistent {
  VN_CLASS(TSizeConstraints, TPersistent)
 public:
  explicit TSizeConstraints(TControl* control = nullptr) : FControl(control) {}
  void Assign(const TPersistent* source) override;
  int MinWidth() const { return FMinWidth; }
  int MinHeight() const { return FMinHeight; }
  int MaxWidth() const { return FMaxWidth; }
  int MaxHeight() const { return FMaxHeight; }
  void SetMinWidth(int Value) { Set(FMinWidth, Value); }
  void SetMinHeight(int Value) { Set(FMinHeight, Value); }
  void SetMaxWidth(int Value) { Set(FMaxWidth, Value); }
  void SetMaxHeight(int Value) { Set(FMaxHeight, Value); }
  // A size brought inside the limits.
  void Apply(int& width, int& height) const;
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 private:
  void Set(int& field, int value);
  TControl* FControl;
  int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
  TNotifyEvent FOnChange;
};

namespace vn::vcl {
// Where a top-level control draws outside paint and where its invalidations
// go. A surface's device context covers the control's client area.
class ControlSurface {
 public:
  virtual ~ControlSurface() = default;
  // A context on the surface, origin at the control's client (0, 0).
  virtual std::unique_ptr<DeviceContext> CreateContext() = 0;
  // A part of the client area needs painting (logical pixels).
  virtual void InvalidateRect(const TRect& rect) = 0;
  // Only the overlays changed inside rect; the base repaints it whole.
  virtual void InvalidateOverlay(const TRect& rect) { InvalidateRect(rect); }
  // Paint the pending parts now.
  virtual void Update() = 0;
  // The control has a window on screen (ghosts and grips draw only then).
  virtual bool Showing() const { return true; }
};

// A surface of memory: a 24-bit bitmap the size of the control, painted
// through the control (and its overlays) on Update. Lets tests and
// thumbnails run the paint path of a shown control without any window.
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

// Painted over a windowed control after it and everything it paints (its
// lightweight children, a draw site's after-layers), in the order added.
using OverlayPaint = std::function<void(TCanvas* Canvas)>;

}  // namespace vn::vcl

class TControl;
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);
// The windowed control with the keyboard focus; null when none.
TWinControl* FocusedControl();
// The form at the top of the control's parents, null when that is no form.
TCustomForm* GetParentForm(const TControl* control);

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
  virtual void SetParent(TWinControl* Value);
  bool HasParent() const { return FParent != nullptr; }
  void SetName(const AnsiString& Value) override;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  // Brought inside Constraints; realigns the parent when this control is aligned.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& Value) { SetBounds(Value.Left, Value.Top, Value.Width(), Value.Height()); }
  virtual TRect ClientRect() const { return Rect(0, 0, FWidth, FHeight); }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  // Sizes the control so that its client area has that size.
  void SetClientWidth(int Value) { SetWidth(FWidth - ClientWidth() + Value); }
  void SetClientHeight(int Value) { SetHeight(FHeight - ClientHeight() + Value); }
  void SetClientSize(int w, int h) {
    SetBounds(FLeft, FTop, FWidth - ClientWidth() + w, FHeight - ClientHeight() + h);
  }
  // Client point of this control <-> of a parent (the top-level control when null).
  TPoint ClientToParent(TPoint p, const TWinControl* parent = nullptr) const;
  // Screen coordinates: through the widgets once the control has a window,
  // else relative to the top-level control.
  virtual TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  TPoint ClientOrigin() const { return ClientToScreen(Point(0, 0)); }

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value);
  TSizeConstraints* Constraints() const { return FConstraints.get(); }
  bool AutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool Value);

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so is every parent.
  bool IsShowing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  // The font the control draws its text with; changing it clears ParentFont.
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  // Caption and Text are the same string.
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& Value) { SetText(Value); }
  AnsiString Text() const { return GetText(); }
  void SetText(const AnsiString& Value);

  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }
  void IncludeControlState(TControlState flags) { FControlState |= flags; }
  void ExcludeControlState(TControlState flags) { FControlState &= ~flags; }

  // The drawing of this control is stale; the parent's surface repaints it.
  virtual void Invalidate();
  // Paints whatever is stale now.
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront() { SetZOrder(true); }
  void SendToBack() { SetZOrder(false); }
  virtual void SetZOrder(bool Value);

  // A context for drawing on this control outside paint (its client origin
  // at 0, 0, clipped to it), or null when it has nowhere to draw.
  virtual std::unique_ptr<vn::DeviceContext> GetDeviceContext();

  bool MouseCapture() const { return GetCaptureControl() == this; }
  void SetMouseCapture(bool Value);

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
  // The mouse messages start or stop reaching this control (lightweight
  // ones included); the hint follows them.
  virtual void CMMouseEnter();
  virtual void CMMouseLeave();
  // Sent down the tree when a parent's font, colour or hint flag changed.
  virtual void CMParentFontChanged();
  virtual void CMParentColorChanged();
  virtual void CMParentShowHintChanged();
  virtual void CMFontChanged();
  virtual void CMColorChanged();
  virtual void CMEnabledChanged();
  virtual void CMTextChanged() { Invalidate(); }
  // The accelerator character of the caption (the letter after "&"), for
  // controls that react to Alt+letter; true when it took the key.
  virtual bool CMDialogChar(char key) {
    (void)key;
    return false;
  }

  // Events.
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
  const TNotifyEvent& OnDblClick() const { return FOnDblClick; }
  void SetOnDblClick(TNotifyEvent Value) { FOnDblClick = std::move(Value); }
  const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(TMouseEvent Value) { FOnMouseDown = std::move(Value); }
  const TMouseMoveEvent& OnMouseMove() const { return FOnMouseMove; }
  void SetOnMouseMove(TMouseMoveEvent Value) { FOnMouseMove = std::move(Value); }
  const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
  void SetOnMouseUp(TMouseEvent Value) { FOnMouseUp = std::move(Value); }
  const TNotifyEvent& OnResize() const { return FOnResize; }
  void SetOnResize(TNotifyEvent Value) { FOnResize = std::move(Value); }
  const TNotifyEvent& OnMouseEnter() const { return FOnMouseEnter; }
  void SetOnMouseEnter(TNotifyEvent Value) { FOnMouseEnter = std::move(Value); }
  const TNotifyEvent& OnMouseLeave() const { return FOnMouseLeave; }
  void SetOnMouseLeave(TNotifyEvent Value) { FOnMouseLeave = std::move(Value); }
  const TContextPopupEvent& OnContextPopup() const { return FOnContextPopup; }
  void SetOnContextPopup(TContextPopupEvent Value) { FOnContextPopup = std::move(Value); }

  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // A wheel turn over the control (120 a notch); true when it scrolled.
  virtual bool DoMouseWheel(TShiftState, int /*wheelDelta*/, TPoint /*mousePos*/) { return false; }
  // A right-button release: OnContextPopup, then the popup menu of this
  // control or of the nearest parent that has one, at the client point.
  virtual void ContextPopup(int x, int y);

  // The canvas of controls that paint (lightweight and custom controls).
  TCanvas* Canvas() const { return FCanvas.get(); }

  // The action the control shows and runs on a click (its caption, state,
  // hint, checks and picture follow the action).
  TBasicAction* Action() const { return FAction; }
  void SetAction(TBasicAction* Value);
  // The action changed: the control takes its values (with checkDefaults,
  // only where the control still has its own defaults).
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);
  // Updates the action, as the forms do for every visible control at idle.
  virtual void InitiateAction();

  // Used by the window layer: the size a control with AutoSize wants.
  virtual bool CanAutoSize(int& newWidth, int& newHeight);
  // Recomputes the size now (AutoSize controls; others do nothing).
  void AdjustSize();

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;
  // Subclasses that paint create their canvas.
  void CreateCanvas();
  // Called after SetBounds changed the bounds.
  virtual void BoundsChanged() {}
  // The size changed: OnResize.
  virtual void Resize();
  // Paint message with a context whose origin is this control's client (0, 0).
  virtual void PaintMessage(HDC dc);
  // The caption as stored; windowed standard controls keep it in their widget.
  virtual AnsiString GetText() const { return FText; }
  virtual void SetTextValue(const AnsiString& Value) { FText = Value; }
  // Records the distances anchors keep (after a move that is not alignment).
  void UpdateAnchorRules();
  friend class TWinControl;
  friend class vn::vcl::WidgetLink;

 private:
  void ApplyParentFont();
  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  // The bounds and parent client size anchors measure from.
  TRect FAnchorBounds{};
  TSize FAnchorParentSize{};
  bool FAnchorRulesValid = false;
  std::unique_ptr<TSizeConstraints> FConstraints;
  bool FAutoSize = false;
  bool FVisible = true, FEnabled = true, FShowHint = false, FParentShowHint = true, FParentColor = false,
       FParentFont = true;
  bool FApplyingParentFont = false, FAutoSizing = false;
  TCursor FCursor = crDefault;
  AnsiString FHint, FText;
  int FHelpContext = 0;
  TPopupMenu* FPopupMenu = nullptr;
  TBasicAction* FAction = nullptr;
  TColor FColor = clWindow;
  std::unique_ptr<TFont> FFont;
  TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;
  TControlState FControlState = 0;
  std::unique_ptr<TControlCanvas> FCanvas;
  TNotifyEvent FOnClick, FOnDblClick, FOnResize, FOnMouseEnter, FOnMouseLeave;
  TMouseEvent FOnMouseDown, FOnMouseUp;
  TMouseMoveEvent FOnMouseMove;
  TContextPopupEvent FOnContextPopup;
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
  // Frees every child control, topmost first, then its widget.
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
  bool ContainsControl(const TControl* control) const;

  // --- the window -----------------------------------------------------------
  // The widget that shows the control, made now when there is none (a
  // QApplication is made first when needed).
  QWidget* Handle();
  bool HandleAllocated() const { return FLink != nullptr; }
  void HandleNeeded();
  // The widget child controls' widgets are placed in (its client area).
  virtual QWidget* ClientWidget();

  // The surface of a control with a window or of a top-level control;
  // children without one draw through their parent.
  void SetSurface(std::shared_ptr<vn::vcl::ControlSurface> Value);
  vn::vcl::ControlSurface* Surface() const;
  std::unique_ptr<vn::DeviceContext> GetDeviceContext() override;
  // Invalidates a client rectangle of this control.
  void InvalidateRect(const TRect& rect);
  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
  TPoint ClientToScreen(TPoint p) const override;

  // --- overlays ---------------------------------------------------------------
  // Adds (or replaces) the overlay of that key; the key is the caller's.
  void SetOverlay(const void* key, vn::vcl::OverlayPaint paint);
  void RemoveOverlay(const void* key);
  bool HasOverlays() const { return !FOverlays.empty(); }
  // The overlays changed inside rect (client pixels): what lies under them
  // is shown again from what was painted, with the overlays on top.
  void InvalidateOverlay(const TRect& rect);
  // Paints the overlays into dc (origin at the client's (0, 0)).
  void PaintOverlays(HDC dc);

  // --- focus ----------------------------------------------------------------
  bool Focused() const { return FocusedControl() == this; }
  virtual bool CanFocus() const;
  void SetFocus();
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  // The place among the windowed siblings in the Tab sequence.
  int TabOrder() const;
  void SetTabOrder(int Value);
  // The next (or previous) control after current in the Tab sequence of
  // this control's descendants that can take the focus.
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
  // The windowed descendants in Tab order, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& list);

  // --- alignment ----------------------------------------------------------
  // Suspends and resumes alignment; a realign asked for meanwhile runs at the end.
  void DisableAlign();
  void EnableAlign();
  bool AlignDisabled() const { return FAlignLevel > 0; }
  // Lays the children out again.
  void Realign();
  // The area aligned children share (the client rectangle by default).
  virtual void AdjustClientRect(TRect& rect);

  // Paints this control and its children into dc, whose origin is the
  // control's client (0, 0). The window layer calls it with the area to
  // paint (then windowed children with widgets of their own are left out).
  virtual void PaintTo(HDC dc, const TRect& updateRect);
  // The background erase, run before PaintWindow and asked for by
  // transparent children (a transparent tool bar) for what lies behind
  // them: paints into dc, whose origin is this control's client (0, 0).
  // True when it painted; the base paints nothing.
  virtual bool EraseBackground(HDC) { return false; }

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
  // The control (lightweight or this one) the mouse messages reach now.
  TControl* MouseControl() const;

  const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(TKeyEvent Value) { FOnKeyDown = std::move(Value); }
  const TKeyEvent& OnKeyUp() const { return FOnKeyUp; }
  void SetOnKeyUp(TKeyEvent Value) { FOnKeyUp = std::move(Value); }
  const TKeyPressEvent& OnKeyPress() const { return FOnKeyPress; }
  void SetOnKeyPress(TKeyPressEvent Value) { FOnKeyPress = std::move(Value); }
  const TNotifyEvent& OnEnter() const { return FOnEnter; }
  void SetOnEnter(TNotifyEvent Value) { FOnEnter = std::move(Value); }
  const TNotifyEvent& OnExit() const { return FOnExit; }
  void SetOnExit(TNotifyEvent Value) { FOnExit = std::move(Value); }

  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void DoEnter();
  virtual void DoExit();
  // Which keys the control handles itself instead of the form's dialog
  // keys (Return presses the default button, Escape the cancel button).
  virtual bool WantsReturn() const { return false; }
  virtual bool WantsEscape() const { return false; }
  // A dialog key offered to the controls of a form (Return, Escape).
  virtual bool CMDialogKey(uint16_t key, TShiftState shift);

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetVisible(bool Value) override;
  void SetEnabled(bool Value) override;
  void CMFontChanged() override;
  void CMColorChanged() override;

 protected:
  // A child was inserted (inserting) or is being removed.
  virtual void ControlListChange(TControl* control, bool inserting);
  // Places the children: alTop, alBottom, alLeft, alRight, alClient in that
  // order inside rect, each group in the order of its members' positions
  // (control, the one that moved, first), then the anchored ones.
  virtual void AlignControls(TControl* control, TRect& rect);
  void AlignControl(TControl* control);
  // Paints the control itself; the base fills nothing.
  virtual void PaintWindow(HDC) {}
  // Paints the visible lightweight children bottom to top, each with the
  // context saved, the origin moved to the child and the clip limited to it.
  void PaintControls(HDC dc, TControl* first = nullptr);
  void PaintMessage(HDC dc) override;
  void DestroyControls();
  void Resize() override;

  // The widget of a control made when needed (the painted host by default).
  virtual QWidget* CreateWidget();
  // Takes widget as this control's window (standard controls call it from
  // their constructor) and applies the model's state to it.
  void AdoptWidget(QWidget* widget, QWidget* parent = nullptr);
  // The widget itself, null without one.
  QWidget* WidgetHandle() const;
  // Places a windowed child's widget inside this control's widget.
  virtual void InsertChildWidget(TWinControl* child);
  virtual void RemoveChildWidget(TWinControl* child);
  // After the widget exists: the control's own state onto it.
  virtual void InitWidget() {}
  // The text shown by the widget changed (standard controls push it).
  void CMTextChanged() override;
  // The widget's Tab order follows TabOrder.
  void UpdateTabOrder();
  friend class vn::vcl::WidgetLink;

 private:
  friend class TControl;
  TControl* MouseTarget(TPoint p, TPoint& local);
  // The capture control or the control under the point, and the point in its client pixels.
  TControl* InputTarget(int x, int y, TPoint& local);
  void DoAlignGroup(TAlign align, TControl* control, TRect& rect);
  void ApplyAnchors(TControl* control);
  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FTabList;
  std::shared_ptr<vn::vcl::ControlSurface> FSurface;
  vn::vcl::WidgetLink* FLink = nullptr;
  std::vector<std::pair<const void*, vn::vcl::OverlayPaint>> FOverlays;
  bool FDoubleBuffered = false, FTabStop = false;
  int FAlignLevel = 0;
  bool FAligning = false, FAlignPending = false;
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

namespace vn::vcl {
// Gives back the contexts that control canvases took for the event just
// handled (the window layer calls it after each event it delivers).
void FreeDeviceContexts();
// The pointer has left the window: the control it was over is told.
void MouseLeftWindow();
// The control the mouse messages reach now (null when the pointer is outside).
TControl* MouseInsideControl();
// Tells the controls of a change of the control the mouse reaches.
void MouseReaches(TControl* target);
}  // namespace vn::vcl

// The scroll box and its scroll bars.
#include "platform/vcl/scroll_box.h"
