/*
 * Draws and operates a scrolling grid with rows of one height and columns of separate widths. It
 * stores no cell contents: OnDrawCell paints them, and a handler of OnRowMoved has to reorder the
 * data. Fixed cells stay at the top and left, and the scrolling ones start at FTopRow and
 * FLeftCol. Setters that affect the layout end in Changed, which clamps the scroll position,
 * refreshes the bars and repaints. Keys and clicks go through SelectCell, which scrolls the chosen
 * cell into view, and the bars feed back through OnChange, with FUpdatingBars breaking the circle.
 */
#include "platform/vcl/grids.h"

#include <algorithm>

#include "platform/gdi/canvas.h"
#include "platform/vcl/input.h"
#include "platform/vcl/publish.h"

namespace {
// Thickness of both scroll bars in pixels; the layout and the data area count on the same value.
constexpr int kBarSize = 16;
// How many pixels either side of a column's right edge still grab it for sizing.
constexpr int kSizingZone = 3;
}  // namespace

VN_PUBLISHED(TDrawGrid) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Integer("ColCount", &TDrawGrid::ColCount, &TDrawGrid::SetColCount).Default(5);
  p.Integer("RowCount", &TDrawGrid::RowCount, &TDrawGrid::SetRowCount).Default(5);
  p.Integer("DefaultColWidth", &TDrawGrid::DefaultColWidth, &TDrawGrid::SetDefaultColWidth).Default(64);
  p.Integer("DefaultRowHeight", &TDrawGrid::DefaultRowHeight, &TDrawGrid::SetDefaultRowHeight).Default(24);
}

TDrawGrid::TDrawGrid(TComponent* owner) : TCustomControl(owner) {
  // SetColCount stores the number of columns only as the length of this vector. The 5 here matches
  // the published default.
  FColWidths.assign(5, FDefaultColWidth);
  FVert = new TScrollBar(this);
  FVert->SetKind(sbVertical);
  FVert->SetParent(this);
  FHorz = new TScrollBar(this);
  FHorz->SetKind(sbHorizontal);
  FHorz->SetParent(this);
  // Bar positions count from the first scrolling row: with one fixed row, position 0 means top row
  // 1. Changes that UpdateScrollBars makes itself are ignored.
  FVert->SetOnChange([this](TObject*) {
    if (!FUpdatingBars) SetTopRow(FFixedRows + FVert->Position());
  });
  FHorz->SetOnChange([this](TObject*) {
    if (!FUpdatingBars) SetLeftCol(FFixedCols + FHorz->Position());
  });
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 320, 120);
  UpdateScrollBars();
}

void TDrawGrid::SetColCount(int Value) {
  // At least one scrolling column remains, so with one fixed column a value of 0 becomes 2.
  // Columns that stay keep their width, and new ones get the default.
  Value = std::max(Value, FFixedCols + 1);
  FColWidths.resize(static_cast<std::size_t>(Value), FDefaultColWidth);
  FCol = std::min(FCol, Value - 1);
  Changed();
}

void TDrawGrid::SetRowCount(int Value) {
  FRowCount = std::max(Value, FFixedRows + 1);
  if (FRow >= FRowCount) FRow = FRowCount - 1;
  Changed();
}

void TDrawGrid::SetFixedCols(int Value) {
  // Leaves at least one scrolling column, then pushes the selection and the scroll position out of
  // the fixed part.
  FFixedCols = std::clamp(Value, 0, ColCount() - 1);
  FCol = std::max(FCol, FFixedCols);
  FLeftCol = std::max(FLeftCol, FFixedCols);
  Changed();
}

void TDrawGrid::SetFixedRows(int Value) {
  FFixedRows = std::clamp(Value, 0, FRowCount - 1);
  FRow = std::max(FRow, FFixedRows);
  FTopRow = std::max(FTopRow, FFixedRows);
  Changed();
}

void TDrawGrid::SetDefaultColWidth(int Value) {
  // Overwrites the widths of existing columns too, including those the user has dragged.
  FDefaultColWidth = std::max(Value, 0);
  std::fill(FColWidths.begin(), FColWidths.end(), FDefaultColWidth);
  Changed();
}

void TDrawGrid::SetDefaultRowHeight(int Value) {
  // At least 1, because height plus line width is a divisor in MouseToCell, VisibleRowCount and
  // WholeRowsHeight.
  FDefaultRowHeight = std::max(Value, 1);
  Changed();
}

