// Windowed controls: children, painting, input routing and focus in the
// model. What concerns their widgets lives in widget_link.cpp, the layout in
// control_align.cpp.
#include <algorithm>

#include "platform/vcl/control_state.h"
#include "platform/vcl/controls.h"

using vn::vcl::Globals;

namespace vn::vcl {
// Passing null leaves the focus with no one, and passing the current owner does nothing, so its
// handlers don't run twice.
void MoveFocusTo(TWinControl* now) {
  auto& g = Globals();
  if (g.Focused == now) return;
  TWinControl* old = g.Focused;
  // The record changes before any handler runs, so a handler that asks already sees the new owner.
  // Say A holds the focus, B is to get it, and A's exit handler focuses C: the inner call finds B
  // as the old owner and enters C, and back here g.Focused is C, so B's DoEnter is skipped.
  g.Focused = now;
  if (old) {
    old->CMCancelMode(now);
    old->DoExit();
  }
  // The exit handler may have moved the focus on.
  if (now && g.Focused == now) now->DoEnter();
  // Passes g.Focused rather than now, since a handler may have sent the focus elsewhere meanwhile.
  FocusMoved(old, g.Focused);
}
}  // namespace vn::vcl

VN_PUBLISHED(TWinControl) {}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  Destroying();
  // Children go first, while the lists they take themselves out of still exist.
  DestroyControls();
  auto& g = Globals();
  // Cleared directly, not through MoveFocusTo, so no exit handler runs on a control that is half
  // destroyed.
  if (g.Focused == this) g.Focused = nullptr;
  if (g.MouseRoot == this) g.MouseRoot = nullptr;
  vn::vcl::ControlGoing(this);
  // Leave the parent while still a windowed control, so it forgets the Tab place.
  if (Parent()) Parent()->RemoveControl(this);
  // Comes after RemoveControl, which still needs the widget to detach it from the parent's.
  vn::vcl::ReleaseWidget(this);
  FSurface.reset();
}

// The loop ends only because each child leaves FControls as it dies; a windowed child does so
// through RemoveControl in its own destructor. Never walk the list with an iterator here, as every
// delete changes it.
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

// A control counts as containing itself, which the focus and capture tests rely on. Null gives
// false.
bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

void TWinControl::InsertControl(TControl* control) {
  if (!control || control->FParent == this) return;
  if (control->FParent) control->FParent->RemoveControl(control);
  // The walk starts at this control, so inserting a control into itself is refused too. A ring of
  // parents would make every walk up the Parent() chain endless.
  for (TWinControl* p = this; p; p = p->FParent)
    if (p == control) throw EInvalidOperation("A control cannot hold its own parent");
  FControls.push_back(control);
  control->FParent = this;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    FTabList.push_back(w);
    // While this control has no widget, the child's widget is left alone. Once it has one, a child
    // that brings its own is attached and any other child gets one made.
    if (HandleAllocated()) {
      if (w->HandleAllocated())
        InsertChildWidget(w);
      else
        w->HandleNeeded();
      UpdateTabOrder();
    }
  }
  ControlListChange(control, true);
  control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control) {
  const int i = IndexOfControl(control);
  if (i < 0) return;
  // The hook and Invalidate run while the control is still listed and still has its parent. A
  // windowed control with neither surface nor widget can reach the area it covered only through
  // Parent().
  ControlListChange(control, false);
  control->Invalidate();
  // The handler may have moved or removed it already.
  const int j = IndexOfControl(control);
  if (j >= 0) FControls.erase(FControls.begin() + j);
  // FTabList holds windowed controls only, so for any other control this finds nothing.
  std::erase(FTabList, control);
  auto& g = Globals();
  // The capture may sit on the control or on something deep inside it. Left in place, InputTarget
  // would go on sending mouse input into the removed branch.
  if (g.Capture && (g.Capture == control || (dynamic_cast<TWinControl*>(control) &&
                                             static_cast<TWinControl*>(control)->ContainsControl(g.Capture))))
    g.Capture = nullptr;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    // The focus is dropped without exit or enter handlers, unlike a move through MoveFocusTo.
    if (g.Focused && w->ContainsControl(g.Focused)) g.Focused = nullptr;
    if (w->HandleAllocated()) RemoveChildWidget(w);
  }
  control->FParent = nullptr;
  // Only an aligned control can leave a gap that its siblings should fill, and a parent being
  // destroyed needs no new layout.
  if (control->Align() != alNone && !(ComponentState() & csDestroying)) Realign();
}

void TWinControl::ControlListChange(TControl*, bool) {}

