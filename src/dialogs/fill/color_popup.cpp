#include "dialogs/fill/color_popup.h"

#include <memory>

#include "editor/data_module.h"

namespace vn::dialogs {
namespace {

TColorPopupClaim* gHolder = nullptr;
TNotifyEvent gSavedSelected, gSavedClosed;

}  // namespace

TfrmColorGrid* TColorPopupClaim::Popup() {
  if (frmColorGrid) return frmColorGrid;
  // Kept to the end of the process: its window must not outlive the
  // application that static destruction has already taken down.
  static TfrmColorGrid* own = new TfrmColorGrid(nullptr);
  return own;
}

bool TColorPopupClaim::Holding() const { return gHolder == this; }

void TColorPopupClaim::Drop(TPoint Screen, TColor Color, std::function<void(TColor)> OnChosen,
                            std::function<void()> OnCancelled) {
  TfrmColorGrid* popup = Popup();
  if (gHolder && gHolder != this) gHolder->Release();
  if (!gHolder) {
    gSavedSelected = popup->OnColorSelected;
    gSavedClosed = popup->OnPopupClosed;
    gHolder = this;
  }
  // The claim stays until the popup closes (a choice hides it first), so
  // the handlers it replaced never hear of this choice. Callbacks are
  // copied out first: releasing replaces the handler that is running.
  auto done = std::make_shared<bool>(false);
  popup->OnColorSelected = [OnChosen, done](TObject* Sender) {
    const TColor c = static_cast<TfrmColorGrid*>(Sender)->GetColor();
    *done = true;
    auto chosen = OnChosen;
    if (chosen) chosen(c);
  };
  popup->OnPopupClosed = [this, OnCancelled, done](TObject*) {
    if (!Holding()) return;
    const bool cancelled = !*done;
    auto cancel = OnCancelled;
    Release();
    if (cancelled && cancel) cancel();
  };
  popup->SetUseTransparent(0);
  popup->SetColor(Color);
  popup->SetLeft(Screen.X);
  popup->SetTop(Screen.Y);
  popup->Show();
}

void TColorPopupClaim::Release() {
  if (gHolder != this) return;
  gHolder = nullptr;
  TfrmColorGrid* popup = Popup();
  popup->OnColorSelected = std::move(gSavedSelected);
  popup->OnPopupClosed = std::move(gSavedClosed);
  gSavedSelected = nullptr;
  gSavedClosed = nullptr;
}

}  // namespace vn::dialogs
