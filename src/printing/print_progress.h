#pragma once
// "印刷中です。少しお待ちください．．．": the popup shown while a job prints,
// a picture above the job's progress. The user's close asks whether to stop;
// yes asks the job to stop after its current band, and the popup stays
// until its owner frees it when printing has ended.
#include <functional>

#include "platform/vcl/forms.h"

class TImage;
class TMatrixImagePack;
class TProgressBar;

class TfrmPrinting : public TForm {
  VN_CLASS(TfrmPrinting, TForm)
 public:
  explicit TfrmPrinting(TComponent* Owner = nullptr);

  TImage* Image1;
  TProgressBar* ProgressBar1;

  // What a confirmed stop calls (the main window's, which cancels the site).
  void SetOnCancel(std::function<void()> Value) { FOnCancel = std::move(Value); }
  // Asks "印刷を中断しますか？"; OK calls the cancel request. Never lets the
  // popup close.
  bool CloseQuery() override;

 protected:
  // A close that does happen (the program ending) drops the job.
  void DoClose(TCloseAction& Action) override;

 private:
  std::function<void()> FOnCancel;
  TMatrixImagePack* FPicture;
};
