/*
 * Provides a scroll bar drawn from images and a list that fills its area with copies of a
 * reference panel. The bar takes its part rectangles from GetPartRect, which painting, hit tests
 * and dragging share, and a timer repeats a step while the mouse is held. The list first derives
 * its line counts in UpdateLayout and then has RebuildPanels create, reuse or destroy copies to
 * match, so the layout must be current before a rebuild. The two meet in a position counted in
 * lines, while the list itself counts in items.
 */
#include "base/controls/bitmap_scroll_bar.h"

#include <QTimer>

#include "base/component_utils.h"
#include "platform/rtl/numerics.h"

namespace {
constexpr uint16_t kPageUp = 0x21, kPageDown = 0x22;

// A function-local static is built on first use, and the reference stays valid after the call.
const TEnumInfo& ScrollBarKindInfo() {
  static const TEnumInfo info{"TScrollBarKind", {"sbHorizontal", "sbVertical"}};
  return info;
}
}  // namespace

VN_PUBLISHED(TBSBImageIndex) {
  using T = TBSBImageIndex;
  p.Integer("TopLeftUp", &T::TopLeftUp, &T::SetTopLeftUp);
  p.Integer("Bar", &T::Bar, &T::SetBar);
  p.Integer("Thumb", &T::Thumb, &T::SetThumb);
  p.Integer("BottomRightUp", &T::BottomRightUp, &T::SetBottomRightUp);
  p.Integer("TopLeftDown", &T::TopLeftDown, &T::SetTopLeftDown);
  p.Integer("BottomRightDown", &T::BottomRightDown, &T::SetBottomRightDown);
  p.Integer("Erase", &T::Erase, &T::SetErase);
  p.Integer("BarTopLft", &T::BarTopLft, &T::SetBarTopLft);
  p.Integer("BarBtmRit", &T::BarBtmRit, &T::SetBarBtmRit);
}

TBSBImageIndex::TBSBImageIndex() : TIntegerList(9) {
  for (int i = 0; i < 9; ++i) SetValue(i, i);
}

VN_PUBLISHED(TBitmapScrollBar) {
  using T = TBitmapScrollBar;
  p.Object("ImageIndex", &T::ImageIndex);
  p.Integer("LargeChange", &T::LargeChange, &T::SetLargeChange);
  p.Integer("SmallChange", &T::SmallChange, &T::SetSmallChange);
  p.Integer("Max", &T::Max, &T::SetMax);
  p.Integer("Min", &T::Min, &T::SetMin);
  p.Integer("Position", &T::Position, &T::SetPosition);
  p.Enum("Kind", &T::Kind, &T::SetKind, ScrollBarKindInfo());
  p.Bool("BarAnime", &T::BarAnime, &T::SetBarAnime);
  p.Legacy("Shadow");
  p.Legacy("BorderLine");
  p.Legacy("BorderColor");
  p.Legacy("BarWidth");
}

TBitmapScrollBar::TBitmapScrollBar(TComponent* Owner)
    : TBitmapControl(Owner), FImageIndex(std::make_unique<TBSBImageIndex>()) {
  SetBounds(Left(), Top(), 16, 121);
  FImageIndex->OnChange = [this](TObject*) { Invalidate(); };
}

// The timer's callback uses this object, so ticking ends before the members go.
TBitmapScrollBar::~TBitmapScrollBar() { StopRepeat(); }

// Clamps to the range, and FMax wins if the bounds are reversed. OnChange is raised only if the
// clamped value differs: at 10 in a range of 0 to 10, a request for 12 does nothing.
void TBitmapScrollBar::SetPosition(int Value) {
  Value = Value >= FMax ? FMax : Value < FMin ? FMin : Value;
  if (Value == FPosition) return;
  FPosition = Value;
  Invalidate();
  if (OnChange) OnChange(this);
}

