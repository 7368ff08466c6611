/*
 * Drags a private clone of a draw object and leaves the target alone until release. DragTo places
 * the clone afresh from the target and the whole offset since the press, so nothing accumulates;
 * EndDrag then assigns the clone to the target, normally as one undo step, or adds a copy. A move
 * passes through snapping, the mode rule, the keep-inside correction and the turn, in that order.
 * The snap handler and the default move options are shared by all ghosts. If the target is
 * destroyed meanwhile, a listener clears FTarget, and DragTo and EndDrag do nothing.
 */
#include "layout/site/universal_ghosts.h"

#include <climits>
#include <cmath>

#include "base/component_utils.h"
#include "base/geometry_utils.h"
#include "base/interface_base.h"
#include "layout/objects/object_list_utils.h"
#include "layout/site/draw_site.h"
#include "layout/site/undo.h"
#include "layout/text/text_object.h"

namespace {
struct TSnapSlot {
  const void* Owner = nullptr;
  TSnapHandler Handler;
};
TSnapSlot& Slot() {
  static TSnapSlot slot;
  return slot;
}

constexpr double Pi = 3.14159265358979323846;
double Degrees(double Radians) { return Radians * 180.0 / Pi; }
// X comes first here, unlike atan2. The result runs from -Pi to Pi.
double AngleOf(double X, double Y) { return std::atan2(Y, X); }
// Document units; the pen and the mapping's rounding add a little.
constexpr int OutlineMargin = 2;

bool EncloseBounds(TDrawObject* Obj, TRect& R) {
  IPtr<IDOEncloseBounds> b;
  if (!QueryObjectInterface(Obj, b)) return false;
  b->GetBoundsRect(R);
  return true;
}
}  // namespace

TMoveModeOptions& MoveModeOptions() {
  static TMoveModeOptions options;
  return options;
}

void SetSnapHandler(const void* Owner, TSnapHandler Handler) {
  TSnapSlot& s = Slot();
  if (!Handler) {
    if (s.Owner == Owner) s = TSnapSlot{};
    return;
  }
  // Takes the slot from whoever held it; that owner's later clear then finds a different Owner and
  // changes nothing.
  s.Owner = Owner;
  s.Handler = std::move(Handler);
}

const TSnapHandler& SnapHandler() { return Slot().Handler; }

// --- TUniversalGhost ---------------------------------------------------------

TUniversalGhost::TUniversalGhost(TDrawObject* Target, int PivotIndex)
    : FTarget(Target),
      FClone(static_cast<TDrawObject*>(CloneComponent(*Target, nullptr))),
      FPivotIndex(PivotIndex),
      FListener(std::make_unique<TListener>()) {
  FListener->SetCallback([this](TObject* Sender, const GUID& Kind) {
    if (Kind == NK_Destroying && Sender == static_cast<TObject*>(FTarget)) FTarget = nullptr;
  });
  FListener->Attach(Target->GetBroadcaster());
}

TUniversalGhost::~TUniversalGhost() = default;

void TUniversalGhost::DrawGhost(TCanvas* Canvas) {
  IPtr<IDODraw> draw;
  if (QueryObjectInterface(FClone.get(), draw)) draw->DrawOutline(Canvas);
}

bool TUniversalGhost::GetGhostBounds(TRect& Rect) {
  if (!EncloseBounds(FClone.get(), Rect)) return false;
  // Sorted first, because inflating a rectangle with Left 20 and Right 10 would give 18 and 12 and
  // shrink it.
  NormalizeRect(Rect);
  InflateRect(Rect, OutlineMargin, OutlineMargin);
  return true;
}

void TUniversalGhost::EndDrag(TShiftState) {
  if (!FTarget) return;
  if (FCaption.empty()) {
    FTarget->Assign(FClone.get());
    return;
  }
  // Made before the Assign, as its constructor takes the undo copy from the target's present
  // state. From here it also listens for the change that Commit requires.
  auto* step = new TDOChangeAction(FTarget);
  step->SetName(FCaption);
  try {
    FTarget->SetKeepRenderCache(1);
    try {
      FTarget->Assign(FClone.get());
    } catch (...) {
      FTarget->SetKeepRenderCache(0);
      throw;
    }
    FTarget->SetKeepRenderCache(0);
  } catch (...) {
    delete step;
    throw;
  }
  // Outside the try: Commit passes on or frees the step itself, so a delete after it would free it
  // twice.
  step->Commit(UndoList);
}

