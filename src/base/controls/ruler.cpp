/*
 * Implements a ruler, a shadow that follows another control, and a scroll box that positions and
 * zooms its content. The ruler draws everything in Paint from its properties, caching only the
 * gradient bitmap. The shadow and the scroll box point at controls they do not own, so they
 * register for free notifications and drop the pointer when the control goes away. In the scroll
 * box, changes of size, margin, base control and scale all lead to AdjustBaseControl.
 */
#include "base/controls/ruler.h"

#include "graphics/scaler.h"
#include "platform/classes/ident_maps.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/publish.h"

namespace {
const TEnumInfo& RulerKindInfo() {
  static const TEnumInfo info{"TRulerKind", {"rkHorizontal", "rkVertical"}};
  return info;
}
}  // namespace

VN_PUBLISHED(TRuler) {
  using T = TRuler;
  // The defaults given here repeat the initial field values in the header, so the two have to be
  // changed together.
  p.Integer("Scale", &T::Scale, &T::SetScale).Default(100);
  p.Bool("PrintNum", &T::PrintNum, &T::SetPrintNum).Default(true);
  p.Integer("Percentage5", &T::Percentage5, &T::SetPercentage5).Default(100);
  p.Integer("Percentage1", &T::Percentage1, &T::SetPercentage1).Default(75);
  p.Enum("Kind", &T::Kind, &T::SetKind, RulerKindInfo()).Default(rkHorizontal);
  p.Integer("RulerOffset", &T::RulerOffset, &T::SetRulerOffset).Default(0);
  p.Integer("RulerLength", &T::RulerLength, &T::SetRulerLength).Default(10);
  p.Integer("EndColor", &T::EndColor, &T::SetEndColor).Idents(vn::ColorIdents()).Default(clBtnFace);
  p.Integer("LineColor10", &T::LineColor10, &T::SetLineColor10).Idents(vn::ColorIdents()).Default(clBlack);
  p.Integer("LineColor5", &T::LineColor5, &T::SetLineColor5).Idents(vn::ColorIdents()).Default(clBlack);
  p.Integer("LineColor", &T::LineColor, &T::SetLineColor).Idents(vn::ColorIdents()).Default(clBlack);
  p.Integer("LineColorBase", &T::LineColorBase, &T::SetLineColorBase).Idents(vn::ColorIdents()).Default(clBlack);
  vn::vcl::PublishControl(p, vn::vcl::pubAlign | vn::vcl::pubColor | vn::vcl::pubFont | vn::vcl::pubParentColor |
                                 vn::vcl::pubParentFont | vn::vcl::pubParentShowHint | vn::vcl::pubPopupMenu);
}

TRuler::TRuler(TComponent* Owner) : TOriginalControl(Owner) {
  SetBounds(Left(), Top(), 32, 32);
  // csOpaque promises that the control covers its whole area, which Paint keeps by filling the
  // client rectangle first.
  SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque);
  SetColor(clWindow);
}

TRuler::~TRuler() = default;

void TRuler::SetEndColor(TColor Value) {
  if (Value == FEndColor) return;
  FEndColor = Value;
  // The cached bitmap is painted from both end colours, so it is dropped here and built again by
  // the next Paint.
  FGradientCache.reset();
  Invalidate();
}

void TRuler::SetRulerColor(TColor Value) {
  if (Value == Color()) return;
  SetColor(Value);
  FGradientCache.reset();
  Invalidate();
}

