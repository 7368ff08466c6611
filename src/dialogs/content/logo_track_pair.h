#pragma once
// A track bar and the spin edit beside it showing the same value: moving
// either moves the other, and the value reaches the dialog once.
#include <functional>

#include "platform/rtl/ansi_string.h"

class TComponent;
class TExSpinEdit;
class TTrackBar;
class TWinControl;

namespace vn::dialogs {

struct TTrackPairRange {
  int Min = 0, Max = 100;
  int Ratio = 1;       // the edit shows Value / Ratio
  int Frequency = 10;  // ticks
  int PageSize = 10;
};

class TTrackPair {
 public:
  void Build(TWinControl* Parent, TComponent* Owner, const AnsiString& TrackName, const AnsiString& EditName,
             int L, int T, int TrackWidth, const TTrackPairRange& Range);
  // Shows Value (clamped) in both without reporting it.
  void Show(int Value);
  // Value (clamped) in both, reported as a user's change.
  void Set(int Value);
  int Value() const;
  // The value the user set, by either control; the track bar clamps it.
  std::function<void(int)> OnChange;
  TTrackBar* Track = nullptr;
  TExSpinEdit* Edit = nullptr;

 private:
  bool FUpdating = false;
};

}  // namespace vn::dialogs
