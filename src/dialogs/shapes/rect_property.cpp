/*
 * The dialog works on two objects: the one passed to LoadFrom, which is only read there, and a
 * copy of it held by the preview. Control handlers push each change into the copy, so the preview
 * follows the user while the real object stays as it was. SaveTo then writes to its object from
 * the controls, not from the copy. The page last open is kept per kind of shape between uses of
 * the dialog.
 */
#include "dialogs/shapes/rect_property.h"

#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/dialogs_init.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/frame/editor_protocol.h"
#include "dialogs/frame/object_preview.h"
#include "dialogs/frame/position_panel.h"
#include "dialogs/frame/remembered_page.h"
#include "layout/site/undo.h"
#include "layout/objects/rect_objects.h"
#include "platform/vcl/containers.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

// These outlive the dialog, so a later one opens on the page where the last was left. There are
// two so that paging in the ellipse dialog does not move the rectangle dialog.
int gRectPage = 0, gEllipsePage = 0;

}  // namespace

VN_PUBLISHED(TfrmRectProperty) {}

TfrmRectProperty::TfrmRectProperty(TComponent* Owner) : TForm(Owner) {
  SetName("frmRectProperty");
  SetCaption("四角図形の設定"_sj);
  SetBorderStyle(bsDialog);
  SetHelpContext(5006);
  SetKeyPreview(true);
  SetShowHint(true);
  // Both columns with three margins of 8 give a client width of 8 + 372 + 8 + 248 + 8 = 644.
  constexpr int page = 372, side = 248;
  SetClientSize(8 + page + 8 + side + 8, 8 + 28 + 272 + 8);
  TabbedPanel1 = Place<TTabbedPanel>(this, this, "TabbedPanel1", 8, 8, page, 28);
  TStringList tabs;
  tabs.Add("枠線"_sj);
  tabs.Add("塗り色"_sj);
  tabs.Add("位置"_sj);
  TabbedPanel1->SetTabs(tabs);
  Notebook1 = Place<TNotebook>(this, this, "Notebook1", 8, 36, page, 272);
  TStringList pages;
  pages.Add("Frame");
  pages.Add("Fill");
  pages.Add("Position");
  Notebook1->SetPages(&pages);
  // Tabs and notebook pages are tied by index alone, so the two lists above must keep the same
  // order and length.
  TabbedPanel1->OnChange = [this](TObject*) { Notebook1->SetPageIndex(TabbedPanel1->TabIndex()); };

  TWinControl* framePage = Notebook1->Page(0);
  fpnlPenColor = Place<TFormPanel>(framePage, this, "fpnlPenColor", 6, 6, 360, 232);
  frmPenColor = new TfrmColorSpec(this);
  frmPenColor->SetName("frmPenColor");
  fpnlPenColor->SetForm(frmPenColor);
  TLabel* widthLabel = PlaceLabel(framePage, "lblFrameWidth", 10, 248, "枠線の太さ(&F)"_sj);
  // The edit counts in tenths of a millimetre: 0 to 200 is 0.0 to 20.0 mm, and one step is 0.1 mm.
  seFrameWidth = vn::dialogs::PlaceMmEdit(framePage, this, "seFrameWidth", 110, 244, 0, 200, 1);
  widthLabel->SetFocusControl(seFrameWidth);
  PlaceLabel(framePage, "lblFrameWidthUnit", 186, 248, "mm");
  chkRound = Place<TCheckBox>(framePage, this, "chkRound", 222, 246, 144, 20, "角を丸くする(&R)"_sj);

  TWinControl* fillPage = Notebook1->Page(1);
  rbTransparent = Place<TRadioButton>(fillPage, this, "rbTransparent", 10, 6, 150, 20, "透明にする(&T)"_sj);
  rbFillColor = Place<TRadioButton>(fillPage, this, "rbFillColor", 170, 6, 170, 20, "色で塗りつぶす(&F)"_sj);
  fpnlBrushColor = Place<TFormPanel>(fillPage, this, "fpnlBrushColor", 6, 32, 360, 232);
  frmBrushColor = new TfrmColorSpec(this);
  frmBrushColor->SetName("frmBrushColor");
  fpnlBrushColor->SetForm(frmBrushColor);

  fpnlPosition = Place<TFormPanel>(Notebook1->Page(2), this, "fpnlPosition", 6, 8, 292, 132);
  frmPosition = new TfrmPosition(this);
  fpnlPosition->SetForm(frmPosition);

  const int right = 8 + page + 8;
  const vn::dialogs::TDialogButtons b = vn::dialogs::PlaceOkCancel(this, right + side - 92, 8);
  btnOk = b.Ok;
  btnOk->SetName("btnOk");
  btnCancel = b.Cancel;
  Preview = new TframeObjectPreview(this);
  Preview->SetParent(this);
  // The height makes the preview end level with the notebook: 80 + 228 = 308 = 36 + 272.
  Preview->SetBounds(right, 80, side, 8 + 28 + 272 - 80);
  InitializeForm(this);

  frmPenColor->OnChange = [this](TColorSpec* Spec) {
    if (TLORect* c = Copy()) c->SetFrameColor(Spec);
  };
  frmBrushColor->OnChange = [this](TColorSpec* Spec) {
    if (TLORect* c = Copy()) c->SetFillColor(Spec);
  };
  seFrameWidth->SetOnChange([this](TObject*) {
    TLORect* c = Copy();
    // While the edit's value counts as invalid, the copy keeps its last width.
    if (c && !IsSpinEditValueInvalid(seFrameWidth)) c->SetFrameWidth(seFrameWidth->Value());
  });
  chkRound->SetOnClick([this](TObject*) {
    if (TLORect* c = Copy()) c->SetRoundRect(chkRound->Checked());
  });
  rbTransparent->SetOnClick([this](TObject*) { FillChoiceClick(); });
  rbFillColor->SetOnClick([this](TObject*) { FillChoiceClick(); });
  // Only the size reaches the copy; a new left or top goes to the object in SaveTo.
  frmPosition->OnChange = [this](TObject*) {
    TLORect* c = Copy();
    if (!c) return;
    TPositionData d;
    frmPosition->GetData(d);
    c->SetWidth(d.Width);
    c->SetHeight(d.Height);
    Preview->UpdatePreview();
  };
}

