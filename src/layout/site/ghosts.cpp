#include "layout/site/ghosts.h"

#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/objects/label_object.h"
#include "layout/site/undo.h"

namespace {
std::unique_ptr<TGhostList>& InstalledList() {
  static std::unique_ptr<TGhostList> list;
  return list;
}

bool HasWindow(TDrawSite* site) {
  if (!site || !site->IsShowing()) return false;
  TControl* top = site;
  while (top->Parent()) top = top->Parent();
  auto* w = dynamic_cast<TWinControl*>(top);
  return w && w->Surface() && w->Surface()->Showing();
}

constexpr TShiftState ModifierMask{ssShift, ssAlt, ssCtrl};
}  // namespace

TGhostList* GhostList() {
  auto& list = InstalledList();
  if (!list) list = std::make_unique<TGhostList>();
  return list.get();
}

std::unique_ptr<TGhostList> SetGhostList(std::unique_ptr<TGhostList> List) {
  std::unique_ptr<TGhostList> old = std::move(InstalledList());
  InstalledList() = std::move(List);
  return old;
}

// --- TGhostList --------------------------------------------------------------

TGhostList::TGhostList() {
  FPen.SetStyle(psDot);
  FPen.SetColor(clWhite);
  FPen.SetMode(pmXor);
  FPen.SetWidth(0);
  FBrush.SetStyle(bsClear);
}

TGhostList::~TGhostList() { FGhosts.clear(); }

void TGhostList::Add(TGhost* Ghost) {
  if (Ghost) FGhosts.emplace_back(Ghost);
}

void TGhostList::BeginGhosts(TDrawSite* Site, const TRect& Bounds, TShiftState Shift, TPoint P) {
  if (Site) Site->Repaint();
  FMoved = false;
  FStartPoint = FLastPoint = P;
  FShift = Shift & ModifierMask;
  FSite = Site;
  for (auto& g : FGhosts) {
    g->Bounds = Bounds;
    g->Site = Site;
    g->BeginDrag(P);
  }
  DrawGhosts();
  FDragging = true;
}

void TGhostList::DrawGhosts() {
  for (auto& g : FGhosts) {
    if (!HasWindow(g->Site)) continue;
    TCanvas* canvas = g->Site->Canvas();
    WithSavedState(canvas, [&] {
      g->Site->Scaler()->ApplyToCanvas(canvas);
      canvas->Brush().Assign(&FBrush);
      canvas->Pen().Assign(&FPen);
      g->DrawGhost(canvas);
    });
  }
}

void TGhostList::MoveGhosts(TShiftState Shift, TPoint P) {
  if (!FDragging) return;
  Shift = Shift & ModifierMask;
  if (Shift == FShift && P == FLastPoint) return;
  FMoved = true;
  FShift = Shift;
  FLastPoint = P;
  DrawGhosts();
  const TPoint offset{P.X - FStartPoint.X, P.Y - FStartPoint.Y};
  for (auto& g : FGhosts) g->DragTo(Shift, offset);
  DrawGhosts();
}

void TGhostList::EndGhosts() {
  try {
    if (FDragging) {
      DrawGhosts();
      if (FMoved)
        for (auto& g : FGhosts) g->EndDrag(FShift);
    }
  } catch (...) {
    FreeGhosts();
    throw;
  }
  FreeGhosts();
}

void TGhostList::CancelGhosts() {
  try {
    if (FDragging) DrawGhosts();
  } catch (...) {
    FreeGhosts();
    throw;
  }
  FreeGhosts();
}

void TGhostList::FreeGhosts() {
  const bool had = !FGhosts.empty();
  FGhosts.clear();
  FDragging = false;
  FSite = nullptr;
  if (had) {
    // A copy: the handler may clear the event.
    TNotifyEvent handler = FOnClear;
    if (handler) handler(this);
  }
}

// --- TSelectGhost ------------------------------------------------------------

void TSelectGhost::BeginDrag(TPoint P) {
  FStart = P;
  FRect = {P.X, P.Y, P.X, P.Y};
}

void TSelectGhost::DragTo(TShiftState, TPoint Offset) {
  const int x =
      std::clamp(FStart.X + Offset.X, std::min(Bounds.Left, Bounds.Right), std::max(Bounds.Left, Bounds.Right));
  const int y =
      std::clamp(FStart.Y + Offset.Y, std::min(Bounds.Top, Bounds.Bottom), std::max(Bounds.Top, Bounds.Bottom));
  FRect = {FStart.X, FStart.Y, x, y};
}

void TSelectGhost::DrawGhost(TCanvas* Canvas) { Canvas->Rectangle(FRect); }

void TSelectGhost::EndDrag(TShiftState) {
  if (!Site) return;
  TPoint a, b;
  Site->LogicalToDevice(Point(FRect.Left, FRect.Top), a);
  Site->LogicalToDevice(Point(FRect.Right, FRect.Bottom), b);
  const TRect r{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 1, std::max(a.Y, b.Y) + 1};
  Site->SelectInRect(r);
}

// --- TDOMoveGhost ------------------------------------------------------------

void TDOMoveGhost::DragTo(TShiftState, TPoint Offset) { FOffset = Offset; }

void TDOMoveGhost::DrawGhost(TCanvas* Canvas) {
  TRect b;
  FTarget->GetBoundsRect(b);
  OffsetRect(b, FOffset.X, FOffset.Y);
  Canvas->Rectangle(b);
}

void TDOMoveGhost::EndDrag(TShiftState) {
  if (FOffset == TPoint{}) return;
  IPtr<IDOEncloseBounds> bounds;
  if (!QueryObjectInterface(FTarget, bounds)) return;
  auto* step = new TDOChangeAction(FTarget);
  step->SetName("移動"_sj);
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
    const TPoint corners[4] = {{b.Left, b.Top}, {b.Right, b.Top}, {b.Right, b.Bottom}, {b.Left, b.Bottom}};
    const TCursor cursors[4] = {crSizeNWSE, crSizeNESW, crSizeNWSE, crSizeNESW};
    for (int i = 0; i < 4; ++i) site->PlacePivot(new TLabelPivot(Obj, cursors[i], i), corners[i]);
    return true;
  }
  bool StartGhost(TDrawObject* Obj, int PivotIndex) override {
    if (PivotIndex != -1) return false;
    GhostList()->Add(new TDOMoveGhost(Obj));
    return true;
  }
};
}  // namespace

TDODesigner* CreateDefaultGhostDesigner() { return new TDefaultGhostDesigner(); }
