/*
 * Places the grips of rectangle objects and turns their dragging into resizing, rotating or
 * creating. The grip numbers set by GetRectGripPoints tie the parts together: cursors, pivots and
 * the switches in TRectGhost::DragTo all count the same way. DragTo works out FNewRect in the
 * object's unrotated frame from the target's rectangle, and ApplyRect transfers it to the clone.
 * The target keeps its old geometry meanwhile and is the reference for every update.
 */
#include "layout/site/rect_ghosts.h"

#include <cmath>
#include <cstdlib>

#include "base/geometry_utils.h"
#include "base/interface_base.h"
#include "graphics/curve_geometry.h"
#include "graphics/transformer.h"
#include "layout/objects/object_list_utils.h"
#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/site/undo.h"
#include "platform/rtl/numerics.h"
#include "platform/classes/class_registry.h"

VN_PUBLISHED(TRotatePivot) {}

namespace {
constexpr double Pi = 3.14159265358979323846;
constexpr int MinSize = 20;

// Objects that cannot rotate count as angle 0, so callers need no separate case.
int AngleOf(TDrawObject* Obj) {
  IPtr<IDORotate> r;
  return QueryObjectInterface(Obj, r) ? r->GetAngle() : 0;
}

TPoint Turn(TPoint P, int Angle, TPoint Centre) {
  TRotator r;
  r.CX = Centre.X;
  r.CY = Centre.Y;
  r.SetAngle(Angle);
  r.TransformPoint(P);
  return P;
}

TPoint CentreOf(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }

// In grip order, see GetRectGripPoints; opposite grips i and 7 - i share a cursor.
const TCursor GripCursors[8] = {crSizeNWSE, crSizeWE,   crSizeNESW, crSizeNS,
                                crSizeNS,   crSizeNESW, crSizeWE,   crSizeNWSE};
}  // namespace

// --- grips -------------------------------------------------------------------

TRotatePivot::TRotatePivot(TComponent* AOwner) : TLabelPivot(AOwner) {}
TRotatePivot::TRotatePivot(TDrawObject* Target, TCursor Cursor, int PivotIndex)
    : TLabelPivot(Target, Cursor, PivotIndex) {}

TColor TRotatePivot::CircleColor() const { return static_cast<TColor>(0x00FF00); }

// Nothing is drawn when PrepareGripTools answers false.
void TRotatePivot::Paint() {
  if (PrepareGripTools(CircleColor())) Canvas()->Ellipse(ClientRect());
}

// The order is a contract: 0 to 2 run down the left side, 3 and 4 are top and bottom centre, 5 to
// 7 run down the right side. The opposite of grip i is 7 - i. The points are turned about the
// rectangle's centre.
void GetRectGripPoints(const TRect& R, int Angle, TPoint (&P)[8]) {
  const int mx = (R.Left + R.Right) / 2, my = (R.Top + R.Bottom) / 2;
  const TPoint raw[8] = {{R.Left, R.Top}, {R.Left, my},     {R.Left, R.Bottom}, {mx, R.Top},
                         {mx, R.Bottom},  {R.Right, R.Top}, {R.Right, my},      {R.Right, R.Bottom}};
  for (int i = 0; i < 8; ++i) P[i] = Angle != 0 ? Turn(raw[i], Angle, {mx, my}) : raw[i];
}

void CreateRectPivots(TDrawObject* Obj) {
  TDrawSite* site = Obj->DrawSite();
  IPtr<IDOPosition> pos;
  if (!site || !QueryObjectInterface(Obj, pos)) return;
  const TRect r{pos->GetLeft(), pos->GetTop(), pos->GetLeft() + pos->GetWidth(), pos->GetTop() + pos->GetHeight()};
  IPtr<IDORotate> rot;
  const bool rotates = QueryObjectInterface(Obj, rot);
  TPoint p[8];
  GetRectGripPoints(r, rotates ? rot->GetAngle() : 0, p);
  for (int i = 0; i < 8; ++i) {
    // On rotatable objects the bottom left and top right corners become rotation grips, leaving
    // six for resizing.
    if (rotates && (i == 2 || i == 5))
      site->PlacePivot(new TRotatePivot(Obj, crRotate, PivotRotate), p[i]);
    else
      site->PlacePivot(new TLabelPivot(Obj, GripCursors[i], i), p[i]);
  }
}

