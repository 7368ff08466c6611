/*
 * Shows one object on a draw site inside nested panels and a scroll box. SetObject hands the
 * object to the site and watches for its destruction; UpdatePreview then does the layout, from the
 * object's bounds to the site's size, scale and place in the box. Ticking the check box and
 * resizing the scroll box run the same layout again, so there is one path for every change of
 * view.
 */
#include "dialogs/frame/object_preview.h"

#include <algorithm>

#include "base/controls/panels.h"
#include "base/controls/ruler.h"
#include "base/interface_base.h"
#include "dialogs/frame/dialog_build.h"
#include "layout/site/draw_site.h"
#include "layout/site/lo_interfaces.h"
#include "platform/vcl/std_controls.h"

using vn::dialogs::Place;

namespace {
constexpr TColor kPreviewColor = TColor(0xE6E6E6);

void SetOffsets(TAlignOffset& Offset, int L, int T, int R, int B) {
  Offset.SetLeft(L);
  Offset.SetTop(T);
  Offset.SetRight(R);
  Offset.SetBottom(B);
}
}  // namespace

VN_PUBLISHED(TframeObjectPreview) {}

TframeObjectPreview::TframeObjectPreview(TComponent* Owner) : TCustomPanel(Owner) {
  SetName("frameObjectPreview");
  SetBevelOuter(bvNone);
  SetCaption(AnsiString());
  SetBounds(0, 0, 240, 240);

  spnlPreview = Place<TShadowPanel>(this, this, "spnlPreview", 0, 0, 240, 240);
  spnlPreview->SetColor(kPreviewColor);
  SetOffsets(spnlPreview->AlignOffset(), 8, 32, 8, 8);
  spnlPreview->SetAlign(alClient);

  // Its parent is the shadow panel but its owner is this frame, as for the panels below.
  chkShowTrueSize =
      Place<TCheckBox>(spnlPreview, this, "chkShowTrueSize", 8, 8, 220, 20, "実際の大きさで表示する(&Y)"_sj);
  chkShowTrueSize->SetOnClick([this](TObject*) { UpdatePreview(); });

  pnlxPreview = Place<TPanelEx>(spnlPreview, this, "pnlxPreview", 8, 32, 224, 200);
  pnlxPreview->SetBevelOuter(bvNone);
  pnlxPreview->SetBorderWidth(1);
  pnlxPreview->BorderBrush().SetColor(clGray);
  pnlxPreview->SetColor(kPreviewColor);
  SetOffsets(pnlxPreview->AlignOffset(), 1, 1, 1, 1);
  pnlxPreview->SetAlign(alClient);

  scrBoxPreview = Place<TExScrollBox>(pnlxPreview, this, "scrBoxPreview", 1, 1, 222, 198);
  scrBoxPreview->SetColor(kPreviewColor);
  scrBoxPreview->SetEdge(4);
  scrBoxPreview->SetAlign(alClient);
  // The frame is laid out after the dialog loads its copy.
  scrBoxPreview->SetOnResize([this](TObject*) { UpdatePreview(); });

  dsPreview = new TDrawSite(this);
  dsPreview->SetName("dsPreview");
  dsPreview->SetBorder(false);
  dsPreview->Scaler()->SetUnitDPI(240);
  dsPreview->SetLogSize(300, 300);
  dsPreview->SetColor(kPreviewColor);
  dsPreview->SetDoubleBuffered(true);
  // The user may look at the copy but not select or drag it.
  dsPreview->SetEnabled(false);
  // The scroll box gets the site as its base control only after the site has become its child.
  dsPreview->SetParent(scrBoxPreview);
  scrBoxPreview->SetBaseControl(dsPreview);
}

TframeObjectPreview::~TframeObjectPreview() = default;

// The object may be freed from outside while it is shown; dropping the pointer here keeps
// UpdatePreview from touching freed memory.
void TframeObjectPreview::Notification(TComponent* Component, TOperation Operation) {
  TCustomPanel::Notification(Component, Operation);
  if (Operation == opRemove && Component == FObject) FObject = nullptr;
}

void TframeObjectPreview::SetObject(TDrawObject* Obj) {
  // The notification of the former object is cancelled before the pointer changes. A null Obj just
  // leaves the frame without an object.
  if (FObject) FObject->RemoveFreeNotification(this);
  FObject = Obj;
  if (Obj) {
    Obj->FreeNotification(this);
    // An object the site already owns is not inserted a second time.
    if (Obj->Owner() != dsPreview) dsPreview->InsertComponent(Obj);
    dsPreview->AddObject(Obj);
  }
  UpdatePreview();
}

void TframeObjectPreview::UpdatePreview() {
  IPtr<IDOEncloseBounds> enclose;
  // Bounds of (50, 30) to (250, 130) move by (-50, -30) and give a site of 200 × 100. Without an
  // object or this interface the site keeps its last logical size.
  if (FObject && QueryObjectInterface(FObject, enclose)) {
    TRect b;
    enclose->GetBoundsRect(b);
    enclose->MoveBy(-b.Left, -b.Top);
    dsPreview->SetLogSize(b.Right - b.Left, b.Bottom - b.Top);
  }
  TRect area = scrBoxPreview->ClientRect();
  const int inset = scrBoxPreview->Edge() + 2;
  InflateRect(area, -inset, -inset);
  TControlScrollBar* h = scrBoxPreview->HorzScrollBar();
  TControlScrollBar* v = scrBoxPreview->VertScrollBar();
  const bool trueSize = chkShowTrueSize->Checked();
  // The floor of 1 keeps the scale positive when the area is too small to fit anything, as before
  // the first layout.
  const int scale = trueSize ? 100 : std::max(1, dsPreview->GetFitScale(dsPreview->Canvas(), area, true, true));
  // Scrolling back to the start comes first, because child positions in a scroll box count from
  // the scrolled origin.
  h->SetPosition(0);
  v->SetPosition(0);
  dsPreview->Scaler()->SetScale(scale);
  dsPreview->UpdateLayout();
  // Read after UpdateLayout, so that the size belongs to the new scale.
  const int w = dsPreview->Width(), ht = dsPreview->Height();
  int left = (area.Left + area.Right - w) / 2, top = (area.Top + area.Bottom - ht) / 2;
  // A site wider than the area would centre to a negative offset: area 10 to 210 and width 300
  // give -40, which the scroll bars could not reach. It is held at 10 instead.
  if (trueSize) {
    left = std::max<int>(area.Left, left);
    top = std::max<int>(area.Top, top);
  }
  dsPreview->SetBounds(left, top, w, ht);
  h->SetVisible(trueSize);
  v->SetVisible(trueSize);
  scrBoxPreview->UpdateScrollBars();
  InvalidatePreview();
}

void TframeObjectPreview::InvalidatePreview() { dsPreview->Invalidate(); }
