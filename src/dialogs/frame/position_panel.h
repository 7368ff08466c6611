#pragma once
// The position panel of the property dialogs (rotation, lock, do-not-print,
// auto size, left, top, width, height; a blend value it carries but never
// shows), the record it exchanges, and the moves of that record between an
// object and the panel through the object's interfaces.
#include <cstdint>

#include "platform/vcl/forms.h"

class TCheckBox;
class TDrawObject;
class TExSpinEdit;
class TLabel;

struct TPositionData {
  int32_t Angle = 0;  // degrees
  bool Locked = false;
  bool DontPrint = false;
  bool HasAutoSize = false;
  bool AutoSize = false;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;  // 0.1 mm
  bool HasBlend = false;
  int32_t BlendRatio = 0;  // percent
};

void ReadObjectPosition(TDrawObject* Obj, TPositionData& Data);
void WriteObjectPosition(TDrawObject* Obj, const TPositionData& Data);

class TfrmPosition : public TForm {
  VN_CLASS(TfrmPosition, TForm)
 public:
  explicit TfrmPosition(TComponent* Owner);
  ~TfrmPosition() override;

  // The angle is shown reduced into 0..359 and the sizes within their
  // range, but GetData gives back every value the user left alone exactly
  // as it came.
  void SetData(const TPositionData& Data);
  void GetData(TPositionData& Data) const;
  // Only the auto-size box and a valid width or height fire it.
  TNotifyEvent OnChange;

  void cbAutoSizeClick();

  TLabel *lblRotate, *lblRotateUnit;
  TExSpinEdit* esRotate;
  TCheckBox *cbLock, *cbDontPrint, *cbAutoSize;
  TLabel *lblLeft, *lblTop, *lblWidth, *lblHeight;
  TLabel *lblLeftUnit, *lblTopUnit, *lblWidthUnit, *lblHeightUnit;
  TExSpinEdit *esLeft, *esTop, *esWidth, *esHeight;
  TLabel *lblBlend, *lblBlendUnit;
  TExSpinEdit* seBlend;

 private:
  void SizeChange(TExSpinEdit* Edit);
  void EnableSize(bool Value);
  TPositionData FData;
  // What each edit showed after SetData: equal on GetData means untouched.
  int FShown[6] = {};
  bool FSetting = false;
};
