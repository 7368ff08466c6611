#pragma once
// The waiting popup of the main window's long operations: a message on a
// shadowed panel and a progress bar from 0 to 100 along the bottom, shown
// through a modal popup while the work runs.
#include "base/controls/panels.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"

class TfrmWaiting : public TForm {
  VN_CLASS(TfrmWaiting, TForm)
 public:
  explicit TfrmWaiting(TComponent* Owner = nullptr);
  TShadowPanel* ShadowPanel1;
  TLabel* lblMainMsg;
  TProgressBar* ProgressBar1;
};