// A curve object with a bulge of 0 is straight and does not count as an arc.
bool IsArcObject(TDrawObject* Obj) {
  IPtr<IDOCurve> curve;
  if (!QueryObjectInterface(Obj, curve)) return false;
  TPoint s, m, e;
  curve->GetStartPoint(s);
  curve->GetBulgePos(m);
  curve->GetEndPoint(e);
  return GetBulge(s, m, e) != 0;
}

// --- TRectGhost --------------------------------------------------------------

TRectGhost::TRectGhost(TDrawObject* Target, int PivotIndex) : TUniversalGhost(Target, PivotIndex) {
  FCaption = "サイズ変更"_sj;
  FNewRect = GetTargetRect();
}

TRect TRectGhost::GetTargetRect() {
  IPtr<IDOPosition> pos;
  if (!QueryObjectInterface(FTarget, pos)) return {};
  return {pos->GetLeft(), pos->GetTop(), pos->GetLeft() + pos->GetWidth(), pos->GetTop() + pos->GetHeight()};
}

// Shift inverts the object's own preference. An empty target answers false first, which keeps zero
// out of the divisors w0 and h0 in DragTo.
bool TRectGhost::KeepAspect(TShiftState Shift) {
  const TRect r0 = GetTargetRect();
  if (r0.Width() == 0 || r0.Height() == 0) return false;
  IPtr<IDOPosition> pos;
  bool keep = QueryObjectInterface(FTarget, pos) && pos->KeepsAspectRatio();
  return Shift.Contains(ssShift) ? !keep : keep;
}

void TRectGhost::DragTo(TShiftState Shift, TPoint Delta) {
  if (!FTarget) return;
  const TRect r0 = GetTargetRect();
  const int w0 = r0.Width(), h0 = r0.Height();
  const int angle = AngleOf(FTarget);
  const int grip = FPivotIndex;
  // The grip's point is snapped, not the pointer, and Delta is derived back from it. If grip (100,
  // 50) dragged by (7, 3) snaps to (110, 50), Delta becomes (10, 0).
  if (Delta != TPoint{} && grip >= 0 && grip < 8) {
    TPoint g[8];
    GetRectGripPoints(r0, angle, g);
    const TPoint s = Snap({g[grip].X + Delta.X, g[grip].Y + Delta.Y});
    Delta = {s.X - g[grip].X, s.Y - g[grip].Y};
  }
  const bool keep = KeepAspect(Shift);
  FMinWidth = FMinHeight = Shift.Contains(ssCtrl) ? 0 : MinSize;
  // One minimum is raised so that both fit the proportions. For 200 by 100, m is 10, so the height
  // stays 20 and the width becomes 40; for 100 by 200, m is 40 and the minimum is 20 by 40.
  if (keep) {
    const int m = MulDiv(FMinWidth, h0, w0);
    if (FMinHeight < m)
      FMinHeight = m;
    else
      FMinWidth = MulDiv(FMinHeight, w0, h0);
  }
  const int cloneAngle = AngleOf(FClone.get());
  // FNewRect is unrotated, so the movement on the screen is turned back into the object's own
  // axes. This has to follow the snapping, which needs screen coordinates.
  if (cloneAngle != 0) Delta = Turn(Delta, -cloneAngle, {0, 0});
  const int dx = Delta.X, dy = Delta.Y;

  TRect& n = FNewRect;
  n = r0;
  switch (grip) {
    case 0: n.Left += dx, n.Top += dy; break;
    case 2: n.Left += dx, n.Bottom += dy; break;
    case 5: n.Right += dx, n.Top += dy; break;
    case 7: n.Right += dx, n.Bottom += dy; break;
    case 1:
    case 6:
      (grip == 1 ? n.Left : n.Right) += dx;
      if (keep) {
        // The object's own proportions: the height the new width asks for.
        const int g = (MulDiv(std::abs(n.Width()), h0, w0) - h0) / 2;
        n.Top = r0.Top - g;
        n.Bottom = r0.Bottom + g;
      }
      break;
    case 3:
    case 4:
      (grip == 3 ? n.Top : n.Bottom) += dy;
      if (keep) {
        const int g = (MulDiv(std::abs(n.Height()), w0, h0) - w0) / 2;
        n.Left = r0.Left - g;
        n.Right = r0.Right + g;
      }
      break;
    default: OffsetRect(n, dx, dy); break;
  }

  if (keep) {
    // Dragging past the opposite side inverts the rectangle. It is put in order for FitRect and
    // inverted again afterwards, so that the alignment below still finds the right sides.
    const bool flipX = n.Left > n.Right, flipY = n.Top > n.Bottom;
    NormalizeRect(n);
    n = FitRect(r0, n);
    if (flipX) std::swap(n.Left, n.Right);
    if (flipY) std::swap(n.Top, n.Bottom);
    int ox = 0, oy = 0;
    // Fitting may have moved the side that should stand still. The rectangle is shifted until the
    // side or corner opposite the grip is back at the target's position.
    switch (grip) {
      case 0: ox = r0.Right - n.Right, oy = r0.Bottom - n.Bottom; break;
      case 1: ox = r0.Right - n.Right; break;
      case 2: ox = r0.Right - n.Right, oy = r0.Top - n.Top; break;
      case 3: oy = r0.Bottom - n.Bottom; break;
      case 4: oy = r0.Top - n.Top; break;
      case 5: ox = r0.Left - n.Left, oy = r0.Bottom - n.Bottom; break;
      case 6: ox = r0.Left - n.Left; break;
      case 7: ox = r0.Left - n.Left, oy = r0.Top - n.Top; break;
      default: break;
    }
    OffsetRect(n, ox, oy);
  }

  // Widens on the dragged side, so the opposite one stays: with the left grip, Left 90 and Right
  // 100 become 80 and 100. Top and bottom grips widen about the middle. The height below follows
  // the same scheme.
  if (std::abs(n.Width()) < FMinWidth) {
    if (grip == 0 || grip == 1 || grip == 2) {
      n.Left = n.Right - FMinWidth;
    } else if (grip == 5 || grip == 6 || grip == 7) {
      n.Right = n.Left + FMinWidth;
    } else {
      n.Left = (n.Left + n.Right - FMinWidth) / 2;
      n.Right = n.Left + FMinWidth;
    }
  }
  if (std::abs(n.Height()) < FMinHeight) {
    if (grip == 0 || grip == 3 || grip == 5) {
      n.Top = n.Bottom - FMinHeight;
    } else if (grip == 2 || grip == 4 || grip == 7) {
      n.Bottom = n.Top + FMinHeight;
    } else {
      n.Top = (n.Top + n.Bottom - FMinHeight) / 2;
      n.Bottom = n.Top + FMinHeight;
    }
  }
  ApplyRect();
}

