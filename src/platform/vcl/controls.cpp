/*
 * Implements the behaviour that lightweight and windowed controls share, together with the memory
 * surface and the canvas that borrows its context. Setters such as SetVisible return early when
 * nothing changes, else store the value and call a CM method or Invalidate, which marks an area of
 * the parent. Position and size go through SetBounds, where constraints, automatic size, anchors,
 * OnResize and the parent's alignment depend on the order of steps. Capture, focus and the control
 * under the mouse are kept in one ControlGlobals, so a control being destroyed has to be taken out
 * of it.
 */
#include "platform/vcl/controls.h"

#include "platform/classes/ident_maps.h"
#include <algorithm>

#include "platform/vcl/control_state.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/menus.h"

namespace vn::vcl {

// The names in these tables stand in the order of the enumerators in controls.h; keep both in
// step.
const TEnumInfo AlignInfo{"TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}};
const TEnumInfo AnchorKindInfo{"TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"}};
const TEnumInfo AlignmentInfo{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};

// Built on the first call, so it can be used while other static objects are still being
// constructed.
ControlGlobals& Globals() {
  static ControlGlobals g;
  return g;
}

namespace {
// The canvases that hold a context of their own: CreateHandle adds one, FreeHandle takes it out.
std::vector<TControlCanvas*>& CanvasesWithContext() {
  static std::vector<TControlCanvas*> list;
  return list;
}
}  // namespace

// MouseInside changes before any handler runs, so handlers already see the new control. The leave
// handler may move the mouse on or free the target, whose destructor clears MouseInside; the
// second comparison then keeps the enter call from reaching it.
void MouseReaches(TControl* target) {
  auto& g = Globals();
  if (target == g.MouseInside) return;
  TControl* old = g.MouseInside;
  g.MouseInside = target;
  if (old) old->CMMouseLeave();
  if (target && g.MouseInside == target) target->CMMouseEnter();
}

void MouseLeftWindow() { MouseReaches(nullptr); }
TControl* MouseInsideControl() { return Globals().MouseInside; }

void FreeDeviceContexts() {
  // A copy, since each FreeHandle erases its canvas from the list being walked.
  auto list = CanvasesWithContext();
  for (TControlCanvas* c : list) c->FreeHandle();
}

// --- BitmapSurface -----------------------------------------------------------

BitmapSurface::BitmapSurface(TWinControl* control, int pixelsPerInch) : FControl(control), FDpi(pixelsPerInch) {
  Resize();
}
BitmapSurface::~BitmapSurface() = default;

// A control of size zero still gets a bitmap of 1 by 1. A new bitmap has lost the old pixels, so
// the whole of it becomes invalid; an unchanged size keeps both pixels and pending area.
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
  // Pending parts are kept as one bounding rectangle: (0, 0, 10, 10) and (50, 50, 60, 60) together
  // become (0, 0, 60, 60).
  UnionRect(FInvalid, FInvalid, r);
}

void BitmapSurface::Update() {
  Resize();
  if (IsRectEmpty(FInvalid)) return;
  const TRect r = FInvalid;
  // Cleared before painting, so an area invalidated by the paint code itself stays pending for the
  // next Update.
  FInvalid = {};
  auto dc = CreateBitmapDC(FBitmap, FDpi);
  FControl->PaintTo(dc.get(), r);
  if (FControl->HasOverlays()) {
    // PaintOverlays takes no rectangle, so the clip confines it to the part just repainted;
    // elsewhere the overlays would be drawn again over themselves.
    IntersectClipRect(dc.get(), r.Left, r.Top, r.Right, r.Bottom);
    FControl->PaintOverlays(dc.get());
  }
}

}  // namespace vn::vcl

using vn::vcl::Globals;

// --- TSizeConstraints ----------------------------------------------------------

