/*
 * Draws and runs a status bar made of panels and a tool bar made of buttons. A status panel passes
 * its changes to the bar that owns it, which repaints as a whole. A tool button finds its bar
 * through its parent, takes pictures, flatness and captions from it, and has it lay out the row
 * again when its style or wrapping changes. ArrangeButtons is the one place that decides final
 * button positions, and it takes their order from where they stand now. Mouse events only change
 * state flags and invalidate; Paint turns those flags into a picture.
 */
#include "platform/vcl/bars.h"

#include <algorithm>

#include "platform/vcl/actions.h"
#include "platform/vcl/draw_text.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/image_list.h"
#include "platform/vcl/publish.h"

namespace {
void DrawCaption(TCanvas* c, TControl* control, const AnsiString& text, TRect r, uint32_t flags, TColor color) {
  c->Font().Assign(control->Font());
  // The handle is fetched after the font is assigned, and the font is then selected into it
  // directly, because DrawText works on the device context and not on the canvas.
  HDC dc = c->Handle();
  SelectObject(dc, c->Font().Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(color));
  DrawText(dc, text, r, flags);
}
}  // namespace

// --- TStatusPanel -----------------------------------------------------------------------

VN_PUBLISHED(TStatusPanel) {
  p.String("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
  p.Integer("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).Default(50);
}

void TStatusPanel::Changed() {
  // A panel without a bar just keeps its values.
  if (FBar) FBar->PanelChanged();
}
void TStatusPanel::SetText(const AnsiString& Value) {
  if (Value == FText) return;
  FText = Value;
  Changed();
}
void TStatusPanel::SetWidth(int Value) {
  FWidth = std::max(0, Value);
  Changed();
}
void TStatusPanel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Changed();
}
void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
  FBevel = Value;
  Changed();
}
void TStatusPanel::SetStyle(TStatusPanelStyle Value) {
  FStyle = Value;
  Changed();
}
int TStatusPanel::Index() const {
  if (!FBar) return -1;
  // The position is searched for on each call and not stored, so it stays right after other panels
  // are deleted.
  for (int i = 0; i < FBar->PanelCount(); ++i)
    if (FBar->Panels(i) == this) return i;
  return -1;
}

// --- TStatusBar --------------------------------------------------------------------------

