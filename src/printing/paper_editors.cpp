/*
 * Lets the user describe a label sheet, either as a regular grid or as freely placed labels,
 * inside one dialog that hosts both editors. Each editor works on its own copy of the paper: the
 * grid editor writes every valid field straight into its copy, while the free editor keeps its
 * labels as objects on the preview until CollectFaces writes them back. Field handlers stand still
 * while FHold is above zero, which is how code fills controls without triggering edits. The dialog
 * expects SetAdvancedMode before LoadPaper, and on OK it collects, validates and then stamps the
 * final name on the extra records.
 */
#include "printing/paper_editors.h"

#include <algorithm>

#include "base/app_frame.h"
#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/spin_edit.h"
#include "layout/site/ghosts.h"
#include "layout/site/undo.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/input.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"
#include "printing/paper_dialog_parts.h"
#include "printing/paper_ex_info_dialog.h"
#include "printing/paper_view.h"

namespace {

using vn::printing::MakeControl;
using vn::printing::ShowHintOf;


// Two fields a row: a label, the field and its unit each.
constexpr int kRow = 32, kLabelA = 8, kFieldA = 138, kLabelB = 262, kFieldB = 392, kFieldW = 80;
// The editor is 524 + 248 + 8 = 780 wide; the dialog takes its own width from this, so moving the
// preview also moves the dialog's buttons.
constexpr int kPreviewX = 524, kPreviewSize = 248, kEditorW = kPreviewX + kPreviewSize + 8, kEditorH = 332;

// The purpose ID that both editors give their labels and look up for the list of shapes on offer.
const char* const kVardel = "Vardel";

// A face on the free editor's preview; with "マウス移動禁止" a press moves nothing.
class TEditorFace : public TLOFace {
 public:
  // Takes the address of the form's check box pointer, not the state of the box, so a face reads
  // the setting afresh on each press and faces already on the preview follow a later change.
  TEditorFace(TComponent* Owner, const TCheckBox* const* DontMove) : TLOFace(Owner), FDontMove(DontMove) {}

 protected:
  // The base class handles the press first; only then are the ghosts cancelled, so the order
  // matters: cancelling earlier would leave alone the ghosts that the press itself starts.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TLOFace::MouseDown(Button, Shift, X, Y);
    if (*FDontMove && (*FDontMove)->Checked()) GhostList()->CancelGhosts();
  }

 private:
  const TCheckBox* const* FDontMove;
};

}  // namespace

// --- what both editors share ---------------------------------------------------

VN_PUBLISHED(TPaperEditor) {}

// Borderless because the editor is shown inside the dialog's form panel and not as a window of its
// own.
TPaperEditor::TPaperEditor(TComponent* Owner, TPaperForms Forms) : TForm(Owner), FForms(std::move(Forms)) {
  SetBorderStyle(bsNone);
  SetClientSize(kEditorW, kEditorH);
}

// LoadPaper reads FAdvanced to decide whether a read-only mark survives, so the mode has to be set
// before a paper is loaded.
void TPaperEditor::SetAdvancedMode(bool Value) {
  FAdvanced = Value;
  cbReadOnly->SetVisible(Value);
}

// The caption is also the key by which SelectShape and ChosenShape find a shape, so captions must
// differ from one another. Numbers 0 to 3 use the names below; 4, for example, reads entry 4 of
// the face model's list, and a number past its end gives an empty string.
AnsiString TPaperEditor::ShapeCaption(int Shape) {
  static const AnsiString names[] = {"角ラベル"_sj, "CDラベル"_sj, "丸ラベル"_sj, "角丸ラベル"_sj};
  if (Shape >= 0 && Shape < 4) return names[Shape];
  // The card-sized CD shapes keep the names of the face model.
  TStringList all;
  all.SetCommaText(TFaceInfo::GetShapeCaptions());
  return Shape < all.Count() ? all[Shape] : AnsiString();
}

// Builds a label, a spin field and a unit label as one group. Name must start with a two-letter
// prefix, which is cut off for the labels: "esFaceWidth" gives "lblFaceWidth" and
// "lblUnitFaceWidth". The constructors later find the first label by that name to set its caption.
// The step equals Ratio, so counts, which pass 1, move by one.
TExSpinEdit* TPaperEditor::Spin(TWinControl* Parent, const char* Name, int X, int Y, int Min, int Max, int Ratio,
                                const AnsiString& Unit) {
  auto* label = MakeControl<TLabel>(Parent, this, (AnsiString("lbl") + (Name + 2)).c_str(), "", X, Y + 4, 128, 18);
  auto* s = MakeControl<TExSpinEdit>(Parent, this, Name, "", X + 130, Y, kFieldW, 26);
  s->SetMinValue(Min);
  s->SetMaxValue(Max);
  s->SetValueRatio(Ratio);
  s->SetIncrement(Ratio);
  s->SetDisplayFormat("%g");
  // Lets the accelerator key in the label's caption move the focus to the field.
  label->SetFocusControl(s);
  MakeControl<TLabel>(Parent, this, (AnsiString("lblUnit") + (Name + 2)).c_str(), Unit, X + 130 + kFieldW + 4,
                      Y + 4, 30, 18);
  return s;
}

