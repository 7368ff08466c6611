/*
 * Keeps integer lists of fixed length and builds on them a control with its own brush and a panel
 * with margins. A margin change runs from SetValue through Changed to OnChange, which the panel
 * points at Realign; the layout then takes the margins off the client rectangle. A brush change
 * reaches Invalidate in a similar way. The panel holds its base control as a raw pointer and
 * relies on free notification to clear it when that control goes away.
 */
#include "base/controls/control_base.h"

#include "base/system_info.h"
#include "graphics/palettes.h"
#include "platform/rtl/format.h"
#include "platform/vcl/publish.h"

VN_PUBLISHED(TIntegerList) {}

void TIntegerList::Check(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EIntegerList(Format("リストのインデックスが範囲を超えています (%d)"_sj, {Index}));
}

int TIntegerList::GetValue(int Index) const {
  Check(Index);
  return FValues[std::size_t(Index)];
}

void TIntegerList::SetValue(int Index, int Value) {
  Check(Index);
  // Writing the value already held raises no event, so a panel is not laid out again for nothing.
  if (FValues[std::size_t(Index)] == Value) return;
  FValues[std::size_t(Index)] = Value;
  Changed();
}

void TIntegerList::Changed() {
  if (OnChange) OnChange(this);
}

void TIntegerList::AssignTo(TPersistent* Dest) const {
  // Only another integer list can take the values; other targets go to the inherited method.
  auto* d = dynamic_cast<TIntegerList*>(Dest);
  if (!d) {
    TPersistent::AssignTo(Dest);
    return;
  }
  // The length is fixed at construction, so a copy must not resize the target: a list of 4 accepts
  // only another list of 4.
  if (d->Count() != Count()) throw EIntegerList("Count of Values is mismatch.");
  if (d->FValues == FValues) return;
  // The values are replaced as a whole and reported once, so assigning four margins causes one
  // layout instead of four.
  d->FValues = FValues;
  d->Changed();
}

VN_PUBLISHED(TAlignOffset) {
  p.Integer("Left", &TAlignOffset::Left, &TAlignOffset::SetLeft).Default(0);
  p.Integer("Top", &TAlignOffset::Top, &TAlignOffset::SetTop).Default(0);
  p.Integer("Right", &TAlignOffset::Right, &TAlignOffset::SetRight).Default(0);
  p.Integer("Bottom", &TAlignOffset::Bottom, &TAlignOffset::SetBottom).Default(0);
}

// Positive offsets shrink the rectangle: 0,0,100,100 with offsets 5,10,5,10 becomes 5,10,95,90.
// Negative ones widen it, and nothing here stops the sides from crossing.
void TAlignOffset::AdjustRect(TRect& Rect) const {
  Rect.Left += Left();
  Rect.Top += Top();
  Rect.Right -= Right();
  Rect.Bottom -= Bottom();
}

VN_PUBLISHED(TNoDefaultBrush) {}

VN_PUBLISHED(TOriginalControl) {
  using namespace vn::vcl;
  PublishControl(p, pubBounds | pubAlign | pubAnchors | pubAutoSize | pubConstraints | pubCursor | pubEnabled |
                        pubHelpContext | pubHint | pubParentShowHint | pubPopupMenu | pubShowHint | pubTabOrder |
                        pubTabStop | pubVisible);
  p.Object("Brush", &TOriginalControl::Brush);
  p.Bool("FullRepaint", &TOriginalControl::FullRepaint, &TOriginalControl::SetFullRepaint).Default(true);
  p.Legacy("Transparent");
}

TOriginalControl::TOriginalControl(TComponent* Owner)
    : TCustomControl(Owner), FBrush(std::make_unique<TNoDefaultBrush>()) {
  SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csDoubleClicks | csReplicatable);
  SetParentColor(false);
  SetBounds(Left(), Top(), 75, 25);
  // Connected last, so the set-up above cannot trigger it; the call is virtual, so a descendant's
  // BrushChanged runs too.
  FBrush->SetOnChange([this](TObject*) { BrushChanged(); });
}

TOriginalControl::~TOriginalControl() = default;

void TOriginalControl::BrushChanged() { Invalidate(); }

