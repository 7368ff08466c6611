/*
 * Moves position settings between an object and a small form of edits. ReadObjectPosition collects
 * a record from whatever interfaces the object offers, SetData shows it, GetData returns it with
 * the user's changes, and WriteObjectPosition puts it back. The form keeps both the record it was
 * given and the number each edit showed, so a value that an edit had to alter for display is not
 * written back by accident. SetData must therefore come before GetData.
 */
#include "dialogs/frame/position_panel.h"

#include "base/controls/form_setup.h"
#include "base/controls/spin_edit.h"
#include "base/interface_base.h"
#include "dialogs/frame/dialog_build.h"
#include "layout/objects/label_object.h"
#include "layout/site/lo_interfaces.h"
#include "platform/vcl/std_controls.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

// Indexes into FShown; the order must match the edits array in SetData.
enum { kRotate, kLeft, kTop, kWidth, kHeight, kBlend };

TExSpinEdit* PlaceEdit(TWinControl* Parent, const AnsiString& Name, int L, int T, int W, int Min, int Max,
                       int Ratio, int Step) {
  auto* e = Place<TExSpinEdit>(Parent, Parent, Name, L, T, W, 22);
  e->SetMinValue(Min);
  e->SetMaxValue(Max);
  e->SetValueRatio(Ratio);
  e->SetIncrement(Step);
  // A ratio of 10 means the value counts tenths: 1234 shows as 123.4.
  if (Ratio == 10) e->SetDisplayFormat("%.1f");
  return e;
}

// The value to give back: the stored one while the edit shows what it was
// given, else what the user typed, held inside the range.
int32_t Taken(const TExSpinEdit* Edit, int Shown, int32_t Stored) {
  // A stored width of 15 shows as 20, the minimum; left alone, it comes back as 15. Typing the
  // shown number again also counts as untouched.
  const int v = Edit->Value();
  return v == Shown ? Stored : Edit->CheckValue(v);
}

}  // namespace

VN_PUBLISHED(TfrmPosition) {}

