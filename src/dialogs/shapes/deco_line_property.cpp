/*
 * Lets the user pick a tile for a decorative line and set its width and end points. The
 * constructor looks up the tile folder, opens it as an image pack and gives the tile list its
 * count. LoadFrom fills the controls from a line and SaveTo writes them back, replacing the image
 * only for a new line or after a pick. The tile last saved is preselected the next time. The
 * editor at the end keeps the form from showing when there are no tiles.
 */
#include "dialogs/shapes/deco_line_property.h"

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/dialogs_init.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/frame/editor_protocol.h"
#include "dialogs/shapes/deco_tile_list.h"
#include "graphics/image_packs.h"
#include "layout/objects/deco_line.h"
#include "platform/vcl/containers.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/range_controls.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

// The tile confirmed last, for the next new line of the run.
int gTile = 0;

}  // namespace

VN_PUBLISHED(TfrmDecoLineProperty) {}

TfrmDecoLineProperty::TfrmDecoLineProperty(TComponent* Owner)
    : TForm(Owner), FPack(std::make_unique<TFolderImagePack>()) {
  SetName("frmDecoLineProperty");
  SetCaption("飾り罫線の選択"_sj);
  SetBorderStyle(bsDialog);
  SetHelpContext(5010);
  SetKeyPreview(true);
  SetShowHint(true);
  constexpr int page = 356;
  SetClientSize(8 + page + 8 + 92 + 8, 8 + 28 + 226 + 8);
  TabbedPanel1 = Place<TTabbedPanel>(this, this, "TabbedPanel1", 8, 8, page, 28);
  TStringList tabs;
  tabs.Add("パターン"_sj);
  tabs.Add("位置"_sj);
  TabbedPanel1->SetTabs(tabs);
  Notebook1 = Place<TNotebook>(this, this, "Notebook1", 8, 36, page, 226);
  TStringList pages;
  pages.Add("Pattern");
  pages.Add("Position");
  Notebook1->SetPages(&pages);
  TabbedPanel1->OnChange = [this](TObject*) { Notebook1->SetPageIndex(TabbedPanel1->TabIndex()); };

  TWinControl* tiles = Notebook1->Page(0);
  ScrollBar1 = Place<TScrollBar>(tiles, this, "ScrollBar1", 8 + 320, 8, 18, 200);
  ScrollBar1->SetKind(sbVertical);
  ScrollBar1->SetBounds(8 + 320, 8, 18, 200);  // the kind turned the bar
  ScrollBar1->SetLargeChange(4);
  // The list works on a plain pointer to the pack. FPack is declared before Tiles in the class, so
  // the list is destroyed first and the pointer stays good; keep that order.
  Tiles = std::make_unique<TDecoTileList>(tiles, this, FPack.get(), ScrollBar1, 8, 8);
  PanelList1 = Tiles->PanelList1;
  Tiles->OnPick = [this](int Index) { PickTile(Index); };
  // btnOk is assigned further down; the lambda captures the form and reads the member only when a
  // tile is chosen.
  Tiles->OnChoose = [this] { btnOk->Click(); };

  TWinControl* pos = Notebook1->Page(1);
  TLabel* widthLabel = PlaceLabel(pos, "lblLineWidth", 12, 12, "線の太さ(&F)"_sj);
  esLineWidth = vn::dialogs::PlaceMmEdit(pos, this, "esLineWidth", 102, 8, 1, 200, 10);
  widthLabel->SetFocusControl(esLineWidth);
  PlaceLabel(pos, "lblLineWidthUnit", 178, 12, "mm");
  Position.Build(pos, this, 12, 40);

  const vn::dialogs::TDialogButtons b = vn::dialogs::PlaceOkCancel(this, 8 + page + 8, 36);
  btnOk = b.Ok;
  btnOk->SetName("btnOk");
  btnCancel = b.Cancel;
  InitializeForm(this);

  TAppFrame* app = AppFrame();
  // Without an application frame or a folder the name is empty, the pack gets no file mask, and
  // FolderFound tells the editor not to show the form.
  const AnsiString folder = app ? app->LocateContentFile("DecoLine", "飾り罫線データ"_sj) : AnsiString();
  FFolderFound = !folder.empty();
  if (FFolderFound) {
    FPack->Transparent = true;
    FPack->TransparentColor = TColor(0xF0F0F0);
    FPack->SetFileMask(IncludeTrailingPathDelimiter(folder) + "*.*");
  }
  // Must follow SetFileMask, since the count comes from the pack.
  Tiles->SetCount(TileCount());
}

