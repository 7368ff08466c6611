// The layout of a windowed control's children: Align groups in the order
// top, bottom, left, right, client, each group sorted by its members'
// positions, then the anchored children keep their distances to the edges.
#include <algorithm>

#include "platform/vcl/controls.h"

namespace {

// Whether c1 goes before c2 in an align group.
bool InsertBefore(const TControl* c1, const TControl* c2, TAlign align) {
  // On equal positions alTop and alLeft keep c1 behind c2, while alBottom and alRight put it in
  // front. The default lets no newcomer ahead, so alClient and alCustom start with the control
  // that moved and follow z-order after it.
  switch (align) {
    case alTop: return c1->Top() < c2->Top();
    case alBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
    case alLeft: return c1->Left() < c2->Left();
    case alRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
    default: return false;
  }
}

}  // namespace

void TWinControl::AdjustClientRect(TRect& rect) { rect = ClientRect(); }

void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign() {
  // An extra call without its DisableAlign is ignored, so the level cannot fall below zero.
  if (FAlignLevel == 0) return;
  if (--FAlignLevel == 0 && FAlignPending) {
    FAlignPending = false;
    Realign();
  }
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* control) {
  if (ComponentState() & csDestroying) return;
  // A request made under suspension is noted and becomes one Realign at the last EnableAlign. A
  // note made during a running pass is dropped when that pass ends, so children it resizes do not
  // start another.
  if (FAlignLevel > 0 || FAligning) {
    FAlignPending = true;
    return;
  }
  DisableAlign();
  FAligning = true;
  try {
    TRect rect = ClientRect();
    AlignControls(control, rect);
  } catch (...) {
    FAligning = false;
    FAlignPending = false;
    --FAlignLevel;
    throw;
  }
  FAligning = false;
  FAlignPending = false;
  --FAlignLevel;
}

// Gathers the visible children of one Align value in order and cuts a strip off rect for each. In
// a 200 by 100 area an alTop child 20 high gets (0, 0, 200, 20), and rect.Top becomes 20 for the
// next.
void TWinControl::DoAlignGroup(TAlign align, TControl* control, TRect& rect) {
  std::vector<TControl*> group;
  if (control && control->Align() == align && control->Visible() && control->Parent() == this)
    group.push_back(control);
  for (TControl* c : std::vector<TControl*>(FControls)) {
    if (c == control || c->Align() != align || !c->Visible()) continue;
    size_t j = 0;
    while (j < group.size() && !InsertBefore(c, group[j], align)) ++j;
    group.insert(group.begin() + static_cast<std::ptrdiff_t>(j), c);
  }
  for (TControl* c : group) {
    if (c->Parent() != this) continue;  // moved away by a handler meanwhile
    int w = rect.Right - rect.Left;
    // Earlier strips can use up more than the area has; with a negative extent the child keeps its
    // own size.
    if (w < 0 || align == alLeft || align == alRight || align == alCustom) w = c->Width();
    int h = rect.Bottom - rect.Top;
    if (h < 0 || align == alTop || align == alBottom || align == alCustom) h = c->Height();
    int left = rect.Left, top = rect.Top;
    switch (align) {
      case alTop: rect.Top += h; break;
      case alBottom:
        rect.Bottom -= h;
        top = rect.Bottom;
        break;
      case alLeft: rect.Left += w; break;
      case alRight:
        rect.Right -= w;
        left = rect.Right;
        break;
      case alCustom:
        left = c->Left();
        top = c->Top();
        break;
      // alClient takes nothing off rect, so several such children get the same rectangle.
      default: break;
    }
    c->SetBounds(left, top, w, h);
    // A control that did not take the size it was given (constraints) gives the rest back.
    if (c->Width() != w || c->Height() != h) {
      switch (align) {
        case alTop: rect.Top -= h - c->Height(); break;
        case alBottom: rect.Bottom += h - c->Height(); break;
        case alLeft: rect.Left -= w - c->Width(); break;
        case alRight: rect.Right += w - c->Width(); break;
        default: break;
      }
    }
  }
}

// Works from the recorded bounds, not the current ones, so rounding does not add up over repeated
// resizes. Recorded at left 10, width 50 in a parent 200 wide that is now 260, dw is 60: akRight
// alone gives left 70, both sides give width 110, neither gives left 40.
void TWinControl::ApplyAnchors(TControl* c) {
  if (!c->FAnchorRulesValid) return;
  const TAnchors anchors = c->Anchors();
  if (anchors == TAnchors{akLeft, akTop}) return;
  const TRect client = ClientRect();
  const int dw = client.Width() - c->FAnchorParentSize.cx;
  const int dh = client.Height() - c->FAnchorParentSize.cy;
  const TRect& r = c->FAnchorBounds;
  int left = r.Left, width = r.Width(), top = r.Top, height = r.Height();
  if (anchors.Contains(akRight)) {
    if (anchors.Contains(akLeft))
      width += dw;
    else
      left += dw;
  } else if (!anchors.Contains(akLeft)) {
    left += dw / 2;
  }
  if (anchors.Contains(akBottom)) {
    if (anchors.Contains(akTop))
      height += dh;
    else
      top += dh;
  } else if (!anchors.Contains(akTop)) {
    top += dh / 2;
  }
  c->SetBounds(left, top, std::max(0, width), std::max(0, height));
}

void TWinControl::AlignControls(TControl* control, TRect& rect) {
  AdjustClientRect(rect);
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient, alCustom}) DoAlignGroup(a, control, rect);
  // Walks a copy, because OnResize handlers run by SetBounds may change FControls.
  for (TControl* c : std::vector<TControl*>(FControls))
    if (c->Align() == alNone && c->Parent() == this) ApplyAnchors(c);
}