VN_PUBLISHED(TSizeConstraints) {
  p.Integer("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
  p.Integer("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
  p.Integer("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
  p.Integer("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

// Copies the fields directly, so the four limits do not adjust each other halfway and OnChange
// runs once. The control and the handler of this object stay as they are.
void TSizeConstraints::Assign(const TPersistent* source) {
  auto* s = dynamic_cast<const TSizeConstraints*>(source);
  if (!s) return TPersistent::Assign(source);
  FMinWidth = s->FMinWidth;
  FMinHeight = s->FMinHeight;
  FMaxWidth = s->FMaxWidth;
  FMaxHeight = s->FMaxHeight;
  if (FOnChange) FOnChange(this);
}

// The field is one of the four members, and its address tells which. Negative values become 0, no
// limit. With MinWidth 100, setting MaxWidth to 80 also lowers MinWidth to 80, while setting it to
// 0 leaves the minimum alone.
void TSizeConstraints::Set(int& field, int value) {
  value = std::max(0, value);
  if (field == value) return;
  field = value;
  // A maximum below the minimum follows it, and the other way round.
  if (&field == &FMinWidth && FMaxWidth > 0 && FMaxWidth < value) FMaxWidth = value;
  if (&field == &FMinHeight && FMaxHeight > 0 && FMaxHeight < value) FMaxHeight = value;
  if (&field == &FMaxWidth && value > 0 && FMinWidth > value) FMinWidth = value;
  if (&field == &FMaxHeight && value > 0 && FMinHeight > value) FMinHeight = value;
  if (FOnChange) FOnChange(this);
}

// The maximum comes last and would win over a larger minimum. With limits 80 and 120, a width of
// 50 becomes 80 and one of 200 becomes 120.
void TSizeConstraints::Apply(int& width, int& height) const {
  if (FMinWidth > 0) width = std::max(width, FMinWidth);
  if (FMaxWidth > 0) width = std::min(width, FMaxWidth);
  if (FMinHeight > 0) height = std::max(height, FMinHeight);
  if (FMaxHeight > 0) height = std::min(height, FMaxHeight);
}

// --- capture and focus -------------------------------------------------------

TControl* GetCaptureControl() { return Globals().Capture; }

void SetCaptureControl(TControl* control) {
  TControl* old = Globals().Capture;
  if (old == control) return;
  // Stored before CMCancelMode, so the control losing the mouse already sees the new owner.
  Globals().Capture = control;
  // Another control taking the mouse ends what the old one was doing; a
  // plain release does not.
  if (old && control) old->CMCancelMode(control);
}

TWinControl* FocusedControl() { return Globals().Focused; }

TCustomForm* GetParentForm(const TControl* control) {
  if (!control) return nullptr;
  while (control->Parent()) control = control->Parent();
  // The loop has ended at the topmost control, which is the argument itself when it has no parent.
  return vn::vcl::AsForm(const_cast<TControl*>(control));
}

// --- TControlCanvas ----------------------------------------------------------

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::FreeHandle() {
  // Only a context the canvas made is dropped; one attached by PaintOn belongs to the caller. The
  // handle is detached before the context is freed, so the canvas does not point at a dead one.
  if (!FOwnDC) return;
  SetHandle(nullptr);
  FOwnDC.reset();
  auto& list = vn::vcl::CanvasesWithContext();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TControlCanvas::CreateHandle() {
  FOwnDC = FControl->GetDeviceContext();
  // Nowhere to draw: a context that keeps its drawing to itself.
  if (!FOwnDC) FOwnDC = CreateCompatibleDC(nullptr);
  SetHandle(FOwnDC.get());
  vn::vcl::CanvasesWithContext().push_back(this);
}

// --- TControl ----------------------------------------------------------------

VN_PUBLISHED(TControl) {}

TControl::TControl(TComponent* owner)
    : TComponent(owner), FConstraints(std::make_unique<TSizeConstraints>(this)), FFont(std::make_unique<TFont>()) {
  // A font change from outside ends the link to the parent's font; FApplyingParentFont marks the
  // changes that come from the parent itself.
  FFont->SetOnChange([this](TObject*) {
    if (!FApplyingParentFont) FParentFont = false;
    CMFontChanged();
  });
  // Setting the same bounds again runs them through the new limits at once.
  FConstraints->SetOnChange([this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); });
}

TControl::~TControl() {
  // Withdraws the callback registered with the action, which captures this pointer.
  SetAction(nullptr);
  auto& g = Globals();
  if (g.Capture == this) g.Capture = nullptr;
  if (g.MouseRoot == this) g.MouseRoot = nullptr;
  if (g.MouseInside == this) g.MouseInside = nullptr;
  vn::vcl::ControlGoing(this);
  if (FParent) FParent->RemoveControl(this);
  FCanvas.reset();
}

void TControl::CreateCanvas() {
  if (!FCanvas) FCanvas = std::make_unique<TControlCanvas>(this);
}

void TControl::SetName(const AnsiString& Value) {
  TComponent::SetName(Value);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated()) vn::vcl::ApplyName(w);
}

// Inherited values and anchor rules read FParent, so they follow the insertion. The anchor
// distances are recorded before the parent aligns, as ApplyAnchors starts from them.
void TControl::SetParent(TWinControl* Value) {
  if (Value == FParent) return;
  if (Value == this) throw EInvalidOperation("A control cannot be its own parent");
  if (FParent) FParent->RemoveControl(this);
  if (Value) {
    Value->InsertControl(this);
    if (FParentFont) ApplyParentFont();
    if (FParentColor) CMParentColorChanged();
    if (FParentShowHint) CMParentShowHintChanged();
    UpdateAnchorRules();
    if (FAlign != alNone || FAnchors != TAnchors{akLeft, akTop}) Value->AlignControl(this);
  }
}

// Limits are applied before CanAutoSize, so it sees an allowed size, and again to its answer.
// FAutoSizing stops a second round if that method calls SetBounds. Unchanged bounds return early,
// so nothing is repainted or aligned.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  FConstraints->Apply(AWidth, AHeight);
  if (FAutoSize && !FAutoSizing) {
    int w = AWidth, h = AHeight;
    FAutoSizing = true;
    const bool sized = CanAutoSize(w, h);
    FAutoSizing = false;
    if (sized) {
      AWidth = w;
      AHeight = h;
      FConstraints->Apply(AWidth, AHeight);
    }
  }
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  const bool resized = AWidth != FWidth || AHeight != FHeight;
  // Marks the old place before the move; the call after the fields are set marks the new one.
  Invalidate();
  // A context the canvas holds has its origin at the old place.
  if (FCanvas) FCanvas->FreeHandle();
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Invalidate();
  // While the parent aligns, the old record stays, so the anchors go on measuring from the bounds
  // last set outside alignment.
  if (!FParent || !FParent->FAligning) UpdateAnchorRules();
  BoundsChanged();
  if (resized) Resize();
  // A change made by the parent's own pass must not ask for another one.
  if (FParent && !FParent->FAligning && (FAlign != alNone)) FParent->AlignControl(this);
}

void TControl::Resize() {
  if (FOnResize && !(ComponentState() & csLoading)) FOnResize(this);
}

void TControl::Loaded() {
  TComponent::Loaded();
  if (FAutoSize) AdjustSize();
  UpdateAnchorRules();
}

// Adds up positions until parent is reached, whose own position is left out. The point (1, 1) of a
// control at (5, 5) in a panel at (10, 20) becomes (16, 26) for the panel's parent.
TPoint TControl::ClientToParent(TPoint p, const TWinControl* parent) const {
  const TControl* c = this;
  while (c && c != parent) {
    p.X += c->FLeft;
    p.Y += c->FTop;
    c = c->FParent;
  }
  return p;
}

TPoint TControl::ClientToScreen(TPoint p) const {
  if (!FParent) return p;
  return FParent->ClientToScreen(Point(p.X + FLeft, p.Y + FTop));
}

// Subtracts the origin found by ClientToScreen, so an override of that method serves both
// directions.
TPoint TControl::ScreenToClient(TPoint p) const {
  const TPoint o = ClientToScreen(Point(0, 0));
  return Point(p.X - o.X, p.Y - o.Y);
}

void TControl::SetAlign(TAlign Value) {
  if (Value == FAlign) return;
  const TAlign old = FAlign;
  FAlign = Value;
  if (FParent) {
    // Anchors then measure from the place the alignment left the control in.
    if (old != alNone && Value == alNone) UpdateAnchorRules();
    FParent->AlignControl(this);
  }
}

// Moves nothing now: the distances are recorded from the present bounds and used at the parent's
// next alignment.
void TControl::SetAnchors(TAnchors Value) {
  if (Value == FAnchors) return;
  FAnchors = Value;
  UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
  if (!FParent) {
    FAnchorRulesValid = false;
    return;
  }
  const TRect client = FParent->ClientRect();
  FAnchorBounds = BoundsRect();
  FAnchorParentSize = TSize{client.Width(), client.Height()};
  FAnchorRulesValid = true;
}

void TControl::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  if (Value) AdjustSize();
}

bool TControl::CanAutoSize(int&, int&) { return false; }

// SetBounds asks CanAutoSize again with the size found here, so an override should give the same
// answer for its own result.
void TControl::AdjustSize() {
  if (!FAutoSize) return;
  int w = FWidth, h = FHeight;
  if (!CanAutoSize(w, h)) return;
  SetBounds(FLeft, FTop, w, h);
}

// The base Invalidate does nothing for a hidden control, so hiding marks the area before the flag
// changes and showing marks it after. The parent realigns because its groups skip hidden children.
void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  if (!Value) Invalidate();
  FVisible = Value;
  CMVisibleChanged();
  if (Value) Invalidate();
  if (FParent && (FAlign != alNone || FAnchors != TAnchors{akLeft, akTop})) FParent->AlignControl(this);
}

bool TControl::IsShowing() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  CMEnabledChanged();
}

