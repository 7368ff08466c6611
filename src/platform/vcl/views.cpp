/*
 * Builds a list view and a tree view on Qt widgets while keeping VCL-style item, column and node
 * objects for the program to hold. The list owns its items in FItems and mirrors them into one
 * model, where row r stands for FItems[r]; a report view and an icon view share that model and its
 * selection. The tree keeps structure and text in the Qt items and owns a node object beside each.
 * Both find their way back from Qt through a pointer stored under kItemRole. FSyncing is raised
 * while the code itself changes the widgets, so that the signal handlers react to the user's
 * changes and not to its own.
 */
#include "platform/vcl/views.h"

#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "platform/gdi/canvas.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/image_list.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/menu_widgets.h"
#include "platform/vcl/publish.h"
#include "platform/vcl/widget_link.h"

using vn::vcl::FromQt;
using vn::vcl::ToQt;

namespace {
const TEnumInfo ViewStyleInfo{"TViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}};
// The data role under which a list cell or tree item carries the pointer to its TListItem or
// TTreeNode. The pointer does not own, so rows and items must be gone or silenced before their
// object is freed.
constexpr int kItemRole = Qt::UserRole + 1;

// Lets the owner of an owner-drawn view place its items.
class IconListView : public QListView {
 public:
  using QListView::setPositionForIndex;
};

// Icon-view items painted by the view's draw handler through a context.
class ItemDrawDelegate : public QStyledItemDelegate {
 public:
  ItemDrawDelegate(QObject* parent, TCustomListView* view) : QStyledItemDelegate(parent), FView(view) {}
  // Paints nothing when the cell has no item or no draw handler is set; the default drawing is not
  // used as a fallback.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    auto* item = static_cast<TListItem*>(index.data(kItemRole).value<void*>());
    if (!item || !FView->OnDrawItem()) return;
    const QRect r = option.rect;
    const TSize icon = IconSize();
    // Both rectangles are relative to the item's own corner. With a 36 wide item and a 32x32 icon,
    // the icon spans 2 to 34 both ways and the label starts at 36, leaving a gap of 2.
    const TRect iconRect = Rect((r.width() - icon.cx) / 2, 2, (r.width() - icon.cx) / 2 + icon.cx, 2 + icon.cy);
    const TRect labelRect = Rect(0, iconRect.Bottom + 2, r.width(), r.height());
    const bool selected = option.state & QStyle::State_Selected;
    vn::vcl::PaintThroughContext(painter, r, FView->Color(), [&](HDC dc) {
      TCanvas canvas;
      canvas.SetHandle(dc);
      canvas.Font().Assign(FView->Font());
      FView->OnDrawItem()(FView, item, canvas, iconRect, labelRect, selected);
      // The canvas borrows the context it was handed, so it gives the handle up before it goes out
      // of scope.
      canvas.SetHandle(nullptr);
    });
  }
  // Takes the size from the view's ItemSize, so that the space Qt reserves agrees with what the
  // program measures and with the rectangles computed in paint.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    const TSize s = FView->ItemSize();
    return QSize(s.cx, s.cy);
  }
  // Falls back to 32x32 without large images, the same fallback as ItemSize; change both together
  // or the icon no longer fits the item.
  TSize IconSize() const {
    TCustomImageList* images = FView->LargeImages();
    return images ? TSize{images->Width(), images->Height()} : TSize{32, 32};
  }

 private:
  TCustomListView* FView;
};
}  // namespace

// --- TListColumn ------------------------------------------------------------------------

VN_PUBLISHED(TListColumn) {
  p.String("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
  p.Integer("Width", &TListColumn::Width, &TListColumn::SetWidth).Default(50);
}

void TListColumn::SetCaption(const AnsiString& Value) {
  FCaption = Value;
  if (FView) FView->ColumnsChanged();
}

// Inside a view the width comes from the header, so a column the user dragged reports its present
// width; FWidth answers just for a column without a view.
int TListColumn::Width() const { return FView ? FView->ColumnWidth(this) : FWidth; }

void TListColumn::SetWidth(int Value) {
  FWidth = std::max(0, Value);
  if (FView) FView->SetColumnWidth(this, FWidth);
}

void TListColumn::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  if (FView) FView->ColumnsChanged();
}

// Searches the view's columns for this one; -1 means it has no view or is not in the list, and the
// width methods of the view then do nothing or return 0.
int TListColumn::Index() const {
  if (!FView) return -1;
  for (int i = 0; i < FView->ColumnCount(); ++i)
    if (FView->Columns(i) == this) return i;
  return -1;
}

// --- TListItem --------------------------------------------------------------------------

VN_PUBLISHED(TListItem) {
  p.String("Caption", &TListItem::Caption, &TListItem::SetCaption);
  p.Integer("ImageIndex", &TListItem::ImageIndex, &TListItem::SetImageIndex).Default(-1);
}

// Every kind of change to the sub-items ends in ItemChanged, which rewrites the whole row. The
// callbacks capture this, so the item must keep its address; the view holds it by unique_ptr for
// that reason to hold even when FItems grows or is sorted.
TListItem::TListItem(TCustomListView* view) : FView(view) {
  vn::vcl::TControlStrings::Sink sink;
  auto changed = [this] {
    if (FView) FView->ItemChanged(this);
  };
  sink.Inserted = [changed](int, const AnsiString&) { changed(); };
  sink.Changed = [changed](int, const AnsiString&) { changed(); };
  sink.Deleted = [changed](int) { changed(); };
  sink.Cleared = changed;
  FSubItems = std::make_unique<vn::vcl::TControlStrings>(std::move(sink));
}

TListItem::~TListItem() = default;

void TListItem::SetCaption(const AnsiString& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  if (FView) FView->ItemChanged(this);
}

void TListItem::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  if (FView) FView->ItemChanged(this);
}

