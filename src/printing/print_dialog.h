#pragma once
// "ラベルシートの印刷": which positions of the sheet print, the displayed
// profile or a merge of a range of profiles, frames, cut lines, paper images
// and a position offset, with the sheets a merge needs. The choices live for
// the whole run (PrintPaperChoices) and become the job's TPrintSpec.
#include <functional>
#include <vector>

#include "platform/vcl/forms.h"

class TButton;
class TCheckBox;
class TLabel;
class TLabelData;
class TNotebook;
class TPaperInfo;
class TPaperSite;
class TPrintSpec;
class TProfileDB2;
class TRadioButton;
class TSpeedButton;
class TSpinEditControl;

// The dialog's choices as last confirmed; the start values are those of a
// first opening.
struct TPrintPaperChoices {
  int PageCount = 1;
  bool Frame = false;
  bool CutLineOn = false;
  uint8_t CutLineKind = 0;  // 1 dashed, 2 corner marks, 3 crosses
  bool PaperImages = false;
  int TopOffset = 0, LeftOffset = 0;  // 0.1 mm
  bool SelectedLabels = false;
  std::vector<bool> Flags;  // front-side positions
  bool FixedProfile = true;
  bool PerSheet = true;
  int SheetsPerProfile = 1, LabelsPerProfile = 1;
  bool CountPrintedOnly = false;
  int ProfileStart = 1, ProfileEnd = 1;
  bool SelectedProfilesOnly = false;
  // The flags as the positions of the side printed last (front or back).
  std::vector<bool> SideFlags;
};
TPrintPaperChoices& PrintPaperChoices();
// The last confirmed choices into Spec.
void FillPrintSpec(TPrintSpec& Spec);

// The sheets a merge needs: a profiles (0 below 1) times the sheets per
// profile, or the labels they take over n positions (the checked ones when
// only they count); 0 while no position counts.
int NeededSheets(bool PerSheet, int Profiles, int SheetsPerProfile, int LabelsPerProfile, int Positions);

class TfrmPrintPaper : public TForm {
  VN_CLASS(TfrmPrintPaper, TForm)
 public:
  // The document printed (its sides map the positions) and the profiles merged.
  TfrmPrintPaper(TComponent* Owner, TLabelData* LabelData, TProfileDB2* Profiles);

  TRadioButton *rbAllLabel, *rbSelLabel;
  TPaperSite* PaperSite1;
  TCheckBox *cbFrame, *cbCutLine, *cbPaperImage;
  TSpeedButton *btnDot, *btnTonboOutLine, *btnTonboCross;
  TSpinEditControl *spnTopMargin, *spnLeftMargin;
  TRadioButton *rbProfileFix, *rbProfileInsertion;
  TNotebook* Notebook1;
  TSpinEditControl* spnCount;
  TRadioButton *rbNextSheet, *rbNextLabel;
  TSpinEditControl *spnSheetCount, *spnLabelCount;
  TLabel *lblSheetCount, *lblLabelCount, *lblRecords;
  TCheckBox* cbPrintSeq;
  TSpinEditControl *spnPrtProfileStart, *spnPrtProfileEnd;
  TCheckBox* cbOnlySelect;
  TLabel *lblNeedCount, *lblProfileCount;
  TButton *btnStart, *btnCancel, *btnSetup, *btnPreview;

  void SetFrontSide(bool Value);
  void SetPaper(TPaperInfo* Paper);
  // The choices into the controls (each activation).
  void ShowChoices();
  int NeededSheetCount() const;
  // The checks and, with Prompt, the question to load the paper; then the
  // choices are kept. False leaves the dialog open.
  bool Confirm(bool Prompt);

  // btnSetup: the main window's printer setup.
  std::function<void()> OnSetup;
  // btnPreview, after a confirm without the paper question: true when the
  // preview ended with its print command.
  std::function<bool()> OnPreview;

 protected:
  void Activate() override;

 private:
  void BuildControls();
  void UpdateEnabling();
  void UpdateNeedCount();
  void CountSelectedProfiles();
  int MapPosition(int Displayed) const;
  void StoreFaceFlags();
  void CheckFacesFromFlags();
  void StartClick();
  void PreviewClick();

  TLabelData* FLabelData;
  TProfileDB2* FProfiles;
  TPaperInfo* FPaper = nullptr;
  bool FFrontSide = true;
  int FProfileCount = 0;
  int FSelectedProfiles = -1;  // -1: not counted yet
  std::vector<bool> FFlags;    // front-side positions, while the dialog is open
};
