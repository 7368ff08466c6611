#pragma once
// Canvas editing of lines (two end grips), arcs and texts set on an arc (two
// end grips and a bulge grip), and the grips of the other rectangle objects,
// with a bulge grip on straight texts so that they can be bent on the canvas.
#include "layout/site/rect_ghosts.h"

constexpr int PivotArcStart = 10;
constexpr int PivotArcEnd = 11;
constexpr int PivotBulge = 12;

// As the rotation grip, in red.
class TBulgePivot : public TRotatePivot {
  VN_CLASS(TBulgePivot, TRotatePivot)
 public:
  using TRotatePivot::TRotatePivot;

 protected:
  TColor CircleColor() const override;
};

// Drags one end of a line; Shift makes it level or upright.
class TLineGhost : public TUniversalGhost {
 public:
  TLineGhost(TDrawObject* Target, int PivotIndex);
  void DragTo(TShiftState Shift, TPoint Delta) override;
};

class TLineCreateGhost : public TLineGhost {
 public:
  using TLineGhost::TLineGhost;
  ~TLineCreateGhost() override;
  void BeginDrag(TPoint P) override;
  void EndDrag(TShiftState Shift) override;
  bool Kept() const { return FKept; }

 private:
  bool FKept = false;
};

// Drags an end (the other one mirrored, or kept with Shift) or the bulge of
// an arc; with the circle option the bulge lays the arc on a circle about
// the label centre.
class TCurveGhost : public TUniversalGhost {
 public:
  TCurveGhost(TDrawObject* Target, int PivotIndex);
  void BeginDrag(TPoint P) override;
  void DragTo(TShiftState Shift, TPoint Delta) override;
  void EndDrag(TShiftState Shift) override;

 protected:
  bool FCreating = false;
};

class TCurveCreateGhost : public TCurveGhost {
 public:
  using TCurveGhost::TCurveGhost;
  ~TCurveCreateGhost() override;
  void BeginDrag(TPoint P) override;
  void EndDrag(TShiftState Shift) override;
  bool Kept() const { return FKept; }

 private:
  bool FKept = false;
};
