/*
 * Hands the creation of a control's host widget on to WidgetLink.
 */
#include "platform/vcl/control_host.h"

#include "platform/vcl/widget_link.h"

namespace vn::vcl {

QWidget* CreateControlHost(TWinControl* control, QWidget* parent) { return WidgetLink::Host(control, parent); }

}  // namespace vn::vcl