// High is the last index, not a count. The axes are judged apart and may come from different
// points: deltas (5, MaxInt) and (-3, 4) give (-3, 4).
TPoint TUniversalGhost::GetSnapDelta(const TPoint* Points, int High) {
  TPoint result{INT_MAX, INT_MAX};
  const TSnapHandler& handler = SnapHandler();
  if (!handler || High < 0) return result;
  for (int i = 0; i <= High; ++i) {
    TPoint d{INT_MAX, INT_MAX};
    handler(this, Points[i], d);
    // A real delta beats MaxInt; on a tie the earlier point stays.
    if (d.X != INT_MAX && (result.X == INT_MAX || std::abs(d.X) < std::abs(result.X))) result.X = d.X;
    if (d.Y != INT_MAX && (result.Y == INT_MAX || std::abs(d.Y) < std::abs(result.Y))) result.Y = d.Y;
  }
  return result;
}

TPoint TUniversalGhost::Snap(TPoint P) {
  const TPoint d = GetSnapDelta(&P, 0);
  // MaxInt means no snap on that axis and must not be added, as the sum could overflow.
  if (d.X != INT_MAX) P.X += d.X;
  if (d.Y != INT_MAX) P.Y += d.Y;
  return P;
}

// --- TMoveGhost --------------------------------------------------------------

TMoveGhost::TMoveGhost(TDrawObject* Target, int PivotIndex)
    : TUniversalGhost(Target, PivotIndex), FOptions(MoveModeOptions()), FDrawOptions(FOptions) {
  FCaption = "移動"_sj;
}

void TMoveGhost::GetMoveConstraint(TMoveModeOptions& Options, TShiftState Shift) {
  // Starts from the stored settings on each call, so a held key toggles a mode once and not again
  // with every mouse move.
  Options = FOptions;
  const bool shift = Shift.Contains(ssShift), alt = Shift.Contains(ssAlt);
  if (alt && !shift) {
    // RotateOnCircum stays as it is; it has an effect only in circle mode, which is off here.
    Options.CircumMode = Options.ParallelOnly = Options.RotateOnMove = Options.StepMove = false;
  } else if (alt && shift) {
    Options.CircumMode = !Options.CircumMode;
  } else if (shift) {
    if (Options.CircumMode)
      Options.StepMove = !Options.StepMove;
    else
      Options.ParallelOnly = !Options.ParallelOnly;
  }
}