void TControl::CMEnabledChanged() { Invalidate(); }

void TControl::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  FCursor = Value;
  vn::vcl::CursorChanged(this);
}

// The free notification lets Notification clear the pointer when the menu is destroyed first.
void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (Value == FPopupMenu) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (Value) Value->FreeNotification(this);
}

void TControl::SetColor(TColor Value) {
  // Cleared even when the colour is the same, so naming the parent's colour explicitly still ends
  // the link.
  FParentColor = false;
  if (Value == FColor) return;
  FColor = Value;
  CMColorChanged();
}

void TControl::SetParentColor(bool Value) {
  if (Value == FParentColor) return;
  FParentColor = Value;
  if (Value) CMParentColorChanged();
}

// Writes FColor directly, because SetColor would clear FParentColor.
void TControl::CMParentColorChanged() {
  if (!FParentColor || !FParent || FParent->Color() == FColor) return;
  FColor = FParent->Color();
  CMColorChanged();
}

void TControl::CMColorChanged() { Invalidate(); }

void TControl::SetParentFont(bool Value) {
  if (Value == FParentFont) return;
  FParentFont = Value;
  if (Value) ApplyParentFont();
}

// The flag keeps the font's change handler from clearing ParentFont. It is reset when Assign
// throws too, or later changes of the control's own font would no longer clear ParentFont.
void TControl::ApplyParentFont() {
  if (!FParent) return;
  FApplyingParentFont = true;
  try {
    FFont->Assign(FParent->Font());
  } catch (...) {
    FApplyingParentFont = false;
    throw;
  }
  FApplyingParentFont = false;
}

