#pragma once
// Inside the control layer: the state the model shares (capture, focus, the
// mouse) and the calls by which the model tells the window side of changes
// that concern widgets. Not for use outside src/platform/vcl.
#include "platform/vcl/controls.h"

class TScrollBox;

namespace vn::vcl {

struct ControlGlobals {
  TControl* Capture = nullptr;
  TWinControl* Focused = nullptr;
  // The top-level control the last mouse message came to, and where.
  TWinControl* MouseRoot = nullptr;
  TPoint MousePos{};
  // The control that received the last mouse message (enter and leave follow it).
  TControl* MouseInside = nullptr;
  // Above 0 while a window paints its own control: windowed children that
  // have widgets of their own are left to them.
  int WindowPaints = 0;
};
ControlGlobals& Globals();

// The control is being destroyed (screen, hint and focus forget it).
void ControlGoing(TControl* control);
// The control is a form (null otherwise).
TCustomForm* AsForm(TControl* control);
// Changes the widgets show.
void ApplyName(TWinControl* control);
void CursorChanged(TControl* control);
// The mouse came onto or left a control (hints follow it).
void MouseEntered(TControl* control);
void MouseLeft(TControl* control);
// The focus moved from old to now inside the model (either may be null).
void FocusMoved(TWinControl* old, TWinControl* now);
// Moves the model's focus (exit and enter events) without touching widgets.
void MoveFocusTo(TWinControl* now);

// The model's state onto a control's widget (the control has one).
void ReleaseWidget(TWinControl* control);
void ApplyGeometry(TWinControl* control);
void ApplyVisible(TWinControl* control);
void ApplyEnabled(TWinControl* control);
void ApplyFont(TWinControl* control);
void ApplyColor(TWinControl* control);
void ApplyZOrder(TWinControl* control);
void ApplyTabStop(TWinControl* control);
void FocusWidget(TWinControl* control);
void InvalidateWidget(TWinControl* control, const TRect& rect);
// The width of a vertical scroll bar (the height of a horizontal one).
int ScrollBarExtent();
void UpdateScrollBoxBars(TScrollBox* box);

}  // namespace vn::vcl
