/*
 * Runs a push button whose look follows from a few flags. Mouse, keyboard and property changes set
 * the flags, UpdateState folds them into FState and FShowFrame, and Paint draws that look's image,
 * or a plain bevel, with the caption on top. UpdateState is the one place that writes those two
 * results, so code that changes a flag it reads calls it afterwards. Buttons under one parent with
 * the same non-zero group index are kept in step by UpdateGroup. Click toggles the button, passes
 * on the modal result, raises the click and then runs the menu item.
 */
#include "base/controls/bitmap_button.h"

#include "platform/classes/ident_maps.h"
#include "platform/rtl/mbcs.h"
#include "platform/vcl/publish.h"

namespace {
constexpr uint16_t kReturn = 0x0D;
}

VN_PUBLISHED(TButtonIndex) {
  p.Integer("Up", &TButtonIndex::Up, &TButtonIndex::SetUp);
  p.Integer("Down", &TButtonIndex::Down, &TButtonIndex::SetDown);
  p.Integer("Disable", &TButtonIndex::Disable, &TButtonIndex::SetDisable);
  p.Integer("Push", &TButtonIndex::Push, &TButtonIndex::SetPush);
  p.Integer("Hot", &TButtonIndex::Hot, &TButtonIndex::SetHot);
  p.Integer("DownHot", &TButtonIndex::DownHot, &TButtonIndex::SetDownHot);
}

// The first five slots start at images 0 to 4. The last, DownHot, starts at -1, so a button that
// is down and hovered falls back to its Down look until an image is given.
TButtonIndex::TButtonIndex() : TIntegerList(6) {
  for (int i = 0; i < 5; ++i) SetValue(i, i);
  SetValue(5, -1);
}

VN_PUBLISHED(TOffsetCaption) {
  p.Integer("DownHorz", &TOffsetCaption::DownHorz, &TOffsetCaption::SetDownHorz);
  p.Integer("DownVert", &TOffsetCaption::DownVert, &TOffsetCaption::SetDownVert);
  p.Integer("UpHorz", &TOffsetCaption::UpHorz, &TOffsetCaption::SetUpHorz);
  p.Integer("UpVert", &TOffsetCaption::UpVert, &TOffsetCaption::SetUpVert);
}

// By default a pressed caption moves one pixel right and one down.
TOffsetCaption::TOffsetCaption() : TIntegerList(4) {
  SetValue(0, 1);
  SetValue(1, 1);
}

VN_PUBLISHED(TBitmapButton) {
  p.Object("ImageIndex", &TBitmapButton::ImageIndex);
  p.Component("ExecMenu", &TBitmapButton::ExecMenu, &TBitmapButton::SetExecMenu);
  p.Bool("AutoSize", &TBitmapButton::AutoSize, &TBitmapButton::SetAutoSize).Default(true);
  p.Bool("Down", &TBitmapButton::Down, &TBitmapButton::SetDown).Default(false);
  p.Integer("ModalResult", &TBitmapButton::ModalResult, &TBitmapButton::SetModalResult).Default(0);
  p.Bool("Flat", &TBitmapButton::Flat, &TBitmapButton::SetFlat).Default(false);
  p.Integer("GroupIndex", &TBitmapButton::GroupIndex, &TBitmapButton::SetGroupIndex).Default(0);
  p.Bool("AllowAllUp", &TBitmapButton::AllowAllUp, &TBitmapButton::SetAllowAllUp).Default(false);
  p.Bool("Default", &TBitmapButton::Default, &TBitmapButton::SetDefault).Default(false);
  p.Bool("Cancel", &TBitmapButton::Cancel, &TBitmapButton::SetCancel).Default(false);
  p.Bool("Shadow", &TBitmapButton::Shadow, &TBitmapButton::SetShadow);
  p.Integer("ShadowSize", &TBitmapButton::ShadowSize, &TBitmapButton::SetShadowSize);
  p.Integer("ShadowColor", &TBitmapButton::ShadowColor, &TBitmapButton::SetShadowColor).Idents(vn::ColorIdents());
  p.Bool("ExtraBold", &TBitmapButton::ExtraBold, &TBitmapButton::SetExtraBold);
  p.Bool("Vertical", &TBitmapButton::Vertical, &TBitmapButton::SetVertical);
  p.Bool("TextOffset", &TBitmapButton::TextOffset, &TBitmapButton::SetTextOffset);
  p.Object("TextPosition", &TBitmapButton::TextPosition);
  p.String("TextSeparater", &TBitmapButton::TextSeparater, &TBitmapButton::SetTextSeparater);
  vn::vcl::PublishControl(p, vn::vcl::pubCaption | vn::vcl::pubFont | vn::vcl::pubParentFont);
}

