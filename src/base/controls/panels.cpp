/*
 * Draws three kinds of panel and publishes their properties by name. Setters store a value,
 * recompute geometry where it depends on that value, and call Invalidate, which leaves the drawing
 * to Paint. TImagePanel keeps its picture rectangle and TShadowPanel its outline region between
 * paints, so both are refreshed on Resize too. TPanelEx keeps no geometry: its Paint narrows one
 * rectangle ring by ring and puts the caption in what remains.
 */
#include "base/controls/panels.h"

#include <cmath>

#include "base/picture_utils.h"
#include "graphics/formats/jpeg_image.h"
#include "platform/classes/ident_maps.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/publish.h"

namespace {
// The table is built on the first call. Its names follow the order of the TAlignmentEx
// enumerators, so a new enumerator needs its name at the same place.
const TEnumInfo& AlignmentExInfo() {
  static const TEnumInfo info{"TAlignmentEx", {"taeLeftJustify", "taeRightJustify", "taeCenter", "taeLeftRight"}};
  return info;
}
const TEnumInfo& BevelCutInfo() {
  static const TEnumInfo info{"TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};
  return info;
}
const TEnumInfo& AlignmentInfo() {
  static const TEnumInfo info{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
  return info;
}
}  // namespace

// --- TImagePanel -------------------------------------------------------------

VN_PUBLISHED(TImagePanel) {
  p.Object("Picture", &TImagePanel::Picture);
  p.Integer("BorderColor", &TImagePanel::BorderColor, &TImagePanel::SetBorderColor).Idents(vn::ColorIdents());
  p.Bool("Border", &TImagePanel::Border, &TImagePanel::SetBorder);
  p.Bool("Transparent", &TImagePanel::Transparent, &TImagePanel::SetTransparent);
  p.Bool("ImageBorder", &TImagePanel::ImageBorder, &TImagePanel::SetImageBorder);
}

TImagePanel::TImagePanel(TComponent* Owner) : TPaintPanel(Owner), FPicture(std::make_unique<TPicture>()) {
  FPicture->SetOnChange([this](TObject*) { PictureChanged(); });
}

// The handler captures this, so it is detached before the members are destroyed and cannot call
// into a half-destroyed panel.
TImagePanel::~TImagePanel() { FPicture->SetOnChange(nullptr); }

void TImagePanel::SetBorderColor(TColor Value) {
  if (Value == FBorderColor) return;
  FBorderColor = Value;
  Invalidate();
}

void TImagePanel::SetBorder(bool Value) {
  if (Value == FBorder) return;
  FBorder = Value;
  // A border takes one pixel from each side of the area the picture is fitted into, so the
  // rectangle must be worked out again.
  UpdateImageRect();
  Invalidate();
}

void TImagePanel::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Invalidate();
}

void TImagePanel::SetImageBorder(bool Value) {
  if (Value == FImageBorder) return;
  FImageBorder = Value;
  UpdateImageRect();
  Invalidate();
}

void TImagePanel::Resize() {
  TPaintPanel::Resize();
  UpdateImageRect();
}

// Fits the picture into the panel with its aspect ratio kept, enlarging small ones too, and
// centres it. A bordered 200x100 panel leaves 198x98; a 400x300 picture has ratios 0.495 and
// 0.327, so the height decides and the width becomes 131, then 132 for even margins. The result is
// (34, 1, 166, 99).
void TImagePanel::UpdateImageRect() {
  const TGraphic* g = FPicture->Graphic();
  // Without a picture the old rectangle stays; Paint checks for an empty picture before using it.
  if (!g || g->Empty()) return;
  int W = Width(), H = Height();
  if (FBorder) W -= 2, H -= 2;
  int w = g->Width(), h = g->Height();
  if (w > 0 && h > 0) {
    const float fx = float(W) / float(w), fy = float(H) / float(h);
    // The smaller ratio decides, because the larger one would push the other side out of the
    // panel.
    if (fx >= fy) {
      w = int(std::nearbyint(float(w) * fy));
      h = H;
    } else {
      h = int(std::nearbyint(float(h) * fx));
      w = W;
    }
  }
  // An odd remainder cannot be split into two equal margins, so the picture grows by one pixel, at
  // a slight cost in aspect ratio.
  if ((W - w) % 2 != 0) ++w;
  if ((H - h) % 2 != 0) ++h;
  int left = (W - w) / 2, top = (H - h) / 2;
  if (FBorder) ++left, ++top;
  FImageRect = TRect{left, top, left + w, top + h};
}

void TImagePanel::PictureChanged() {
  UpdateImageRect();
  // A JPEG can be decoded at a reduced size, which is chosen here from the panel's width at this
  // moment.
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(FPicture->Graphic())) {
    TNotifyEvent saved = FPicture->OnChange();
    // Changing the scale may raise OnChange again, so the handler is taken off meanwhile to keep
    // this method from re-entering itself.
    FPicture->SetOnChange(nullptr);
    // The width has to be read at full size, since a scale left from before would make the picture
    // look smaller than it is.
    jpeg->SetScale(jsFullSize);
    const int gw = jpeg->Width(), w = Width();
    // Picks a coarser decode the wider the picture is against the panel. For a panel 200 wide the
    // limits are 300, 600 and 1200: a picture 500 wide is halved to 250, one 1000 wide is
    // quartered to 250.
    jpeg->SetScale(gw < MulDiv(w, 3, 2) ? jsFullSize : gw < 3 * w ? jsHalf : gw < 6 * w ? jsQuarter : jsEighth);
    jpeg->SetPerformance(jpBestSpeed);
    FPicture->SetOnChange(saved);
  }
  Invalidate();
}