// FControls is also the stacking order: later entries paint over earlier ones and are hit first by
// the mouse.
void TWinControl::SetChildOrder(TComponent* child, int order) {
  auto* control = dynamic_cast<TControl*>(child);
  // A child that is no TControl casts to null, which is never in the list, so it gives -1 and is
  // ignored.
  const int i = IndexOfControl(control);
  if (i < 0) return;
  order = std::clamp(order, 0, ControlCount() - 1);
  if (order == i) return;
  // The new place counts after the removal: in A B C D, moving A to 2 first leaves B C D, then
  // gives B C A D, with A at index 2.
  FControls.erase(FControls.begin() + i);
  FControls.insert(FControls.begin() + order, control);
  control->Invalidate();
  if (auto* w = dynamic_cast<TWinControl*>(control); w && w->HandleAllocated()) vn::vcl::ApplyZOrder(w);
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls) {
  // Runs from the back, so that of two overlapping controls the one painted on top wins.
  for (int i = ControlCount() - 1; i >= 0; --i) {
    TControl* c = FControls[static_cast<size_t>(i)];
    if (!c->Visible() || (!c->Enabled() && !allowDisabled)) continue;
    if (!allowWinControls && dynamic_cast<TWinControl*>(c)) continue;
    if (!PtInRect(c->BoundsRect(), p)) continue;
    // The hit test gets the point in the control's own pixels: x 15 over a control at Left 10
    // becomes 5. A control that declines lets those beneath it be tried.
    if (c->CMHitTest(Point(p.X - c->Left(), p.Y - c->Top()))) return c;
  }
  return nullptr;
}

// --- surfaces and painting -----------------------------------------------------

void TWinControl::SetSurface(std::shared_ptr<vn::vcl::ControlSurface> Value) {
  // Contexts taken before lead elsewhere now.
  vn::vcl::FreeDeviceContexts();
  FSurface = std::move(Value);
}
vn::vcl::ControlSurface* TWinControl::Surface() const { return FSurface.get(); }

std::unique_ptr<vn::DeviceContext> TWinControl::GetDeviceContext() {
  if (FSurface) return FSurface->CreateContext();
  return TControl::GetDeviceContext();
}

// A change goes to the nearest thing that can repaint it: the control's surface, else its widget,
// else the parent, level by level. A hidden control stops it at once.
void TWinControl::InvalidateRect(const TRect& rect) {
  if (!Visible()) return;
  if (FSurface) {
    FSurface->InvalidateRect(rect);
  } else if (HandleAllocated()) {
    vn::vcl::InvalidateWidget(this, rect);
  } else if (Parent()) {
    TRect r = rect;
    // The rectangle moves into the parent's pixels and is cut to the control's bounds. For a
    // control of 50 x 30 at (20, 10), the rectangle (0, 0, 100, 100) becomes (20, 10, 120, 110)
    // and then (20, 10, 70, 40).
    OffsetRect(r, Left(), Top());
    TRect clipped;
    if (IntersectRect(clipped, r, BoundsRect())) Parent()->InvalidateRect(clipped);
  }
}

void TWinControl::Invalidate() { InvalidateRect(ClientRect()); }

