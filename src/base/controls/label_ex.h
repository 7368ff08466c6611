#pragma once
// A label whose text is edited as a list of lines (multi-line notices).
#include <memory>

#include "platform/rtl/string_list.h"
#include "platform/vcl/std_controls.h"

class TLabelEx : public TCustomLabel {
  VN_CLASS(TLabelEx, TCustomLabel)
 public:
  explicit TLabelEx(TComponent* Owner = nullptr);
  ~TLabelEx() override;
  TStringList& Lines() const { return *FLines; }
  void SetLines(const TStrings& Value) { FLines->Assign(Value); }

 protected:
  // The caption set directly becomes the lines.
  void CMTextChanged() override;

 private:
  void LinesChanged();
  std::unique_ptr<TStringList> FLines;
  bool FFromLines = false;
};
