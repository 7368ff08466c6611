#include "platform/vcl/controls.h"

#include <algorithm>

#include "platform/vcl/menus.h"

namespace {
TControl* gCapture = nullptr;
TWinControl* gFocused = nullptr;
// The top-level control the last mouse message came to, and where.
TWinControl* gMouseRoot = nullptr;
TPoint gMousePos{};
// The control that received the last mouse message (enter and leave follow it).
TControl* gMouseInside = nullptr;

void MouseReaches(TControl* target) {
  if (target == gMouseInside) return;
  TControl* old = gMouseInside;
  gMouseInside = target;
  if (old) old->CMMouseLeave();
  if (target && gMouseInside == target) target->CMMouseEnter();
}
std::vector<TControlCanvas*>& CanvasesWithContext() {
  static std::vector<TControlCanvas*> list;
  return list;
}
}  // namespace

// --- TPopupMenu --------------------------------------------------------------

VN_PUBLISHED(TPopupMenu) {}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), FItems(std::make_unique<TMenuItem>()) {}
TPopupMenu::~TPopupMenu() = default;

namespace {
vn::vcl::PopupPresenter& Presenter() {
  static vn::vcl::PopupPresenter presenter;
  return presenter;
}
}  // namespace

void vn::vcl::SetPopupPresenter(PopupPresenter presenter) { Presenter() = std::move(presenter); }

void TPopupMenu::Popup(int X, int Y) {
  if (FOnPopup) FOnPopup(this);
  if (auto presenter = Presenter()) presenter(this, X, Y);
}

// --- capture and focus -------------------------------------------------------

TControl* GetCaptureControl() { return gCapture; }

void SetCaptureControl(TControl* control) {
  TControl* old = gCapture;
  if (old == control) return;
  gCapture = control;
  // Another control taking the mouse ends what the old one was doing; a
  // plain release does not.
  if (old && control) old->CMCancelMode(control);
}

TWinControl* FocusedControl() { return gFocused; }

// --- TControlCanvas ----------------------------------------------------------

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::FreeHandle() {
  if (!FOwnDC) return;
  SetHandle(nullptr);
  FOwnDC.reset();
  auto& list = CanvasesWithContext();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TControlCanvas::CreateHandle() {
  FOwnDC = FControl->GetDeviceContext();
  // Nowhere to draw: a context that keeps its drawing to itself.
  if (!FOwnDC) FOwnDC = CreateCompatibleDC(nullptr);
  SetHandle(FOwnDC.get());
  CanvasesWithContext().push_back(this);
}

namespace vn::vcl {
void FreeDeviceContexts() {
  auto list = CanvasesWithContext();
  for (TControlCanvas* c : list) c->FreeHandle();
}

// --- BitmapSurface -----------------------------------------------------------

BitmapSurface::BitmapSurface(TWinControl* control, int pixelsPerInch) : FControl(control), FDpi(pixelsPerInch) {
  Resize();
}
BitmapSurface::~BitmapSurface() = default;

void BitmapSurface::Resize() {
  const int w = std::max(1, FControl->Width()), h = std::max(1, FControl->Height());
  if (FBitmap && FBitmap->Width() == w && FBitmap->Height() == h) return;
  FBitmap = CreateBitmap(w, h, 24);
  FInvalid = Rect(0, 0, w, h);
}

std::unique_ptr<DeviceContext> BitmapSurface::CreateContext() {
  Resize();
  return CreateBitmapDC(FBitmap, FDpi);
}

void BitmapSurface::InvalidateRect(const TRect& rect) {
  TRect r;
  if (!IntersectRect(r, rect, Rect(0, 0, FControl->Width(), FControl->Height()))) return;
  UnionRect(FInvalid, FInvalid, r);
}

void BitmapSurface::Update() {
  Resize();
  if (IsRectEmpty(FInvalid)) return;
  const TRect r = FInvalid;
  FInvalid = {};
  auto dc = CreateBitmapDC(FBitmap, FDpi);
  FControl->PaintTo(dc.get(), r);
}
}  // namespace vn::vcl

// --- TControl ----------------------------------------------------------------

VN_PUBLISHED(TControl) {}

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
  if (gCapture == this) gCapture = nullptr;
  if (gMouseRoot == this) gMouseRoot = nullptr;
  if (gMouseInside == this) gMouseInside = nullptr;
  if (FParent) FParent->RemoveControl(this);
  FCanvas.reset();
}

