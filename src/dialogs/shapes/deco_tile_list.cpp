/*
 * Builds a scrolling list of picture tiles by giving a panel list one reference panel to clone.
 * The create handler wires the clicks of a clone, the setup handler gives it an index, a picture
 * and a highlight. The panel's Tag links the two: setup writes the index there and the clicks
 * report it.
 */
#include "dialogs/shapes/deco_tile_list.h"

#include "base/controls/bitmap_scroll_bar.h"
#include "base/controls/panels.h"
#include "dialogs/frame/dialog_build.h"
#include "platform/vcl/ext_controls.h"

using vn::dialogs::Place;

TDecoTileList::TDecoTileList(TWinControl* Parent, TComponent* Owner, TImagePack* Pack, TWinControl* Bar, int L,
                             int T) {
  // One pixel of border on both sides of the 320 pixel list and 18 pixels for the bar beside it.
  auto* frame = Place<TShape>(Parent, Owner, "shpFrame", L - 1, T - 1, 320 + 18 + 2, 200 + 2);
  frame->Brush()->SetStyle(bsClear);
  PanelList1 = Place<TPanelList>(Parent, Owner, "PanelList1", L, T, 320, 200);
  PanelList1->SetPanelWidth(320);
  PanelList1->SetPanelHeight(50);
  FReference = new TPanelEx(Owner);
  FReference->SetBounds(0, 0, 320, 50);
  auto* tile = new TFillImage(Owner);
  tile->SetParent(FReference);
  tile->SetBounds(4, 4, 312, 42);
  tile->SetFitHorizontal(true);
  tile->SetImagePack(Pack);
  PanelList1->OnCreatePanel = [this](TObject*, TControl* Clone) {
    auto* panel = static_cast<TPanelEx*>(Clone);
    auto pick = [this, panel](TObject*) {
      // The Tag is read at click time, not captured, because setup may give this panel another
      // index later.
      if (OnPick) OnPick(panel->Tag());
    };
    panel->SetOnClick(pick);
    if (panel->ControlCount() > 0) {
      // The image covers most of the panel and takes the mouse there, so it needs the same
      // handler.
      panel->Controls(0)->SetOnClick(pick);
      panel->Controls(0)->SetOnDblClick([this, panel](TObject*) {
        if (OnPick) OnPick(panel->Tag());
        if (OnChoose) OnChoose();
      });
    }
  };
  PanelList1->OnSetupPanel = [](TObject*, TControl* Clone, int Index, bool Selected, bool& Ignore) {
    auto* panel = static_cast<TPanelEx*>(Clone);
    panel->SetTag(Index);
    panel->Brush().SetColor(Selected ? clHighlight : clBtnFace);
    if (panel->ControlCount() > 0)
      if (auto* fill = dynamic_cast<TFillImage*>(panel->Controls(0))) fill->SetImageIndex(Index);
    Ignore = true;
    panel->Invalidate();
  };
  PanelList1->SetScrollBar(Bar);
  PanelList1->SetReferencePanel(FReference);
}

TDecoTileList::~TDecoTileList() = default;

void TDecoTileList::SetCount(int Value) { PanelList1->SetCount(Value); }
int TDecoTileList::Selected() const { return PanelList1->SelectedIndex(); }
void TDecoTileList::Select(int Index) { PanelList1->SetSelectedIndex(Index); }