void TPaperEditor::BuildCommon(int FaceTop) {
  MakeControl<TLabel>(this, this, "lblPaperName", "用紙名(&N)"_sj, kLabelA, 12, 128, 18);
  edtPaperName = MakeControl<TEdit>(this, this, "edtPaperName", "", kFieldA, 8, 374, 26);
  MakeControl<TLabel>(this, this, "lblMaker", "用紙メーカー(&M)"_sj, kLabelA, 12 + kRow, 128, 18);
  cmbMaker = MakeControl<TComboBox>(this, this, "cmbMaker", "", kFieldA, 8 + kRow, 374, 26);
  cmbMaker->SetStyle(csDropDown);
  MakeControl<TLabel>(this, this, "lblPaper", "台紙(&P)"_sj, kLabelA, 12 + 2 * kRow, 128, 18);
  cmbPaper = MakeControl<TComboBox>(this, this, "cmbPaper", "", kFieldA, 8 + 2 * kRow, 374, 26);
  cmbPaper->SetStyle(csDropDownList);
  cmbPaper->SetDropDownCount(16);
  ShowHintOf(cmbPaper, "ﾗﾍﾞﾙｼｰﾄの台紙のｻｲｽﾞを指定します"_sj);
  esPaperWidth = Spin(this, "esPaperWidth", kLabelA, 8 + 3 * kRow, 500, 10000);
  esPaperHeight = Spin(this, "esPaperHeight", kLabelB, 8 + 3 * kRow, 500, 10000);
  (void)FaceTop;
  // Stays hidden, yet both editors attach a handler to it and set its row, so it must exist before
  // their constructors go on.
  cmbFacePurpose = MakeControl<TComboBox>(this, this, "cmbFacePurpose", "", 0, 0, 100, 26);
  cmbFacePurpose->SetStyle(csDropDownList);
  cmbFacePurpose->SetVisible(false);
  ShowHintOf(cmbFacePurpose, "ﾗﾍﾞﾙ面の用途はﾃﾝﾌﾟﾚｰﾄ呼出しに関係します"_sj);
  cbReadOnly = MakeControl<TCheckBox>(this, this, "cbReadOnly", "ReadOnly", kLabelA, kEditorH - 30, 200, 22);
  cbReadOnly->SetVisible(false);

  pnlPreview = MakeControl<TPanel>(this, this, "pnlPreview", "", kPreviewX, 8, kPreviewSize, kPreviewSize);
  pnlPreview->SetBevelOuter(bvLowered);
  pnlPreview->SetColor(clWindow);
  DrawSite1 = new TDrawSite(this);
  DrawSite1->SetName("DrawSite1");
  DrawSite1->SetParent(pnlPreview);
  DrawSite1->SetLogSize(240, 240);
  // At 254 units to the inch one logical unit is a tenth of a millimetre, the unit in which the
  // paper's width and height are handed to the site.
  DrawSite1->Scaler()->SetUnitDPI(254);

  edtPaperName->SetOnChange([this](TObject*) {
    if (!FHold) GetPaper()->SetPaperName(edtPaperName->Text());
  });
  cbReadOnly->SetOnClick([this](TObject*) {
    if (!FHold) GetPaper()->SetReadOnly(cbReadOnly->Checked());
  });
  for (TExSpinEdit* e : {esPaperWidth, esPaperHeight})
    e->SetOnChange([this, e](TObject*) {
      // A half-typed or out-of-range entry leaves the paper at its last valid size instead of
      // drawing a wrong one.
      if (FHold || IsSpinEditValueInvalid(e)) return;
      if (e == esPaperWidth)
        GetPaper()->SetWidth(e->Value());
      else
        GetPaper()->SetHeight(e->Value());
      PaperSizeChanged();
      LayoutPreview();
    });
  cmbPaper->SetOnChange([this](TObject*) { PaperFormChosen(); });
}

// Fills the shared controls from the editor's copy. Row i of the paper box is form i of FForms,
// with one extra row at the end for any other size; PaperFormChosen and UpdatePaperChoice depend
// on that layout. The original name is kept so that Validate can tell an unchanged name from a
// clash.
void TPaperEditor::LoadCommon(TPaperInfo& Copy, TPapersV2* Papers, bool IsNew) {
  FPapers = Papers;
  FIsNew = IsNew;
  FOriginalName = Copy.PaperName();
  TStringList names;
  if (FPapers) FPapers->PurposeList().GetDisplayNames(names);
  cmbFacePurpose->Items()->Assign(names);
  cmbPaper->Items()->Clear();
  for (int i = 0; i < FForms.Count(); ++i) cmbPaper->Items()->Add(FForms.Items(i).Name);
  cmbPaper->Items()->Add("その他"_sj);
  // A counter rather than a flag, so held sections may nest. Without it, setting the width would
  // run the change handler and lay out the preview while the other fields still show the previous
  // paper.
  ++FHold;
  edtPaperName->SetText(Copy.PaperName());
  esPaperWidth->SetValue(Copy.Width());
  esPaperHeight->SetValue(Copy.Height());
  cbReadOnly->SetChecked(Copy.ReadOnly());
  --FHold;
}

// Rebuilds the shape box for a purpose. Rows are filtered by the purpose's mask, so a row number
// is not a shape number and must go through ChosenShape. Clearing also drops the selection, which
// is why callers follow with SelectShape.
void TPaperEditor::FillShapes(const AnsiString& PurposeID) {
  cmbFaceShape->Items()->Clear();
  TFaceShapes mask;
  if (FPapers) {
    const TPurposeList& list = FPapers->PurposeList();
    if (const int at = list.IndexOfID(PurposeID); at >= 0) mask = list.GetItem(at)->ShapeMask();
  }
  // Without the purpose, or with an empty mask, every plain shape is offered.
  if (mask.Empty()) {
    for (int s = fsRect; s <= fsRoundRect; ++s) cmbFaceShape->Items()->Add(ShapeCaption(s));
    return;
  }
  for (int s = fsRect; s <= fsBarrelCD; ++s)
    if (mask.Contains(static_cast<TFaceShape>(s))) cmbFaceShape->Items()->Add(ShapeCaption(s));
}

// A shape that the current list does not offer falls back to the first row, so what is shown may
// differ from what was asked for.
void TPaperEditor::SelectShape(TFaceShape Shape) {
  const int at = cmbFaceShape->Items()->IndexOf(ShapeCaption(Shape));
  cmbFaceShape->SetItemIndex(at >= 0 ? at : 0);
}

// Translates the selected caption back into a shape by trying each one in turn. With nothing
// selected, or a caption that matches none, the answer is a rectangle.
TFaceShape TPaperEditor::ChosenShape() const {
  const int at = cmbFaceShape->ItemIndex();
  if (at < 0) return fsRect;
  const AnsiString caption = cmbFaceShape->Items()->Strings(at);
  for (int s = fsRect; s <= fsBarrelCD; ++s)
    if (ShapeCaption(s) == caption) return static_cast<TFaceShape>(s);
  return fsRect;
}

