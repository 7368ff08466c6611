/*
 * Draws one line of picture letters inside the object's rectangle, upright or turned about its
 * centre. The rectangle rules the rest: SetObjectRect takes the letter height and the turning
 * centre from it. An upright string is drawn letter by letter at each paint, while a turned one is
 * rendered once into FPicture and stretched into the turned bounds. Whatever alters the look must
 * therefore drop FPicture, and changes made directly to the font arrive through Notify for the
 * same reason.
 */
#include "layout/text/deco_string.h"

#include <algorithm>
#include <cmath>

#include "base/geometry_utils.h"
#include "graphics/bitmap_rotation.h"
#include "graphics/text_measure.h"
#include "platform/rtl/numerics.h"

VN_PUBLISHED(TLODecoString) {
  p.String("Text", &TLODecoString::Text, &TLODecoString::SetText);
  p.Integer("FontNo", &TLODecoString::FontNo, &TLODecoString::SetFontNo);
  p.Integer("Align", &TLODecoString::Align, [](TLODecoString& d, int32_t v) { d.SetAlign(v); }).Default(0);
  p.Integer("Angle", &TLODecoString::Angle, [](TLODecoString& d, int32_t v) { d.SetAngle(v); });
}

// Font 1 is chosen before the listener is added, so this first setting does not come back through
// Notify.
TLODecoString::TLODecoString(TComponent* AOwner) : TLORectBase(AOwner), FFont(std::make_unique<TImageFont>()) {
  FFont->SetFontNo(1);
  FFont->Broadcaster()->AddListener(Listener());
}

// The listener goes while FFont still exists; the members are destroyed only after this body.
TLODecoString::~TLODecoString() { FFont->Broadcaster()->RemoveListener(Listener()); }

void TLODecoString::DropPicture() { FPicture.reset(); }

void TLODecoString::SetText(const AnsiString& Value) {
  if (Value == FText) return;
  FText = Value;
  DropPicture();
  Changed();
  Invalidate();
}

void TLODecoString::SetAlign(int Value) {
  if (Value == FAlign) return;
  FAlign = Value;
  DropPicture();
  Changed();
  Invalidate();
}

// Adding 360 first turns a small negative angle into a positive one: -90 gives 270 % 360 = 270.
// The bounds are updated last because they turn with the angle.
void TLODecoString::SetAngle(int Value) {
  if (Value == FRotator.Angle()) return;
  FRotator.SetAngle((Value + 360) % 360);
  DropPicture();
  Changed();
  Invalidate();
  UpdateBounds();
}

void TLODecoString::Notify(TObject* Sender, const GUID& Kind) {
  TLORectBase::Notify(Sender, Kind);
  if (Sender == FFont.get() && Kind == NK_Changed) {
    DropPicture();
    Changed();
    Invalidate();
  }
}

// SetObjectRect sets the font height again from the measured height, which is 100 for any text
// with letters. The rectangle moves to the origin, and an empty text measures 0 by 0.
void TLODecoString::FitToText() {
  FFont->SetHeight(100);
  TSize s;
  FFont->TextExtent(FText, s);
  SetObjectRect({0, 0, s.cx, s.cy});
}

void TLODecoString::DrawString(TCanvas& Canvas, const TRect& R) { DrawStringWith(*FFont, Canvas, R); }

// The font is a parameter so that Paint can pass a reduced copy. All widths are collected first,
// because the alignment needs the whole line before the first letter can be placed.
void TLODecoString::DrawStringWith(TImageFont& Font, TCanvas& Canvas, const TRect& R) {
  TIntArray widths;
  for (char ch : FText) {
    TSize s;
    Font.CharSize(ch, s);
    widths.push_back(s.cx);
  }
  TIntArray positions;
  LayoutPositionsByWidths(positions, widths, R.Right - R.Left, FAlign, 0);
  for (size_t i = 0; i < FText.size() && i < positions.size(); ++i)
    Font.DrawChar(Canvas, R.Left + positions[i], FText[i], R.Top);
}

