#pragma once
// "位置合わせ": where the selected objects move on the label, or how they
// turn about its centre.
#include "dialogs/shapes/align_dialog.h"

class TfrmLocation : public TfrmChoice {
  VN_CLASS(TfrmLocation, TfrmChoice)
 public:
  explicit TfrmLocation(TComponent* Owner);

 protected:
  void DrawSample(int Index, TWinControl* Page) override;
  void OkClick() override;
};

// The layout window's position command; false when cancelled.
bool AskLocationChoice(int& Choice);