bool TListItem::Selected() const { return FView && FView->ItemSelected(this); }
void TListItem::SetSelected(bool Value) {
  if (FView) FView->SelectItem(this, Value);
}
bool TListItem::Focused() const { return FView && FView->ItemFocused() == this; }
// Passing false does nothing: focus leaves an item when another one takes it.
void TListItem::SetFocused(bool Value) {
  if (FView && Value) FView->FocusItem(this);
}
int TListItem::Index() const { return FView ? FView->IndexOf(this) : -1; }
void TListItem::MakeVisible(bool) {
  if (FView) FView->ShowItem(this);
}
// Destroys this item when it belongs to the view, so the caller must not touch it afterwards.
void TListItem::Delete() {
  if (FView) FView->DeleteItem(this);
}

// --- TCustomListView ----------------------------------------------------------------------

VN_PUBLISHED(TCustomListView) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Bool("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect).Default(false);
  p.Bool("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly).Default(false);
  p.Enum("ViewStyle", &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle, ViewStyleInfo).Default(vsIcon);
}
VN_PUBLISHED(TListView) {}

TCustomListView::TCustomListView(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 250, 150);
  SetTabStop(true);
  SetControlStyle((ControlStyle() & ~csClickEvents) | csDoubleClicks);
  auto* stack = new QStackedWidget;
  // The model is a child of the stack and is freed with the widget.
  FModel = new QStandardItemModel(stack);
  auto* report = new QTreeView;
  report->setObjectName(QStringLiteral("vnReport"));
  report->setModel(FModel);
  report->setRootIsDecorated(false);
  report->setItemsExpandable(false);
  report->setUniformRowHeights(true);
  report->setAllColumnsShowFocus(true);
  auto* icons = new IconListView;
  icons->setObjectName(QStringLiteral("vnIcons"));
  icons->setModel(FModel);
  // One selection model serves both views, so a change of style keeps the selection. It must come
  // after setModel, which gives the view a fresh selection model of its own.
  icons->setSelectionModel(report->selectionModel());
  icons->setResizeMode(QListView::Adjust);
  icons->setMovement(QListView::Static);
  stack->addWidget(report);
  stack->addWidget(icons);
  AdoptWidget(stack);
  QObject::connect(report->header(), &QHeaderView::sectionClicked, report, [this](int section) {
    // The model can hold one column while the view has none, so a section number may have no
    // TListColumn behind it.
    if (FOnColumnClick && section >= 0 && section < ColumnCount()) FOnColumnClick(this, Columns(section));
    vn::vcl::FreeDeviceContexts();
  });
  QObject::connect(report->selectionModel(), &QItemSelectionModel::selectionChanged, report, [this] {
    SelectionChanged();
    vn::vcl::FreeDeviceContexts();
  });
  QObject::connect(FModel, &QStandardItemModel::itemChanged, FModel, [this](QStandardItem* it) {
    // A caption the user edited.
    if (FSyncing || it->column() != 0) return;
    // Taking the edited text over goes through SetCaption, which calls ItemChanged and writes the
    // same cell again. FSyncing keeps that write from coming back here as another edit.
    if (auto* item = static_cast<TListItem*>(it->data(kItemRole).value<void*>())) {
      FSyncing = true;
      item->SetCaption(FromQt(it->text()));
      FSyncing = false;
    }
  });
  // These two calls carry the initial field values into the widgets (edit triggers, view mode,
  // current page), so they have to follow AdoptWidget.
  SetReadOnly(false);
  SetViewStyle(vsIcon);
}

TCustomListView::~TCustomListView() {
  for (auto& i : FItems) i->Detach();
  for (auto& c : FColumns) c.reset();
}

void TCustomListView::InitWidget() {}

QStackedWidget* TCustomListView::Stack() const { return qobject_cast<QStackedWidget*>(WidgetHandle()); }
// Found by the object name given in the constructor; the two names must stay equal, or this
// returns null. The same holds for IconView.
QTreeView* TCustomListView::ReportView() const {
  return Stack()->findChild<QTreeView*>(QStringLiteral("vnReport"));
}
QListView* TCustomListView::IconView() const { return Stack()->findChild<QListView*>(QStringLiteral("vnIcons")); }
// The three styles other than vsReport share the icon view and differ in its mode and flow.
QWidget* TCustomListView::ActiveView() const {
  return FViewStyle == vsReport ? static_cast<QWidget*>(ReportView()) : static_cast<QWidget*>(IconView());
}

TListItem* TCustomListView::Items(int index) const {
  if (index < 0 || index >= ItemCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<size_t>(index)].get();
}

// Compares addresses without reading the item, so it can also be asked about a pointer whose item
// may be gone. SelectionChanged relies on this after it has called handlers.
int TCustomListView::IndexOf(const TListItem* item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == item) return static_cast<int>(i);
  return -1;
}

TListItem* TCustomListView::AddItem() { return InsertItem(ItemCount()); }

// Puts the item at the same index in FItems and in the model, which keeps rows and items in step.
// The index is clamped: 9 in a list of three appends at 3, and -1 inserts at 0. The row is
// inserted even while an update is open.
TListItem* TCustomListView::InsertItem(int index) {
  index = std::clamp(index, 0, ItemCount());
  FItems.insert(FItems.begin() + index, std::make_unique<TListItem>(this));
  TListItem* item = FItems[static_cast<size_t>(index)].get();
  QList<QStandardItem*> row;
  // One cell is made even without columns, since column 0 carries the caption in every style.
  for (int c = 0; c < std::max(1, ColumnCount()); ++c) {
    auto* cell = new QStandardItem;
    cell->setEditable(c == 0 && !FReadOnly);
    cell->setData(QVariant::fromValue(static_cast<void*>(item)), kItemRole);
    row.append(cell);
  }
  FSyncing = true;
  FModel->insertRow(index, row);
  FSyncing = false;
  return item;
}

// An item that is not in this view is ignored. The row goes first, while the item its cells point
// to still exists; then the pointer leaves FLastSelected, so that the next selection change does
// not compare against a freed item; the erase destroys it last. Under FSyncing no OnSelectItem
// fires for the removal.
void TCustomListView::DeleteItem(TListItem* item) {
  const int i = IndexOf(item);
  if (i < 0) return;
  FSyncing = true;
  FModel->removeRow(i);
  FSyncing = false;
  std::erase(FLastSelected, item);
  FItems.erase(FItems.begin() + i);
}

