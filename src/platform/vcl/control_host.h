#pragma once
// The window of a top-level control: a Qt widget that shows what the
// control paints and forwards paint, mouse, key and focus events to it.
// Everything else about the control works without it.
class QWidget;
class TWinControl;

namespace vn::vcl {
// A new widget (owned by parent, or by the caller without one) showing
// control; it sizes itself to the control. Either may be freed first.
QWidget* CreateControlHost(TWinControl* control, QWidget* parent = nullptr);
}  // namespace vn::vcl
