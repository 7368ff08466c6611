/*
 * Lays out, paints and tracks a grid of colour swatches, and wraps it in a popup form. One cell
 * index ties everything together: LayoutCells builds the rectangles, and the same index serves hit
 * testing, drawing, the colour list and the hint list. The current choice is a single colour, with
 * clNone meaning transparent. Mouse handlers feed the pressed and hot cells to SetPair, and Click
 * accepts a cell only while it is still the pressed one. A choice then travels through
 * OnChangeColor to the form, which reports it and hides.
 */
#include "base/controls/color_grid.h"

#include <QColorDialog>

#include "base/app_frame.h"
#include "platform/classes/ident_maps.h"
#include "platform/rtl/str_utils.h"

VN_PUBLISHED(TColGrid) {
  using T = TColGrid;
  p.Integer("ColCount", &T::ColCount, &T::SetColCount);
  p.Integer("RowCount", &T::RowCount, &T::SetRowCount);
  p.Strings("ColorList", &T::ColorList);
  p.Strings("HintList", &T::HintList);
  p.Bool("UseOtherColor", &T::UseOtherColor, &T::SetUseOtherColor);
  p.Bool("UseTransparent", &T::UseTransparent, &T::SetUseTransparent);
  p.Integer("DefaultColor", &T::DefaultColor, &T::SetDefaultColor).Idents(vn::ColorIdents());
  // Shares the field FDefaultColor with the property above, so the one set last wins. Setting it
  // to false after a real colour changes nothing.
  p.Bool("Transparent", &T::Transparent, &T::SetTransparent);
  p.Integer("ButtonFrameWidth", &T::ButtonFrameWidth, &T::SetButtonFrameWidth);
}

TColGrid::TColGrid(TComponent* Owner)
    : TOriginalControl(Owner),
      FColorList(std::make_unique<TStringList>()),
      FHintList(std::make_unique<TStringList>()) {
  // Sixteen names fill the default grid of 8 columns by 2 rows, in cell order.
  for (const char* name : {"clBlack", "clRed", "clYellow", "clLime", "clAqua", "clBlue", "clFuchsia", "clWhite",
                           "clGray", "clMaroon", "clOlive", "clGreen", "clTeal", "clNavy", "clPurple", "clSilver"})
    FColorList->Add(name);
  // Attached after the names are added, so filling the list does not call Invalidate during
  // construction. The hint list needs no handler, as HintAt reads it on demand.
  FColorList->SetOnChange([this](TObject*) { Invalidate(); });
  LayoutCells();
}

// The handler captures this, so it is removed before the members are torn down.
TColGrid::~TColGrid() { FColorList->SetOnChange(nullptr); }

void TColGrid::SetColCount(int Value) {
  FColCount = Value;
  LayoutCells();
}
void TColGrid::SetRowCount(int Value) {
  FRowCount = Value;
  LayoutCells();
}
void TColGrid::SetUseOtherColor(bool Value) {
  FUseOtherColor = Value;
  LayoutCells();
}
void TColGrid::SetUseTransparent(bool Value) {
  if (Value == FUseTransparent) return;
  FUseTransparent = Value;
  LayoutCells();
}

void TColGrid::SetDefaultColor(TColor Value) {
  if (Value == FDefaultColor) return;
  FDefaultColor = Value;
  Invalidate();
}

void TColGrid::SetTransparent(bool Value) {
  if (Value == Transparent()) return;
  // No earlier colour is remembered while clNone is stored, so switching transparency off falls
  // back to black.
  FDefaultColor = Value ? clNone : clBlack;
  Invalidate();
}

void TColGrid::SetButtonFrameWidth(int Value) {
  if (Value == FButtonFrameWidth) return;
  FButtonFrameWidth = Value;
  Invalidate();
}

void TColGrid::Loaded() {
  TOriginalControl::Loaded();
  LayoutCells();
}

// The cells are stored in client pixels, so a new size makes them stale.
void TColGrid::Resize() {
  TOriginalControl::Resize();
  LayoutCells();
}

