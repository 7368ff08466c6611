#pragma once
// The move settings the layout window's commands write and every move
// ghost copies when it is made, and the snapping the active layout window
// offers to dragged points.
#include <functional>

#include "platform/gdi/types.h"
#include "platform/vcl/controls.h"

class TGhost;

struct TMoveModeOptions {
  // Around the label centre instead of freely.
  bool CircumMode = false;
  // Free mode: only horizontally or only vertically.
  bool ParallelOnly = false;
  // Free mode: turn by the angle the centre swept around the label centre.
  bool RotateOnMove = false;
  // Circle mode: turn by the swept angle.
  bool RotateOnCircum = false;
  // Circle mode: the centre only at multiples of StepAngle (6, 30 or 45).
  bool StepMove = false;
  int StepAngle = 30;
};

TMoveModeOptions& MoveModeOptions();

// Delta: the offset to the snapped point; an axis with NoSnapDelta is not
// snapped. Empty while no layout window is active.
using TSnapHandler = std::function<void(TGhost* Ghost, TPoint P, TPoint& Delta)>;
TSnapHandler& SnapHandler();
