#include "platform/vcl/ext_controls.h"

#include "platform/classes/ident_maps.h"
#include <algorithm>

#include "platform/vcl/draw_text.h"
#include "platform/vcl/publish.h"

namespace vn::vcl {

const TEnumInfo PanelBevelInfo{"TPanelBevel", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};
const TEnumInfo BevelShapeInfo{"TBevelShape",
                               {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine",
                                "bsSpacer"}};
const TEnumInfo ShapeTypeInfo{"TShapeType",
                              {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse",
                               "stCircle"}};

void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
  canvas->Brush().SetStyle(bsSolid);
  for (int i = 0; i < width && rect.Width() > 0 && rect.Height() > 0; ++i) {
    canvas->Brush().SetColor(topColor);
    canvas->FillRect(TRect{rect.Left, rect.Top, rect.Right - 1, rect.Top + 1});
    canvas->FillRect(TRect{rect.Left, rect.Top, rect.Left + 1, rect.Bottom - 1});
    canvas->Brush().SetColor(bottomColor);
    canvas->FillRect(TRect{rect.Right - 1, rect.Top, rect.Right, rect.Bottom});
    canvas->FillRect(TRect{rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom});
    InflateRect(rect, -1, -1);
  }
}

}  // namespace vn::vcl

using vn::vcl::Frame3D;

// --- TCustomPanel -----------------------------------------------------------------

VN_PUBLISHED(TCustomPanel) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl | vn::vcl::pubAutoSize);
  p.Enum("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment, vn::vcl::AlignmentInfo)
      .Default(taCenter);
  p.Enum("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner, vn::vcl::PanelBevelInfo)
      .Default(bvNone);
  p.Enum("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter, vn::vcl::PanelBevelInfo)
      .Default(bvRaised);
  p.Integer("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
  p.Integer("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth).Default(0);
  p.String("Caption", &TCustomPanel::Caption, &TCustomPanel::SetCaption);
  p.Bool("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint).Default(true);
}
VN_PUBLISHED(TPanel) {}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls | csSetCaption | csOpaque);
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
}

void TCustomPanel::SetBevelInner(TPanelBevel Value) {
  if (Value == FBevelInner) return;
  FBevelInner = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
  if (Value == FBevelOuter) return;
  FBevelOuter = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value) {
  Value = std::max(1, Value);
  if (Value == FBevelWidth) return;
  FBevelWidth = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int Value) {
  Value = std::max(0, Value);
  if (Value == FBorderWidth) return;
  FBorderWidth = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderSingle(bool Value) {
  if (Value == FBorderSingle) return;
  FBorderSingle = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& rect) {
  TCustomControl::AdjustClientRect(rect);
  int inset = FBorderWidth + (FBorderSingle ? 1 : 0);
  if (FBevelOuter != bvNone) inset += FBevelWidth;
  if (FBevelInner != bvNone) inset += FBevelWidth;
  InflateRect(rect, -inset, -inset);
}

void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (FBorderSingle) Frame3D(c, r, clWindowFrame, clWindowFrame, 1);
  auto bevel = [&](TPanelBevel b) {
    if (b == bvNone) return;
    if (b == bvSpace) {
      Frame3D(c, r, Color(), Color(), FBevelWidth);
      return;
    }
    Frame3D(c, r, b == bvLowered ? clBtnShadow : clBtnHighlight, b == bvLowered ? clBtnHighlight : clBtnShadow,
            FBevelWidth);
  };
  bevel(FBevelOuter);
  Frame3D(c, r, Color(), Color(), FBorderWidth);
  bevel(FBevelInner);
  c->Brush().SetColor(Color());
  c->Brush().SetStyle(bsSolid);
  c->FillRect(r);
  const AnsiString text = Caption();
  if (text.empty()) return;
  c->Font().Assign(Font());
  HDC dc = c->Handle();
  SelectObject(dc, c->Font().Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Enabled() ? c->Font().Color() : clGrayText));
  uint32_t flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
  if (FAlignment == taCenter)
    flags |= DT_CENTER;
  else if (FAlignment == taRightJustify)
    flags |= DT_RIGHT;
  DrawText(dc, text, r, flags);
}

// --- TBevel ------------------------------------------------------------------------

VN_PUBLISHED(TBevel) {
  vn::vcl::PublishControl(p, vn::vcl::pubControl);
  p.Enum("Shape", &TBevel::Shape, &TBevel::SetShape, vn::vcl::BevelShapeInfo).Default(bsBox);
  p.Enum("Style", &TBevel::Style, &TBevel::SetStyle, vn::vcl::PanelBevelInfo).Default(bvLowered);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  SetControlStyle(ControlStyle() | csReplicatable);
  SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value) {
  if (Value == FShape) return;
  FShape = Value;
  Invalidate();
}

void TBevel::SetStyle(TPanelBevel Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* c = Canvas();
  const TColor dark = clBtnShadow, light = clBtnHighlight;
  const TColor first = FStyle == bvLowered ? dark : light, second = FStyle == bvLowered ? light : dark;
  const int w = Width(), h = Height();
  auto line = [&](TColor col, TRect r) {
    c->Brush().SetColor(col);
    c->Brush().SetStyle(bsSolid);
    c->FillRect(r);
  };
  switch (FShape) {
    case bsBox: {
      TRect r = ClientRect();
      Frame3D(c, r, first, second, 1);
      break;
    }
    case bsFrame: {
      TRect r{0, 0, w - 1, h - 1};
      Frame3D(c, r, first, first, 1);
      r = TRect{1, 1, w, h};
      Frame3D(c, r, second, second, 1);
      break;
    }
    case bsTopLine:
      line(first, {0, 0, w, 1});
      line(second, {0, 1, w, 2});
      break;
    case bsBottomLine:
      line(first, {0, h - 2, w, h - 1});
      line(second, {0, h - 1, w, h});
      break;
    case bsLeftLine:
      line(first, {0, 0, 1, h});
      line(second, {1, 0, 2, h});
      break;
    case bsRightLine:
      line(first, {w - 2, 0, w - 1, h});
      line(second, {w - 1, 0, w, h});
      break;
    case bsSpacer: break;
  }
}

// --- TShape --------------------------------------------------------------------------

VN_PUBLISHED(TShape) {
  vn::vcl::PublishControl(p, vn::vcl::pubControl);
  p.Object("Brush", &TShape::Brush);
  p.Object("Pen", &TShape::Pen);
  p.Enum("Shape", &TShape::Shape, &TShape::SetShape, vn::vcl::ShapeTypeInfo).Default(stRectangle);
}

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  SetControlStyle(ControlStyle() | csReplicatable);
  SetBounds(0, 0, 65, 65);
  FPen->SetOnChange([this](TObject*) { Invalidate(); });
  FBrush->SetOnChange([this](TObject*) { Invalidate(); });
}

void TShape::SetShape(TShapeType Value) {
  if (Value == FShape) return;
  FShape = Value;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* c = Canvas();
  c->Pen().Assign(FPen.get());
  c->Brush().Assign(FBrush.get());
  const int pw = c->Pen().Width();
  const int half = pw / 2;
  int x = half, y = half, w = Width() - pw + 1, h = Height() - pw + 1;
  if (pw == 0) {
    w = Width();
    h = Height();
  }
  if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
    const int s = std::min(w, h);
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = h = s;
  }
  switch (FShape) {
    case stRectangle:
    case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: c->RoundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4); break;
    case stEllipse:
    case stCircle: c->Ellipse(x, y, x + w, y + h); break;
  }
}

