#pragma once
// The about box: the program's picture with its version. It is the splash
// of the start (closed by its timer after two seconds) and the about
// command's modal box, closed by a click or a key; in its credits mode the
// picture darkens after two seconds and the credits roll up over it.
#include "base/controls/image_pack_controls.h"
#include "editor/staff_roll.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/std_controls.h"
#include "platform/vcl/timers.h"

class TfrmAbout : public TForm {
  VN_CLASS(TfrmAbout, TForm)
 public:
  explicit TfrmAbout(TComponent* Owner = nullptr);
  TMatrixImagePack* ipAbout;
  TImageEx* Image1;
  TStaffRoll* StaffRoll1;
  TLabel* lblVersion;
  TTimer* Timer1;

  // 1: about box and splash; 2: staff roll.
  int Mode() const { return FMode; }
  bool RollStarted() const { return FStarted; }
  // The credits mode, its timer running.
  void StartCredits();
  // Makes Owner's window the one the box stays above.
  void SetPopupOwner(TCustomForm* Value);
  void Timer1Timer();

 protected:
  void DoShow() override;
  void DoClose(TCloseAction& Action) override;

 private:
  void Darken();
  int FMode = 1;
  bool FStarted = false;
};

// The lines of the credits roll.
void GetCreditsText(TStrings& Lines);
