#pragma once
// A scrolling container: its children move by -Position of its scroll bars.
// With a window, the bars show at the right and bottom edges when the
// children reach past the client area, and the client area leaves room for
// them.
#include "platform/vcl/controls.h"

class TControlScrollBar : public TPersistent {
  VN_CLASS(TControlScrollBar, TPersistent)
 public:
  TControlScrollBar(TWinControl* control, bool horizontal) : FControl(control), FHorizontal(horizontal) {}
  bool Horizontal() const { return FHorizontal; }
  int Position() const { return FPosition; }
  // Clamped to 0 .. Range - client size.
  void SetPosition(int Value);
  int Increment() const { return FIncrement; }
  void SetIncrement(int Value) { FIncrement = Value; }
  // The scrolled extent: the far edge of the farthest child at position 0,
  // or the fixed range once one is set (0 goes back to the children's).
  int Range() const;
  void SetRange(int Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Whether the bar shows now: visible and the range reaches past the client area.
  bool IsScrollBarVisible() const;
  // The client size along the bar's direction.
  int ClientSize() const;

 private:
  TWinControl* FControl;
  bool FHorizontal;
  int FPosition = 0;
  int FIncrement = 8;
  int FRange = 0;
  bool FVisible = true;
};

class TScrollBox : public TWinControl {
  VN_CLASS(TScrollBox, TWinControl)
 public:
  explicit TScrollBox(TComponent* owner = nullptr);
  ~TScrollBox() override;
  TControlScrollBar* HorzScrollBar() const { return FHorz.get(); }
  TControlScrollBar* VertScrollBar() const { return FVert.get(); }
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value);
  // Scrolls so that the child lies inside the client area.
  void ScrollInView(TControl* control);
  // The client area without the scroll bars that show.
  TRect ClientRect() const override;
  // The scroll bars changed (range, position, visibility): the window follows.
  void UpdateScrollBars();

 protected:
  // Its background in Color where no child covers it.
  void PaintWindow(HDC dc) override;
  void InitWidget() override;
  void AlignControls(TControl* control, TRect& rect) override;

 private:
  std::unique_ptr<TControlScrollBar> FHorz, FVert;
  bool FAutoScroll = true;
};
