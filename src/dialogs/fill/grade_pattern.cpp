/*
 * Shows the table of sample colour patterns as a grid of thumbnails and hands back the colours of
 * the chosen one. Each table line is parsed by ParseGradePattern, both for painting a thumbnail
 * and on confirming. Selecting a cell sets FSelected, which enables OK; Confirm then fills FResult
 * and closes the dialog, and RunGradePatternDialog copies the result out. Resizing the form or
 * choosing another thumbnail size goes through Relayout, which recomputes the grid.
 */
#include "dialogs/fill/grade_pattern.h"

#include "base/controls/form_setup.h"
#include "platform/gdi/colors.h"

namespace {

constexpr int kSizes[4] = {50, 100, 150, 200};
constexpr int kCellPad = 6;

}  // namespace

// Accepts 2 to 7 colours separated by commas, with spaces around them ignored. One unreadable item
// rejects the whole line, and Colors is written only on success.
bool ParseGradePattern(const AnsiString& Line, TColorArray& Colors) {
  TColorArray out;
  size_t start = 0;
  // The test includes the end of the line, so a trailing comma yields one more, empty item instead
  // of being dropped.
  while (start <= Line.size()) {
    size_t end = Line.find(',', start);
    if (end == AnsiString::npos) end = Line.size();
    AnsiString item = Line.substr(start, end - start);
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    try {
      out.push_back(StringToColor(item));
    } catch (const std::exception&) {
      return false;
    }
    if (out.size() > 7) return false;
    start = end + 1;
  }
  if (out.size() < 2) return false;
  Colors = std::move(out);
  return true;
}

VN_PUBLISHED(TfrmGradePattern2001) {}

TfrmGradePattern2001::TfrmGradePattern2001(TComponent* Owner)
    : TForm(Owner), FSpec(std::make_unique<TColorSpec>()) {
  SetName("frmGradePattern2001");
  SetCaption("グラデーションのカラーパターン"_sj);
  SetBorderStyle(bsSizeable);
  SetHelpContext(5046);
  SetClientSize(560, 430);
  Constraints()->SetMinWidth(360);
  Constraints()->SetMinHeight(300);

  frmpnlBrowser = new TPanel(this);
  frmpnlBrowser->SetName("frmpnlBrowser");
  frmpnlBrowser->SetParent(this);
  frmpnlBrowser->SetCaption("");
  frmpnlBrowser->SetBevelOuter(bvLowered);
  Browser = new TDrawGrid(this);
  Browser->SetName("Browser");
  Browser->SetParent(frmpnlBrowser);
  Browser->SetAlign(alClient);
  Browser->SetFixedCols(0);
  Browser->SetFixedRows(0);
  Browser->SetGridLineWidth(0);
  Browser->SetOptions({});
  Browser->SetOnDrawCell([this](TObject*, int Col, int Row, const TRect& R, TGridDrawState) {
    // Cells are numbered row by row: with 4 columns, row 2 and column 1 give pattern 9. The last
    // row can have cells past the end of the table, which get a background but no picture and
    // cannot be selected.
    const int i = Row * Browser->ColCount() + Col;
    TCanvas& c = *Browser->Canvas();
    c.Brush().SetColor(i == FSelected ? clHighlight : clWindow);
    c.FillRect(R);
    if (i >= GradePatternTable().Count()) return;
    TBitmap b;
    PaintPattern(i, b);
    c.Draw(R.Left + kCellPad, R.Top + kCellPad, &b);
  });
  Browser->SetOnSelectCell([this](TObject*, int Col, int Row, bool& Can) {
    const int i = Row * Browser->ColCount() + Col;
    Can = i < GradePatternTable().Count();
    if (Can) SetSelected(i);
  });
  Browser->SetOnResize([this](TObject*) { Relayout(); });
  Browser->SetOnDblClick([this](TObject*) {
    if (FSelected >= 0) Confirm();
  });

  rgSize = new TRadioGroup(this);
  rgSize->SetName("rgSize");
  rgSize->SetParent(this);
  rgSize->SetCaption("サイズ"_sj);
  for (int s : kSizes) rgSize->Items()->Add(std::to_string(s) + "x" + std::to_string(s));
  rgSize->SetItemIndex(1);
  rgSize->SetOnClick([this](TObject*) {
    if (rgSize->ItemIndex() >= 0) SetThumbnailSize(kSizes[rgSize->ItemIndex()]);
  });

  btnOK = new TBitBtn(this);
  btnOK->SetName("btnOK");
  btnOK->SetParent(this);
  btnOK->SetKind(bkOK);
  // The button must not close the dialog by itself; Confirm does so once the selected pattern has
  // been parsed.
  btnOK->SetModalResult(mrNone);
  btnOK->SetEnabled(false);
  btnOK->SetOnClick([this](TObject*) { Confirm(); });
  btnCancel = new TBitBtn(this);
  btnCancel->SetName("btnCancel");
  btnCancel->SetParent(this);
  btnCancel->SetKind(bkCancel);
  btnCancel->SetCaption("キャンセル"_sj);
  btnHelp = new TBitBtn(this);
  btnHelp->SetName("btnHelp");
  btnHelp->SetParent(this);
  btnHelp->SetKind(bkHelp);
  btnHelp->SetCaption("ヘルプ"_sj);
  InitializeForm(this);
  Relayout();
  // Matches the radio item preselected above, kSizes[1].
  SetThumbnailSize(100);
}

