#pragma once
// The older name of the spin edit, for the windows still placing it by it.
#include "base/controls/spin_edit.h"

class TSpinEditControl : public TExSpinEdit {
  VN_CLASS(TSpinEditControl, TExSpinEdit)
 public:
  explicit TSpinEditControl(TComponent* Owner = nullptr) : TExSpinEdit(Owner) {}
  TExSpinEdit& Spin() { return *this; }
};
