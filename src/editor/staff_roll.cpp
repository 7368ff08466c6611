/*
 * Scrolls a block of text upward through the control. A change to the string list rebuilds one
 * joined string and drops the cached height; Step advances the offset and invalidates, and Paint
 * draws the string at that offset. The class has no timer of its own, so its user sets the speed
 * by calling Step.
 */
#include "editor/staff_roll.h"

#include "platform/gdi/graphic.h"
#include "platform/vcl/draw_text.h"
#include "platform/vcl/publish.h"

VN_PUBLISHED(TStaffRoll) {
  vn::vcl::PublishControl(p, vn::vcl::pubControl);
  p.Enum("Alignment", &TStaffRoll::Alignment, &TStaffRoll::SetAlignment, vn::vcl::AlignmentInfo)
      .Default(taLeftJustify);
  p.Strings("StaffText", &TStaffRoll::StaffText);
  p.Bool("Repeating", &TStaffRoll::Repeating, &TStaffRoll::SetRepeating).Default(true);
}

TStaffRoll::TStaffRoll(TComponent* Owner) : TGraphicControl(Owner), FStaffText(std::make_unique<TStringList>()) {
  FStaffText->SetOnChange([this](TObject*) {
    // One block, its lines joined as the text's own line ends.
    FText.clear();
    for (int i = 0; i < FStaffText->Count(); ++i) {
      if (i) FText += "\r\n";
      FText += (*FStaffText)[i];
    }
    // -1 means not measured; TextHeight measures again when next asked.
    FTextHeight = -1;
    Invalidate();
  });
}

// The handler captures this, so it is detached before the members are destroyed.
TStaffRoll::~TStaffRoll() { FStaffText->SetOnChange(nullptr); }

void TStaffRoll::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TStaffRoll::CMFontChanged() {
  TGraphicControl::CMFontChanged();
  FTextHeight = -1;
}

uint32_t TStaffRoll::AlignFlag() const {
  return FAlignment == taRightJustify ? DT_RIGHT : FAlignment == taCenter ? DT_CENTER : DT_LEFT;
}

int TStaffRoll::TextHeight() {
  if (FTextHeight < 0) {
    // The small bitmap lends a device context, so measuring works outside painting.
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas().Font().Assign(Font());
    TRect r{0, 0, ClientWidth(), 0};
    FTextHeight =
        FText.empty() ? 0 : DrawText(probe.Canvas().Handle(), FText, r, DT_CALCRECT | DT_NOPREFIX | AlignFlag());
  }
  return FTextHeight;
}

void TStaffRoll::Step() {
  ++FPosition;
  // With a client height of 100 and a text of 300, position 400 still passes and 401 wraps to 0.
  if (ClientHeight() + TextHeight() - FPosition < 0) {
    FPosition = 0;
    if (OnRolled) OnRolled(this);
  }
  Invalidate();
}

void TStaffRoll::Paint() {
  // The parent has just painted what lies beneath; the text goes over it.
  TCanvas& c = *Canvas();
  c.Font().Assign(Font());
  c.Brush().SetStyle(bsClear);
  // Position 0 puts the text just below the lower edge.
  TRect r{0, ClientHeight() - FPosition, ClientWidth(), 32767};
  const HDC dc = c.Handle();
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, 0, 0, ClientWidth(), ClientHeight());
  DrawText(dc, FText, r, DT_NOPREFIX | AlignFlag());
  RestoreDC(dc, saved);
}
