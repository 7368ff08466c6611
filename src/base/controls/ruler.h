#pragma once
// The controls around the draw site: the millimetre ruler, the drop shadow
// beside and below a control, and the scroll box that keeps its base
// control centred (or framed by a margin when it is larger than the view).
#include "base/controls/control_base.h"
#include "platform/gdi/graphic.h"

enum TRulerKind { rkHorizontal, rkVertical };

class TRuler : public TOriginalControl {
  VN_CLASS(TRuler, TOriginalControl)
 public:
  explicit TRuler(TComponent* Owner = nullptr);
  ~TRuler() override;
#define VN_RULER_PROP(Type, Name, Init)         \
 public:                                        \
  Type Name() const { return F##Name; }         \
  void Set##Name(Type V) { Store(F##Name, V); } \
                                                \
 private:                                       \
  Type F##Name = Init;
  VN_RULER_PROP(int, Scale, 100)
  VN_RULER_PROP(bool, PrintNum, true)
  VN_RULER_PROP(int, Percentage5, 100)
  VN_RULER_PROP(int, Percentage1, 75)
  VN_RULER_PROP(TRulerKind, Kind, rkHorizontal)
  VN_RULER_PROP(int, RulerOffset, 0)
  VN_RULER_PROP(int, RulerLength, 10)
  VN_RULER_PROP(TColor, LineColor10, clBlack)
  VN_RULER_PROP(TColor, LineColor5, clBlack)
  VN_RULER_PROP(TColor, LineColor, clBlack)
  VN_RULER_PROP(TColor, LineColorBase, clBlack)
#undef VN_RULER_PROP
 public:
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor Value);
  // Ruler colour (the gradient's other end); a change drops the gradient.
  void SetRulerColor(TColor Value);

 protected:
  void Paint() override;

 private:
  template <class T>
  void Store(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Invalidate();
  }
  TColor FEndColor = clBtnFace;
  std::unique_ptr<TBitmap> FGradientCache;
};

// A drop shadow beside and below ParentControl, in that control's parent.
class TShadow : public TGraphicControl {
  VN_CLASS(TShadow, TGraphicControl)
 public:
  explicit TShadow(TComponent* Owner = nullptr);
  ~TShadow() override;
  int ShadowWidth() const { return FShadowWidth; }
  void SetShadowWidth(int Value);
  TControl* ParentControl() const { return FParentControl; }
  void SetParentControl(TControl* Value);
  TColor ShadowColor() const { return FColor; }
  void SetShadowColor(TColor Value);
  bool Border() const { return FBorder; }
  void SetBorder(bool Value);
  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
  void Notification(TComponent* Component, TOperation Operation) override;

 private:
  int FShadowWidth = 5;
  TControl* FParentControl = nullptr;
  TColor FColor = clGray;
  bool FBorder = false;
};

class TExScrollBox : public TScrollBox {
  VN_CLASS(TExScrollBox, TScrollBox)
 public:
  explicit TExScrollBox(TComponent* Owner = nullptr);
  ~TExScrollBox() override;
  int Edge() const { return FEdge; }
  void SetEdge(int Value);
  TControl* BaseControl() const { return FBaseControl; }
  void SetBaseControl(TControl* Value);
  int Scale() const { return FScale; }
  void SetScale(int Value);
  TNotifyEvent OnAdjustBaseControl;
  // Centres the base control or keeps it Edge from the scrolled origin.
  void AdjustBaseControl();
  TControl* Spacer() const { return FSpacer; }

 protected:
  void BoundsChanged() override;
  void Notification(TComponent* Component, TOperation Operation) override;

 private:
  int FEdge = 10, FScale = 100;
  TControl* FBaseControl = nullptr;
  TControl* FSpacer;
};