// The same order as in DeleteItem: rows, remembered selection, then the items themselves. No
// deselection is reported.
void TCustomListView::ClearItems() {
  FSyncing = true;
  FModel->removeRows(0, FModel->rowCount());
  FSyncing = false;
  FLastSelected.clear();
  FItems.clear();
}

// Calls nest. After two BeginUpdate calls the first EndUpdate takes the count from 2 to 1 and does
// nothing; the second reaches 0 and rebuilds the rows. A surplus EndUpdate is ignored. Meanwhile
// ItemChanged returns at once, so captions and icons reach the widget with the rebuild.
void TCustomListView::BeginUpdate() { ++FUpdateCount; }
void TCustomListView::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) Rebuild();
}

TListColumn* TCustomListView::Columns(int index) const {
  if (index < 0 || index >= ColumnCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FColumns[static_cast<size_t>(index)].get();
}

TListColumn* TCustomListView::AddColumn() {
  FColumns.push_back(std::make_unique<TListColumn>(this));
  // The model must have the column before its width can be set, so this comes before
  // SetColumnWidth.
  ColumnsChanged();
  SetColumnWidth(FColumns.back().get(), 50);
  return FColumns.back().get();
}

// The model keeps one column afterwards, so the captions remain visible while the sub-items
// disappear.
void TCustomListView::ClearColumns() {
  FColumns.clear();
  ColumnsChanged();
}

// Brings the model's column count, headers and alignments in line with FColumns, then rewrites the
// rows, because a new column has no cells yet and an alignment is stored in each cell.
void TCustomListView::ColumnsChanged() {
  const int n = std::max(1, ColumnCount());
  FSyncing = true;
  FModel->setColumnCount(n);
  for (int c = 0; c < ColumnCount(); ++c) {
    auto* h = new QStandardItem(ToQt(Columns(c)->Caption()));
    const TAlignment a = Columns(c)->Alignment();
    h->setTextAlignment((a == taRightJustify ? Qt::AlignRight
                         : a == taCenter     ? Qt::AlignHCenter
                                             : Qt::AlignLeft) |
                        Qt::AlignVCenter);
    // The model takes ownership of the header item and deletes the one it replaces.
    FModel->setHorizontalHeaderItem(c, h);
  }
  FSyncing = false;
  ReportView()->setHeaderHidden(ColumnCount() == 0);
  for (auto& item : FItems) ItemChanged(item.get());
}

// The position is looked up anew on each call, as FColumns alone decides which section belongs to
// a column. An unknown column has width 0.
int TCustomListView::ColumnWidth(const TListColumn* column) const {
  const int i = column->Index();
  return i >= 0 ? ReportView()->columnWidth(i) : 0;
}

void TCustomListView::SetColumnWidth(const TListColumn* column, int width) {
  const int i = column->Index();
  if (i >= 0) ReportView()->setColumnWidth(i, width);
}

// Rewrites a row from its item: texts, edit flag, alignment and icon. It does nothing for an item
// not yet in FItems or while an update is open. It leaves FSyncing lowered, so a caller that needs
// it raised must raise it again.
void TCustomListView::ItemChanged(TListItem* item) {
  const int row = IndexOf(item);
  if (row < 0 || FUpdateCount > 0) return;
  FSyncing = true;
  const int n = std::max(1, ColumnCount());
  for (int c = 0; c < n; ++c) {
    // A column added after the row was made leaves an empty slot in the model, which is filled
    // here.
    QStandardItem* cell = FModel->item(row, c);
    if (!cell) {
      cell = new QStandardItem;
      cell->setData(QVariant::fromValue(static_cast<void*>(item)), kItemRole);
      FModel->setItem(row, c, cell);
    }
    // Column 0 shows the caption and column c shows sub-item c - 1, so column 2 shows SubItems 1.
    // A missing sub-item gives an empty cell, which also wipes old text.
    QString text;
    if (c == 0)
      text = ToQt(item->Caption());
    else if (c - 1 < item->SubItems()->Count())
      text = ToQt(item->SubItems()->Strings(c - 1));
    cell->setText(text);
    cell->setEditable(c == 0 && !FReadOnly);
    // Without columns, cell 0 exists but has no TListColumn to give an alignment.
    if (c < ColumnCount()) {
      const TAlignment a = Columns(c)->Alignment();
      cell->setTextAlignment((a == taRightJustify ? Qt::AlignRight
                              : a == taCenter     ? Qt::AlignHCenter
                                                  : Qt::AlignLeft) |
                             Qt::AlignVCenter);
    }
  }
  // The icon style takes pictures from the large list and the other styles from the small one. A
  // negative ImageIndex or a missing list sets an empty icon, which removes the former one.
  TCustomImageList* images = FViewStyle == vsIcon ? FLargeImages : FSmallImages;
  FModel->item(row, 0)->setIcon(
      images && item->ImageIndex() >= 0 ? vn::vcl::ImageListIcon(images, item->ImageIndex()) : QIcon());
  FSyncing = false;
}

// Collects the selection and the focus before the rows are removed, since both are known by row
// number in the selection model and are lost with the rows.
void TCustomListView::Rebuild() {
  std::vector<TListItem*> selected;
  for (auto& i : FItems)
    if (ItemSelected(i.get())) selected.push_back(i.get());
  Rebuild(selected, ItemFocused());
}

void TCustomListView::Rebuild(const std::vector<TListItem*>& selected, TListItem* focused) {
  // The rows follow the items' order; the selection stays with its items.
  FSyncing = true;
  // Holds the selection model's signals back until the method returns, so removing and reselecting
  // the rows is not reported as a change by the user.
  const QSignalBlocker block(ReportView()->selectionModel());
  FModel->removeRows(0, FModel->rowCount());
  for (size_t r = 0; r < FItems.size(); ++r) {
    QList<QStandardItem*> row;
    for (int c = 0; c < std::max(1, ColumnCount()); ++c) {
      auto* cell = new QStandardItem;
      cell->setData(QVariant::fromValue(static_cast<void*>(FItems[r].get())), kItemRole);
      row.append(cell);
    }
    FModel->appendRow(row);
  }
  FSyncing = false;
  for (auto& i : FItems) ItemChanged(i.get());
  // ItemChanged lowered the flag in the loop above, so it is raised again for the selection work.
  FSyncing = true;
  for (TListItem* s : selected) SelectItem(s, true);
  if (focused) FocusItem(focused);
  FSyncing = false;
  // SelectionChanged did not run, so the remembered selection is set by hand. Otherwise the next
  // real change could report the restored items as newly selected.
  FLastSelected = selected;
}

void TCustomListView::RefreshIcons() {
  QTreeView* report = ReportView();
  QListView* icons = IconView();
  // In icon style the small list's size stands in when there is no large list. In the other styles
  // the size is the small list's or 16x16, so a 48x48 large list alone still gives 16x16 there.
  // With neither list the size stays as it was.
  TCustomImageList* large = FLargeImages ? FLargeImages : FSmallImages;
  if (large)
    icons->setIconSize(
        QSize(FViewStyle == vsIcon ? large->Width() : (FSmallImages ? FSmallImages->Width() : 16),
              FViewStyle == vsIcon ? large->Height() : (FSmallImages ? FSmallImages->Height() : 16)));
  if (FSmallImages) report->setIconSize(QSize(FSmallImages->Width(), FSmallImages->Height()));
  for (auto& i : FItems) ItemChanged(i.get());
}

void TCustomListView::SetViewStyle(TViewStyle Value) {
  FViewStyle = Value;
  QListView* icons = IconView();
  if (Value == vsReport) {
    Stack()->setCurrentWidget(ReportView());
  } else {
    // vsIcon places items left to right in icon mode, vsSmallIcon does so in list mode, and vsList
    // runs top to bottom and wraps into further columns.
    icons->setViewMode(Value == vsIcon ? QListView::IconMode : QListView::ListMode);
    icons->setFlow(Value == vsList ? QListView::TopToBottom : QListView::LeftToRight);
    icons->setWrapping(true);
    icons->setWordWrap(FWordWrap);
    Stack()->setCurrentWidget(icons);
  }
  // Icon size and image list both depend on the style, so the rows are rewritten after the switch.
  RefreshIcons();
}

void TCustomListView::SetLargeImages(TCustomImageList* Value) {
  if (Value == FLargeImages) return;
  if (FLargeImages) FLargeImages->RemoveFreeNotification(this);
  FLargeImages = Value;
  // Asks the list to announce its destruction; Notification then clears the pointer. The old
  // list's request is withdrawn first, so it does not hold on to this view.
  if (Value) Value->FreeNotification(this);
  RefreshIcons();
}

void TCustomListView::SetSmallImages(TCustomImageList* Value) {
  if (Value == FSmallImages) return;
  if (FSmallImages) FSmallImages->RemoveFreeNotification(this);
  FSmallImages = Value;
  if (Value) Value->FreeNotification(this);
  RefreshIcons();
}

void TCustomListView::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // Clears the pointers without rewriting the rows, as the list is on its way out and must not be
  // asked for pictures.
  if (operation != opRemove) return;
  if (component == FLargeImages) FLargeImages = nullptr;
  if (component == FSmallImages) FSmallImages = nullptr;
}

