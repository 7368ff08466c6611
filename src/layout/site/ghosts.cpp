/*
 * Runs one mouse drag over a site, from press to release. Ghosts are added to the installed list
 * first, then BeginGhosts gives them site and bounds and hangs one overlay on the site. MoveGhosts
 * passes them the offset, and EndGhosts lets them apply it before Clear frees them. Showing is a
 * toggle with remembered rectangles, so a state change sits between two DrawGhosts calls: one to
 * hide the old picture, one to show the new. DrawGhosts itself only invalidates; the drawing
 * happens when the overlay calls PaintGhosts.
 */
#include "layout/site/ghosts.h"

#include "base/geometry_utils.h"
#include "graphics/canvas_helpers.h"
#include "layout/objects/label_object.h"
#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/site/undo.h"
#include "platform/rtl/numerics.h"

namespace {
// Built on first use and null until GhostList or SetGhostList fills it.
std::unique_ptr<TGhostList>& InstalledList() {
  static std::unique_ptr<TGhostList> list;
  return list;
}

// Tests the whole parent chain: the topmost parent must be a window control with a showing
// surface. Otherwise no ghost rectangles are computed and nothing is painted.
bool HasWindow(TDrawSite* site) {
  if (!site || !site->IsShowing()) return false;
  TControl* top = site;
  while (top->Parent()) top = top->Parent();
  auto* w = dynamic_cast<TWinControl*>(top);
  return w && w->Surface() && w->Surface()->Showing();
}

constexpr TShiftState ModifierMask{ssShift, ssAlt, ssCtrl};
// Room for the pen and the rounding of the mapping, in pixels.
constexpr int GhostMargin = 2;
}  // namespace

// Never returns null: after SetGhostList(nullptr) the next call makes a plain list again.
TGhostList* GhostList() {
  auto& list = InstalledList();
  if (!list) list = std::make_unique<TGhostList>();
  return list.get();
}

std::unique_ptr<TGhostList> SetGhostList(std::unique_ptr<TGhostList> List) {
  // Moved out first, since the assignment below would otherwise destroy the list the caller is to
  // receive.
  std::unique_ptr<TGhostList> old = std::move(InstalledList());
  InstalledList() = std::move(List);
  return old;
}

void TGhost::AddToList() { GhostList()->Add(this); }

void ApplySiteMapping(TDrawSite* Site, TCanvas* Canvas) {
  HDC dc = Canvas->Handle();
  int dpi = GetCanvasPixelsPerInch(Canvas);
  // An anisotropic context already carries a scale, which the site's mapping would overwrite, so
  // it is folded into the resolution: 96 dpi with a viewport of 200 over a window of 100 gives
  // 192. The extents can be negative for a flipped axis, hence the absolute values.
  if (GetMapMode(dc) == MM_ANISOTROPIC) {
    TSize window{}, viewport{};
    GetWindowExtEx(dc, &window);
    GetViewportExtEx(dc, &viewport);
    if (window.cy != 0) dpi = MulDiv(dpi, std::abs(viewport.cy), std::abs(window.cy));
  }
  Site->Scaler()->ApplyToCanvas(Canvas, dpi);
}

// --- TGhostList --------------------------------------------------------------

TGhostList::TGhostList() {
  FPen.SetStyle(psDot);
  FPen.SetColor(clWhite);
  // White with exclusive-or inverts what lies beneath, so the outline shows on black and on white
  // ground alike. Width 0 keeps the pen one pixel wide under any mapping.
  FPen.SetMode(pmXor);
  FPen.SetWidth(0);
  FBrush.SetStyle(bsClear);
}

TGhostList::~TGhostList() {
  // The overlay's callback holds this list's pointer, so it must be gone before the list is.
  // OnClear does not fire here.
  RemoveOverlay();
  FGhosts.clear();
}

void TGhostList::Add(TGhost* Ghost) {
  if (Ghost) FGhosts.emplace_back(Ghost);
}

bool TGhostList::IsSelecting() const {
  return FGhosts.size() == 1 && dynamic_cast<TSelectGhost*>(FGhosts.front().get()) != nullptr;
}

