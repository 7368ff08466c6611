#pragma once
// "グリッド設定": the document's grid (pitch, snapping, shown as dots or lines).
#include "platform/vcl/forms.h"

class TCheckBox;
class TExSpinEdit;
class TGrid;
class TLabel;
class TRadioGroup;
class TfrmLayout;

class TfrmGrid : public TForm {
  VN_CLASS(TfrmGrid, TForm)
 public:
  explicit TfrmGrid(TComponent* Owner);
  ~TfrmGrid() override;

  void SetGrid(const TGrid& Grid);
  // A pitch the user left alone goes back as it was, also one outside the
  // edit's range.
  void GetGrid(TGrid& Grid) const;
  void chkVisibleClick();

  TLabel *lblSize, *lblSizeUnit;
  TExSpinEdit* esSize;
  TCheckBox *chkEnabled, *chkVisible;
  TRadioGroup* rgShape;

 private:
  int FSize = 0, FShownSize = 0;
};

// The layout window's grid command: edits its document's grid; true on OK.
bool EditLayoutGrid(TfrmLayout& Form);
// Puts the grid, align and location dialogs into the layout windows' hooks
// and the draw-site operations' choice hook.
void InstallLayoutDialogs();
