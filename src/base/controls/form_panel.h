#pragma once
// A panel that hosts a whole form without its frame: the main window hosts
// the sheet or layout window in one, and the property dialogs their pages.
// The hosted form's menu merges into the host form's, and with TrapHelp
// its help context is lent to the host form while it is shown.
#include "base/controls/control_base.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"

class TFormPanel : public TCustomPanel {
  VN_CLASS(TFormPanel, TCustomPanel)
 public:
  explicit TFormPanel(TComponent* Owner = nullptr);
  ~TFormPanel() override;
  TForm* Form() const { return FForm; }
  // Hosts Form; the form hosted before is hidden, taken out and closed.
  // Null only releases the hosted form.
  void SetForm(TForm* Value);
  bool TrapHelp() const { return FTrapHelp; }
  void SetTrapHelp(bool Value) { FTrapHelp = Value; }
  TControl* BaseControl() const { return FBaseControl; }
  void SetBaseControl(TControl* Value);
  TAlignOffset& AlignOffset() const { return *FAlignOffset; }
  void SetAlignOffset(const TAlignOffset& Value) { FAlignOffset->Assign(&Value); }
  void AdjustClientRect(TRect& Rect) override;

 protected:
  void AlignControls(TControl* Control, TRect& Rect) override;
  void Notification(TComponent* Component, TOperation Operation) override;

 private:
  TForm* FForm = nullptr;
  TControl* FBaseControl = nullptr;
  bool FTrapHelp = false;
  std::unique_ptr<TAlignOffset> FAlignOffset;
};