void TGhostList::BeginGhosts(TDrawSite* Site, const TRect& Bounds, TShiftState Shift, TPoint P) {
  // What is pending is painted first: the feedback goes over the objects as
  // they are.
  if (Site) Site->Update();
  FMoved = false;
  FStartPoint = FCurrentPoint = P;
  FShift = Shift & ModifierMask;
  FSite = Site;
  // Ghosts added after this loop get neither site, bounds nor BeginDrag in this drag.
  for (auto& g : FGhosts) {
    g->Bounds = Bounds;
    g->Site = Site;
    g->BeginDrag(P);
  }
  // Only one overlay site is remembered, so the former one is released before another is taken. An
  // overlay already on this site stays.
  if (Site && Site != FOverlaySite) {
    RemoveOverlay();
    FOverlaySite = Site;
    Site->SetOverlay(this, [this](TCanvas* c) { PaintGhosts(c); });
  }
  // Forces the toggle below to switch on, whatever state was left behind.
  FShown = false;
  DrawGhosts();
  FDragging = true;
}

void TGhostList::TouchedRects(std::vector<TRect>& Rects) {
  Rects.clear();
  if (!HasWindow(FSite)) return;
  const TRect client = FSite->ClientRect();
  for (auto& g : FGhosts) {
    TRect logical, device;
    // One ghost that cannot tell its area makes the whole client area the only rectangle.
    if (!g->GetGhostBounds(logical)) {
      Rects.assign(1, client);
      return;
    }
    // A band dragged up or left has its edges swapped. They are put in order first, because the
    // conversion rounds left and top down but right and bottom up.
    NormalizeRect(logical);
    FSite->LogicalToDeviceRect(logical, device);
    InflateRect(device, GhostMargin, GhostMargin);
    if (IntersectRect(device, device, client)) Rects.push_back(device);
  }
}

void TGhostList::InvalidateTouched(const std::vector<TRect>& Rects) {
  if (!FSite) return;
  for (const TRect& r : Rects) FSite->InvalidateOverlay(r);
}

void TGhostList::DrawGhosts() {
  FShown = !FShown;
  if (FShown) {
    // Comes before the rectangles are measured, so a ghost that changes itself here is measured in
    // its new state.
    for (auto& g : FGhosts) g->GhostShowing();
    TouchedRects(FShownRects);
    InvalidateTouched(FShownRects);
  } else {
    // Uses the rectangles kept from showing, so the old picture is removed even if a ghost has
    // changed since.
    InvalidateTouched(FShownRects);
    FShownRects.clear();
  }
}

void TGhostList::PaintGhosts(TCanvas* Canvas) {
  if (!FShown) return;
  for (auto& g : FGhosts) {
    if (g->Site != FOverlaySite || !HasWindow(g->Site)) continue;
    // Mapping and tools are set anew for each ghost, so nothing one ghost changes on the canvas
    // reaches the next.
    WithSavedState(Canvas, [&] {
      ApplySiteMapping(g->Site, Canvas);
      Canvas->Brush().Assign(&FBrush);
      Canvas->Pen().Assign(&FPen);
      g->DrawGhost(Canvas);
    });
  }
}

void TGhostList::MoveGhosts(TShiftState Shift, TPoint P) {
  if (!FDragging) return;
  Shift = Shift & ModifierMask;
  // A changed modifier key with the pointer at rest still counts as a move, so ghosts can react to
  // it at once.
  if (Shift == FShift && P == FCurrentPoint) return;
  FMoved = true;
  FShift = Shift;
  FCurrentPoint = P;
  DrawGhosts();
  // Measured from the press, not from the last move, so nothing accumulates: a press at (10, 10)
  // and a pointer at (25, 5) give (15, -5).
  const TPoint offset{P.X - FStartPoint.X, P.Y - FStartPoint.Y};
  for (auto& g : FGhosts) g->DragTo(Shift, offset);
  DrawGhosts();
}

void TGhostList::EndGhosts() {
  // The list is empty afterwards whatever a ghost does: a list left holding
  // ghosts would feed the next press to ghosts of a finished drag.
  try {
    if (FDragging) {
      if (FShown) DrawGhosts();
      // A press and release without movement applies nothing, yet the ghosts are still freed
      // below.
      if (FMoved)
        for (auto& g : FGhosts) g->EndDrag(FShift);
    }
  } catch (...) {
    Clear();
    throw;
  }
  Clear();
}

void TGhostList::CancelGhosts() {
  if (FDragging && FShown) DrawGhosts();
  Clear();
}

void TGhostList::RemoveOverlay() {
  if (!FOverlaySite) return;
  if (!FShownRects.empty()) {
    for (const TRect& r : FShownRects) FOverlaySite->InvalidateOverlay(r);
    FShownRects.clear();
  }
  FOverlaySite->RemoveOverlay(this);
  FOverlaySite = nullptr;
}

