#include "label/label_positions.h"

#include "label/document.h"

namespace {

// The current sheet lies as its paper in memory does, the others as stored.
bool SheetLandscape(TLabelData& Doc, int SheetNo) {
  if (SheetNo == Doc.CurrentSheetNo() && Doc.GetPaperInfo()) return Doc.GetPaperInfo()->Landscape();
  return Doc.IsSheetLandscape(SheetNo);
}

}  // namespace

int OtherSideLabelIndex(int Index, const TPaperInfo* PaperInfo, TLabelData& LabelData) {
  auto* matrix = dynamic_cast<const TMatrixPaperInfo*>(PaperInfo);
  if (!matrix || Index < 0 || Index >= matrix->GetFaceCount()) return Index;
  const int cx = matrix->FaceCountX(), cy = matrix->FaceCountY();
  const int row = Index / cx, col = Index % cx;
  const bool sameLie = LabelData.GetSheetCount() < 2 ||
                       SheetLandscape(LabelData, 0) == SheetLandscape(LabelData, 1);
  const bool portrait = !PaperInfo->Landscape();
  // Turning the sheet over mirrors its columns as it lies before the printer;
  // on a landscape paper those are the rows of its numbering.
  bool mirrorColumns = portrait;
  if (!sameLie && LabelData.CurrentSheetNo() == 0) mirrorColumns = !portrait;
  return mirrorColumns ? row * cx + cx - 1 - col : (cy - 1 - row) * cx + col;
}

int PaperImageIndex(int LabelNo, const TLabelData&) { return LabelNo; }
