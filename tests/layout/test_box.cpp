/*
 * Implements a solid rectangle that layout tests can place, move and watch being painted. Its
 * published properties make position, size and colour reachable by name. AddTestBox hands a site a
 * box that already carries its layer group, and StackOrder copies out the site's stacking for
 * comparison.
 */
#include "test_box.h"

#include "layout/layout_init.h"
#include "layout/site/draw_site.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/ident_maps.h"

VN_PUBLISHED(TTestBox) {
  p.Integer("RectLeft", &TTestBox::RectLeft, &TTestBox::SetRectLeft);
  p.Integer("RectTop", &TTestBox::RectTop, &TTestBox::SetRectTop);
  p.Integer("RectWidth", &TTestBox::RectWidth, &TTestBox::SetRectWidth);
  p.Integer("RectHeight", &TTestBox::RectHeight, &TTestBox::SetRectHeight);
  p.Integer("BoxColor", &TTestBox::BoxColor, &TTestBox::SetBoxColor).Idents(vn::ColorIdents());
}

void TTestBox::MoveBy(int DX, int DY) {
  OffsetRect(FRect, DX, DY);
  Change(3);
}

void TTestBox::SetSize(int W, int H) {
  FRect.Right = FRect.Left + W;
  FRect.Bottom = FRect.Top + H;
  Change(3);
}

void TTestBox::Paint() {
  // Counted before either switch is looked at, so a paint that throws and one that draws nothing
  // both raise PaintCount.
  ++PaintCount;
  if (FailPaint) throw Exception("paint failed");
  if (PaintsNothing) return;
  TCanvas* c = GetCanvas();
  c->Brush().SetStyle(bsSolid);
  c->Brush().SetColor(FColor);
  c->FillRect(FRect);
}

// Beyond the base class only rectangle and colour are copied; the paint switches and the count of
// Dest stay as they were.
void TTestBox::AssignTo(TPersistent* Dest) const {
  TLabelObject::AssignTo(Dest);
  if (auto* d = dynamic_cast<TTestBox*>(Dest)) {
    d->FRect = FRect;
    d->FColor = FColor;
  }
}

void RegisterTestBox() {
  InitializeLayoutModule();
  if (!GetClass("TTestBox")) RegisterClass(TTestBox::StaticClass());
}

TTestBox* AddTestBox(TDrawSite& Site, const TRect& R, TColor Color, int Layer) {
  auto* b = new TTestBox(&Site, R, Color);
  b->SetLayerGroup(Layer);
  Site.AddObject(b);
  return b;
}

std::vector<TControl*> StackOrder(TDrawSite& Site) {
  std::vector<TControl*> v;
  for (int i = 0; i < Site.ControlCount(); ++i) v.push_back(Site.Controls(i));
  return v;
}
