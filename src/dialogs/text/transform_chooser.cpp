/*
 * Shows the transform patterns as a scrolling grid and returns the chosen one. Twenty-four fixed
 * paint boxes, four across and six down, act as a window on the larger pattern table: a box's tag
 * plus four times the scroll position is the cell it shows. StartIndex is read when the dialog is
 * shown, FSelection follows the clicks, and FResultIndex is set only by OK.
 */
#include "dialogs/text/transform_chooser.h"

#include "base/controls/image_pack_controls.h"
#include "graphics/skin_resources.h"

VN_PUBLISHED(TfrmTransform) {}

namespace {
constexpr int kCellW = 94, kCellH = 37, kGapX = 12, kGapY = 12, kLeft = 14, kTop = 14;
}

TMatrixImagePack* CreateTransformPatternPack(TComponent* Owner) {
  auto* pack = new TMatrixImagePack(Owner);
  pack->SetCountCol(4);
  pack->SetCountRow(16);
  pack->ImageLoader().SetResFile(vn::graphics::skin::ProgramResFile);
  pack->ImageLoader().SetResType("RT_BITMAP");
  pack->ImageLoader().SetResName(vn::graphics::skin::names::TransformPattern);
  try {
    // Called by hand because the pack is built in code; the VCL calls Loaded itself only for
    // components streamed from a form.
    pack->Loaded();
  } catch (const Exception&) {
    // Without the picture the cells stay blank; the presets still apply.
  }
  return pack;
}

TfrmTransform::TfrmTransform(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmTransform");
  SetCaption("変形パターンの選択"_sj);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  // With four columns and six rows this gives 4 * 94 + 3 * 12 = 412 by 6 * 37 + 5 * 12 = 282.
  const int gridW = kCols * kCellW + (kCols - 1) * kGapX,
            gridH = kVisibleRows * kCellH + (kVisibleRows - 1) * kGapY;
  SetClientSize(kLeft + gridW + 8 + 17 + 14, kTop + gridH + 14 + 26 + 12);
  FPictures = CreateTransformPatternPack(this);
  auto* back = new TPanel(this);
  back->SetName("pnlPatterns");
  back->SetBevelOuter(bvLowered);
  back->SetColor(clWhite);
  back->SetParent(this);
  back->SetBounds(kLeft - 8, kTop - 8, gridW + 16, gridH + 16);
  // Created before the paint boxes, so it lies beneath them: the frame shows around a box, and
  // clicks still reach the box.
  shpFocus = new TShape(this);
  shpFocus->SetName("shpFocus");
  shpFocus->Pen()->SetWidth(4);
  shpFocus->Pen()->SetColor(TColor(0xA86E3B));
  shpFocus->Brush()->SetStyle(bsClear);
  shpFocus->SetParent(back);
  shpFocus->SetBounds(0, 0, kCellW + 10, kCellH + 10);
  for (int t = 0; t < 24; ++t) {
    auto* p = new TPaintBox(this);
    p->SetName(AnsiString("imgPattern") + std::to_string(t + 1));
    p->SetTag(t);
    p->SetParent(back);
    // Box 5 is column 1, row 1, and so lands at 8 + 106 = 114, 8 + 49 = 57.
    p->SetBounds(8 + (t % kCols) * (kCellW + kGapX), 8 + (t / kCols) * (kCellH + kGapY), kCellW, kCellH);
    p->SetOnPaint([this, p](TObject*) {
      // Worked out at paint time, as sbRows is created only after this loop. Scrolled down two
      // rows, box 5 draws cell 13.
      const int cell = int(p->Tag()) + kCols * sbRows->Position();
      if (!FPictures->IsInvalidIndex(cell)) FPictures->StretchDraw(*p->Canvas(), p->ClientRect(), cell);
    });
    p->SetOnClick([this, t](TObject*) { ClickPanel(t); });
    p->SetOnDblClick([this, t](TObject*) {
      ClickPanel(t);
      // Goes through the button's handler, because that is where FResultIndex is stored; setting
      // the modal result alone would lose the choice.
      btnOK->Click();
    });
    FPanels[t] = p;
  }
  sbRows = new TScrollBar(this);
  sbRows->SetName("sbRows");
  sbRows->SetKind(sbVertical);
  // The position is the top row shown: 16 rows with six visible give 0 to 10.
  sbRows->SetParams(0, 0, kCells / kCols - kVisibleRows);
  sbRows->SetPageSize(kVisibleRows);
  sbRows->SetLargeChange(kVisibleRows);
  sbRows->SetParent(this);
  sbRows->SetBounds(kLeft + gridW + 10, kTop - 8, 17, gridH + 16);
  sbRows->SetOnChange([this](TObject*) { Scrolled(); });
  const int buttonsTop = kTop + gridH + 14;
  btnOK = new TButton(this);
  btnOK->SetName("btnOK");
  btnOK->SetCaption("OK");
  btnOK->SetDefault(true);
  btnOK->SetParent(this);
  btnOK->SetBounds(ClientWidth() - 2 * 88 - 14, buttonsTop, 84, 26);
  btnOK->SetOnClick([this](TObject*) {
    FResultIndex = FSelection;
    SetModalResult(mrOk);
  });
  auto* cancel = new TButton(this);
  cancel->SetName("btnCancel");
  cancel->SetCaption("キャンセル"_sj);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  cancel->SetParent(this);
  cancel->SetBounds(ClientWidth() - 88 - 10, buttonsTop, 84, 26);
}

void TfrmTransform::DoShow() {
  // Before the inherited call, so that the scroll position and the frame are ready when OnShow
  // runs.
  PrepareShow();
  TForm::DoShow();
}

void TfrmTransform::PrepareShow() {
  // The chosen row is the bottom one of the six shown.
  if (StartIndex > 23) sbRows->SetPosition(std::min(StartIndex / kCols - (kVisibleRows - 1), sbRows->Max()));
  FSelection = StartIndex < 0 || StartIndex >= kCells ? 0 : StartIndex;
  PlaceFrame();
}

void TfrmTransform::ClickPanel(int Tag) {
  // Tag is the box, not the cell: box 5 at position 4 selects cell 21.
  FSelection = Tag + kCols * sbRows->Position();
  PlaceFrame();
}

void TfrmTransform::Scrolled() {
  // The boxes stay where they are and are repainted with other cells, so the frame has to be moved
  // separately.
  for (TPaintBox* p : FPanels) p->Invalidate();
  PlaceFrame();
}

void TfrmTransform::PlaceFrame() {
  const int tag = FSelection - kCols * sbRows->Position();
  // Cell 21 at position 6 gives -3: it is scrolled out of view, so only the frame is hidden and
  // the selection stays.
  if (tag < 0 || tag >= 24) {
    shpFocus->SetVisible(false);
    return;
  }
  const TPaintBox* p = FPanels[tag];
  shpFocus->SetBounds(p->Left() - 5, p->Top() - 5, kCellW + 10, kCellH + 10);
  shpFocus->SetVisible(true);
}
