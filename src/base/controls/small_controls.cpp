/*
 * Adds a frame to a speed button, accelerator handling to a tool bar, and a fixed rule for linked
 * actions to a tool button, leaving the rest to the base classes. The tool bar tries its own
 * buttons first and then passes the character to its other children.
 */
#include "base/controls/small_controls.h"

#include <cctype>

#include "base/controls/input_helpers.h"

VN_PUBLISHED(TFramedSpeedButton) {}

void TFramedSpeedButton::Paint() {
  if (!Down()) {
    TCanvas& c = *Canvas();
    c.Brush().SetStyle(bsClear);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(1);
    c.Pen().SetColor(clBtnHighlight);
    // Two hollow rectangles one pixel apart, light then dark, make the etched look; the base class
    // paints over them afterwards.
    c.Rectangle(1, 1, Width(), Height());
    c.Pen().SetColor(clBtnShadow);
    c.Rectangle(0, 0, Width() - 1, Height() - 1);
    c.Brush().SetStyle(bsSolid);
  }
  TSpeedButton::Paint();
}

VN_PUBLISHED(TToolBarEx) {}

namespace {
// The caption's accelerator ("&F" in "ファイル(&F)"), upper-cased; 0 without one.
char Accelerator(const AnsiString& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    // A doubled ampersand is a literal one, so both are skipped: "A&&B&c" gives C.
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return char(std::toupper(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}
}  // namespace

bool TToolBarEx::CMDialogChar(char Key) {
  if (WantsKeys || GetShiftState().Contains(ssAlt)) {
    const char wanted = char(std::toupper(static_cast<unsigned char>(Key)));
    for (int i = 0; i < ButtonCount(); ++i) {
      TToolButton* b = Buttons(i);
      if (b->Visible() && b->Enabled() && Accelerator(b->Caption()) == wanted) {
        b->Click();
        return true;
      }
    }
  }
  for (int i = 0; i < ControlCount(); ++i)
    if (!dynamic_cast<TToolButton*>(Controls(i)) && Controls(i)->CMDialogChar(Key)) return true;
  return false;
}

VN_PUBLISHED(TToolButtonEx) {}

void TToolButtonEx::ActionChange(TObject* Sender, bool) {
  // What the button was given stays; the action fills in only the defaults.
  TToolButton::ActionChange(Sender, true);
}