void TWinControl::Update() {
  if (FSurface)
    FSurface->Update();
  else if (!HandleAllocated() && Parent())
    Parent()->Update();
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

// The key identifies the overlay. Setting a known key again swaps its paint in place, so it keeps
// its turn in the drawing order.
void TWinControl::SetOverlay(const void* key, vn::vcl::OverlayPaint paint) {
  for (auto& [k, p] : FOverlays)
    if (k == key) {
      p = std::move(paint);
      return;
    }
  FOverlays.emplace_back(key, std::move(paint));
}

void TWinControl::RemoveOverlay(const void* key) {
  std::erase_if(FOverlays, [key](const auto& o) { return o.first == key; });
}

void TWinControl::InvalidateOverlay(const TRect& rect) {
  if (!Visible()) return;
  if (FSurface)
    FSurface->InvalidateOverlay(rect);
  else
    InvalidateRect(rect);
}

void TWinControl::PaintOverlays(HDC dc) {
  if (FOverlays.empty()) return;
  TCanvas canvas;
  // A copy: an overlay may remove itself or others while it paints.
  const auto overlays = FOverlays;
  for (const auto& [key, paint] : overlays) {
    if (!paint) continue;
    // Each overlay starts from the same context state, whatever the one before it selected or
    // clipped. The canvas lets go of the context before the state is restored, also when the paint
    // throws.
    const int saved = SaveDC(dc);
    canvas.SetHandle(dc);
    try {
      paint(&canvas);
    } catch (...) {
      canvas.SetHandle(nullptr);
      RestoreDC(dc, saved);
      throw;
    }
    canvas.SetHandle(nullptr);
    RestoreDC(dc, saved);
  }
}

void TWinControl::PaintTo(HDC dc, const TRect& updateRect) {
  const int saved = SaveDC(dc);
  try {
    // Narrows the existing clip rather than replacing it, so a child can't paint outside what its
    // parent allowed.
    IntersectClipRect(dc, updateRect.Left, updateRect.Top, updateRect.Right, updateRect.Bottom);
    PaintMessage(dc);
  } catch (...) {
    RestoreDC(dc, saved);
    throw;
  }
  RestoreDC(dc, saved);
}

// Goes from back to front: background, the control's own picture, then the children over it.
void TWinControl::PaintMessage(HDC dc) {
  EraseBackground(dc);
  PaintWindow(dc);
  PaintControls(dc);
}

// Starting at first skips the children stacked below it; a first that isn't a child here means all
// of them.
void TWinControl::PaintControls(HDC dc, TControl* first) {
  size_t start = 0;
  if (first) {
    const int i = IndexOfControl(first);
    if (i >= 0) start = static_cast<size_t>(i);
  }
  // A copy: a paint may add or remove controls.
  const std::vector<TControl*> list(FControls.begin() +
                                        static_cast<std::ptrdiff_t>(std::min(start, FControls.size())),
                                    FControls.end());
  for (TControl* c : list) {
    // An entry of the copy may be a control deleted since, so its pointer is only compared until
    // the list confirms that it is still a child.
    if (IndexOfControl(c) < 0 || !c->Visible()) continue;
    auto* w = dynamic_cast<TWinControl*>(c);
    // In a window's own paint, a control with a widget of its own paints there.
    if (w && w->HandleAllocated() && Globals().WindowPaints > 0) continue;
    if (!RectVisible(dc, c->BoundsRect())) continue;
    const int saved = SaveDC(dc);
    try {
      // The origin must move first: the clip after it is given in the child's own pixels, with (0,
      // 0) at its top left corner.
      OffsetWindowOrgEx(dc, -c->Left(), -c->Top(), nullptr);
      IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
      if (const vn::Region* shape = c->WindowRegion()) {
        // Clip regions are in device units while the shape is in logical ones, so it is converted
        // under the origin just set.
        const vn::Region device = LPtoDPRegion(dc, *shape);
        ExtSelectClipRgn(dc, &device, RGN_AND);
      }
      if (w) {
        TRect clip;
        // What is left of the clip, now in the child's pixels, becomes the update rectangle for
        // its own PaintTo. Overlays follow that call so that they lie above the child's children
        // as well.
        GetClipBox(dc, clip);
        w->PaintTo(dc, clip);
        w->PaintOverlays(dc);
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

// --- properties that the widget shows ----------------------------------------------

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (HandleAllocated()) vn::vcl::ApplyGeometry(this);
}

void TWinControl::Resize() {
  Realign();
  TControl::Resize();
}

void TWinControl::SetVisible(bool Value) {
  if (Value == Visible()) return;
  // Hiding a control that holds the focus hands it back to no one.
  if (!Value && Globals().Focused && ContainsControl(Globals().Focused)) vn::vcl::MoveFocusTo(nullptr);
  TControl::SetVisible(Value);
  if (HandleAllocated()) vn::vcl::ApplyVisible(this);
}

void TWinControl::SetEnabled(bool Value) {
  if (Value == Enabled()) return;
  TControl::SetEnabled(Value);
  if (HandleAllocated()) vn::vcl::ApplyEnabled(this);
}

void TWinControl::CMFontChanged() {
  TControl::CMFontChanged();
  if (HandleAllocated()) vn::vcl::ApplyFont(this);
  // Loops over a copy, since a child's reaction to the new font could change FControls.
  for (TControl* c : std::vector<TControl*>(FControls)) c->CMParentFontChanged();
}

void TWinControl::CMColorChanged() {
  TControl::CMColorChanged();
  if (HandleAllocated()) vn::vcl::ApplyColor(this);
  for (TControl* c : std::vector<TControl*>(FControls)) c->CMParentColorChanged();
}

// --- focus and Tab order ---------------------------------------------------------

bool TWinControl::CanFocus() const { return IsShowing() && Enabled(); }

// If focusing the widget has already moved the model's focus here, MoveFocusTo finds nothing left
// to do and the enter handler isn't run again.
void TWinControl::SetFocus() {
  if (HandleAllocated()) vn::vcl::FocusWidget(this);
  vn::vcl::MoveFocusTo(this);
}

void TWinControl::DoEnter() {
  if (FOnEnter) FOnEnter(this);
}
void TWinControl::DoExit() {
  if (FOnExit) FOnExit(this);
}

void TWinControl::SetTabStop(bool Value) {
  if (Value == FTabStop) return;
  FTabStop = Value;
  if (HandleAllocated()) vn::vcl::ApplyTabStop(this);
}

int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& list = Parent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
  if (!Parent()) return;
  auto& list = Parent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the removal, so the size is itself a valid place, the end. With three siblings
  // the list holds two here, and a Value of 9 becomes 2.
  Value = std::clamp(Value, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + Value, this);
  if (Parent()->HandleAllocated()) Parent()->UpdateTabOrder();
}

// Each control is followed at once by everything inside it, so Tab runs through a panel's contents
// before it goes on to the panel's next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
  for (TWinControl* c : FTabList) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

// Searches the flat Tab list as a ring, and gives null when no other control qualifies.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int n = static_cast<int>(list.size());
  int start = -1;
  if (current) {
    auto it = std::find(list.begin(), list.end(), current);
    if (it != list.end()) start = static_cast<int>(it - list.begin());
  }
  // Without a usable current control, the start is chosen so that the first step lands on an end
  // of the list. With four entries, forward starts at 3 and steps to 0, backward starts at 0 and
  // steps to 3.
  if (start < 0) start = goForward ? n - 1 : 0;
  int i = start;
  for (int step = 0; step < n; ++step) {
    i = goForward ? (i + 1) % n : (i + n - 1) % n;
    TWinControl* c = list[static_cast<size_t>(i)];
    // Back at the starting control, so all others have been tried.
    if (c == current) break;
    if (!c->CanFocus()) continue;
    if (checkTabStop && !c->TabStop()) continue;
    if (checkParent && c->Parent() != this) continue;
    return c;
  }
  return nullptr;
}

// When Tab stops are ignored, the search is limited to direct children instead. With no candidate
// the focus stays where it is.
void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  if (TWinControl* c = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) c->SetFocus();
}

// --- input ------------------------------------------------------------------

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
  // Both client origins are expressed in the same outer space and their difference shifts the
  // point. With root at (5, 5) and target at (25, 15), (30, 30) becomes (10, 20). Negative results
  // are normal for a capture with the mouse outside the target.
  const TPoint r = root->ClientToParent(Point(0, 0));
  const TPoint t = target->ClientToParent(Point(0, 0));
  return Point(p.X + r.X - t.X, p.Y + r.Y - t.Y);
}
}  // namespace

