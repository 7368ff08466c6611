/*
 * Builds the message box in code and fits its buttons in two stages. The constructor makes the
 * three buttons with a default set, and SetButtons may replace their kinds and roles. DoShow then
 * decides captions, places and focus from which buttons are visible, so SetButtons has to be
 * called before the box is shown.
 */
#include "editor/message_form.h"

#include "base/controls/form_setup.h"
#include "base/controls/notifiers.h"
#include "platform/vcl/placement.h"

VN_PUBLISHED(TfrmMessage) {}

namespace {
// TColor holds blue, green, red from the high byte down: blue AF, green E7, red FF, a pale warm
// tone.
constexpr TColor kBoxColor = TColor(0xAFE7FF);
constexpr TColor kPanelColor = TColor(0xE6E6E6);
}  // namespace

TfrmMessage::TfrmMessage(TComponent* Owner) : TForm(Owner) {
  SetName("frmMessage");
  SetBorderStyle(bsDialog);
  SetPosition(poDesigned);
  SetClientSize(365, 186);
  Font()->SetName("MS UI Gothic");
  Font()->SetCharset(SHIFTJIS_CHARSET);
  Font()->SetHeight(-12);
  ShadowPanel1 = new TShadowPanel(this);
  ShadowPanel1->SetName("ShadowPanel1");
  ShadowPanel1->SetParent(this);
  ShadowPanel1->SetBounds(12, 12, 337, 105);
  ShadowPanel1->SetColor(kPanelColor);
  ShadowPanel1->SetShadowColor(clBlack);
  ShadowPanel1->SetShadowWidth(2);
  Label1 = new TLabelEx(this);
  Label1->SetName("Label1");
  Label1->SetParent(ShadowPanel1);
  // Centred in the panel: 13 pixels are left on each side, both across and down.
  Label1->SetBounds((337 - 310) / 2, (105 - 78) / 2, 310, 78);
  Label1->SetAlignment(taCenter);
  Label1->SetLayout(tlCenter);
  Label1->SetWordWrap(true);
  // An ampersand in a message is shown as it is, not taken as an accelerator mark.
  Label1->SetShowAccelChar(false);
  Label1->SetColor(kPanelColor);
  auto button = [this](const char* Name, int Left) {
    auto* b = new TBitBtn(this);
    b->SetName(Name);
    b->SetParent(this);
    b->SetBounds(Left, 136, 84, 36);
    return b;
  };
  BitBtn1 = button("BitBtn1", 16);
  BitBtn1->SetKind(bkOK);
  BitBtn2 = button("BitBtn2", 120);
  BitBtn2->SetCaption("キャンセル"_sj);
  BitBtn2->SetModalResult(mrCancel);
  BitBtn2->SetCancel(true);
  BitBtn3 = button("BitBtn3", 260);
  BitBtn3->SetKind(bkNo);
  // Follows SetKind, which puts the kind's own caption on the button.
  BitBtn3->SetCaption("キャンセル"_sj);
  BitBtn3->SetVisible(false);
  // The pattern is painted by the box itself, not by a background control.
  SetOnPaint([this](TObject*) { TileDialogPattern(*Canvas(), ClientRect()); });
  InitializeForm(this);
  SetColor(kBoxColor);
  SetCaption(Application->Title());
  // With 256 colours or fewer the pale tone may not be available, so the system's button colour is
  // used.
  if (vn::vcl::ScreenColorBits() <= 8) SetColor(clBtnFace);
}

void TfrmMessage::SetButtons(const TBitBtnKinds& Kinds, int DefaultIndex, int CancelIndex) {
  TBitBtn* buttons[3] = {BitBtn1, BitBtn2, BitBtn3};
  for (int k = 0; k < 3; ++k) {
    TBitBtn* b = buttons[k];
    if (k >= static_cast<int>(Kinds.size())) {
      b->SetVisible(false);
      continue;
    }
    b->SetVisible(true);
    b->SetKind(Kinds[k]);
    if (Kinds[k] == bkCancel) b->SetCaption("キャンセル"_sj);
    if (Kinds[k] != bkOK && Kinds[k] != bkYes) {
      TBitmap none;
      b->SetGlyph(&none);
    }
  }
  // SetKind also gives default and cancel roles by kind, so they are all cleared before the
  // requested ones are set.
  for (TBitBtn* b : buttons) {
    b->SetDefault(false);
    b->SetCancel(false);
  }
  if (DefaultIndex >= 0 && DefaultIndex <= 2) buttons[DefaultIndex]->SetDefault(true);
  if (CancelIndex >= 0 && CancelIndex <= 2) buttons[CancelIndex]->SetCancel(true);
}

void TfrmMessage::DoShow() {
  if (!BitBtn3->Visible()) {
    // Only the captions change: a bkOK button that reads "はい" still closes the box with mrOk.
    BitBtn1->SetCaption("はい"_sj);
    BitBtn2->SetCaption("いいえ"_sj);
    // With the constructor's sizes the gap is 120 - (16 + 84) = 20. Two buttons take 188 of 365
    // pixels and start at 88 and 192; a single one starts at 140.
    const int gap = BitBtn2->Left() - (BitBtn1->Left() + BitBtn1->Width());
    const int n = (BitBtn1->Visible() ? 1 : 0) + (BitBtn2->Visible() ? 1 : 0);
    const int total = n * BitBtn1->Width() + (n - 1) * gap;
    int left = (ClientWidth() - total) / 2;
    for (TBitBtn* b : {BitBtn1, BitBtn2}) {
      if (!b->Visible()) continue;
      b->SetLeft(left);
      left += BitBtn1->Width() + gap;
    }
  }
  // The focus goes to the visible default button before the inherited DoShow runs the OnShow
  // handler.
  for (TBitBtn* b : {BitBtn1, BitBtn2, BitBtn3})
    if (b->Visible() && b->Default()) SetActiveControl(b);
  TForm::DoShow();
}
