/*
 * Lets the user drag the ends of lines and the ends and bulge of arcs, create both by rubber band,
 * and bend straight texts. A designer places the grips in CreatePivots, and StartGhost turns a
 * grip index into a ghost that goes into the ghost list. While dragging, DragTo reads the geometry
 * of FTarget and writes the moved points to FClone, so Delta is the whole movement since the start
 * and nothing accumulates. The creation ghosts own their target until EndDrag hands it to the
 * site. RegisterGhostDesigners has to run for these designers to be in the list.
 */
#include "layout/site/line_ghosts.h"

#include <algorithm>
#include <cmath>

#include "base/geometry_utils.h"
#include "base/interface_base.h"
#include "graphics/curve_geometry.h"
#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/site/undo.h"
#include "layout/text/text_object.h"
#include "platform/classes/class_registry.h"

VN_PUBLISHED(TBulgePivot) {}

// Defined in rect_ghosts.cpp, whose designer class is local to that file; this declaration is the
// only link to it.
TDODesigner* CreateRectGhostDesigner();

namespace {
constexpr double Pi = 3.14159265358979323846;

TPoint Add(TPoint a, TPoint b) { return {a.X + b.X, a.Y + b.Y}; }

// The new object of a creation ghost is handed to the site: shown, selected
// and recorded as one addition.
void KeepNewObject(TDrawObject* Obj) {
  Obj->SetVisible(true);
  Obj->SetSelected(true);
  auto* step = new TDOAddAction(Obj);
  step->SetName("追加"_sj);
  UndoList.Add(step);
}
}  // namespace

// TColor keeps red in its lowest byte, so this value is red, not blue.
TColor TBulgePivot::CircleColor() const { return static_cast<TColor>(0x0000FF); }

// --- lines -------------------------------------------------------------------

TLineGhost::TLineGhost(TDrawObject* Target, int PivotIndex) : TUniversalGhost(Target, PivotIndex) {
  FCaption = "移動・サイズ変更"_sj;
}

// Grip 0 moves the start and grip 1 the end. The result goes to the clone alone; the target still
// supplies the original ends on the next call.
void TLineGhost::DragTo(TShiftState Shift, TPoint Delta) {
  IPtr<IDOLine> t, c;
  if (!FTarget || !QueryObjectInterface(FTarget, t) || !QueryObjectInterface(FClone.get(), c)) return;
  TPoint s0, e0;
  t->GetStartPoint(s0);
  t->GetEndPoint(e0);
  const bool start = FPivotIndex == 0;
  TPoint p = Add(start ? s0 : e0, Delta);
  // A zero Delta skips the snapping, so that a press without movement does not shift the end.
  if (Delta != TPoint{}) p = Snap(p);
  if (start)
    c->SetStartPoint(p);
  else
    c->SetEndPoint(p);
  // The Shift step works on the point already snapped and overwrites one of its coordinates, so
  // the direction wins over the snapping on that axis.
  if (!Shift.Contains(ssShift)) return;
  TPoint s, e;
  c->GetStartPoint(s);
  c->GetEndPoint(e);
  const TPoint v{e.X - s.X, e.Y - s.Y};
  const TPoint other = start ? e0 : s0;
  // Flatter than 45 degrees: level; otherwise upright.
  const bool level = v.X != 0 && v.Y / v.X == 0;
  if (level)
    p.Y = other.Y;
  else
    p.X = other.X;
  if (start)
    c->SetStartPoint(p);
  else
    c->SetEndPoint(p);
}

// Until FKept is set the new object belongs to this ghost, so an abandoned drag deletes it here.
// After EndDrag it must not be touched.
TLineCreateGhost::~TLineCreateGhost() {
  if (!FKept) delete FTarget;
}

void TLineCreateGhost::BeginDrag(TPoint P) {
  TLineGhost::BeginDrag(P);
  // The ghost was made with PivotCreate, which DragTo would not take as an end to choose; index 1
  // makes the drag pull the end point.
  FPivotIndex = 1;
  if (Site) Site->SelectAll(false);
  const TPoint s = Snap(P);
  // Target and clone both shrink to the pressed point. The target has to be included because
  // DragTo adds Delta to the target's end, which must therefore be the start of the drag.
  for (TDrawObject* o : {FTarget, FClone.get()}) {
    if (!o) continue;
    IPtr<IDOLine> line;
    if (!QueryObjectInterface(o, line)) continue;
    line->SetStartPoint(s);
    line->SetEndPoint(s);
  }
  FCaption.clear();
}

