#pragma once
// The property dialog of rectangles and ellipses: frame colour and width,
// rounded corners, the fill, and the position panel, with a live preview.
#include "dialogs/fill/color_spec_panel.h"
#include "dialogs/shapes/shape_edits.h"

class TFormPanel;
class TNotebook;
class TTabbedPanel;
class TframeObjectPreview;
class TfrmPosition;
class TDrawObject;
class TLORect;

class TfrmRectProperty : public TForm {
  VN_CLASS(TfrmRectProperty, TForm)
 public:
  explicit TfrmRectProperty(TComponent* Owner);
  ~TfrmRectProperty() override;
  void LoadFrom(TDrawObject* Obj);
  void SaveTo(TDrawObject* Obj);
  void FillChoiceClick();

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TFormPanel* fpnlPenColor;
  TfrmColorSpec* frmPenColor;
  TExSpinEdit* seFrameWidth;
  TCheckBox* chkRound;
  TRadioButton* rbTransparent;
  TRadioButton* rbFillColor;
  TFormPanel* fpnlBrushColor;
  TfrmColorSpec* frmBrushColor;
  TFormPanel* fpnlPosition;
  TfrmPosition* frmPosition;
  TframeObjectPreview* Preview;
  TBitBtn* btnOk;
  TButton* btnCancel;

 private:
  TLORect* Copy() const;
  vn::dialogs::TKeptValue FFrameWidth;
  int* FPage = nullptr;
};

void RegisterRectEditor();