void TBitmapScrollBar::SetMax(int Value) {
  if (Value == FMax) return;
  FMax = Value;
  // The position is pulled into the range directly, so OnChange is not raised for it; SetMin does
  // the same.
  if (FPosition > FMax) FPosition = FMax;
  Invalidate();
}

void TBitmapScrollBar::SetMin(int Value) {
  if (Value == FMin) return;
  FMin = Value;
  if (FPosition < FMin) FPosition = FMin;
  Invalidate();
}

void TBitmapScrollBar::SetKind(TScrollBarKind Value) {
  if (Value == FKind) return;
  FKind = Value;
  // Width and height are swapped only if the shape runs against the new kind: 16 by 121 becomes
  // 121 by 16 when turned horizontal.
  if ((FKind == sbVertical && Width() > Height()) || (FKind == sbHorizontal && Height() > Width()))
    SetBounds(Left(), Top(), Height(), Width());
  Invalidate();
}

void TBitmapScrollBar::SetBarAnime(bool Value) {
  FBarAnime = Value;
  Invalidate();
}

int TBitmapScrollBar::ImageWidth(int Index) { return ValidImage(Index) ? ImagePack()->GetImageWidth(Index) : 0; }
int TBitmapScrollBar::ImageHeight(int Index) { return ValidImage(Index) ? ImagePack()->GetImageHeight(Index) : 0; }

// Computes a part's rectangle from the current images, size and position; nothing is cached. The
// thumb needs the track and the track needs both arrows, so the calls nest. A part without a valid
// image comes back empty.
TRect TBitmapScrollBar::GetPartRect(int Part) {
  const bool vertical = FKind == sbVertical;
  TRect r{};
  auto sized = [&](int index, int x, int y) {
    if (!ValidImage(index)) return TRect{};
    return Bounds(x, y, ImageWidth(index), ImageHeight(index));
  };
  switch (Part) {
    case bpTopLeft: r = sized(FImageIndex->TopLeftUp(), 0, 0); break;
    case bpBottomRight: {
      const int index = FImageIndex->BottomRightUp();
      r = vertical ? sized(index, 0, Height() - ImageHeight(index)) : sized(index, Width() - ImageWidth(index), 0);
      break;
    }
    case bpTrack: {
      if (!ValidImage(FImageIndex->Bar())) return {};
      const TRect a = GetPartRect(bpTopLeft), b = GetPartRect(bpBottomRight);
      r = vertical ? TRect{0, a.Bottom, Width(), b.Top} : TRect{a.Right, 0, b.Left, Height()};
      break;
    }
    case bpThumb: {
      // Equal bounds leave nowhere to scroll, so there is no thumb, and the division by span is
      // avoided.
      if (!ValidImage(FImageIndex->Thumb()) || FMax == FMin) return {};
      const TRect t = GetPartRect(bpTrack);
      const int tw = ImageWidth(FImageIndex->Thumb()), th = ImageHeight(FImageIndex->Thumb());
      // 64-bit values keep both the distance between the bounds and its product with a pixel
      // length from overflowing.
      const int64_t span = int64_t(FMax) - FMin, at = int64_t(FPosition) - FMin;
      // For a track from 16 to 105, a thumb of height 9 and position 50 in 0 to 100, the top is 16
      // + 50 * 80 / 100 = 56.
      if (vertical)
        r = Bounds(0, t.Top + int(at * (t.Height() - th) / span), tw, th);
      else
        r = Bounds(t.Left + int(at * (t.Width() - tw) / span), 0, tw, th);
      break;
    }
    default: return {};
  }
  // Centres the part across the bar. The nested calls above use only edges along the bar, which
  // this shift leaves alone.
  if (r.Width() > 0 && r.Height() > 0) {
    if (vertical)
      OffsetRect(r, (Width() - r.Width()) / 2, 0);
    else
      OffsetRect(r, 0, (Height() - r.Height()) / 2);
  }
  return r;
}