void TGhostList::Clear() {
  const bool had = !FGhosts.empty();
  // Reset before the overlay goes, so a paint from here on draws no ghosts.
  FShown = false;
  RemoveOverlay();
  // The list is empty while they go: a ghost's destructor may look at it.
  std::vector<std::unique_ptr<TGhost>> ghosts;
  ghosts.swap(FGhosts);
  ghosts.clear();
  FDragging = false;
  FSite = nullptr;
  // Runs last, when the list is already idle, so the handler finds no ghosts, no site and no drag.
  // Clearing an empty list fires nothing.
  if (had) {
    // A copy: the handler may clear the event.
    TNotifyEvent handler = FOnClear;
    if (handler) handler(this);
  }
}

// --- TSelectGhost ------------------------------------------------------------

void TSelectGhost::BeginDrag(TPoint P) {
  FStart = P;
  FBand = {P.X, P.Y, P.X, P.Y};
}

void TSelectGhost::DragTo(TShiftState, TPoint Offset) {
  // std::clamp needs its lower limit first, so the bounds are ordered here in case they are
  // flipped. With bounds 0 to 100, a start of 90 and an offset of 30 end at 100.
  const int x =
      std::clamp(FStart.X + Offset.X, std::min(Bounds.Left, Bounds.Right), std::max(Bounds.Left, Bounds.Right));
  const int y =
      std::clamp(FStart.Y + Offset.Y, std::min(Bounds.Top, Bounds.Bottom), std::max(Bounds.Top, Bounds.Bottom));
  FBand = {FStart.X, FStart.Y, x, y};
}

void TSelectGhost::DrawGhost(TCanvas* Canvas) { Canvas->Rectangle(FBand); }

bool TSelectGhost::GetGhostBounds(TRect& Rect) {
  Rect = FBand;
  return true;
}

void TSelectGhost::EndDrag(TShiftState) {
  if (!Site) return;
  TRect r;
  Site->LogicalToDeviceRect(FBand, r);
  NormalizeRect(r);
  r.Right += 1;
  r.Bottom += 1;
  Site->SelectInRect(r);
}

// --- TDOMoveGhost ------------------------------------------------------------

void TDOMoveGhost::DragTo(TShiftState, TPoint Offset) { FOffset = Offset; }

// The target stays where it is during the drag; only this outline is shifted.
void TDOMoveGhost::DrawGhost(TCanvas* Canvas) {
  TRect b;
  FTarget->GetBoundsRect(b);
  OffsetRect(b, FOffset.X, FOffset.Y);
  Canvas->Rectangle(b);
}

// Must give the same rectangle that DrawGhost draws, or parts of the outline would not be
// repainted.
bool TDOMoveGhost::GetGhostBounds(TRect& Rect) {
  FTarget->GetBoundsRect(Rect);
  OffsetRect(Rect, FOffset.X, FOffset.Y);
  return true;
}

void TDOMoveGhost::EndDrag(TShiftState) {
  // A drag that returns to its start leaves no undo step.
  if (FOffset == TPoint{}) return;
  IPtr<IDOEncloseBounds> bounds;
  if (!QueryObjectInterface(FTarget, bounds)) return;
  auto* step = new TDOChangeAction(FTarget);
  step->SetName("移動"_sj);
  // If the move raises, the uncommitted step is freed and the exception goes on to EndGhosts,
  // which clears the list.
  try {
    bounds->MoveBy(FOffset.X, FOffset.Y);
  } catch (...) {
    delete step;
    throw;
  }
  step->Commit(UndoList);
}

// --- the default designer ----------------------------------------------------

namespace {
class TDefaultGhostDesigner : public TDODesigner {
 public:
  bool CreatePivots(TDrawObject* Obj) override {
    TDrawSite* site = Obj->DrawSite();
    if (!site) return false;
    TRect b;
    Obj->GetBoundsRect(b);
    // Clockwise from the top left, in step with the cursors: opposite corners share a diagonal.
    // The position in this array becomes the grip's index.
    const TPoint corners[4] = {{b.Left, b.Top}, {b.Right, b.Top}, {b.Right, b.Bottom}, {b.Left, b.Bottom}};
    const TCursor cursors[4] = {crSizeNWSE, crSizeNESW, crSizeNWSE, crSizeNESW};
    for (int i = 0; i < 4; ++i) site->PlacePivot(new TLabelPivot(Obj, cursors[i], i), corners[i]);
    return true;
  }
  bool StartGhost(TDrawObject* Obj, int PivotIndex) override {
    // Only a press on the body (-1) is taken. The ghost joins the installed list and waits there
    // for BeginGhosts.
    if (PivotIndex != -1) return false;
    GhostList()->Add(new TDOMoveGhost(Obj));
    return true;
  }
};
}  // namespace

TDODesigner* CreateDefaultGhostDesigner() { return new TDefaultGhostDesigner(); }