// --- TPaintBox -------------------------------------------------------------------------

VN_PUBLISHED(TPaintBox) { vn::vcl::PublishControl(p, vn::vcl::pubControl); }

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
  SetControlStyle(ControlStyle() | csReplicatable);
  SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
  Canvas()->Font().Assign(Font());
  Canvas()->Brush().SetColor(Color());
  if (FOnPaint) FOnPaint(this);
}

// --- TImage ------------------------------------------------------------------------------

VN_PUBLISHED(TImage) {
  vn::vcl::PublishControl(p, vn::vcl::pubControl | vn::vcl::pubAutoSize);
  p.Bool("Center", &TImage::Center, &TImage::SetCenter).Default(false);
  p.Object("Picture", &TImage::Picture);
  p.Bool("Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false);
  p.Bool("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
  p.Bool("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), FPicture(std::make_unique<TPicture>()) {
  SetControlStyle(ControlStyle() | csReplicatable);
  SetBounds(0, 0, 105, 105);
  FPicture->SetOnChange([this](TObject*) {
    AdjustSize();
    Invalidate();
  });
}

void TImage::SetCenter(bool Value) {
  FCenter = Value;
  Invalidate();
}
void TImage::SetStretch(bool Value) {
  FStretch = Value;
  Invalidate();
}
void TImage::SetProportional(bool Value) {
  FProportional = Value;
  Invalidate();
}
void TImage::SetTransparent(bool Value) {
  FTransparent = Value;
  if (TGraphic* g = FPicture->Graphic()) g->SetTransparent(Value);
  Invalidate();
}

bool TImage::CanAutoSize(int& newWidth, int& newHeight) {
  if (FPicture->Width() <= 0 || FPicture->Height() <= 0) return false;
  newWidth = FPicture->Width();
  newHeight = FPicture->Height();
  return true;
}

TRect TImage::DestRect() const {
  int w = FPicture->Width(), h = FPicture->Height();
  const int cw = Width(), ch = Height();
  if (FStretch || (FProportional && (w > cw || h > ch))) {
    if (FProportional && w > 0 && h > 0) {
      if (static_cast<int64_t>(cw) * h > static_cast<int64_t>(ch) * w) {
        w = static_cast<int>(static_cast<int64_t>(ch) * w / h);
        h = ch;
      } else {
        h = static_cast<int>(static_cast<int64_t>(cw) * h / w);
        w = cw;
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r{0, 0, w, h};
  if (FCenter) OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
  return r;
}

void TImage::Paint() {
  TGraphic* g = FPicture->Graphic();
  if (!g || g->Empty()) return;
  Canvas()->StretchDraw(DestRect(), g);
}
