/*
 * Backs VCL-style list boxes, check list boxes, combo boxes and memos with Qt widgets. For lists
 * and combos, the program's strings live in TControlStrings, which changes its own copy first and
 * then calls a sink that mirrors the change into the widget; the memo keeps no copy and splits the
 * widget's text on demand. User actions travel the other way, from Qt signals to the control's
 * event handlers, with FreeDeviceContexts called last. Signal blockers and FSettingSelection keep
 * program changes to lists from looking like user choices. Owner-drawn items reach DrawItem
 * through a device context parked in a static for the length of the paint call.
 */
#include "platform/vcl/list_controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextBlock>
#include <algorithm>

#include "platform/rtl/str_utils.h"
#include "platform/vcl/publish.h"
#include "platform/vcl/widget_link.h"

using vn::vcl::FromQt;
using vn::vcl::ToQt;

// --- TControlStrings -----------------------------------------------------------

namespace vn::vcl {

void TControlStrings::Check(int index, int count) const {
  if (index < 0 || index >= count) Error("List index out of bounds (%d)", index);
}

// Objects attached to the lines are plain pointers that this list does not own: Clear and Delete
// drop them without freeing them. The sink runs after FLines has changed, so a callback that reads
// the strings back sees the new state.
void TControlStrings::Clear() {
  FLines.clear();
  if (FSink.Cleared) FSink.Cleared();
}

void TControlStrings::Delete(int index) {
  Check(index, Count());
  FLines.erase(FLines.begin() + index);
  if (FSink.Deleted) FSink.Deleted(index);
}

void TControlStrings::Insert(int index, const AnsiString& s) {
  // Count() itself is a legal position here, meaning append: with 3 lines, index 3 adds a fourth
  // and index 4 is an error. The other members stop at Count() - 1.
  Check(index, Count() + 1);
  FLines.insert(FLines.begin() + index, {s, nullptr});
  if (FSink.Inserted) FSink.Inserted(index, s);
}

AnsiString TControlStrings::Get(int index) const {
  Check(index, Count());
  return FLines[static_cast<size_t>(index)].first;
}

void TControlStrings::Put(int index, const AnsiString& s) {
  Check(index, Count());
  FLines[static_cast<size_t>(index)].first = s;
  if (FSink.Changed) FSink.Changed(index, s);
}

TObject* TControlStrings::GetObject(int index) const {
  Check(index, Count());
  return FLines[static_cast<size_t>(index)].second;
}

// The sink is not told, because the widget's rows carry only the text. Code that rebuilds the
// lines, such as SortItems, must therefore carry the objects over itself.
void TControlStrings::PutObject(int index, TObject* obj) {
  Check(index, Count());
  FLines[static_cast<size_t>(index)].second = obj;
}

namespace {

TOwnerDrawState StateOf(const QStyleOptionViewItem& option, bool enabled) {
  TOwnerDrawState s;
  if (option.state & QStyle::State_Selected) s.Include(odSelected);
  if (option.state & QStyle::State_HasFocus) s.Include(odFocused);
  if (!enabled) s.Include(odDisabled);
  return s;
}

// Owner-drawn items: the control's DrawItem paints each on its canvas.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  OwnerDrawDelegate(QObject* parent, std::function<void(int, const TRect&, TOwnerDrawState)> draw,
                    std::function<int(int)> height)
      : QStyledItemDelegate(parent), FDraw(std::move(draw)), FHeight(std::move(height)) {}
  // The callback draws in coordinates local to the item, so its rectangle starts at 0, 0 wherever
  // the row sits in the view. DrawItem has no context parameter; FCurrentDC hands it over and is
  // valid only while FDraw runs.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    PaintThroughContext(painter, r, clWindow, [&](HDC dc) {
      FCurrentDC = dc;
      FDraw(index.row(), Rect(0, 0, r.width(), r.height()), StateOf(option, option.state & QStyle::State_Enabled));
      FCurrentDC = nullptr;
    });
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The height is kept to at least one pixel, even when a measuring handler answers zero or
    // less.
    return QSize(option.rect.width(), std::max(1, FHeight(index.row())));
  }
  static HDC CurrentDC() { return FCurrentDC; }

 private:
  std::function<void(int, const TRect&, TOwnerDrawState)> FDraw;
  std::function<int(int)> FHeight;
  static inline HDC FCurrentDC = nullptr;
};

// Runs DrawItem with the control's canvas on the delegate's context, with
// the VCL's preparation: the control's font and colour, highlight when selected.
void DrawOnCanvas(TControl* control, TCanvas* canvas, int index, TOwnerDrawState state,
                  const std::function<void()>& draw) {
  // Outside a delegate's paint call there is no current context, so a direct call to DrawItem ends
  // here without drawing and without running the control's draw handler.
  HDC dc = OwnerDrawDelegate::CurrentDC();
  if (!dc || !canvas) return;
  static_cast<TControlCanvas*>(canvas)->PaintOn(dc, [&] {
    // The order matters: assigning the control's font replaces the canvas font's colour, so the
    // highlight colours must come after it. Both are set before draw(), which lets a handler start
    // from a prepared canvas and override it.
    canvas->Font().Assign(control->Font());
    canvas->Brush().SetColor(control->Color());
    canvas->Brush().SetStyle(bsSolid);
    if (index >= 0 && state.Contains(odSelected)) {
      canvas->Brush().SetColor(clHighlight);
      canvas->Font().SetColor(clHighlightText);
    }
    draw();
  });
}

}  // namespace
}  // namespace vn::vcl