void TImagePanel::DrawBackground(TCanvas& c) {
  c.Brush().Assign(&Brush());
  c.Pen().SetStyle(psSolid);
  c.Pen().SetWidth(1);
  // Rectangle strokes its outline with the pen, so without a border the pen takes the fill colour
  // and the edge disappears into the background.
  c.Pen().SetColor(FBorder ? FBorderColor : Brush().Color());
  c.Rectangle(0, 0, Width(), Height());
}

// Draws the picture and the background in an order that depends on transparency. An empty picture,
// or one wholly outside the clip region, leaves just the background.
void TImagePanel::Paint() {
  TCanvas& c = *Canvas();
  HDC dc = c.Handle();
  if (!IsPictureEmpty(FPicture.get()) && RectVisible(dc, FImageRect)) {
    // This must come before Transparent() is read below, as that answer picks the drawing order.
    SetPictureTransparent(FPicture.get(), TColor(0x02F0F0F0), FTransparent);
    TGraphic* g = FPicture->Graphic();
    const bool transparent = g->Transparent();
    // A transparent picture lets the background show through, so the background has to be there
    // first.
    if (transparent) DrawBackground(c);
    c.StretchDraw(FImageRect, g);
    if (FImageBorder) {
      c.Brush().SetStyle(bsClear);
      c.Pen().SetStyle(psSolid);
      c.Pen().SetWidth(1);
      c.Pen().SetColor(FBorderColor);
      c.Rectangle(FImageRect);
    }
    if (!transparent) {
      // An opaque picture is drawn first and then cut out of the clip region, so the background
      // fills only what surrounds it and the picture does not flicker. RestoreDC brings the old
      // clip region back.
      const int saved = SaveDC(dc);
      ExcludeClipRect(dc, FImageRect.Left, FImageRect.Top, FImageRect.Right, FImageRect.Bottom);
      DrawBackground(c);
      RestoreDC(dc, saved);
    }
    return;
  }
  DrawBackground(c);
}

// --- TShadowPanel ------------------------------------------------------------

VN_PUBLISHED(TShadowPanel) {
  vn::vcl::PublishControl(p, vn::vcl::pubCaption | vn::vcl::pubFont | vn::vcl::pubParentFont);
  p.Object("Pen", &TShadowPanel::Pen);
  p.Bool("Shadow", &TShadowPanel::Shadow, &TShadowPanel::SetShadow);
  p.Integer("ShadowColor", &TShadowPanel::ShadowColor, &TShadowPanel::SetShadowColor).Idents(vn::ColorIdents());
  p.Integer("ShadowWidth", &TShadowPanel::ShadowWidth, &TShadowPanel::SetShadowWidth);
  p.Enum("Alignment", &TShadowPanel::Alignment, &TShadowPanel::SetAlignment, AlignmentExInfo());
}

TShadowPanel::TShadowPanel(TComponent* Owner) : TPaintPanel(Owner), FPen(std::make_unique<TPen>()) {
  // Edits made directly on the pen object bypass the panel's setters, so the pen itself has to ask
  // for the repaint.
  FPen->SetOnChange([this](TObject*) { Invalidate(); });
  UpdateShape();
}

TShadowPanel::~TShadowPanel() = default;

void TShadowPanel::SetShadowColor(TColor Value) {
  FShadowColor = Value;
  Invalidate();
}
void TShadowPanel::SetAlignment(TAlignmentEx Value) {
  FAlignment = Value;
  Invalidate();
}
void TShadowPanel::SetShadow(bool Value) {
  FShadow = Value;
  UpdateShape();
  Invalidate();
}
void TShadowPanel::SetShadowWidth(int Value) {
  FShadowWidth = Value;
  UpdateShape();
  Invalidate();
}