void TRuler::Paint() {
  TCanvas& c = *Canvas();
  TScaler scaler;
  scaler.SetScale(FScale);
  // With 254 units to the inch one unit is a tenth of a millimetre, so px(10) is a millimetre in
  // pixels at the current scale.
  scaler.SetUnitDPI(254);
  auto px = [&](int units) { return scaler.LogToDevPoint(&c, TPoint{units, 0}).X; };
  const bool vertical = FKind == rkVertical;
  c.Font().Assign(Font());
  // Orientation is in tenths of a degree, so 900 turns the numbers to read upwards.
  if (vertical) c.Font().SetOrientation(900);
  c.Pen().SetStyle(psSolid);
  const TRect client = ClientRect();
  if (Color() == FEndColor) {
    c.Brush().SetColor(Color());
    c.FillRect(client);
  } else {
    if (!FGradientCache) {
      FGradientCache = std::make_unique<TBitmap>();
      FGradientCache->SetPixelFormat(pf24bit);
      // The gradient is made once at a fixed size and stretched to the client area, so resizing
      // does not rebuild it.
      FGradientCache->SetSize(256, 256);
      const COLORREF c1 = ColorToRGB(Color()), c2 = ColorToRGB(FEndColor);
      // Moves from a towards b in 256 steps: from 0 to 255, step 128 gives 128. MulDiv also
      // handles a negative difference, so a channel may fall as well as rise.
      auto mix = [](int a, int b, int i) { return uint8_t(a + MulDiv(b - a, i, 256)); };
      TCanvas& g = FGradientCache->Canvas();
      for (int i = 0; i < 256; ++i) {
        g.Brush().SetColor(TColor(RGB(mix(GetRValue(c1), GetRValue(c2), i), mix(GetGValue(c1), GetGValue(c2), i),
                                      mix(GetBValue(c1), GetBValue(c2), i))));
        g.FillRect(vertical ? TRect{0, i, 256, i + 1} : TRect{i, 0, i + 1, 256});
      }
    }
    c.StretchDraw(client, FGradientCache.get());
  }
  c.Brush().SetStyle(bsClear);
  c.Pen().SetColor(FLineColorBase);
  // When a millimetre is two pixels or less, every second mark is left out. Then n stays even, and
  // the marks for odd multiples of five do not occur.
  const int step = px(10) <= 2 ? 2 : 1;
  const int length = px(FRulerLength * 10);
  const int depth = vertical ? Width() : Height();
  const int numberSize = !FPrintNum ? 0 : vertical ? c.TextWidth("99") : c.TextHeight("0123456789");
  // The percentages apply to the depth left beside the numbers. With a depth of 32, numbers taking
  // 12 and 75 percent, the mark is 15 long and starts at 17; 100 percent starts it at 12.
  const int start5 = depth - MulDiv(depth - numberSize, FPercentage5, 100);
  const int start1 = depth - MulDiv(depth - numberSize, FPercentage1, 100);
  // Draws one mark at p pixels along the ruler, from a to b across it. The offset is added only
  // here and at the numbers, so other positions count from the ruler's start.
  auto tick = [&](int p, int a, int b) {
    if (vertical) {
      c.MoveTo(a, FRulerOffset + p);
      c.LineTo(b, FRulerOffset + p);
    } else {
      c.MoveTo(FRulerOffset + p, a);
      c.LineTo(FRulerOffset + p, b);
    }
  };
  tick(0, 0, depth);
  tick(length, 0, depth);
  int p = 0;
  // The test sees the p of the previous pass, so the mark that reaches or passes the end is still
  // drawn. A length of zero or less draws no marks here.
  for (int n = 0; p < length; n += step) {
    p = px(n * 10);
    if (n % 10 == 0) {
      c.Pen().SetColor(FLineColor10);
      c.Pen().SetWidth(3);
      tick(p, numberSize, depth);
      c.Pen().SetWidth(1);
      if (FPrintNum) {
        const AnsiString number = std::to_string(n);
        const int w = c.TextWidth(number);
        // The number is centred on its mark and left out unless it fits strictly between the ends,
        // which drops the one at 0. A number 14 wide at p = 38 spans 31 to 45.
        const int from = vertical ? (p + w / 2) - w : p - w / 2;
        if (from > 0 && from + w < length) {
          // The turned text runs upwards from its anchor, so the anchor lies half a width below
          // the mark instead of half a width to its left.
          if (vertical)
            c.TextOut(0, FRulerOffset + p + w / 2, number);
          else
            c.TextOut(FRulerOffset + p - w / 2, 0, number);
        }
      }
    } else if (n % 5 == 0) {
      c.Pen().SetColor(FLineColor5);
      tick(p, start5, depth);
    } else {
      c.Pen().SetColor(FLineColor);
      tick(p, start1, depth);
    }
  }
  c.Brush().SetStyle(bsSolid);
}

