#pragma once
// Canvas editing of every object defined by a rectangle: eight resize grips
// and, on rotatable objects, two rotation grips; the ghosts that resize (in
// the object's own frame, the opposite side kept, snapped, with a minimum
// size and optionally the proportions kept), turn, move, and draw a new
// object as a rubber band.
#include "layout/objects/label_object.h"
#include "layout/site/universal_ghosts.h"

constexpr TCursor crRotate = 3;
constexpr int PivotRotate = 8;

// A round grip: lime on a movable object, the plain square otherwise.
class TRotatePivot : public TLabelPivot {
  VN_CLASS(TRotatePivot, TLabelPivot)
 public:
  explicit TRotatePivot(TComponent* AOwner = nullptr);
  TRotatePivot(TDrawObject* Target, TCursor Cursor, int PivotIndex);

 protected:
  virtual TColor CircleColor() const;
  void Paint() override;
};

class TRectGhost : public TUniversalGhost {
 public:
  TRectGhost(TDrawObject* Target, int PivotIndex);
  void DragTo(TShiftState Shift, TPoint Delta) override;
  const TRect& NewRect() const { return FNewRect; }

 protected:
  // The unrotated object rectangle of the target.
  TRect GetTargetRect();
  bool KeepAspect(TShiftState Shift);
  void ApplyRect();
  TRect FNewRect{};
  int FMinWidth = 0, FMinHeight = 0;
};

// A new object drawn by its bottom-right grip; freed unless it was kept.
class TRectCreateGhost : public TRectGhost {
 public:
  using TRectGhost::TRectGhost;
  ~TRectCreateGhost() override;
  void BeginDrag(TPoint P) override;
  void EndDrag(TShiftState Shift) override;
  bool Kept() const { return FKept; }

 private:
  bool FKept = false;
};

class TRotateGhost : public TUniversalGhost {
 public:
  TRotateGhost(TDrawObject* Target, int PivotIndex);
  // Shift snaps to multiples of 45 degrees.
  void DragTo(TShiftState Shift, TPoint Delta) override;
};

// The grip points of R (index order of the grip table), turned by Angle
// about R's centre.
void GetRectGripPoints(const TRect& R, int Angle, TPoint (&Points)[8]);
// The eight grips (two of them rotation grips on rotatable objects).
void CreateRectPivots(TDrawObject* Obj);
// Some object keeps its own bulge grip through IDOCurve (straight texts).
bool IsArcObject(TDrawObject* Obj);

// Registers the rectangle, line, arc and text designers in that order (asked
// in the reverse).
void RegisterGhostDesigners();
