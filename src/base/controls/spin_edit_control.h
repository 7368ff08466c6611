#pragma once
// The older name of the spin edit, for the windows still placing it by it.
#include <utility>

#include "base/controls/spin_edit.h"

class TSpinEditControl : public TExSpinEdit {
  VN_CLASS(TSpinEditControl, TExSpinEdit)
 public:
  explicit TSpinEditControl(TComponent* Owner = nullptr) : TExSpinEdit(Owner) {}
  TSpinEditControl& Spin() { return *this; }
  // The older spelling of SetOnChange: Spin().OnChange = handler.
  struct ChangeHandler {
    TSpinEditControl* Edit;
    ChangeHandler& operator=(TNotifyEvent Handler) {
      Edit->SetOnChange(std::move(Handler));
      return *this;
    }
  } OnChange{this};
};
