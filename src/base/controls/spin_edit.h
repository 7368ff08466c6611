#pragma once
// The numeric entry field: an edit box with an up-down button at its right
// edge holding an integer value, shown as Value / ValueRatio through
// DisplayFormat (so tenths of a millimetre show as millimetres).
#include <functional>

#include "platform/vcl/std_controls.h"

// The up-down button pair. It never takes the focus; pressing it hands the
// focus to FocusControl.
class TSpinButton : public TWinControl {
  VN_CLASS(TSpinButton, TWinControl)
 public:
  explicit TSpinButton(TComponent* Owner = nullptr);
  ~TSpinButton() override;
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value) { FFocusControl = Value; }
  TNotifyEvent OnUpClick, OnDownClick;

 protected:
  void Notification(TComponent* Component, TOperation Operation) override;

 private:
  class View;
  friend class View;
  void Pressed();
  TWinControl* FFocusControl = nullptr;
};

class TExSpinEdit : public TCustomEdit {
  VN_CLASS(TExSpinEdit, TCustomEdit)
 public:
  explicit TExSpinEdit(TComponent* Owner = nullptr);
  ~TExSpinEdit() override;

  int MinValue() const { return FMinValue; }
  void SetMinValue(int Value) { FMinValue = Value; }
  int MaxValue() const { return FMaxValue; }
  void SetMaxValue(int Value) { FMaxValue = Value; }
  int Increment() const { return FIncrement; }
  void SetIncrement(int Value) { FIncrement = Value; }
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool Value);
  const AnsiString& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const AnsiString& Value);
  int ValueRatio() const { return FValueRatio; }
  void SetValueRatio(int Value) { FValueRatio = Value; }

  // The text as a number; text that is not one (or lies outside the
  // integer range) reads as MinValue.
  int Value() const;
  void SetValue(int Value);
  int CheckValue(int V) const;

  virtual bool IsValidChar(char Ch) const;
  virtual void UpClick();
  virtual void DownClick();
  // Cut and paste reach the text only when it may be edited.
  bool CanCutOrPaste() const { return FEditorEnabled && !ReadOnly(); }
  void CutToClipboard() override;
  void PasteFromClipboard() override;

  // The beep of a refused key or step (the system's beep by default).
  std::function<void()> OnBeep;

  TSpinButton* Button() const { return FButton; }
  int ButtonWidth() const { return FButton ? FButton->Width() : 0; }
  // The least height that shows the text in the control's font.
  int MinHeight() const;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetEnabled(bool Value) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  // Refused characters beep and become 0.
  void KeyPress(char& Key) override;
  void DoEnter() override;
  // Leaving the field rewrites a value outside the range.
  void DoExit() override;
  void CMFontChanged() override;

 private:
  class Guard;
  void Beep();
  void PlaceButton();
  int FMinValue = 0, FMaxValue = 0, FIncrement = 1, FValueRatio = 1;
  bool FEditorEnabled = true, FDeleteKey = false, FCommandKey = false;
  AnsiString FDisplayFormat = "%g";
  TSpinButton* FButton = nullptr;
  Guard* FGuard = nullptr;
};

// True when the text is empty, is not a number, or gives a value the range
// would change; dialogs ignore the edit then.
bool IsSpinEditValueInvalid(const TExSpinEdit* Edit);