// Brings the paper box in line with the paper's size. With KeepCurrent a selected form of the
// right size stays, which matters when two forms share one size and the search by size would
// settle on the other. A size that matches no form selects the last row.
void TPaperEditor::UpdatePaperChoice(bool KeepCurrent) {
  const TPaperInfo* p = const_cast<TPaperEditor*>(this)->GetPaper();
  const int current = cmbPaper->ItemIndex();
  if (KeepCurrent && current >= 0 && current < FForms.Count() && FForms.Items(current).Width == p->Width() &&
      FForms.Items(current).Height == p->Height())
    return;
  const int at = FForms.IndexOfSize(p->Width(), p->Height());
  ++FHold;
  cmbPaper->SetItemIndex(at >= 0 ? at : cmbPaper->Items()->Count() - 1);
  --FHold;
}

// Applies the chosen form's size to the fields and the paper in one go. The hold keeps the two
// field handlers out, as they would otherwise lay out the preview with the new width and the old
// height.
void TPaperEditor::PaperFormChosen() {
  if (FHold) return;
  const int at = cmbPaper->ItemIndex();
  // "その他" keeps the typed size.
  if (at < 0 || at >= FForms.Count()) return;
  TPaperInfo* p = GetPaper();
  ++FHold;
  esPaperWidth->SetValue(FForms.Items(at).Width);
  esPaperHeight->SetValue(FForms.Items(at).Height);
  p->SetWidth(esPaperWidth->Value());
  p->SetHeight(esPaperHeight->Value());
  --FHold;
  PaperSizeChanged();
  LayoutPreview();
}

// Fits the site into the panel and centres it. The order counts: the logical size decides the
// fitting scale, and the site's width and height are read only after UpdateLayout. In a room that
// starts at 2 and is 244 wide, a site 172 wide is placed at 2 + 72 / 2 = 38. The scale never drops
// below 1.
void TPaperEditor::LayoutPreview() {
  const TPaperInfo* p = GetPaper();
  DrawSite1->SetLogSize(p->Width(), p->Height());
  TRect room = pnlPreview->ClientRect();
  InflateRect(room, -2, -2);
  DrawSite1->Scaler()->SetScale(std::max(1, DrawSite1->GetFitScale(DrawSite1->GetCanvas(), room, true, true)));
  DrawSite1->UpdateLayout();
  DrawSite1->SetBounds(room.Left + (room.Width() - DrawSite1->Width()) / 2,
                       room.Top + (room.Height() - DrawSite1->Height()) / 2, DrawSite1->Width(),
                       DrawSite1->Height());
  // Only the free editor keeps a chosen form of equal size; the grid editor looks the size up
  // again on each layout.
  UpdatePaperChoice(dynamic_cast<TfrmEditFreePaper*>(this) != nullptr);
  DrawSite1->Invalidate();
}

// Tests the paper, not the controls, so the free editor's labels must have been collected first.
// An empty or taken name refuses outright. A label outside the paper, or else an overlap, is
// selected and put to the user, whose answer becomes the result.
bool TPaperEditor::Validate() {
  const TPaperInfo* p = GetPaper();
  if (p->PaperName().empty()) {
    AppMessageBox("用紙名を入力してください"_sj, {bkOK}, 0, 0);
    return false;
  }
  const bool takenName = FPapers && FPapers->IndexOfPaper(p->PaperName()) >= 0;
  // A new paper may not use any registered name; an edited one may keep its own. Editing "A" and
  // saving it as "A" passes, but renaming it to an existing "B" is refused. Without a paper list
  // no name counts as taken.
  if (takenName && (FIsNew || p->PaperName() != FOriginalName)) {
    AppMessageBox("この用紙名は、すでに登録されています"_sj, {bkOK}, 0, 0);
    return false;
  }
  if (const int outside = FindFaceOutsidePaper(p); outside >= 0) {
    SelectFace(outside);
    return AppMessageBox("ラベルが用紙からはみ出しています。よろしいですか？"_sj, {bkYes, bkNo}, 0, 1) == mrYes;
  }
  if (const int overlap = FindOverlappingFace(p); overlap >= 0) {
    SelectFace(overlap);
    return AppMessageBox("ラベルが重なっています。よろしいですか？"_sj, {bkYes, bkNo}, 0, 1) == mrYes;
  }
  return true;
}

// --- the matrix editor -----------------------------------------------------------

VN_PUBLISHED(TfrmEditMatrixPaper) {}

