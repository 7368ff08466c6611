#pragma once
// The property dialog of straight lines and arcs: the line colour and width,
// the end points and the lock and print settings, with a live preview.
#include "dialogs/fill/color_spec_panel.h"
#include "dialogs/shapes/shape_edits.h"

class TFormPanel;
class TNotebook;
class TTabbedPanel;
class TframeObjectPreview;
class TDrawObject;
class TLOLine;

class TfrmLineProperty : public TForm {
  VN_CLASS(TfrmLineProperty, TForm)
 public:
  explicit TfrmLineProperty(TComponent* Owner);
  ~TfrmLineProperty() override;
  void LoadFrom(TDrawObject* Obj);
  void SaveTo(TDrawObject* Obj);

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TFormPanel* fpnlPenColor;
  TfrmColorSpec* frmPenColor;
  TExSpinEdit* seLineWidth;
  vn::dialogs::TLinePositionRows Position;
  TframeObjectPreview* Preview;
  TBitBtn* btnOk;
  TButton* btnCancel;

 private:
  void Write(TLOLine& Line, bool Confirmed);
  TLOLine* Copy() const;
  vn::dialogs::TKeptValue FWidth;
  int* FPage = nullptr;
};

void RegisterLineEditor();
