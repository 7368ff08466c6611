#pragma once
// The credits roll of the about box: a text of lines that scrolls up over
// whatever lies beneath the control, one pixel a step, and starts again
// from the bottom once its last line has left the top edge.
#include "platform/rtl/string_list.h"
#include "platform/vcl/controls.h"

class TStaffRoll : public TGraphicControl {
  VN_CLASS(TStaffRoll, TGraphicControl)
 public:
  explicit TStaffRoll(TComponent* Owner = nullptr);
  ~TStaffRoll() override;

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TStringList& StaffText() const { return *FStaffText; }
  void SetStaffText(const TStrings& Value) { FStaffText->Assign(Value); }
  // Only stored: the roll always starts again.
  bool Repeating() const { return FRepeating; }
  void SetRepeating(bool Value) { FRepeating = Value; }
  TNotifyEvent OnRolled;

  // Pixels scrolled so far.
  int Position() const { return FPosition; }
  // The height the whole text takes in the control's width.
  int TextHeight();
  void Step();

 protected:
  void Paint() override;
  void CMFontChanged() override;

 private:
  uint32_t AlignFlag() const;
  std::unique_ptr<TStringList> FStaffText;
  AnsiString FText;
  TAlignment FAlignment = taLeftJustify;
  bool FRepeating = true;
  int FPosition = 0;
  int FTextHeight = -1;
};