void TCustomListView::SetReadOnly(bool Value) {
  FReadOnly = Value;
  const auto triggers = Value ? QAbstractItemView::NoEditTriggers
                              : QAbstractItemView::EditTriggers(QAbstractItemView::SelectedClicked |
                                                                QAbstractItemView::EditKeyPressed);
  ReportView()->setEditTriggers(triggers);
  IconView()->setEditTriggers(triggers);
  // Editing needs both a trigger on the view and the editable flag on the cell, so the rows are
  // rewritten to update the flag.
  for (auto& i : FItems) ItemChanged(i.get());
}

void TCustomListView::SetMultiSelect(bool Value) {
  FMultiSelect = Value;
  const auto mode = Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
  ReportView()->setSelectionMode(mode);
  IconView()->setSelectionMode(mode);
}

void TCustomListView::SetWordWrap(bool Value) {
  FWordWrap = Value;
  IconView()->setWordWrap(Value);
}

// Sorts once, at the moment of setting. InsertItem does not look at the sort type, so items added
// later stay where they were inserted until the next sort.
void TCustomListView::SetSortType(TSortType Value) {
  FSortType = Value;
  if (Value != stNone) AlphaSort();
}

bool TCustomListView::ItemSelected(const TListItem* item) const {
  const int row = IndexOf(item);
  // The row counts as selected when its cells in all columns are; SelectItem therefore selects
  // with the Rows flag.
  return row >= 0 && ReportView()->selectionModel()->isRowSelected(row, QModelIndex());
}