TfrmEditMatrixPaper::TfrmEditMatrixPaper(TComponent* Owner, TPaperForms Forms)
    : TPaperEditor(Owner, std::move(Forms)), FPaper(std::make_unique<TMatrixPaperInfo>()) {
  SetName("frmEditMatrixPaper");
  FPaper->SetCutCenterWidth(410);
  FPaper->SetCutCenterHeight(410);
  FPaper->SetRoundSize(100);
  BuildCommon(0);
  // Four rows of common fields lie above, at 8, 40, 72 and 104, so the grid's own fields begin at
  // 136.
  int y = 8 + 4 * kRow;
  esFaceCountX = Spin(this, "esFaceCountX", kLabelA, y, 1, 99, 1, "面"_sj);
  esFaceCountY = Spin(this, "esFaceCountY", kLabelB, y, 1, 99, 1, "面"_sj);
  y += kRow;
  esFaceWidth = Spin(this, "esFaceWidth", kLabelA, y, 30, 10000);
  esFaceHeight = Spin(this, "esFaceHeight", kLabelB, y, 30, 10000);
  y += kRow;
  esLeftOffset = Spin(this, "esLeftOffset", kLabelA, y, 0, 10000);
  esTopOffset = Spin(this, "esTopOffset", kLabelB, y, 0, 10000);
  y += kRow;
  esRightMargin = Spin(this, "esRightMargin", kLabelA, y, 0, 10000);
  esBottomMargin = Spin(this, "esBottomMargin", kLabelB, y, 0, 10000);
  y += kRow;
  esFaceMargin = Spin(this, "esFaceMargin", kLabelA, y, 0, 10000);
  MakeControl<TLabel>(this, this, "lblFaceShape", "形状(&T)"_sj, kLabelB, y + 4, 128, 18);
  cmbFaceShape = MakeControl<TComboBox>(this, this, "cmbFaceShape", "", kFieldB, y, 120, 26);
  cmbFaceShape->SetStyle(csDropDownList);
  ShowHintOf(cmbFaceShape, "ﾗﾍﾞﾙ面の形状は表示に関係します"_sj);
  cmbFacePurpose->SetName("cmbFacePurpose0");
  ShowHintOf(esFaceMargin, "実際のﾗﾍﾞﾙよりひと回り大きいﾗﾍﾞﾙを印刷したいときに指定します"_sj);
  const std::pair<TExSpinEdit*, AnsiString> captions[] = {{esPaperWidth, "横(&W)"_sj},
                                                          {esPaperHeight, "縦(&H)"_sj},
                                                          {esFaceCountX, "横(&Z)"_sj},
                                                          {esFaceCountY, "縦(&V)"_sj},
                                                          {esFaceWidth, "幅(&D)"_sj},
                                                          {esFaceHeight, "高(&E)"_sj},
                                                          {esLeftOffset, "用紙の左端から(&L)"_sj},
                                                          {esTopOffset, "用紙の上端から(&S)"_sj},
                                                          {esRightMargin, "ラベルの左右間隔(&R)"_sj},
                                                          {esBottomMargin, "ラベルの上下間隔(&B)"_sj},
                                                          {esFaceMargin, "塗り足し(&Y)"_sj}};
  for (auto [edit, caption] : captions) {
    if (auto* l = dynamic_cast<TLabel*>(FindComponent(AnsiString("lbl") + (edit->Name().c_str() + 2))))
      l->SetCaption(caption);
    // The paper size fields got their handler in BuildCommon; setting another here would replace
    // it and stop them from resizing the paper.
    if (edit == esPaperWidth || edit == esPaperHeight) continue;
    edit->SetOnChange([this, edit](TObject*) { FieldChanged(edit); });
  }
  // The preview is a picture only: the grid is painted from the paper by PaintPreview, and no face
  // objects are put on the site.
  DrawSite1->SetEnabled(false);
  DrawSite1->SetOnPaint([this](TObject*) { PaintPreview(); });
  cmbFaceShape->SetOnChange([this](TObject*) {
    if (FHold) return;
    FPaper->SetFaceShape(ChosenShape());
    DrawSite1->Invalidate();
  });
  cmbFacePurpose->SetOnChange([this](TObject*) {
    if (FHold) return;
    const int at = cmbFacePurpose->ItemIndex();
    if (at < 0 || !FPapers) return;
    FPaper->SetFacePurpose(FPapers->PurposeList().GetItem(at)->ID());
    // The shape is read before the list is rebuilt, because FillShapes clears the selection that
    // ChosenShape depends on.
    const TFaceShape shape = ChosenShape();
    FillShapes(FPaper->FacePurpose());
    SelectShape(shape);
  });
}

TfrmEditMatrixPaper::~TfrmEditMatrixPaper() = default;

// Works on a copy, so the caller's paper stays untouched until the dialog's result is taken. The
// copy is edited in portrait.
void TfrmEditMatrixPaper::LoadPaper(const TPaperInfo* Paper, TPapersV2* Papers, bool IsNew) {
  FPaper->Assign(Paper);
  FPaper->SetLandscape(false);
  // A paper without a grid gets a starting one of 2 by 3. For 2100 x 2970 the labels are 700 x
  // 742, with 233 at the left and between columns and 148 at the top and between rows. The columns
  // take 233 + 700 + 233 + 700 = 1866 of the 2100, leaving about as much again at the right.
  if (FPaper->FaceCountX() * FPaper->FaceCountY() == 0) {
    const int w = FPaper->Width(), h = FPaper->Height();
    FPaper->SetFaceCountX(2);
    FPaper->SetFaceCountY(3);
    FPaper->SetFaceWidth(w / 3);
    FPaper->SetFaceHeight(h / 4);
    FPaper->SetTopOffset(h / 4 / 5);
    FPaper->SetBottomMargin(h / 4 / 5);
    FPaper->SetLeftOffset(w / 9);
    FPaper->SetRightMargin(w / 9);
  }
  // Outside advanced mode the ReadOnly box is hidden, so the user could not clear the mark; the
  // copy is made editable instead.
  if (!FAdvanced) FPaper->SetReadOnly(false);
  LoadCommon(*FPaper, Papers, IsNew);
  ShowFields();
  FPaper->SetFacePurpose(kVardel);
  FPaper->SetGroupName("名刺"_sj);
  ++FHold;
  if (FPapers) cmbFacePurpose->SetItemIndex(FPapers->PurposeList().IndexOfID(kVardel));
  FillShapes(kVardel);
  SelectShape(FPaper->FaceShape());
  --FHold;
  // SelectShape may have fallen back to another row, so the paper takes the shape that is really
  // shown. The handler could not do this while held.
  FPaper->SetFaceShape(ChosenShape());
  LayoutPreview();
}

// Holds the handlers while all nine fields are set; otherwise each one would write to the paper
// and redraw the preview in turn.
void TfrmEditMatrixPaper::ShowFields() {
  ++FHold;
  const std::pair<TExSpinEdit*, int32_t> values[] = {
      {esTopOffset, FPaper->TopOffset()},       {esLeftOffset, FPaper->LeftOffset()},
      {esBottomMargin, FPaper->BottomMargin()}, {esRightMargin, FPaper->RightMargin()},
      {esFaceCountX, FPaper->FaceCountX()},     {esFaceCountY, FPaper->FaceCountY()},
      {esFaceWidth, FPaper->FaceWidth()},       {esFaceHeight, FPaper->FaceHeight()},
      {esFaceMargin, FPaper->FaceMargin()}};
  for (auto [edit, value] : values) edit->SetValue(value);
  --FHold;
}