VN_PUBLISHED(TStatusBar) {
  vn::vcl::PublishControl(p, vn::vcl::pubControl);
  p.Bool("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
  p.String("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
  p.Bool("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(true);
}

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 200, 19);
  SetColor(clBtnFace);
  SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

TStatusPanel* TStatusBar::Panels(int index) const {
  if (index < 0 || index >= PanelCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FPanels[static_cast<size_t>(index)].get();
}

TStatusPanel* TStatusBar::AddPanel() {
  // The bar owns the panel. The returned pointer stays valid while further panels are added, since
  // only the owning pointers move, and ends with DeletePanel, ClearPanels or the bar.
  FPanels.push_back(std::make_unique<TStatusPanel>(this));
  Invalidate();
  return FPanels.back().get();
}

void TStatusBar::DeletePanel(int index) {
  // Called only for its range check: a bad index throws EListError before erase could run on an
  // invalid position.
  Panels(index);
  FPanels.erase(FPanels.begin() + index);
  Invalidate();
}

void TStatusBar::ClearPanels() {
  FPanels.clear();
  Invalidate();
}

void TStatusBar::SetSimplePanel(bool Value) {
  FSimplePanel = Value;
  Invalidate();
}
void TStatusBar::SetSimpleText(const AnsiString& Value) {
  if (Value == FSimpleText) return;
  FSimpleText = Value;
  // The text is not on screen while the panels are shown, so no repaint is needed then.
  if (FSimplePanel) Invalidate();
}
void TStatusBar::SetSizeGrip(bool Value) {
  FSizeGrip = Value;
  Invalidate();
}

// Panels stand side by side with a gap of 2, and the last one runs to the bar's right edge
// whatever its own width. With widths 50 and 80 on a bar 200 wide, the first covers 0 to 50 and
// the second 52 to 200.
TRect TStatusBar::PanelRect(int index) const {
  int x = 0;
  for (int i = 0; i < index; ++i) x += Panels(i)->Width() + 2;
  const bool last = index == PanelCount() - 1;
  const int right = last ? Width() : x + Panels(index)->Width();
  // If the earlier panels already fill the bar, the last one becomes empty instead of getting a
  // right edge left of its start.
  return TRect{x, 2, std::max(x, right), Height()};
}

void TStatusBar::Paint() {
  TCanvas* c = Canvas();
  c->Brush().SetColor(Color());
  c->Brush().SetStyle(bsSolid);
  c->FillRect(ClientRect());
  auto panelText = [&](const AnsiString& text, TRect r, TAlignment a) {
    InflateRect(r, -3, 0);
    uint32_t flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (a == taCenter)
      flags |= DT_CENTER;
    else if (a == taRightJustify)
      flags |= DT_RIGHT;
    DrawCaption(c, this, text, r, flags, Enabled() ? Font()->Color() : clGrayText);
  };
  // Simple mode wins over any panels; without it, a bar with no panels shows only its background.
  if (FSimplePanel || FPanels.empty()) {
    TRect r{0, 2, Width(), Height()};
    if (FSimplePanel) panelText(FSimpleText, r, taLeftJustify);
  } else {
    for (int i = 0; i < PanelCount(); ++i) {
      TStatusPanel* p = Panels(i);
      TRect r = PanelRect(i);
      if (p->Bevel() != pbNone) {
        TRect edge = r;
        // The frame gets its own copy of the rectangle, so the text below is still placed by the
        // full r. Swapping the two colours is what makes the panel look lowered or raised.
        vn::vcl::Frame3D(c, edge, p->Bevel() == pbLowered ? clBtnShadow : clBtnHighlight,
                         p->Bevel() == pbLowered ? clBtnHighlight : clBtnShadow, 1);
      }
      if (p->Style() == psOwnerDraw) {
        if (FOnDrawPanel) {
          TRect inner = r;
          // Keeps the handler's area clear of the one-pixel frame.
          InflateRect(inner, -1, -1);
          FOnDrawPanel(this, p, inner);
        }
      } else {
        panelText(p->Text(), r, p->Alignment());
      }
    }
  }
  // The grip is drawn only on a bar aligned to the bottom.
  if (FSizeGrip && Align() == alBottom) {
    // Three diagonal ribs in the corner.
    c->Pen().SetWidth(1);
    for (int k = 0; k < 3; ++k) {
      // The ribs start 4, 8 and 12 pixels from the right edge. Each is a light line with a dark
      // one beside it, one pixel nearer the corner.
      const int d = 4 + k * 4;
      c->Pen().SetColor(clBtnHighlight);
      c->MoveTo(Width() - d, Height() - 1);
      c->LineTo(Width(), Height() - 1 - d);
      c->Pen().SetColor(clBtnShadow);
      c->MoveTo(Width() - d + 1, Height() - 1);
      c->LineTo(Width(), Height() - d);
    }
  }
}

// --- TToolButton -----------------------------------------------------------------------------

namespace {
const TEnumInfo ToolButtonStyleInfo{"TToolButtonStyle",
                                    {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"}};
}

VN_PUBLISHED(TToolButton) {
  vn::vcl::PublishControl(p, vn::vcl::pubControl | vn::vcl::pubCaption);
  p.Bool("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp).Default(false);
  p.Bool("Down", &TToolButton::Down, &TToolButton::SetDown).Default(false);
  p.Bool("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false);
  p.Integer("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
  p.Enum("Style", &TToolButton::Style, &TToolButton::SetStyle, ToolButtonStyleInfo).Default(tbsButton);
  p.Bool("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap).Default(false);
}

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 23, 22);
  // The button takes the mouse while pressed, so that MouseMove and MouseUp arrive from outside it
  // too. The inherited click is switched off because MouseUp calls Click itself; with both, one
  // press would count twice.
  SetControlStyle((ControlStyle() | csCaptureMouse) & ~csClickEvents);
}

// Takes the button off the menu's notification list, so the menu does not notify a button that is
// gone.
TToolButton::~TToolButton() { SetDropdownMenu(nullptr); }

// Null without a parent or on a parent of another kind, so callers must check it.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

void TToolButton::SetStyle(TToolButtonStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  // Separators, dividers and drop-down buttons have widths of their own, so a new style moves the
  // buttons after this one.
  if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
  Invalidate();
}

void TToolButton::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  Invalidate();
}

void TToolButton::SetDown(bool Value) {
  if (Value == FDown) return;
  FDown = Value;
  // Only pressing releases the neighbours. They are released through SetDown(false), which does
  // not come back to UpdateGroup, so the calls end there.
  if (Value) UpdateGroup();
  Invalidate();
}

// The neighbouring grouped check buttons release each other.
void TToolButton::UpdateGroup() {
  TToolBar* bar = ToolBar();
  if (!bar || !FGrouped || FStyle != tbsCheck) return;
  std::vector<TToolButton*> buttons;
  for (int i = 0; i < bar->ButtonCount(); ++i) buttons.push_back(bar->Buttons(i));
  auto self = std::find(buttons.begin(), buttons.end(), this);
  if (self == buttons.end()) return;
  auto inGroup = [](TToolButton* b) { return b->FGrouped && b->FStyle == tbsCheck; };
  // Walks left and then right from this button and stops at the first one that is not a grouped
  // check button. A separator between two runs therefore makes them independent groups.
  for (auto it = self; it != buttons.begin() && inGroup(*(it - 1)); --it) (*(it - 1))->SetDown(false);
  for (auto it = self + 1; it != buttons.end() && inGroup(*it); ++it) (*it)->SetDown(false);
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value) {
  if (Value == FDropdownMenu) return;
  // The notification is moved from the old menu to the new one; Notification relies on it to clear
  // the field when the menu is freed.
  if (FDropdownMenu) FDropdownMenu->RemoveFreeNotification(this);
  FDropdownMenu = Value;
  if (Value) Value->FreeNotification(this);
}

void TToolButton::SetWrap(bool Value) {
  FWrap = Value;
  if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == FDropdownMenu) FDropdownMenu = nullptr;
}

void TToolButton::CMTextChanged() {
  Invalidate();
  if (TToolBar* bar = ToolBar(); bar && bar->ShowCaptions()) bar->ArrangeButtons();
}

void TToolButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TGraphicControl::ActionChange(Sender, CheckDefaults);
  if (auto* a = dynamic_cast<TCustomAction*>(Sender)) {
    // With CheckDefaults set, the action fills in only what the button still has at its default:
    // no image, or not down. Otherwise the action's values replace the button's.
    if (!CheckDefaults || FImageIndex == -1) SetImageIndex(a->ImageIndex());
    if (!CheckDefaults || !FDown) SetDown(a->Checked());
  }
}

void TToolButton::Click() {
  // The state changes before the inherited Click, so a click handler reads the new Down. A grouped
  // button that is down stays down unless AllowAllUp is set.
  if (FStyle == tbsCheck) {
    if (!FDown)
      SetDown(true);
    else if (!FGrouped || FAllowAllUp)
      SetDown(false);
  }
  TGraphicControl::Click();
}

void TToolButton::CheckMenuDropdown() {
  if (!FDropdownMenu) return;
  FDropdownMenu->SetPopupComponent(this);
  // The lower left corner of the button, in screen coordinates, so the menu opens right beneath
  // it.
  const TPoint p = ClientToScreen(Point(0, Height()));
  FPushed = true;
  Invalidate();
  FDropdownMenu->Popup(p.X, p.Y);
  FPushed = false;
  Invalidate();
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled() || FStyle == tbsSeparator || FStyle == tbsDivider) return;
  // The arrow of a drop-down button (or the whole of one without a click of its own) opens the menu.
  if (FStyle == tbsDropDown && (x >= Width() - DropDownWidth || (!OnClick() && !Action()))) {
    // The capture is given up first, so that the menu can get the mouse. FDragging stays false, so
    // the later MouseUp makes no click.
    SetMouseCapture(false);
    CheckMenuDropdown();
    return;
  }
  FPushed = FDragging = true;
  Invalidate();
}

void TToolButton::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!FDragging) return;
  const bool inside = PtInRect(ClientRect(), Point(x, y));
  // FDragging lasts until release or cancel, while FPushed follows the mouse: leaving the button
  // raises it and coming back sinks it again.
  if (inside != FPushed) {
    FPushed = inside;
    Invalidate();
  }
}

void TToolButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Read before the inherited call, whose handlers may end the press and clear FDragging.
  const bool wasDragging = FDragging && button == mbLeft;
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!wasDragging) return;
  FDragging = FPushed = false;
  Invalidate();
  // Click comes last, after the press is fully undone, so a handler that opens a window leaves no
  // sunken button behind. A release outside the button does not click.
  if (PtInRect(ClientRect(), Point(x, y))) Click();
}

