#pragma once
// The print-only viewer's window: the sheets of a document made for
// printing elsewhere (its labels are pictures), shown side by side with
// their faces, and printed through the print dialog without merging.
#include <memory>

#include "platform/vcl/forms.h"

class TButton;
class TLabelData;
class TPaperSite;
class TPanel;
class TTabControl;

class TfrmPrintOnly : public TForm {
  VN_CLASS(TfrmPrintOnly, TForm)
 public:
  explicit TfrmPrintOnly(TComponent* Owner = nullptr);
  ~TfrmPrintOnly() override;

  TTabControl* tabSheets;
  TPanel* pnlSheet;
  TPaperSite* PaperSite1 = nullptr;
  TButton* btnPrint;
  TButton* btnClose;

  // Opens a copy of the file; the file itself is only read.
  void LoadDocument(const AnsiString& FileName);
  TLabelData* LabelData() const { return FLabelData.get(); }
  // Shows sheet Index of the document.
  void ShowSheet(int Index);
  // The print dialog for the sheet shown, then the job; false when cancelled.
  bool PrintSheet();

 private:
  void FillSheet();
  std::unique_ptr<TLabelData> FLabelData;
};
