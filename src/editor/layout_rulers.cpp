// The rulers around the layout window's canvas, the guide lines pulled out
// of them, and what the main window's status bar shows.
#include "base/app_frame.h"
#include "editor/layout_window.h"
#include "label/document.h"
#include "layout/objects/label_object.h"
#include "layout/site/draw_site.h"
#include "layout/site/ghosts.h"
#include "layout/site/lo_interfaces.h"
#include "base/interface_base.h"
#include "platform/rtl/format.h"
#include "platform/vcl/bars.h"

namespace {
constexpr int kRulerSize = 20;
constexpr TColor kGuideColor = TColor(0xFF0000);
}  // namespace

// V counts tenths of a millimetre: -35 gives "-3.5mm". The sign is written apart because -5 / 10
// is 0 and would lose it, and the value is widened because the smallest int has no positive
// counterpart.
AnsiString FormatMM(int V) {
  const int64_t a = V < 0 ? -static_cast<int64_t>(V) : V;
  return Format("%s%d.%dmm", {AnsiString(V < 0 ? "-" : ""), static_cast<int>(a / 10), static_cast<int>(a % 10)});
}

// Rounds to whole millimetres, which are steps of ten: 34 gives 30 and 35 gives 40. Fine keeps the
// tenth.
int RoundGuideValue(int V, bool Fine) { return Fine ? V : (V + 5) / 10 * 10; }

void TfrmLayout::CreateRulers() {
  rlrHorizontal = new TRuler(this);
  rlrHorizontal->SetName("rlrHorizontal");
  rlrHorizontal->SetKind(rkHorizontal);
  rlrHorizontal->SetParent(pnlSite);
  rlrHorizontal->SetAlign(alTop);
  rlrHorizontal->SetHeight(kRulerSize);
  rlrVertical = new TRuler(this);
  rlrVertical->SetName("rlrVertical");
  rlrVertical->SetKind(rkVertical);
  rlrVertical->SetParent(pnlSite);
  rlrVertical->SetAlign(alLeft);
  rlrVertical->SetWidth(kRulerSize);
  // CreateCanvas leaves the scroll box unaligned; it takes the room inside pnlSite that the two
  // rulers leave.
  ExScrollBox1->SetAlign(alClient);

  shpTop = new TShape(this);
  shpTop->SetName("shpTop");
  shpTop->SetParent(rlrHorizontal);
  shpTop->SetBounds(0, kRulerSize - 8, 1, 8);
  shpLeft = new TShape(this);
  shpLeft->SetName("shpLeft");
  shpLeft->SetParent(rlrVertical);
  shpLeft->SetBounds(kRulerSize - 8, 0, 8, 1);
  for (TShape* s : {shpTop, shpLeft}) {
    s->Pen()->SetColor(clRed);
    s->Brush()->SetColor(clRed);
  }
  // Builds the handler for one direction. The red markers lie on top of the rulers and get the
  // presses that hit them, so they need the same handler.
  auto press = [this](bool Horizontal) {
    return [this, Horizontal](TObject*, TMouseButton Button, TShiftState, int, int) {
      if (Button == mbLeft) AddGuide(Horizontal);
    };
  };
  rlrHorizontal->SetOnMouseDown(press(true));
  shpTop->SetOnMouseDown(press(true));
  rlrVertical->SetOnMouseDown(press(false));
  shpLeft->SetOnMouseDown(press(false));
}

void TfrmLayout::RulersFollowSite() {
  // The top ruler also spans the left ruler's width, so the scroll box's own Left is added: 20
  // plus a site at 15 gives 35. The left ruler starts level with the scroll box and needs no such
  // term.
  rlrHorizontal->SetRulerOffset(ExScrollBox1->Left() + DrawSite1->Left());
  rlrVertical->SetRulerOffset(DrawSite1->Top());
  rlrHorizontal->SetScale(ZoomScale());
  rlrVertical->SetScale(ZoomScale());
}

void TfrmLayout::MoveRulerMarkers(int X, int Y) {
  // Kept unclamped for the mouse panel of the status bar. The markers use a copy held within the
  // label, turned back to pixels and then, by way of the screen, into each ruler's own
  // coordinates.
  FMouse = Point(X, Y);
  TPoint p;
  DrawSite1->DeviceToLogical(Point(X, Y), p);
  p.X = std::clamp(p.X, 0, DrawSite1->LogWidth());
  p.Y = std::clamp(p.Y, 0, DrawSite1->LogHeight());
  TPoint d;
  DrawSite1->LogicalToDevice(p, d);
  const TPoint screen = DrawSite1->ClientToScreen(d);
  shpTop->SetLeft(rlrHorizontal->ScreenToClient(screen).X);
  shpLeft->SetTop(rlrVertical->ScreenToClient(screen).Y);
}