void TControl::CreateCanvas() {
  if (!FCanvas) FCanvas = std::make_unique<TControlCanvas>(this);
}

void TControl::SetParent(TWinControl* value) {
  if (value == FParent) return;
  if (value == this) throw EInvalidOperation("A control cannot be its own parent");
  if (FParent) FParent->RemoveControl(this);
  if (value) value->InsertControl(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  Invalidate();
  // A context the canvas holds has its origin at the old place.
  if (FCanvas) FCanvas->FreeHandle();
  FLeft = ALeft;
  FTop = ATop;
  FWidth = std::max(0, AWidth);
  FHeight = std::max(0, AHeight);
  Invalidate();
  BoundsChanged();
}

TPoint TControl::ClientToParent(TPoint p, const TWinControl* parent) const {
  const TControl* c = this;
  while (c && c != parent) {
    p.X += c->FLeft;
    p.Y += c->FTop;
    c = c->FParent;
  }
  return p;
}

TPoint TControl::ClientToScreen(TPoint p) const { return ClientToParent(p, nullptr); }

TPoint TControl::ScreenToClient(TPoint p) const {
  const TPoint o = ClientToScreen(Point(0, 0));
  return Point(p.X - o.X, p.Y - o.Y);
}

void TControl::SetVisible(bool value) {
  if (value == FVisible) return;
  if (!value) Invalidate();
  FVisible = value;
  CMVisibleChanged();
  if (value) Invalidate();
}

bool TControl::IsShowing() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

void TControl::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  Invalidate();
}

void TControl::SetPopupMenu(TPopupMenu* value) {
  if (value == FPopupMenu) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = value;
  if (value) value->FreeNotification(this);
}

void TControl::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  FParentColor = false;
  Invalidate();
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::Invalidate() {
  if (FParent && FVisible) FParent->InvalidateRect(BoundsRect());
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::SetZOrder(bool topMost) {
  if (FParent) FParent->SetChildOrder(this, topMost ? FParent->ControlCount() - 1 : 0);
}

std::unique_ptr<vn::DeviceContext> TControl::GetDeviceContext() {
  if (!FParent) return nullptr;
  auto dc = FParent->GetDeviceContext();
  if (!dc) return nullptr;
  OffsetWindowOrgEx(dc.get(), -FLeft, -FTop, nullptr);
  IntersectClipRect(dc.get(), 0, 0, FWidth, FHeight);
  return dc;
}

void TControl::SetMouseCapture(bool value) {
  if (value) SetCaptureControl(this);
  else if (gCapture == this) SetCaptureControl(nullptr);
}

void TControl::MouseDownMessage(TMouseButton button, TShiftState shift, int x, int y, bool doubleClick) {
  if (button == mbLeft) {
    if (FControlStyle & csCaptureMouse) SetMouseCapture(true);
    if (doubleClick) {
      if (FControlStyle & csClickEvents) DblClick();
      shift.Include(ssDouble);
    } else if (FControlStyle & csClickEvents) {
      FControlState |= csClicked;
    }
  } else if (doubleClick) {
    shift.Include(ssDouble);
  }
  MouseDown(button, shift, x, y);
}

void TControl::MouseMoveMessage(TShiftState shift, int x, int y) { MouseMove(shift, x, y); }

void TControl::MouseUpMessage(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (FControlStyle & csCaptureMouse) SetMouseCapture(false);
    if (FControlState & csClicked) {
      FControlState &= ~csClicked;
      if (PtInRect(ClientRect(), Point(x, y))) Click();
    }
  }
  MouseUp(button, shift, x, y);
  if (button == mbRight) ContextPopup(x, y);
}