void TToolButton::CMMouseEnter() {
  TGraphicControl::CMMouseEnter();
  FHot = true;
  Invalidate();
}

void TToolButton::CMMouseLeave() {
  TGraphicControl::CMMouseLeave();
  FHot = false;
  Invalidate();
}

void TToolButton::CMCancelMode(TControl* sender) {
  TGraphicControl::CMCancelMode(sender);
  // Ends the press without a click: MouseUp then finds FDragging false and returns.
  if (!FDragging) return;
  FDragging = FPushed = false;
  Invalidate();
}

void TToolButton::Paint() {
  TCanvas* c = Canvas();
  TToolBar* bar = ToolBar();
  const TRect r = ClientRect();
  if (FStyle == tbsSeparator || FStyle == tbsDivider) {
    // A divider always shows its line; a separator shows one only on a flat bar and is otherwise
    // an empty gap.
    if (FStyle == tbsDivider || (bar && bar->Flat())) {
      const int x = Width() / 2 - 1;
      c->Brush().SetStyle(bsSolid);
      c->Brush().SetColor(clBtnShadow);
      c->FillRect(TRect{x, 2, x + 1, Height() - 2});
      c->Brush().SetColor(clBtnHighlight);
      c->FillRect(TRect{x + 1, 2, x + 2, Height() - 2});
    }
    return;
  }
  const bool flat = bar && bar->Flat();
  const bool sunken = FPushed || FDown;
  if (FDown && !FPushed) {
    c->Brush().SetColor(clBtnHighlight);
    c->Brush().SetStyle(bsSolid);
    c->FillRect(r);
  }
  // On a flat bar the frame appears only while the button is sunken, or is enabled with the mouse
  // over it.
  if (!flat || sunken || (FHot && Enabled())) {
    TRect edge = r;
    vn::vcl::Frame3D(c, edge, sunken ? clBtnShadow : clBtnHighlight, sunken ? clBtnHighlight : clBtnShadow, 1);
  }
  const int arrow = FStyle == tbsDropDown ? DropDownWidth : 0;
  const int shift = sunken ? 1 : 0;
  TCustomImageList* images = bar ? bar->Images() : nullptr;
  const bool showCaption = bar && bar->ShowCaptions();
  int imageBottom = 0;
  if (images && FImageIndex >= 0) {
    // Centres the picture in the part left of the arrow: a 16 wide image on a 23 wide button
    // starts at 3, or at 4 when sunken.
    const int ix = (Width() - arrow - images->Width()) / 2 + shift;
    const int iy = (showCaption ? 3 : (Height() - images->Height()) / 2) + shift;
    TCustomImageList* disabled = bar ? bar->DisabledImages() : nullptr;
    if (!Enabled() && disabled)
      disabled->Draw(c, ix, iy, FImageIndex);
    else
      images->Draw(c, ix, iy, FImageIndex, Enabled());
    // Stays 0 when no picture was drawn, which the caption below uses to choose its vertical
    // place.
    imageBottom = iy + images->Height();
  }
  if (showCaption && !Caption().empty()) {
    TRect tr{shift, imageBottom + 1 + shift, Width() - arrow + shift, Height() - 2 + shift};
    // A caption without a picture above it stands in the middle of the button.
    const uint32_t place = imageBottom == 0 ? DT_VCENTER : 0;
    DrawCaption(c, this, Caption(), tr, DT_CENTER | DT_SINGLELINE | place,
                Enabled() ? Font()->Color() : clGrayText);
  }
  if (arrow) {
    // A small triangle pointing down, and the line that parts it from the button.
    const int ax = Width() - arrow;
    if (!flat || sunken || FHot) {
      c->Brush().SetColor(clBtnShadow);
      c->FillRect(TRect{ax, 3, ax + 1, Height() - 3});
    }
    c->Brush().SetColor(Enabled() ? clBtnText : clGrayText);
    const int cx = ax + arrow / 2, cy = Height() / 2 - 1;
    // Three rows, 5, 3 and 1 pixels wide, centred on cx.
    for (int k = 0; k < 3; ++k) c->FillRect(TRect{cx - 2 + k, cy + k, cx + 3 - k, cy + k + 1});
  }
}

