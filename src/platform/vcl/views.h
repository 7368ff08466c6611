#pragma once
// Item views: the list view (report, icon, small-icon and list styles over
// one set of items, columns with a click event, sorting through a compare
// event, FindCaption) and the tree view (nodes with texts, pictures and
// data). Items belong to their view.
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/string_list.h"
#include "platform/vcl/controls.h"

class QStandardItemModel;
class QStackedWidget;
class QTreeView;
class QListView;
class QTreeWidget;
class QTreeWidgetItem;
class TCustomImageList;
class TCustomListView;
class TCustomTreeView;
class TCanvas;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TSortType { stNone, stData, stText, stBoth };

class TListColumn : public TPersistent {
  VN_CLASS(TListColumn, TPersistent)
 public:
  explicit TListColumn(TCustomListView* view = nullptr) : FView(view) {}
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value);
  int Width() const;
  void SetWidth(int Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  int Index() const;

 private:
  TCustomListView* FView;
  AnsiString FCaption;
  int FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
};

class TListItem : public TPersistent {
  VN_CLASS(TListItem, TPersistent)
 public:
  explicit TListItem(TCustomListView* view = nullptr);
  ~TListItem() override;
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value);
  // The texts of the report view's further columns.
  TStrings* SubItems() const { return FSubItems.get(); }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  bool Selected() const;
  void SetSelected(bool Value);
  bool Focused() const;
  void SetFocused(bool Value);
  int Index() const;
  TCustomListView* ListView() const { return FView; }
  void MakeVisible(bool partialOK);
  void Delete();
  // Used by the view.
  void Detach() { FView = nullptr; }

 private:
  TCustomListView* FView;
  AnsiString FCaption;
  std::unique_ptr<TStrings> FSubItems;
  int FImageIndex = -1;
  void* FData = nullptr;
};

using TLVCompareEvent =
    std::function<void(TObject* Sender, TListItem* Item1, TListItem* Item2, intptr_t Data, int& Compare)>;
using TLVColumnClickEvent = std::function<void(TObject* Sender, TListColumn* Column)>;
using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVCustomSort = std::function<int(TListItem* Item1, TListItem* Item2, intptr_t Data)>;
// Owner drawing of an icon-view item on a canvas whose origin is the item's
// top-left corner; the icon and label rectangles are in the same units.
using TLVDrawItemEvent = std::function<void(TCustomListView* Sender, TListItem* Item, TCanvas& Canvas,
                                            const TRect& IconRect, const TRect& LabelRect, bool Selected)>;

class TCustomListView : public TWinControl {
  VN_CLASS(TCustomListView, TWinControl)
 public:
  explicit TCustomListView(TComponent* owner = nullptr);
  ~TCustomListView() override;

  // --- items and columns -------------------------------------------------------
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  TListItem* Items(int index) const;
  TListItem* AddItem();
  TListItem* InsertItem(int index);
  void DeleteItem(TListItem* item);
  void ClearItems();
  int IndexOf(const TListItem* item) const;
  void BeginUpdate();
  void EndUpdate();
  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  TListColumn* Columns(int index) const;
  TListColumn* AddColumn();
  void ClearColumns();

  TViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TViewStyle Value);
  TCustomImageList* LargeImages() const { return FLargeImages; }
  void SetLargeImages(TCustomImageList* Value);
  TCustomImageList* SmallImages() const { return FSmallImages; }
  void SetSmallImages(TCustomImageList* Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value) { FHideSelection = Value; }
  TSortType SortType() const { return FSortType; }
  void SetSortType(TSortType Value);

  // The first selected item, null when none.
  TListItem* Selected() const;
  void SetSelected(TListItem* Value);
  int SelCount() const;
  void ClearSelection();
  TListItem* ItemFocused() const;
  // The item under a client point, null when none.
  TListItem* GetItemAt(int x, int y) const;
  // The next item from StartIndex (after it, or at it when Inclusive)
  // whose caption is Value (or begins with it when Partial), without
  // regard to case; past the end it goes on from the start when Wrap.
  TListItem* FindCaption(int StartIndex, const AnsiString& Value, bool Partial, bool Inclusive, bool Wrap) const;
  TListItem* FindData(int StartIndex, void* Value, bool Inclusive, bool Wrap) const;

  // Sorts by OnCompare (or the captions, without case, when none); true when sorted.
  bool AlphaSort();
  bool CustomSort(const TLVCustomSort& compare, intptr_t data);

  const TLVCompareEvent& OnCompare() const { return FOnCompare; }
  void SetOnCompare(TLVCompareEvent Value) { FOnCompare = std::move(Value); }
  const TLVColumnClickEvent& OnColumnClick() const { return FOnColumnClick; }
  void SetOnColumnClick(TLVColumnClickEvent Value) { FOnColumnClick = std::move(Value); }
  // Icon view drawn by the handler; each item's bounds are the large
  // images' size plus one label line, and items stay where SetItemPosition
  // puts them (the handler's owner arranges them).
  const TLVDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(TLVDrawItemEvent Value);
  // Icon view: the item's top-left corner in content coordinates.
  void SetItemPosition(TListItem* item, TPoint p);
  // Icon view: the item's rectangle in the visible area's coordinates.
  TRect ItemBounds(const TListItem* item) const;
  TSize ItemSize() const;
  // The content coordinates of the visible area's top-left corner.
  TPoint ViewOrigin() const;
  // The visible area, without scroll bars.
  TRect ViewClientRect() const;
  // Repaints one item.
  void UpdateItem(const TListItem* item);
  const TLVSelectItemEvent& OnSelectItem() const { return FOnSelectItem; }
  void SetOnSelectItem(TLVSelectItemEvent Value) { FOnSelectItem = std::move(Value); }

  // Used by items and columns.
  void ItemChanged(TListItem* item);
  void ColumnsChanged();
  int ColumnWidth(const TListColumn* column) const;
  void SetColumnWidth(const TListColumn* column, int width);
  bool ItemSelected(const TListItem* item) const;
  void SelectItem(TListItem* item, bool selected);
  void FocusItem(TListItem* item);
  void ShowItem(TListItem* item);
  QStandardItemModel* Model() const { return FModel; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void InitWidget() override;

 private:
  void Rebuild();
  void Rebuild(const std::vector<TListItem*>& selected, TListItem* focused);
  void RefreshIcons();
  void SelectionChanged();
  QTreeView* ReportView() const;
  QListView* IconView() const;
  QStackedWidget* Stack() const;
  QWidget* ActiveView() const;
  std::vector<std::unique_ptr<TListItem>> FItems;
  std::vector<std::unique_ptr<TListColumn>> FColumns;
  QStandardItemModel* FModel = nullptr;
  TViewStyle FViewStyle = vsIcon;
  TCustomImageList* FLargeImages = nullptr;
  TCustomImageList* FSmallImages = nullptr;
  bool FReadOnly = false, FMultiSelect = false, FWordWrap = true, FHideSelection = true;
  TSortType FSortType = stNone;
  int FUpdateCount = 0;
  bool FSyncing = false;
  std::vector<TListItem*> FLastSelected;
  TLVCompareEvent FOnCompare;
  TLVColumnClickEvent FOnColumnClick;
  TLVSelectItemEvent FOnSelectItem;
  TLVDrawItemEvent FOnDrawItem;
};

class TListView : public TCustomListView {
  VN_CLASS(TListView, TCustomListView)
 public:
  explicit TListView(TComponent* owner = nullptr) : TCustomListView(owner) {}
};

// --- tree view --------------------------------------------------------------------------