void TLODecoString::Paint() {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  TRect r;
  GetRect(r);
  if (Angle() == 0) {
    DrawString(*canvas, r);
    return;
  }
  int w = r.Right - r.Left, h = r.Bottom - r.Top;
  if (w <= 0 || h <= 0) return;
  if (!FPicture) {
    // One pixel a unit, but a rectangle from a damaged document does not
    // get a picture of gigabytes: past the limit the picture is drawn smaller
    // and stretched like any other.
    constexpr double kMaxPixels = 1024.0 * 1024.0;  // 10 cm square at one pixel a unit
    // A copy is resized, since a new height on FFont itself would come back through Notify and
    // mark the object as changed during a paint.
    TImageFont font;
    font.Assign(FFont.get());
    // The product is taken in double because two large int sides could overflow. For 4096 by 1024
    // the factor is sqrt(1048576 / 4194304) = 0.5, giving 2048 by 512; max keeps a very thin
    // rectangle at least one pixel wide and high.
    if (double(w) * h > kMaxPixels) {
      const double s = std::sqrt(kMaxPixels / (double(w) * h));
      w = std::max(1, int(w * s));
      h = std::max(1, int(h * s));
      font.SetHeight(h);
    }
    TSafetyBitmap flat;
    flat.SetPixelFormat(pf24bit);
    flat.SetSize(w, h);
    // The ground has the colour that is declared transparent below, the same one the picture-font
    // pack uses, so only the letters cover what lies behind.
    flat.Canvas().Brush().SetColor(TColor(0xF0F0F0));
    flat.Canvas().FillRect({0, 0, w, h});
    DrawStringWith(font, flat.Canvas(), {0, 0, w, h});
    flat.SetTransparentColor(TColor(0xF0F0F0));
    flat.SetTransparent(true);
    flat.UpdateMask();
    auto turned = std::make_unique<TSafetyBitmap>();
    RotateGraphic(flat, *turned, Angle(), {w, h});
    FPicture = std::move(turned);
  }
  TRect b;
  GetBoundsRect(b);
  canvas->StretchDraw(b, FPicture.get());
}

void TLODecoString::TurnedRect(TStroke& S) {
  S.AssignRect(ObjectRect());
  FRotator.TransformStroke(S);
}

void TLODecoString::GetBoundsRect(TRect& Rect) {
  TStroke s;
  TurnedRect(s);
  Rect = s.GetBounds();
}

// The point is turned back by the opposite angle about the same centre, which allows a plain test
// against the unturned rectangle. The right and bottom edges are outside.
bool TLODecoString::HitTest(TPoint P) {
  TRotator back;
  back.CX = FRotator.CX;
  back.CY = FRotator.CY;
  back.SetAngle(-Angle());
  back.TransformPoint(P);
  TRect r;
  GetRect(r);
  return P.X >= r.Left && P.X < r.Right && P.Y >= r.Top && P.Y < r.Bottom;
}

void TLODecoString::DrawOutline(TCanvas* Canvas) {
  if (!Canvas) return;
  TStroke s;
  TurnedRect(s);
  s.DrawTo(*Canvas);
}

// W and H mean the turned bounds, so each side of the rectangle is scaled by the change of the
// bounds. A 200 by 100 rectangle at 90 degrees has bounds of 100 by 200; asking for 50 by 100
// gives 100 by 50. Bounds of zero width or height leave that side as it is.
void TLODecoString::SetSize(int W, int H) {
  TRect r;
  GetRect(r);
  int w = W, h = H;
  if (Angle() != 0) {
    TRect b;
    GetBoundsRect(b);
    w = b.Width() ? MulDiv(r.Width(), W, b.Width()) : r.Width();
    h = b.Height() ? MulDiv(r.Height(), H, b.Height()) : r.Height();
  }
  SetObjectRect({r.Left, r.Top, r.Left + w, r.Top + h});
}

// The rectangle is read back from the base, so height and centre follow what was really stored.
// Even a plain move drops the picture.
void TLODecoString::SetObjectRect(const TRect& Value) {
  TLORectBase::SetObjectRect(Value);
  TRect r;
  GetRect(r);
  FFont->SetHeight(r.Bottom - r.Top);
  FRotator.CX = (r.Left + r.Right) / 2;
  FRotator.CY = (r.Top + r.Bottom) / 2;
  DropPicture();
  UpdateBounds();
}

// The font number is known only once the properties are read, so the glyph is fetched here and not
// in the constructor.
void TLODecoString::Loaded() {
  TLORectBase::Loaded();
  FFont->Preload();
}

bool TLODecoString::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDORotate>(this, iid, obj) || Offer<IDOAlign>(this, iid, obj) ||
         TLORectBase::GetInterface(iid, obj);
}

// The setters and the font's own notification make the target drop its old picture.
void TLODecoString::AssignTo(TPersistent* Dest) const {
  TLORectBase::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLODecoString*>(Dest)) {
    d->SetText(FText);
    d->FFont->Assign(FFont.get());
    d->SetAngle(Angle());
    d->SetAlign(FAlign);
  }
}
