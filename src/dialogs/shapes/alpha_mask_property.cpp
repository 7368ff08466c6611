/*
 * Edits a shade figure by way of a copy shown in the preview. LoadFrom makes the copy and fills
 * the panels; changes of colour, blend and size go to the copy and redraw it, and the object
 * itself is written only by SaveTo. The picture is held apart in FPicture, which LoadFrom or the
 * figure chooser fills and SaveTo hands to the object. LoadFrom has to come before ShowModal,
 * which opens the chooser first when FPicture is empty.
 */
#include "dialogs/shapes/alpha_mask_property.h"

#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/spin_edit.h"
#include "base/controls/tabbed_panel.h"
#include "base/picture_utils.h"
#include "dialogs/content/shade_window.h"
#include "dialogs/dialogs_init.h"
#include "dialogs/fill/color_spec_panel.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/frame/editor_protocol.h"
#include "dialogs/frame/object_preview.h"
#include "dialogs/frame/position_panel.h"
#include "dialogs/frame/remembered_page.h"
#include "layout/objects/alpha_mask.h"
#include "layout/site/undo.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

constexpr int kAlphaMaskHelp = 5035;
// The destructor stores the open page here and LoadFrom goes back to it, except for a new figure,
// which opens on the first page.
int gAlphaMaskPage = 0;

}  // namespace

VN_PUBLISHED(TfrmAlphaMaskProperty) {}

TfrmAlphaMaskProperty::TfrmAlphaMaskProperty(TComponent* Owner)
    : TForm(Owner), FPicture(std::make_unique<TPictureEx>()) {
  SetName("frmAlphaMaskProperty");
  SetCaption("シェード図形の設定"_sj);
  SetBorderStyle(bsDialog);
  SetHelpContext(kAlphaMaskHelp);
  SetKeyPreview(true);
  SetShowHint(true);
  constexpr int page = 372, side = 248, pageH = 320;
  SetClientSize(8 + page + 8 + side + 8, 8 + 28 + pageH + 8);
  TabbedPanel1 = Place<TTabbedPanel>(this, this, "TabbedPanel1", 8, 8, page, 28);
  TStringList tabs;
  tabs.Add("塗り色"_sj);
  tabs.Add("位置"_sj);
  TabbedPanel1->SetTabs(tabs);
  Notebook1 = Place<TNotebook>(this, this, "Notebook1", 8, 36, page, pageH);
  TStringList pages;
  pages.Add("Fill");
  pages.Add("Position");
  Notebook1->SetPages(&pages);
  // Tab and page share one index, so both lists must keep the same order.
  TabbedPanel1->OnChange = [this](TObject*) { Notebook1->SetPageIndex(TabbedPanel1->TabIndex()); };

  TWinControl* fill = Notebook1->Page(0);
  fpnlColor = Place<TFormPanel>(fill, this, "fpnlColor", 6, 6, 360, 232);
  frmColor = new TfrmColorSpec(this);
  frmColor->SetName("frmColor");
  fpnlColor->SetForm(frmColor);
  btnSelect = Place<TButton>(fill, this, "btnSelect", 10, 246, 120, 28, "図形選択..."_sj);
  btnSelect->SetHint("シェード図形の選択ダイアログを開きます"_sj);
  btnSelect->SetOnClick([this](TObject*) { btnSelectClick(); });
  PlaceLabel(fill, "lblBlend", 10, 288, "混ぜる割合"_sj);
  Blend.Build(fill, this, "tbBlend", "seBlend", 84, 282, 190, {0, 100, 1, 10, 10});
  PlaceLabel(fill, "lblBlendUnit", 84 + 190 + 6 + 74, 288, "%");

  fpnlPosition = Place<TFormPanel>(Notebook1->Page(1), this, "fpnlPosition", 6, 8, 292, 132);
  frmPosition = new TfrmPosition(this);
  fpnlPosition->SetForm(frmPosition);

  const int right = 8 + page + 8;
  const vn::dialogs::TDialogButtons b = vn::dialogs::PlaceOkCancel(this, right + side - 92, 8);
  btnOK = b.Ok;
  btnCancel = b.Cancel;
  Preview = new TframeObjectPreview(this);
  Preview->SetParent(this);
  Preview->SetBounds(right, 80, side, 28 + pageH - 72);
  InitializeForm(this);

  // The change handlers are set after Preview exists because Copy reads it. Each tests for null,
  // as there is no copy to change until LoadFrom has set one.
  frmColor->OnChange = [this](TColorSpec* Spec) {
    if (TLOAlphaMask* c = Copy()) {
      c->SetFillColorSpec(Spec);
      Preview->UpdatePreview();
    }
  };
  Blend.OnChange = [this](int Value) {
    if (TLOAlphaMask* c = Copy()) {
      c->SetBlendRatio(Value);
      Preview->UpdatePreview();
    }
  };
  frmPosition->OnChange = [this](TObject*) {
    TLOAlphaMask* c = Copy();
    if (!c) return;
    TPositionData d;
    frmPosition->GetData(d);
    // Only the size reaches the copy; the other position values wait for SaveTo.
    c->SetWidth(d.Width);
    c->SetHeight(d.Height);
    Preview->UpdatePreview();
  };
}

