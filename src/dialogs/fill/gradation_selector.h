#pragma once
// The gradation panel on its own: the gradation page of the fill panel
// without the solid and picture pages and without the history, hosted by
// the background dialog.
#include <memory>

#include "dialogs/fill/gradation_page.h"
#include "platform/vcl/forms.h"

class TfrmGradationSelector : public TForm {
  VN_CLASS(TfrmGradationSelector, TForm)
 public:
  explicit TfrmGradationSelector(TComponent* Owner);
  ~TfrmGradationSelector() override;
  // Loads a copy of Spec, inward kinds shown outward with the colours reversed.
  void SetColorSpec(const TColorSpec* Spec);
  // The panel's own fill; the host assigns it into its target.
  TColorSpec* ColorSpec() const { return FSpec.get(); }
  // Once per change of the fill.
  TNotifyEvent OnChange;

  TPanel* pnlBase;
  TGradationPage* Gradation;

 private:
  std::unique_ptr<TColorSpec> FSpec;
};
