/*
 * Ties a track bar and a spin edit to one integer value. Build creates both and wires their events
 * so that a change in one is written to the other and then reported through OnChange. FUpdating
 * mutes the handlers during such writes, which keeps the two from answering each other.
 */
#include "dialogs/content/logo_track_pair.h"

#include "base/controls/spin_edit.h"
#include "dialogs/frame/dialog_build.h"
#include "platform/vcl/range_controls.h"

namespace vn::dialogs {

void TTrackPair::Build(TWinControl* Parent, TComponent* Owner, const AnsiString& TrackName,
                       const AnsiString& EditName, int L, int T, int TrackWidth, const TTrackPairRange& Range) {
  Track = Place<TTrackBar>(Parent, Owner, TrackName, L, T, TrackWidth, 30);
  Track->SetMin(Range.Min);
  Track->SetMax(Range.Max);
  Track->SetFrequency(Range.Frequency);
  Track->SetPageSize(Range.PageSize);
  Edit = new TExSpinEdit(Owner);
  Edit->SetName(EditName);
  Edit->SetMinValue(Range.Min);
  Edit->SetMaxValue(Range.Max);
  Edit->SetValueRatio(Range.Ratio);
  // With a ratio of 10 a step changes the value by 10, shown as 1.
  Edit->SetIncrement(Range.Ratio);
  Edit->SetDisplayFormat("%g");
  Edit->SetParent(Parent);
  Edit->SetBounds(L + TrackWidth + 6, T + 3, 70, 24);
  // The handlers hold this object's address, so it must stay in place while the controls can raise
  // events.
  Track->SetOnChange([this](TObject*) {
    if (FUpdating) return;
    const int v = Track->Position();
    FUpdating = true;
    Edit->SetValue(v);
    FUpdating = false;
    if (OnChange) OnChange(v);
  });
  Edit->SetOnChange([this](TObject*) {
    // Half-typed, invalid text leaves the bar and the dialog on the last value.
    if (FUpdating || IsSpinEditValueInvalid(Edit)) return;
    const int v = Edit->Value();
    FUpdating = true;
    Track->SetPosition(v);
    FUpdating = false;
    if (OnChange) OnChange(v);
  });
}

void TTrackPair::Show(int Value) {
  FUpdating = true;
  Track->SetPosition(Value);
  // Read back after clamping: in a range of 0 to 100, Show(130) puts 100 in both.
  Edit->SetValue(Track->Position());
  FUpdating = false;
}

void TTrackPair::Set(int Value) {
  Show(Value);
  if (OnChange) OnChange(Track->Position());
}

int TTrackPair::Value() const { return Track->Position(); }

}  // namespace vn::dialogs
