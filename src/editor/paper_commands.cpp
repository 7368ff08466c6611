/*
 * Lets the user choose a paper and gives it to both sides of the open document. The document's
 * setters work on its current sheet, so the code switches that number to reach the other side and
 * puts it back afterwards. RunSelectPaperCommand runs the dialog on sheet 0 and hands the choice
 * to ApplyPaper, which fills both sheets and rebuilds the view. The command then returns to the
 * side that was shown.
 */
#include "editor/paper_commands.h"

#include "editor/data_module.h"
#include "editor/main_form.h"
#include "label/document.h"
#include "label/label_positions.h"
#include "paper/extra_paper_info.h"
#include "platform/vcl/buttons.h"
#include "printing/paper_select_dialog.h"

namespace {

// GetSidePaper may change the records it is given, so it gets copies and the caller's stay as they
// are. A missing record stays null.
template <class T>
std::unique_ptr<T> CopyOf(const T* Record) {
  if (!Record) return nullptr;
  auto copy = std::make_unique<T>();
  copy->Assign(Record);
  return copy;
}

// Does nothing when no window is hosted or it has no speed button of that name.
void PressSideButton(TfrmMain& Main, const char* Name) {
  THostedView* view = Main.HostedView();
  if (auto* button = view ? dynamic_cast<TSpeedButton*>(view->FindComponent(Name)) : nullptr) button->Click();
}

}  // namespace

void ApplyPaper(TfrmMain& Main, const TPaperInfo* Paper, const TExPaperInfo* ExPaperInfo,
                const TImagePaperInfo* ImagePaperInfo, const TExVardelInfo* ExVardelInfo, bool SeparatelyDesign) {
  TLabelData* doc = Main.LabelData();
  if (!doc || !Paper) return;
  const auto set = [doc, SeparatelyDesign](const TPaperInfo* P, const TExPaperInfo* Ex,
                                           const TImagePaperInfo* Image, const TExVardelInfo* Vardel) {
    doc->SetPaperInfo(P);
    doc->SetSeparatelyDesign(SeparatelyDesign);
    doc->SetExPaperInfo(Ex);
    doc->SetImagePaperInfo(Image);
    doc->SetExVardelInfo(Vardel);
  };
  set(Paper, ExPaperInfo, ImagePaperInfo, ExVardelInfo);
  const int current = doc->CurrentSheetNo();
  // Without a side paper in the database the other side takes the same paper.
  std::unique_ptr<TPaperInfo> side = vn::paper::ClonePaper(*Paper);
  std::unique_ptr<TExPaperInfo> sideEx = CopyOf(ExPaperInfo);
  std::unique_ptr<TImagePaperInfo> sideImage = CopyOf(ImagePaperInfo);
  std::unique_ptr<TExVardelInfo> sideVardel = CopyOf(ExVardelInfo);
  // The flag tells which side was current; what comes back is for the opposite one.
  GetSidePaper(side, sideEx, sideImage, sideVardel, Paper, current == 0);
  doc->SetCurrentSheetNo(current == 0 ? 1 : 0);
  // The side paper may be stored with another orientation; both sides must lie the same way.
  side->SetLandscape(Paper->Landscape());
  set(side.get(), sideEx.get(), sideImage.get(), sideVardel.get());
  // The sheet is restored before the printer action and the view read the document. The label goes
  // to 0, as the old number may not exist on the new paper.
  doc->SetCurrentSheetNo(current);
  doc->SetCurrentLabelNo(0);
  if (TAction* toPrinter = Main.FindAction("actPaperInfoToPrinter")) toPrinter->Execute();
  THostedView* view = Main.HostedView();
  if (view && !view->IsLayoutView())
    Main.ShowSheet();
  else
    Main.ShowLayout();
}

void RunSelectPaperCommand(TfrmMain& Main) {
  TLabelData* doc = Main.LabelData();
  if (!doc || !dataMain || !dataMain->Papers()) return;
  // Pending edits go into the document before the dialog reads it.
  Main.CommitLayout();
  int label = doc->CurrentLabelNo();
  const bool forced = doc->CurrentSheetNo() == 1;
  if (forced) doc->SetCurrentSheetNo(0);
  {
    TfrmPaperSelect dialog(&Main, *dataMain->Papers());
    dialog.SetLabelData(doc);
    if (dialog.ShowModal() == mrOk) {
      // These records are owned here and live until ApplyPaper has returned; each may be null.
      std::unique_ptr<TExPaperInfo> ex = dialog.GetSelectedExPaperInfo();
      std::unique_ptr<TImagePaperInfo> image = dialog.GetSelectedImagePaperInfo();
      std::unique_ptr<TExVardelInfo> vardel = dialog.GetSelectedExVardelInfo();
      ApplyPaper(Main, dialog.GetSelectedPaper(), ex.get(), image.get(), vardel.get(), dialog.SeparatelyDesign());
      // Matches the label ApplyPaper has set; after a cancel the old label is kept.
      label = 0;
    }
  }
  if (forced) doc->SetCurrentSheetNo(1);
  // The side shown is built again by switching to it from the other side.
  const int other = OtherSideLabelIndex(label, doc->GetPaperInfo(), *doc);
  // From the front, for example, the document is put on sheet 1 at the matching label, and
  // clicking btnFront brings it back to sheet 0. This happens after a cancel too.
  if (doc->CurrentSheetNo() != 0) {
    doc->SetCurrentSheetNo(0);
    doc->SetCurrentLabelNo(other);
    PressSideButton(Main, "btnReverse");
  } else {
    doc->SetCurrentSheetNo(1);
    doc->SetCurrentLabelNo(other);
    PressSideButton(Main, "btnFront");
  }
}