void TControl::CMParentFontChanged() {
  if (FParentFont) ApplyParentFont();
}

void TControl::CMFontChanged() { Invalidate(); }

void TControl::SetShowHint(bool Value) {
  FParentShowHint = false;
  if (Value == FShowHint) return;
  FShowHint = Value;
  if (auto* w = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->CMParentShowHintChanged();
}

void TControl::SetParentShowHint(bool Value) {
  if (Value == FParentShowHint) return;
  FParentShowHint = Value;
  if (Value) CMParentShowHintChanged();
}

// The change travels down until a control has its own setting or already shows the same value.
void TControl::CMParentShowHintChanged() {
  if (!FParentShowHint || !FParent) return;
  if (FShowHint != FParent->ShowHint()) {
    FShowHint = FParent->ShowHint();
    if (auto* w = dynamic_cast<TWinControl*>(this))
      for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->CMParentShowHintChanged();
  }
}

void TControl::SetText(const AnsiString& Value) {
  // Compares with GetText rather than FText, since a subclass may keep its text elsewhere.
  if (Value == GetText()) return;
  SetTextValue(Value);
  CMTextChanged();
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FPopupMenu) FPopupMenu = nullptr;
  if (operation == opRemove && component == FAction) FAction = nullptr;
}

// The old action is unregistered first, so it no longer updates this control. The callback passes
// false, letting later changes overwrite the control's values; the first transfer passes true and
// fills in only defaults.
void TControl::SetAction(TBasicAction* Value) {
  if (Value == FAction) return;
  if (FAction) {
    FAction->UnregisterClient(this);
    FAction->RemoveFreeNotification(this);
  }
  FAction = Value;
  if (Value) {
    Value->FreeNotification(this);
    Value->RegisterClient(this, [this] { ActionChange(FAction, false); });
    ActionChange(Value, true);
  }
}