void TControl::ContextPopup(int x, int y) {
  for (TControl* c = this; c; c = c->Parent()) {
    TPopupMenu* menu = c->PopupMenu();
    if (!menu) continue;
    menu->SetPopupComponent(c);
    const TPoint p = ClientToScreen(Point(x, y));
    menu->Popup(p.X, p.Y);
    return;
  }
}

bool TControl::CMHitTest(TPoint p) {
  const vn::Region* shape = WindowRegion();
  return !shape || shape->Contains(p.X, p.Y);
}
void TControl::CMCancelMode(TControl*) {}

void TControl::Click() {
  if (FOnClick) FOnClick(this);
}
void TControl::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (FOnMouseDown) FOnMouseDown(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (FOnMouseMove) FOnMouseMove(this, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (FOnMouseUp) FOnMouseUp(this, button, shift, x, y);
}

void TControl::PaintMessage(HDC) {}

// --- TGraphicControl ---------------------------------------------------------

VN_PUBLISHED(TGraphicControl) {}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) { CreateCanvas(); }
TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::PaintMessage(HDC dc) {
  if (dc) static_cast<TControlCanvas*>(Canvas())->PaintOn(dc, [this] { Paint(); });
}

// --- TWinControl -------------------------------------------------------------

VN_PUBLISHED(TWinControl) {}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  DestroyControls();
  if (gFocused == this) gFocused = nullptr;
}

void TWinControl::DestroyControls() {
  while (!FControls.empty()) delete FControls.back();
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) throw EListError("Control index out of bounds");
  return FControls[static_cast<size_t>(index)];
}

int TWinControl::IndexOfControl(const TControl* control) const {
  auto it = std::find(FControls.begin(), FControls.end(), control);
  return it == FControls.end() ? -1 : static_cast<int>(it - FControls.begin());
}

void TWinControl::InsertControl(TControl* control) {
  if (!control || control->FParent == this) return;
  if (control->FParent) control->FParent->RemoveControl(control);
  for (TWinControl* p = this; p; p = p->FParent)
    if (p == control) throw EInvalidOperation("A control cannot hold its own parent");
  FControls.push_back(control);
  control->FParent = this;
  ControlListChange(control, true);
  control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control) {
  const int i = IndexOfControl(control);
  if (i < 0) return;
  ControlListChange(control, false);
  control->Invalidate();
  // The handler may have moved or removed it already.
  const int j = IndexOfControl(control);
  if (j >= 0) FControls.erase(FControls.begin() + j);
  control->FParent = nullptr;
  if (gCapture == control) gCapture = nullptr;
  if (auto* w = dynamic_cast<TWinControl*>(control); w && gFocused && (gFocused == w)) gFocused = nullptr;
}

void TWinControl::ControlListChange(TControl*, bool) {}

void TWinControl::SetChildOrder(TComponent* child, int order) {
  auto* control = dynamic_cast<TControl*>(child);
  const int i = IndexOfControl(control);
  if (i < 0) return;
  order = std::clamp(order, 0, ControlCount() - 1);
  if (order == i) return;
  FControls.erase(FControls.begin() + i);
  FControls.insert(FControls.begin() + order, control);
  control->Invalidate();
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls) {
  for (int i = ControlCount() - 1; i >= 0; --i) {
    TControl* c = FControls[static_cast<size_t>(i)];
    if (!c->Visible() || (!c->Enabled() && !allowDisabled)) continue;
    if (!allowWinControls && dynamic_cast<TWinControl*>(c)) continue;
    if (!PtInRect(c->BoundsRect(), p)) continue;
    if (c->CMHitTest(Point(p.X - c->Left(), p.Y - c->Top()))) return c;
  }
  return nullptr;
}

void TWinControl::SetSurface(std::shared_ptr<vn::vcl::ControlSurface> surface) {
  // Contexts taken before lead elsewhere now.
  vn::vcl::FreeDeviceContexts();
  FSurface = std::move(surface);
}
vn::vcl::ControlSurface* TWinControl::Surface() const { return FSurface.get(); }

std::unique_ptr<vn::DeviceContext> TWinControl::GetDeviceContext() {
  if (FSurface) return FSurface->CreateContext();
  return TControl::GetDeviceContext();
}