void TCustomListView::SelectItem(TListItem* item, bool selected) {
  const int row = IndexOf(item);
  if (row < 0) return;
  auto* sm = ReportView()->selectionModel();
  const QModelIndex index = FModel->index(row, 0);
  auto flags = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
               QItemSelectionModel::Rows;
  // Without multi-selection the old selection is dropped in the same step, so one signal covers
  // both. With it, the item joins those already selected.
  if (selected && !FMultiSelect) flags |= QItemSelectionModel::Clear;
  sm->select(index, flags);
  // Moves the current item along without altering the selection just made.
  if (selected) sm->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void TCustomListView::FocusItem(TListItem* item) {
  const int row = IndexOf(item);
  if (row >= 0)
    ReportView()->selectionModel()->setCurrentIndex(FModel->index(row, 0), QItemSelectionModel::NoUpdate);
}

void TCustomListView::ShowItem(TListItem* item) {
  const int row = IndexOf(item);
  if (row < 0) return;
  if (FViewStyle == vsReport)
    ReportView()->scrollTo(FModel->index(row, 0));
  else
    IconView()->scrollTo(FModel->index(row, 0));
}

// With several items selected, this is the first in item order, not the one selected last.
TListItem* TCustomListView::Selected() const {
  for (auto& i : FItems)
    if (ItemSelected(i.get())) return i.get();
  return nullptr;
}

// Null clears the selection. Under multi-selection an item is added to the selection rather than
// replacing it, as SelectItem then leaves the others alone.
void TCustomListView::SetSelected(TListItem* Value) {
  if (!Value) {
    ClearSelection();
    return;
  }
  SelectItem(Value, true);
}

int TCustomListView::SelCount() const {
  int n = 0;
  for (auto& i : FItems) n += ItemSelected(i.get()) ? 1 : 0;
  return n;
}

// The current item stays, so ItemFocused can still return one when nothing is selected.
void TCustomListView::ClearSelection() { ReportView()->selectionModel()->clearSelection(); }

TListItem* TCustomListView::ItemFocused() const {
  const QModelIndex i = ReportView()->selectionModel()->currentIndex();
  return i.isValid() && i.row() < ItemCount() ? FItems[static_cast<size_t>(i.row())].get() : nullptr;
}

TListItem* TCustomListView::GetItemAt(int x, int y) const {
  auto* view = qobject_cast<QAbstractItemView*>(ActiveView());
  // The point is relative to the control, while indexAt expects the scrolled area inside it. In
  // report style the header lies above that area: with a header 24 high and no frame, y = 30
  // becomes 6.
  const QPoint vp = view->viewport()->mapFrom(Stack(), QPoint(x, y));
  const QModelIndex i = view->indexAt(vp);
  return i.isValid() && i.row() < ItemCount() ? FItems[static_cast<size_t>(i.row())].get() : nullptr;
}

// Turns Qt's signal into one OnSelectItem per item that differs, deselections first. From A and B
// to B and C it reports A as false, then C as true, and says nothing about B.
void TCustomListView::SelectionChanged() {
  if (FSyncing) return;
  std::vector<TListItem*> now;
  for (auto& i : FItems)
    if (ItemSelected(i.get())) now.push_back(i.get());
  const std::vector<TListItem*> before = FLastSelected;
  // Stored before the handlers run: a handler may change the selection and re-enter here, and that
  // call must compare with the present state. The loops work on local copies for the same reason.
  FLastSelected = now;
  if (!FOnSelectItem) return;
  // A handler may delete items, so IndexOf confirms that the item still exists before it is passed
  // on.
  for (TListItem* i : before)
    if (std::find(now.begin(), now.end(), i) == now.end() && IndexOf(i) >= 0) FOnSelectItem(this, i, false);
  for (TListItem* i : now)
    if (std::find(before.begin(), before.end(), i) == before.end() && IndexOf(i) >= 0)
      FOnSelectItem(this, i, true);
}

// Compares captions without regard to case, in full or, with Partial, as a prefix. Returns null
// when nothing matches.
TListItem* TCustomListView::FindCaption(int StartIndex, const AnsiString& Value, bool Partial, bool Inclusive,
                                        bool Wrap) const {
  const int n = ItemCount();
  if (n == 0) return nullptr;
  auto matches = [&](const TListItem* item) {
    const AnsiString& c = item->Caption();
    if (Partial) return c.size() >= Value.size() && AnsiCompareText(c.substr(0, Value.size()), Value) == 0;
    return AnsiCompareText(c, Value) == 0;
  };
  // With five items, StartIndex 2 and Inclusive false, the search looks at 3 and 4 and, with Wrap,
  // at 0, 1 and 2, so the starting item comes last. StartIndex -1 without Inclusive begins at 0.
  int start = StartIndex + (Inclusive ? 0 : 1);
  if (start < 0) start = 0;
  for (int i = start; i < n; ++i)
    if (matches(FItems[static_cast<size_t>(i)].get())) return FItems[static_cast<size_t>(i)].get();
  if (Wrap)
    for (int i = 0; i < std::min(start, n); ++i)
      if (matches(FItems[static_cast<size_t>(i)].get())) return FItems[static_cast<size_t>(i)].get();
  return nullptr;
}

// Walks the items in the same order as FindCaption but compares the Data pointer itself. A null
// Value finds the first item without data.
TListItem* TCustomListView::FindData(int StartIndex, void* Value, bool Inclusive, bool Wrap) const {
  const int n = ItemCount();
  int start = std::max(0, StartIndex + (Inclusive ? 0 : 1));
  for (int i = start; i < n; ++i)
    if (FItems[static_cast<size_t>(i)]->Data() == Value) return FItems[static_cast<size_t>(i)].get();
  if (Wrap)
    for (int i = 0; i < std::min(start, n); ++i)
      if (FItems[static_cast<size_t>(i)]->Data() == Value) return FItems[static_cast<size_t>(i)].get();
  return nullptr;
}

bool TCustomListView::CustomSort(const TLVCustomSort& compare, intptr_t data) {
  if (!compare) return false;
  // The selection as it stands before the rows move.
  std::vector<TListItem*> selected;
  for (auto& i : FItems)
    if (ItemSelected(i.get())) selected.push_back(i.get());
  // Selection and focus are read by row, and FItems is about to change order while the rows have
  // not, so they must be collected before the sort.
  TListItem* focused = ItemFocused();
  // A negative result puts a before b; the stable sort leaves items that compare equal in their
  // former order.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [&](const auto& a, const auto& b) { return compare(a.get(), b.get(), data) < 0; });
  // While an update is open only FItems is sorted here; the rows are made anew by EndUpdate.
  if (FUpdateCount == 0) Rebuild(selected, focused);
  return true;
}

bool TCustomListView::AlphaSort() {
  if (FOnCompare)
    return CustomSort(
        [this](TListItem* a, TListItem* b, intptr_t data) {
          // A handler that leaves the result untouched declares the two items equal.
          int r = 0;
          FOnCompare(this, a, b, data, r);
          return r;
        },
        0);
  return CustomSort([](TListItem* a, TListItem* b,
                       intptr_t) { return AnsiCompareText(a->Caption(), b->Caption()); },
                    0);
}

// --- TTreeNode ------------------------------------------------------------------------------

VN_PUBLISHED(TTreeNode) {}

TTreeNode::~TTreeNode() = default;

// The text is kept in the Qt item alone, so an edit by the user is visible here at once. A node
// cut off from its item has empty text.
AnsiString TTreeNode::Text() const { return FItem ? FromQt(FItem->text(0)) : AnsiString(); }

void TTreeNode::SetText(const AnsiString& Value) {
  if (FItem) FItem->setText(0, ToQt(Value));
}

void TTreeNode::SetImageIndex(int Value) {
  FImageIndex = Value;
  if (FView) FView->NodeImageChanged(this);
}

bool TTreeNode::Expanded() const { return FItem && FItem->isExpanded(); }
void TTreeNode::SetExpanded(bool Value) {
  if (!FItem || Value == Expanded()) return;
  // Asks OnExpanding before anything is opened; a refusal leaves the node closed and no event
  // follows.
  if (Value && FView && !FView->CanExpand(this)) return;
  // Asked already: the widget's signal does not ask again.
  const bool was = FView ? FView->Syncing() : false;
  // With the flag raised, the widget's own handlers stay silent, so OnExpanded or OnCollapsed is
  // fired below. The former value is put back rather than false, because the call may come from
  // code that already holds the flag.
  if (FView) FView->SetSyncing(true);
  FItem->setExpanded(Value);
  if (FView) {
    FView->SetSyncing(was);
    if (Value && FView->OnExpanded()) FView->OnExpanded()(FView, this);
    if (!Value && FView->OnCollapsed()) FView->OnCollapsed()(FView, this);
  }
}

// Children are counted after the node was opened, so those added by an OnExpanding handler are
// expanded too. The recursion goes on below a node whose opening was refused.
void TTreeNode::Expand(bool recurse) {
  SetExpanded(true);
  if (recurse)
    for (int i = 0; i < Count(); ++i) Item(i)->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
  SetExpanded(false);
  if (recurse)
    for (int i = 0; i < Count(); ++i) Item(i)->Collapse(true);
}

bool TTreeNode::Selected() const { return FView && FView->Selected() == this; }
void TTreeNode::SetSelected(bool Value) {
  if (FView && Value) FView->SetSelected(this);
}

// A top-level node has no parent item, and NodeOf turns that into null.
TTreeNode* TTreeNode::Parent() const { return FItem && FView ? FView->NodeOf(FItem->parent()) : nullptr; }
int TTreeNode::Count() const { return FItem ? FItem->childCount() : 0; }

TTreeNode* TTreeNode::Item(int index) const {
  if (!FItem || index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FView->NodeOf(FItem->child(index));
}

// Top-level items have no parent item to ask, so the tree itself gives their position. Returns -1
// when the node is in no tree.
int TTreeNode::Index() const {
  if (!FItem) return -1;
  if (QTreeWidgetItem* p = FItem->parent()) return p->indexOfChild(FItem);
  return FItem->treeWidget() ? FItem->treeWidget()->indexOfTopLevelItem(FItem) : -1;
}

// Null after the last sibling; top-level nodes are siblings of one another.
TTreeNode* TTreeNode::GetNextSibling() const {
  if (!FItem || !FView) return nullptr;
  const int i = Index() + 1;
  QTreeWidgetItem* next =
      FItem->parent()
          ? (i < FItem->parent()->childCount() ? FItem->parent()->child(i) : nullptr)
          : (i < FView->TreeWidget()->topLevelItemCount() ? FView->TreeWidget()->topLevelItem(i) : nullptr);
  return FView->NodeOf(next);
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  if (!FItem || !FView) return nullptr;
  const int i = Index() - 1;
  if (i < 0) return nullptr;
  return FView->NodeOf(FItem->parent() ? FItem->parent()->child(i) : FView->TreeWidget()->topLevelItem(i));
}

// Counts the ancestors: 0 for a top-level node, 1 for its children.
int TTreeNode::Level() const {
  int level = 0;
  for (QTreeWidgetItem* p = FItem ? FItem->parent() : nullptr; p; p = p->parent()) ++level;
  return level;
}

// The position in the order Nodes uses, parents before their children. Nodes walks the tree from
// the start for each index, so this is slow on a large tree and best kept out of loops.
int TTreeNode::AbsoluteIndex() const {
  if (!FView) return -1;
  for (int i = 0; i < FView->NodeCount(); ++i)
    if (FView->Nodes(i) == this) return i;
  return -1;
}

void TTreeNode::MakeVisible() {
  if (FItem && FItem->treeWidget()) FItem->treeWidget()->scrollToItem(FItem);
}

// Destroys this node and those below it when it is part of a view; none of their pointers may be
// used afterwards.
void TTreeNode::Delete() {
  if (FView) FView->DeleteNode(this);
}

// Takes the last child until none is left; each Delete removes the item, so the count falls and
// the loop ends.
void TTreeNode::DeleteChildren() {
  while (Count() > 0) Item(Count() - 1)->Delete();
}

// --- TCustomTreeView ------------------------------------------------------------------------

VN_PUBLISHED(TCustomTreeView) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Bool("ReadOnly", &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly).Default(false);
  p.Bool("ShowLines", &TCustomTreeView::ShowLines, &TCustomTreeView::SetShowLines).Default(true);
  p.Bool("ShowRoot", &TCustomTreeView::ShowRoot, &TCustomTreeView::SetShowRoot).Default(true);
}
VN_PUBLISHED(TTreeView) {}

TCustomTreeView::TCustomTreeView(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetControlStyle((ControlStyle() & ~csClickEvents) | csDoubleClicks);
  auto* tree = new QTreeWidget;
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  AdoptWidget(tree);
  QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
    if (FSyncing) return;
    TTreeNode* node = NodeOf(now);
    // The question is put before the change is accepted, and FLastSelected still names the old
    // node at that time. Coming back to the remembered node asks nothing.
    if (FOnChanging && node != FLastSelected) {
      bool allow = true;
      FOnChanging(this, node, allow);
      if (!allow) {
        // Refused: the old node stays selected.
        FSyncing = true;
        // Qt has already moved the current item, so it is moved back under FSyncing, which keeps
        // this handler from asking again. Without a former node the tree ends up with no current
        // item.
        TreeWidget()->setCurrentItem(FLastSelected ? FLastSelected->WidgetItem() : nullptr);
        FSyncing = false;
        return;
      }
    }
    FLastSelected = node;
    if (FOnChange) FOnChange(this, node);
    vn::vcl::FreeDeviceContexts();
  });
  QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [this](QTreeWidgetItem* item) {
    if (FSyncing) return;
    TTreeNode* node = NodeOf(item);
    // Reached when the user opens a node; SetExpanded has asked already and holds FSyncing, so the
    // question is put once in either case.
    if (!CanExpand(node)) {
      // Refused: closed again once the widget is done opening it.
      QTimer::singleShot(0, TreeWidget(), [this, item] {
        FSyncing = true;
        item->setExpanded(false);
        FSyncing = false;
      });
      return;
    }
    if (FOnExpanded) FOnExpanded(this, node);
  });
  QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, [this](QTreeWidgetItem* item) {
    // Closing cannot be refused; it is just reported.
    if (!FSyncing && FOnCollapsed) FOnCollapsed(this, NodeOf(item));
  });
}