// Rebuilds the cells in a fixed order: swatches row by row, then the other-colour button, then the
// transparent button. OtherIndex and TransparentIndex count back from the end and rely on this
// order.
void TColGrid::LayoutCells() {
  FCells.clear();
  const int W = ClientWidth(), H = ClientHeight();
  const int rows = FRowCount + ((FUseOtherColor || FUseTransparent) ? 1 : 0);
  // A grid without rows or columns has no cells (nothing to divide by).
  if (rows < 1 || FRowCount < 1 || FColCount < 1) return;
  int h = H / rows, top = 0;
  for (int r = 0; r < FRowCount; ++r) {
    // Spreads the division remainder over the last rows. With a height of 105 and 6 rows, h is 17
    // and the remainder 3, so from row 3 on h is 18: the five swatch rows end at 87 and the button
    // row takes 87 to 105.
    if (H % rows == rows - r) ++h;
    int w = W / FColCount, left = 0;
    for (int c = 0; c < FColCount; ++c) {
      // The same for columns: a width of 157 over 8 gives three columns of 19 and five of 20,
      // which add up to 157.
      if (W % FColCount == FColCount - c) ++w;
      FCells.push_back({left, top, left + w, top + h});
      left += w;
    }
    top += h;
  }
  // When both buttons are on they share one row at 70 percent, so a width of 157 splits at 109. A
  // single button takes the full width.
  if (FUseOtherColor) FCells.push_back({0, top, FUseTransparent ? W * 7 / 10 : W, top + h});
  if (FUseTransparent) FCells.push_back({FUseOtherColor ? W * 7 / 10 : 0, top, W, top + h});
}

int TColGrid::CellAt(int X, int Y) const {
  for (int i = 0; i < int(FCells.size()); ++i)
    if (PtInRect(FCells[std::size_t(i)], TPoint{X, Y})) return i;
  return -1;
}