// Writes just the field that changed, found by comparing pointers, so a new spin field needs a
// line here as well as in ShowFields. An invalid entry leaves the paper as it was.
void TfrmEditMatrixPaper::FieldChanged(TExSpinEdit* Edit) {
  if (FHold || IsSpinEditValueInvalid(Edit)) return;
  const int v = Edit->Value();
  TMatrixPaperInfo& p = *FPaper;
  if (Edit == esFaceCountX) p.SetFaceCountX(v);
  if (Edit == esFaceCountY) p.SetFaceCountY(v);
  if (Edit == esFaceWidth) p.SetFaceWidth(v);
  if (Edit == esFaceHeight) p.SetFaceHeight(v);
  if (Edit == esLeftOffset) p.SetLeftOffset(v);
  if (Edit == esTopOffset) p.SetTopOffset(v);
  if (Edit == esRightMargin) p.SetRightMargin(v);
  if (Edit == esBottomMargin) p.SetBottomMargin(v);
  if (Edit == esFaceMargin) p.SetFaceMargin(v);
  LayoutPreview();
}

// Draws each label's outline in solid black and its trim line dotted. The clear brush keeps a
// label from painting over its neighbour, so overlaps stay visible, and a pen width of 0 gives a
// one-pixel line at any scale.
void TfrmEditMatrixPaper::PaintPreview() {
  TCanvas* c = DrawSite1->Canvas();
  c->Brush().SetStyle(bsClear);
  TFaceInfo info;
  for (int i = 0; i < FPaper->GetFaceCount(); ++i) {
    FPaper->GetFaceInfo(i, info);
    c->Pen().SetStyle(psSolid);
    c->Pen().SetWidth(0);
    c->Pen().SetColor(clBlack);
    info.Draw(*c, false, false);
    c->Pen().SetStyle(psDot);
    info.DrawTrimLine(*c, false);
  }
}

// --- the free editor -------------------------------------------------------------

VN_PUBLISHED(TfrmEditFreePaper) {}

TfrmEditFreePaper::TfrmEditFreePaper(TComponent* Owner, TPaperForms Forms)
    : TPaperEditor(Owner, std::move(Forms)), FPaper(std::make_unique<TFreePaperInfo>()) {
  SetName("frmEditFreePaper");
  // Face moves here are no edits of the document.
  FUndoWasEnabled = UndoList.Enabled();
  UndoList.SetEnabled(false);
  BuildCommon(0);
  int y = 8 + 4 * kRow;
  esFaceWidth = Spin(this, "esFaceWidth", kLabelA, y, 30, 10000);
  esFaceHeight = Spin(this, "esFaceHeight", kLabelB, y, 30, 10000);
  y += kRow;
  esLeftOffset = Spin(this, "esLeftOffset", kLabelA, y, 0, 10000);
  esTopOffset = Spin(this, "esTopOffset", kLabelB, y, 0, 10000);
  y += kRow;
  esFaceMargin = Spin(this, "esFaceMargin", kLabelA, y, 0, 10000);
  MakeControl<TLabel>(this, this, "lblFaceShape", "形状(&T)"_sj, kLabelB, y + 4, 128, 18);
  cmbFaceShape = MakeControl<TComboBox>(this, this, "cmbFaceShape", "", kFieldB, y, 120, 26);
  cmbFaceShape->SetStyle(csDropDownList);
  ShowHintOf(cmbFaceShape, "ﾗﾍﾞﾙ面の種類はﾃﾝﾌﾟﾚｰﾄ呼出しに関係します"_sj);
  ShowHintOf(esFaceMargin, "実際のﾗﾍﾞﾙよりひと回り大きいﾗﾍﾞﾙを印刷したいときに指定します"_sj);
  y += kRow + 8;
  btnAddFace = MakeControl<TButton>(this, this, "btnAddFace", "ラベル追加(&A)"_sj, kLabelA, y, 120, 30);
  btnDeleteFace =
      MakeControl<TButton>(this, this, "btnDeleteFace", "ラベル削除(&D)"_sj, kLabelA + 128, y, 120, 30);
  chkDontMove =
      MakeControl<TCheckBox>(this, this, "chkDontMove", "マウス移動禁止"_sj, kLabelB + 130, y + 4, 150, 22);
  chkDontMove->SetVisible(false);
  btnAddFace->SetOnClick([this](TObject*) { AddFaceClick(); });
  btnDeleteFace->SetOnClick([this](TObject*) { DeleteFaceClick(); });
  const std::pair<TExSpinEdit*, AnsiString> captions[] = {{esPaperWidth, "横(&W)"_sj},
                                                          {esPaperHeight, "縦(&H)"_sj},
                                                          {esFaceWidth, "ラベルの幅(&I)"_sj},
                                                          {esFaceHeight, "ラベルの高さ(&E)"_sj},
                                                          {esLeftOffset, "用紙の左端から(&L)"_sj},
                                                          {esTopOffset, "用紙の上端から(&S)"_sj},
                                                          {esFaceMargin, "塗り足し(&Y)"_sj}};
  for (auto [edit, caption] : captions) {
    if (auto* l = dynamic_cast<TLabel*>(FindComponent(AnsiString("lbl") + (edit->Name().c_str() + 2))))
      l->SetCaption(caption);
    // The paper size fields keep the handler from BuildCommon; the others all lead to
    // ApplyFaceFields.
    if (edit == esPaperWidth || edit == esPaperHeight) continue;
    edit->SetOnChange([this, edit](TObject*) {
      if (!FHold && !IsSpinEditValueInvalid(edit)) ApplyFaceFields();
    });
  }
  cmbFaceShape->SetOnChange([this](TObject*) {
    if (!FHold) ApplyFaceFields();
  });
  cmbFacePurpose->SetOnChange([this](TObject*) {
    if (FHold) return;
    const TFaceShape shape = ChosenShape();
    const int at = cmbFacePurpose->ItemIndex();
    if (at >= 0 && FPapers) FillShapes(FPapers->PurposeList().GetItem(at)->ID());
    SelectShape(shape);
    ApplyFaceFields();
  });
  // Once the ghosts of a drag are cleared the face may have a new place, so the fields and pivots
  // are brought up to date.
  DrawSite1->SetOnClearGhost([this](TObject*) { DragEnded(); });
}