void TDrawGrid::SetColWidths(int col, int width) {
  // at() throws std::out_of_range for a bad column; a negative one becomes a huge index and throws
  // too. Width 0 is allowed.
  FColWidths.at(static_cast<std::size_t>(col)) = std::max(width, 0);
  Changed();
}

void TDrawGrid::SetGridLineWidth(int Value) {
  FGridLineWidth = std::max(Value, 0);
  Changed();
}

void TDrawGrid::SetOptions(const TGridOptions& Value) {
  FOptions = Value;
  Invalidate();
}

void TDrawGrid::Changed() {
  // Clamped first, so the bars receive a valid position.
  ClampScroll();
  UpdateScrollBars();
  Invalidate();
}

int TDrawGrid::DataWidth() const {
  // The bars lie inside the client area: 320 pixels with a vertical bar leave 304 for cells.
  return std::max(ClientWidth() - (FVert && FVert->Visible() ? kBarSize : 0), 0);
}

int TDrawGrid::DataHeight() const {
  return std::max(ClientHeight() - (FHorz && FHorz->Visible() ? kBarSize : 0), 0);
}

// Gives -1 for a column scrolled out of view. With widths of 64, lines of 1, one fixed column and
// FLeftCol 3, column 3 starts at 65, column 4 at 130, and columns 1 and 2 give -1.
int TDrawGrid::ColLeft(int col) const {
  int x = 0;
  for (int c = 0; c < FFixedCols && c < col; ++c) x += ColWidths(c) + FGridLineWidth;
  if (col < FFixedCols) return x;
  if (col < FLeftCol) return -1;
  for (int c = FLeftCol; c < col; ++c) x += ColWidths(c) + FGridLineWidth;
  return x;
}

// The same for rows, without a loop since they share one height. With h 25, one fixed row and
// FTopRow 5, row 7 starts at (1 + 7 - 5) * 25 = 75.
int TDrawGrid::RowTop(int row) const {
  const int h = FDefaultRowHeight + FGridLineWidth;
  if (row < FFixedRows) return row * h;
  if (row < FTopRow) return -1;
  return (FFixedRows + row - FTopRow) * h;
}

TRect TDrawGrid::CellRect(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= FRowCount) return TRect{0, 0, 0, 0};
  const int x = ColLeft(col), y = RowTop(row);
  // A cell that starts outside the data area counts as not shown. One that is cut off at the edge
  // still returns its full rectangle.
  if (x < 0 || y < 0 || x >= DataWidth() || y >= DataHeight()) return TRect{0, 0, 0, 0};
  return TRect{x, y, x + ColWidths(col), y + FDefaultRowHeight};
}

bool TDrawGrid::MouseToCell(int x, int y, int& col, int& row) const {
  col = row = -1;
  if (x < 0 || y < 0 || x >= DataWidth() || y >= DataHeight()) return false;
  const int h = FDefaultRowHeight + FGridLineWidth;
  const int line = y / h;
  row = line < FFixedRows ? line : FTopRow + line - FFixedRows;
  int left = 0;
  for (int c = 0; c < ColCount(); ++c) {
    if (c >= FFixedCols && c < FLeftCol) continue;
    const int right = left + ColWidths(c) + FGridLineWidth;
    if (x < right) {
      col = c;
      break;
    }
    left = right;
  }
  // Below the last row or right of the last column; both results go back to -1.
  if (row >= FRowCount || col < 0) {
    col = row = -1;
    return false;
  }
  return true;
}

int TDrawGrid::VisibleRowCount() const {
  const int h = FDefaultRowHeight + FGridLineWidth;
  // Counts whole scrolling rows only: a data height of 104 with h 25 and one fixed row gives 79 /
  // 25 = 3. The result can be 0, so callers that page or scroll raise it to 1.
  return std::max((DataHeight() - FFixedRows * h) / h, 0);
}

int TDrawGrid::VisibleColCount() const {
  int x = ColLeft(FLeftCol), n = 0;
  for (int c = FLeftCol; c < ColCount(); ++c, ++n) {
    x += ColWidths(c) + FGridLineWidth;
    // A column cut off at the right is not counted.
    if (x > DataWidth()) break;
  }
  return n;
}

int TDrawGrid::WholeRowsHeight(int height) const {
  const int h = FDefaultRowHeight + FGridLineWidth;
  const int bars = FHorz && FHorz->Visible() ? kBarSize : 0;
  // Rounds down to whole rows plus the bar, but not below one scrolling row. Height 120 with a
  // horizontal bar and h 25 gives 104 / 25 = 4 rows, so 116.
  return std::max((height - bars) / h, FFixedRows + 1) * h + bars;
}