TCustomTreeView::~TCustomTreeView() {
  // Signals sent while the widget is taken down must not reach the handlers. The nodes lose their
  // view and item, after which their methods do nothing or return empty values.
  FSyncing = true;
  for (auto& n : FNodes) {
    n->FView = nullptr;
    n->FItem = nullptr;
  }
}

QTreeWidget* TCustomTreeView::TreeWidget() const { return qobject_cast<QTreeWidget*>(WidgetHandle()); }

TTreeNode* TCustomTreeView::NodeOf(const QTreeWidgetItem* item) const {
  return item ? static_cast<TTreeNode*>(item->data(0, kItemRole).value<void*>()) : nullptr;
}

// Ties a new node to its Qt item in both directions. FNodes grows in order of creation, not in
// tree order, and the unique_ptr keeps a node's address fixed when the vector moves its elements.
TTreeNode* TCustomTreeView::MakeNode(QTreeWidgetItem* item, const AnsiString& text, void* data) {
  FNodes.push_back(std::make_unique<TTreeNode>(this, item));
  TTreeNode* node = FNodes.back().get();
  FSyncing = true;
  item->setData(0, kItemRole, QVariant::fromValue(static_cast<void*>(node)));
  item->setText(0, ToQt(text));
  if (!FReadOnly) item->setFlags(item->flags() | Qt::ItemIsEditable);
  FSyncing = false;
  node->FData = data;
  return node;
}