TfrmEditFreePaper::~TfrmEditFreePaper() {
  // The ghost list is shared with other sites, so it is cancelled only when it belongs to this
  // one, before the site goes away.
  if (GhostList()->Site() == DrawSite1) GhostList()->CancelGhosts();
  UndoList.SetEnabled(FUndoWasEnabled);
}

// Gives a label half the paper's width and a quarter of its height, centred. On 2100 x 2970 that
// is 1050 x 742 around (1050, 1485): left 525, top 1485 - 371 = 1114, right 1575, bottom 1856.
void TfrmEditFreePaper::DefaultFaceRect(TRect& Rect) const {
  const int w = FPaper->Width(), h = FPaper->Height();
  const int fw = w / 2, fh = h / 4, cx = w / 2, cy = h / 2;
  // The rectangle's centre is the integer mean of its edges.
  Rect.Left = cx - fw / 2;
  Rect.Top = cy - fh / 2;
  Rect.Right = Rect.Left + fw;
  Rect.Bottom = Rect.Top + fh;
  while ((Rect.Left + Rect.Right) / 2 < cx) ++Rect.Left, ++Rect.Right;
  while ((Rect.Top + Rect.Bottom) / 2 < cy) ++Rect.Top, ++Rect.Bottom;
}

// Loads a portrait copy and makes sure that it holds at least one label, since the fields always
// describe a current one.
void TfrmEditFreePaper::LoadPaper(const TPaperInfo* Paper, TPapersV2* Papers, bool IsNew) {
  FPaper->Assign(Paper);
  FPaper->SetLandscape(false);
  if (!FAdvanced) FPaper->SetReadOnly(false);
  FPaper->SetGroupName("名刺"_sj);
  LoadCommon(*FPaper, Papers, IsNew);
  chkDontMove->SetVisible(FAdvanced);
  if (FPaper->GetFaceCount() == 0) {
    TRect r;
    DefaultFaceRect(r);
    TFaceItem* item = FPaper->Faces().AddItem();
    item->SetLeft(r.Left);
    item->SetTop(r.Top);
    item->SetWidth(r.Right - r.Left);
    item->SetHeight(r.Bottom - r.Top);
    item->SetFacePurpose(kVardel);
  }
  // The site needs the paper's size and scale before face objects are put on it; the second call
  // lays it out again with the faces in place.
  LayoutPreview();
  ShowFaces(0);
  LayoutPreview();
}

// Replaces all face objects with new ones made from the paper, so label changes not yet collected
// are lost. Ghosts and pivots go first because they refer to the objects about to be destroyed.
void TfrmEditFreePaper::ShowFaces(int Current) {
  if (GhostList()->Site() == DrawSite1) GhostList()->CancelGhosts();
  DrawSite1->ClearPivots();
  DrawSite1->DestroyComponents();
  const TCheckBox* const* dontMove = &chkDontMove;
  AddFaceObjects(DrawSite1, FPaper.get(), true, true,
                 [dontMove](TComponent* Owner) { return new TEditorFace(Owner, dontMove); });
  for (int i = 0; i < GetFaceObjectCount(DrawSite1); ++i)
    GetFaceObject(DrawSite1, i)->SetOnCheckChange([this](TObject*) { DragEnded(); });
  // Keeps the index in range when there are fewer faces than before: 5 with three faces becomes 2.
  // With no faces it becomes 0, and CurrentFaceObject then returns null.
  FCurrentFace = std::clamp(Current, 0, std::max(0, GetFaceObjectCount(DrawSite1) - 1));
  CheckFaceObject(DrawSite1, FCurrentFace);
  ShowCurrentFace();
}

TLOFace* TfrmEditFreePaper::CurrentFaceObject() const {
  const int n = GetFaceObjectCount(DrawSite1);
  return FCurrentFace >= 0 && FCurrentFace < n ? GetFaceObject(DrawSite1, FCurrentFace) : nullptr;
}

// Copies the current face into the fields under hold; otherwise the first field set would write
// the other fields' old values back into the face.
void TfrmEditFreePaper::ShowCurrentFace() {
  TLOFace* face = CurrentFaceObject();
  if (!face) return;
  const TFaceInfo& info = face->FaceInfo();
  ++FHold;
  esFaceMargin->SetValue(info.FaceMargin());
  esTopOffset->SetValue(info.Rect().Top);
  esLeftOffset->SetValue(info.Rect().Left);
  esFaceWidth->SetValue(info.Rect().Width());
  esFaceHeight->SetValue(info.Rect().Height());
  if (FPapers) cmbFacePurpose->SetItemIndex(FPapers->PurposeList().IndexOfID(kVardel));
  FillShapes(kVardel);
  SelectShape(info.FaceShape());
  --FHold;
}

// Rebuilds the face from all the fields, whichever one changed. It starts from a copy of the
// face's info so that settings without a field survive. The right edge is left plus width, so a
// new left of 100 with width 500 gives 600: the label moves and keeps its size.
void TfrmEditFreePaper::ApplyFaceFields() {
  TLOFace* face = CurrentFaceObject();
  if (!face) return;
  TFaceInfo info;
  info.Assign(&face->FaceInfo());
  const int l = esLeftOffset->Value(), t = esTopOffset->Value();
  info.SetRect({l, t, l + esFaceWidth->Value(), t + esFaceHeight->Value()});
  info.SetFaceMargin(esFaceMargin->Value());
  info.SetFaceShape(ChosenShape());
  info.SetFacePurpose(kVardel);
  face->SetFaceInfo(info);
  DrawSite1->UpdateObjectBounds(face);
  // Pivots are made for the old bounds, so they are dropped and, for a selected face, created
  // again.
  DrawSite1->ClearPivots();
  if (face->Selected()) face->CreatePivots();
  DrawSite1->Invalidate();
}

