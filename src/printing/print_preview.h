#pragma once
// "印刷プレビュー": page by page, what the print dialog's choices will print:
// the printer's paper with the faces moved by the print offset, each face
// filled (one per idle pass) with the objects the print site prints there,
// and the frames and cut marks. Its print command closes it with OK.
#include <memory>

#include "printing/paper_view.h"
#include "printing/print_site.h"
#include "platform/vcl/forms.h"

class TAction;
class TApplicationEvents;
class TButton;
class TComboBox;
class TScrollBox;
class TStatusBar;

// A preview face: paints the objects it owns (shifted by the print offset,
// as printing draws them), and no outline.
class TLOPreviewFace : public TLOFace {
  VN_CLASS(TLOPreviewFace, TLOFace)
 public:
  explicit TLOPreviewFace(TComponent* AOwner = nullptr);
  ~TLOPreviewFace() override;
  // Topmost first; owned.
  TDOList& Objects() { return FObjects; }
  TPoint Offset() const { return FOffset; }
  void SetOffset(TPoint Value) { FOffset = Value; }
  // Whether the preview has asked for this face's objects yet.
  bool Visited = false;

  void DrawOutline(TCanvas*) override {}

 protected:
  void Paint() override;

 private:
  TDOList FObjects;
  TPoint FOffset{0, 0};
};

class TfrmPrintPreview : public TForm {
  VN_CLASS(TfrmPrintPreview, TForm)
 public:
  // The document and the profile request of the main window; what prints
  // comes from the print dialog's last confirmed choices.
  TfrmPrintPreview(TComponent* Owner, TLabelData* LabelData, TFillProfileEvent FillProfile);
  ~TfrmPrintPreview() override;

  // Null until made: a resize can come while the form is built.
  TAction *actPrev = nullptr, *actNext = nullptr, *actPrint = nullptr, *actClose = nullptr;
  TButton *btnPrev = nullptr, *btnNext = nullptr, *btnPrint = nullptr, *btnClose = nullptr;
  TComboBox* cmbScale = nullptr;
  TScrollBox* pnlPreview = nullptr;
  TPaperSite* PaperSite1 = nullptr;
  TStatusBar* StatusBar1 = nullptr;

  void SetPaper(TPaperInfo* Paper);
  TPaperInfo* PreviewPaper() const { return FPreviewPaper.get(); }
  const TPrintSpec& Spec() const { return FSpec; }
  int PageIndex() const { return FPageIndex; }
  void ShowPage(int Index);
  // One idle pass: fills the next face; false when every face has been asked.
  bool FillNextFace();
  void ApplyScale();

 protected:
  void Resize() override;

 private:
  void PaintAfter();
  void UpdateActions();


  TPrintSpec FSpec;
  std::unique_ptr<TPrintPreviewSite> FSite;
  std::unique_ptr<TPaperInfo> FPreviewPaper;
  int FIdle = 0;
  int FPageIndex = 0;
};