VN_PUBLISHED(TShadow) {
  p.Integer("ShadowWidth", &TShadow::ShadowWidth, &TShadow::SetShadowWidth).Default(5);
  p.Component("ParentControl", &TShadow::ParentControl, &TShadow::SetParentControl);
  p.Integer("Color", &TShadow::ShadowColor, &TShadow::SetShadowColor).Idents(vn::ColorIdents()).Default(clGray);
  p.Bool("Border", &TShadow::Border, &TShadow::SetBorder).Default(false);
}

TShadow::TShadow(TComponent* Owner) : TGraphicControl(Owner) {}

TShadow::~TShadow() {
  // Withdraws the registration, so the control does not later notify a destroyed shadow.
  if (FParentControl) FParentControl->RemoveFreeNotification(this);
}

void TShadow::SetShadowWidth(int Value) {
  FShadowWidth = Value;
  Invalidate();
}

void TShadow::SetShadowColor(TColor Value) {
  FColor = Value;
  Invalidate();
}

void TShadow::SetBorder(bool Value) {
  if (Value == FBorder) return;
  FBorder = Value;
  Invalidate();
}

// Moves the free notification from the old control to the new one. If the parents differ, the
// shadow joins the new control's parent with bounds reaching FShadowWidth further right and down,
// and its former parent is repainted.
void TShadow::SetParentControl(TControl* Value) {
  if (FParentControl) FParentControl->RemoveFreeNotification(this);
  FParentControl = Value;
  if (Value) {
    Value->FreeNotification(this);
    if (Parent() != Value->Parent()) {
      TWinControl* old = Parent();
      SetParent(Value->Parent());
      SetBounds(Value->Left(), Value->Top(), Value->Width() + FShadowWidth, Value->Height() + FShadowWidth);
      if (old) old->Invalidate();
    }
  }
  Invalidate();
}

void TShadow::Notification(TComponent* Component, TOperation Operation) {
  TGraphicControl::Notification(Component, Operation);
  // The control is being freed, so the pointer is cleared before Paint or the destructor can use
  // it.
  if (Operation == opRemove && Component == FParentControl) FParentControl = nullptr;
}

void TShadow::Paint() {
  TCanvas& c = *Canvas();
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(FColor);
  c.Pen().SetStyle(psSolid);
  c.Pen().SetColor(FColor);
  if (FParentControl) {
    TRect r = FParentControl->BoundsRect();
    // Both controls have the same parent coordinates, so subtracting the shadow's own position
    // gives canvas coordinates. A 100x40 control at the same origin becomes (0, 0, 100, 40), and a
    // width of 5 moves the shadow to (5, 5, 105, 45).
    OffsetRect(r, -Left(), -Top());
    const int d = FBorder ? FShadowWidth + 1 : FShadowWidth;
    TRect s = r;
    OffsetRect(s, d, d);
    c.Rectangle(s);
    if (FBorder) c.Rectangle(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1);
  }
  // Runs after the built-in drawing, and also when there is no control to shade.
  if (OnPaint) OnPaint(this);
}

VN_PUBLISHED(TExScrollBox) {
  p.Integer("Edge", &TExScrollBox::Edge, &TExScrollBox::SetEdge).Default(10);
  p.Component("BaseControl", &TExScrollBox::BaseControl, &TExScrollBox::SetBaseControl);
  p.Integer("Scale", &TExScrollBox::Scale, &TExScrollBox::SetScale).Default(100);
}

