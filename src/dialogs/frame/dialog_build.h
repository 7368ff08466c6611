#pragma once
// Small helpers the property dialogs build their controls with.
#include "platform/vcl/buttons.h"
#include "platform/vcl/std_controls.h"

namespace vn::dialogs {

// A control named Name on Parent, owned by Owner, at the given bounds.
template <class T>
T* Place(TWinControl* Parent, TComponent* Owner, const AnsiString& Name, int L, int T_, int W, int H,
         const AnsiString& Caption = AnsiString()) {
  auto* c = new T(Owner);
  c->SetName(Name);
  c->SetParent(Parent);
  c->SetBounds(L, T_, W, H);
  if (!Caption.empty()) c->SetCaption(Caption);
  return c;
}

// A transparent label as wide as its text, owned by its parent.
inline TLabel* PlaceLabel(TWinControl* Parent, const AnsiString& Name, int L, int T, const AnsiString& Caption) {
  auto* label = new TLabel(Parent);
  label->SetTransparent(true);
  label->SetName(Name);
  label->SetParent(Parent);
  label->SetLeft(L);
  label->SetTop(T);
  label->SetCaption(Caption);
  return label;
}

struct TDialogButtons {
  TBitBtn* Ok = nullptr;
  TButton* Cancel = nullptr;
};

// OK (result 1, default) and "キャンセル" (result 2, Escape) stacked from
// (L, T), each W × 28 with 6 pixels between.
TDialogButtons PlaceOkCancel(TCustomForm* Form, int L, int T, int W = 92, const AnsiString& OkName = "btnOK",
                             const AnsiString& CancelName = "btnCancel");

}  // namespace vn::dialogs