void TLineCreateGhost::EndDrag(TShiftState Shift) {
  if (!FTarget) return;
  TLineGhost::EndDrag(Shift);
  // Set before the object is handed on, so the destructor no longer deletes what the site and the
  // undo step now use.
  FKept = true;
  KeepNewObject(FTarget);
}

// --- arcs --------------------------------------------------------------------

TCurveGhost::TCurveGhost(TDrawObject* Target, int PivotIndex) : TUniversalGhost(Target, PivotIndex) {
  FCaption = "移動・サイズ変更"_sj;
}

// The clone's curve edit is opened here and closed in EndDrag, so the DragTo calls of a drag run
// between the two.
void TCurveGhost::BeginDrag(TPoint P) {
  IPtr<IDOCurve> c;
  if (QueryObjectInterface(FClone.get(), c)) c->BeginCurveEdit();
  TUniversalGhost::BeginDrag(P);
}

void TCurveGhost::EndDrag(TShiftState Shift) {
  IPtr<IDOCurve> c;
  if (QueryObjectInterface(FClone.get(), c)) c->EndCurveEdit();
  TUniversalGhost::EndDrag(Shift);
}

// Recomputes the clone's three points from the target's for the dragged grip. Grip indices other
// than the three arc grips change nothing.
void TCurveGhost::DragTo(TShiftState Shift, TPoint Delta) {
  IPtr<IDOCurve> t, c;
  if (!FTarget || !QueryObjectInterface(FTarget, t) || !QueryObjectInterface(FClone.get(), c)) return;
  const bool shift = Shift.Contains(ssShift), alt = Shift.Contains(ssAlt);
  bool circle = false;
  // Alt alone forces the free bulge, Shift with Alt inverts the option, and otherwise the option
  // decides. The end grips leave circle false.
  if (FPivotIndex == PivotBulge) {
    circle = MoveModeOptions().CircumMode;
    if (shift && alt)
      circle = !circle;
    else if (alt)
      circle = false;
  }
  auto* text = dynamic_cast<TLOText*>(FClone.get());
  if (text) text->SetBulgeSnap(!circle);
  // Switches the clone's bulge snapping off again on leaving the method, whichever case ran, so it
  // holds for this one update only.
  struct Unsnap {
    TLOText* Text;
    ~Unsnap() {
      if (Text) Text->SetBulgeSnap(false);
    }
  } unsnap{text};

  TPoint s0, e0, m0;
  t->GetStartPoint(s0);
  t->GetEndPoint(e0);
  t->GetBulgePos(m0);
  auto set = [&](TPoint s, TPoint e, TPoint m) {
    c->SetStartPoint(s);
    c->SetEndPoint(e);
    c->SetBulgePos(m);
  };
  // The movement mirrored in the chord's perpendicular bisector.
  const double theta = std::round(std::atan2(double(e0.Y - s0.Y), double(e0.X - s0.X)) * 180.0 / Pi) * Pi / 180.0;
  const double along = Delta.X * std::cos(theta) + Delta.Y * std::sin(theta);
  const double across = -Delta.X * std::sin(theta) + Delta.Y * std::cos(theta);
  const TPoint mirrored{RoundOff(-along * std::cos(theta) - across * std::sin(theta)),
                        RoundOff(-along * std::sin(theta) + across * std::cos(theta))};
  auto snapped = [&](TPoint p) { return Delta != TPoint{} ? Snap(p) : p; };

  switch (FPivotIndex) {
    case PivotArcStart: {
      const TPoint p = snapped(Add(s0, Delta));
      // With Shift the clone is first put back to the target's shape, because it still carries the
      // previous update, and then only this end moves. Without Shift the other end takes the
      // mirrored movement and the bulge point stays at m0.
      if (shift) {
        set(s0, e0, m0);
        c->SetStartPoint(p);
      } else
        set(p, Add(e0, mirrored), m0);
      break;
    }
    case PivotArcEnd: {
      const TPoint p = snapped(Add(e0, Delta));
      // While creating, only the end follows the pointer; the start was set in BeginDrag and the
      // bulge is left to the object.
      if (FCreating) {
        c->SetEndPoint(p);
      } else if (shift) {
        set(s0, e0, m0);
        c->SetEndPoint(p);
      } else {
        set(Add(s0, mirrored), p, m0);
      }
      break;
    }
    case PivotBulge:
      if (!circle) {
        TPoint p = snapped(Add(m0, Delta));
        int b = GetBulge(s0, p, e0);
        // The bulge may not exceed the shorter side of the label. On a 300 by 200 label a bulge of
        // -250 becomes -200; the sign is kept because it tells the side, and p is then recomputed
        // to match.
        const int limit = std::min(std::abs(Bounds.Right - Bounds.Left), std::abs(Bounds.Bottom - Bounds.Top));
        if (std::abs(b) > limit) {
          b = b < 0 ? -limit : limit;
          GetBulgePoint(s0, e0, b, p);
        }
        set(s0, e0, p);
      } else {
        const TPoint p = Add(m0, Delta);
        const double cx = (Bounds.Left + Bounds.Right) / 2.0, cy = (Bounds.Top + Bounds.Bottom) / 2.0;
        // The old arc's direction and half length.
        const long long cross =
            (long long)(m0.X - s0.X) * (e0.Y - m0.Y) - (long long)(m0.Y - s0.Y) * (e0.X - m0.X);
        // The sign of the cross product tells whether the angle grows from start through bulge to
        // end. The new arc must run the same way, or start and end would change places.
        const bool increasing = cross > 0;
        TPoint centre;
        const double radius = CircleFromPoints(centre, s0, m0, e0);
        double h;
        // Half the arc length is kept so that the arc stays as long on its new circle. For (0,
        // 10), (10, 0), (20, 10) the radius is 10 and the span half a turn, so h is about 15.7.
        // Points in a line or a radius outside the range use half the chord instead.
        if (radius >= 1 && radius <= 7999 && cross != 0) {
          const double as = std::atan2(double(s0.Y - centre.Y), double(s0.X - centre.X));
          const double ae = std::atan2(double(e0.Y - centre.Y), double(e0.X - centre.X));
          double span = increasing ? ae - as : as - ae;
          while (span < 0) span += 2 * Pi;
          h = radius * span / 2;
        } else {
          h = std::hypot(double(e0.X - s0.X), double(e0.Y - s0.Y)) / 2;
        }
        // The pointer's distance from the label centre is the new radius, at least 50, which also
        // keeps h / r finite. An h of 15.7 on a radius of 100 puts the ends 0.157 radians, about 9
        // degrees, to either side of phi.
        const double r = std::max(50.0, std::hypot(p.X - cx, p.Y - cy));
        const double phi = std::atan2(p.Y - cy, p.X - cx);
        const int rr = RoundOff(r);
        const double a1 = increasing ? phi - h / r : phi + h / r, a2 = increasing ? phi + h / r : phi - h / r;
        const TPoint ns{RoundOff(cx + rr * std::cos(a1)), RoundOff(cy + rr * std::sin(a1))};
        const TPoint ne{RoundOff(cx + rr * std::cos(a2)), RoundOff(cy + rr * std::sin(a2))};
        set(ns, ne, p);
      }
      break;
    default: break;
  }
}