// FPage is null if LoadFrom never accepted an object, and then there is no page to store. The
// colour panels belong to the form and are destroyed after this body has run, so their handlers,
// which capture this, are cleared first.
TfrmRectProperty::~TfrmRectProperty() {
  if (FPage) StorePage(Notebook1, *FPage);
  frmPenColor->OnChange = nullptr;
  frmBrushColor->OnChange = nullptr;
}

// Null when the preview holds no rectangle, which is why each caller tests the result.
TLORect* TfrmRectProperty::Copy() const { return dynamic_cast<TLORect*>(Preview->Object()); }

// Runs for either radio button, and from LoadFrom so that the colour panel's enabled state agrees
// with the fill just loaded.
void TfrmRectProperty::FillChoiceClick() {
  frmBrushColor->SetEnabled(rbFillColor->Checked());
  if (TLORect* c = Copy()) c->SetFillInside(rbFillColor->Checked());
}

// An object that is no TLORect leaves the dialog untouched. The copy is put into the preview
// first, so a handler set off by the settings below acts on the new copy and not on an earlier
// one.
void TfrmRectProperty::LoadFrom(TDrawObject* Obj) {
  auto* rect = dynamic_cast<TLORect*>(Obj);
  if (!rect) return;
  Preview->SetObject(CopyDrawObject(Obj, nullptr));
  frmPenColor->SetColorSpec(&rect->FrameColor());
  frmBrushColor->SetColorSpec(&rect->FillColor());
  TPositionData d;
  ReadObjectPosition(Obj, d);
  d.HasAutoSize = false;
  d.HasBlend = false;
  frmPosition->SetData(d);
  FFrameWidth.Show(seFrameWidth, rect->FrameWidth());
  // The exact type is compared because the cast above also accepts derived classes; each of those
  // is treated as an ellipse.
  const bool plain = typeid(*Obj) == typeid(TLORect);
  rbTransparent->SetChecked(!rect->FillInside());
  rbFillColor->SetChecked(rect->FillInside());
  FillChoiceClick();
  // Set even when the box is hidden below: SaveTo writes the box back regardless, so an ellipse
  // gets its own flag back.
  chkRound->SetChecked(rect->RoundRect());
  chkRound->SetVisible(plain);
  SetCaption(plain ? "四角図形の設定"_sj : "円図形の設定"_sj);
  FPage = plain ? &gRectPage : &gEllipsePage;
  RestorePage(Notebook1, TabbedPanel1, *FPage);
  Preview->UpdatePreview();
}

void TfrmRectProperty::SaveTo(TDrawObject* Obj) {
  auto* rect = dynamic_cast<TLORect*>(Obj);
  if (!rect) return;
  TPositionData d;
  frmPosition->GetData(d);
  WriteObjectPosition(Obj, d);
  rect->SetFrameColor(frmPenColor->GetColorSpec());
  rect->SetFillColor(frmBrushColor->GetColorSpec());
  // A width the user left alone is returned as stored, even if it lies outside the edit's range.
  rect->SetFrameWidth(FFrameWidth.Take(seFrameWidth));
  rect->SetFillInside(rbFillColor->Checked());
  rect->SetRoundRect(chkRound->Checked());
}

namespace {

class TDORectEditor : public TDOPropertyEditor<TLORect, TfrmRectProperty> {};

}  // namespace

// TDORectEditor is local to this file, so other code reaches it through this call.
void RegisterRectEditor() { RegisterPropertyEditor<TDORectEditor>(); }
