#pragma once
// The decorative line dialog: the tile from the shipped tiles, the width
// and the end points; also the chooser of a new decorative line.
#include <memory>

#include "dialogs/shapes/shape_edits.h"
#include "platform/vcl/forms.h"

class TNotebook;
class TTabbedPanel;
class TPanelList;
class TDecoTileList;
class TScrollBar;
class TFolderImagePack;
class TDrawObject;
class TBitBtn;

class TfrmDecoLineProperty : public TForm {
  VN_CLASS(TfrmDecoLineProperty, TForm)
 public:
  explicit TfrmDecoLineProperty(TComponent* Owner);
  ~TfrmDecoLineProperty() override;
  void LoadFrom(TDrawObject* Obj);
  void SaveTo(TDrawObject* Obj);
  bool FolderFound() const { return FFolderFound; }
  int TileCount() const;
  // The user picks tile Index (a click on its panel).
  void PickTile(int Index);

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TPanelList* PanelList1;
  TScrollBar* ScrollBar1;
  TExSpinEdit* esLineWidth;
  vn::dialogs::TLinePositionRows Position;
  TBitBtn* btnOk;
  TButton* btnCancel;

 private:
  std::unique_ptr<TFolderImagePack> FPack;
  std::unique_ptr<TDecoTileList> Tiles;
  bool FFolderFound = false, FNew = false, FPicked = false;
  vn::dialogs::TKeptValue FWidth;
};

void RegisterDecoLineEditor();
