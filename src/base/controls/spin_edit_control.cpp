#include "base/controls/spin_edit_control.h"

#include <QWidget>

VN_PUBLISHED(TSpinEditControl) {}

TSpinEditControl::TSpinEditControl(TComponent* Owner) : TWinControl(Owner), FSpin(new TExSpinEdit) {
  SetBounds(0, 0, 80, 24);
  SetTabStop(true);
  QWidget* field = FSpin->Widget();
  // The field goes when the control's window does; the spin edit after it,
  // when it no longer holds the field.
  QObject::connect(field, &QObject::destroyed, [spin = FSpin] { delete spin; });
  AdoptWidget(field);
}

TSpinEditControl::~TSpinEditControl() = default;