void TShadowPanel::Resize() {
  TPaintPanel::Resize();
  UpdateShape();
}

// Rebuilds the outline region from the current size. Without a shadow FShape stays empty, and
// WindowRegion then reports no region.
void TShadowPanel::UpdateShape() {
  FShape.reset();
  if (!FShadow || FShadowWidth == 0) return;
  const int W = Width(), H = Height(), s = FShadowWidth;
  vn::Region shape;
  // The union of the face and the same rectangle shifted by s leaves out the top right and bottom
  // left corners. At 100x50 with s = 2 it joins (0, 0, 98, 48) and (2, 2, 100, 50), leaving out
  // two 2x2 squares.
  CombineRgn(shape, CreateRectRgn(0, 0, W - s, H - s), CreateRectRgn(s, s, W, H), RGN_OR);
  FShape = std::move(shape);
}

namespace {
// Line n of a caption: the text after the n-th line feed, cut before its first carriage return.
AnsiString CaptionLine(const AnsiString& caption, int n) {
  std::size_t from = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t lf = caption.find('\n', from);
    // A caption with too few lines gives an empty string, which Paint takes as no second text.
    if (lf == AnsiString::npos) return AnsiString();
    from = lf + 1;
  }
  AnsiString line = caption.substr(from);
  const std::size_t cut = line.find_first_of("\r\n");
  return cut == AnsiString::npos ? line : line.substr(0, cut);
}
}  // namespace

// Draws one text inside inset, centred vertically and two pixels from the edge it is aligned to.
// Any alignment other than right or centre is drawn from the left.
void TShadowPanel::DrawOne(TCanvas& c, const TRect& inset, const AnsiString& text, TAlignmentEx align) {
  const TSize size = c.TextExtent(text);
  int x;
  if (align == taeRightJustify)
    x = inset.Right - size.cx - 2;
  else if (align == taeCenter)
    x = inset.Left + (inset.Width() - size.cx) / 2;
  else
    x = inset.Left + 2;
  const int y = inset.Top + (inset.Height() - size.cy) / 2;
  c.TextRect(inset, x, y, text);
}

void TShadowPanel::Paint() {
  TCanvas& c = *Canvas();
  c.Pen().Assign(FPen.get());
  c.Brush().Assign(&Brush());
  // A handler replaces the whole drawing, shadow and caption included; it finds the panel's pen
  // and brush already selected.
  if (OnPaint) {
    OnPaint(this);
    return;
  }
  int W = Width(), H = Height();
  if (FShadow) {
    c.Brush().SetColor(FShadowColor);
    // The shadow is filled first at full size, and the face drawn over it leaves just a strip on
    // the right and at the bottom. W and H shrink afterwards so that the rest works on the face
    // alone.
    c.FillRect({FShadowWidth, FShadowWidth, W, H});
    c.Brush().SetColor(Brush().Color());
    W -= FShadowWidth;
    H -= FShadowWidth;
  }
  c.Rectangle(0, 0, W, H);
  const AnsiString caption = Caption();
  if (caption.empty()) return;
  c.Font().Assign(Font());
  const int pw = FPen->Width();
  // The caption area starts inside the outline, so a thicker pen leaves less room for text.
  TRect inset{pw, pw, W - pw, H - pw};
  c.Brush().SetStyle(bsClear);
  if (FAlignment == taeLeftRight) {
    DrawOne(c, inset, CaptionLine(caption, 0), taeLeftJustify);
    const AnsiString second = CaptionLine(caption, 1);
    if (!second.empty()) {
      // The second text gets its own narrow area at the right, so its clipping rectangle stays off
      // the rest of the first text. With W = 98, a one pixel pen and a text 30 wide, the area
      // starts at 62 and the text at 65.
      inset.Left = W - c.TextWidth(second) - 2 * pw - 4;
      DrawOne(c, inset, second, taeRightJustify);
    }
  } else {
    DrawOne(c, inset, caption, FAlignment);
  }
  c.Brush().Assign(&Brush());
}

// --- TPanelEx ----------------------------------------------------------------

VN_PUBLISHED(TPanelEx) {
  p.Object("HighlightBrush", &TPanelEx::HighlightBrush);
  p.Object("ShadowBrush", &TPanelEx::ShadowBrush);
  p.Object("BorderBrush", &TPanelEx::BorderBrush);
  p.Enum("BevelInner", &TPanelEx::BevelInner, &TPanelEx::SetBevelInner, BevelCutInfo()).Default(bvNone);
  p.Enum("BevelOuter", &TPanelEx::BevelOuter, &TPanelEx::SetBevelOuter, BevelCutInfo()).Default(bvRaised);
  p.Integer("BevelWidth", &TPanelEx::BevelWidth, &TPanelEx::SetBevelWidth).Default(1);
  p.Integer("BorderWidth", &TPanelEx::BorderWidth, &TPanelEx::SetBorderWidth).Default(0);
  p.Enum("Alignment", &TPanelEx::Alignment, &TPanelEx::SetAlignment, AlignmentInfo()).Default(taCenter);
  vn::vcl::PublishControl(p, vn::vcl::pubCaption | vn::vcl::pubFont | vn::vcl::pubParentFont);
}

