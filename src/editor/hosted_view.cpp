/*
 * Gives the hosted windows their shared closing rule and menu bar, builds either kind behind one
 * base pointer, and keeps one program-wide list of zoom resets that a single call runs in the
 * order they were added.
 */
#include "editor/hosted_view.h"

#include "editor/help_topics.h"
#include "editor/layout_window.h"
#include "editor/sheet_window.h"
#include "editor/main_form.h"

VN_PUBLISHED(THostedView) {}

namespace {

// A function-local static is built on first use, so a reset can be added even while globals
// elsewhere are still being initialised.
std::vector<std::function<void()>>& ZoomResets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}

}  // namespace

void AddRememberedZoomReset(std::function<void()> Reset) { ZoomResets().push_back(std::move(Reset)); }

void ResetRememberedZooms() {
  for (const std::function<void()>& reset : ZoomResets()) reset();
}

void THostedView::DoClose(TCloseAction& Action) {
  TForm::DoClose(Action);
  // A refusal stays a refusal; other outcomes, hiding included, become a free.
  if (Action != caNone) Action = caFree;
}

TToolBarEx* THostedView::CreateMenuBar(int ButtonWidth, int ButtonHeight,
                                       std::initializer_list<TMenuBarButton> Buttons) {
  auto* bar = new TToolBarEx(this);
  bar->SetName("tbMenu");
  bar->SetParent(this);
  bar->SetAlign(alTop);
  bar->SetFlat(true);
  bar->SetShowCaptions(true);
  bar->SetButtonWidth(ButtonWidth);
  bar->SetButtonHeight(ButtonHeight);
  bar->SetHeight(ButtonHeight + 2);
  int left = 0;
  for (const TMenuBarButton& m : Buttons) {
    auto* button = new TToolButtonEx(this);
    button->SetName(m.Name);
    button->SetCaption(m.Caption);
    button->SetDropdownMenu(m.Menu);
    // Rising values 0, 1, 2 express order, not pixels.
    button->SetLeft(left++);
    button->SetParent(bar);
    button->SetVisible(m.Visible && m.Menu);
    button->SetOnClick([button](TObject*) { button->CheckMenuDropdown(); });
  }
  return bar;
}

THostedView* CreateSheetWindow(TfrmMain& Main) { return new TfrmSheet(&Main); }
THostedView* CreateLayoutWindow(TfrmMain& Main) { return new TfrmLayout(&Main); }
