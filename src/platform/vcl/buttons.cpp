/*
 * Two picture buttons built on one idea, a glyph strip of one to four equal cells that GlyphCell
 * cuts apart. TBitBtn hands cells to a Qt push button as its icon, and choosing a kind fills in
 * caption, result and roles, with the glyph coming from a provider set at run time. TSpeedButton
 * tracks the mouse and draws itself in Paint. Its handlers share FDragging and FPushed from
 * MouseDown through MouseMove to MouseUp or CMCancelMode, while FDown outlasts the click and
 * UpdateExclusive keeps it to one button of a group.
 */
#include "platform/vcl/buttons.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

#include "platform/gdi/dib_qt.h"
#include "platform/vcl/draw_text.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/publish.h"
#include "platform/vcl/widget_link.h"

namespace vn::vcl {

const TEnumInfo BitBtnKindInfo{"TBitBtnKind",
                               {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort",
                                "bkRetry", "bkIgnore", "bkAll"}};
// The names stand in the order of the TButtonLayout values.
const TEnumInfo ButtonLayoutInfo{"TButtonLayout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}};

namespace {
// Held in a function so that it is constructed on first use; it starts out empty, and SetKind
// tests for that before calling it.
BitBtnGlyphProvider& Provider() {
  static BitBtnGlyphProvider provider;
  return provider;
}

// One glyph of a strip of n side by side (the first when there is no such one).
std::unique_ptr<TBitmap> GlyphCell(const TBitmap& strip, int n, int index) {
  if (strip.Empty() || n < 1) return nullptr;
  // Integer division drops leftover columns. A 64 by 16 strip with n = 4 has cells 16 wide, and
  // index 2 copies x from 32 up to 48. A strip narrower than n gives width 0 and so no cell.
  const int w = strip.Width() / n;
  if (w <= 0) return nullptr;
  if (index >= n) index = 0;
  auto cell = std::make_unique<TBitmap>();
  cell->SetPixelFormat(pf24bit);
  cell->SetSize(w, strip.Height());
  // The cast is needed because Canvas is asked of a const bitmap; the strip is only the source of
  // the copy.
  cell->Canvas().CopyRect(Rect(0, 0, w, strip.Height()), &const_cast<TBitmap&>(strip).Canvas(),
                          Rect(index * w, 0, index * w + w, strip.Height()));
  cell->SetTransparent(true);
  return cell;
}

QPixmap GlyphPixmap(const TBitmap& cell) {
  QImage image = DibToImage(cell.Image()).convertToFormat(QImage::Format_ARGB32);
  // The bottom-left pixel's colour is transparent, as glyphs have it.
  const QRgb key = image.pixel(0, image.height() - 1);
  // The key was read before this loop because the loop clears the corner pixel too. Every pixel of
  // that colour turns transparent, also inside the picture.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == key) image.setPixel(x, y, 0);
  return QPixmap::fromImage(image);
}
}  // namespace

void SetBitBtnGlyphProvider(BitBtnGlyphProvider provider) { Provider() = std::move(provider); }

AnsiString BitBtnCaption(TBitBtnKind kind) {
  switch (kind) {
    case bkOK: return "OK";
    case bkCancel: return "ｷｬﾝｾﾙ"_sj;
    case bkHelp: return "ﾍﾙﾌﾟ(&H)"_sj;
    case bkYes: return "はい(&Y)"_sj;
    case bkNo: return "いいえ(&N)"_sj;
    case bkClose: return "閉じる(&C)"_sj;
    case bkAbort: return "中止"_sj;
    case bkRetry: return "再試行(&R)"_sj;
    case bkIgnore: return "無視(&I)"_sj;
    case bkAll: return "すべて(&A)"_sj;
    default: return AnsiString();
  }
}

// Custom, help and close kinds end in mrNone; bkClose does its work in TBitBtn::Click instead.
TModalResult BitBtnModalResult(TBitBtnKind kind) {
  switch (kind) {
    case bkOK: return mrOk;
    case bkCancel: return mrCancel;
    case bkYes: return mrYes;
    case bkNo: return mrNo;
    case bkAbort: return mrAbort;
    case bkRetry: return mrRetry;
    case bkIgnore: return mrIgnore;
    case bkAll: return mrAll;
    default: return mrNone;
  }
}

}  // namespace vn::vcl

// --- TBitBtn ----------------------------------------------------------------------

VN_PUBLISHED(TBitBtn) {
  // The defaults below equal the starting values of the fields in the class, so change both
  // together.
  p.Object("Glyph", &TBitBtn::Glyph);
  p.Enum("Kind", &TBitBtn::Kind, &TBitBtn::SetKind, vn::vcl::BitBtnKindInfo).Default(bkCustom);
  p.Enum("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout, vn::vcl::ButtonLayoutInfo).Default(blGlyphLeft);
  p.Integer("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1);
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), FGlyph(std::make_unique<TBitmap>()) {
  // Edits made directly on the bitmap from Glyph() reach the Qt button through this handler. The
  // bitmap belongs to the button, so the captured pointer stays valid as long as the bitmap lives.
  FGlyph->SetOnChange([this](TObject*) { ApplyGlyph(); });
}

TBitBtn::~TBitBtn() = default;

// Setting the same kind again changes nothing, so a caption altered since then survives. Going
// back to bkCustom also leaves caption, result, roles and glyph as the last kind set them.
void TBitBtn::SetKind(TBitBtnKind Value) {
  if (Value == FKind) return;
  FKind = Value;
  if (Value == bkCustom) return;
  SetCaption(vn::vcl::BitBtnCaption(Value));
  SetModalResult(vn::vcl::BitBtnModalResult(Value));
  SetDefault(Value == bkOK || Value == bkYes);
  SetCancel(Value == bkCancel || Value == bkNo);
  TBitmap glyph;
  int n = 1;
  if (auto& provider = vn::vcl::Provider(); provider && provider(Value, glyph, n)) {
    // The count goes in before the bitmap, because the bitmap's change handler cuts the strip by
    // FNumGlyphs.
    FNumGlyphs = std::clamp(n, 1, 4);
    FGlyph->Assign(&glyph);
  }
}

void TBitBtn::SetGlyph(const TBitmap* Value) { FGlyph->Assign(Value); }

void TBitBtn::SetNumGlyphs(int Value) {
  Value = std::clamp(Value, 1, 4);
  if (Value == FNumGlyphs) return;
  FNumGlyphs = Value;
  ApplyGlyph();
}

// Left and right are made by turning the Qt button's layout direction; the top and bottom values
// are stored but shown like blGlyphLeft.
void TBitBtn::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  if (QPushButton* b = PushButton())
    b->setLayoutDirection(Value == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

// Rebuilds the icon from the strip. Without a Qt button there is nothing to update. Only cell 0
// (normal) and, with two or more cells, cell 1 (disabled) go into the icon; an empty strip removes
// it.
void TBitBtn::ApplyGlyph() {
  QPushButton* b = PushButton();
  if (!b) return;
  auto normal = vn::vcl::GlyphCell(*FGlyph, FNumGlyphs, 0);
  if (!normal) {
    b->setIcon(QIcon());
    return;
  }
  QIcon icon(vn::vcl::GlyphPixmap(*normal));
  if (FNumGlyphs > 1)
    if (auto disabled = vn::vcl::GlyphCell(*FGlyph, FNumGlyphs, 1))
      icon.addPixmap(vn::vcl::GlyphPixmap(*disabled), QIcon::Disabled);
  b->setIcon(icon);
  // Without this Qt would use the style's icon size and could shrink a larger glyph.
  b->setIconSize(QSize(normal->Width(), normal->Height()));
}

void TBitBtn::Click() {
  // Closing comes before the inherited click. A button that is on no form skips this step.
  if (FKind == bkClose) {
    if (TCustomForm* form = GetParentForm(this)) form->Close();
  }
  TButton::Click();
}

// --- TSpeedButton -------------------------------------------------------------------

VN_PUBLISHED(TSpeedButton) {
  vn::vcl::PublishControl(p, vn::vcl::pubControl | vn::vcl::pubCaption);
  p.Bool("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
  p.Bool("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
  p.Bool("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false);
  p.Object("Glyph", &TSpeedButton::Glyph);
  p.Integer("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
  p.Enum("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout, vn::vcl::ButtonLayoutInfo)
      .Default(blGlyphLeft);
  p.Integer("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
  p.Integer("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
  p.Integer("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
  p.Bool("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent).Default(true);
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), FGlyph(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 23, 22);
  // Mouse capture keeps moves and the release coming when the pointer leaves the button. Click
  // events are switched off in the base class because MouseUp calls Click itself; with both, one
  // press would click twice.
  SetControlStyle((ControlStyle() | csCaptureMouse | csDoubleClicks) & ~csClickEvents);
  SetParentFont(true);
  FGlyph->SetOnChange([this](TObject*) { Invalidate(); });
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGroupIndex(int Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  // A button that is down when it joins another group releases that group's down button.
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
  // Outside a group a button cannot be put down.
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  // Without AllowAllUp a down button refuses to come up here. It is released only when a neighbour
  // goes down, as UpdateExclusive writes the field directly.
  if (FDown && !FAllowAllUp) return;
  FDown = Value;
  Invalidate();
  if (Value) UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
  if (Value == FAllowAllUp) return;
  FAllowAllUp = Value;
  UpdateExclusive();
}

// Walks the parent's direct children and changes fields rather than calling setters, which would
// refuse the release or call back into this method. With A down, putting B down makes B run this
// loop and clear A. The caller's AllowAllUp is copied to the whole group on each run, even when
// nothing is released.
void TSpeedButton::UpdateExclusive() {
  if (FGroupIndex == 0 || !Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
    if (!b || b == this || b->FGroupIndex != FGroupIndex) continue;
    if (FDown && b->FDown) {
      b->FDown = false;
      b->Invalidate();
    }
    b->FAllowAllUp = FAllowAllUp;
  }
}

void TSpeedButton::SetFlat(bool Value) {
  FFlat = Value;
  Invalidate();
}
void TSpeedButton::SetGlyph(const TBitmap* Value) { FGlyph->Assign(Value); }
void TSpeedButton::SetNumGlyphs(int Value) {
  FNumGlyphs = std::clamp(Value, 1, 4);
  Invalidate();
}
void TSpeedButton::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}
void TSpeedButton::SetMargin(int Value) {
  // Any negative value becomes -1, which Paint takes as centred.
  FMargin = std::max(-1, Value);
  Invalidate();
}
void TSpeedButton::SetSpacing(int Value) {
  FSpacing = Value;
  Invalidate();
}
void TSpeedButton::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled()) return;
  FPushed = FDragging = true;
  Invalidate();
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!FDragging) return;
  const bool inside = PtInRect(ClientRect(), Point(x, y));
  // Repaints only when the pointer crosses the edge, so the button pops up outside and sinks again
  // on return while the press goes on.
  if (inside != FPushed) {
    FPushed = inside;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Read before the inherited call, so that nothing done there to the drag state changes this
  // decision.
  const bool wasDragging = FDragging && button == mbLeft;
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!wasDragging) return;
  FDragging = false;
  const bool click = PtInRect(ClientRect(), Point(x, y));
  FPushed = false;
  if (click && FGroupIndex != 0) {
    // Toggles; a down button of a group without AllowAllUp stays down.
    if (FDown)
      SetDown(false);
    else
      SetDown(true);
  }
  Invalidate();
  // Comes last, so that OnClick already sees the new Down and a finished drag.
  if (click) Click();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::CMMouseEnter() {
  TGraphicControl::CMMouseEnter();
  FMouseInside = true;
  if (FFlat && Enabled()) Invalidate();
}

void TSpeedButton::CMMouseLeave() {
  TGraphicControl::CMMouseLeave();
  FMouseInside = false;
  if (FFlat && Enabled()) Invalidate();
}

void TSpeedButton::CMCancelMode(TControl* sender) {
  TGraphicControl::CMCancelMode(sender);
  // Ends the press without a click: a later MouseUp finds FDragging false and returns early.
  if (!FDragging) return;
  FDragging = FPushed = false;
  Invalidate();
}

void TSpeedButton::DrawGlyph(TCanvas* canvas, int x, int y, int state) {
  // A state the strip has no cell for falls back to the normal picture: with two cells, pressed
  // (2) and down (3) both draw cell 0.
  auto cell = vn::vcl::GlyphCell(*FGlyph, FNumGlyphs, state < FNumGlyphs ? state : 0);
  if (!cell) return;
  canvas->Draw(x, y, cell.get());
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  const bool sunken = FPushed || FDown;
  // A flat, transparent button that is up paints no background, so what lies behind shows through.
  // One that stays down gets the lighter fill, except while it is pressed.
  if (!FTransparent || !FFlat || sunken) {
    c->Brush().SetColor(FDown && !FPushed ? clBtnHighlight : clBtnFace);
    c->Brush().SetStyle(bsSolid);
    c->FillRect(r);
  }
  if (!FFlat || sunken || (FMouseInside && Enabled())) {
    // The frame works on a copy, so r keeps the full client size for the layout below. Flat
    // buttons get a frame only when sunken or under the mouse.
    TRect edge = r;
    vn::vcl::Frame3D(c, edge, sunken ? clBtnShadow : clBtnHighlight, sunken ? clBtnHighlight : clBtnShadow, 1);
  }
  // Glyph and caption, laid out as one block.
  const int gw = FGlyph->Empty() ? 0 : FGlyph->Width() / FNumGlyphs, gh = FGlyph->Empty() ? 0 : FGlyph->Height();
  c->Font().Assign(Font());
  const AnsiString caption = Caption();
  TRect tr{0, 0, 0, 0};
  HDC dc = c->Handle();
  // The caption is measured and drawn through dc, so the font must be selected there before
  // DT_CALCRECT fills tr with the text size.
  SelectObject(dc, c->Font().Handle());
  if (!caption.empty()) DrawText(dc, caption, tr, DT_CALCRECT | DT_SINGLELINE);
  const int tw = tr.Width(), th = tr.Height();
  const bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
  // The gap counts only when both glyph and caption are there.
  const int spacing = gw && tw ? FSpacing : 0;
  const int total = horizontal ? gw + spacing + tw : gh + spacing + th;
  const int avail = horizontal ? r.Width() : r.Height();
  // Centres the block when no margin is set: a 16 pixel glyph alone in a 23 pixel button starts at
  // (23 - 16) / 2 = 3. A block larger than the button gives a negative start and is cut at both
  // ends.
  int start = FMargin >= 0 ? FMargin : (avail - total) / 2;
  // Glyph and caption move one pixel right and down together when sunken.
  const int shift = sunken ? 1 : 0;
  int gx, gy, tx, ty;
  if (horizontal) {
    const bool glyphFirst = FLayout == blGlyphLeft;
    gx = glyphFirst ? start : start + tw + spacing;
    tx = glyphFirst ? start + gw + spacing : start;
    gy = (r.Height() - gh) / 2;
    ty = (r.Height() - th) / 2;
  } else {
    const bool glyphFirst = FLayout == blGlyphTop;
    gy = glyphFirst ? start : start + th + spacing;
    ty = glyphFirst ? start + gh + spacing : start;
    gx = (r.Width() - gw) / 2;
    tx = (r.Width() - tw) / 2;
  }
  // Disabled wins over pressed, and pressed over down.
  const int state = !Enabled() ? 1 : FPushed ? 2 : FDown ? 3 : 0;
  if (gw) DrawGlyph(c, gx + shift, gy + shift, state);
  if (!caption.empty()) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Enabled() ? c->Font().Color() : clGrayText));
    TRect box = Bounds(tx + shift, ty + shift, tw, th);
    DrawText(dc, caption, box, DT_SINGLELINE);
  }
}
