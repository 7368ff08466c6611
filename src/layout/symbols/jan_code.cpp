#include "layout/symbols/jan_code.h"

#include <vector>

#include "layout/objects/rotated_rect.h"
#include "platform/gdi/canvas.h"
#include "platform/rtl/numerics.h"

using namespace vn::layout::jan;
using namespace vn::layout;

TRect TJANCode::GetModuleRect(int M) const {
  const int w = FRect.Width();
  return {FRect.Left + MulDiv(M, w, FModuleCount), FRect.Top, FRect.Left + MulDiv(M + 1, w, FModuleCount),
          FRect.Bottom};
}

void TJANCode::Draw(TCanvas& Canvas, const AnsiString& Code, bool ShowFrame, bool ShowNumber, int Angle,
                    const TRect& Rect) {
  // Digits are checked here, before any table is indexed by one.
  if (!IsDrawableCode(Code)) return;
  FCanvas = &Canvas;
  FShowNumber = ShowNumber;
  FRect = Rect;
  FRotator.CX = (Rect.Left + Rect.Right) / 2;
  FRotator.CY = (Rect.Top + Rect.Bottom) / 2;
  FRotator.SetAngle(Angle);
  FModuleCount = SymbolModuleCount(Code);

  // The caller's font comes back afterwards; the digits use a turned copy.
  const int savedOrientation = Canvas.Font().Orientation();
  if (ShowNumber) Canvas.Font().SetOrientation(3600 - (Angle % 360) * 10);

  std::vector<TPoint> corners = {{Rect.Left, Rect.Top},
                                 {Rect.Right - 1, Rect.Top},
                                 {Rect.Right - 1, Rect.Bottom - 1},
                                 {Rect.Left, Rect.Bottom - 1}};
  for (TPoint& p : corners) FRotator.TransformPoint(p);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(clWhite);
  Canvas.Pen().SetStyle(psInsideFrame);
  Canvas.Pen().SetColor(ShowFrame ? clBlack : clWhite);
  Canvas.Pen().SetWidth(ShowFrame ? 3 : 0);
  Canvas.Polygon(corners);
  if (ShowFrame) FRect = {FRect.Left + 10, FRect.Top + 10, FRect.Right - 10, FRect.Bottom - 10};

  // The leading digit of an EAN-13 stands in the left quiet zone.
  if (Code.size() == 13 && ShowNumber) DrawDigit(Code[0], 0);
  for (const Part& part : Parts(Code)) {
    const int m = QuietZone + part.First;
    if (part.Digit && ShowNumber) DrawDigit(part.Digit, m);
    DrawPattern(part.Modules, m, part.Digit && ShowNumber);
  }

  Canvas.Font().SetOrientation(savedOrientation);
  FCanvas = nullptr;
}

int TJANCode::DrawPattern(const char* Pattern, int M, bool Shortened) {
  int barStart = -1;
  for (const char* p = Pattern;; ++p, ++M) {
    if (*p == '1') {
      if (barStart < 0) barStart = M;
      continue;
    }
    if (barStart >= 0) {
      DrawBar({GetModuleRect(barStart).Left, FRect.Top, GetModuleRect(M - 1).Right, FRect.Bottom}, Shortened);
      barStart = -1;
    }
    if (!*p) return M;
  }
}

void TJANCode::DrawBar(const TRect& R, bool Shortened) {
  int bottom = R.Bottom;
  if (FShowNumber) {
    const int digitHeight = FCanvas->TextHeight("0");
    bottom -= Shortened ? digitHeight + 2 : digitHeight / 2 + 2;
  }
  // The bar covers exactly its modules: the outline pen runs on its last
  // column and row.
  std::vector<TPoint> corners = {{R.Left, R.Top},
                                 {R.Right - 1, R.Top},
                                 {R.Right - 1, bottom - 1},
                                 {R.Left, bottom - 1}};
  for (TPoint& p : corners) FRotator.TransformPoint(p);
  FCanvas->Brush().SetStyle(bsSolid);
  FCanvas->Brush().SetColor(clBlack);
  FCanvas->Pen().SetStyle(psSolid);
  FCanvas->Pen().SetColor(clBlack);
  FCanvas->Pen().SetWidth(0);
  FCanvas->Polygon(corners);
}

void TJANCode::DrawDigit(char C, int M) {
  const TRect c = GetModuleRect(M), d = GetModuleRect(M + 7);
  const AnsiString text(1, C);
  const TSize extent = FCanvas->TextExtent(text);
  const int gap = (d.Left - c.Left) - extent.cx;
  int offset = gap > 0 ? gap / 2 : 1;
  if (offset == 0) offset = 1;
  TPoint at{c.Left + offset, c.Bottom - extent.cy - 1};
  FRotator.TransformPoint(at);
  FCanvas->Brush().SetStyle(bsClear);
  FCanvas->TextOut(at.X, at.Y, text);
}

