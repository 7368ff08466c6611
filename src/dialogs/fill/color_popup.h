#pragma once
// The one colour-grid popup is shared by the layout window and every fill
// panel. A panel claims it while one of its colour buttons is down; the
// handlers it replaced come back when the choice ends or the panel goes,
// so no handler can outlive the panel it points at.
#include "base/controls/color_grid.h"

namespace vn::dialogs {

class TColorPopupClaim {
 public:
  ~TColorPopupClaim() { Release(); }
  // Shows the popup at Screen (top-left) with Color chosen; OnChosen gets
  // the colour, OnCancelled runs when the popup closes without one.
  void Drop(TPoint Screen, TColor Color, std::function<void(TColor)> OnChosen, std::function<void()> OnCancelled);
  // Puts the replaced handlers back (nothing when this claim holds none).
  void Release();
  bool Holding() const;
  // The popup this program shares (made on first use when the data module
  // has none, as in the tests).
  static TfrmColorGrid* Popup();
};

}  // namespace vn::dialogs
