#pragma once
// The decorative string dialog: the text, its alignment and picture font,
// and the position panel; also the chooser of a new decorative string.
#include <memory>
#include <vector>

#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

class TFormPanel;
class TNotebook;
class TTabbedPanel;
class TfrmPosition;
class TDrawObject;
class TBitmap;

// Only space, "!", "?", digits and Latin letters have pictures.
bool IsDecoStringText(const AnsiString& Text);

class TfrmDecoString : public TForm {
  VN_CLASS(TfrmDecoString, TForm)
 public:
  explicit TfrmDecoString(TComponent* Owner);
  ~TfrmDecoString() override;
  void LoadFrom(TDrawObject* Obj);
  void SaveTo(TDrawObject* Obj);
  bool HasFonts() const { return !FFontNumbers.empty(); }
  const std::vector<int32_t>& FontNumbers() const { return FFontNumbers; }
  // OK: refuses an empty text or letters without pictures, with a message.
  void btnOkClick();

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TEdit* edtDecoString;
  TComboBox* cmbAlign;
  TComboBox* cmbFont;
  TFormPanel* fpnlPosition;
  TfrmPosition* frmPosition;
  TBitBtn* btnOk;
  TButton* btnCancel;

 private:
  void ListFonts();
  TBitmap* Sample(int Index);
  std::vector<int32_t> FFontNumbers;
  std::vector<std::unique_ptr<TBitmap>> FSamples;
  int32_t FFontNo = 0;
  bool FNew = false;
};

void RegisterDecoStringEditor();
