#pragma once
// Hints: the short part of a control's Hint (before "|") shows in the hint
// window when the mouse rests on the control and ShowHint is on (the
// application's and the control's); the long part (after "|") becomes the
// application's Hint, which fires OnHint. OnShowHint may change or cancel
// each hint before it shows.
#include <memory>

#include "platform/vcl/controls.h"

class THintWindow;

struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint HintPos{};  // screen
  int HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TRect CursorRect{};  // the control's client area
  TPoint CursorPos{};  // in the control's client pixels
  int ReshowTimeout = 0;
  int HideTimeout = 0;
  AnsiString HintStr;
};

AnsiString GetShortHint(const AnsiString& Hint);
AnsiString GetLongHint(const AnsiString& Hint);

// A small top-level window with a text, shown without taking the focus.
class THintWindow : public TCustomControl {
  VN_CLASS(THintWindow, TCustomControl)
 public:
  explicit THintWindow(TComponent* owner = nullptr);
  ~THintWindow() override;
  // Shows the window with its caption in rect (screen coordinates).
  virtual void ActivateHint(const TRect& Rect, const AnsiString& AHint);
  void ReleaseHandle();
  // The rectangle the text needs, at most MaxWidth wide (screen origin 0, 0).
  virtual TRect CalcHintRect(int MaxWidth, const AnsiString& AHint);
  bool Active() const { return FActive; }
  // The control whose hint shows; true when that is control.
  TControl* HintControl() const { return FHintControl; }
  void SetHintControl(TControl* Value) { FHintControl = Value; }
  bool HintSourceGoing(TControl* control) const { return control && control == FHintControl; }

 protected:
  void Paint() override;
  QWidget* CreateWidget() override;

 private:
  bool FActive = false;
  TControl* FHintControl = nullptr;
};

namespace vn::vcl {
// Shows the hint of control at a screen point (the window layer calls it
// when the mouse rests); nothing when hints are off for it.
void ShowHintFor(TControl* control, TPoint screenPos);
// Hides the hint that shows.
void CancelHint();
// The hint window that shows, null when none.
THintWindow* ActiveHintWindow();
}  // namespace vn::vcl