void TDrawGrid::ClampScroll() {
  // Scrolling stops when the last page is full: 20 rows with 3 shown allow top row 17 at most. The
  // inner max keeps the upper bound from falling below FFixedRows, which std::clamp requires.
  const int maxTop = std::max(FRowCount - std::max(VisibleRowCount(), 1), FFixedRows);
  FTopRow = std::clamp(FTopRow, FFixedRows, maxTop);
  FLeftCol = std::clamp(FLeftCol, FFixedCols, std::max(ColCount() - 1, FFixedCols));
}

void TDrawGrid::UpdateScrollBars() {
  // The constructor creates the bars one after the other, and a layout call may come in between.
  if (!FVert || !FHorz) return;
  FUpdatingBars = true;
  int fixedWidth = 0, scrollWidth = 0;
  for (int c = 0; c < ColCount(); ++c)
    (c < FFixedCols ? fixedWidth : scrollWidth) += ColWidths(c) + FGridLineWidth;
  const int h = FDefaultRowHeight + FGridLineWidth;
  // Each bar takes room from the other. Columns 310 wide fit into 320, but once the rows need a
  // vertical bar only 304 are left, so the horizontal bar is needed after all. No third test is
  // required, as both bars are then on.
  bool horz = fixedWidth + scrollWidth > ClientWidth();
  bool vert = FRowCount * h > ClientHeight() - (horz ? kBarSize : 0);
  if (vert && !horz) horz = fixedWidth + scrollWidth > ClientWidth() - kBarSize;
  FVert->SetVisible(vert);
  FHorz->SetVisible(horz);
  FVert->SetBounds(ClientWidth() - kBarSize, 0, kBarSize, std::max(ClientHeight() - (horz ? kBarSize : 0), 0));
  FHorz->SetBounds(0, ClientHeight() - kBarSize, std::max(ClientWidth() - (vert ? kBarSize : 0), 0), kBarSize);
  // Counted after the visibility is set, because VisibleRowCount depends on the horizontal bar.
  const int rows = FRowCount - FFixedRows, shown = std::max(VisibleRowCount(), 1);
  FVert->SetPageSize(0);
  // The range matches ClampScroll: 20 rows, one fixed and 3 shown give positions 0 to 16, so top
  // rows 1 to 17.
  FVert->SetParams(FTopRow - FFixedRows, 0, std::max(rows - shown, 0));
  FVert->SetLargeChange(shown);
  FHorz->SetPageSize(0);
  FHorz->SetParams(FLeftCol - FFixedCols, 0, std::max(ColCount() - FFixedCols - 1, 0));
  FUpdatingBars = false;
}

void TDrawGrid::Resize() {
  ClampScroll();
  UpdateScrollBars();
  TCustomControl::Resize();
}

void TDrawGrid::SetTopRow(int Value) {
  const int old = FTopRow;
  FTopRow = Value;
  ClampScroll();
  // Compared after clamping, so a request past either end does nothing. Callers may pass any row.
  if (FTopRow == old) return;
  UpdateScrollBars();
  Invalidate();
}

void TDrawGrid::SetLeftCol(int Value) {
  const int old = FLeftCol;
  FLeftCol = Value;
  ClampScroll();
  if (FLeftCol == old) return;
  UpdateScrollBars();
  Invalidate();
}

bool TDrawGrid::SelectCell(int col, int row) {
  // Clamping lets the key handlers ask for a row or column past the edge, and keeps the selection
  // out of the fixed cells.
  col = std::clamp(col, FFixedCols, ColCount() - 1);
  row = std::clamp(row, FFixedRows, FRowCount - 1);
  if (col == FCol && row == FRow) return false;
  bool can = true;
  // The handler can refuse before anything has changed. True is returned only if the selection
  // really moved.
  if (FOnSelectCell) FOnSelectCell(this, col, row, can);
  if (!can) return false;
  FCol = col;
  FRow = row;
  MakeVisible(col, row);
  Invalidate();
  return true;
}

void TDrawGrid::SetRow(int Value) { SelectCell(FCol, Value); }
void TDrawGrid::SetCol(int Value) { SelectCell(Value, FRow); }