void TBitmapScrollBar::Paint() {
  TCanvas& c = *Canvas();
  HDC dc = c.Handle();
  if (!ImagePack() || !ValidImage(FImageIndex->Bar())) {
    c.Pen().SetStyle(psDash);
    c.Brush().SetStyle(bsClear);
    c.Rectangle(0, 0, Width(), Height());
    c.Pen().SetStyle(psSolid);
    c.Brush().SetStyle(bsSolid);
    return;
  }
  TImagePack& pack = *ImagePack();
  // Saves the clip region, which the parts below cut into; the last RestoreDC brings it back.
  const int saved = SaveDC(dc);
  auto draw = [&](int index, const TRect& r) {
    if (!ValidImage(index) || IsRectEmpty(r) || !RectVisible(dc, r)) return;
    pack.Draw(c, r.Left, r.Top, index);
  };
  // Paints from front to back: once a part is drawn its rectangle leaves the clip region, so the
  // track tiles that follow cannot cover it.
  auto drawPart = [&](int index, const TRect& r) {
    draw(index, r);
    if (!IsRectEmpty(r)) ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  };
  // If there is a valid Erase image it replaces the thumb at odd positions, so the thumb
  // alternates between two pictures as it moves. Its rectangle still comes from the Thumb image.
  const int thumb = ValidImage(FImageIndex->Erase()) && FPosition % 2 != 0 ? FImageIndex->Erase()
                                                                           : FImageIndex->Thumb();
  drawPart(thumb, GetPartRect(bpThumb));
  drawPart(FHotPart == bpTopLeft ? FImageIndex->TopLeftDown() : FImageIndex->TopLeftUp(), GetPartRect(bpTopLeft));
  drawPart(FHotPart == bpBottomRight ? FImageIndex->BottomRightDown() : FImageIndex->BottomRightUp(),
           GetPartRect(bpBottomRight));
  const TRect track = GetPartRect(bpTrack);
  const int bar = FImageIndex->Bar(), tw = ImageWidth(bar), th = ImageHeight(bar);
  if (tw >= 1 && th >= 1) {  // a tile of no size would never fill the track
    if (FKind == sbHorizontal) {
      // With BarAnime the tiling shifts with the position: at position 13 with tiles 8 wide it
      // starts 5 pixels before the track. The overhang falls on the arrow, which is already
      // clipped out.
      for (int x = track.Left - (FBarAnime ? FPosition % tw : 0); x < track.Right; x += tw)
        draw(bar, Bounds(x, track.Top, tw, th));
    } else if (FBarAnime) {
      for (int y = track.Top - FPosition % th; y < track.Bottom; y += th) draw(bar, Bounds(track.Left, y, tw, th));
    } else {
      // A still vertical track has optional caps at its ends, with tiles filling the space between
      // them.
      int y = track.Top;
      const int capTop = ImageHeight(FImageIndex->BarTopLft()), capBottom = ImageHeight(FImageIndex->BarBtmRit());
      if (capTop > 0) {
        draw(FImageIndex->BarTopLft(), Bounds(track.Left, y, ImageWidth(FImageIndex->BarTopLft()), capTop));
        y += capTop;
      }
      const int end = track.Bottom - capBottom;
      const int inner = SaveDC(dc);
      // Stops the last tile at the bottom cap, since tiles are drawn whole. The nested save lifts
      // this limit again before the cap is drawn.
      IntersectClipRect(dc, track.Left, track.Top, track.Right, end);
      for (; y < end; y += th) draw(bar, Bounds(track.Left, y, tw, th));
      RestoreDC(dc, inner);
      if (capBottom >= 1)
        draw(FImageIndex->BarBtmRit(), Bounds(track.Left, end, ImageWidth(FImageIndex->BarBtmRit()), capBottom));
    }
  }
  RestoreDC(dc, saved);
}

void TBitmapScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TBitmapControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  FHotPart = FDragPart = bpNone;
  // The order counts: the thumb lies inside the track, so it has to be tested first.
  for (int part : {bpTopLeft, bpBottomRight, bpThumb, bpTrack})
    if (PtInRect(GetPartRect(part), TPoint{X, Y})) {
      FHotPart = FDragPart = part;
      break;
    }
  // DragTo measures from this point and position for the whole drag.
  FDragPoint = {X, Y};
  FDragPosition = FPosition;
  const TRect thumb = GetPartRect(bpThumb);
  switch (FDragPart) {
    // FStep is subtracted from the position, so a positive step moves toward FMin. The top arrow
    // at 10 with a small change of 1 gives 9.
    case bpTopLeft: FStep = FSmallChange; break;
    case bpBottomRight: FStep = -FSmallChange; break;
    case bpTrack:
      FStep = (FKind == sbVertical ? Y < thumb.Top : X < thumb.Left) ? FLargeChange : -FLargeChange;
      break;
    default: FStep = 0; break;
  }
  // The pressed arrow must show even when the position is already at its limit and SetPosition
  // redraws nothing.
  if (FDragPart == bpTopLeft || FDragPart == bpBottomRight) Repaint();
  // The thumb and empty places have no step, so no repeat starts for them.
  if (FStep == 0) return;
  SetPosition(FPosition - FStep);
  // Six ticks of 50 ms are only counted down, so the first repeated step comes on the seventh,
  // about 350 ms after the press, and then one follows per tick.
  FRepeatDelay = 6;
  FRepeating = true;
  // The timer is made on the first press that needs it and reused afterwards.
  if (!FTimer) {
    FTimer = std::make_unique<QTimer>();
    FTimer->setInterval(50);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Tick(); });
  }
  FTimer->start();
}

void TBitmapScrollBar::Tick() {
  if (!FRepeating) return;
  if (FRepeatDelay > 0) {
    --FRepeatDelay;
    return;
  }
  SetPosition(FPosition - FStep);
  Repaint();
}

void TBitmapScrollBar::StopRepeat() {
  FRepeating = false;
  if (FTimer) FTimer->stop();
}

// Computes the position from where the drag began and not from the last move, so rounding does not
// add up. With 80 free pixels and a range of 100, 8 pixels move the position by 10. SetPosition
// clamps the result.
void TBitmapScrollBar::DragTo(int X, int Y) {
  const TRect track = GetPartRect(bpTrack), thumb = GetPartRect(bpThumb);
  const bool vertical = FKind == sbVertical;
  const int free = vertical ? track.Height() - thumb.Height() : track.Width() - thumb.Width();
  if (free <= 0) return;  // the thumb fills the track: nothing to drag
  const int offset = vertical ? Y - FDragPoint.Y : X - FDragPoint.X;
  SetPosition(FDragPosition + MulDiv(offset, FMax - FMin, free));
}

void TBitmapScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
  TBitmapControl::MouseMove(Shift, X, Y);
  if (FDragPart == bpThumb) {
    DragTo(X, Y);
  } else if (FDragPart != bpNone) {
    // Leaving the pressed part clears its pressed look, and coming back restores it; FDragPart
    // remembers the part meanwhile.
    const int hot = PtInRect(GetPartRect(FDragPart), TPoint{X, Y}) ? FDragPart : int(bpNone);
    if (hot != FHotPart) {
      FHotPart = hot;
      Repaint();
    }
  }
}

void TBitmapScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TBitmapControl::MouseUp(Button, Shift, X, Y);
  StopRepeat();
  // The thumb takes a last position only if the mouse is released over it.
  if (FDragPart == bpThumb && PtInRect(GetPartRect(bpThumb), TPoint{X, Y})) DragTo(X, Y);
  FDragPart = FHotPart = bpNone;
  Invalidate();
}

// --- TPanelList ----------------------------------------------------------------

