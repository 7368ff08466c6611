#pragma once
// The standard controls: labels (painted on their parent), and buttons,
// check boxes, radio buttons and edits as Qt widgets whose properties and
// events follow the VCL: setting Checked fires OnClick only on a change,
// MaxLength counts Shift-JIS bytes, Return presses the default button and
// Escape the cancel button.
#include "platform/vcl/controls.h"
#include "platform/vcl/message_dialog.h"

class QLineEdit;
class QPushButton;
class QAbstractButton;
class QString;

enum TTextLayout { tlTop, tlCenter, tlBottom };

class TCustomLabel : public TGraphicControl {
  VN_CLASS(TCustomLabel, TGraphicControl)
 public:
  explicit TCustomLabel(TComponent* owner = nullptr);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // Without it, the label fills its rectangle with Color first.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  // Alt and the caption's accelerator focus this control.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  bool CanAutoSize(int& newWidth, int& newHeight) override;
  bool CMDialogChar(char key) override;

 protected:
  void Paint() override;
  void CMTextChanged() override;
  void CMFontChanged() override;
  void Notification(TComponent* component, TOperation operation) override;
  // The text drawn (the caption; subclasses may change it).
  virtual AnsiString GetLabelText() const { return Caption(); }
  // Draws the text with DrawText's flags; with DT_CALCRECT only measures.
  virtual void DoDrawText(TRect& rect, uint32_t flags);

 private:
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FWordWrap = false, FTransparent = false, FShowAccelChar = true;
  TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  VN_CLASS(TLabel, TCustomLabel)
 public:
  explicit TLabel(TComponent* owner = nullptr) : TCustomLabel(owner) {}
};

// --- buttons -----------------------------------------------------------------------

class TButtonControl : public TWinControl {
  VN_CLASS(TButtonControl, TWinControl)
 public:
  explicit TButtonControl(TComponent* owner = nullptr);
  ~TButtonControl() override;

 protected:
  // The button widget (made by the subclass's constructor).
  QAbstractButton* ButtonWidget() const;
  AnsiString GetText() const override;
  void SetTextValue(const AnsiString& Value) override;
  // While set, changes of the checked state fire no OnClick.
  bool ClicksDisabled() const { return FClicksDisabled; }
  void SetClicksDisabled(bool Value) { FClicksDisabled = Value; }

 private:
  bool FClicksDisabled = false;
};

class TButton : public TButtonControl {
  VN_CLASS(TButton, TButtonControl)
 public:
  explicit TButton(TComponent* owner = nullptr);
  ~TButton() override;
  // Return presses the default button (unless another button has the focus).
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  // Escape presses the cancel button.
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  // The result a click gives the form (mrNone: none).
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  // Sets the form's ModalResult, then OnClick (or the action).
  void Click() override;
  bool CMDialogKey(uint16_t key, TShiftState shift) override;
  QPushButton* PushButton() const;

 private:
  bool FDefault = false, FCancel = false;
  TModalResult FModalResult = mrNone;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCustomCheckBox : public TButtonControl {
  VN_CLASS(TCustomCheckBox, TButtonControl)
 public:
  explicit TCustomCheckBox(TComponent* owner = nullptr);
  bool Checked() const { return FState == cbChecked; }
  void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return FState; }
  // A change fires OnClick (unless clicks are disabled).
  void SetState(TCheckBoxState Value);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  // The box on the left (taRightJustify) or on the right (taLeftJustify).
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // A click by the user: unchecked, (grayed,) checked, unchecked ...
  virtual void Toggle();

 private:
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
  TAlignment FAlignment = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
  VN_CLASS(TCheckBox, TCustomCheckBox)
 public:
  explicit TCheckBox(TComponent* owner = nullptr) : TCustomCheckBox(owner) {}
};

class TRadioButton : public TButtonControl {
  VN_CLASS(TRadioButton, TButtonControl)
 public:
  explicit TRadioButton(TComponent* owner = nullptr);
  bool Checked() const { return FChecked; }
  // Checking one unchecks the radio buttons of the same parent and fires
  // OnClick; unchecking fires nothing.
  void SetChecked(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);

 private:
  bool FChecked = false;
  TAlignment FAlignment = taRightJustify;
};

// --- edits -------------------------------------------------------------------------

enum TImeMode {
  imDisable,
  imClose,
  imOpen,
  imDontCare,
  imSAlpha,
  imAlpha,
  imHira,
  imSKata,
  imKata,
  imChinese,
  imSHanguel,
  imHanguel
};
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TBorderStyle { bsNoneBorder = 0, bsSingleBorder = 1 };

class TCustomEdit : public TWinControl {
  VN_CLASS(TCustomEdit, TWinControl)
 public:
  explicit TCustomEdit(TComponent* owner = nullptr);
  ~TCustomEdit() override;

  // The longest text in Shift-JIS bytes (0: no limit); longer input is refused.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  bool ReadOnly() const;
  void SetReadOnly(bool Value);
  // Shown for every character when not 0.
  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char Value);
  // imClose and imDisable keep the input method off.
  TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(TImeMode Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  bool BorderStyleSingle() const { return FBorder; }
  void SetBorderStyleSingle(bool Value);
  bool Modified() const;
  void SetModified(bool Value);

  // Selection in Shift-JIS bytes.
  int SelStart() const;
  void SetSelStart(int Value);
  int SelLength() const;
  void SetSelLength(int Value);
  AnsiString SelText() const;
  void SetSelText(const AnsiString& Value);
  void SelectAll();
  void ClearSelection();
  void Clear() { SetText(AnsiString()); }
  void CopyToClipboard();
  // Subclasses may keep the text from the clipboard.
  virtual void CutToClipboard();
  virtual void PasteFromClipboard();
  bool CanUndo() const;
  void Undo();

  // Fires on every change of the text, by the user or by the program.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  // The widget, for the controls built on edits (margins, buttons inside).
  QLineEdit* EditWidget() const;
  void DoEnter() override;

 protected:
  virtual void Change();
  AnsiString GetText() const override;
  void SetTextValue(const AnsiString& Value) override;
  void CMTextChanged() override {}

 private:
  int FMaxLength = 0;
  char FPasswordChar = 0;
  TImeMode FImeMode = imDontCare;
  TEditCharCase FCharCase = ecNormal;
  bool FAutoSelect = true, FBorder = true;
  TNotifyEvent FOnChange;
};

class TEdit : public TCustomEdit {
  VN_CLASS(TEdit, TCustomEdit)
 public:
  explicit TEdit(TComponent* owner = nullptr) : TCustomEdit(owner) {}
};

namespace vn::vcl {
// A Qt string position <-> a Shift-JIS byte offset in the same text.
int ByteOffsetOf(const QString& text, int position);
int PositionOfByte(const QString& text, int byteOffset);
}  // namespace vn::vcl
