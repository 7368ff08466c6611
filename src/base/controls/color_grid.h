#pragma once
// The colour chooser: a grid of swatches with an optional button row for
// "その他の色" (any colour through the colour dialog) and "透過" (no colour).
#include <functional>
#include <optional>

#include "base/controls/control_base.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/rtl/string_list.h"

using TOnChangeEvent = std::function<void(TObject* Sender, TColor Color, bool Trans)>;

class TColGrid : public TOriginalControl {
  VN_CLASS(TColGrid, TOriginalControl)
 public:
  explicit TColGrid(TComponent* Owner = nullptr);
  ~TColGrid() override;
  int ColCount() const { return FColCount; }
  void SetColCount(int Value);
  int RowCount() const { return FRowCount; }
  void SetRowCount(int Value);
  TStringList& ColorList() const { return *FColorList; }
  void SetColorList(const TStrings& Value) { FColorList->Assign(Value); }
  TStringList& HintList() const { return *FHintList; }
  bool UseOtherColor() const { return FUseOtherColor; }
  void SetUseOtherColor(bool Value);
  bool UseTransparent() const { return FUseTransparent; }
  void SetUseTransparent(bool Value);
  TColor DefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(TColor Value);
  bool Transparent() const { return FDefaultColor == clNone; }
  void SetTransparent(bool Value);
  int ButtonFrameWidth() const { return FButtonFrameWidth; }
  void SetButtonFrameWidth(int Value);
  TOnChangeEvent OnChangeColor;
  // Asks for a colour (the custom colours as text in and out); false when
  // the user cancels. The system colour dialog unless a test sets another.
  std::function<bool(TColor& Color, AnsiString& CustomColors)> ColorDialog;

  void LayoutCells();
  const std::vector<TRect>& Cells() const { return FCells; }
  int OtherIndex() const { return FUseTransparent ? int(FCells.size()) - 2 : int(FCells.size()) - 1; }
  int TransparentIndex() const { return int(FCells.size()) - 1; }
  int CellAt(int X, int Y) const;
  bool IsSelected(int Index) const;
  // The colour of a swatch; none for a missing or unreadable entry.
  std::optional<TColor> CellColor(int Index) const;
  int PressedIndex() const { return FPressed; }
  int HotIndex() const { return FHot; }
  // The hint of the cell at a point, empty when it has none.
  AnsiString HintAt(int X, int Y) const;

  void Loaded() override;
  void Click() override;
  void CMMouseLeave() override;

 protected:
  void Paint() override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  bool IsColorCell(int Index) const { return Index >= 0 && Index < FColCount * FRowCount; }
  void DrawCell(TCanvas& Canvas, int Index, bool Down, bool Hot);
  void SetPair(int Pressed, int Hot);
  bool RunColorDialog(TColor& Color, AnsiString& Custom);

  int FColCount = 8, FRowCount = 2, FButtonFrameWidth = 2;
  std::unique_ptr<TStringList> FColorList, FHintList;
  bool FUseOtherColor = false, FUseTransparent = false;
  TColor FDefaultColor = clBlack;
  std::vector<TRect> FCells;
  int FPressed = -1, FHot = -1;
};

// The borderless colour popup that the layout window and the fill and
// gradation dialogs drop down under a colour button: 40 colours and
// "その他の色". The caller places it, sets its handlers and shows it.
class TfrmColorGrid : public TForm {
  VN_CLASS(TfrmColorGrid, TForm)
 public:
  explicit TfrmColorGrid(TComponent* Owner = nullptr);
  TPanel* pnlBase;
  TColGrid* ColGrid;
  // The last value given to SetUseTransparent (which button opened the popup).
  int Mode = 0;
  // A colour was chosen (Sender: the form).
  TNotifyEvent OnColorSelected;
  // The popup lost the activation or Escape was pressed (Sender: the form).
  TNotifyEvent OnPopupClosed;

  void SetColor(TColor Value) { ColGrid->SetDefaultColor(Value); }
  TColor GetColor() const { return ColGrid->DefaultColor(); }
  void SetTransparent(bool Value) { ColGrid->SetTransparent(Value); }
  bool GetTransparent() const { return ColGrid->Transparent(); }
  void SetUseTransparent(int Value);
  void SelectColor(TColor Color, bool Transparent);
  void Deactivate() override;

 private:
  void Closed();
};