// Starts from a fresh copy of the target, so nothing from an earlier update remains on the clone.
void TRectGhost::ApplyRect() {
  if (!FTarget) return;
  FClone->Assign(FTarget);
  IPtr<IDOAutoSize> autoSize;
  // Automatic sizing is switched off so that it does not compete with the size set below.
  if (QueryObjectInterface(FClone.get(), autoSize)) autoSize->SetAutoSize(false);
  TRect r = FNewRect;
  NormalizeRect(r);
  const int angle = AngleOf(FClone.get());
  if (angle != 0) {
    // The opposite side stays where it is on the screen.
    const TPoint c = Turn(CentreOf(r), angle, CentreOf(GetTargetRect()));
    const int w = r.Width(), h = r.Height();
    // Adding w after subtracting w / 2 keeps odd sizes exact.
    r = {c.X - w / 2, c.Y - h / 2, c.X - w / 2 + w, c.Y - h / 2 + h};
  }
  TPoint keep;
  CalcKeepInsideOffset(r, Bounds, keep);
  // Only the position is corrected; the size stays as dragged.
  OffsetRect(r, keep.X, keep.Y);
  IPtr<IDOPosition> pos;
  if (!QueryObjectInterface(FClone.get(), pos)) return;
  pos->SetLeft(r.Left);
  pos->SetTop(r.Top);
  pos->SetWidth(r.Width());
  pos->SetHeight(r.Height());
}

// --- TRectCreateGhost --------------------------------------------------------

TRectCreateGhost::~TRectCreateGhost() {
  // An object whose creation was not finished still belongs to the ghost.
  if (!FKept) delete FTarget;
}

