#pragma once
// Ghosts that work on one draw object: they drag a private copy of it, show
// that copy's outline and copy it back into the object on release, inside one
// undo step. Also the move ghost with its move modes (free, one axis only,
// around the label centre) and the drag copy, and the snapping of points to
// grid and guides through a handler the layout window installs.
#include <functional>
#include <memory>

#include "base/change_notification.h"
#include "layout/site/ghosts.h"

class TDrawObject;

// The move settings the layout window's commands write; a move ghost takes
// a copy when it is made.
struct TMoveModeOptions {
  bool CircumMode = false;
  bool ParallelOnly = false;
  bool RotateOnMove = false;
  bool RotateOnCircum = false;
  bool StepMove = false;
  // Degrees: 6, 30 or 45.
  int StepAngle = 30;
};
TMoveModeOptions& MoveModeOptions();

class TUniversalGhost;
// Delta components of MaxInt leave that axis unsnapped.
using TSnapHandler = std::function<void(TUniversalGhost* Ghost, TPoint P, TPoint& Delta)>;
// Owner: whoever installed it; SetSnapHandler with a null handler and the
// same owner clears it, another owner's handler is left.
void SetSnapHandler(const void* Owner, TSnapHandler Handler);
const TSnapHandler& SnapHandler();

// Pivot indexes besides the grips.
constexpr int PivotCreate = -2;
constexpr int PivotMove = -1;

class TUniversalGhost : public TGhost {
 public:
  TUniversalGhost(TDrawObject* Target, int PivotIndex);
  ~TUniversalGhost() override;

  TDrawObject* Clone() const { return FClone.get(); }
  // Null once the object went away while the ghost waited (a creation
  // ghost whose site was closed); the ghost then does nothing.
  TDrawObject* Target() const { return FTarget; }
  int PivotIndex() const { return FPivotIndex; }
  void SetPivotIndex(int Value) { FPivotIndex = Value; }
  TPoint StartPoint() const { return FStartPoint; }
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value) { FCaption = Value; }

  void BeginDrag(TPoint P) override { FStartPoint = P; }
  // The clone's outline.
  void DrawGhost(TCanvas* Canvas) override;
  // The clone into the target: one change step named Caption, or a plain
  // assignment when Caption is empty.
  void EndDrag(TShiftState Shift) override;
  bool GetGhostBounds(TRect& Rect) override;

  // Each axis the delta of smallest size over Points[0..High]; (MaxInt,
  // MaxInt) without a handler.
  TPoint GetSnapDelta(const TPoint* Points, int High);
  TPoint Snap(TPoint P);

 protected:
  TDrawObject* FTarget;
  std::unique_ptr<TDrawObject> FClone;
  int FPivotIndex;
  TPoint FStartPoint{};
  AnsiString FCaption;

 private:
  std::unique_ptr<TListener> FListener;
};

class TMoveGhost : public TUniversalGhost {
 public:
  TMoveGhost(TDrawObject* Target, int PivotIndex = PivotMove);
  const TMoveModeOptions& Options() const { return FOptions; }
  void SetOptions(const TMoveModeOptions& Value) { FOptions = Value; }

  // The settings as the keys change them: Alt alone a plain free move,
  // Shift and Alt the circle mode toggled, Shift alone the step (circle) or
  // the one-axis rule (free) toggled.
  virtual void GetMoveConstraint(TMoveModeOptions& Options, TShiftState Shift);
  void DragTo(TShiftState Shift, TPoint Delta) override;
  void DrawGhost(TCanvas* Canvas) override;
  void GhostShowing() override;
  bool GetGhostBounds(TRect& Rect) override;
  // Ctrl drops a moved copy; less than a unit of movement commits nothing.
  void EndDrag(TShiftState Shift) override;
  // The target stays, unselected; a moved copy joins the site ("ドラッグコピー").
  virtual void DragCopy();
  // A new object of the clone's class, assigned from it, owned by Owner.
  virtual TDrawObject* CloneObject(TComponent* Owner);

 private:
  TMoveModeOptions FOptions;
  TMoveModeOptions FDrawOptions;
};

// A move without modes or copies, for sites that are no label (paper faces,
// a clip frame).
class TSimpleMoveGhost : public TMoveGhost {
 public:
  using TMoveGhost::TMoveGhost;
  void GetMoveConstraint(TMoveModeOptions& Options, TShiftState Shift) override;
  void EndDrag(TShiftState Shift) override;
};
