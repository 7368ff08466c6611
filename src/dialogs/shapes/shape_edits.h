#pragma once
// Edits of the shape dialogs in 0.1 mm that give back what the object held
// while the user leaves them alone, and the line position rows shared by
// the line and decorative-line dialogs.
#include "base/controls/spin_edit.h"
#include "platform/vcl/std_controls.h"

class TLOLine;

namespace vn::dialogs {

// A spin edit in 0.1 mm shown as mm with one decimal.
TExSpinEdit* PlaceMmEdit(TWinControl* Parent, TComponent* Owner, const AnsiString& Name, int L, int T, int Min,
                         int Max, int Step);

// One stored value behind an edit: shown within the edit's range, given
// back exactly while the edit still shows it.
class TKeptValue {
 public:
  void Show(TExSpinEdit* Edit, int32_t Stored);
  int32_t Take(const TExSpinEdit* Edit) const;

 private:
  int32_t FStored = 0;
  int FShown = 0;
};

// "始点Ｘ(&A)" ... "終点Ｙ(&D)" with their mm units, and the group "設定"
// with "印刷しない(&P)" and "ロックする(&K)".
class TLinePositionRows {
 public:
  void Build(TWinControl* Page, TComponent* Owner, int L, int T);
  void Load(const TLOLine& Line);
  void Save(TLOLine& Line) const;
  void SetOnChange(const TNotifyEvent& Handler);
  void SetPointsEnabled(bool Value);
  TExSpinEdit *esStartX = nullptr, *esStartY = nullptr, *esEndX = nullptr, *esEndY = nullptr;
  TCheckBox *cbDontPrint = nullptr, *cbLock = nullptr;

 private:
  TKeptValue FKept[4];
};

}  // namespace vn::dialogs