void TRectCreateGhost::BeginDrag(TPoint P) {
  TRectGhost::BeginDrag(P);
  if (!FTarget) return;
  // The bottom right grip makes the drag open the rectangle from the pressed point.
  FPivotIndex = 7;
  if (Site) Site->SelectAll(false);
  FNewRect = {P.X, P.Y, P.X, P.Y};
  IPtr<IDOPosition> pos;
  if (QueryObjectInterface(FTarget, pos)) {
    pos->SetLeft(P.X);
    pos->SetTop(P.Y);
    // A size of 1 by 1 instead of 0 lets KeepAspect work during creation. The proportions are then
    // 1 to 1, so keeping them draws a square.
    pos->SetWidth(1);
    pos->SetHeight(1);
  }
  FCaption.clear();
}

void TRectCreateGhost::EndDrag(TShiftState Shift) {
  if (!FTarget) return;
  TRectGhost::EndDrag(Shift);
  // From here on the destructor leaves the object alone, as the undo step refers to it.
  FKept = true;
  FTarget->SetVisible(true);
  FTarget->SetSelected(true);
  auto* step = new TDOAddAction(FTarget);
  step->SetName("追加"_sj);
  UndoList.Add(step);
}

// --- TRotateGhost ------------------------------------------------------------

TRotateGhost::TRotateGhost(TDrawObject* Target, int PivotIndex) : TUniversalGhost(Target, PivotIndex) {
  FCaption = "回転"_sj;
}

// Adds the angle the pointer swept around the centre of the clone's bounds to the target's angle,
// which does not change during the drag. The sum is passed on without being reduced to one turn.
void TRotateGhost::DragTo(TShiftState Shift, TPoint Delta) {
  IPtr<IDOEncloseBounds> bounds;
  IPtr<IDORotate> tr, cr;
  if (!FTarget || !QueryObjectInterface(FClone.get(), bounds) || !QueryObjectInterface(FTarget, tr) ||
      !QueryObjectInterface(FClone.get(), cr))
    return;
  TRect b;
  bounds->GetBoundsRect(b);
  const double cx = (b.Left + b.Right) / 2.0, cy = (b.Top + b.Bottom) / 2.0;
  const double now = std::atan2(FStartPoint.Y + Delta.Y - cy, FStartPoint.X + Delta.X - cx);
  const double start = std::atan2(FStartPoint.Y - cy, FStartPoint.X - cx);
  const int e = Round((now - start) * 180.0 / Pi);
  int v = tr->GetAngle() + e;
  // Rounds to the nearest multiple of 45. Integer division cuts towards zero, so the offset needs
  // the sign of v: 30 gives 52 / 45 = 1 and thus 45, -30 gives -45, and 22 gives 0.
  if (Shift.Contains(ssShift)) v = v >= 0 ? (v + 22) / 45 * 45 : (v - 22) / 45 * 45;
  cr->SetAngle(v);
}

// --- the designer ------------------------------------------------------------

namespace {
// Handles objects that offer IDOPosition. StartGhost answers true even when an index has no ghost,
// hence the null test before AddToList.
class TDORectGhostDesigner : public TDODesigner {
 public:
  bool CreatePivots(TDrawObject* Obj) override {
    IPtr<IDOPosition> pos;
    if (!Obj->DrawSite() || !QueryObjectInterface(Obj, pos)) return false;
    CreateRectPivots(Obj);
    return true;
  }
  bool StartGhost(TDrawObject* Obj, int PivotIndex) override {
    IPtr<IDOPosition> pos;
    if (!QueryObjectInterface(Obj, pos)) return false;
    TGhost* ghost = nullptr;
    if (PivotIndex == PivotCreate)
      ghost = new TRectCreateGhost(Obj, PivotIndex);
    else if (PivotIndex == PivotMove)
      ghost = new TMoveGhost(Obj, PivotIndex);
    else if (PivotIndex >= 0 && PivotIndex < 8)
      ghost = new TRectGhost(Obj, PivotIndex);
    else if (PivotIndex == PivotRotate)
      ghost = new TRotateGhost(Obj, PivotIndex);
    if (ghost) ghost->AddToList();
    return true;
  }
};
}  // namespace

// Makes the file-local class available to RegisterGhostDesigners, which passes the new object to
// the designer list.
TDODesigner* CreateRectGhostDesigner() { return new TDORectGhostDesigner(); }
