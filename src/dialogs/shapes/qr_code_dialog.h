#pragma once
// "QRコードの設定": a profile QR code's item (address book or URL), carrier,
// the profile fields or typed texts it carries, its error correction and
// mask, and its position. It edits a private copy shown in the preview; a
// text no version can hold is reported in the dialog and OK waits for a
// shorter one.
#include <array>

#include "dialogs/frame/editor_protocol.h"
#include "layout/symbols/qr_objects.h"

class TCheckBox;
class TComboBox;
class TEdit;
class TFormPanel;
class TGroupBox;
class TLabel;
class TMenuItem;
class TNotebook;
class TPopupMenu;
class TRadioButton;
class TSpeedButton;
class TTabbedPanel;
class TBitBtn;
class TfrmPosition;
class TframeObjectPreview;

class TfrmQRCodeProperty : public TForm {
  VN_CLASS(TfrmQRCodeProperty, TForm)
 public:
  explicit TfrmQRCodeProperty(TComponent* Owner);
  ~TfrmQRCodeProperty() override;

  void LoadFrom(TDrawObject* Obj);
  void SaveTo(TDrawObject* Obj);

  // The fields a "▼" menu chooses from; Index 0..6: name, reading, tel 1,
  // tel 2, mail 1, mail 2, URL.
  enum { fName, fKana, fTel1, fTel2, fMail1, fMail2, fURL, FieldCount };
  TPopupMenu* FieldMenu(int Index) const { return FMenus[Index]; }
  // The menu's item clicked: its field number becomes the field's.
  void FieldMenuClick(int Index, TMenuItem* Item);
  // Marks the item of the field's present number (the menu's popup).
  void FieldMenuPopup(int Index);
  void UpdateFields();
  void ItemClick();
  void TypeClick();
  void LevelChange(TComboBox* Box);
  void CopyChanged();
  TLOProfileQR* Copy() const { return FCopy; }

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TframeObjectPreview* frameObjectPreview;
  TLabel* lblQRError;
  TRadioButton *rbFieldTel, *rbFieldUrl, *rbTypeDocomo, *rbTypeVodafone;
  TGroupBox *gbItem, *gbType, *gbSettings;
  TNotebook* nbField;
  std::array<TEdit*, FieldCount> Edits{};
  std::array<TSpeedButton*, FieldCount> FieldButtons{};
  TComboBox *cbLevelDocomo, *cbLevelVodafone, *cbMasking;
  TCheckBox *cbAutoMask, *cbAutoDivide, *cbFurikana;
  TLabel *lblAutoDivide, *lblFurikana;
  TFormPanel* fpnlPosition;
  TfrmPosition* frmPosition;
  TBitBtn* btnOK;

 protected:
  void DoShow() override;

 private:
  void Build();
  void BuildQRPage(TWinControl* Page);
  void ShowLevel();
  void SetTypeRadios();
  int32_t FieldID(int Index) const;
  void SetFieldID(int Index, int32_t Value);
  const AnsiString& FieldText(int Index) const;
  void SetFieldText(int Index, const AnsiString& Value);
  void EditChange(int Index);
  void PositionChange();

  TLOProfileQR* FCopy = nullptr;
  TProfileQRType FRememberedType = prqtDoCoMo;
  int32_t FStoredBlend = 100;
  std::array<TPopupMenu*, FieldCount> FMenus{};
  bool FUpdating = false, FShownOnce = false, FInCopyChanged = false;
};

class TDOQRCodeEditor : public TDOPropertyEditor<TLOProfileQR, TfrmQRCodeProperty> {};