std::optional<TColor> TColGrid::CellColor(int Index) const {
  // The grid may have more cells than the list has entries; such cells have no colour instead of
  // reading past the end.
  if (!IsColorCell(Index) || Index >= FColorList->Count()) return std::nullopt;
  try {
    return StringToColor(Trim((*FColorList)[Index]));
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

bool TColGrid::IsSelected(int Index) const {
  // Must come first: with no cells TransparentIndex() is -1 too and would match.
  if (Index < 0) return false;
  if (FUseTransparent && Index == TransparentIndex()) return FDefaultColor == clNone;
  if (FUseOtherColor && Index == OtherIndex()) {
    if (FDefaultColor == clNone) return false;
    // The other-colour button counts as selected only if no swatch has the current colour. A
    // swatch without a colour compares unequal, so it never blocks this.
    for (int i = 0; i < FColCount * FRowCount; ++i)
      if (CellColor(i) == FDefaultColor) return false;
    return true;
  }
  return CellColor(Index) == FDefaultColor;
}

AnsiString TColGrid::HintAt(int X, int Y) const {
  const int i = CellAt(X, Y);
  return i >= 0 && i < FHintList->Count() ? (*FHintList)[i] : AnsiString();
}

void TColGrid::DrawCell(TCanvas& c, int Index, bool Down, bool Hot) {
  // Lets SetPair pass -1, or an old index that a new layout no longer has.
  if (Index < 0 || Index >= int(FCells.size())) return;
  TRect r = FCells[std::size_t(Index)];
  c.Brush().SetStyle(bsSolid);
  // A cell that is down but not under the mouse gets the lighter fill, which sets it apart from
  // the one being pressed.
  c.Brush().SetColor(Down && !Hot ? TColor(0xE0E0E0) : clBtnFace);
  c.FillRect(r);
  TRect edge = r;
  if (Down)
    DrawEdge(c.Handle(), edge, BDR_SUNKENOUTER, BF_RECT);
  else if (Hot)
    DrawEdge(c.Handle(), edge, BDR_RAISEDINNER, BF_RECT);
  c.Pen().SetStyle(psSolid);
  c.Pen().SetWidth(1);
  c.Pen().SetColor(clGray);
  if (IsColorCell(Index)) {
    const std::optional<TColor> color = CellColor(Index);
    const int f = FButtonFrameWidth;
    if (color) {
      c.Brush().SetColor(*color);
    } else {
      c.Brush().SetStyle(bsClear);  // a missing colour shows an empty frame
    }
    c.Rectangle(r.Left + f, r.Top + f, r.Right - f, r.Bottom - f);
    c.Brush().SetStyle(bsSolid);
    return;
  }
  const bool other = FUseOtherColor && Index == OtherIndex();
  c.Rectangle(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
  if (other && IsSelected(Index)) {
    // Shows the chosen colour as a square at the left of the button, with sides of the cell height
    // less 8: 10 pixels in a row of 18.
    c.Brush().SetColor(FDefaultColor);
    c.Rectangle(r.Left + 4, r.Top + 4, r.Left + r.Height() - 4, r.Bottom - 4);
  }
  c.Brush().SetStyle(bsClear);
  // Keeps a copy of the canvas font, because the same canvas draws the next cells after the size
  // is changed for this text.
  TFont font;
  font.Assign(&c.Font());
  c.Font().SetSize(9);
  const AnsiString text = other ? "その他の色"_sj : "透過"_sj;
  const TSize size = c.TextExtent(text);
  c.TextRect(r, r.Left + (r.Width() - size.cx) / 2, r.Top + (r.Height() - size.cy) / 2, text);
  c.Font().Assign(&font);
  c.Brush().SetStyle(bsSolid);
}

// Draws the resting look, with selected cells down and none hot. The pressed and hot looks come
// from SetPair.
void TColGrid::Paint() {
  TCanvas& c = *Canvas();
  c.Brush().Assign(&Brush());
  c.FillRect(ClientRect());
  for (int i = 0; i < int(FCells.size()); ++i) DrawCell(c, i, IsSelected(i), false);
}

// Redraws just the cells whose state may have changed, straight on a device context. The early
// return keeps mouse moves inside one cell from drawing again.
void TColGrid::SetPair(int Pressed, int Hot) {
  if (Pressed == FPressed && Hot == FHot) return;
  const int oldPressed = FPressed, oldHot = FHot;
  FPressed = Pressed;
  FHot = Hot;
  auto dc = GetDeviceContext();
  if (!dc) {
    Invalidate();
    return;
  }
  TOwnedDCCanvas c(std::move(dc));
  // The old cells go back to their resting look first, so that a cell which is also in the new
  // pair ends with its new look.
  for (int i : {oldPressed, oldHot}) DrawCell(c, i, IsSelected(i), false);
  if (FPressed == FHot) {
    DrawCell(c, FPressed, true, true);
  } else {
    DrawCell(c, FPressed, true, false);
    DrawCell(c, FHot, IsSelected(FHot), true);
  }
}

void TColGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TOriginalControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const int i = CellAt(X, Y);
  SetPair(i, i);
}

void TColGrid::MouseMove(TShiftState Shift, int X, int Y) {
  TOriginalControl::MouseMove(Shift, X, Y);
  // The pressed cell is kept while the mouse moves, so returning to it with the button held shows
  // it pressed again.
  SetPair(FPressed, CellAt(X, Y));
}

void TColGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TOriginalControl::MouseUp(Button, Shift, X, Y);
  // Clears the pressed cell, so Click has to run before this to find it.
  if (Button == mbLeft) SetPair(-1, CellAt(X, Y));
}

void TColGrid::CMMouseLeave() { SetPair(FPressed, -1); }

bool TColGrid::RunColorDialog(TColor& Color, AnsiString& Custom) {
  if (ColorDialog) return ColorDialog(Color, Custom);
  // The custom colours are kept as the sixteen "$00BBGGRR" values, comma-separated.
  std::unique_ptr<TStringList> list = std::make_unique<TStringList>();
  list->SetCommaText(Custom);
  for (int i = 0; i < 16 && i < list->Count(); ++i) {
    try {
      // ColorToRGB turns system colour constants into real RGB values, which the channel macros
      // need. An entry that cannot be read leaves its dialog slot unchanged.
      const COLORREF c = ColorToRGB(StringToColor((*list)[i]));
      QColorDialog::setCustomColor(i, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    } catch (const EConvertError&) {
    }
  }
  const COLORREF c = ColorToRGB(Color);
  const QColor chosen = QColorDialog::getColor(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
  // On cancel both arguments keep their values, so the caller has nothing to undo.
  if (!chosen.isValid()) return false;
  Color = TColor(RGB(uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue())));
  list->Clear();
  for (int i = 0; i < QColorDialog::customCount(); ++i) {
    const QColor q = QColorDialog::customColor(i);
    list->Add(ColorToString(TColor(RGB(uint8_t(q.red()), uint8_t(q.green()), uint8_t(q.blue())))));
  }
  Custom = list->CommaText();
  return true;
}

void TColGrid::Click() {
  TOriginalControl::Click();
  const TPoint p = LastMousePos();
  const int i = CellAt(p.X, p.Y);
  // Pressing one cell and releasing over another chooses nothing.
  if (i < 0 || i != FPressed) return;
  if (FUseOtherColor && i == OtherIndex()) {
    AnsiString custom = ReadSettingString("CustomColors", "");
    TColor color = FDefaultColor;
    if (!RunColorDialog(color, custom)) return;
    WriteSettingString("CustomColors", custom);
    SetDefaultColor(color);
    // Called even if the colour is the one already set, so picking the current colour still closes
    // the popup.
    if (OnChangeColor) OnChangeColor(this, FDefaultColor, Transparent());
  } else if (FUseTransparent && i == TransparentIndex()) {
    FDefaultColor = clNone;
    Invalidate();
    if (OnChangeColor) OnChangeColor(this, clNone, true);
  } else if (std::optional<TColor> color = CellColor(i)) {
    // A swatch without a colour does not get here, so clicking it changes nothing and raises no
    // event.
    SetDefaultColor(*color);
    if (OnChangeColor) OnChangeColor(this, FDefaultColor, Transparent());
  }
}

namespace {
// The colours every instance of the popup shows, after the sixteen named ones.
const char* const kPopupColors[] = {"$003f3f3f", "$007f7fff", "$007fffff", "$007fff7f", "$00ffff7f", "$00ff7f7f",
                                    "$00ff7fff", "$00bf3f7f", "$00bf7f3f", "$007f7fbf", "$007fbfbf", "$007fbf7f",
                                    "$00bfbf7f", "$00bf7f7f", "$00bf7fbf", "$003f7fbf", "$007fbf3f", "$007fbfff",
                                    "$007fffbf", "$00bfff7f", "$00ffbf7f", "$00ff7fbf", "$00bf7fff", "$007f3fbf"};
}  // namespace

VN_PUBLISHED(TfrmColorGrid) {}

TfrmColorGrid::TfrmColorGrid(TComponent* Owner) : TForm(Owner) {
  SetName("frmColorGrid");
  SetBorderStyle(bsNone);
  SetBorderIcons({});
  // The form sees keys before the focused child does, so Escape reaches the handler below wherever
  // the focus is.
  SetKeyPreview(true);
  SetShowHint(true);
  SetClientSize(169, 121);
  pnlBase = new TPanel(this);
  pnlBase->SetName("pnlBase");
  pnlBase->SetParent(this);
  pnlBase->SetAlign(alClient);
  ColGrid = new TColGrid(this);
  ColGrid->SetName("ColGrid");
  ColGrid->SetParent(pnlBase);
  ColGrid->SetBounds(6, 8, 157, 105);
  ColGrid->SetColCount(8);
  ColGrid->SetRowCount(5);
  ColGrid->SetUseOtherColor(true);
  // These 24 follow the 16 from the grid's constructor, giving 40 entries for the 8 by 5 cells.
  for (const char* c : kPopupColors) ColGrid->ColorList().Add(c);
  ColGrid->OnChangeColor = [this](TObject*, TColor Color, bool) {
    // The transparent choice arrives as clNone, so the flag argument is not needed. The handler
    // runs before Hide.
    SetColor(Color);
    if (OnColorSelected) OnColorSelected(this);
    Hide();
  };
  SetOnKeyPress([this](TObject*, char& Key) {
    if (Key == 27) Closed();
  });
}

void TfrmColorGrid::SetUseTransparent(int Value) {
  Mode = Value;
  // Any positive number shows the transparent button, while Mode keeps the exact value. The row
  // count stays the same, because the other-colour button already has a row that the two then
  // share.
  ColGrid->SetUseTransparent(Value > 0);
}

// Color is ignored when Transparent is set. Otherwise SetColor replaces clNone directly, without
// the detour through black that SetTransparent(false) would take.
void TfrmColorGrid::SelectColor(TColor Color, bool Transparent) {
  if (Transparent)
    SetTransparent(true);
  else
    SetColor(Color);
}

void TfrmColorGrid::Deactivate() {
  TForm::Deactivate();
  Closed();
}

void TfrmColorGrid::Closed() {
  // The owner is told before this call hides the form.
  if (OnPopupClosed) OnPopupClosed(this);
  Hide();
}