TBitmapButton::TBitmapButton(TComponent* Owner)
    : TBitmapControl(Owner),
      FImageIndex(std::make_unique<TButtonIndex>()),
      FTextPosition(std::make_unique<TOffsetCaption>()) {
  FImageIndex->OnChange = [this](TObject*) { Invalidate(); };
  FTextPosition->OnChange = [this](TObject*) { Invalidate(); };
}

// The menu item may outlive the button, so it must drop its link to this object.
TBitmapButton::~TBitmapButton() {
  if (FExecMenu) FExecMenu->RemoveFreeNotification(this);
}

// Registers for the item's removal, so that Notification can clear the pointer before Click would
// use a freed item.
void TBitmapButton::SetExecMenu(TMenuItem* Value) {
  if (Value == FExecMenu) return;
  if (FExecMenu) FExecMenu->RemoveFreeNotification(this);
  FExecMenu = Value;
  if (Value) Value->FreeNotification(this);
}

void TBitmapButton::Notification(TComponent* Component, TOperation Operation) {
  TBitmapControl::Notification(Component, Operation);
  if (Operation == opRemove && Component == FExecMenu) FExecMenu = nullptr;
}

// The size of the Up image is taken once, at the moment the flag goes from off to on.
void TBitmapButton::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  if (Value && HasImage(FImageIndex->Up()))
    SetBounds(Left(), Top(), ImagePack()->GetImageWidth(FImageIndex->Up()),
              ImagePack()->GetImageHeight(FImageIndex->Up()));
  FAutoSize = Value;
  Invalidate();
}

// A release is refused while FAllowAllUp is off, so clicking the button that is down in such a
// group leaves it down. It comes up when another button of the group goes down, through
// UpdateGroup.
void TBitmapButton::SetDown(bool Value) {
  if (Value == FDown || (!Value && !FAllowAllUp)) return;
  FDown = Value;
  UpdateState(false);
  if (FDown) UpdateGroup();
}

void TBitmapButton::SetGroupIndex(int Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  UpdateGroup();
}

void TBitmapButton::SetAllowAllUp(bool Value) {
  if (Value == FAllowAllUp) return;
  FAllowAllUp = Value;
  UpdateGroup();
}

// Looks only at direct children of the same parent. The caller's FAllowAllUp is copied to its
// peers, so the button that changed last decides for the group. Peers are released only if the
// caller is itself down, which also covers a down button that joins a group.
void TBitmapButton::UpdateGroup() {
  if (FGroupIndex == 0 || !Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* other = dynamic_cast<TBitmapButton*>(Parent()->Controls(i));
    if (!other || other == this || other->FGroupIndex != FGroupIndex) continue;
    other->FAllowAllUp = FAllowAllUp;
    if (FDown && other->FDown) {
      // Written directly because SetDown(false) would refuse while FAllowAllUp is off.
      other->FDown = false;
      other->UpdateState(true);
    }
  }
}

// Works from the last mouse position and not from FMouseInside, which is what UpdateState reads.
bool TBitmapButton::IsMouseInside() {
  const TPoint p = LastMousePos();
  return PtInRect(ClientRect(), p);
}

// Disabled wins, then the two hot looks, then Push, and Down or Up is the fallback. A hot or push
// look without a usable image is passed over. For example, a flat button that is up and hovered
// with Hot at -1 gets bbsUp plus a frame. Holding the mouse ends tracking, so the hot look gives
// way to Push.
void TBitmapButton::UpdateState(bool Repaint) {
  const bool tracking = !MouseCapture() && FFlat && FMouseInside;
  TBitmapButtonState s;
  if (!Enabled())
    s = bbsDisabled;
  else if (tracking && !FDown && HasImage(FImageIndex->Hot()))
    s = bbsHot;
  else if (tracking && FDown && HasImage(FImageIndex->DownHot()))
    s = bbsDownHot;
  else if (MouseCapture() && FMouseInside && HasImage(FImageIndex->Push()))
    s = bbsPush;
  else
    s = FDown ? bbsDown : bbsUp;
  const bool frame = tracking && s != bbsHot && s != bbsDownHot;
  // Nothing is redrawn when the result is the same, so callers can run this after each mouse event
  // at little cost.
  if (s == FState && frame == FShowFrame) return;
  FState = s;
  FShowFrame = frame;
  if (Repaint)
    this->Repaint();
  else
    Invalidate();
}

void TBitmapButton::SetEnabled(bool Value) {
  TBitmapControl::SetEnabled(Value);
  UpdateState(false);
}

void TBitmapButton::CMMouseEnter() {
  FMouseInside = true;
  UpdateState(false);
}

void TBitmapButton::CMMouseLeave() {
  FMouseInside = false;
  UpdateState(false);
}

void TBitmapButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TBitmapControl::MouseDown(Button, Shift, X, Y);
  // Must follow the base handler, so that UpdateState sees the mouse capture as the press left it.
  UpdateState(false);
}

// Turns crossings of the client edge into enter and leave calls. During a captured drag this makes
// the Push look come and go with the pointer.
void TBitmapButton::MouseMove(TShiftState Shift, int X, int Y) {
  TBitmapControl::MouseMove(Shift, X, Y);
  const bool inside = PtInRect(ClientRect(), TPoint{X, Y});
  if (FMouseInside != inside) {
    if (FMouseInside)
      CMMouseLeave();
    else
      CMMouseEnter();
  }
}

void TBitmapButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TBitmapControl::MouseUp(Button, Shift, X, Y);
  // A flat button settles whether the pointer is still over it, so that its hot look returns or
  // ends right after the release.
  if (FFlat && Enabled()) {
    const bool over = PtInRect(ClientRect(), TPoint{X, Y});
    if (over)
      CMMouseEnter();
    else
      CMMouseLeave();
  }
  UpdateState(false);
}

void TBitmapButton::Click() {
  if (FGroupIndex != 0) SetDown(!FDown);
  // The form that holds the button ends with the button's result when it
  // publishes one (a modal form).
  TControl* form = this;
  while (form->Parent()) form = form->Parent();
  // The property is found by name, so the form's class need not be known here; a top control
  // without it is skipped. The result is written even when it is 0.
  for (const TPropInfo& p : form->ClassType().Properties())
    if (p.Name == std::string("ModalResult") && p.SetOrd) p.SetOrd(*form, FModalResult);
  UpdateState(false);
  // The modal result is already set at this point, so a click handler can still change it.
  TBitmapControl::Click();
  if (FExecMenu) FExecMenu->Click();
}

// In a group the second press of a double click counts as a click of its own, so two quick presses
// toggle twice.
void TBitmapButton::DblClick() {
  if (FGroupIndex != 0)
    Click();
  else
    TBitmapControl::DblClick();
}

bool TBitmapButton::CMDialogKey(uint16_t Key, TShiftState Shift) {
  // Shift, Ctrl or Alt held down turns the shortcut off.
  const bool noShift = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
  if (noShift && ((Key == kReturn && FDefault) || (Key == VK_ESCAPE && FCancel)) && CanFocus()) {
    Click();
    return true;
  }
  return false;
}

// Searches depth first in child order and offers a button the key before its own children. Of two
// default buttons the earlier one wins. It returns as soon as a click has happened, so child lists
// are not read after a handler may have changed them.
bool BroadcastDialogKey(TWinControl* Root, uint16_t Key, TShiftState Shift) {
  if (!Root) return false;
  for (int i = 0; i < Root->ControlCount(); ++i) {
    TControl* c = Root->Controls(i);
    if (auto* b = dynamic_cast<TBitmapButton*>(c); b && b->CMDialogKey(Key, Shift)) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c); w && BroadcastDialogKey(w, Key, Shift)) return true;
  }
  return false;
}

void TBitmapButton::Paint() {
  TCanvas& c = *Canvas();
  c.Font().Assign(Font());
  c.Brush().Assign(&Brush());
  const TRect r = ClientRect();
  bool drawn = false;
  if (ImagePack()) {
    // The order follows TBitmapButtonState, since FState is the subscript. It differs from the
    // slot order of TButtonIndex, where Disable comes third.
    const int looks[] = {FImageIndex->Up(),  FImageIndex->Down(),    FImageIndex->Push(),
                         FImageIndex->Hot(), FImageIndex->DownHot(), FImageIndex->Disable()};
    const int index = looks[FState];
    if (index != -1 && !ImagePack()->IsInvalidIndex(index) && RectVisible(c.Handle(), r)) {
      ImagePack()->StretchDraw(c, r, index);
      drawn = true;
    }
    if (FShowFrame) {
      // pmNot inverts the pixels beneath, so the outline shows on light and dark images alike. The
      // mode must go back to pmCopy, or later lines would invert too.
      c.Pen().SetMode(pmNot);
      c.Pen().SetStyle(psSolid);
      c.Pen().SetWidth(1);
      c.Brush().SetStyle(bsClear);
      c.Rectangle(0, 0, Width(), Height());
      c.Pen().SetMode(pmCopy);
      c.Brush().Assign(&Brush());
    }
  }
  if (!drawn) {
    RealizePalette(c.Handle());
    c.FillRect(r);
    if (!FShowFrame) {
      // A system colour has to be resolved to RGB before lighter and darker shades can be computed
      // from it.
      const COLORREF face = ColorToRGB(Brush().Color());
      const bool down = FState == bbsDown || FState == bbsPush;
      const TColor light = TColor(vn::base::controls::LightColor(face)),
                   dark = TColor(vn::base::controls::DarkColor(face));
      const int w = Width(), h = Height();
      auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        c.Pen().SetColor(color);
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
      };
      c.Pen().SetMode(pmCopy);
      c.Pen().SetStyle(psSolid);
      c.Pen().SetWidth(1);
      // Light falls from the top left on a raised button, and the colours swap sides when it is
      // down. LineTo leaves out its end pixel, so the top line stops at w - 2 and the right edge,
      // drawn to h, covers the corner and reaches h - 1.
      line(down ? clBlack : clWhite, 0, 0, w - 1, 0);
      line(down ? clBlack : clWhite, 0, 0, 0, h - 1);
      line(down ? dark : light, 1, 1, w - 2, 1);
      line(down ? dark : light, 1, 1, 1, h - 2);
      line(down ? clWhite : clBlack, w - 1, 0, w - 1, h);
      line(down ? clWhite : clBlack, 0, h - 1, w, h - 1);
      line(down ? light : dark, w - 2, 1, w - 2, h - 1);
      line(down ? light : dark, 1, h - 2, w - 1, h - 2);
    }
  }
  DrawCaption(c);
}