TControl* TWinControl::InputTarget(int x, int y, TPoint& local) {
  auto& g = Globals();
  // Root and position are stored together, because LastMousePos can convert the position only if
  // it knows whose pixels it is in.
  g.MouseRoot = this;
  g.MousePos = Point(x, y);
  // A control with the capture gets the input wherever the mouse is; only without one does the
  // position decide.
  TControl* target = g.Capture;
  if (target)
    local = ToClientOf(target, this, Point(x, y));
  else
    target = MouseTarget(Point(x, y), local);
  vn::vcl::MouseReaches(target);
  return target;
}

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

TControl* TWinControl::MouseControl() const {
  TControl* c = vn::vcl::MouseInsideControl();
  return c && ContainsControl(c) ? c : nullptr;
}

// A control with the default cursor defers to its parents, so a panel's cursor also covers the
// plain controls on it. During a capture the capturing control decides, not the one under the
// mouse.
TCursor TWinControl::CursorAt(int x, int y) {
  TPoint local;
  for (TControl* c = Globals().Capture ? Globals().Capture : MouseTarget(Point(x, y), local); c; c = c->Parent())
    if (c->Cursor() != crDefault) return c->Cursor();
  return crDefault;
}

TPoint TWinControl::LastMousePos() const {
  auto& g = Globals();
  // Without a root, as before the first mouse input or after that control was destroyed, the
  // stored point is returned unconverted.
  if (!g.MouseRoot) return g.MousePos;
  return ToClientOf(const_cast<TWinControl*>(this), g.MouseRoot, g.MousePos);
}

namespace {
// A focus outside root doesn't count: the keys then go to root itself.
TWinControl* KeyTarget(TWinControl* root) {
  TWinControl* f = Globals().Focused;
  return f && root->ContainsControl(f) ? f : root;
}
}  // namespace

// The handlers get this function's copy of the key by reference, so a change they make isn't seen
// by the caller.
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

// Offers the key depth first until a control takes it. The copy and the membership test cover
// handlers that add or remove controls on the way.
bool TWinControl::CMDialogKey(uint16_t key, TShiftState shift) {
  for (TControl* c : std::vector<TControl*>(FControls)) {
    if (IndexOfControl(c) < 0) continue;
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->CMDialogKey(key, shift)) return true;
  }
  return false;
}

// --- TCustomControl ----------------------------------------------------------

VN_PUBLISHED(TCustomControl) {}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) { CreateCanvas(); }
TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintWindow(HDC dc) {
  // The cast relies on the canvas that CreateCanvas sets up in the constructor. Paint runs inside
  // PaintOn, so what it draws on Canvas() goes to dc.
  static_cast<TControlCanvas*>(Canvas())->PaintOn(dc, [this] { Paint(); });
}