// Validate passes an index into the paper's faces; it fits the objects here because CollectFaces
// writes them in the same order.
void TfrmEditFreePaper::SelectFace(int Index) {
  if (Index < 0 || Index >= GetFaceObjectCount(DrawSite1)) return;
  DrawSite1->SelectAll(false);
  TLOFace* face = GetFaceObject(DrawSite1, Index);
  face->SetSelected(true);
  face->SetChecked(true);
  FCurrentFace = Index;
  ShowCurrentFace();
}

// Runs after a drag and also when a face's check changes. The checked face becomes the current
// one; if none is checked, the current index stays. Pivots are rebuilt for every selected face,
// since several may have moved.
void TfrmEditFreePaper::DragEnded() {
  if (TLOFace* checked = FindCheckedFaceObject(DrawSite1)) FCurrentFace = GetFaceObjectIndex(checked);
  DrawSite1->ClearPivots();
  for (int i = 0; i < GetFaceObjectCount(DrawSite1); ++i)
    if (TLOFace* f = GetFaceObject(DrawSite1, i); f->Selected()) f->CreatePivots();
  ShowCurrentFace();
}

// Adds a centred label to the preview alone; the paper learns of it in CollectFaces. The face goes
// onto the site before its index is asked for, as the index is its position among the site's
// faces.
void TfrmEditFreePaper::AddFaceClick() {
  DrawSite1->SelectAll(false);
  DrawSite1->ClearPivots();
  TFaceInfo info;
  TRect r;
  DefaultFaceRect(r);
  info.SetRect(r);
  info.SetFacePurpose(kVardel);
  auto* face = new TEditorFace(DrawSite1, &chkDontMove);
  face->SetExclusive(true);
  face->SetSolid(true);
  face->SetFaceInfo(info);
  face->SetOnCheckChange([this](TObject*) { DragEnded(); });
  DrawSite1->AddObject(face);
  face->SetSelected(true);
  face->SetChecked(true);
  FCurrentFace = GetFaceObjectIndex(face);
  ShowCurrentFace();
  face->CreatePivots();
  DrawSite1->Invalidate();
}

void TfrmEditFreePaper::DeleteFaceClick() {
  const int n = GetFaceObjectCount(DrawSite1);
  // The last label cannot be deleted, so there is always a current one to show.
  if (n < 2) return;
  DrawSite1->ClearPivots();
  delete CurrentFaceObject();
  // n is the count before the deletion. With three faces and the last one (2) deleted, the index
  // becomes 1; deleting a middle face leaves the index alone, and it then points to the following
  // face.
  if (FCurrentFace >= n - 1) FCurrentFace = n - 2;
  CheckFaceObject(DrawSite1, FCurrentFace);
  ShowCurrentFace();
  if (TLOFace* f = CurrentFaceObject(); f && f->Selected()) f->CreatePivots();
  DrawSite1->Invalidate();
}

// Rewrites the paper's labels from the preview objects. Until this runs, moves, additions and
// deletions exist only on the preview, so it has to come before anything that reads the paper's
// faces.
void TfrmEditFreePaper::CollectFaces() {
  DrawSite1->ClearPivots();
  FPaper->Faces().Clear();
  for (int i = 0; i < GetFaceObjectCount(DrawSite1); ++i)
    SetFaceItemFromFaceInfo(FPaper->Faces().AddItem(), &GetFaceObject(DrawSite1, i)->FaceInfo());
}

// Labels keep their place and size when the paper is resized; one that ends up outside is reported
// by Validate.
void TfrmEditFreePaper::PaperSizeChanged() {}

// --- the container -----------------------------------------------------------------

VN_PUBLISHED(TfrmPaperTypeSelect) {}

TfrmPaperTypeSelect::TfrmPaperTypeSelect(TComponent* Owner, TPaperForms Forms) : TForm(Owner) {
  SetName("frmPaperTypeSelect");
  SetCaption("用紙の追加・編集"_sj);
  SetHelpContext(hcPaperTypeSelect);
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetKeyPreview(true);
  const int w = kEditorW + 16 + 116;
  SetClientSize(w, kEditorH + 52);
  rbMatrix = MakeControl<TRadioButton>(this, this, "rbMatrix", "繰り返しラベル(&M)"_sj, 16, 12, 200, 22);
  ShowHintOf(rbMatrix, "同じｻｲｽﾞのﾗﾍﾞﾙが規則的に並んでいるとき選択します"_sj);
  rbFree = MakeControl<TRadioButton>(this, this, "rbFree", "フリーラベル(&F)"_sj, 224, 12, 200, 22);
  ShowHintOf(rbFree, "いろいろなｻｲｽﾞのﾗﾍﾞﾙがあるときに選択します"_sj);
  FormPanel1 = MakeControl<TFormPanel>(this, this, "FormPanel1", "", 8, 42, kEditorW, kEditorH);
  FormPanel1->SetBevelOuter(bvNone);
  const int bx = w - 108;
  btnOK = MakeControl<TButton>(this, this, "btnOK", "OK", bx, 42, 100, 30);
  // The button has no modal result of its own, so the dialog stays open when the check fails.
  btnOK->SetOnClick([this](TObject*) {
    if (btnOKClick()) SetModalResult(mrOk);
  });
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", "キャンセル"_sj, bx, 78, 100, 30);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetCancel(true);
  btnExInfo = MakeControl<TButton>(this, this, "btnExInfo", "拡張情報..."_sj, bx, 114, 100, 30);
  btnExInfo->SetVisible(false);
  btnExInfo->SetOnClick([this](TObject*) { ExInfoClick(); });
  btnHelp = MakeControl<TSpeedButton>(this, this, "btnHelp", "ヘルプ"_sj, bx, 150, 100, 30);
  frmEditMatrixPaper = new TfrmEditMatrixPaper(this, Forms);
  frmEditFreePaper = new TfrmEditFreePaper(this, Forms);
  // Attached after both editors exist, because ShowEditor uses them.
  rbMatrix->SetOnClick([this](TObject*) { ShowEditor(true); });
  rbFree->SetOnClick([this](TObject*) { ShowEditor(false); });
  FExPaperInfo = std::make_unique<TExPaperInfo>();
  FImagePaperInfo = std::make_unique<TImagePaperInfo>();
  FExVardelInfo = std::make_unique<TExVardelInfo>();
  InitializeForm(this);
}