TfrmPosition::TfrmPosition(TComponent* Owner) : TForm(Owner) {
  SetName("frmPosition");
  SetBorderStyle(bsNone);
  SetShowHint(true);
  SetClientSize(292, 132);

  // Left edges of label, edit and unit in the two columns. An edit ends 4 pixels before its unit:
  // 54 + 62 = 116 against 120, and 200 + 62 = 262 against 266.
  constexpr int c1 = 4, e1 = 54, u1 = 120, c2 = 150, e2 = 200, u2 = 266, ew = 62;
  lblRotate = PlaceLabel(this, "lblRotate", c1, 8, "回転(&R)"_sj);
  esRotate = PlaceEdit(this, "esRotate", e1, 4, ew, -360, 360, 1, 1);
  lblRotateUnit = PlaceLabel(this, "lblRotateUnit", u1, 8, "度"_sj);
  lblRotate->SetFocusControl(esRotate);

  cbLock = Place<TCheckBox>(this, this, "cbLock", c1, 32, 128, 20, "ロックする(&K)"_sj);
  cbLock->SetHint("移動やサイズ変更できないようにします"_sj);
  cbDontPrint = Place<TCheckBox>(this, this, "cbDontPrint", c2, 32, 134, 20, "印刷しない(&P)"_sj);
  cbDontPrint->SetHint("シート印刷時に印刷しないようにします"_sj);
  cbAutoSize = Place<TCheckBox>(this, this, "cbAutoSize", c1, 54, 200, 20, "自動サイズ調整(&A)"_sj);
  cbAutoSize->SetHint("オブジェクトの幅と高さを自動的に調整します"_sj);
  cbAutoSize->SetOnClick([this](TObject*) { cbAutoSizeClick(); });

  lblLeft = PlaceLabel(this, "lblLeft", c1, 84, "左(&L)"_sj);
  esLeft = PlaceEdit(this, "esLeft", e1, 80, ew, -10000, 10000, 10, 10);
  lblLeftUnit = PlaceLabel(this, "lblLeftUnit", u1, 84, "mm");
  lblTop = PlaceLabel(this, "lblTop", c2, 84, "上(&T)"_sj);
  esTop = PlaceEdit(this, "esTop", e2, 80, ew, -10000, 10000, 10, 10);
  lblTopUnit = PlaceLabel(this, "lblTopUnit", u2, 84, "mm");
  lblWidth = PlaceLabel(this, "lblWidth", c1, 110, "幅(&W)"_sj);
  // In tenths of a millimetre: 2.0 to 1000.0 mm, in steps of 1.0 mm.
  esWidth = PlaceEdit(this, "esWidth", e1, 106, ew, 20, 10000, 10, 10);
  lblWidthUnit = PlaceLabel(this, "lblWidthUnit", u1, 110, "mm");
  lblHeight = PlaceLabel(this, "lblHeight", c2, 110, "高さ(&H)"_sj);
  esHeight = PlaceEdit(this, "esHeight", e2, 106, ew, 20, 10000, 10, 10);
  lblHeightUnit = PlaceLabel(this, "lblHeightUnit", u2, 110, "mm");
  lblLeft->SetFocusControl(esLeft);
  lblTop->SetFocusControl(esTop);
  lblWidth->SetFocusControl(esWidth);
  lblHeight->SetFocusControl(esHeight);
  esWidth->SetOnChange([this](TObject*) { SizeChange(esWidth); });
  esHeight->SetOnChange([this](TObject*) { SizeChange(esHeight); });

  // This row starts at 132, just below the client height of 132, so it takes no room in the form.
  lblBlend = PlaceLabel(this, "lblBlend", c1, 136, "透過率(&E)"_sj);
  seBlend = PlaceEdit(this, "seBlend", e1 + 16, 132, ew - 16, 0, 100, 1, 1);
  lblBlendUnit = PlaceLabel(this, "lblBlendUnit", u1, 136, "%");
  // The casts are needed because the loop cannot deduce one element type from a mix of TLabel and
  // TExSpinEdit pointers.
  for (TControl* c :
       {static_cast<TControl*>(lblBlend), static_cast<TControl*>(seBlend), static_cast<TControl*>(lblBlendUnit)})
    c->SetVisible(false);
  InitializeForm(this);
}

TfrmPosition::~TfrmPosition() = default;

void TfrmPosition::SetData(const TPositionData& Data) {
  // Setting the controls can fire their handlers; the flag keeps OnChange quiet until the whole
  // record is loaded.
  FSetting = true;
  // The remainder keeps the sign of the angle in C++, hence the added turn: -90 gives -90 + 360 =
  // 270, and 450 gives 90 + 360 = 450, reduced to 90.
  esRotate->SetValue(((Data.Angle % 360) + 360) % 360);
  cbLock->SetChecked(Data.Locked);
  cbDontPrint->SetChecked(Data.DontPrint);
  cbAutoSize->SetChecked(Data.HasAutoSize && Data.AutoSize);
  cbAutoSize->SetVisible(Data.HasAutoSize);
  esLeft->SetValue(Data.Left);
  esTop->SetValue(Data.Top);
  esWidth->SetValue(Data.Width);
  esHeight->SetValue(Data.Height);
  if (Data.HasBlend) seBlend->SetValue(Data.BlendRatio);
  lblBlend->SetVisible(false);
  seBlend->SetVisible(false);
  lblBlendUnit->SetVisible(false);
  FData = Data;
  const TExSpinEdit* edits[] = {esRotate, esLeft, esTop, esWidth, esHeight, seBlend};
  // Read back from the edits rather than copied from Data, since an edit may hold a value other
  // than the one it was given.
  for (int i = 0; i < 6; ++i) FShown[i] = edits[i]->Value();
  FSetting = false;
}