int TfrmLayout::GuideAt(int X, int Y) {
  if (!FDocument) return -1;
  TPoint p, origin, tolerance;
  DrawSite1->DeviceToLogical(Point(X, Y), p);
  // Two pixels are turned into logical units as the difference of two converted points, so that an
  // offset of the origin cancels out.
  DrawSite1->DeviceToLogical(Point(0, 0), origin);
  DrawSite1->DeviceToLogical(Point(2, 0), tolerance);
  return FDocument->Guide().HitTest(p.X, p.Y, tolerance.X - origin.X);
}

void TfrmLayout::AddGuide(bool Horizontal) {
  if (!FDocument) return;
  TGuide& guide = FDocument->Guide();
  const int slot = guide.FindFreeSlot();
  if (slot < 0) {
    AppMessageBoxText(Format("ガイドは%d本までです"_sj, {guide.Count()}), {bkOK}, 0, 0);
    return;
  }
  // The coordinate that isn't 0 tells a guide's direction. Starting at -1 fixes the direction and
  // occupies the slot while the line is still outside the label.
  guide.SetPosition(slot, Horizontal ? Point(0, -1) : Point(-1, 0));
  StartGuideDrag(slot);
}

void TfrmLayout::StartGuideDrag(int Index) {
  FDraggedGuide = Index;
  // The press may have landed on a ruler; with the capture, the moves and the release reach the
  // canvas handlers that carry the drag on.
  DrawSite1->SetMouseCapture(true);
  if (!FGuideHint) FGuideHint = new THintWindow(this);
  GhostList()->CancelGhosts();
  // The address of FDraggedGuide serves as the overlay's key, and EndGuideDrag removes it by the
  // same key. The line is read anew at each paint, so GuideDragMove only has to invalidate.
  DrawSite1->SetOverlay(&FDraggedGuide, [this](TCanvas* c) {
    if (FDraggedGuide < 0 || !FDocument) return;
    TPoint p, d;
    FDocument->Guide().GetPosition(FDraggedGuide, p);
    DrawSite1->LogicalToDevice(p, d);
    c->Pen().SetMode(pmCopy);
    c->Pen().SetStyle(psSolid);
    c->Pen().SetWidth(1);
    c->Pen().SetColor(kGuideColor);
    if (p.X != 0) {
      c->MoveTo(d.X, 0);
      c->LineTo(d.X, DrawSite1->Height());
    } else {
      c->MoveTo(0, d.Y);
      c->LineTo(DrawSite1->Width(), d.Y);
    }
  });
  DrawSite1->Invalidate();
}

// Needs a document and a drag in progress. The slot's stored position decides which mouse
// coordinate counts, and Shift gives the unrounded value.
TPoint TfrmLayout::GuidePositionFromMouse(TShiftState Shift, int X, int Y) {
  TPoint p;
  DrawSite1->DeviceToLogical(Point(X, Y), p);
  TPoint slot;
  FDocument->Guide().GetPosition(FDraggedGuide, slot);
  const bool fine = Shift.Contains(ssShift);
  return slot.X != 0 ? Point(RoundGuideValue(p.X, fine), 0) : Point(0, RoundGuideValue(p.Y, fine));
}

void TfrmLayout::GuideDragMove(TShiftState Shift, int X, int Y) {
  TPoint slot;
  FDocument->Guide().GetPosition(FDraggedGuide, slot);
  TPoint p = GuidePositionFromMouse(Shift, X, Y);
  // A guide at 0 would free its slot while it is still dragged.
  const bool vertical = slot.X != 0;
  // With coarse rounding a pointer at 4 already gives 0, so this case comes up before the label's
  // edge is crossed.
  if (vertical && p.X == 0) p.X = -1;
  if (!vertical && p.Y == 0) p.Y = -1;
  FDocument->Guide().SetPosition(FDraggedGuide, p);
  const TRect label = Rect(0, 0, DrawSite1->LogWidth(), DrawSite1->LogHeight());
  // Inside the label the hint gives the distance to both edges: 120 on a width of 500 shows 12.0mm
  // and 38.0mm. Outside, it announces that letting go deletes the guide.
  if (TGuide::GuideInRect(p, label))
    FGuideHintText = vertical ? Format("左から%s 右から%s"_sj, {FormatMM(p.X), FormatMM(label.Right - p.X)})
                              : Format("上から%s 下から%s"_sj, {FormatMM(p.Y), FormatMM(label.Bottom - p.Y)});
  else
    FGuideHintText = "ｶﾞｲﾄﾞ削除"_sj;
  if (FGuideHint && DrawSite1->HandleAllocated()) {
    TRect r = FGuideHint->CalcHintRect(300, FGuideHintText);
    const TPoint at = DrawSite1->ClientToScreen(Point(X, Y));
    OffsetRect(r, at.X - r.Width() / 2, at.Y - r.Height());
    FGuideHint->ActivateHint(r, FGuideHintText);
  }
  DrawSite1->Invalidate();
}