void TMoveGhost::DragTo(TShiftState Shift, TPoint Delta) {
  if (!FTarget) return;
  TMoveModeOptions opt;
  GetMoveConstraint(opt, Shift);
  IPtr<IDOEncloseBounds> tb, cb;
  if (!QueryObjectInterface(FTarget, tb) || !QueryObjectInterface(FClone.get(), cb)) return;
  TRect old;
  tb->GetBoundsRect(old);
  TRect r = old;
  OffsetRect(r, Delta.X, Delta.Y);

  // Without movement there is no snapping, so a plain click does not pull the object to the grid.
  if (Delta != TPoint{}) {
    const TPoint corners[4] = {{r.Left, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}, {r.Right, r.Top}};
    const TPoint d = GetSnapDelta(corners, 3);
    OffsetRect(r, d.X == INT_MAX ? 0 : d.X, d.Y == INT_MAX ? 0 : d.Y);
  }

  const int cx = Site ? Site->LogWidth() / 2 : 0, cy = Site ? Site->LogHeight() / 2 : 0;
  // Dividing by 2.0 keeps half units: edges 10 and 15 give a centre of 12.5.
  const double ox = (old.Left + old.Right) / 2.0 - cx, oy = (old.Top + old.Bottom) / 2.0 - cy;
  int turn = 0;
  if (opt.CircumMode) {
    const double px = FStartPoint.X + Delta.X - cx, py = FStartPoint.Y + Delta.Y - cy;
    const double sx = FStartPoint.X - cx, sy = FStartPoint.Y - cy;
    // Crossing the negative X axis can put this a full turn off (179 to -179 degrees gives -358,
    // not 2), which the sines and cosines below do not notice.
    const double sweep = AngleOf(px, py) - AngleOf(sx, sy);
    const double radial = std::hypot(px, py) - std::hypot(sx, sy);
    // P turned back by the sweep lies on the press point's ray.
    const double bx = px * std::cos(-sweep) - py * std::sin(-sweep);
    const double by = px * std::sin(-sweep) + py * std::cos(-sweep);
    // The chord between the pointer and that point. With the centre at 0 and the press at (100,
    // 0), a pointer at (130, 10) has a radial change of about 30 and a chord of about 10, so the
    // object slides along its own ray; at (100, 40) they are about 8 and 41, so it goes round.
    const double tangential = std::hypot(px - bx, py - by);
    const double theta = AngleOf(ox, oy);
    // Circle mode follows the pointer alone and drops the snapped offset.
    r = old;
    if (tangential < std::abs(radial)) {
      OffsetRect(r, static_cast<int>(std::trunc(radial * std::cos(theta))),
                 static_cast<int>(std::trunc(radial * std::sin(theta))));
    } else {
      double angle = theta + sweep;
      if (opt.StepMove && opt.StepAngle > 0) {
        const double steps = Degrees(angle) / opt.StepAngle;
        // The object's place on the circle is stepped, not the sweep: with StepAngle 30, 47
        // degrees is 1.57 steps, rounded to 2, so 60.
        angle = std::round(steps) * opt.StepAngle * Pi / 180.0;  // halves away from zero
      }
      const double t = angle - theta;
      const int ux = static_cast<int>(std::trunc(ox * std::cos(t) - oy * std::sin(t)));
      const int uy = static_cast<int>(std::trunc(ox * std::sin(t) + oy * std::cos(t)));
      const int w = r.Right - r.Left, h = r.Bottom - r.Top;
      // The centre as (Left + Right) / 2 would have it.
      r.Left = cx + ux - w / 2;
      r.Top = cy + uy - h / 2;
      r.Right = r.Left + w;
      r.Bottom = r.Top + h;
      if (opt.RotateOnCircum) turn = RoundOff(Degrees(t));
    }
  } else if (opt.ParallelOnly) {
    // Measured after snapping. The smaller offset is cancelled: dx 12 and dy 5 leave a move along
    // X; equal sizes keep the one along Y.
    const int dx = r.Left - old.Left, dy = r.Top - old.Top;
    if (std::abs(dx) <= std::abs(dy))
      OffsetRect(r, -dx, 0);
    else
      OffsetRect(r, 0, -dy);
  }

  TPoint keep;
  // Comes after the modes, so staying inside Bounds wins over the snap, the axis or the circle.
  CalcKeepInsideOffset(r, Bounds, keep);
  OffsetRect(r, keep.X, keep.Y);

  if (!opt.CircumMode && opt.RotateOnMove) {
    // Uses the corrected place, so the turn fits where the object really lands.
    const double nx = (r.Left + r.Right) / 2.0 - cx, ny = (r.Top + r.Bottom) / 2.0 - cy;
    turn = RoundOff(Degrees(AngleOf(nx, ny) - AngleOf(ox, oy)));
  }

  IPtr<IDORotate> tr, cr;
  const bool rotates = QueryObjectInterface(FTarget, tr) && QueryObjectInterface(FClone.get(), cr);
  // Takes back the turn of the previous call before measuring: the bounds can depend on the angle,
  // and r was derived from the target at its own angle.
  if (rotates) cr->SetAngle(tr->GetAngle());
  TRect now;
  cb->GetBoundsRect(now);
  cb->MoveBy(r.Left - now.Left, r.Top - now.Top);
  // The angle is built on the target's, not the clone's: a target at 10 and a turn of 45 give 55
  // however often the mouse moves.
  if (rotates && turn != 0) {
    if (auto* text = dynamic_cast<TLOText*>(FClone.get()))
      RotateTextObject(text, tr->GetAngle() + turn);
    else
      cr->SetAngle(tr->GetAngle() + turn);
  }
}