TPanelEx::TPanelEx(TComponent* Owner)
    : TPaintPanel(Owner),
      FHighlight(std::make_unique<TNoDefaultBrush>()),
      FShadowBrush(std::make_unique<TNoDefaultBrush>()),
      FBorderBrush(std::make_unique<TNoDefaultBrush>()) {
  // The colours are set before the change handlers are attached, so construction does not set off
  // BrushChanged.
  FHighlight->SetColor(clBtnHighlight);
  FShadowBrush->SetColor(clBtnShadow);
  FBorderBrush->SetColor(clBtnFace);
  Brush().SetColor(clBtnFace);
  for (TBrush* b : {static_cast<TBrush*>(FHighlight.get()), static_cast<TBrush*>(FShadowBrush.get()),
                    static_cast<TBrush*>(FBorderBrush.get())})
    b->SetOnChange([this](TObject*) { BrushChanged(); });
}

TPanelEx::~TPanelEx() = default;

// Draws one ring n pixels wide just inside R and shrinks R to what is left, so successive calls
// nest. The ring is two L-shaped polygons that meet on the diagonals at the bottom left and top
// right corners.
void TPanelEx::Frame(TCanvas& c, TRect& R, int n, TBrush& TopLeft, TBrush& BottomRight) {
  const TRect o = R;
  R = TRect{R.Left + n, R.Top + n, R.Right - n, R.Bottom - n};
  // Without an outline the two colours meet directly; the solid style is put back at the end.
  c.Pen().SetStyle(psClear);
  c.Brush().Assign(&TopLeft);
  c.Polygon({{o.Left, o.Bottom},
             {o.Left, o.Top},
             {o.Right, o.Top},
             {R.Right, R.Top},
             {R.Left, R.Top},
             {R.Left, R.Bottom}});
  c.Brush().Assign(&BottomRight);
  c.Polygon({{o.Left, o.Bottom},
             {o.Right, o.Bottom},
             {o.Right, o.Top},
             {R.Right, R.Top},
             {R.Right, R.Bottom},
             {R.Left, R.Bottom}});
  c.Pen().SetStyle(psSolid);
}

void TPanelEx::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  // Lowered swaps the two brushes, dark above and light below. Other cuts except bvNone, bvSpace
  // among them, get the raised colours.
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    if (cut == bvLowered)
      Frame(c, r, FBevelWidth, *FShadowBrush, *FHighlight);
    else
      Frame(c, r, FBevelWidth, *FHighlight, *FShadowBrush);
  };
  // The order matters: each ring is drawn in the rectangle the previous one left, from the outside
  // in.
  bevel(FBevelOuter);
  if (FBorderWidth > 0) Frame(c, r, FBorderWidth, *FBorderBrush, *FBorderBrush);
  bevel(FBevelInner);
  c.Brush().Assign(&Brush());
  c.FillRect(r);
  if (Caption().empty()) return;
  c.Brush().SetStyle(bsClear);
  c.Font().Assign(Font());
  const int h = c.TextHeight("W");
  // Narrows the area to one line of text in the middle: from 1 to 49 with a line height of 13
  // gives 18 to 31.
  r.Top = (r.Top + r.Bottom - h) / 2;
  r.Bottom = r.Top + h;
  // Tabs are expanded before measuring, so the width used for alignment is that of the text really
  // drawn.
  const AnsiString text = vn::base::controls::ExpandTabs(Caption());
  const int w = c.TextWidth(text);
  const int x = FAlignment == taLeftJustify    ? r.Left
                : FAlignment == taRightJustify ? r.Right - w
                                               : r.Left + (r.Width() - w) / 2;
  c.TextRect(r, x, r.Top, text);
  c.Brush().Assign(&Brush());
}

namespace vn::base::controls {
AnsiString ExpandTabs(const AnsiString& Text) {
  AnsiString out;
  for (char ch : Text) {
    if (ch != '\t') {
      out += ch;
      continue;
    }
    // A tab yields at least one space, so one at column 8 moves on to 16. "ab\tc" gets six spaces
    // and puts c at column 8. Columns are counted in bytes of the output.
    do out += ' ';
    while (out.size() % 8 != 0);
  }
  return out;
}
}  // namespace vn::base::controls
