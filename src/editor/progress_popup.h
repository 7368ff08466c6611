#pragma once
// The progress popup of long profile runs: a figure walking along a bar,
// the percentage, a message and "中止" with a confirmation. While a run
// shows it (TProgressPopup) the other windows are disabled.
#include <functional>
#include <memory>

#include "platform/vcl/forms.h"

class TAnimateProgressBar;
class TLabel;
class TButton;
class TMatrixImagePack;

// (MulDiv(Position - Min, 1000, Max - Min) + 5) div 10; 0 for an empty range.
int ProgressPercent(int Position, int Min, int Max);

class TfrmProgress : public TForm {
  VN_CLASS(TfrmProgress, TForm)
 public:
  explicit TfrmProgress(TComponent* Owner = nullptr);
  ~TfrmProgress() override;

  void SetProgress(int Position, int Min, int Max);
  void SetMax(int Max);
  void SetPosition(int Position);
  using TForm::SetPosition;
  void ShowCancel(bool Visible);
  void SetMessage(const AnsiString& Text);
  const AnsiString& Confirmation() const { return FConfirmation; }
  void SetConfirmation(const AnsiString& Text) { FConfirmation = Text; }
  // Set once the user confirmed "中止".
  bool Cancelled() const { return FCancelled; }
  std::function<void(intptr_t Data)> OnCancel;
  intptr_t CancelData = 0;
  // "中止" pressed: asks the confirmation; OK cancels.
  void CancelClick();
  bool CloseQuery() override;

  TAnimateProgressBar* pbProgress;
  TLabel* lblPercent;
  TLabel* lblMessage;
  TButton* btnCancel;

 private:
  void Refresh();
  TMatrixImagePack* FPack;
  AnsiString FConfirmation;
  bool FCancelled = false;
};

// The popup for the length of one run, with the hourglass.
class TProgressPopup {
 public:
  TProgressPopup(TComponent* Owner, const AnsiString& Caption, const AnsiString& Message,
                 const AnsiString& Confirmation, bool CanCancel);
  ~TProgressPopup();
  TfrmProgress& Form() { return *FForm; }
  // Sets the bar and lets the windows handle what is waiting.
  void Step(int Done, int Total);
  bool Cancelled() const { return FForm->Cancelled(); }

 private:
  std::unique_ptr<TModalPopup> FPopup;
  TfrmProgress* FForm = nullptr;
};