// --- TToolBar ------------------------------------------------------------------------------

VN_PUBLISHED(TToolBar) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Integer("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22);
  p.Integer("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23);
  p.Bool("Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(false);
  p.Integer("Indent", &TToolBar::Indent, &TToolBar::SetIndent).Default(0);
  p.Bool("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(false);
  p.Bool("Transparent", &TToolBar::Transparent, &TToolBar::SetTransparent).Default(false);
  p.Bool("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable).Default(true);
}

TToolBar::TToolBar(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetBounds(0, 0, 150, 29);
  SetColor(clBtnFace);
  SetAlign(alTop);
}

// The children go here, while this is still a TToolBar, so virtual calls made meanwhile reach this
// class and its living fields.
TToolBar::~TToolBar() { DestroyControls(); }

int TToolBar::ButtonCount() const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i) n += dynamic_cast<TToolButton*>(Controls(i)) ? 1 : 0;
  return n;
}

TToolButton* TToolBar::Buttons(int index) const {
  // Buttons count in the order they stand on the bar.
  std::vector<TToolButton*> buttons;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TToolButton*>(Controls(i))) buttons.push_back(b);
  // Row by row, then left to right; buttons at the same spot keep their control order. An index
  // therefore follows the position and can change when a button moves.
  std::stable_sort(buttons.begin(), buttons.end(), [](TToolButton* a, TToolButton* b) {
    return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
  });
  if (index < 0 || index >= static_cast<int>(buttons.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return buttons[static_cast<size_t>(index)];
}

void TToolBar::SetImages(TCustomImageList* Value) {
  if (Value == FImages) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  // The image size can enlarge every button, so the row is laid out anew. The disabled images do
  // not count in the layout and need only a repaint.
  ArrangeButtons();
  Invalidate();
}

void TToolBar::SetDisabledImages(TCustomImageList* Value) {
  if (Value == FDisabledImages) return;
  if (FDisabledImages) FDisabledImages->RemoveFreeNotification(this);
  FDisabledImages = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FImages) FImages = nullptr;
  if (component == FDisabledImages) FDisabledImages = nullptr;
}

void TToolBar::SetButtonWidth(int Value) {
  FButtonWidth = std::max(1, Value);
  ArrangeButtons();
}
void TToolBar::SetButtonHeight(int Value) {
  FButtonHeight = std::max(1, Value);
  ArrangeButtons();
}
void TToolBar::SetShowCaptions(bool Value) {
  FShowCaptions = Value;
  ArrangeButtons();
}
void TToolBar::SetFlat(bool Value) {
  FFlat = Value;
  Invalidate();
}
void TToolBar::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}
void TToolBar::SetWrapable(bool Value) {
  FWrapable = Value;
  ArrangeButtons();
}
void TToolBar::SetIndent(int Value) {
  FIndent = std::max(0, Value);
  ArrangeButtons();
}

void TToolBar::ControlListChange(TControl* control, bool inserting) {
  TCustomControl::ControlListChange(control, inserting);
  if (auto* b = dynamic_cast<TToolButton*>(control); b && inserting) {
    // A new button goes after the last one.
    int right = FIndent, top = 0;
    for (int i = 0; i < ControlCount(); ++i)
      if (auto* o = dynamic_cast<TToolButton*>(Controls(i)); o && o != b && o->Top() >= top) {
        // A lower row was found, so the right edge gathered from the rows above no longer counts.
        if (o->Top() > top) right = 0;
        top = o->Top();
        right = std::max(right, o->Left() + o->Width());
      }
    // The place matters mainly for the order: ArrangeButtons sorts by position and then sets the
    // final bounds. After two 23 wide buttons at 0 and 23, the new one goes to 46.
    b->SetBounds(right, top, b->Width(), b->Height());
  }
  if (!(ComponentState() & csDestroying)) ArrangeButtons();
}

void TToolBar::AlignControls(TControl* control, TRect& rect) {
  TCustomControl::AlignControls(control, rect);
  ArrangeButtons();
}

void TToolBar::ArrangeButtons() {
  // SetBounds on a button can lead to a new alignment and back here through AlignControls; the
  // flag ends such a nested call.
  if (FArranging || (ComponentState() & csDestroying)) return;
  FArranging = true;
  std::vector<TToolButton*> buttons;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TToolButton*>(Controls(i))) buttons.push_back(b);
  std::stable_sort(buttons.begin(), buttons.end(), [](TToolButton* a, TToolButton* b) {
    return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
  });
  int bh = FButtonHeight, bw = FButtonWidth;
  if (FImages) {
    // A 16 by 16 image gives a height of 22 and a width of 23, and 38 high with captions. Larger
    // values set by ButtonHeight or ButtonWidth win.
    bh = std::max(bh, FImages->Height() + 6 + (FShowCaptions ? 16 : 0));
    bw = std::max(bw, FImages->Width() + 7);
  }
  int x = FIndent, y = 0;
  for (TToolButton* b : buttons) {
    // A hidden button takes no room and keeps its old bounds, which place it in the order when it
    // is shown again.
    if (!b->Visible()) continue;
    int w = bw;
    if (b->Style() == tbsSeparator || b->Style() == tbsDivider)
      w = 8;
    else if (b->Style() == tbsDropDown)
      w += TToolButton::DropDownWidth;
    // The first button of a row never wraps, or one wider than the bar would leave an empty row.
    // With a client width of 60 and buttons 23 wide, the third would end at 69 and goes to the
    // next row.
    if (FWrapable && x > FIndent && x + w > ClientWidth()) {
      x = FIndent;
      y += bh;
    }
    b->SetBounds(x, y, w, bh);
    x += w;
    // Starts a new row after this button even when Wrapable is off.
    if (b->Wrap()) {
      x = FIndent;
      y += bh;
    }
  }
  FArranging = false;
}

void TToolBar::Paint() {
  TCanvas* c = Canvas();
  TColor fill = Color();
  if (FTransparent && Parent()) {
    // What the parent shows behind the bar, in the parent's coordinates.
    HDC dc = c->Handle();
    c->Refresh();
    const int saved = SaveDC(dc);
    // Shifts the origin so that the parent's point (Left, Top) falls on the bar's own corner.
    OffsetWindowOrgEx(dc, Left(), Top(), nullptr);
    bool erased = false;
    try {
      erased = Parent()->EraseBackground(dc);
    } catch (...) {
      // The shift must be undone on an error as well, or later drawing on this canvas would be
      // displaced.
      RestoreDC(dc, saved);
      throw;
    }
    RestoreDC(dc, saved);
    c->Refresh();
    // If the parent drew nothing, the bar is filled with the parent's colour instead.
    if (erased) return;
    fill = Parent()->Color();
  }
  c->Brush().SetColor(fill);
  c->Brush().SetStyle(bsSolid);
  c->FillRect(ClientRect());
}