TExScrollBox::TExScrollBox(TComponent* Owner) : TScrollBox(Owner) {
  // The spacer sits past the bottom right corner of the base control, so the scrolled content
  // includes a margin there. It is owned by the scroll box.
  FSpacer = new TGraphicControl(this);
  FSpacer->SetBounds(0, 0, FEdge, FEdge);
  FSpacer->SetParent(this);
}

TExScrollBox::~TExScrollBox() {
  if (FBaseControl) FBaseControl->RemoveFreeNotification(this);
}

void TExScrollBox::SetEdge(int Value) {
  if (Value == FEdge) return;
  FEdge = Value;
  AdjustBaseControl();
}

void TExScrollBox::SetBaseControl(TControl* Value) {
  if (Value == FBaseControl) return;
  if (FBaseControl) FBaseControl->RemoveFreeNotification(this);
  FBaseControl = Value;
  if (Value) Value->FreeNotification(this);
  AdjustBaseControl();
  Invalidate();
}

void TExScrollBox::Notification(TComponent* Component, TOperation Operation) {
  TScrollBox::Notification(Component, Operation);
  if (Operation == opRemove && Component == FBaseControl) FBaseControl = nullptr;
  // The spacer can be freed before the scroll box itself, so AdjustBaseControl checks for null.
  if (Operation == opRemove && Component == FSpacer) FSpacer = nullptr;
}

void TExScrollBox::BoundsChanged() {
  TScrollBox::BoundsChanged();
  AdjustBaseControl();
}

void TExScrollBox::AdjustBaseControl() {
  if (!FBaseControl) return;
  TControl& b = *FBaseControl;
  const int cw = ClientWidth(), ch = ClientHeight();
  // Each axis is decided on its own. In a view 400 wide with a margin of 10, a control 300 wide is
  // centred at 50; one 500 wide starts at 10 less the scroll position, so at -20 when scrolled by
  // 30.
  const int left = b.Width() + 2 * FEdge < cw ? (cw - b.Width()) / 2 : FEdge - HorzScrollBar()->Position();
  const int top = b.Height() + 2 * FEdge < ch ? (ch - b.Height()) / 2 : FEdge - VertScrollBar()->Position();
  b.SetBounds(left, top, b.Width(), b.Height());
  if (FSpacer) FSpacer->SetBounds(left + b.Width(), top + b.Height(), FEdge, FEdge);
  if (OnAdjustBaseControl) OnAdjustBaseControl(this);
}

void TExScrollBox::SetScale(int Value) {
  // FScale is the divisor of the next change, so values of zero or less are refused.
  if (Value == FScale || Value <= 0) return;
  const int old = FScale;
  FScale = Value;
  auto scaleAll = [&] {
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      // The spacer is a fixed margin that AdjustBaseControl places, so it is not zoomed.
      if (c == FSpacer) continue;
      c->SetBounds(MulDiv(c->Left(), Value, old), MulDiv(c->Top(), Value, old), MulDiv(c->Width(), Value, old),
                   MulDiv(c->Height(), Value, old));
    }
  };
  if (!FBaseControl) {
    scaleAll();
    return;
  }
  // The view and the position are noted before scaling, because scaling moves the control and may
  // bring scroll bars that change the client size.
  const int cw = ClientWidth(), ch = ClientHeight(), left = FBaseControl->Left(), top = FBaseControl->Top();
  scaleAll();
  AdjustBaseControl();
  // The point at the centre of the view stays there.
  HorzScrollBar()->SetPosition(Value * (cw / 2 - left) / old + FBaseControl->Left() - ClientWidth() / 2 +
                               HorzScrollBar()->Position());
  // In a view 400 wide with left at 10, unscrolled, doubling the scale takes the centre point from
  // 190 to 380 within the control. The position becomes 380 + 10 - 200 = 190.
  VertScrollBar()->SetPosition(Value * (ch / 2 - top) / old + FBaseControl->Top() - ClientHeight() / 2 +
                               VertScrollBar()->Position());
  // The control's place depends on the scroll positions just set, so it is adjusted once more.
  AdjustBaseControl();
}