VN_PUBLISHED(TPanelList) {
  using T = TPanelList;
  p.Component("ReferencePanel", &T::ReferencePanel, &T::SetReferencePanel);
  p.Integer("PanelWidth", &T::PanelWidth, &T::SetPanelWidth);
  p.Integer("PanelHeight", &T::PanelHeight, &T::SetPanelHeight);
  p.Integer("Count", &T::Count, &T::SetCount);
  p.Integer("TopIndex", &T::TopIndex, &T::SetTopIndex);
  p.Component("ScrollBar", &T::ScrollBar, &T::SetScrollBar);
  p.Bool("Horizontal", &T::Horizontal, &T::SetHorizontal).Default(false);
}

TPanelList::TPanelList(TComponent* Owner) : TOriginalControl(Owner), FHolder(std::make_unique<TComponent>()) {
  SetFullRepaint(false);
  SetTabStop(true);
}

TPanelList::~TPanelList() {
  // Set first, so that neither a notification nor a rebuild touches the copies during destruction.
  // OnDestroyPanel is still raised for each copy.
  FDestroying = true;
  DestroyClones(0);
  if (FReferencePanel) FReferencePanel->RemoveFreeNotification(this);
  if (FScrollBar) FScrollBar->RemoveFreeNotification(this);
}

void TPanelList::Notification(TComponent* Component, TOperation Operation) {
  TOriginalControl::Notification(Component, Operation);
  if (Operation != opRemove) return;
  if (Component == FReferencePanel) {
    // The copies cannot be refreshed without their reference, so they go with it. The pointer is
    // cleared before OnDestroyPanel handlers run.
    FReferencePanel = nullptr;
    if (!FDestroying) DestroyClones(0);
  }
  if (Component == FScrollBar) FScrollBar = nullptr;
}

void TPanelList::SetReferencePanel(TControl* Value) {
  if (Value == FReferencePanel) return;
  if (FReferencePanel) FReferencePanel->RemoveFreeNotification(this);
  FReferencePanel = Value;
  if (Value) Value->FreeNotification(this);
  RebuildPanels();
}

void TPanelList::SetPanelWidth(int Value) {
  if (Value == FPanelWidth) return;
  FPanelWidth = Value;
  UpdateLayout();
  RebuildPanels();
}

void TPanelList::SetPanelHeight(int Value) {
  if (Value == FPanelHeight) return;
  FPanelHeight = Value;
  UpdateLayout();
  RebuildPanels();
}

void TPanelList::SetHorizontal(bool Value) {
  if (Value == FHorizontal) return;
  FHorizontal = Value;
  UpdateLayout();
  RebuildPanels();
}

void TPanelList::SetCount(int Value) {
  if (Value == FCount) return;
  FCount = std::max(0, Value);
  UpdateLayout();
  RebuildPanels();
}

// Expects the first item of a line and does not check the range. The bar is moved last: if its
// change handler calls UpdateFromScrollBar, that returns with the same index and stops at the
// first test. With 4 per line, top 12 becomes bar position 3, which maps back to 12.
void TPanelList::SetTopIndex(int Value) {
  if (Value == FTopIndex) return;
  FTopIndex = Value;
  RebuildPanels();
  if (FPerLine > 0) SetScrollPosition(FTopIndex / FPerLine);
  if (OnTopIndexChanged) OnTopIndexChanged(this);
}

namespace {
// The standard scroll bar of the widget layer, reached through its published properties.
bool IsStandardScrollBar(const TWinControl* c) { return vn::base::controls::IsOfClassNamed(c, "TScrollBar"); }
// Finds an ordinal property that can be both read and written, or returns null, which callers must
// test for.
const TPropInfo* Prop(const TPersistent* o, const char* name) {
  for (const TPropInfo& p : o->ClassType().Properties())
    if (p.Name == std::string(name) && p.GetOrd && p.SetOrd) return &p;
  return nullptr;
}
}  // namespace

