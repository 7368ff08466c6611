#pragma once
// The window of a top-level control outside any form: a Qt widget that
// shows what the control paints and forwards paint, mouse, key and focus
// events to it. Everything else about the control works without it.
class QWidget;
class TWinControl;

namespace vn::vcl {
// The control's widget (made now when it has none), placed in parent (or
// owned by the caller without one); it takes the control's size. Either
// may be freed first.
QWidget* CreateControlHost(TWinControl* control, QWidget* parent = nullptr);
}  // namespace vn::vcl