void TfrmPosition::GetData(TPositionData& Data) const {
  // Starting from the stored record carries over the flags and any value the object does not
  // support.
  Data = FData;
  Data.Angle = Taken(esRotate, FShown[kRotate], FData.Angle);
  Data.Locked = cbLock->Checked();
  Data.DontPrint = cbDontPrint->Checked();
  if (Data.HasAutoSize) Data.AutoSize = cbAutoSize->Checked();
  Data.Left = Taken(esLeft, FShown[kLeft], FData.Left);
  Data.Top = Taken(esTop, FShown[kTop], FData.Top);
  Data.Width = Taken(esWidth, FShown[kWidth], FData.Width);
  Data.Height = Taken(esHeight, FShown[kHeight], FData.Height);
  if (Data.HasBlend) Data.BlendRatio = Taken(seBlend, FShown[kBlend], FData.BlendRatio);
}

void TfrmPosition::EnableSize(bool Value) {
  for (TControl* c : {static_cast<TControl*>(lblWidth), static_cast<TControl*>(esWidth),
                      static_cast<TControl*>(lblWidthUnit), static_cast<TControl*>(lblHeight),
                      static_cast<TControl*>(esHeight), static_cast<TControl*>(lblHeightUnit)})
    c->SetEnabled(Value);
}

void TfrmPosition::cbAutoSizeClick() {
  // Loading the record keeps the size edits as they are.
  if (FSetting) return;
  // The sizes are locked or freed before OnChange fires, so its handler finds the form in its new
  // state.
  EnableSize(!cbAutoSize->Checked());
  FData.AutoSize = cbAutoSize->Checked();
  if (OnChange) OnChange(this);
}

void TfrmPosition::SizeChange(TExSpinEdit* Edit) {
  // Unfinished or out-of-range typing is not announced; the next valid value is.
  if (FSetting || IsSpinEditValueInvalid(Edit)) return;
  if (OnChange) OnChange(this);
}

void ReadObjectPosition(TDrawObject* Obj, TPositionData& Data) {
  // Clears what a reused record held. An interface the object lacks then leaves its fields at zero
  // or false.
  Data = TPositionData();
  Data.Locked = !Obj->Movable();
  if (auto* lo = dynamic_cast<TLabelObject*>(Obj)) Data.DontPrint = lo->DontPrint();
  IPtr<IDORotate> rotate;
  if (QueryObjectInterface(Obj, rotate)) Data.Angle = rotate->GetAngle();
  IPtr<IDOAutoSize> autoSize;
  if (QueryObjectInterface(Obj, autoSize)) {
    Data.HasAutoSize = true;
    Data.AutoSize = autoSize->GetAutoSize();
  }
  IPtr<IDOBlend> blend;
  if (QueryObjectInterface(Obj, blend)) {
    Data.HasBlend = true;
    Data.BlendRatio = blend->GetBlendRatio();
  }
  IPtr<IDOPosition> pos;
  if (QueryObjectInterface(Obj, pos)) {
    Data.Left = pos->GetLeft();
    Data.Top = pos->GetTop();
    Data.Width = pos->GetWidth();
    Data.Height = pos->GetHeight();
  }
}

// The interfaces of the object decide what is written, not the Has flags of the record. A record
// read from an object without auto size or blend would write false or 0 into one that has them, so
// read and write should concern the same kind of object.
void WriteObjectPosition(TDrawObject* Obj, const TPositionData& Data) {
  Obj->SetMovable(!Data.Locked);
  if (auto* lo = dynamic_cast<TLabelObject*>(Obj)) lo->SetDontPrint(Data.DontPrint);
  IPtr<IDORotate> rotate;
  if (QueryObjectInterface(Obj, rotate)) rotate->SetAngle(Data.Angle);
  IPtr<IDOPosition> pos;
  if (QueryObjectInterface(Obj, pos)) {
    pos->SetLeft(Data.Left);
    pos->SetTop(Data.Top);
    pos->SetWidth(Data.Width);
    pos->SetHeight(Data.Height);
  }
  IPtr<IDOAutoSize> autoSize;
  // Auto size adjusts width and height by itself, so it is set after the sizes from the record.
  if (QueryObjectInterface(Obj, autoSize)) autoSize->SetAutoSize(Data.AutoSize);
  IPtr<IDOBlend> blend;
  if (QueryObjectInterface(Obj, blend)) blend->SetBlendRatio(Data.BlendRatio);
}
