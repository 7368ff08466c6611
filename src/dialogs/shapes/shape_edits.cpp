/*
 * Builds millimetre edits and keeps the exact stored number behind each, so that opening a dialog
 * and pressing OK does not round or clamp an object. The line rows use one kept value per
 * coordinate: Build creates the controls and must come first, Load fills them, and Save hands the
 * results back to a line.
 */
#include "dialogs/shapes/shape_edits.h"

#include "dialogs/frame/dialog_build.h"
#include "layout/objects/line_objects.h"
#include "platform/vcl/containers.h"

namespace vn::dialogs {

TExSpinEdit* PlaceMmEdit(TWinControl* Parent, TComponent* Owner, const AnsiString& Name, int L, int T, int Min,
                         int Max, int Step) {
  auto* e = Place<TExSpinEdit>(Parent, Owner, Name, L, T, 70, 22);
  e->SetMinValue(Min);
  e->SetMaxValue(Max);
  // With a ratio of 10 a value of 125 is shown as 12.5.
  e->SetValueRatio(10);
  e->SetIncrement(Step);
  e->SetDisplayFormat("%.1f");
  return e;
}

void TKeptValue::Show(TExSpinEdit* Edit, int32_t Stored) {
  FStored = Stored;
  Edit->SetValue(Edit->CheckValue(Stored));
  // Read back from the edit, so that Take compares with what the edit really holds after range
  // checking.
  FShown = Edit->Value();
}

int32_t TKeptValue::Take(const TExSpinEdit* Edit) const {
  const int v = Edit->Value();
  // With a range of 0 to 200 and 250 stored, the edit shows 200 and Take gives 250; after typing
  // 15.0 it gives 150. Going back to 20.0 gives 250 again, since only the values are compared.
  return v == FShown ? FStored : Edit->CheckValue(v);
}

void TLinePositionRows::Build(TWinControl* Page, TComponent* Owner, int L, int T) {
  // The edit member is a reference to the class's own pointer, so the assignment in the loop fills
  // esStartX and the others.
  struct {
    TExSpinEdit*& edit;
    const char* name;
    const AnsiString& caption;
    const AnsiString& hint;
  } rows[4] = {
      {esStartX, "esStartX", "始点Ｘ(&A)"_sj, "ﾗﾍﾞﾙの左端からの位置を指定します"_sj},
      {esStartY, "esStartY", "始点Ｙ(&B)"_sj, "ﾗﾍﾞﾙの上端からの位置を指定します"_sj},
      {esEndX, "esEndX", "終点Ｘ(&C)"_sj, "ﾗﾍﾞﾙの左端からの位置を指定します"_sj},
      {esEndY, "esEndY", "終点Ｙ(&D)"_sj, "ﾗﾍﾞﾙの上端からの位置を指定します"_sj},
  };
  for (int i = 0; i < 4; ++i) {
    const int y = T + i * 30;
    TLabel* label = PlaceLabel(Page, AnsiString("lbl") + rows[i].name, L, y + 4, rows[i].caption);
    // Ends dragged past the label's left or top edge keep their place.
    rows[i].edit = PlaceMmEdit(Page, Owner, rows[i].name, L + 90, y, -10000, 10000, 10);
    rows[i].edit->SetHint(rows[i].hint);
    label->SetFocusControl(rows[i].edit);
    PlaceLabel(Page, AnsiString("lblUnit") + rows[i].name, L + 166, y + 4, "mm");
  }
  auto* group = Place<TGroupBox>(Page, Owner, "gbSettings", L, T + 124, 200, 76, "設定"_sj);
  cbDontPrint = Place<TCheckBox>(group, Owner, "cbDontPrint", 12, 22, 180, 20, "印刷しない(&P)"_sj);
  cbDontPrint->SetHint("ﾗﾍﾞﾙｼｰﾄ印刷時に印刷しないようにします"_sj);
  cbLock = Place<TCheckBox>(group, Owner, "cbLock", 12, 46, 180, 20, "ロックする(&K)"_sj);
  cbLock->SetHint("移動やｻｲｽﾞ変更できないようにします"_sj);
}

void TLinePositionRows::Load(const TLOLine& Line) {
  FKept[0].Show(esStartX, Line.StartX());
  FKept[1].Show(esStartY, Line.StartY());
  FKept[2].Show(esEndX, Line.EndX());
  FKept[3].Show(esEndY, Line.EndY());
  // The box is the inverse of Movable; Save turns it round again.
  cbLock->SetChecked(!Line.Movable());
  cbDontPrint->SetChecked(Line.DontPrint());
}

void TLinePositionRows::Save(TLOLine& Line) const {
  Line.SetStartPoint({FKept[0].Take(esStartX), FKept[1].Take(esStartY)});
  Line.SetEndPoint({FKept[2].Take(esEndX), FKept[3].Take(esEndY)});
  Line.SetMovable(!cbLock->Checked());
  Line.SetDontPrint(cbDontPrint->Checked());
}

void TLinePositionRows::SetOnChange(const TNotifyEvent& Handler) {
  for (TExSpinEdit* e : {esStartX, esStartY, esEndX, esEndY}) e->SetOnChange(Handler);
}

// Only the coordinates are switched; the print and lock boxes stay usable.
void TLinePositionRows::SetPointsEnabled(bool Value) {
  for (TExSpinEdit* e : {esStartX, esStartY, esEndX, esEndY}) e->SetEnabled(Value);
}

}  // namespace vn::dialogs