void TPanelList::SetScrollBar(TWinControl* Value) {
  if (Value == FScrollBar) return;
  // Checked before anything changes, so an exception leaves the earlier scroll bar connected.
  if (Value && !dynamic_cast<TBitmapScrollBar*>(Value) && !IsStandardScrollBar(Value))
    throw Exception("ScrollBarプロパティにはTBitmapScrollBarかTScrollBarを指定してください"_sj);
  if (FScrollBar) FScrollBar->RemoveFreeNotification(this);
  FScrollBar = Value;
  if (Value) Value->FreeNotification(this);
  SetScrollRange();
}

int TPanelList::ScrollPosition() const {
  if (auto* b = dynamic_cast<TBitmapScrollBar*>(FScrollBar)) return b->Position();
  if (FScrollBar)
    if (const TPropInfo* p = Prop(FScrollBar, "Position")) return int(p->GetOrd(*FScrollBar));
  return 0;
}

void TPanelList::SetScrollPosition(int Value) {
  if (auto* b = dynamic_cast<TBitmapScrollBar*>(FScrollBar))
    b->SetPosition(Value);
  else if (FScrollBar)
    if (const TPropInfo* p = Prop(FScrollBar, "Position")) p->SetOrd(*FScrollBar, Value);
}

void TPanelList::SetScrollRange() {
  // The maximum is the number of lines out of view, and a page keeps one line in sight. Ten lines
  // with four visible give a maximum of 6 and a page of 3.
  const int max = std::max(FLines - FVisibleLines, 0), large = FVisibleLines >= 2 ? FVisibleLines - 1 : 1;
  if (auto* b = dynamic_cast<TBitmapScrollBar*>(FScrollBar)) {
    b->SetMax(max);
    b->SetLargeChange(large);
  } else if (FScrollBar) {
    if (const TPropInfo* p = Prop(FScrollBar, "Max")) p->SetOrd(*FScrollBar, max);
    if (const TPropInfo* p = Prop(FScrollBar, "LargeChange")) p->SetOrd(*FScrollBar, large);
  }
}

void TPanelList::UpdateFromScrollBar() {
  if (FScrollBar) SetTopIndex(ScrollPosition() * FPerLine);
}

// Derives the line counts from the sizes. A control of 340 by 250 with panels of 100 by 80 and ten
// items has 3 per line, 3 visible lines and (3 + 10 - 1) / 3 = 4 lines in all. When horizontal, a
// line is a column. If not even one panel fits across a line, the counts are all 0.
void TPanelList::UpdateLayout() {
  const int oldLines = FLines, oldVisible = FVisibleLines;
  if (FPanelWidth <= 0 || FPanelHeight <= 0) {
    FPerLine = FLines = FVisibleLines = 0;
  } else {
    FPerLine = FHorizontal ? Height() / FPanelHeight : Width() / FPanelWidth;
    FVisibleLines = FHorizontal ? Width() / FPanelWidth : Height() / FPanelHeight;
    if (FPerLine <= 0) {
      FPerLine = FLines = FVisibleLines = 0;
    } else {
      FLines = (FPerLine + FCount - 1) / FPerLine;
    }
  }
  // The bar and the event hear of it only when a count has changed.
  if (FLines != oldLines || FVisibleLines != oldVisible) {
    SetScrollRange();
    if (OnScrollRangeChanged) OnScrollRangeChanged(this);
  }
  // Moves the top back to the start of its line. If the items per line go from 3 to 4, a top of 6
  // becomes 4.
  if (FPerLine > 0) FTopIndex = FPerLine * (FTopIndex / FPerLine);
}

