/*
 * Edits a document's grid in a modal dialog and hooks this and two neighbouring dialogs into the
 * layout code. EditLayoutGrid copies the grid into the controls with SetGrid, shows the form and,
 * on OK, writes the controls back with GetGrid. SetGrid has to run before GetGrid, since it stores
 * the two sizes by which an untouched pitch is recognised.
 */
#include "dialogs/shapes/grid_dialog.h"

#include "base/controls/form_setup.h"
#include "base/controls/spin_edit.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/shapes/location_dialog.h"
#include "editor/draw_site_operations.h"
#include "editor/layout_window.h"
#include "label/document.h"
#include "layout/site/grid_guides.h"
#include "platform/vcl/containers.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {
constexpr int kGridHelp = 5016;
}

VN_PUBLISHED(TfrmGrid) {}

TfrmGrid::TfrmGrid(TComponent* Owner) : TForm(Owner) {
  SetName("frmGrid");
  SetCaption("グリッド設定"_sj);
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poOwnerFormCenter);
  SetHelpContext(kGridHelp);
  SetKeyPreview(true);
  SetClientSize(8 + 236 + 12 + 92 + 8, 8 + 148 + 8);

  lblSize = PlaceLabel(this, "lblSize", 16, 16, "グリッド間隔(&G)"_sj);
  esSize = Place<TExSpinEdit>(this, this, "esSize", 124, 12, 72, 22);
  esSize->SetMinValue(10);
  esSize->SetMaxValue(1000);
  esSize->SetValueRatio(10);
  esSize->SetIncrement(10);
  esSize->SetDisplayFormat("%.1f");
  lblSize->SetFocusControl(esSize);
  lblSizeUnit = PlaceLabel(this, "lblSizeUnit", 202, 16, "mm");
  chkEnabled = Place<TCheckBox>(this, this, "chkEnabled", 16, 44, 220, 20, "吸着する(&F)"_sj);
  chkVisible = Place<TCheckBox>(this, this, "chkVisible", 16, 68, 220, 20, "表示する(&V)"_sj);
  chkVisible->SetOnClick([this](TObject*) { chkVisibleClick(); });
  rgShape = Place<TRadioGroup>(this, this, "rgShape", 16, 96, 228, 56, "表示方法(&D)"_sj);
  TStringList shapes;
  shapes.Add("点"_sj);
  shapes.Add("線"_sj);
  rgShape->SetItems(&shapes);
  rgShape->SetColumns(2);
  rgShape->SetItemIndex(0);
  // Matches the unchecked chkVisible of a new form; chkVisibleClick keeps the two in step
  // afterwards.
  rgShape->SetEnabled(false);
  vn::dialogs::PlaceOkCancel(this, 8 + 236 + 12, 12);
  InitializeForm(this);
}

TfrmGrid::~TfrmGrid() = default;

void TfrmGrid::chkVisibleClick() { rgShape->SetEnabled(chkVisible->Checked()); }

void TfrmGrid::SetGrid(const TGrid& Grid) {
  chkVisible->SetChecked(Grid.Visible());
  // Called directly because setting the check box to the state it already has need not raise a
  // click.
  chkVisibleClick();
  chkEnabled->SetChecked(Grid.Enabled());
  esSize->SetValue(Grid.Size());
  rgShape->SetItemIndex(Grid.LineShape() ? 1 : 0);
  FSize = Grid.Size();
  // Read back from the edit, which may have limited the value. With a grid size of 5 and an edit
  // that shows 10, FSize is 5 and FShownSize 10.
  FShownSize = esSize->Value();
}

void TfrmGrid::GetGrid(TGrid& Grid) const {
  Grid.SetVisible(chkVisible->Checked());
  Grid.SetEnabled(chkEnabled->Checked());
  const int v = esSize->Value();
  // An edit still at FShownSize returns FSize, so in that example 5 is written and not 10.
  Grid.SetSize(v == FShownSize ? FSize : esSize->CheckValue(v));
  Grid.SetLineShape(rgShape->ItemIndex() == 1);
}

// Returns false without a document or on cancel, and the grid then stays unchanged.
bool EditLayoutGrid(TfrmLayout& Form) {
  TLabelData* doc = Form.Document();
  if (!doc) return false;
  std::unique_ptr<TfrmGrid> dialog(new TfrmGrid(&Form));
  dialog->SetGrid(doc->Grid());
  if (dialog->ShowModal() != mrOk) return false;
  dialog->GetGrid(doc->Grid());
  return true;
}

void InstallLayoutDialogs() {
  LayoutDialogHooks().AskPosition = AskLocationChoice;
  LayoutDialogHooks().EditGrid = EditLayoutGrid;
  DSOChoiceHook() = AskAlignChoice;
}