TfrmAlphaMaskProperty::~TfrmAlphaMaskProperty() {
  StorePage(Notebook1, gAlphaMaskPage);
  // The form owns frmColor, which therefore outlives this destructor body; a change raised during
  // the later teardown would otherwise call into a form already partly destroyed.
  frmColor->OnChange = nullptr;
}

TLOAlphaMask* TfrmAlphaMaskProperty::Copy() const { return dynamic_cast<TLOAlphaMask*>(Preview->Object()); }

void TfrmAlphaMaskProperty::LoadFrom(TDrawObject* Obj) {
  auto* mask = dynamic_cast<TLOAlphaMask*>(Obj);
  if (!mask) return;
  auto* copy = static_cast<TLOAlphaMask*>(CopyDrawObject(Obj, nullptr));
  // Only the copy is turned upright. The position is read from Obj further down, so the figure's
  // real angle is not lost.
  copy->SetAngle(0);
  Preview->SetObject(copy);
  frmColor->SetColorSpec(&mask->FillColor());
  FPicture->Assign(&mask->Picture());
  TPositionData d;
  ReadObjectPosition(Obj, d);
  // The position panel is told of no auto size and no blend; the blend ratio has its own track on
  // the fill page.
  d.HasAutoSize = false;
  d.HasBlend = false;
  frmPosition->SetData(d);
  RestorePage(Notebook1, TabbedPanel1, gAlphaMaskPage);
  Blend.Show(copy->BlendRatio());
  // An object without a parent is not yet on a layout and counts as new, which decides the page,
  // the size fields here and the fitting in SaveTo.
  FNew = Obj->Parent() == nullptr;
  if (FNew) {
    RestorePage(Notebook1, TabbedPanel1, 0);
    // A new figure takes its picture's size.
    frmPosition->esWidth->SetEnabled(false);
    frmPosition->esHeight->SetEnabled(false);
  }
  Preview->UpdatePreview();
}

void TfrmAlphaMaskProperty::SaveTo(TDrawObject* Obj) {
  auto* mask = dynamic_cast<TLOAlphaMask*>(Obj);
  if (!mask) return;
  TPositionData d;
  frmPosition->GetData(d);
  WriteObjectPosition(Obj, d);
  // The blend handler keeps the copy up to date, so the ratio comes from there, while colour and
  // picture come from the panel and FPicture.
  if (TLOAlphaMask* c = Copy()) mask->SetBlendRatio(c->BlendRatio());
  mask->SetPicture(FPicture.get());
  mask->SetFillColorSpec(frmColor->GetColorSpec());
  // Has to come last: it needs the picture just set, and its size replaces the one written from
  // the disabled size fields.
  if (FNew) mask->FitToPicture();
}

TModalResult TfrmAlphaMaskProperty::ShowModal() {
  if (IsPictureEmpty(FPicture.get())) btnSelectClick();
  // Tested again because the chooser may have been cancelled, leaving FPicture empty.
  if (IsPictureEmpty(FPicture.get())) return mrCancel;
  return TForm::ShowModal();
}

// The chosen picture goes to FPicture and the copy, so Cancel leaves the object unchanged. An
// existing figure keeps its size; a new one is taken off the preview, fitted and then set again.
void TfrmAlphaMaskProperty::btnSelectClick() {
  if (!ChooseShadeFigure(this, false, *FPicture)) return;
  TLOAlphaMask* c = Copy();
  if (!c) return;
  c->SetPicture(FPicture.get());
  if (FNew) {
    // Off the site the figure takes its picture's own size.
    c->SetParent(nullptr);
    c->FitToPicture();
    Preview->SetObject(c);
  }
  Preview->UpdatePreview();
}

namespace {

class TDOAlphaMaskEditor : public TDOPropertyEditor<TLOAlphaMask, TfrmAlphaMaskProperty> {};

}  // namespace

// The editor class is local to this unit, so other code makes it known through this call.
void RegisterAlphaMaskEditor() { RegisterPropertyEditor<TDOAlphaMaskEditor>(); }
