#pragma once
// What the paper dialogs build their controls with: a named control placed
// on its parent (with its caption where it has one), and a shown hint.
#include "platform/vcl/controls.h"

namespace vn::printing {

template <class T>
T* MakeControl(TWinControl* Parent, TComponent* Owner, const char* Name, const AnsiString& Caption, int X, int Y,
               int W, int H) {
  auto* c = new T(Owner);
  c->SetName(Name);
  c->SetParent(Parent);
  c->SetBounds(X, Y, W, H);
  if constexpr (requires { c->SetCaption(Caption); }) c->SetCaption(Caption);
  return c;
}

inline void ShowHintOf(TControl* Control, const AnsiString& Text) {
  Control->SetHint(Text);
  Control->SetShowHint(true);
}

}  // namespace vn::printing