// Defined here, where the classes behind the unique_ptr members are complete; the header only
// declares them.
TfrmDecoLineProperty::~TfrmDecoLineProperty() = default;

int TfrmDecoLineProperty::TileCount() const { return FPack->GetCount(); }

void TfrmDecoLineProperty::PickTile(int Index) {
  if (Index < 0 || Index >= TileCount()) return;
  // Marks a real choice by the user, which allows SaveTo to replace the image of an existing line.
  // LoadFrom calls Select directly, so its preselection does not count as a pick.
  FPicked = true;
  Tiles->Select(Index);
}

void TfrmDecoLineProperty::LoadFrom(TDrawObject* Obj) {
  auto* line = dynamic_cast<TLODecoLine*>(Obj);
  if (!line) return;
  FNew = !Obj->Parent();
  FPicked = false;
  // With gTile at 7 and five tiles, tile 4 is selected. With no tiles the inner max holds the
  // upper bound at 0, because std::clamp needs it not to be below the lower one.
  Tiles->Select(std::clamp(gTile, 0, std::max(0, TileCount() - 1)));
  FWidth.Show(esLineWidth, line->LineWidth());
  Position.Load(*line);
  // A new line gets its measures from the tile in SaveTo, so width and end points are open only
  // for an existing one.
  esLineWidth->SetEnabled(!FNew);
  Position.SetPointsEnabled(!FNew);
}

void TfrmDecoLineProperty::SaveTo(TDrawObject* Obj) {
  auto* line = dynamic_cast<TLODecoLine*>(Obj);
  if (!line) return;
  // Read before SetImage, to tell at the end whether the image size has changed.
  const int oldW = line->Image().Width(), oldH = line->Image().Height();
  // An existing line keeps its tile unless the user picked one here.
  const int tile = Tiles->Selected();
  if ((FNew || FPicked) && tile >= 0 && tile < TileCount()) {
    TPictureEx picture;
    FPack->GetImageSafe(&picture, tile);
    line->SetImage(&picture);
    gTile = tile;
  }
  line->SetLineWidth(FWidth.Take(esLineWidth));
  Position.Save(*line);
  if (FNew) FitDecoLineToImage(line);
  const int w = line->Image().Width(), h = line->Image().Height();
  // An image of another size sets the width from its height, over the value taken from the edit: a
  // height of 90 gives 90 * 254 / 180 = 127. A tile of the same size leaves the entered width
  // alone.
  if (w != oldW || h != oldH) line->SetLineWidth(MulDiv(h, 254, 180));
}

namespace {

class TDODecoLineEditor : public TDOPropertyEditor<TLODecoLine, TfrmDecoLineProperty> {
 protected:
  TEditorProtocol Protocol() override {
    TEditorProtocol p;
    // No tiles to choose from: nothing to insert and nothing shown.
    p.CanShow = [](TCustomForm* F) {
      auto* d = static_cast<TfrmDecoLineProperty*>(F);
      // Both answers are settled in the form's constructor, so the form must be built before this
      // is asked.
      return d->FolderFound() && d->TileCount() > 0;
    };
    return p;
  }
};

}  // namespace

void RegisterDecoLineEditor() { RegisterPropertyEditor<TDODecoLineEditor>(); }