// Creates a control of the reference's own class and repeats this for its children. Each child
// copy is owned by the copy above it, so deleting the outer one frees them all.
TControl* TPanelList::MakeClone(TControl* Reference, TComponent* Owner, TWinControl* Parent) {
  TPersistent* made = Reference->ClassType().Create(Owner);
  auto* clone = dynamic_cast<TControl*>(made);
  if (!clone) {
    // Nothing owns the object usefully if it is no control, so it is freed before the exception.
    delete made;
    throw EInvalidOperation("Cannot create a " + Reference->ClassName());
  }
  CopyPublishedProperties(*Reference, *clone);
  clone->SetBounds(Reference->Left(), Reference->Top(), Reference->Width(), Reference->Height());
  // The outermost copy is made without a parent; SetupPanel attaches it once its bounds are set.
  if (Parent) clone->SetParent(Parent);
  if (auto* w = dynamic_cast<TWinControl*>(Reference))
    for (int i = 0; i < w->ControlCount(); ++i) MakeClone(w->Controls(i), clone, static_cast<TWinControl*>(clone));
  return clone;
}

namespace {
// The reference's look onto the clone, child by child by position.
void CopyLook(TControl* from, TControl* to) {
  CopyPublishedProperties(*from, *to);
  to->SetBounds(from->Left(), from->Top(), from->Width(), from->Height());
  auto* f = dynamic_cast<TWinControl*>(from);
  auto* t = dynamic_cast<TWinControl*>(to);
  if (!f || !t) return;
  // Children are paired by position up to the shorter list, so extra children on either side are
  // left alone.
  for (int i = 0; i < f->ControlCount() && i < t->ControlCount(); ++i) CopyLook(f->Controls(i), t->Controls(i));
}
}  // namespace

// Prepares one copy for an item while it is hidden, so the steps in between do not show. The
// handler runs before the reference's look is copied, so published properties it sets on the copy
// are overwritten unless it also sets ignore.
void TPanelList::SetupPanel(TControl* Clone, int Index, const TRect& Bounds) {
  Clone->Hide();
  bool ignore = false;
  if (OnSetupPanel) OnSetupPanel(this, Clone, Index, Index == FSelectedIndex, ignore);
  if (!ignore && FReferencePanel) CopyLook(FReferencePanel, Clone);
  // Must come after CopyLook, which gives the copy the reference's own bounds.
  Clone->SetBoundsRect(Bounds);
  Clone->SetParent(this);
  Clone->Show();
}

// Removes copies from the back, so those kept still match their cells. Each leaves the list before
// its event and deletion, so a handler no longer finds it there.
void TPanelList::DestroyClones(std::size_t From) {
  while (FClones.size() > From) {
    TControl* c = FClones.back();
    FClones.pop_back();
    if (OnDestroyPanel) OnDestroyPanel(this, c);
    delete c;
  }
}

void TPanelList::RebuildPanels() {
  if (FDestroying) return;
  if (!FReferencePanel) {
    DestroyClones(0);
    return;
  }
  // The properties are not complete yet; Loaded does the rebuild.
  if (ComponentState() & csLoading) return;
  const int across = FHorizontal ? FVisibleLines : FPerLine, down = FHorizontal ? FPerLine : FVisibleLines;
  // Leftover pixels are spread evenly over the gaps, including both margins. A width of 340 with
  // three panels of 100 leaves 40 for four gaps, which puts the panels at 10, 120 and 230.
  const int spareW = Width() - across * FPanelWidth, spareH = Height() - down * FPanelHeight;
  std::size_t used = 0;
  for (int line = 0; line < FVisibleLines; ++line)
    for (int k = 0; k < FPerLine; ++k) {
      const int i = line * FPerLine + k;
      // Ends only this line, but later lines begin at higher indices and stop at once too.
      if (FTopIndex + i >= FCount) break;
      // Existing copies are reused first, so scrolling mostly sets up the same controls for other
      // items.
      if (used == FClones.size()) {
        TControl* clone = MakeClone(FReferencePanel, FHolder.get(), nullptr);
        FClones.push_back(clone);
        if (OnCreatePanel) OnCreatePanel(this, clone);
      }
      // When horizontal, lines run as columns, so the line number becomes x.
      const int x = FHorizontal ? line : k, y = FHorizontal ? k : line;
      const int left = x * FPanelWidth + MulDiv(spareW, x + 1, across + 1);
      const int top = y * FPanelHeight + MulDiv(spareH, y + 1, down + 1);
      SetupPanel(FClones[used], FTopIndex + i, Bounds(left, top, FPanelWidth, FPanelHeight));
      ++used;
    }
  // Whatever was not needed this time is surplus, for example after the count or the size went
  // down.
  DestroyClones(used);
}