TfrmGradePattern2001::~TfrmGradePattern2001() = default;

void TfrmGradePattern2001::Relayout() {
  if (!btnHelp) return;  // resized while being built
  const int w = ClientWidth(), h = ClientHeight();
  const int side = 120;
  frmpnlBrowser->SetBounds(8, 8, std::max(40, w - side - 24), std::max(40, h - 16));
  const int x = w - side - 8;
  rgSize->SetBounds(x, 8, side, 120);
  btnOK->SetBounds(x, h - 104, side, 28);
  btnCancel->SetBounds(x, h - 70, side, 28);
  btnHelp->SetBounds(x, h - 36, side, 28);
  if (Browser->ClientWidth() > 0) {
    // A thumbnail of 100 needs a cell of 112 with its padding. A grid 430 wide then holds 3
    // columns, and 20 patterns take (20 + 2) / 3 = 7 rows, rounded up. Both counts stay at least
    // 1, even for an empty table or a very narrow grid.
    const int cell = FThumb + 2 * kCellPad;
    const int cols = std::max(1, Browser->ClientWidth() / cell);
    const int n = GradePatternTable().Count();
    Browser->SetDefaultColWidth(cell);
    Browser->SetDefaultRowHeight(cell);
    Browser->SetColCount(cols);
    for (int c = 0; c < cols; ++c) Browser->SetColWidths(c, cell);
    Browser->SetRowCount(std::max(1, (n + cols - 1) / cols));
    Browser->SetLeftCol(0);
    Browser->Invalidate();
  }
}

void TfrmGradePattern2001::Resize() {
  TForm::Resize();
  Relayout();
}

void TfrmGradePattern2001::SetThumbnailSize(int Value) {
  FThumb = Value;
  Relayout();
}

void TfrmGradePattern2001::SetSelected(int Index) {
  // An index outside the table becomes -1, meaning no selection, and that also disables OK.
  FSelected = Index >= 0 && Index < GradePatternTable().Count() ? Index : -1;
  btnOK->SetEnabled(FSelected >= 0);
  Browser->Invalidate();
}

void TfrmGradePattern2001::PaintPattern(int Index, TBitmap& Bitmap) {
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(FThumb, FThumb);
  TColorArray colors;
  // A line that does not parse leaves the thumbnail without a gradation; the bitmap already has
  // its size, so the caller can still draw it.
  if (!ParseGradePattern(GradePatternTable()[Index], colors)) return;
  TColorSpec sample;
  // The sample starts from the dialog's own fill, so thumbnails show the patterns with its kind
  // and angle; only the colours are replaced.
  sample.Assign(FSpec.get());
  sample.SetKind(cskGradation);
  sample.SetGradColNum(int(colors.size()));
  for (size_t j = 0; j < colors.size(); ++j) sample.SetGradColor(int(j), colors[j]);
  sample.Paint(Bitmap.Canvas(), Rect(0, 0, FThumb, FThumb));
}

void TfrmGradePattern2001::Confirm() {
  // With no selection or an unreadable line, the modal result is not set and the dialog stays
  // open.
  if (FSelected < 0 || !ParseGradePattern(GradePatternTable()[FSelected], FResult)) return;
  SetModalResult(TModalResult(1));
}

bool RunGradePatternDialog(TComponent* Owner, const TColorSpec& Spec, TColorArray& Colors) {
  TfrmGradePattern2001 dialog(Owner);
  dialog.SetColorSpec(&Spec);
  // Confirm sets 1 as the modal result. With any other result Colors is left untouched.
  if (dialog.ShowModal() != 1) return false;
  Colors = dialog.Result();
  return true;
}