void TDrawGrid::MakeVisible(int col, int row) {
  const int shown = std::max(VisibleRowCount(), 1);
  // Scrolls no further than needed: with top row 5 and 3 rows shown, row 9 gives top row 7, so 7
  // to 9 are visible.
  if (row < FTopRow)
    SetTopRow(row);
  else if (row >= FTopRow + shown)
    SetTopRow(row - shown + 1);
  // A selected row spans the columns, so the horizontal position is left to the user.
  if (FOptions.count(goRowSelect)) return;
  // A column out of view on either side becomes the first scrolling one.
  if (col < FLeftCol)
    SetLeftCol(col);
  else if (col >= FLeftCol + std::max(VisibleColCount(), 1))
    SetLeftCol(col);
}

void TDrawGrid::KeyDown(uint16_t& key, TShiftState shift) {
  const int page = std::max(VisibleRowCount(), 1);
  switch (key) {
    case VK_UP: SelectCell(FCol, FRow - 1); break;
    case VK_DOWN: SelectCell(FCol, FRow + 1); break;
    case VK_PRIOR: SelectCell(FCol, FRow - page); break;
    case VK_NEXT: SelectCell(FCol, FRow + page); break;
    case VK_HOME: SelectCell(FCol, FFixedRows); break;
    case VK_END: SelectCell(FCol, FRowCount - 1); break;
    case VK_LEFT:
      // With whole rows selected there is no column to move to, so the arrow keys scroll sideways.
      if (FOptions.count(goRowSelect))
        SetLeftCol(FLeftCol - 1);
      else
        SelectCell(FCol - 1, FRow);
      break;
    case VK_RIGHT:
      if (FOptions.count(goRowSelect))
        SetLeftCol(FLeftCol + 1);
      else
        SelectCell(FCol + 1, FRow);
      break;
    // Other keys go to the base class unchanged; for those handled here, key is set to 0 below to
    // mark them as used.
    default: TCustomControl::KeyDown(key, shift); return;
  }
  key = 0;
}

int TDrawGrid::SizingColumnAt(int x, int y) const {
  // Columns are sized only from the fixed rows. A first column 64 wide is grabbed from x 61 to 67.
  if (!FOptions.count(goColSizing) || y < 0 || y >= FFixedRows * (FDefaultRowHeight + FGridLineWidth)) return -1;
  for (int c = 0; c < ColCount(); ++c) {
    const int left = ColLeft(c);
    if (left < 0) continue;
    const int right = left + ColWidths(c);
    if (std::abs(x - right) <= kSizingZone) return c;
    if (right > DataWidth()) break;
  }
  return -1;
}

void TDrawGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (TabStop() && CanFocus()) SetFocus();
  if (button == mbLeft) {
    // Tested before the cells, because the sizing zone overlaps them.
    const int sizing = SizingColumnAt(x, y);
    int col, row;
    if (sizing >= 0) {
      FSizingCol = sizing;
      // The start values are kept so that MouseMove works out the width from the beginning of the
      // drag and rounding or limits do not add up.
      FSizingStart = x;
      FSizingWidth = ColWidths(sizing);
      SetMouseCapture(true);
    } else if (MouseToCell(x, y, col, row)) {
      // A fixed column is the handle for moving rows. Without goRowMoving a click there selects
      // the row and keeps the current column.
      if (col < FFixedCols && row >= FFixedRows && FOptions.count(goRowMoving)) {
        FDragRow = FDropRow = row;
        SetMouseCapture(true);
      } else if (row >= FFixedRows && col >= FFixedCols) {
        SelectCell(col, row);
      } else if (row >= FFixedRows) {
        SelectCell(FCol, row);
      }
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TDrawGrid::MouseMove(TShiftState shift, int x, int y) {
  if (FSizingCol >= 0) {
    // From width 64 grabbed at x 64, moving to 90 gives 90. The minimum of 4 leaves the column
    // something to grab.
    SetColWidths(FSizingCol, std::max(FSizingWidth + x - FSizingStart, 4));
  } else if (FDragRow >= 0) {
    int col, row;
    const int h = FDefaultRowHeight + FGridLineWidth;
    // Beyond the upper or lower edge, each mouse move scrolls one row.
    if (y >= DataHeight()) SetTopRow(FTopRow + 1);
    if (y < FFixedRows * h) SetTopRow(FTopRow - 1);
    // With x taken as 0 and y held inside the scrolling rows, the target follows the pointer even
    // when it leaves the grid.
    if (MouseToCell(0, std::clamp(y, FFixedRows * h, std::max(DataHeight() - 1, 0)), col, row) &&
        row >= FFixedRows && row != FDropRow) {
      FDropRow = row;
      Invalidate();
    }
  } else {
    SetCursor(SizingColumnAt(x, y) >= 0 ? crHSplit : crDefault);
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TDrawGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (FSizingCol >= 0) {
    FSizingCol = -1;
    SetMouseCapture(false);
  } else if (FDragRow >= 0) {
    const int from = FDragRow, to = FDropRow;
    // The drag is ended before MoveRow, so its handlers find the grid idle.
    FDragRow = FDropRow = -1;
    SetMouseCapture(false);
    Invalidate();
    if (from != to) MoveRow(from, to);
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TDrawGrid::MoveRow(int FromIndex, int ToIndex) {
  if (FromIndex < FFixedRows || ToIndex < FFixedRows || FromIndex >= FRowCount || ToIndex >= FRowCount) return;
  bool accept = true;
  // OnRowMoving may refuse; without a handler the move is accepted. The grid itself moves nothing,
  // neither data nor selection.
  if (FOnRowMoving) FOnRowMoving(this, FromIndex, ToIndex, accept);
  if (accept && FOnRowMoved) FOnRowMoved(this, FromIndex, ToIndex);
  Invalidate();
}

bool TDrawGrid::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint) {
  // One wheel notch is 120. A smaller step gives 0 and is reported as not handled. Turning forward
  // scrolls up, three rows a notch, or with Shift one column to the left.
  const int notches = wheelDelta / 120;
  if (!notches) return false;
  if (shift.Contains(ssShift))
    SetLeftCol(FLeftCol - notches);
  else
    SetTopRow(FTopRow - notches * 3);
  return true;
}

void TDrawGrid::DrawCell(int /*col*/, int /*row*/, const TRect& rect, TGridDrawState state) {
  TCanvas* c = Canvas();
  // Fills only the background; being fixed takes precedence over being selected.
  c->Brush().SetColor(state.count(gdFixed) ? clBtnFace : state.count(gdSelected) ? clHighlight : Color());
  c->FillRect(rect);
}

void TDrawGrid::Paint() {
  TCanvas* c = Canvas();
  const TRect all{0, 0, DataWidth(), DataHeight()};
  c->Brush().SetColor(Color());
  c->FillRect(all);
  // Grid lines show through the gaps between cells.
  c->Brush().SetColor(clBtnShadow);
  const int h = FDefaultRowHeight + FGridLineWidth;
  for (int line = 0;; ++line) {
    const int row = line < FFixedRows ? line : FTopRow + line - FFixedRows;
    // Ends after the last row, or at the first line that starts below the data area, so a row cut
    // off at the bottom is still drawn.
    if (row >= FRowCount || line * h >= all.Bottom) break;
    int x = 0;
    for (int col = 0; col < ColCount() && x < all.Right; ++col) {
      if (col >= FFixedCols && col < FLeftCol) continue;
      const TRect r{x, line * h, x + ColWidths(col), line * h + FDefaultRowHeight};
      // Fills the cell together with the line to its right and below; drawing the cell on top
      // leaves just the lines visible.
      if (FGridLineWidth > 0)
        c->FillRect(TRect{r.Left, r.Top, r.Right + FGridLineWidth, r.Bottom + FGridLineWidth});
      TGridDrawState state;
      if (col < FFixedCols || row < FFixedRows) state.insert(gdFixed);
      const bool current = row == FRow && (FOptions.count(goRowSelect) || col == FCol);
      // Fixed cells are not marked as selected, even in the current row.
      if (!state.count(gdFixed) && current) {
        state.insert(gdSelected);
        if (Focused()) state.insert(gdFocused);
      }
      if (FOnDrawCell)
        FOnDrawCell(this, col, row, r, state);
      else
        DrawCell(col, row, r, state);
      // Drawing the cell may have changed the brush, and the next cell's lines need this colour.
      c->Brush().SetColor(clBtnShadow);
      x = r.Right + FGridLineWidth;
    }
  }
  // Where a dragged row would land.
  if (FDragRow >= 0 && FDropRow >= 0) {
    // The mark lies below the target row when dragging down and above it when dragging up, the
    // side on which the row will land.
    const int y = RowTop(FDropRow) + (FDropRow > FDragRow ? FDefaultRowHeight : 0);
    if (y >= 0) {
      c->Brush().SetColor(clBlack);
      c->FillRect(TRect{0, std::max(y - 1, 0), all.Right, y + 1});
    }
  }
}