void TBitmapButton::DrawCaption(TCanvas& Canvas) {
  if (Caption().empty()) return;
  int dx = 0, dy = 0;
  if (FTextOffset) {
    const bool down = FState == bbsDown || FState == bbsPush;
    dx = down ? FTextPosition->DownHorz() : FTextPosition->UpHorz();
    dy = down ? FTextPosition->DownVert() : FTextPosition->UpVert();
  }
  // With a clear brush the text does not fill its background over the image.
  Canvas.Brush().SetStyle(bsClear);
  // The shadow goes first, so that the caption covers it where they overlap.
  if (FShadow) DrawText(Canvas, dx + FShadowSize, dy + FShadowSize, FShadowColor);
  DrawText(Canvas, dx, dy, Font()->Color());
  Canvas.Brush().Assign(&Brush());
}

// Emboldens by overprinting one pixel to the right and one pixel down before the text itself.
void TBitmapButton::TextOut3(TCanvas& Canvas, int X, int Y, const AnsiString& Text) {
  if (FExtraBold) {
    Canvas.TextOut(X + 1, Y, Text);
    Canvas.TextOut(X, Y + 1, Text);
  }
  Canvas.TextOut(X, Y, Text);
}

// X and Y are shifts from the centred place, not canvas coordinates. The caption is laid out anew
// in each pass.
void TBitmapButton::DrawText(TCanvas& Canvas, int X, int Y, TColor Color) {
  const AnsiString caption = Caption();
  auto pass = [&](int x, int y, TColor k) {
    Canvas.Font().SetColor(k);
    if (FVertical) {
      std::vector<AnsiString> chars;
      for (std::size_t i = 0; i < caption.size();) {
        // Steps by whole Shift-JIS characters, since splitting a two-byte one would print its
        // halves as separate glyphs.
        const std::size_t n = vn::SjisCharLen(caption, i);
        chars.push_back(caption.substr(i, n));
        i += n;
      }
      int total = 0;
      for (const AnsiString& ch : chars) total += Canvas.TextHeight(ch);
      // Three characters of height 12 in a client height of 60 start at (60 - 36) / 2 = 12.
      int top = (ClientHeight() - total) / 2 + y;
      for (const AnsiString& ch : chars) {
        TextOut3(Canvas, x + (ClientWidth() - Canvas.TextWidth(ch)) / 2, top, ch);
        top += Canvas.TextHeight(ch);
      }
      return;
    }
    std::vector<AnsiString> lines;
    if (FTextSeparater.empty()) {
      lines.push_back(caption);
    } else {
      // With the separator "//", "A//B" becomes two lines. A separator at the very end adds an
      // empty last line, which still counts in the height.
      std::size_t from = 0;
      for (std::size_t at; (at = caption.find(FTextSeparater, from)) != AnsiString::npos;
           from = at + FTextSeparater.size())
        lines.push_back(caption.substr(from, at - from));
      lines.push_back(caption.substr(from));
    }
    const int lineHeight = Canvas.TextHeight(caption);
    const int left = x + (ClientWidth() - Canvas.TextWidth(caption)) / 2;
    int top = (ClientHeight() - lineHeight * int(lines.size())) / 2 + y;
    for (const AnsiString& line : lines) {
      TextOut3(Canvas, left, top, line);
      top += lineHeight;
    }
  };
  // A disabled caption looks engraved: a highlight copy one pixel off, then the shadow colour in
  // place of the one passed in.
  if (!Enabled()) {
    pass(X + 1, Y + 1, clBtnHighlight);
    Color = clBtnShadow;
  }
  pass(X, Y, Color);
}