TCurveCreateGhost::~TCurveCreateGhost() {
  if (!FKept) delete FTarget;
}

void TCurveCreateGhost::BeginDrag(TPoint P) {
  FCreating = true;
  FCaption.clear();
  // Index, flag and points are set before the base call, which opens the curve edit on the clone;
  // the clone is then already collapsed to the pressed point.
  FPivotIndex = PivotArcEnd;
  if (Site) Site->SelectAll(false);
  const TPoint s = Snap(P);
  for (TDrawObject* o : {FTarget, FClone.get()}) {
    if (!o) continue;
    IPtr<IDOLine> line;
    if (!QueryObjectInterface(o, line)) continue;
    line->SetStartPoint(s);
    line->SetEndPoint(s);
  }
  TCurveGhost::BeginDrag(P);
}

void TCurveCreateGhost::EndDrag(TShiftState Shift) {
  if (!FTarget) return;
  TCurveGhost::EndDrag(Shift);
  FKept = true;
  KeepNewObject(FTarget);
}

// --- the designers -----------------------------------------------------------

namespace {
// Handles objects that offer IDOLine. An index without a ghost still counts as handled.
class TDOLineGhostDesigner : public TDODesigner {
 public:
  bool CreatePivots(TDrawObject* Obj) override {
    IPtr<IDOLine> line;
    TDrawSite* site = Obj->DrawSite();
    if (!site || !QueryObjectInterface(Obj, line)) return false;
    TPoint s, e;
    line->GetStartPoint(s);
    line->GetEndPoint(e);
    site->PlacePivot(new TLabelPivot(Obj, crSizeWE, 0), s);
    site->PlacePivot(new TLabelPivot(Obj, crSizeWE, 1), e);
    return true;
  }
  bool StartGhost(TDrawObject* Obj, int PivotIndex) override {
    IPtr<IDOLine> line;
    if (!QueryObjectInterface(Obj, line)) return false;
    TGhost* ghost = nullptr;
    if (PivotIndex == PivotCreate)
      ghost = new TLineCreateGhost(Obj, PivotIndex);
    else if (PivotIndex == PivotMove)
      ghost = new TMoveGhost(Obj, PivotIndex);
    else if (PivotIndex == 0 || PivotIndex == 1)
      ghost = new TLineGhost(Obj, PivotIndex);
    if (ghost) ghost->AddToList();
    return true;
  }
};

// Handles objects that offer IDOCurve. Unlike the line designer, it answers false for an index it
// does not know.
class TDOCurveGhostDesigner : public TDODesigner {
 public:
  bool CreatePivots(TDrawObject* Obj) override {
    IPtr<IDOCurve> curve;
    TDrawSite* site = Obj->DrawSite();
    if (!site || !QueryObjectInterface(Obj, curve)) return false;
    TPoint s, e, m;
    curve->GetStartPoint(s);
    curve->GetEndPoint(e);
    curve->GetBulgePos(m);
    site->PlacePivot(new TLabelPivot(Obj, crSizeWE, PivotArcStart), s);
    site->PlacePivot(new TLabelPivot(Obj, crSizeWE, PivotArcEnd), e);
    site->PlacePivot(new TBulgePivot(Obj, crSizeNS, PivotBulge), m);
    return true;
  }
  bool StartGhost(TDrawObject* Obj, int PivotIndex) override {
    IPtr<IDOCurve> curve;
    if (!QueryObjectInterface(Obj, curve)) return false;
    TGhost* ghost = nullptr;
    if (PivotIndex == PivotCreate)
      ghost = new TCurveCreateGhost(Obj, PivotIndex);
    else if (PivotIndex == PivotMove)
      ghost = new TMoveGhost(Obj, PivotIndex);
    else if (PivotIndex >= PivotArcStart && PivotIndex <= PivotBulge)
      ghost = new TCurveGhost(Obj, PivotIndex);
    else
      return false;
    ghost->AddToList();
    return true;
  }
};

// Gives texts that are not bent the rectangle grips, plus a bulge grip if they can be curved.
// Objects with a bulge are refused, as their grips belong on the arc.
class TDOTextGhostDesigner : public TDODesigner {
 public:
  bool CreatePivots(TDrawObject* Obj) override {
    IPtr<IDOPosition> pos;
    TDrawSite* site = Obj->DrawSite();
    if (!site || !QueryObjectInterface(Obj, pos) || IsArcObject(Obj)) return false;
    CreateRectPivots(Obj);
    IPtr<IDOCurve> curve;
    if (QueryObjectInterface(Obj, curve)) {
      // A straight text has no arc to carry the grip, so it sits in the middle of the box.
      const TPoint c{pos->GetLeft() + pos->GetWidth() / 2, pos->GetTop() + pos->GetHeight() / 2};
      site->PlacePivot(new TBulgePivot(Obj, crSizeNS, PivotBulge), c);
    }
    return true;
  }
};
}  // namespace

// Further calls return at once; otherwise the list would hold each designer twice.
void RegisterGhostDesigners() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClasses({&TRotatePivot::StaticClass(), &TBulgePivot::StaticClass()});
  DODesignerList().Add(CreateRectGhostDesigner());
  DODesignerList().Add(new TDOLineGhostDesigner());
  DODesignerList().Add(new TDOCurveGhostDesigner());
  DODesignerList().Add(new TDOTextGhostDesigner());
}
