#pragma once
// The numeric entry field as a windowed control of a form: TExSpinEdit's
// field placed, enabled and shown like any other control.
#include "base/controls/spin_edit.h"
#include "platform/vcl/controls.h"

class TSpinEditControl : public TWinControl {
  VN_CLASS(TSpinEditControl, TWinControl)
 public:
  explicit TSpinEditControl(TComponent* Owner = nullptr);
  ~TSpinEditControl() override;
  TExSpinEdit& Spin() const { return *FSpin; }

 private:
  // Lives as long as its field, which the control's window takes with it.
  TExSpinEdit* FSpin;
};