void TOriginalControl::PaintWindow(HDC DC) {
  if (!IsLowColorDisplay()) {
    TCustomControl::PaintWindow(DC);
    return;
  }
  // The palette has to be in the DC before anything is painted. The old one goes back on both ways
  // out, since the DC is the caller's and must not keep the shared palette selected.
  HPALETTE old = SelectPalette(DC, GetDefaultPalette(), true);
  RealizePalette(DC);
  try {
    TCustomControl::PaintWindow(DC);
  } catch (...) {
    SelectPalette(DC, old, true);
    throw;
  }
  SelectPalette(DC, old, true);
}

void TOriginalControl::BoundsChanged() {
  TCustomControl::BoundsChanged();
  if (FFullRepaint) Invalidate();
}

VN_PUBLISHED(TPaintPanel) {
  p.Component("BaseControl", &TPaintPanel::BaseControl, &TPaintPanel::SetBaseControl);
  p.Object("AlignOffset", &TPaintPanel::AlignOffset);
}

TPaintPanel::TPaintPanel(TComponent* Owner)
    : TOriginalControl(Owner), FAlignOffset(std::make_unique<TAlignOffset>()) {
  SetBounds(Left(), Top(), 100, 100);
  FAlignOffset->OnChange = [this](TObject*) { Realign(); };
}

TPaintPanel::~TPaintPanel() {
  // Without this the base control would still hold a reference to the destroyed panel.
  if (FBaseControl) FBaseControl->RemoveFreeNotification(this);
}

void TPaintPanel::SetBaseControl(TControl* Value) {
  if (Value == FBaseControl) return;
  if (FBaseControl) FBaseControl->RemoveFreeNotification(this);
  FBaseControl = Value;
  if (FBaseControl) FBaseControl->FreeNotification(this);
  Realign();
}

void TPaintPanel::Notification(TComponent* Component, TOperation Operation) {
  TOriginalControl::Notification(Component, Operation);
  // The component is already going away, so the pointer is just dropped, with no
  // RemoveFreeNotification and no new layout.
  if (Operation == opRemove && Component == FBaseControl) FBaseControl = nullptr;
}

TRect TPaintPanel::AlignRect() const {
  TRect r = ClientRect();
  FAlignOffset->AdjustRect(r);
  return r;
}

void TPaintPanel::AdjustClientRect(TRect& Rect) {
  TOriginalControl::AdjustClientRect(Rect);
  FAlignOffset->AdjustRect(Rect);
}

// A base control that sits on another parent is left where it is. The inherited call then lays out
// the other children.
void TPaintPanel::AlignControls(TControl* Control, TRect& Rect) {
  // The base control lies under the margins, in which nothing else is placed.
  if (FBaseControl && FBaseControl->Parent() == this) FBaseControl->SetBoundsRect(ClientRect());
  TOriginalControl::AlignControls(Control, Rect);
}

void TPaintPanel::Paint() {
  TCanvas& c = *Canvas();
  // Set before OnPaint, so a handler starts with the panel's own brush on the canvas.
  c.Brush().Assign(&Brush());
  if (OnPaint)
    OnPaint(this);
  else
    c.FillRect(ClientRect());
}

// Any control may be passed: one that is not a TPaintPanel gives its plain client rectangle, and
// null gives an empty one.
void GetAlignOffsetClientRect(TControl* Control, TRect& Rect) {
  if (auto* p = dynamic_cast<TPaintPanel*>(Control))
    Rect = p->AlignRect();
  else
    Rect = Control ? Control->ClientRect() : TRect{};
}

namespace vn::base::controls {
// Adds half the distance to 255, rounded down: 100 becomes 100 + 155 / 2 = 177, 0 becomes 127, and
// 255 stays.
COLORREF LightColor(COLORREF c) {
  auto up = [](uint32_t x) { return x + (255 - x) / 2; };
  return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}
COLORREF DarkColor(COLORREF c) { return RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2); }

bool IsOfClassNamed(const TPersistent* Object, const char* Name) {
  if (!Object) return false;
  // Walks from the object's own class up to the root, so a descendant of the named class matches
  // as well.
  for (const TClassInfo* k = &Object->ClassType(); k; k = k->ClassParent())
    if (k->ClassName() == Name) return true;
  return false;
}

}  // namespace vn::base::controls