void DrawJANCode(TCanvas& Canvas, const AnsiString& Code, const TRect& Rect, bool ShowFrame, bool ShowNumber,
                 int Angle) {
  TJANCode painter;
  painter.Draw(Canvas, Code, ShowFrame, ShowNumber, Angle, Rect);
}

VN_PUBLISHED(TLOJANCode) {
  p.Integer("Angle", &TLOJANCode::Angle, &TLOJANCode::SetAngle);
  p.String("JANCode", &TLOJANCode::JANCode, &TLOJANCode::SetJANCode);
  p.Object("Font", [](const TLOJANCode& o) { return &o.Font(); });
  p.Bool("ShowNumber", &TLOJANCode::ShowNumber, &TLOJANCode::SetShowNumber);
  p.Bool("ShowFrame", &TLOJANCode::ShowFrame, &TLOJANCode::SetShowFrame);
}

TLOJANCode::TLOJANCode(TComponent* AOwner)
    : TLORectBase(AOwner), FFont(std::make_unique<TPointBasedFont>()), FTextColor(std::make_unique<TColorSpec>()) {
  FTextColor->SetOnChange([this](TObject*) { FFont->SetColor(FTextColor->Color()); });
  FFont->SetOnChange([this](TObject*) {
    Changed();
    Invalidate();
    UpdateBounds();
  });
  SetObjectRect({0, 0, 300, 100});
}

TLOJANCode::~TLOJANCode() {
  FFont->SetOnChange(nullptr);
  FTextColor->SetOnChange(nullptr);
}

bool TLOJANCode::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDOFrameColor>(this, iid, obj) || Offer<IDOFont>(this, iid, obj) ||
         Offer<IDORotate>(this, iid, obj) || TLORectBase::GetInterface(iid, obj);
}

void TLOJANCode::SetAngle(int Value) {
  if (Value == FRotator.Angle()) return;
  FRotator.SetAngle(Value);
  Changed();
  Invalidate();
  UpdateBounds();
}

void TLOJANCode::SetJANCode(const AnsiString& Value) {
  if (Value == FJANCode) return;
  FJANCode = Value;
  Invalidate();
  Changed();
}

void TLOJANCode::SetFont(TFont* Value) { FFont->Assign(Value); }

void TLOJANCode::SetShowNumber(bool Value) {
  if (Value == FShowNumber) return;
  FShowNumber = Value;
  Changed();
  Invalidate();
}

void TLOJANCode::SetShowFrame(bool Value) {
  if (Value == FShowFrame) return;
  FShowFrame = Value;
  Changed();
  Invalidate();
}

void TLOJANCode::SetFrameColor(TColorSpec* Value) {
  if (Value) FFont->SetColor(Value->Color());
}

void TLOJANCode::SetObjectRect(const TRect& Value) {
  TLORectBase::SetObjectRect(Value);
  const TRect r = ObjectRect();
  FRotator.CX = (r.Left + r.Right) / 2;
  FRotator.CY = (r.Top + r.Bottom) / 2;
  UpdateBounds();
}

void TLOJANCode::Paint() {
  TCanvas* canvas = GetCanvas();
  canvas->Font().Assign(FFont.get());
  DrawJANCode(*canvas, FJANCode, ObjectRect(), FShowFrame, FShowNumber, FRotator.Angle());
}

bool TLOJANCode::HitTest(TPoint LogicalPoint) { return PtInRotatedRect(ObjectRect(), FRotator, LogicalPoint); }

void TLOJANCode::GetBoundsRect(TRect& Rect) { Rect = RotatedBounds(ObjectRect(), FRotator); }

void TLOJANCode::SetSize(int W, int H) {
  const TSize s = SizeThroughBounds(ObjectRect(), FRotator, W, H);
  SetWidth(s.cx);
  SetHeight(s.cy);
}

void TLOJANCode::DrawOutline(TCanvas* Canvas) { DrawRotatedOutline(*Canvas, ObjectRect(), FRotator); }

void TLOJANCode::AssignTo(TPersistent* Dest) const {
  TLORectBase::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLOJANCode*>(Dest)) {
    d->SetAngle(Angle());
    d->SetJANCode(FJANCode);
    d->SetFont(FFont.get());
    d->SetShowNumber(FShowNumber);
    d->SetShowFrame(FShowFrame);
  }
}
