/*
 * Declares two controls that meet at a scroll position. The bar keeps its range, its position and
 * the state of a drag or repeat in plain fields, finds its pictures through a list of named slots,
 * and offers OnChange to its owner. The panel list knows its items only as a count: a setup
 * handler receives a cloned panel together with an item index, so the content comes from the
 * handler. The list can be tied to a scroll bar of either kind, and UpdateFromScrollBar is public
 * so that code outside the list can call it.
 */
#pragma once
// A scroll bar drawn from images of a pack, with auto-repeat on the arrows
// and the track; and the scrolling list of identical panels cloned from a
// reference panel.
#include <functional>
#include <memory>

#include "base/controls/image_pack_controls.h"

class QTimer;

class TBSBImageIndex : public TIntegerList {
  VN_CLASS(TBSBImageIndex, TIntegerList)
 public:
  TBSBImageIndex();
// Each use makes a getter and a setter over one slot of the inherited integer list, so SetThumb(7)
// becomes SetValue(2, 7). The slot numbers must stay distinct, or two names would change the same
// entry.
#define VN_INDEX(Name, I)                  \
  int Name() const { return GetValue(I); } \
  void Set##Name(int V) { SetValue(I, V); }
  VN_INDEX(TopLeftUp, 0)
  VN_INDEX(Bar, 1)
  VN_INDEX(Thumb, 2)
  VN_INDEX(BottomRightUp, 3)
  VN_INDEX(TopLeftDown, 4)
  VN_INDEX(BottomRightDown, 5)
  VN_INDEX(Erase, 6)
  VN_INDEX(BarTopLft, 7)
  VN_INDEX(BarBtmRit, 8)
#undef VN_INDEX
};

enum TScrollBarKind { sbHorizontal, sbVertical };

class TBitmapScrollBar : public TBitmapControl {
  VN_CLASS(TBitmapScrollBar, TBitmapControl)
 public:
  // Parts: 0 top-left arrow, 1 bottom-right arrow, 2 track, 3 thumb, 4 none.
  enum { bpTopLeft, bpBottomRight, bpTrack, bpThumb, bpNone };
  explicit TBitmapScrollBar(TComponent* Owner = nullptr);
  // Has to be defined where QTimer is a complete type: this header only forward-declares it, and
  // the unique_ptr in FTimer needs the full type to delete the timer.
  ~TBitmapScrollBar() override;
  TBSBImageIndex& ImageIndex() const { return *FImageIndex; }
  int LargeChange() const { return FLargeChange; }
  // Stores the step as given, without a clamp, a repaint or a call of OnChange.
  void SetLargeChange(int Value) { FLargeChange = Value; }
  int SmallChange() const { return FSmallChange; }
  void SetSmallChange(int Value) { FSmallChange = Value; }
  int Max() const { return FMax; }
  void SetMax(int Value);
  int Min() const { return FMin; }
  void SetMin(int Value);
  int Position() const { return FPosition; }
  void SetPosition(int Value);
  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  bool BarAnime() const { return FBarAnime; }
  void SetBarAnime(bool Value);
  TNotifyEvent OnChange;

  TRect GetPartRect(int Part);
  int HotPart() const { return FHotPart; }
  bool Repeating() const { return FRepeating; }
  // One tick of the 50 ms repeat timer.
  void Tick();

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  int ImageWidth(int Index);
  int ImageHeight(int Index);
  void StopRepeat();
  void DragTo(int X, int Y);
  std::unique_ptr<TBSBImageIndex> FImageIndex;
  int FLargeChange = 1, FSmallChange = 1, FMax = 100, FMin = 0, FPosition = 0;
  TScrollBarKind FKind = sbVertical;
  bool FBarAnime = true;
  // The part fields start at bpNone and not at zero, because zero is the top-left arrow.
  int FHotPart = bpNone, FDragPart = bpNone, FStep = 0, FRepeatDelay = 0;
  TPoint FDragPoint{};
  int FDragPosition = 0;
  bool FRepeating = false;
  std::unique_ptr<QTimer> FTimer;
};

using TOnCreatePanel = std::function<void(TObject* Sender, TControl* Target)>;
using TOnDestroyPanel = TOnCreatePanel;
using TOnSetupPanel =
    std::function<void(TObject* Sender, TControl* Target, int Index, bool Selected, bool& IgnoreReference)>;

class TPanelList : public TOriginalControl {
  VN_CLASS(TPanelList, TOriginalControl)
 public:
  explicit TPanelList(TComponent* Owner = nullptr);
  ~TPanelList() override;
  TControl* ReferencePanel() const { return FReferencePanel; }
  void SetReferencePanel(TControl* Value);
  int PanelWidth() const { return FPanelWidth; }
  void SetPanelWidth(int Value);
  int PanelHeight() const { return FPanelHeight; }
  void SetPanelHeight(int Value);
  int Count() const { return FCount; }
  void SetCount(int Value);
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int Value);
  TWinControl* ScrollBar() const { return FScrollBar; }
  // A TBitmapScrollBar or a standard scroll bar, or null.
  void SetScrollBar(TWinControl* Value);
  bool Horizontal() const { return FHorizontal; }
  void SetHorizontal(bool Value);
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int Value);
  void UpdateFromScrollBar();

  TOnCreatePanel OnCreatePanel;
  TOnDestroyPanel OnDestroyPanel;
  // The handler gets IgnoreReference by reference, so it can pass an answer back to the list;
  // Index and Selected are copies.
  TOnSetupPanel OnSetupPanel;
  TNotifyEvent OnSelectChanged, OnTopIndexChanged, OnScrollRangeChanged;

  int PerLine() const { return FPerLine; }
  int Lines() const { return FLines; }
  int VisibleLines() const { return FVisibleLines; }
  int CloneCount() const { return int(FClones.size()); }
  // Index is a position in FClones and must lie from 0 to CloneCount() - 1, since operator[] does
  // not check it.
  TControl* Clones(int Index) const { return FClones[std::size_t(Index)]; }
  void UpdateLayout();
  void RebuildPanels();
  void Loaded() override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;

 protected:
  void Paint() override;
  void Resize() override;
  void Notification(TComponent* Component, TOperation Operation) override;

 private:
  TControl* MakeClone(TControl* Reference, TComponent* Owner, TWinControl* Parent);
  void SetupPanel(TControl* Clone, int Index, const TRect& Bounds);
  void ScrollIntoView(int Index);
  void SetScrollRange();
  void DestroyClones(std::size_t From);
  int ScrollPosition() const;
  void SetScrollPosition(int Value);

  TControl* FReferencePanel = nullptr;
  // FSelectedIndex starts at -1, which matches no item because item numbers begin at 0.
  int FPanelWidth = 0, FPanelHeight = 0, FCount = 0, FTopIndex = 0, FSelectedIndex = -1;
  TWinControl* FScrollBar = nullptr;
  bool FHorizontal = false, FDestroying = false;
  // These are zero until a layout has set them, so code that divides by PerLine() must allow for
  // zero.
  int FPerLine = 0, FLines = 0, FVisibleLines = 0;
  // FHolder is the one member here that deletes a component by itself. FClones holds plain
  // pointers, so dropping an entry frees no control, and as the later member it is destroyed
  // before FHolder.
  std::unique_ptr<TComponent> FHolder;
  std::vector<TControl*> FClones;
};