// A control captioned "Save" keeps that caption when the action is assigned, but takes the
// action's caption at its next change. Likewise a control already disabled or hidden stays so on
// assignment. An action that is no TCustomAction transfers nothing.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  if (!a) return;
  if (!CheckDefaults || Caption().empty()) SetCaption(a->Caption());
  if (!CheckDefaults || Enabled()) SetEnabled(a->Enabled());
  if (!CheckDefaults || FHint.empty()) SetHint(a->Hint());
  if (!CheckDefaults || Visible()) SetVisible(a->Visible());
  if (!CheckDefaults || FHelpContext == 0) SetHelpContext(a->HelpContext());
}

void TControl::InitiateAction() {
  if (FAction) FAction->Update();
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

void TControl::SetZOrder(bool Value) {
  if (FParent) FParent->SetChildOrder(this, Value ? FParent->ControlCount() - 1 : 0);
}

// Each parent adds its own offset and clip on the way back down. For a child at (10, 20) the
// origin moves by (-10, -20), so its (0, 0) lands on (10, 20) of the parent; the clip follows in
// the child's coordinates.
std::unique_ptr<vn::DeviceContext> TControl::GetDeviceContext() {
  if (!FParent) return nullptr;
  auto dc = FParent->GetDeviceContext();
  if (!dc) return nullptr;
  OffsetWindowOrgEx(dc.get(), -FLeft, -FTop, nullptr);
  IntersectClipRect(dc.get(), 0, 0, FWidth, FHeight);
  return dc;
}

void TControl::SetMouseCapture(bool Value) {
  if (Value)
    SetCaptureControl(this);
  else if (Globals().Capture == this)
    SetCaptureControl(nullptr);
}

// The capture is taken first, so a release outside the control still arrives. A double click
// leaves csClicked unset, and its release then gives no extra Click after DblClick.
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

// Capture and csClicked are cleared before Click, so its handler does not run with the mouse held
// or the click still pending. A release outside the client area gives no Click, but MouseUp
// follows either way.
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

// Climbs the parents; at each level the event comes before the menu and can end the search. The
// event gets the point in that level's client pixels, while the menu opens at the clicked point
// whichever control owns it.
void TControl::ContextPopup(int x, int y) {
  for (TControl* c = this; c; c = c->Parent()) {
    if (c->FOnContextPopup) {
      bool handled = false;
      c->FOnContextPopup(c, c == this ? Point(x, y) : c->ScreenToClient(ClientToScreen(Point(x, y))), handled);
      if (handled) return;
    }
    TPopupMenu* menu = c->PopupMenu();
    if (!menu || !menu->AutoPopup()) continue;
    menu->SetPopupComponent(c);
    const TPoint p = ClientToScreen(Point(x, y));
    menu->Popup(p.X, p.Y);
    return;
  }
}

// Tests only the shape: without a region any point given is accepted, so the caller checks the
// bounds.
bool TControl::CMHitTest(TPoint p) {
  const vn::Region* shape = WindowRegion();
  return !shape || shape->Contains(p.X, p.Y);
}
void TControl::CMCancelMode(TControl*) {}

void TControl::CMMouseEnter() {
  vn::vcl::MouseEntered(this);
  if (FOnMouseEnter) FOnMouseEnter(this);
}

void TControl::CMMouseLeave() {
  vn::vcl::MouseLeft(this);
  if (FOnMouseLeave) FOnMouseLeave(this);
}

void TControl::Click() {
  // A click runs the action, unless a handler of the control's own is set.
  if (FAction && !FOnClick) {
    TBasicAction* action = FAction;
    action->SetActionComponent(this);
    action->Execute();
    // Execute may replace or free the action; FAction then differs, and the old pointer is not
    // touched.
    if (FAction == action) action->SetActionComponent(nullptr);
    return;
  }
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
  // The cast holds because CreateCanvas makes a TControlCanvas. PaintOn lends it dc just for the
  // length of Paint.
  if (dc) static_cast<TControlCanvas*>(Canvas())->PaintOn(dc, [this] { Paint(); });
}