void TWinControl::InvalidateRect(const TRect& rect) {
  if (!Visible()) return;
  if (FSurface) {
    FSurface->InvalidateRect(rect);
  } else if (Parent()) {
    TRect r = rect;
    OffsetRect(r, Left(), Top());
    TRect clipped;
    if (IntersectRect(clipped, r, BoundsRect())) Parent()->InvalidateRect(clipped);
  }
}

void TWinControl::Invalidate() { InvalidateRect(ClientRect()); }

void TWinControl::Update() {
  if (FSurface) FSurface->Update();
  else if (Parent()) Parent()->Update();
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

bool TWinControl::CanFocus() const { return IsShowing() && Enabled(); }

void TWinControl::SetFocus() {
  if (gFocused == this) return;
  TWinControl* old = gFocused;
  gFocused = this;
  if (old) {
    old->CMCancelMode(this);
    old->DoExit();
  }
  DoEnter();
}

void TWinControl::DoEnter() {
  if (FOnEnter) FOnEnter(this);
}
void TWinControl::DoExit() {
  if (FOnExit) FOnExit(this);
}

void TWinControl::PaintTo(HDC dc, const TRect& updateRect) {
  const int saved = SaveDC(dc);
  try {
    IntersectClipRect(dc, updateRect.Left, updateRect.Top, updateRect.Right, updateRect.Bottom);
    PaintMessage(dc);
  } catch (...) {
    RestoreDC(dc, saved);
    throw;
  }
  RestoreDC(dc, saved);
}

void TWinControl::PaintMessage(HDC dc) {
  PaintWindow(dc);
  PaintControls(dc);
}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  size_t start = 0;
  if (first) {
    const int i = IndexOfControl(first);
    if (i >= 0) start = static_cast<size_t>(i);
  }
  // A copy: a paint may add or remove controls.
  const std::vector<TControl*> list(FControls.begin() + static_cast<std::ptrdiff_t>(std::min(start, FControls.size())),
                                    FControls.end());
  for (TControl* c : list) {
    if (IndexOfControl(c) < 0 || !c->Visible()) continue;
    if (!RectVisible(dc, c->BoundsRect())) continue;
    const int saved = SaveDC(dc);
    try {
      OffsetWindowOrgEx(dc, -c->Left(), -c->Top(), nullptr);
      IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
      if (const vn::Region* shape = c->WindowRegion()) {
        const vn::Region device = LPtoDPRegion(dc, *shape);
        ExtSelectClipRgn(dc, &device, RGN_AND);
      }
      if (auto* w = dynamic_cast<TWinControl*>(c)) {
        TRect clip;
        GetClipBox(dc, clip);
        w->PaintTo(dc, clip);
      } else {
        c->PaintMessage(dc);
      }
    } catch (...) {
      RestoreDC(dc, saved);
      throw;
    }
    RestoreDC(dc, saved);
  }
}

TControl* TWinControl::MouseTarget(TPoint p, TPoint& local) {
  TWinControl* container = this;
  for (;;) {
    TControl* c = container->ControlAtPos(p, false);
    if (!c) {
      local = p;
      return container;
    }
    p = Point(p.X - c->Left(), p.Y - c->Top());
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w) {
      local = p;
      return c;
    }
    container = w;
  }
}

namespace {
// A point in the client pixels of root, taken to the client pixels of target.
TPoint ToClientOf(TControl* target, TWinControl* root, TPoint p) {
  const TPoint r = root->ClientToScreen(Point(0, 0));
  const TPoint t = target->ClientToScreen(Point(0, 0));
  return Point(p.X + r.X - t.X, p.Y + r.Y - t.Y);
}
}  // namespace

TControl* TWinControl::InputTarget(int x, int y, TPoint& local) {
  gMouseRoot = this;
  gMousePos = Point(x, y);
  TControl* target = gCapture;
  if (target)
    local = ToClientOf(target, this, Point(x, y));
  else
    target = MouseTarget(Point(x, y), local);
  MouseReaches(target);
  return target;
}

void vn::vcl::MouseLeftWindow() { MouseReaches(nullptr); }