void TMoveGhost::GhostShowing() {
  // The feedback follows the keys the list last saw, as DragTo did.
  GetMoveConstraint(FDrawOptions, GhostList()->Shift());
}

void TMoveGhost::DrawGhost(TCanvas* Canvas) {
  TRect b;
  if (FDrawOptions.CircumMode && Site && FTarget && EncloseBounds(FTarget, b)) {
    // The circle runs through the target's centre, not the clone's, so it stays put during the
    // drag.
    const int cx = Site->LogWidth() / 2, cy = Site->LogHeight() / 2;
    const double dx = (b.Left + b.Right) / 2.0 - cx, dy = (b.Top + b.Bottom) / 2.0 - cy;
    const int radius = RoundOff(std::hypot(dx, dy));
    const TPenStyle style = Canvas->Pen().Style();
    Canvas->Pen().SetStyle(psDash);
    Canvas->Ellipse(cx - radius, cy - radius, cx + radius, cy + radius);
    const double len = 2.0 * (Site->LogWidth() / 2), angle = AngleOf(dx, dy);
    Canvas->MoveTo(cx, cy);
    Canvas->LineTo(cx + RoundOff(len * std::cos(angle)), cy + RoundOff(len * std::sin(angle)));
    // Restored before the base draws the clone's outline, which would otherwise start with a
    // dashed pen.
    Canvas->Pen().SetStyle(style);
  }
  TUniversalGhost::DrawGhost(Canvas);
}

bool TMoveGhost::GetGhostBounds(TRect& Rect) {
  // The circle and the radius may cross the whole label.
  if (FDrawOptions.CircumMode) return false;
  return TUniversalGhost::GetGhostBounds(Rect);
}

// The target still holds its old state here, so comparing it with the clone tells whether anything
// moved or turned.
void TMoveGhost::EndDrag(TShiftState Shift) {
  TRect t, c;
  if (!FTarget) return;
  if (!EncloseBounds(FTarget, t) || !EncloseBounds(FClone.get(), c)) return;
  IPtr<IDORotate> tr, cr;
  const bool turned = QueryObjectInterface(FTarget, tr) && QueryObjectInterface(FClone.get(), cr) &&
                      tr->GetAngle() != cr->GetAngle();
  // A turn about the label centre may leave the place as it was.
  if (t.Left == c.Left && t.Top == c.Top && !turned) return;
  if (Shift.Contains(ssCtrl))
    DragCopy();
  else
    TUniversalGhost::EndDrag(Shift);
}

TDrawObject* TMoveGhost::CloneObject(TComponent* Owner) { return CopyDrawObject(FClone.get(), Owner); }

void TMoveGhost::DragCopy() {
  TDrawSite* site = FTarget->DrawSite();
  if (!site) return;
  FTarget->SetSelected(false);
  TDrawObject* copy = CloneObject(site);
  try {
    site->AddObject(copy);
  } catch (...) {
    delete copy;
    throw;
  }
  // Built only after AddObject, since its constructor raises for an object that is on no site. The
  // target was never assigned to, so it keeps its old place.
  auto* step = new TDOAddAction(copy);
  step->SetName("ドラッグコピー"_sj);
  UndoList.Add(step);
}

// --- TSimpleMoveGhost --------------------------------------------------------

void TSimpleMoveGhost::GetMoveConstraint(TMoveModeOptions& Options, TShiftState) {
  // The parameter hides the method of the same name, hence this->.
  Options = this->Options();
  Options.CircumMode = Options.ParallelOnly = Options.RotateOnMove = Options.StepMove = false;
}

// The empty shift state hides Ctrl from the base, so a release never makes a copy.
void TSimpleMoveGhost::EndDrag(TShiftState) { TMoveGhost::EndDrag(TShiftState{}); }
