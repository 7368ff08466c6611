/*
 * Scrolls a container by moving its child controls: each bar holds a position, and changing it
 * shifts the children by the difference. The bars compute their range from the children, the box
 * subtracts the visible bars from its client area, and the bars clamp their position against that
 * area. Changes of range, visibility, position or layout end in UpdateScrollBars, which passes
 * them to the window once there is one.
 */
#include "platform/vcl/scroll_box.h"

#include <algorithm>

#include "platform/vcl/control_state.h"
#include "platform/vcl/publish.h"

VN_PUBLISHED(TControlScrollBar) {
  p.Integer("Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).Default(8);
  p.Integer(
       "Range", [](const TControlScrollBar& b) { return b.Range(); }, &TControlScrollBar::SetRange)
      .Default(0);
  p.Bool("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
}

// Children already stand shifted by the position, so it is added back. A lowest edge at 300 gives
// 300 unscrolled; scrolled by 50 the edge is at 250, and 250 + 50 is 300 again. Hidden children do
// not count.
int TControlScrollBar::Range() const {
  if (FRange > 0) return FRange;
  int range = 0;
  for (int i = 0; i < FControl->ControlCount(); ++i) {
    TControl* c = FControl->Controls(i);
    if (!c->Visible()) continue;
    range = std::max(range, FHorizontal ? c->Left() + c->Width() : c->Top() + c->Height());
  }
  return range + FPosition;
}

void TControlScrollBar::SetRange(int Value) {
  FRange = std::max(0, Value);
  // A smaller range can leave the position too far out, so it is clamped again. SetPosition
  // returns early when nothing moves, hence the separate update of the bars below.
  SetPosition(FPosition);
  if (auto* box = dynamic_cast<TScrollBox*>(FControl)) box->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (auto* box = dynamic_cast<TScrollBox*>(FControl)) box->UpdateScrollBars();
}

int TControlScrollBar::ClientSize() const {
  return FHorizontal ? FControl->ClientWidth() : FControl->ClientHeight();
}

bool TControlScrollBar::IsScrollBarVisible() const {
  if (!FVisible) return false;
  if (auto* box = dynamic_cast<TScrollBox*>(FControl); box && !box->AutoScroll()) return false;
  // Compared with the full size of the control, not the client size, because ClientRect itself
  // asks this method how much to take off.
  return Range() > (FHorizontal ? FControl->Width() : FControl->Height());
}

void TControlScrollBar::SetPosition(int Value) {
  // With range 300 and client size 100 a request for 250 becomes 200. Content that fits leaves 0
  // as the only position.
  Value = std::clamp(Value, 0, std::max(0, Range() - ClientSize()));
  const int delta = Value - FPosition;
  if (delta == 0) return;
  FPosition = Value;
  // Alignment is held back so that no layout runs while some children are moved and others are
  // not. Hidden children move too, so they stand right when shown later.
  FControl->DisableAlign();
  for (int i = 0; i < FControl->ControlCount(); ++i) {
    TControl* c = FControl->Controls(i);
    if (FHorizontal)
      c->SetLeft(c->Left() - delta);
    else
      c->SetTop(c->Top() - delta);
  }
  FControl->EnableAlign();
  FControl->Invalidate();
  if (auto* box = dynamic_cast<TScrollBox*>(FControl)) box->UpdateScrollBars();
}

VN_PUBLISHED(TScrollBox) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Bool("AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll).Default(true);
  p.Object("HorzScrollBar", &TScrollBox::HorzScrollBar);
  p.Object("VertScrollBar", &TScrollBox::VertScrollBar);
}

TScrollBox::TScrollBox(TComponent* owner)
    : TWinControl(owner),
      FHorz(std::make_unique<TControlScrollBar>(this, true)),
      FVert(std::make_unique<TControlScrollBar>(this, false)) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetBounds(0, 0, 185, 41);
}

TScrollBox::~TScrollBox() {
  // Children first: they may still ask for the scroll bars while they go.
  DestroyControls();
}

void TScrollBox::SetAutoScroll(bool Value) {
  if (Value == FAutoScroll) return;
  FAutoScroll = Value;
  UpdateScrollBars();
}

TRect TScrollBox::ClientRect() const {
  TRect r = TWinControl::ClientRect();
  // Only a shown box has bars that take room.
  if (!HandleAllocated()) return r;
  const int extent = vn::vcl::ScrollBarExtent();
  if (FVert->IsScrollBarVisible()) r.Right = std::max(r.Left, r.Right - extent);
  if (FHorz->IsScrollBarVisible()) r.Bottom = std::max(r.Top, r.Bottom - extent);
  return r;
}

void TScrollBox::ScrollInView(TControl* control) {
  // Left and Top are relative to the direct parent, so a deeper descendant cannot be handled here.
  if (!control || control->Parent() != this) return;
  auto scroll = [](TControlScrollBar* bar, int start, int size) {
    const int client = bar->ClientSize();
    if (start < 0)
      bar->SetPosition(bar->Position() + start);
    else if (start + size > client)
      bar->SetPosition(bar->Position() + std::min(start, start + size - client));
  };
  scroll(FHorz.get(), control->Left(), control->Width());
  scroll(FVert.get(), control->Top(), control->Height());
}

void TScrollBox::AlignControls(TControl* control, TRect& rect) {
  TWinControl::AlignControls(control, rect);
  UpdateScrollBars();
}

void TScrollBox::UpdateScrollBars() {
  if (HandleAllocated()) vn::vcl::UpdateScrollBoxBars(this);
}

// Updates requested before the window existed were skipped, so the bars are brought up to date
// here.
void TScrollBox::InitWidget() { UpdateScrollBars(); }

void TScrollBox::PaintWindow(HDC dc) {
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.Brush().SetColor(Color());
  canvas.FillRect(ClientRect());
  // The context belongs to the caller, so the canvas lets go of it before it is destroyed.
  canvas.SetHandle(nullptr);
}
