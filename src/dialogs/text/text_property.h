#pragma once
// The text property dialog: every text of a label, plain or bound to a
// profile field, edited on a working copy shown in the preview, on six
// pages (text, colour, transform, shadow, outline, position).
#include <memory>

#include "base/controls/form_panel.h"
#include "base/controls/spin_edit.h"
#include "base/controls/tabbed_panel.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/std_controls.h"

class TColorSpec;
class TDrawObject;
class TLOTextVardelV3;
class TTextPage;
class TfrmColorSpec;
class TfrmPosition;
class TfrmShadowSample;
class TfrmTextPropField;
class TfrmTextPropText;
class TfrmTransformProperty;
class TframeObjectPreview;

// The tabs, in their order.
enum TTextPropertyPage { tpText, tpTextColor, tpTransform, tpShadow, tpOutline, tpPosition };

constexpr int kTextHelpContext = 5007, kFieldTextHelpContext = 8014;

class TfrmTextProperty : public TForm {
  VN_CLASS(TfrmTextProperty, TForm)
 public:
  explicit TfrmTextProperty(TComponent* AOwner = nullptr);
  ~TfrmTextProperty() override;

  // Reads Obj (a TLOTextVardelV3; it is not changed).
  void LoadFrom(TDrawObject* Obj);
  // Writes the settings into Obj (the copy the frame hands back, and every
  // object of a bulk insertion).
  void SaveTo(TDrawObject* Obj);
  // What OK does: the checks, then the bulk insertion or the close.
  void OkClicked();
  void ShowPage(int Page);

  TLOTextVardelV3* WorkingCopy() const { return FCopy; }
  TfrmTextPropText* TextPage() const { return FTextPage; }
  TfrmTextPropField* FieldPage() const { return FFieldPage; }
  // The page interplay, as the controls' events run it.
  void OutlineClicked();
  void OutlineWidthChanged();
  void ShadowClicked();
  void PositionChanged();
  void FieldOptionsChanged();
  // Text colour 0, shadow 1, outline 2.
  void ColorChanged(int Which, TColorSpec* Spec);

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TFormPanel *fpnlText, *fpnlTextColor, *fpnlTransform, *fpnlShadow, *fpnlShadowColor, *fpnlOutlineColor,
      *fpnlPosition;
  TfrmColorSpec *frmTextColor, *frmShadowColor, *frmOutlineColor;
  TfrmTransformProperty* frmTransform;
  TfrmShadowSample* frmShadow;
  TfrmPosition* frmPosition;
  TRadioButton *rbShadowOn, *rbShadowOff, *rbOutlineOn, *rbOutlineOff;
  TLabel *lblOutlineWidth, *lblOutlineMM;
  TExSpinEdit* spnOutlineWidth;
  TframeObjectPreview* Preview;
  TBitBtn* btnOK;
  TButton* btnCancel;
  TSpeedButton* btnHelp;

 private:
  void UpdatePreview();
  bool IsNew() const { return FNew; }
  TLOTextVardelV3* FCopy = nullptr;
  TTextPage* FPage = nullptr;
  TfrmTextPropText* FTextPage = nullptr;
  TfrmTextPropField* FFieldPage = nullptr;
  bool FNew = false, FLoading = false;
  // What the user touched: only those settings are written back, so that a
  // value the dialog shows differently is stored as it was.
  bool FShadowTouched = false, FOutlineWidthTouched = false;
  bool FColorTouched[3] = {};
};