void TWinControl::DispatchMouseDown(TMouseButton button, TShiftState shift, int x, int y, bool doubleClick) {
  TPoint local;
  InputTarget(x, y, local)->MouseDownMessage(button, shift, local.X, local.Y, doubleClick);
  vn::vcl::FreeDeviceContexts();
}

void TWinControl::DispatchMouseMove(TShiftState shift, int x, int y) {
  TPoint local;
  InputTarget(x, y, local)->MouseMoveMessage(shift, local.X, local.Y);
  vn::vcl::FreeDeviceContexts();
}

void TWinControl::DispatchMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TPoint local;
  InputTarget(x, y, local)->MouseUpMessage(button, shift, local.X, local.Y);
  vn::vcl::FreeDeviceContexts();
}

TCursor TWinControl::CursorAt(int x, int y) {
  TPoint local;
  for (TControl* c = gCapture ? gCapture : MouseTarget(Point(x, y), local); c; c = c->Parent())
    if (c->Cursor() != crDefault) return c->Cursor();
  return crDefault;
}

TPoint TWinControl::LastMousePos() const {
  if (!gMouseRoot) return gMousePos;
  return ToClientOf(const_cast<TWinControl*>(this), gMouseRoot, gMousePos);
}

namespace {
TWinControl* KeyTarget(TWinControl* root) {
  for (TControl* c = gFocused; c; c = c->Parent())
    if (c == root) return gFocused;
  return root;
}
}  // namespace

void TWinControl::DispatchKeyDown(uint16_t key, TShiftState shift) { KeyTarget(this)->KeyDown(key, shift); }
void TWinControl::DispatchKeyUp(uint16_t key, TShiftState shift) { KeyTarget(this)->KeyUp(key, shift); }
void TWinControl::DispatchKeyPress(char key) { KeyTarget(this)->KeyPress(key); }

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
  if (FOnKeyDown) FOnKeyDown(this, key, shift);
}
void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
  if (FOnKeyUp) FOnKeyUp(this, key, shift);
}
void TWinControl::KeyPress(char& key) {
  if (FOnKeyPress) FOnKeyPress(this, key);
}

// --- TCustomControl ----------------------------------------------------------

VN_PUBLISHED(TCustomControl) {}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) { CreateCanvas(); }
TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintWindow(HDC dc) {
  static_cast<TControlCanvas*>(Canvas())->PaintOn(dc, [this] { Paint(); });
}

// --- scrolling ---------------------------------------------------------------

VN_PUBLISHED(TControlScrollBar) {}

int TControlScrollBar::Range() const {
  int range = 0;
  for (int i = 0; i < FControl->ControlCount(); ++i) {
    TControl* c = FControl->Controls(i);
    if (!c->Visible()) continue;
    range = std::max(range, FHorizontal ? c->Left() + c->Width() : c->Top() + c->Height());
  }
  return range + FPosition;
}

void TControlScrollBar::SetPosition(int value) {
  const int client = FHorizontal ? FControl->ClientWidth() : FControl->ClientHeight();
  value = std::clamp(value, 0, std::max(0, Range() - client));
  const int delta = value - FPosition;
  if (delta == 0) return;
  FPosition = value;
  for (int i = 0; i < FControl->ControlCount(); ++i) {
    TControl* c = FControl->Controls(i);
    if (FHorizontal) c->SetLeft(c->Left() - delta);
    else c->SetTop(c->Top() - delta);
  }
  FControl->Invalidate();
}

VN_PUBLISHED(TScrollBox) {}

TScrollBox::TScrollBox(TComponent* owner)
    : TWinControl(owner),
      FHorz(std::make_unique<TControlScrollBar>(this, true)),
      FVert(std::make_unique<TControlScrollBar>(this, false)) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
}
TScrollBox::~TScrollBox() {
  // Children first: they may still ask for the scroll bars while they go.
  DestroyControls();
}

void TScrollBox::PaintWindow(HDC dc) {
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.Brush().SetColor(Color());
  canvas.FillRect(ClientRect());
  canvas.SetHandle(nullptr);
}
