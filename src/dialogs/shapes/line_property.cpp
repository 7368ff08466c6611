/*
 * Edits the colour, width and position of a line or arc while a preview shows the result on a
 * copy. LoadFrom fills the controls from the object and then gives the preview its copy; control
 * changes go into that copy, and SaveTo writes the same controls into the real object. Write
 * serves both paths, so the preview and the saved object get their values by the same rules.
 */
#include "dialogs/shapes/line_property.h"

#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/frame/editor_protocol.h"
#include "dialogs/frame/object_preview.h"
#include "dialogs/frame/remembered_page.h"
#include "dialogs/dialogs_init.h"
#include "layout/site/undo.h"
#include "layout/objects/line_objects.h"
#include "platform/vcl/containers.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

// The notebook page last open, kept apart for lines and arcs as long as the program runs.
int gLinePage = 0, gArcPage = 0;

}  // namespace

VN_PUBLISHED(TfrmLineProperty) {}

TfrmLineProperty::TfrmLineProperty(TComponent* Owner) : TForm(Owner) {
  SetName("frmLineProperty");
  SetCaption("直線の設定"_sj);
  SetBorderStyle(bsDialog);
  SetHelpContext(5017);
  SetKeyPreview(true);
  SetShowHint(true);
  constexpr int page = 372, side = 248;
  SetClientSize(8 + page + 8 + side + 8, 8 + 28 + 272 + 8);
  TabbedPanel1 = Place<TTabbedPanel>(this, this, "TabbedPanel1", 8, 8, page, 28);
  TStringList tabs;
  tabs.Add("線色"_sj);
  tabs.Add("位置"_sj);
  TabbedPanel1->SetTabs(tabs);
  Notebook1 = Place<TNotebook>(this, this, "Notebook1", 8, 36, page, 272);
  TStringList pages;
  pages.Add("Color");
  pages.Add("Position");
  Notebook1->SetPages(&pages);
  TabbedPanel1->OnChange = [this](TObject*) { Notebook1->SetPageIndex(TabbedPanel1->TabIndex()); };

  TWinControl* colorPage = Notebook1->Page(0);
  fpnlPenColor = Place<TFormPanel>(colorPage, this, "fpnlPenColor", 6, 6, 360, 232);
  frmPenColor = new TfrmColorSpec(this);
  frmPenColor->SetName("frmPenColor");
  fpnlPenColor->SetForm(frmPenColor);
  TLabel* widthLabel = PlaceLabel(colorPage, "lblLineWidth", 10, 248, "線の太さ(&F)"_sj);
  seLineWidth = vn::dialogs::PlaceMmEdit(colorPage, this, "seLineWidth", 100, 244, 1, 200, 1);
  widthLabel->SetFocusControl(seLineWidth);
  PlaceLabel(colorPage, "lblLineWidthUnit", 176, 248, "mm");

  Position.Build(Notebook1->Page(1), this, 12, 12);

  const int right = 8 + page + 8;
  const vn::dialogs::TDialogButtons b = vn::dialogs::PlaceOkCancel(this, right + side - 92, 8);
  btnOk = b.Ok;
  btnOk->SetName("btnOk");
  btnCancel = b.Cancel;
  Preview = new TframeObjectPreview(this);
  Preview->SetParent(this);
  Preview->SetBounds(right, 80, side, 8 + 28 + 272 - 80);
  InitializeForm(this);

  // The change handlers are attached after the controls are built and do nothing while Copy() is
  // null, as before the first LoadFrom.
  frmPenColor->OnChange = [this](TColorSpec* Spec) {
    if (TLOLine* c = Copy()) c->SetLineColor(Spec);
  };
  seLineWidth->SetOnChange([this](TObject*) {
    TLOLine* c = Copy();
    // A half-typed or empty width is skipped, so the preview keeps the last valid one.
    if (!c || IsSpinEditValueInvalid(seLineWidth)) return;
    c->SetLineWidth(seLineWidth->Value());
    Preview->UpdatePreview();
  });
  Position.SetOnChange([this](TObject*) {
    if (TLOLine* c = Copy()) {
      Write(*c, false);
      Preview->UpdatePreview();
    }
  });
}

TfrmLineProperty::~TfrmLineProperty() {
  // FPage is null if no line was ever loaded, and there is then no page to remember.
  if (FPage) StorePage(Notebook1, *FPage);
  // The handler captures this form, and the colour form is destroyed later with the owned
  // components, so it must not call back by then.
  frmPenColor->OnChange = nullptr;
}

TLOLine* TfrmLineProperty::Copy() const { return dynamic_cast<TLOLine*>(Preview->Object()); }

void TfrmLineProperty::LoadFrom(TDrawObject* Obj) {
  auto* line = dynamic_cast<TLOLine*>(Obj);
  if (!line) return;
  frmPenColor->SetColorSpec(&line->LineColor());
  FWidth.Show(seLineWidth, line->LineWidth());
  Position.Load(*line);
  // The exact class is compared: an object of a class derived from TLOCurve would get the line
  // caption and page.
  const bool arc = typeid(*Obj) == typeid(TLOCurve);
  SetCaption(arc ? "円弧の設定"_sj : "直線の設定"_sj);
  FPage = arc ? &gArcPage : &gLinePage;
  RestorePage(Notebook1, TabbedPanel1, *FPage);
  // The copy follows the controls, so on a first load their change events find no copy to
  // overwrite with half-loaded values.
  Preview->SetObject(CopyDrawObject(Obj, nullptr));
  Preview->UpdatePreview();
}

// Confirmed is true for the final save and takes the colour from GetColorSpec; the live preview
// takes CurrentColorSpec.
void TfrmLineProperty::Write(TLOLine& Line, bool Confirmed) {
  Line.SetLineColor(Confirmed ? frmPenColor->GetColorSpec() : frmPenColor->CurrentColorSpec());
  // Raises a width below the edit's minimum to that minimum, so a stored 0 is not written back.
  Line.SetLineWidth(std::max(FWidth.Take(seLineWidth), seLineWidth->MinValue()));
  Position.Save(Line);
}

void TfrmLineProperty::SaveTo(TDrawObject* Obj) {
  if (auto* line = dynamic_cast<TLOLine*>(Obj)) Write(*line, true);
}

namespace {

class TDOLineEditor : public TDOPropertyEditor<TLOLine, TfrmLineProperty> {};

}  // namespace

void RegisterLineEditor() { RegisterPropertyEditor<TDOLineEditor>(); }