// The Qt constructor appends the item as the last child and hands it to its parent. A null parent
// makes a top-level node at the end.
TTreeNode* TCustomTreeView::AddChildObject(TTreeNode* parent, const AnsiString& text, void* data) {
  auto* item = parent && parent->FItem ? new QTreeWidgetItem(parent->FItem) : new QTreeWidgetItem(TreeWidget());
  return MakeNode(item, text, data);
}

TTreeNode* TCustomTreeView::AddChild(TTreeNode* parent, const AnsiString& text) {
  return AddChildObject(parent, text, nullptr);
}

// Appends at the end of the sibling's level, not right after the sibling; a null sibling means the
// top level.
TTreeNode* TCustomTreeView::Add(TTreeNode* sibling, const AnsiString& text) {
  return AddChildObject(sibling ? sibling->Parent() : nullptr, text, nullptr);
}

// The new node takes the given node's place: before a node at index 2 it gets 2 and the other
// moves to 3. Without a node it is appended at the top level.
TTreeNode* TCustomTreeView::Insert(TTreeNode* node, const AnsiString& text) {
  if (!node || !node->FItem) return AddChild(nullptr, text);
  auto* item = new QTreeWidgetItem;
  if (QTreeWidgetItem* p = node->FItem->parent())
    p->insertChild(p->indexOfChild(node->FItem), item);
  else
    TreeWidget()->insertTopLevelItem(TreeWidget()->indexOfTopLevelItem(node->FItem), item);
  return MakeNode(item, text, nullptr);
}

// Frees the node objects of an item and its descendants, children first, and leaves the Qt items
// in place. FLastSelected is cleared if its node is among them. The items hold dead pointers
// afterwards, so the caller must keep FSyncing raised and delete them at once.
void TCustomTreeView::Forget(QTreeWidgetItem* item) {
  for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
  TTreeNode* node = NodeOf(item);
  if (node == FLastSelected) FLastSelected = nullptr;
  std::erase_if(FNodes, [node](const auto& n) { return n.get() == node; });
}

void TCustomTreeView::DeleteNode(TTreeNode* node) {
  if (!node || node->FView != this || !node->FItem) return;
  // Read before Forget, which frees the node. Deleting the item then deletes its child items with
  // it.
  QTreeWidgetItem* item = node->FItem;
  FSyncing = true;
  Forget(item);
  delete item;
  FSyncing = false;
}

// The nodes are freed while the items still point to them, so FSyncing must cover clear as well; a
// current-item signal would otherwise look up a freed node.
void TCustomTreeView::ClearNodes() {
  FSyncing = true;
  FNodes.clear();
  FLastSelected = nullptr;
  TreeWidget()->clear();
  FSyncing = false;
}

int TCustomTreeView::NodeCount() const { return static_cast<int>(FNodes.size()); }

// Counts through the tree depth first, collapsed branches included: with A holding A1, followed by
// B, index 0 is A, 1 is A1 and 2 is B. A negative or too large index visits the whole tree and
// then throws.
TTreeNode* TCustomTreeView::Nodes(int absoluteIndex) const {
  int k = 0;
  TTreeNode* found = nullptr;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    if (found) return;
    if (k++ == absoluteIndex) {
      found = NodeOf(item);
      return;
    }
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < TreeWidget()->topLevelItemCount() && !found; ++i) walk(TreeWidget()->topLevelItem(i));
  if (!found) throw EListError("List index out of bounds (" + std::to_string(absoluteIndex) + ")");
  return found;
}

TTreeNode* TCustomTreeView::GetFirstNode() const {
  return TreeWidget()->topLevelItemCount() ? NodeOf(TreeWidget()->topLevelItem(0)) : nullptr;
}

TTreeNode* TCustomTreeView::Selected() const { return NodeOf(TreeWidget()->currentItem()); }

