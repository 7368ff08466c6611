#pragma once
// Parts the picture choosers and their browsers build alike: a named
// control at a place, the thumbnail-size group, and the warning shown
// where a collection is missing.
#include "platform/vcl/controls.h"

class TPanel;
class TRadioGroup;

namespace vn::dialogs {

template <class T>
T* PutControl(TWinControl* Parent, TComponent* Owner, const AnsiString& Name, int L, int T_, int W, int H,
              const AnsiString& Caption = AnsiString()) {
  auto* c = new T(Owner);
  c->SetName(Name);
  c->SetParent(Parent);
  c->SetBounds(L, T_, W, H);
  if (!Caption.empty()) c->SetCaption(Caption);
  return c;
}

// "サイズ" with 50x50 ... 200x200 in four columns, 100x100 chosen; aligned
// to the bottom of Parent.
TRadioGroup* PutThumbnailSizeGroup(TWinControl* Parent, TComponent* Owner);
// The thumbnail edge the group's choice stands for (50, 100, 150 or 200).
int ThumbnailSizeOf(const TRadioGroup* Group);
// A panel filling Parent with the lines centred, macros expanded.
TPanel* PutWarningPanel(TWinControl* Parent, TComponent* Owner, const AnsiString& FirstLine);
// The top row of a browser: a panel for the genre or folder controls.
TPanel* PutTopRow(TWinControl* Parent, TComponent* Owner, const AnsiString& Name);

}  // namespace vn::dialogs