void TfrmLayout::GuideDragEnd(TShiftState Shift, int X, int Y) {
  TGuide& guide = FDocument->Guide();
  // Stores the final place without the shift to -1, so a guide dropped at 0 gives its slot back.
  // RemoveOutside then takes guides left beyond the label, and visibility follows Enabled as it
  // stands afterwards.
  guide.SetPosition(FDraggedGuide, GuidePositionFromMouse(Shift, X, Y));
  guide.SetEnabled(true);
  guide.RemoveOutside(Rect(0, 0, DrawSite1->LogWidth(), DrawSite1->LogHeight()));
  guide.SetVisible(guide.Enabled());
  EndGuideDrag();
}

void TfrmLayout::EndGuideDrag() {
  if (FDraggedGuide >= 0 && FDocument) {
    // An interrupted drag of a new guide must not keep it outside the label.
    TGuide& guide = FDocument->Guide();
    guide.RemoveOutside(Rect(0, 0, DrawSite1->LogWidth(), DrawSite1->LogHeight()));
    guide.SetVisible(guide.Enabled());
  }
  // Reset before the capture is released, so that a mouse handler running meanwhile no longer sees
  // a drag. Without a drag the whole method does no harm, and the destructor relies on that.
  FDraggedGuide = -1;
  FGuideHintText.clear();
  if (DrawSite1) {
    DrawSite1->RemoveOverlay(&FDraggedGuide);
    if (DrawSite1->MouseCapture()) DrawSite1->SetMouseCapture(false);
    DrawSite1->Invalidate();
  }
  delete FGuideHint;
  FGuideHint = nullptr;
}

// --- the status bar ----------------------------------------------------------------

TStatusBar* TfrmLayout::StatusBarOf() const { return dynamic_cast<TStatusBar*>(MainComponent("StatusBar")); }

void TfrmLayout::SetupStatusBar() {
  TStatusBar* bar = StatusBarOf();
  if (!bar) return;
  bar->ClearPanels();
  auto* owner = dynamic_cast<TControl*>(Owner());
  TCanvas* canvas = nullptr;
  if (auto* form = dynamic_cast<TCustomForm*>(owner)) canvas = form->Canvas();
  // Each panel is made wide enough for its longest expected text, plus 8 pixels. Without a form's
  // canvas to measure on, 7 pixels per byte are assumed, so "999%" gets 36.
  for (const AnsiString& sample :
       {"マウス-(999.9mm,999.9mm)"_sj, "位置-(999.9mm,999.9mm),サイズ-(999.9mm,999.9mm)"_sj, "固定しない"_sj,
        "印刷しない"_sj, AnsiString("999%")}) {
    TStatusPanel* panel = bar->AddPanel();
    panel->SetWidth((canvas ? canvas->TextWidth(sample) : static_cast<int>(sample.size()) * 7) + 8);
  }
  bar->AddPanel();
}

AnsiString TfrmLayout::StatusText(int Panel) {
  TDOList selected;
  SelectedObjects(selected);
  TDrawObject* first = selected.Count() > 0 ? selected.Items(0) : nullptr;
  auto* label = dynamic_cast<TLabelObject*>(first);
  switch (Panel) {
    case 0: {
      TPoint p;
      DrawSite1->DeviceToLogical(FMouse, p);
      return Format("ﾏｳｽ(%s,%s)"_sj, {FormatMM(p.X), FormatMM(p.Y)});
    }
    case 1:
      // The first selected object that has a rectangle is shown, which need not be the first one
      // selected.
      for (TDrawObject* o : selected) {
        IPtr<IDORect> rect;
        if (!QueryObjectInterface(o, rect)) continue;
        TRect r;
        rect->GetRect(r);
        return Format("位置(%s,%s),ｻｲｽﾞ(%s,%s)"_sj,
                      {FormatMM(r.Left), FormatMM(r.Top), FormatMM(r.Width()), FormatMM(r.Height())});
      }
      return "";
    case 2: return label && !label->Movable() ? "固定"_sj : AnsiString();
    case 3: return label && label->DontPrint() ? "印刷しない"_sj : AnsiString();
    case 4: return Format("%d%%", {ZoomScale()});
    default: return FDocument ? FDocument->SheetName() : AnsiString();
  }
}

void TfrmLayout::UpdateStatusBar(bool NoMouse) {
  TStatusBar* bar = StatusBarOf();
  if (!bar || bar->PanelCount() < 6) return;
  // Runs at idle time, so a panel is written only when its text differs. NoMouse leaves panel 0 as
  // it is.
  for (int i = NoMouse ? 1 : 0; i < 6; ++i) {
    const AnsiString text = StatusText(i);
    if (bar->Panels(i)->Text() != text) bar->Panels(i)->SetText(text);
  }
}