void TPanelList::Loaded() {
  TOriginalControl::Loaded();
  UpdateLayout();
  RebuildPanels();
}

void TPanelList::Resize() {
  TOriginalControl::Resize();
  UpdateLayout();
  RebuildPanels();
  // A larger area can show more lines, so the top is pulled back to keep the last page full. The
  // selected item is brought into view after that.
  const int maxTop = std::max(FLines - FVisibleLines, 0) * FPerLine;
  if (FTopIndex > maxTop) SetTopIndex(maxTop);
  ScrollIntoView(FSelectedIndex);
}

void TPanelList::ScrollIntoView(int Index) {
  if (Index < 0 || Index >= FCount || FPerLine <= 0) return;
  if (Index < FTopIndex)
    SetTopIndex(FPerLine * (Index / FPerLine));
  else if (Index - FTopIndex >= FPerLine * FVisibleLines)
    SetTopIndex(FPerLine * (Index / FPerLine - FVisibleLines + 1));
}

// An index out of range clears the selection, held as -1. Only the old and the new cell are set up
// again, and items out of view are skipped.
void TPanelList::SetSelectedIndex(int Value) {
  if (Value < 0 || Value >= FCount) Value = -1;
  if (Value == FSelectedIndex) return;
  auto resetup = [&](int i) {
    const int cell = i - FTopIndex;
    if (i < 0 || cell < 0 || cell >= int(FClones.size())) return;
    TControl* c = FClones[std::size_t(cell)];
    SetupPanel(c, i, c->BoundsRect());
  };
  const int old = FSelectedIndex;
  // Cleared first, so that OnSetupPanel is told the old item is no longer selected.
  FSelectedIndex = -1;
  resetup(old);
  FSelectedIndex = Value;
  resetup(Value);
  ScrollIntoView(Value);
  if (OnSelectChanged) OnSelectChanged(this);
}

// Page keys move the view and leave the selection, while arrow keys move the selection. A target
// out of range is ignored, not clamped. With nothing selected, Right goes from -1 to item 0 and
// Left does nothing.
void TPanelList::KeyDown(uint16_t& Key, TShiftState Shift) {
  TOriginalControl::KeyDown(Key, Shift);
  const int page = (FVisibleLines - 1) * FPerLine, maxTop = (FLines - FVisibleLines) * FPerLine;
  auto moveTop = [&](int to) {
    if (to >= 0 && to <= maxTop) SetTopIndex(to);
  };
  auto select = [&](int to) {
    if (to >= 0 && to < FCount) SetSelectedIndex(to);
  };
  switch (Key) {
    case kPageUp: moveTop(FTopIndex - page); break;
    case kPageDown: moveTop(FTopIndex + page); break;
    case VK_LEFT: select(FSelectedIndex - 1); break;
    case VK_UP: select(FSelectedIndex - FPerLine); break;
    case VK_RIGHT: select(FSelectedIndex + 1); break;
    case VK_DOWN: select(FSelectedIndex + FPerLine); break;
    default: break;
  }
}

// Fills only the background; the copies are child controls and do their own painting.
void TPanelList::Paint() {
  TCanvas& c = *Canvas();
  c.Brush().Assign(&Brush());
  c.FillRect(ClientRect());
}