// Takes the hosted editor out of the panel before the dialog's owned components are destroyed.
TfrmPaperTypeSelect::~TfrmPaperTypeSelect() { FormPanel1->SetForm(nullptr); }

void TfrmPaperTypeSelect::SetAdvancedMode(bool Value) {
  FAdvanced = Value;
  btnExInfo->SetVisible(Value);
  frmEditMatrixPaper->SetAdvancedMode(Value);
  frmEditFreePaper->SetAdvancedMode(Value);
}

void TfrmPaperTypeSelect::ShowEditor(bool Matrix) {
  TPaperEditor* editor = Matrix ? static_cast<TPaperEditor*>(frmEditMatrixPaper) : frmEditFreePaper;
  if (FormPanel1->Form() != editor) FormPanel1->SetForm(editor);
  editor->LayoutPreview();
}

// Goes by the radio button and not by the panel's form, since LoadPaper puts each editor into the
// panel in turn.
TPaperEditor* TfrmPaperTypeSelect::ShownEditor() const {
  return rbMatrix->Checked() ? static_cast<TPaperEditor*>(frmEditMatrixPaper) : frmEditFreePaper;
}

// Loads the same paper into both editors, so the user can switch between them, then shows the one
// that fits the paper's type.
void TfrmPaperTypeSelect::LoadPaper(const TPaperInfo* Paper, TPapersV2* Papers, bool IsNew) {
  const AnsiString name = Paper->PaperName();
  auto record = [&](const char* store, auto& target) {
    using T = typename std::remove_reference_t<decltype(target)>::element_type;
    std::unique_ptr<TExtraPaperInfo> found = Papers ? Papers->GetExtraPaperInfo(store, name) : nullptr;
    // Ownership is released only once the type matches; a record of another type is freed with
    // found, and a blank one takes its place, so the three records are never null after loading.
    if (auto* typed = dynamic_cast<T*>(found.get())) {
      found.release();
      target.reset(typed);
    } else {
      target = std::make_unique<T>();
    }
    target->SetPaperName(name);
  };
  record("ExtraInfos", FExPaperInfo);
  record("PaperImages", FImagePaperInfo);
  record("ExtraVardelInfo", FExVardelInfo);
  FormPanel1->SetForm(frmEditMatrixPaper);
  frmEditMatrixPaper->LoadPaper(Paper, Papers, IsNew);
  FormPanel1->SetForm(frmEditFreePaper);
  frmEditFreePaper->LoadPaper(Paper, Papers, IsNew);
  // Looked up again because FExPaperInfo is now always set and no longer tells whether a record
  // was stored; the maker falls back to "その他" only when there was none.
  std::unique_ptr<TExtraPaperInfo> ex = Papers ? Papers->GetExtraPaperInfo("ExtraInfos", name) : nullptr;
  auto* typed = dynamic_cast<TExPaperInfo*>(ex.get());
  for (TPaperEditor* e :
       {static_cast<TPaperEditor*>(frmEditMatrixPaper), static_cast<TPaperEditor*>(frmEditFreePaper)}) {
    e->cmbMaker->Items()->Assign(FMakerChoices);
    e->cmbMaker->SetText(typed ? typed->Company() : "その他"_sj);
  }
  const bool matrix = dynamic_cast<const TMatrixPaperInfo*>(Paper) != nullptr;
  rbMatrix->SetChecked(matrix);
  rbFree->SetChecked(!matrix);
  ShowEditor(matrix);
}

// The result belongs to the editor and lives no longer than the dialog. For a free paper the
// labels are those of the last collection, which OK performs.
TPaperInfo* TfrmPaperTypeSelect::GetPaper() {
  if (rbMatrix->Checked()) return frmEditMatrixPaper->GetPaper();
  TFreePaperInfo& paper = frmEditFreePaper->Paper();
  for (int i = 0; i < paper.Faces().Count(); ++i) paper.Faces().GetItem(i)->SetFacePurpose("Vardel");
  return &paper;
}

// The labels are collected before Validate so that it sees what the preview shows. The extra
// records get their name only after that, because the user may have renamed the paper and they are
// looked up by that name.
bool TfrmPaperTypeSelect::btnOKClick() {
  TPaperEditor* editor = ShownEditor();
  if (editor == frmEditFreePaper) frmEditFreePaper->CollectFaces();
  if (!editor->Validate()) return false;
  const AnsiString name = editor->GetPaper()->PaperName();
  FExPaperInfo->SetPaperName(name);
  FImagePaperInfo->SetPaperName(name);
  FExVardelInfo->SetPaperName(name);
  FExPaperInfo->SetCompany(editor->cmbMaker->Text());
  return true;
}

void TfrmPaperTypeSelect::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (Key == VK_RETURN) {
    // Clearing the key marks Enter as used, so the focused control does not act on it as well.
    Key = 0;
    btnOK->Click();
    return;
  }
  TForm::KeyDown(Key, Shift);
}

void TfrmPaperTypeSelect::ExInfoClick() {
  // The free paper's faces live on its preview until they are collected.
  const bool free = ShownEditor() == frmEditFreePaper;
  if (free) frmEditFreePaper->CollectFaces();
  TfrmPaperExFunc dialog(this);
  dialog.SetExPaperInfo(FExPaperInfo.get());
  dialog.SetImagePaperInfo(FImagePaperInfo.get());
  dialog.SetExVardelInfo(FExVardelInfo.get());
  dialog.SetPaper(GetPaper());
  const bool ok = dialog.ShowModal() == mrOk;
  // The extended dialog was given the paper itself, so the face objects are rebuilt from it
  // whatever the result, keeping the same current index.
  if (free) frmEditFreePaper->ShowFaces(frmEditFreePaper->CurrentFace());
  if (ok) ShownEditor()->DrawSite1->Invalidate();
}