// The call runs through the same handler as a click, so OnChanging may refuse it and Selected may
// still be the old node afterwards. Null leaves no node selected.
void TCustomTreeView::SetSelected(TTreeNode* Value) {
  // Set in code, the change is reported as the desktop's tree reports it.
  TreeWidget()->setCurrentItem(Value ? Value->FItem : nullptr);
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const {
  QTreeWidget* t = TreeWidget();
  return NodeOf(t->itemAt(t->viewport()->mapFrom(t, QPoint(x, y))));
}

void TCustomTreeView::SetImages(TCustomImageList* Value) {
  if (Value == FImages) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  // Without a list the icon size is left as it was; the loop below then clears the nodes' icons.
  if (Value) {
    Value->FreeNotification(this);
    TreeWidget()->setIconSize(QSize(Value->Width(), Value->Height()));
  }
  for (auto& n : FNodes) NodeImageChanged(n.get());
}

// Allowed unless the handler says otherwise. The handler may add children here, before the node is
// shown open.
bool TCustomTreeView::CanExpand(TTreeNode* node) {
  bool allow = true;
  if (FOnExpanding) FOnExpanding(this, node, allow);
  return allow;
}

void TCustomTreeView::NodeImageChanged(TTreeNode* node) {
  if (!node->FItem) return;
  FSyncing = true;
  node->FItem->setIcon(0, FImages && node->ImageIndex() >= 0 ? vn::vcl::ImageListIcon(FImages, node->ImageIndex())
                                                             : QIcon());
  FSyncing = false;
}

void TCustomTreeView::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == opRemove && component == FImages) FImages = nullptr;
}

void TCustomTreeView::SetReadOnly(bool Value) {
  FReadOnly = Value;
  TreeWidget()->setEditTriggers(Value ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::EditTriggers(QAbstractItemView::SelectedClicked |
                                                                        QAbstractItemView::EditKeyPressed));
}

void TCustomTreeView::SetShowLines(bool Value) {
  FShowLines = Value;
  TreeWidget()->setIndentation(Value ? 20 : 12);
}

void TCustomTreeView::SetShowRoot(bool Value) {
  FShowRoot = Value;
  TreeWidget()->setRootIsDecorated(Value);
}

void TCustomTreeView::FullExpand() { TreeWidget()->expandAll(); }
void TCustomTreeView::FullCollapse() { TreeWidget()->collapseAll(); }
// Not counted, unlike in the list view: one EndUpdate turns painting on again however many
// BeginUpdate calls came before.
void TCustomTreeView::BeginUpdate() { TreeWidget()->setUpdatesEnabled(false); }
void TCustomTreeView::EndUpdate() { TreeWidget()->setUpdatesEnabled(true); }

// --- owner-drawn icon view ------------------------------------------------------------

void TCustomListView::SetOnDrawItem(TLVDrawItemEvent Value) {
  FOnDrawItem = std::move(Value);
  QListView* icons = IconView();
  if (FOnDrawItem) {
    // The delegate is a child of the icon view, which frees it; setItemDelegate itself takes no
    // ownership.
    icons->setItemDelegate(new ItemDrawDelegate(icons, this));
    // Free movement lets the owner place items; they are not dragged.
    icons->setMovement(QListView::Free);
    icons->setDragEnabled(false);
    // Adjust would lay the items out again on each resize and undo the positions given by the
    // program.
    icons->setResizeMode(QListView::Fixed);
    icons->setSpacing(0);
    // Holds because sizeHint gives the same size for each item; Qt may then measure one and skip
    // the rest.
    icons->setUniformItemSizes(true);
    // Scrolling by pixels makes the scroll bar values usable as the pixel offset that ViewOrigin
    // returns.
    icons->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    icons->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  } else {
    // Goes back to Qt's drawing and to the movement and resize mode set in the constructor.
    icons->setItemDelegate(new QStyledItemDelegate(icons));
    icons->setMovement(QListView::Static);
    icons->setResizeMode(QListView::Adjust);
  }
}

// Leaves 2 on either side of the icon; the extra 8 in height cover 2 above it, 2 below it and 4
// around the text. A 32x32 icon with a line height of 15 gives 36x55.
TSize TCustomListView::ItemSize() const {
  TCustomImageList* images = FLargeImages;
  const int w = images ? images->Width() : 32, h = images ? images->Height() : 32;
  const int line = IconView()->fontMetrics().height();
  return TSize{w + 4, h + line + 8};
}

void TCustomListView::SetItemPosition(TListItem* item, TPoint p) {
  const int row = IndexOf(item);
  // The cast holds because the constructor makes the icon view as an IconListView, which opens up
  // this protected method. Qt ignores the call under static movement, so a draw handler must be
  // set first.
  if (row >= 0)
    static_cast<IconListView*>(IconView())->setPositionForIndex(QPoint(p.X, p.Y), FModel->index(row, 0));
}

// Gives the item's place in the icon view's visible area, so it shifts with scrolling; an unknown
// item gives an empty rectangle.
TRect TCustomListView::ItemBounds(const TListItem* item) const {
  const int row = IndexOf(item);
  if (row < 0) return TRect{};
  const QRect r = IconView()->visualRect(FModel->index(row, 0));
  // Right and bottom are computed because QRect's own right is one less than left plus width: left
  // 10 and width 36 give 46 here, not 45.
  return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

TPoint TCustomListView::ViewOrigin() const {
  QListView* icons = IconView();
  return TPoint{icons->horizontalScrollBar()->value(), icons->verticalScrollBar()->value()};
}

// The area for items in the view now shown, without header and scroll bars.
TRect TCustomListView::ViewClientRect() const {
  const QRect r = qobject_cast<QAbstractItemView*>(ActiveView())->viewport()->rect();
  return Rect(0, 0, r.width(), r.height());
}

// Asks for a repaint of the item's first cell without reading the item again; changed texts or
// icons reach the model through ItemChanged.
void TCustomListView::UpdateItem(const TListItem* item) {
  const int row = IndexOf(item);
  if (row >= 0) qobject_cast<QAbstractItemView*>(ActiveView())->update(FModel->index(row, 0));
}
