/*
 * Keeps a label's caption and its list of lines in step both ways: a change to the list rebuilds
 * the caption, and a caption set directly refills the list. Each direction mutes the other, so one
 * edit does not bounce back.
 */
#include "base/controls/label_ex.h"

VN_PUBLISHED(TLabelEx) { p.Strings("Lines", &TLabelEx::Lines); }

TLabelEx::TLabelEx(TComponent* Owner) : TCustomLabel(Owner), FLines(std::make_unique<TStringList>()) {
  SetAutoSize(false);
  FLines->SetOnChange([this](TObject*) { LinesChanged(); });
}

TLabelEx::~TLabelEx() { FLines->SetOnChange(nullptr); }

void TLabelEx::LinesChanged() {
  // Lines A and B give "A\r\nB\r\n", which is cut to "A\r\nB".
  AnsiString text = FLines->Text();
  // The last line break goes, unless the text is no more than that.
  if (text.size() > 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  FFromLines = true;
  try {
    SetCaption(text);
  } catch (...) {
    FFromLines = false;
    throw;
  }
  FFromLines = false;
}

void TLabelEx::CMTextChanged() {
  TCustomLabel::CMTextChanged();
  if (FFromLines) return;
  TNotifyEvent saved = FLines->OnChange();
  FLines->SetOnChange(nullptr);
  FLines->SetText(Caption());
  FLines->SetOnChange(saved);
}
