#pragma once
// The layout window's choosers of eight, here "位置揃え" (how the selected
// objects line up with each other); "位置合わせ" shares the frame. Each shows a sample of the choice and
// remembers the last clicked choice for the run, OK or not; the caller
// moves the objects.
#include <array>

#include "platform/vcl/forms.h"

class TGroupBox;
class TNotebook;
class TRadioButton;
class TShape;

struct TChoiceTexts {
  const char* Name;  // of the radio button
  const char* Page;  // of its sample page
  const AnsiString* Caption;
  const AnsiString* Hint;
};

class TfrmChoice : public TForm {
  VN_CLASS(TfrmChoice, TForm)
 public:
  // Remembered is the unit's variable the choice lives in.
  TfrmChoice(TComponent* Owner, int& Remembered);
  ~TfrmChoice() override;

  int Choice() const { return FChoice; }
  // Checks the remembered choice and shows its sample.
  void FormShow();
  void RadioClick(TRadioButton* Button);

  TGroupBox *gbChoice, *gbSample;
  std::array<TRadioButton*, 8> Radios{};
  TNotebook* nbSample = nullptr;

 protected:
  void Build(const AnsiString& Name, const AnsiString& Caption, int HelpContext, const AnsiString& GroupCaption,
             const AnsiString& GroupHint, const std::array<TChoiceTexts, 8>& Texts);
  void DoShow() override;
  // The sample of choice Index, drawn on its page.
  virtual void DrawSample(int Index, TWinControl* Page) = 0;
  virtual void OkClick() = 0;
  // A box of the samples on Page; Outline draws only a dotted frame (where
  // an object was).
  static TShape* Box(TWinControl* Page, int L, int T, int W, int H, TColor Color, bool Outline = false);
  int& FRemembered;
  int FChoice = 0;
};

class TfrmAlign : public TfrmChoice {
  VN_CLASS(TfrmAlign, TfrmChoice)
 public:
  explicit TfrmAlign(TComponent* Owner);

 protected:
  void DrawSample(int Index, TWinControl* Page) override;
  void OkClick() override;
};

// The draw-site operations' hook: "TfrmAlign" asks this dialog; false when
// cancelled or for another dialog.
bool AskAlignChoice(const AnsiString& Dialog, int& Choice);
