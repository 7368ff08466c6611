/*
 * Gives label objects their shared behaviour: setters that report changes, the do-not-print test
 * in front of drawing, and the hand-over of editing, grips and ghosts to the designer list. A
 * double click runs the designer's dialog and, once confirmed, asks the site to clear its ghost.
 * The setters act only on a differing value, so assigning equal properties causes no change
 * reports from them. The grip class at the end paints itself according to whether its target can
 * be moved.
 */
#include "layout/objects/label_object.h"

#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/site/ghosts.h"
#include "graphics/canvas_helpers.h"

bool PrintRenderMode = false;

bool IsPrintingCanvas(TCanvas* Canvas) { return PrintRenderMode || IsPrinterCanvas(Canvas); }

VN_PUBLISHED(TLabelObject) {
  p.Bool("DontPrint", &TLabelObject::DontPrint, &TLabelObject::SetDontPrint);
  p.Integer("BlendRatio", &TLabelObject::BlendRatio, &TLabelObject::SetBlendRatio).Default(100);
  p.Bool("BlendShade", &TLabelObject::BlendShade, &TLabelObject::SetBlendShade).Default(false);
}

TLabelObject::TLabelObject(TComponent* AOwner) : TDrawObject(AOwner) {
  SetOnDblClick([this](TObject* Sender) { DoDblClick(Sender); });
}

TLabelObject::~TLabelObject() = default;

int32_t TLabelObject::_AddRef() { return ++FRefCount; }

// A count of 2 drops to 1 and returns 1; at 1 the call is reported and the count stays, so it
// never reaches 0 and nothing is freed here.
int32_t TLabelObject::_Release() {
  // Owners free layout objects; a count that reaches 0 is a stray release.
  if (FRefCount <= 1) {
    vn::base::ReportLifetimeFault("layout object released below its first reference");
    return FRefCount;
  }
  return --FRefCount;
}

void TLabelObject::SetDontPrint(bool Value) {
  if (Value == FDontPrint) return;
  FDontPrint = Value;
  GetBroadcaster()->Broadcast(this, NK_DontPrintChanged);
  Changed();
}

void TLabelObject::SetBlendRatio(int32_t Value) {
  if (Value == FBlendRatio) return;
  FBlendRatio = Value;
  Changed();
  Invalidate();
}

void TLabelObject::SetBlendShade(bool Value) {
  if (Value == FBlendShade) return;
  FBlendShade = Value;
  Changed();
  Invalidate();
}

// Change(3) does all three steps, while Change(0) only reports the change.
void TLabelObject::Change(int Flags) {
  Changed();
  if (Flags & 1) Invalidate();
  if (Flags & 2) UpdateBounds();
}

bool TLabelObject::Edit() { return DODesignerList().EditObject(this); }

void TLabelObject::CreatePivots() { DODesignerList().CreatePivots(this); }

void TLabelObject::StartGhost(int PivotIndex) { DODesignerList().StartGhost(this, PivotIndex); }

void TLabelObject::SetMovable(bool Value) {
  // Compared before the inherited call, which overwrites the old value.
  if (Value != Movable()) Changed();
  TDrawObject::SetMovable(Value);
}

void TLabelObject::DrawTo(TCanvas* Canvas) {
  if (FDontPrint && IsPrintingCanvas(Canvas)) return;
  TDrawObject::DrawTo(Canvas);
}

void TLabelObject::AssignTo(TPersistent* Dest) const {
  TDrawObject::AssignTo(Dest);
  auto* d = dynamic_cast<TLabelObject*>(Dest);
  if (!d) return;
  d->SetPopupMenu(PopupMenu());
  d->SetSelectable(Selectable());
  d->SetEnabled(Enabled());
  d->SetMovable(Movable());
  d->SetTag(Tag());
  d->SetHint(Hint());
  d->SetCursor(Cursor());
  d->SetDontPrint(FDontPrint);
  d->SetBlendShade(FBlendShade);
  d->SetBlendRatio(FBlendRatio);
}

bool TLabelObject::CMHitTest(TPoint clientPoint) {
  // While a ghost exists the object declines the mouse, so the messages go to the control beneath
  // it.
  if (GhostList()->Count() > 0) return false;
  return TDrawObject::CMHitTest(clientPoint);
}

void TLabelObject::MouseMove(TShiftState Shift, int X, int Y) {
  // The site expects its own coordinates: X 5 in an object whose Left is 100 becomes 105.
  if (TDrawSite* site = DrawSite()) site->SiteMouseMove(Shift, X + Left(), Y + Top());
  TDrawObject::MouseMove(Shift, X, Y);
}

void TLabelObject::DoDblClick(TObject*) {
  // False means no designer took the object or the dialog was cancelled; the ghost is then left
  // alone.
  if (!Edit()) return;
  if (TDrawSite* site = DrawSite())
    if (site->OnClearGhost()) site->OnClearGhost()(this);
}

// --- TLabelPivot -------------------------------------------------------------

VN_PUBLISHED(TLabelPivot) {}

TLabelPivot::TLabelPivot(TComponent* AOwner) : TPivot(AOwner) { SetSize(6); }

TLabelPivot::TLabelPivot(TDrawObject* Target, TCursor Cursor, int PivotIndex)
    : TPivot(Target, Cursor, PivotIndex) {
  SetSize(6);
}

bool TLabelPivot::PrepareGripTools(TColor Fill) {
  // A grip without a target counts as not movable. On false the grip is already painted, so the
  // caller must not draw over it.
  if (!Target() || !Target()->Movable()) {
    TPivot::Paint();
    return false;
  }
  TCanvas* c = Canvas();
  c->Pen().SetColor(clWhite);
  // GDI draws a pen of width 0 one pixel wide at any scale.
  c->Pen().SetWidth(0);
  c->Pen().SetStyle(psSolid);
  c->Pen().SetMode(pmCopy);
  c->Brush().SetStyle(bsSolid);
  c->Brush().SetColor(Fill);
  return true;
}

void TLabelPivot::Paint() {
  if (PrepareGripTools(clBlack)) Canvas()->Rectangle(0, 0, Width(), Height());
}
