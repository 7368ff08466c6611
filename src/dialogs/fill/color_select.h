#pragma once
// The modal fill dialog: one fill panel editing a fill in place. The
// target follows every edit at once; anything but OK puts it back as it
// was, and only the confirmed fill enters the history.
#include <memory>

#include "base/controls/form_panel.h"
#include "dialogs/fill/color_spec_panel.h"
#include "platform/vcl/buttons.h"

class TfrmColorSelect : public TForm {
  VN_CLASS(TfrmColorSelect, TForm)
 public:
  explicit TfrmColorSelect(TComponent* Owner);
  ~TfrmColorSelect() override;
  // The caller sets the caption and help context, then shows the dialog.
  void SetColorSpec(TColorSpec* Target);
  bool CloseQuery() override;

  TFormPanel* fpnlColor;
  TfrmColorSpec* Panel;
  TBitBtn* btnOK;
  TBitBtn* btnCancel;
  TBitBtn* btnHelp;

 private:
  TColorSpec* FTarget = nullptr;
  std::unique_ptr<TColorSpec> FSpare;
};
