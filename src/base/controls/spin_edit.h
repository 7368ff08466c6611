#pragma once
// The numeric entry field: an edit box with an up-down button at its right
// edge holding an integer value, shown as Value / ValueRatio through
// DisplayFormat (so tenths of a millimetre show as millimetres).
#include <functional>
#include <memory>

#include "platform/classes/component.h"

class QWidget;
class QLineEdit;

class TExSpinEdit : public TComponent {
  VN_CLASS(TExSpinEdit, TComponent)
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
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }

  // The text as the user sees it; setting it fires OnChange.
  const AnsiString& Text() const { return FText; }
  void SetText(const AnsiString& Value);
  // The text as a number; text that is not one (or lies outside the
  // integer range) reads as MinValue.
  int Value() const;
  void SetValue(int Value);
  int CheckValue(int V) const;

  virtual bool IsValidChar(char Ch) const;
  virtual void UpClick();
  virtual void DownClick();
  // A typed character: refused ones beep and are dropped; false then.
  bool KeyPress(char& Key);
  // Cut and paste reach the text only when it may be edited.
  bool CanCutOrPaste() const { return FEditorEnabled && !FReadOnly; }
  // Leaving the field rewrites a value outside the range.
  void DoExit();

  TNotifyEvent OnChange;
  // The beep of a refused key or step (the system's beep by default).
  std::function<void()> OnBeep;

  // The field on screen: an edit box and two arrow buttons, made on first
  // use; its edit box shows and edits Text.
  QWidget* Widget(QWidget* Parent = nullptr);
  QLineEdit* EditBox() const;
  int ButtonWidth() const { return 15; }

 private:
  class View;
  void Beep();
  int FMinValue = 0, FMaxValue = 0, FIncrement = 1, FValueRatio = 1;
  bool FEditorEnabled = true, FReadOnly = false, FAutoSelect = true;
  AnsiString FDisplayFormat = "%g", FText = "0";
  View* FView = nullptr;
};

// True when the text is empty, is not a number, or gives a value the range
// would change; dialogs ignore the edit then.
bool IsSpinEditValueInvalid(const TExSpinEdit* Edit);
