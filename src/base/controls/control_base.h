#pragma once
// The common base of the program's own controls: fixed-size integer lists
// for their small published sub-objects, the base windowed control that
// paints its whole surface itself, and the owner-drawn panel that lays its
// children out inside margins.
#include <memory>
#include <vector>

#include "platform/classes/persistent.h"
#include "platform/vcl/controls.h"

VN_DECLARE_EXCEPTION(EIntegerList, Exception)

class TIntegerList : public TPersistent {
  VN_CLASS(TIntegerList, TPersistent)
 public:
  explicit TIntegerList(int Count = 0) : FValues(std::size_t(Count > 0 ? Count : 0), 0) {}
  int Count() const { return int(FValues.size()); }
  int GetValue(int Index) const;
  void SetValue(int Index, int Value);
  TNotifyEvent OnChange;

 protected:
  virtual void Changed();
  void AssignTo(TPersistent* Dest) const override;
  void Check(int Index) const;

 private:
  std::vector<int32_t> FValues;
};

class TAlignOffset : public TIntegerList {
  VN_CLASS(TAlignOffset, TIntegerList)
 public:
  TAlignOffset() : TIntegerList(4) {}
  int Left() const { return GetValue(0); }
  void SetLeft(int Value) { SetValue(0, Value); }
  int Top() const { return GetValue(1); }
  void SetTop(int Value) { SetValue(1, Value); }
  int Right() const { return GetValue(2); }
  void SetRight(int Value) { SetValue(2, Value); }
  int Bottom() const { return GetValue(3); }
  void SetBottom(int Value) { SetValue(3, Value); }
  void AdjustRect(TRect& Rect) const;
};

// A brush whose colour and style are always written.
class TNoDefaultBrush : public TBrush {
  VN_CLASS(TNoDefaultBrush, TBrush)
};

// The base windowed control: paints its whole surface (nothing is erased
// first), repaints whole after a move or resize when FullRepaint is set,
// and paints with the shared palette on displays of 256 colours or fewer.
class TOriginalControl : public TCustomControl {
  VN_CLASS(TOriginalControl, TCustomControl)
 public:
  explicit TOriginalControl(TComponent* Owner = nullptr);
  ~TOriginalControl() override;
  TNoDefaultBrush& Brush() const { return *FBrush; }
  void SetBrush(const TBrush& Value) { FBrush->Assign(&Value); }
  bool FullRepaint() const { return FFullRepaint; }
  void SetFullRepaint(bool Value) { FFullRepaint = Value; }
  // Repaints.
  virtual void BrushChanged();

 protected:
  void PaintWindow(HDC DC) override;
  void BoundsChanged() override;

 private:
  std::unique_ptr<TNoDefaultBrush> FBrush;
  bool FFullRepaint = true;
};

// An owner-drawn panel: OnPaint draws it (without one, the brush fills it).
// The base control lies under the whole client area; the aligned children
// are placed inside the AlignOffset margins.
class TPaintPanel : public TOriginalControl {
  VN_CLASS(TPaintPanel, TOriginalControl)
 public:
  explicit TPaintPanel(TComponent* Owner = nullptr);
  ~TPaintPanel() override;
  TNotifyEvent OnPaint;
  TControl* BaseControl() const { return FBaseControl; }
  void SetBaseControl(TControl* Value);
  TAlignOffset& AlignOffset() const { return *FAlignOffset; }
  void SetAlignOffset(const TAlignOffset& Value) { FAlignOffset->Assign(&Value); }
  // The area for the aligned children: the client rectangle inside the margins.
  TRect AlignRect() const;
  void AdjustClientRect(TRect& Rect) override;

 protected:
  void Paint() override;
  void AlignControls(TControl* Control, TRect& Rect) override;
  void Notification(TComponent* Component, TOperation Operation) override;

 private:
  TControl* FBaseControl = nullptr;
  std::unique_ptr<TAlignOffset> FAlignOffset;
};

// A panel's client rectangle reduced by its AlignOffset.
void GetAlignOffsetClientRect(TControl* Control, TRect& Rect);

namespace vn::base::controls {
// light(c) and dark(c) of a 3D frame: each byte halfway to white / to black.
COLORREF LightColor(COLORREF c);
COLORREF DarkColor(COLORREF c);
// The object's class or one of its ancestors has that name (for classes of
// the widget layer this library does not link against by type).
bool IsOfClassNamed(const TPersistent* Object, const char* Name);
}  // namespace vn::base::controls