namespace {
const TEnumInfo ListBoxStyleInfo{"TListBoxStyle", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"}};
const TEnumInfo ComboBoxStyleInfo{"TComboBoxStyle",
                                  {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                                   "csOwnerDrawVariable"}};
const TEnumInfo ScrollStyleInfo{"TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}};

}  // namespace

// --- TCustomListBox --------------------------------------------------------------------

VN_PUBLISHED(TCustomListBox) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Integer("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).Default(16);
  p.Strings("Items", &TCustomListBox::Items);
  p.Bool("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false);
  p.Bool("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false);
  p.Enum("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle, ListBoxStyleInfo).Default(lbStandard);
}
VN_PUBLISHED(TListBox) {}

TCustomListBox::TCustomListBox(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  // Click is raised from the selection signal connected below, so the general click events are
  // taken out of the style while double clicks stay.
  SetControlStyle((ControlStyle() & ~csClickEvents) | csDoubleClicks);
  CreateCanvas();
  auto* list = new QListWidget;
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(false);
  // ListWidget() looks the widget up through the control's handle, so the widget must be adopted
  // before anything calls it, including the constructor of a derived class.
  AdoptWidget(list);
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] {
    // The user's choice clicks, as the desktop's list boxes report it.
    if (FSettingSelection) return;
    Click();
    vn::vcl::FreeDeviceContexts();
  });
  vn::vcl::TControlStrings::Sink sink;
  // The blocker covers only the row insertion and is gone when ItemAdded runs. ItemAdded needs the
  // row to exist at index i, so it comes before SortItems, which clears and refills the list and
  // may leave the new line at another index.
  sink.Inserted = [this](int i, const AnsiString& s) {
    if (QListWidget* l = ListWidget()) {
      const QSignalBlocker block(l);
      l->insertItem(i, ToQt(s));
    }
    ItemAdded(i);
    if (FSorted) SortItems();
  };
  sink.Changed = [this](int i, const AnsiString& s) {
    if (QListWidget* l = ListWidget(); l && l->item(i)) l->item(i)->setText(ToQt(s));
    if (FSorted) SortItems();
  };
  sink.Deleted = [this](int i) {
    if (QListWidget* l = ListWidget()) {
      const QSignalBlocker block(l);
      // takeItem removes the row from the list and passes ownership to the caller, so the item has
      // to be deleted here. For a row that does not exist it returns null, and deleting null does
      // nothing.
      delete l->takeItem(i);
    }
  };
  sink.Cleared = [this] {
    if (QListWidget* l = ListWidget()) {
      const QSignalBlocker block(l);
      l->clear();
    }
  };
  FItems = std::make_unique<vn::vcl::TControlStrings>(std::move(sink));
}

TCustomListBox::~TCustomListBox() = default;

// Gives null when there is no widget or it is of another class. Callers test for that, and the
// strings in FItems stay usable without a widget.
QListWidget* TCustomListBox::ListWidget() const { return qobject_cast<QListWidget*>(WidgetHandle()); }

void TCustomListBox::ItemAdded(int) {}

// Copies the lines with their objects, sorts the copy and adds everything again through FItems, so
// strings and widget rows stay in step. With "b", "a" and row 0 selected, the result is "a", "b"
// with row 1 selected. The selection is found again by text, so among equal lines the first match
// gets it. AnsiCompareText ignores case, and the stable sort keeps lines that differ only in case
// in their earlier order.
void TCustomListBox::SortItems() {
  // Rebuilt in order; the selection follows its line.
  const int sel = ItemIndex();
  const AnsiString selText = sel >= 0 ? FItems->Strings(sel) : AnsiString();
  std::vector<std::pair<AnsiString, TObject*>> lines;
  for (int i = 0; i < FItems->Count(); ++i) lines.emplace_back(FItems->Strings(i), FItems->Objects(i));
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
  // Each AddObject below reaches the Inserted sink, which sorts when FSorted is set. Without
  // switching it off, the rebuild would start another sort for every line added.
  const bool was = FSorted;
  FSorted = false;
  FItems->BeginUpdate();
  FItems->Clear();
  for (auto& [s, o] : lines) FItems->AddObject(s, o);
  FItems->EndUpdate();
  FSorted = was;
  if (sel >= 0) SetItemIndex(FItems->IndexOf(selText));
}

int TCustomListBox::ItemIndex() const { return ListWidget() ? ListWidget()->currentRow() : -1; }

// Every value outside the rows means no selection: with 3 rows, both -1 and 3 clear it. A valid
// row becomes the only selected one, even in multi-select mode. The flag makes the selection
// handler return early, so setting the index from the program raises no Click.
void TCustomListBox::SetItemIndex(int Value) {
  QListWidget* l = ListWidget();
  if (!l) return;
  FSettingSelection = true;
  if (Value < 0 || Value >= l->count()) {
    l->setCurrentRow(-1);
    l->clearSelection();
  } else {
    l->setCurrentRow(Value, QItemSelectionModel::ClearAndSelect);
  }
  FSettingSelection = false;
}

void TCustomListBox::SetMultiSelect(bool Value) {
  FMultiSelect = Value;
  if (QListWidget* l = ListWidget())
    l->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TCustomListBox::Selected(int index) const {
  QListWidget* l = ListWidget();
  if (!l || index < 0 || index >= l->count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return l->item(index)->isSelected();
}

void TCustomListBox::SetSelected(int index, bool value) {
  QListWidget* l = ListWidget();
  if (!l || index < 0 || index >= l->count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  FSettingSelection = true;
  // In single-select mode the current row moves along with the selection, so ItemIndex reports the
  // row just selected. In multi-select mode only this row's mark changes and the current row stays
  // where it was.
  if (!FMultiSelect && value)
    l->setCurrentRow(index);
  else
    l->item(index)->setSelected(value);
  FSettingSelection = false;
}

// A count makes sense only with MultiSelect on; a single-select list answers -1 even when a row is
// selected.
int TCustomListBox::SelCount() const {
  if (!FMultiSelect) return -1;
  return ListWidget() ? static_cast<int>(ListWidget()->selectedItems().size()) : 0;
}

void TCustomListBox::ClearSelection() {
  if (QListWidget* l = ListWidget()) {
    FSettingSelection = true;
    l->clearSelection();
    FSettingSelection = false;
  }
}

// Finds the row under a point one pixel inside the viewport's corner, which is the first one
// visible. An empty list has no row there and gives 0, the same answer as a list scrolled to its
// start.
int TCustomListBox::TopIndex() const {
  QListWidget* l = ListWidget();
  if (!l) return 0;
  const QModelIndex i = l->indexAt(QPoint(1, 1));
  return i.isValid() ? i.row() : 0;
}

void TCustomListBox::SetTopIndex(int Value) {
  QListWidget* l = ListWidget();
  if (l && Value >= 0 && Value < l->count()) l->scrollToItem(l->item(Value), QAbstractItemView::PositionAtTop);
}

// Turning sorting off leaves the lines in their present order, since the order before sorting is
// not remembered. Turning it on sorts at once, and later inserts and text changes sort again
// through the sinks.
void TCustomListBox::SetSorted(bool Value) {
  if (Value == FSorted) return;
  FSorted = Value;
  if (Value) SortItems();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  FStyle = Value;
  QListWidget* l = ListWidget();
  if (!l) return;
  if (Value == lbStandard) {
    l->setItemDelegate(new QStyledItemDelegate(l));
    return;
  }
  // setItemDelegate does not take ownership, so the list is made the delegate's parent and
  // destroys it. The lambdas read the control's fields when called, so a later change of item
  // height needs no new delegate.
  l->setItemDelegate(new vn::vcl::OwnerDrawDelegate(
      l, [this](int i, const TRect& r, TOwnerDrawState s) { DrawItem(i, r, s); },
      [this](int i) {
        // The fixed height is the starting value, so a measuring handler that leaves h alone keeps
        // it. The handler is asked only in the variable style.
        int h = FItemHeight;
        if (FStyle == lbOwnerDrawVariable && FOnMeasureItem) FOnMeasureItem(this, i, h);
        return h;
      }));
}

void TCustomListBox::SetItemHeight(int Value) {
  FItemHeight = std::max(1, Value);
  // Qt keeps the row positions it has worked out, so a new layout is forced to make it ask the
  // delegate for sizes again. The plain delegate of lbStandard does not use this height.
  if (QListWidget* l = ListWidget()) l->doItemsLayout();
}

// A draw handler replaces the default drawing completely, background included. Without one, the
// row is filled with the brush DrawOnCanvas has set, highlighted or not, and the text starts two
// pixels from the left edge.
void TCustomListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
  vn::vcl::DrawOnCanvas(this, Canvas(), index, state, [&] {
    if (FOnDrawItem) {
      FOnDrawItem(this, index, rect, state);
      return;
    }
    Canvas()->FillRect(rect);
    if (index >= 0 && index < FItems->Count()) Canvas()->TextOut(rect.Left + 2, rect.Top, FItems->Strings(index));
  });
}

// The point is relative to the whole widget, frame included, while indexAt expects viewport
// coordinates, hence the mapping. Below the last of 3 rows the answer is -1 when an existing item
// is required and 3, the position after the last, when it is not.
int TCustomListBox::ItemAtPos(TPoint pos, bool existing) const {
  QListWidget* l = ListWidget();
  if (!l) return -1;
  const QPoint vp = l->viewport()->mapFrom(l, QPoint(pos.X, pos.Y));
  const QModelIndex i = l->indexAt(vp);
  if (i.isValid()) return i.row();
  return existing ? -1 : l->count();
}

// The reverse mapping of ItemAtPos: the row's viewport rectangle is moved into widget coordinates.
// A bad index gives an empty rectangle here, where Selected would throw.
TRect TCustomListBox::ItemRect(int index) const {
  QListWidget* l = ListWidget();
  if (!l || index < 0 || index >= l->count()) return TRect{};
  const QRect r = l->visualItemRect(l->item(index));
  const QPoint tl = l->viewport()->mapTo(l, r.topLeft());
  return Bounds(tl.x(), tl.y(), r.width(), r.height());
}

// --- TCheckListBox ---------------------------------------------------------------------

VN_PUBLISHED(TCheckListBox) {
  p.Bool("AllowGrayed", &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed).Default(false);
}

TCheckListBox::TCheckListBox(TComponent* owner) : TCustomListBox(owner) {
  QListWidget* l = ListWidget();
  // itemChanged also fires when the program sets a check mark. ItemAdded and SetState raise the
  // base class's FSettingSelection around their changes, so those do not reach OnClickCheck.
  QObject::connect(l, &QListWidget::itemChanged, l, [this](QListWidgetItem*) {
    if (FSettingSelection) return;
    if (FOnClickCheck) FOnClickCheck(this);
    vn::vcl::FreeDeviceContexts();
  });
}

// Called by the base class's Inserted sink once the row is in the widget. Qt shows a check box
// only for an item that has a check state, so setting Unchecked is what makes the box appear. The
// list's signals are no longer blocked at this point, so the flag is needed to keep OnClickCheck
// quiet. Whether the user can reach the grey state depends on FAllowGrayed at the time the row is
// added.
void TCheckListBox::ItemAdded(int index) {
  QListWidget* l = ListWidget();
  if (!l || !l->item(index)) return;
  FSettingSelection = true;
  QListWidgetItem* item = l->item(index);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable |
                 (FAllowGrayed ? Qt::ItemIsUserTristate : Qt::NoItemFlags));
  item->setCheckState(Qt::Unchecked);
  FSettingSelection = false;
}

TCheckBoxState TCheckListBox::State(int index) const {
  QListWidget* l = ListWidget();
  if (!l || !l->item(index)) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  switch (l->item(index)->checkState()) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
  }
}

// Works in any of the three states whatever AllowGrayed says, since that setting only affects what
// the user's clicks can reach. A value other than cbChecked or cbGrayed unchecks the row.
void TCheckListBox::SetState(int index, TCheckBoxState value) {
  QListWidget* l = ListWidget();
  if (!l || !l->item(index)) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  FSettingSelection = true;
  l->item(index)->setCheckState(value == cbChecked  ? Qt::Checked
                                : value == cbGrayed ? Qt::PartiallyChecked
                                                    : Qt::Unchecked);
  FSettingSelection = false;
}

// --- TCustomComboBox -------------------------------------------------------------------

namespace {
// A combo box whose closed face an owner-drawing control paints, and that
// tells it when the list opens.
class VclComboBox : public QComboBox {
 public:
  explicit VclComboBox(TCustomComboBox* owner) : FOwner(owner) {}
  // The handler runs before the list opens, so it can still fill or change the items that are
  // about to be shown. SetDroppedDown(true) calls showPopup too and so raises the same event.
  void showPopup() override {
    FOwner->DoDropDown();
    QComboBox::showPopup();
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    const TComboBoxStyle s = FOwner->Style();
    if (s != csOwnerDrawFixed && s != csOwnerDrawVariable) return QComboBox::paintEvent(e);
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The style draws the frame and the arrow with an empty option; the current item is left to
    // DrawItem, inside the edit field's rectangle.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // With nothing chosen this is -1 and DrawItem is still called, so a draw handler must cope
    // with a negative index. odComboBoxEdit tells it that the closed face is being painted and not
    // a row of the list.
    const int index = currentIndex();
    TOwnerDrawState state{odComboBoxEdit};
    if (hasFocus()) state.Include(odFocused).Include(odSelected);
    if (!isEnabled()) state.Include(odDisabled);
    vn::vcl::PaintThroughContext(&p, field, clWindow, [&](HDC dc) {
      FEditDC = dc;
      FOwner->DrawItem(index, Rect(0, 0, field.width(), field.height()), state);
      FEditDC = nullptr;
    });
  }

 public:
  // Set only while paintEvent is inside DrawItem. It is separate from the delegate's context, and
  // DrawItem picks between the two by odComboBoxEdit.
  static inline HDC FEditDC = nullptr;

 private:
  TCustomComboBox* FOwner;
};
}  // namespace

VN_PUBLISHED(TCustomComboBox) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Integer("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8);
  p.Integer("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).Default(16);
  p.Strings("Items", &TCustomComboBox::Items);
  p.Integer("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
  p.Bool("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false);
  p.Enum("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle, ComboBoxStyleInfo).Default(csDropDown);
  p.String("Text", &TCustomComboBox::Text, &TCustomComboBox::SetText);
}
VN_PUBLISHED(TComboBox) {}

TCustomComboBox::TCustomComboBox(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 145, 24);
  SetTabStop(true);
  SetControlStyle((ControlStyle() & ~csClickEvents) | csDoubleClicks);
  CreateCanvas();
  auto* box = new VclComboBox(this);
  box->setEditable(true);
  // Left to itself, Qt adds the typed text as a new row when Enter is pressed. That row would be
  // missing from FItems and the two lists would no longer match.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMaxVisibleItems(FDropDownCount);
  AdoptWidget(box);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so no flag is
  // needed as in the list box. The change event comes before the select event.
  QObject::connect(box, &QComboBox::activated, box, [this](int) {
    DoChange();
    DoSelect();
    vn::vcl::FreeDeviceContexts();
  });
  if (QLineEdit* e = box->lineEdit())
    QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString& text) {
      // Typing is limited to MaxLength Shift-JIS bytes.
      if (FMaxLength > 0 && static_cast<int>(FromQt(text).size()) > FMaxLength) {
        QLineEdit* le = ComboWidget()->lineEdit();
        const QSignalBlocker block(le);
        // Whole characters are taken off the end until the bytes fit, so a double-byte character
        // is never split. With a limit of 3, two kana take 4 bytes; one is dropped and 2 bytes
        // remain.
        QString cut = text;
        while (!cut.isEmpty() && static_cast<int>(FromQt(cut).size()) > FMaxLength) cut.chop(1);
        le->setText(cut);
      }
      DoChange();
      vn::vcl::FreeDeviceContexts();
    });
  vn::vcl::TControlStrings::Sink sink;
  sink.Inserted = [this](int i, const AnsiString& s) {
    if (QComboBox* b = ComboWidget()) {
      const QSignalBlocker block(b);
      // Qt makes the first row added to an empty combo box current and copies its text into the
      // edit field. For an editable box, that is undone once the count becomes 1: no row is
      // current and the text the user had is put back.
      const QString keep = b->isEditable() ? b->currentText() : QString();
      b->insertItem(i, ToQt(s));
      if (b->isEditable() && b->count() == 1) b->setCurrentIndex(-1), b->setEditText(keep);
    }
    if (FSorted) SortItems();
  };
  sink.Changed = [this](int i, const AnsiString& s) {
    if (QComboBox* b = ComboWidget()) {
      const QSignalBlocker block(b);
      b->setItemText(i, ToQt(s));
    }
    if (FSorted) SortItems();
  };
  sink.Deleted = [this](int i) {
    if (QComboBox* b = ComboWidget()) {
      const QSignalBlocker block(b);
      b->removeItem(i);
    }
  };
  sink.Cleared = [this] {
    if (QComboBox* b = ComboWidget()) {
      const QSignalBlocker block(b);
      // Clearing a Qt combo box empties its edit field as well. The text is saved and restored, so
      // emptying the items does not lose what was typed.
      const QString keep = b->isEditable() ? b->currentText() : QString();
      b->clear();
      if (b->isEditable()) b->setEditText(keep);
    }
  };
  FItems = std::make_unique<vn::vcl::TControlStrings>(std::move(sink));
}

TCustomComboBox::~TCustomComboBox() = default;

QComboBox* TCustomComboBox::ComboWidget() const { return qobject_cast<QComboBox*>(WidgetHandle()); }

void TCustomComboBox::DoDropDown() {
  if (FOnDropDown) FOnDropDown(this);
}
void TCustomComboBox::DoChange() {
  if (FOnChange) FOnChange(this);
}
void TCustomComboBox::DoSelect() {
  if (FOnSelect) FOnSelect(this);
}

// Works as the list box's sort does, with FSorted off during the rebuild, but keeps the text
// instead of the index. SetTextValue then finds the row again; an editable box keeps its text even
// when no line matches.
void TCustomComboBox::SortItems() {
  const AnsiString text = Text();
  std::vector<std::pair<AnsiString, TObject*>> lines;
  for (int i = 0; i < FItems->Count(); ++i) lines.emplace_back(FItems->Strings(i), FItems->Objects(i));
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
  const bool was = FSorted;
  FSorted = false;
  FItems->Clear();
  for (auto& [s, o] : lines) FItems->AddObject(s, o);
  FSorted = was;
  SetTextValue(text);
}

// Typing does not move Qt's current index. After choosing "Red" at row 0 and typing one more
// letter, Qt still says 0, and the comparison of texts turns that into -1.
int TCustomComboBox::ItemIndex() const {
  QComboBox* b = ComboWidget();
  if (!b) return -1;
  // An editable combo box whose text matches no line has no item.
  if (b->isEditable() && b->currentIndex() >= 0 && b->currentText() != b->itemText(b->currentIndex())) return -1;
  return b->currentIndex();
}

// An index outside the rows clears the choice and, in an editable box, the text too. Neither the
// change nor the select event is raised, because both come from signals that only user input
// emits.
void TCustomComboBox::SetItemIndex(int Value) {
  QComboBox* b = ComboWidget();
  if (!b) return;
  const QSignalBlocker block(b);
  if (Value < 0 || Value >= b->count()) {
    b->setCurrentIndex(-1);
    if (b->isEditable()) b->setEditText(QString());
  } else {
    b->setCurrentIndex(Value);
  }
  b->update();
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  FStyle = Value;
  QComboBox* b = ComboWidget();
  if (!b) return;
  const QSignalBlocker block(b);
  // The index is read before the switch and set again afterwards, so the chosen row survives the
  // change between an editable and a fixed box. setEditable creates or removes the line edit,
  // which is why the selection methods below test it for null.
  const int index = b->currentIndex();
  b->setEditable(Editable());
  b->setCurrentIndex(index);
  if (QLineEdit* e = b->lineEdit())
    QObject::connect(
        e, &QLineEdit::textEdited, e,
        [this](const QString&) {
          DoChange();
          vn::vcl::FreeDeviceContexts();
        },
        Qt::UniqueConnection);
  if (Value == csOwnerDrawFixed || Value == csOwnerDrawVariable) {
    // The delegate paints the rows of the open list only. The closed face is painted by
    // VclComboBox::paintEvent, which reads the style each time it paints.
    b->setItemDelegate(new vn::vcl::OwnerDrawDelegate(
        b, [this](int i, const TRect& r, TOwnerDrawState s) { DrawItem(i, r, s); },
        [this](int i) {
          int h = FItemHeight;
          if (FStyle == csOwnerDrawVariable && FOnMeasureItem) FOnMeasureItem(this, i, h);
          return h;
        }));
  } else {
    b->setItemDelegate(new QStyledItemDelegate(b));
  }
}

void TCustomComboBox::SetDropDownCount(int Value) {
  FDropDownCount = std::max(1, Value);
  if (QComboBox* b = ComboWidget()) b->setMaxVisibleItems(FDropDownCount);
}

void TCustomComboBox::SetSorted(bool Value) {
  if (Value == FSorted) return;
  FSorted = Value;
  if (Value) SortItems();
}

void TCustomComboBox::SetItemHeight(int Value) { FItemHeight = std::max(1, Value); }

bool TCustomComboBox::DroppedDown() const {
  QComboBox* b = ComboWidget();
  return b && b->view() && b->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool Value) {
  if (QComboBox* b = ComboWidget()) {
    if (Value)
      b->showPopup();
    else
      b->hidePopup();
  }
}

bool TCustomComboBox::WantsReturn() const { return DroppedDown(); }

AnsiString TCustomComboBox::GetText() const {
  QComboBox* b = ComboWidget();
  return b ? FromQt(b->currentText()) : AnsiString();
}

// In an editable box, a line with exactly this text becomes current, and the text is then written
// whether or not one was found. If none matches, the old index stays in Qt, but ItemIndex reports
// -1 because the texts differ. In a fixed box the search ignores case, so "red" picks "Red", and
// no match leaves nothing chosen.
void TCustomComboBox::SetTextValue(const AnsiString& Value) {
  QComboBox* b = ComboWidget();
  if (!b) return;
  const QSignalBlocker block(b);
  const QString text = ToQt(Value);
  if (b->isEditable()) {
    const int i = b->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i >= 0) b->setCurrentIndex(i);
    b->setEditText(text);
  } else {
    // A list takes the text only when a line has it.
    b->setCurrentIndex(b->findText(text, Qt::MatchFixedString));
  }
}

// Positions are handed out in bytes of the program's text, not in Qt characters: after one kana
// and one Latin letter, Qt says 2 and the result is 3. With a selection, its start is used, since
// the cursor may stand at its end.
int TCustomComboBox::SelStart() const {
  QComboBox* b = ComboWidget();
  QLineEdit* e = b ? b->lineEdit() : nullptr;
  if (!e) return 0;
  const int pos = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  return vn::vcl::ByteOffsetOf(e->text(), pos);
}

int TCustomComboBox::SelLength() const {
  QComboBox* b = ComboWidget();
  QLineEdit* e = b ? b->lineEdit() : nullptr;
  return e && e->hasSelectedText() ? static_cast<int>(FromQt(e->selectedText()).size()) : 0;
}

AnsiString TCustomComboBox::SelText() const {
  QComboBox* b = ComboWidget();
  QLineEdit* e = b ? b->lineEdit() : nullptr;
  return e ? FromQt(e->selectedText()) : AnsiString();
}

void TCustomComboBox::SelectAll() {
  QComboBox* b = ComboWidget();
  if (QLineEdit* e = b ? b->lineEdit() : nullptr) e->selectAll();
}

void TCustomComboBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
  HDC dc = state.Contains(odComboBoxEdit) ? VclComboBox::FEditDC : nullptr;
  auto draw = [&] {
    if (FOnDrawItem) {
      FOnDrawItem(this, index, rect, state);
      return;
    }
    Canvas()->FillRect(rect);
    if (index >= 0 && index < FItems->Count()) Canvas()->TextOut(rect.Left + 2, rect.Top, FItems->Strings(index));
  };
  // Rows of the open list use the delegate's context through DrawOnCanvas. The closed face has its
  // own context and repeats the preparation below, with one difference: it is highlighted even
  // when the index is -1, so an empty box with the focus still shows it.
  if (!dc) {
    vn::vcl::DrawOnCanvas(this, Canvas(), index, state, draw);
    return;
  }
  static_cast<TControlCanvas*>(Canvas())->PaintOn(dc, [&] {
    Canvas()->Font().Assign(Font());
    Canvas()->Brush().SetColor(state.Contains(odSelected) ? clHighlight : Color());
    if (state.Contains(odSelected)) Canvas()->Font().SetColor(clHighlightText);
    draw();
  });
}

// --- TCustomMemo ---------------------------------------------------------------------------

// The memo's lines read the widget's text each time, so they hold what the
// user typed; writing a line rewrites the text.
class TCustomMemo::MemoLines : public TStrings {
 public:
  explicit MemoLines(TCustomMemo* memo) : FMemo(memo) {}
  int Count() const override {
    const AnsiString t = FMemo->Text();
    // Split returns one empty line for empty text, so the empty memo is handled first and counts
    // as no lines.
    if (t.empty()) return 0;
    return static_cast<int>(Split().size());
  }
  void Clear() override { FMemo->SetText(AnsiString()); }
  void Delete(int index) override {
    auto lines = Split();
    if (index < 0 || index >= static_cast<int>(lines.size())) Error("List index out of bounds (%d)", index);
    lines.erase(lines.begin() + index);
    Join(lines);
  }
  void Insert(int index, const AnsiString& s) override {
    // Starting from no lines when the memo is empty keeps the first insert from leaving a blank
    // line behind: inserting "x" at 0 gives just "x".
    auto lines = FMemo->Text().empty() ? std::vector<AnsiString>{} : Split();
    if (index < 0 || index > static_cast<int>(lines.size())) Error("List index out of bounds (%d)", index);
    lines.insert(lines.begin() + index, s);
    Join(lines);
  }
  AnsiString Text() const override {
    // Every line ends with CR LF, as string lists write them.
    const AnsiString t = FMemo->Text();
    if (t.empty()) return t;
    AnsiString out;
    for (const AnsiString& l : Split()) out += l + "\r\n";
    return out;
  }
  // Takes off one final line end, the one Text() adds after the last line. Reading the text and
  // writing it back therefore leaves the memo unchanged: "a\r\nb" is read as "a\r\nb\r\n" and
  // stored as "a\r\nb" again.
  void SetText(const AnsiString& Value) override {
    AnsiString t = Value;
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0)
      t.resize(t.size() - 2);
    else if (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
      t.pop_back();
    FMemo->SetText(t);
  }

 protected:
  AnsiString Get(int index) const override {
    auto lines = Split();
    if (index < 0 || index >= static_cast<int>(lines.size())) Error("List index out of bounds (%d)", index);
    return lines[static_cast<size_t>(index)];
  }
  void Put(int index, const AnsiString& s) override {
    auto lines = Split();
    if (index < 0 || index >= static_cast<int>(lines.size())) Error("List index out of bounds (%d)", index);
    lines[static_cast<size_t>(index)] = s;
    Join(lines);
  }

 private:
  // Cuts at CR LF, a lone CR or a lone LF. The loop runs one step past the last byte so that the
  // final piece is added too: "a\r\nb" gives "a" and "b", and "a\r\n" gives "a" and an empty line.
  // Scanning single bytes works because the second byte of a Shift-JIS character is never CR or
  // LF.
  std::vector<AnsiString> Split() const {
    std::vector<AnsiString> out;
    const AnsiString t = FMemo->Text();
    size_t start = 0;
    for (size_t i = 0; i <= t.size(); ++i) {
      if (i < t.size() && t[i] != '\r' && t[i] != '\n') continue;
      out.push_back(t.substr(start, i - start));
      if (i + 1 < t.size() && t[i] == '\r' && t[i + 1] == '\n') ++i;
      start = i + 1;
    }
    return out;
  }
  // Puts CR LF between the lines but not after the last, so Split gives the same lines back. The
  // whole text is replaced even when one line changes.
  void Join(const std::vector<AnsiString>& lines) {
    AnsiString t;
    for (size_t i = 0; i < lines.size(); ++i) t += (i ? "\r\n" : "") + lines[i];
    FMemo->SetText(t);
  }
  TCustomMemo* FMemo;
};

VN_PUBLISHED(TCustomMemo) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Strings("Lines", &TCustomMemo::Lines);
  p.Integer("MaxLength", &TCustomMemo::MaxLength, &TCustomMemo::SetMaxLength).Default(0);
  p.Bool("ReadOnly", &TCustomMemo::ReadOnly, &TCustomMemo::SetReadOnly).Default(false);
  p.Enum("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars, ScrollStyleInfo).Default(ssNone);
  p.Bool("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(true);
  p.Bool("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(false);
  p.Bool("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(true);
}
VN_PUBLISHED(TMemo) {}

// MemoLines is created before the widget exists; that works because its constructor only stores
// the pointer.
TCustomMemo::TCustomMemo(TComponent* owner) : TWinControl(owner), FLines(std::make_unique<MemoLines>(this)) {
  SetBounds(0, 0, 185, 89);
  SetTabStop(true);
  SetControlStyle((ControlStyle() & ~csClickEvents) | csDoubleClicks);
  auto* e = new QPlainTextEdit;
  // Tab moving the focus and both scroll bars being off match the published defaults of WantTabs
  // and ScrollBars.
  e->setTabChangesFocus(true);
  e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  AdoptWidget(e);
  QObject::connect(e, &QPlainTextEdit::textChanged, e, [this] {
    QPlainTextEdit* m = MemoWidget();
    // Typing stops at MaxLength Shift-JIS bytes; the rest is cut off.
    if (FMaxLength > 0 && m && static_cast<int>(FromQt(m->toPlainText()).size()) > FMaxLength) {
      // Undoing changes the text and would emit textChanged again; the blocker keeps this handler
      // from being entered a second time. It ends with this block, before OnChange is called.
      const QSignalBlocker block(m);
      m->undo();
    }
    if (FOnChange) FOnChange(this);
    vn::vcl::FreeDeviceContexts();
  });
}

TCustomMemo::~TCustomMemo() = default;

QPlainTextEdit* TCustomMemo::MemoWidget() const { return qobject_cast<QPlainTextEdit*>(WidgetHandle()); }

AnsiString TCustomMemo::GetText() const {
  QPlainTextEdit* m = MemoWidget();
  if (!m) return AnsiString();
  // Lines end with CR LF in the program's text.
  AnsiString out;
  const AnsiString lf = FromQt(m->toPlainText());
  for (char c : lf) {
    if (c == '\n')
      out += "\r\n";
    else
      out += c;
  }
  return out;
}

// Qt breaks lines at LF, so CR LF and a lone CR both become one LF: "a\r\nb\rc" is stored as three
// lines. The widget's signals are not blocked, so OnChange runs for text set by the program too.
void TCustomMemo::SetTextValue(const AnsiString& Value) {
  QPlainTextEdit* m = MemoWidget();
  if (!m) return;
  AnsiString lf;
  for (size_t i = 0; i < Value.size(); ++i) {
    if (Value[i] == '\r') {
      lf += '\n';
      if (i + 1 < Value.size() && Value[i + 1] == '\n') ++i;
    } else {
      lf += Value[i];
    }
  }
  m->setPlainText(ToQt(lf));
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  FScrollBars = Value;
  if (QPlainTextEdit* m = MemoWidget()) {
    m->setHorizontalScrollBarPolicy(Value == ssHorizontal || Value == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                             : Qt::ScrollBarAlwaysOff);
    m->setVerticalScrollBarPolicy(Value == ssVertical || Value == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAlwaysOff);
  }
}

void TCustomMemo::SetWordWrap(bool Value) {
  FWordWrap = Value;
  if (QPlainTextEdit* m = MemoWidget())
    m->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetWantTabs(bool Value) {
  FWantTabs = Value;
  if (QPlainTextEdit* m = MemoWidget()) m->setTabChangesFocus(!Value);
}

// The setting is kept in the widget alone, with no field beside it, so without a widget it reads
// as false.
bool TCustomMemo::ReadOnly() const { return MemoWidget() && MemoWidget()->isReadOnly(); }
void TCustomMemo::SetReadOnly(bool Value) {
  if (QPlainTextEdit* m = MemoWidget()) m->setReadOnly(Value);
}

// Gives an offset into the text that GetText returns. For "a", a break and "b" with the cursor
// before "b", Qt's position is 2; one break lies before it, so the result is 3, as in "a\r\nb".
int TCustomMemo::SelStart() const {
  QPlainTextEdit* m = MemoWidget();
  if (!m) return 0;
  const QString text = m->toPlainText();
  const int pos = m->textCursor().selectionStart();
  // Each line break counts as CR LF.
  return vn::vcl::ByteOffsetOf(text, pos) + static_cast<int>(text.left(pos).count(QLatin1Char('\n')));
}

// The reverse of SelStart: takes that many bytes of the CR LF text, drops the CRs and counts the
// Qt characters left, so 3 in "a\r\nb" becomes position 2. An offset between CR and LF lands
// before the break. Values below zero or past the end are brought to the nearest end. Moving the
// cursor drops the selection, so the start must be set before the length.
void TCustomMemo::SetSelStart(int Value) {
  QPlainTextEdit* m = MemoWidget();
  if (!m) return;
  const AnsiString crlf = GetText();
  const AnsiString before = crlf.substr(0, std::min<size_t>(crlf.size(), static_cast<size_t>(std::max(0, Value))));
  AnsiString lf;
  for (char c : before)
    if (c != '\r') lf += c;
  QTextCursor c = m->textCursor();
  c.setPosition(static_cast<int>(ToQt(lf).size()));
  m->setTextCursor(c);
}

int TCustomMemo::SelLength() const {
  QPlainTextEdit* m = MemoWidget();
  if (!m) return 0;
  // selectedText marks line breaks with the paragraph separator and not with '\n', so that is the
  // character to count here.
  const QString sel = m->textCursor().selectedText();
  return static_cast<int>(FromQt(sel).size()) + static_cast<int>(sel.count(QChar::ParagraphSeparator));
}

// Walks forward from the start of the selection, adding each character's bytes and 2 for a break,
// until Value is reached. For a kana, a break and "b", a length of 4 selects the first two. A
// length that ends inside a double-byte character takes the whole character, and zero or less only
// removes the selection.
void TCustomMemo::SetSelLength(int Value) {
  QPlainTextEdit* m = MemoWidget();
  if (!m) return;
  QTextCursor c = m->textCursor();
  const int start = c.selectionStart();
  const QString text = m->toPlainText().mid(start);
  int bytes = 0, n = 0;
  while (n < text.size() && bytes < Value) {
    bytes += text.at(n) == QLatin1Char('\n') ? 2 : static_cast<int>(FromQt(text.mid(n, 1)).size());
    ++n;
  }
  // The first call puts the anchor and the cursor at the start; the second moves only the cursor,
  // and the span between them is the selection.
  c.setPosition(start);
  c.setPosition(start + n, QTextCursor::KeepAnchor);
  m->setTextCursor(c);
}

AnsiString TCustomMemo::SelText() const {
  QPlainTextEdit* m = MemoWidget();
  if (!m) return AnsiString();
  QString sel = m->textCursor().selectedText();
  // The separators are replaced while the text is still Unicode, before the conversion to the
  // program's bytes, so the breaks come out as CR LF like those of GetText.
  sel.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  return FromQt(sel);
}

void TCustomMemo::SelectAll() {
  if (QPlainTextEdit* m = MemoWidget()) m->selectAll();
}
void TCustomMemo::CopyToClipboard() {
  if (QPlainTextEdit* m = MemoWidget()) m->copy();
}
void TCustomMemo::CutToClipboard() {
  if (QPlainTextEdit* m = MemoWidget()) m->cut();
}
// Pasted text raises textChanged as typing does, so the MaxLength check and OnChange apply to it
// as well.
void TCustomMemo::PasteFromClipboard() {
  if (QPlainTextEdit* m = MemoWidget()) m->paste();
}