class TTreeNode : public TPersistent {
  VN_CLASS(TTreeNode, TPersistent)
 public:
  TTreeNode() = default;
  TTreeNode(TCustomTreeView* view, QTreeWidgetItem* item) : FView(view), FItem(item) {}
  ~TTreeNode() override;
  AnsiString Text() const;
  void SetText(const AnsiString& Value);
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int Value) { FSelectedIndex = Value; }
  bool Expanded() const;
  void SetExpanded(bool Value);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const;
  void SetSelected(bool Value);
  TTreeNode* Parent() const;
  int Count() const;
  TTreeNode* Item(int index) const;
  bool HasChildren() const { return Count() > 0; }
  TTreeNode* GetFirstChild() const { return Count() ? Item(0) : nullptr; }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // Its place among its parent's children.
  int Index() const;
  int Level() const;
  // Its place in the whole tree, counting every node above it.
  int AbsoluteIndex() const;
  void MakeVisible();
  void Delete();
  void DeleteChildren();
  TCustomTreeView* TreeView() const { return FView; }
  QTreeWidgetItem* WidgetItem() const { return FItem; }

 private:
  friend class TCustomTreeView;
  TCustomTreeView* FView = nullptr;
  QTreeWidgetItem* FItem = nullptr;
  void* FData = nullptr;
  int FImageIndex = -1, FSelectedIndex = -1;
};

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;

class TCustomTreeView : public TWinControl {
  VN_CLASS(TCustomTreeView, TWinControl)
 public:
  explicit TCustomTreeView(TComponent* owner = nullptr);
  ~TCustomTreeView() override;
  // A node after the last child of parent (the top level when null).
  TTreeNode* AddChild(TTreeNode* parent, const AnsiString& text);
  TTreeNode* AddChildObject(TTreeNode* parent, const AnsiString& text, void* data);
  // A node after the last sibling of sibling (the top level when null).
  TTreeNode* Add(TTreeNode* sibling, const AnsiString& text);
  // A node before node, among its siblings.
  TTreeNode* Insert(TTreeNode* node, const AnsiString& text);
  void DeleteNode(TTreeNode* node);
  void ClearNodes();
  // Every node, depth first.
  int NodeCount() const;
  TTreeNode* Nodes(int absoluteIndex) const;
  TTreeNode* GetFirstNode() const;
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* Value);
  TTreeNode* GetNodeAt(int x, int y) const;
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool Value);
  bool ShowRoot() const { return FShowRoot; }
  void SetShowRoot(bool Value);
  void FullExpand();
  void FullCollapse();
  void BeginUpdate();
  void EndUpdate();
  const TTVChangedEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TTVChangedEvent Value) { FOnChange = std::move(Value); }
  const TTVChangingEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(TTVChangingEvent Value) { FOnChanging = std::move(Value); }
  const TTVExpandingEvent& OnExpanding() const { return FOnExpanding; }
  void SetOnExpanding(TTVExpandingEvent Value) { FOnExpanding = std::move(Value); }
  const TTVChangedEvent& OnExpanded() const { return FOnExpanded; }
  void SetOnExpanded(TTVChangedEvent Value) { FOnExpanded = std::move(Value); }
  const TTVChangedEvent& OnCollapsed() const { return FOnCollapsed; }
  void SetOnCollapsed(TTVChangedEvent Value) { FOnCollapsed = std::move(Value); }
  QTreeWidget* TreeWidget() const;
  // The node of a widget item (null when none).
  TTreeNode* NodeOf(const QTreeWidgetItem* item) const;
  void NodeImageChanged(TTreeNode* node);
  // OnExpanding's answer for node.
  bool CanExpand(TTreeNode* node);
  bool Syncing() const { return FSyncing; }
  void SetSyncing(bool Value) { FSyncing = Value; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TTreeNode* MakeNode(QTreeWidgetItem* item, const AnsiString& text, void* data);
  void Forget(QTreeWidgetItem* item);
  std::vector<std::unique_ptr<TTreeNode>> FNodes;
  TCustomImageList* FImages = nullptr;
  bool FReadOnly = false, FShowLines = true, FShowRoot = true, FSyncing = false;
  TTreeNode* FLastSelected = nullptr;
  TTVChangedEvent FOnChange, FOnExpanded, FOnCollapsed;
  TTVChangingEvent FOnChanging;
  TTVExpandingEvent FOnExpanding;
};

class TTreeView : public TCustomTreeView {
  VN_CLASS(TTreeView, TCustomTreeView)
 public:
  explicit TTreeView(TComponent* owner = nullptr) : TCustomTreeView(owner) {}
};
