#pragma once
// The draw grid: rows and columns of cells its owner paints, with fixed
// header rows and columns, a current cell, scrolling, row moving by
// dragging a fixed cell, and column sizing on the header.
#include <functional>
#include <set>
#include <vector>

#include "platform/vcl/controls.h"
#include "platform/vcl/range_controls.h"

enum TGridOption {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRowSelect,
  goRowMoving,
  goColSizing
};
using TGridOptions = std::set<TGridOption>;
enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = std::set<TGridDrawStateItem>;

using TDrawCellEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
// Before a dragged row lands: Accept false keeps the rows as they are.
using TRowMovingEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex, bool& Accept)>;
using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;

class TDrawGrid : public TCustomControl {
  VN_CLASS(TDrawGrid, TCustomControl)
 public:
  explicit TDrawGrid(TComponent* owner = nullptr);

  int ColCount() const { return static_cast<int>(FColWidths.size()); }
  void SetColCount(int Value);
  int RowCount() const { return FRowCount; }
  void SetRowCount(int Value);
  int FixedCols() const { return FFixedCols; }
  void SetFixedCols(int Value);
  int FixedRows() const { return FFixedRows; }
  void SetFixedRows(int Value);
  int DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(int Value);
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int Value);
  int ColWidths(int col) const { return FColWidths.at(static_cast<std::size_t>(col)); }
  void SetColWidths(int col, int width);
  int GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int Value);
  const TGridOptions& Options() const { return FOptions; }
  void SetOptions(const TGridOptions& Value);

  // The current cell; a change asks OnSelectCell first (by mouse, keys and program).
  int Row() const { return FRow; }
  void SetRow(int Value);
  int Col() const { return FCol; }
  void SetCol(int Value);
  int TopRow() const { return FTopRow; }
  void SetTopRow(int Value);
  int LeftCol() const { return FLeftCol; }
  void SetLeftCol(int Value);
  // Whole scrolling rows that fit below the fixed rows.
  int VisibleRowCount() const;
  int VisibleColCount() const;

  TRect CellRect(int col, int row) const;
  // False when the point is on no cell.
  bool MouseToCell(int x, int y, int& col, int& row) const;
  // The rows' height for a client height that shows whole rows only.
  int WholeRowsHeight(int height) const;

  void SetOnDrawCell(TDrawCellEvent Value) { FOnDrawCell = std::move(Value); }
  void SetOnSelectCell(TSelectCellEvent Value) { FOnSelectCell = std::move(Value); }
  void SetOnRowMoving(TRowMovingEvent Value) { FOnRowMoving = std::move(Value); }
  void SetOnRowMoved(TMovedEvent Value) { FOnRowMoved = std::move(Value); }
  // Ends a row drag from FromIndex at ToIndex as the mouse would.
  void MoveRow(int FromIndex, int ToIndex);

  void KeyDown(uint16_t& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

 protected:
  void Paint() override;
  void Resize() override;
  // Cells without an OnDrawCell: fixed face or window colour, and lines.
  virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);

 private:
  int DataWidth() const;
  int DataHeight() const;
  int ColLeft(int col) const;
  int RowTop(int row) const;
  void Changed();
  void UpdateScrollBars();
  void ClampScroll();
  void MakeVisible(int col, int row);
  bool SelectCell(int col, int row);
  int SizingColumnAt(int x, int y) const;

  std::vector<int> FColWidths;
  int FRowCount = 5, FFixedCols = 1, FFixedRows = 1, FDefaultColWidth = 64, FDefaultRowHeight = 24;
  int FGridLineWidth = 1;
  int FRow = 1, FCol = 1, FTopRow = 1, FLeftCol = 1;
  TGridOptions FOptions = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine};
  TScrollBar *FVert = nullptr, *FHorz = nullptr;
  bool FUpdatingBars = false;
  // Mouse gestures in progress.
  int FDragRow = -1, FDropRow = -1, FSizingCol = -1, FSizingStart = 0, FSizingWidth = 0;
  TDrawCellEvent FOnDrawCell;
  TSelectCellEvent FOnSelectCell;
  TRowMovingEvent FOnRowMoving;
  TMovedEvent FOnRowMoved;
};
