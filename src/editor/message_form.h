#pragma once
// The program's message box: a text on a shadowed panel and up to three
// buttons. One or two buttons read "はい" and "いいえ" whatever their kinds
// and are centred; three keep their kinds' captions and places.
#include "base/app_frame.h"
#include "base/controls/label_ex.h"
#include "base/controls/panels.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"

class TfrmMessage : public TForm {
  VN_CLASS(TfrmMessage, TForm)
 public:
  explicit TfrmMessage(TComponent* Owner = nullptr);
  TShadowPanel* ShadowPanel1;
  TLabelEx* Label1;
  TBitBtn* BitBtn1;
  TBitBtn* BitBtn2;
  TBitBtn* BitBtn3;

  // Kinds beyond the third are not shown; the default and cancel roles go
  // to the buttons at those indexes (none outside 0..2).
  void SetButtons(const TBitBtnKinds& Kinds, int DefaultIndex, int CancelIndex);

 protected:
  void DoShow() override;
};
