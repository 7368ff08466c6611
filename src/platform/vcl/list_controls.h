/*
 * Declares list, combo and memo controls that keep their settings in members and their contents
 * behind a TStrings. An edit to the Items of a list or combo enters TControlStrings, which keeps
 * text and object together and holds a Sink of callbacks for passing the change on. The TCustom
 * classes carry the working parts; TListBox, TComboBox and TMemo add just a class name and a
 * constructor, while TCheckListBox adds a state per item. Owner drawing goes through the virtual
 * DrawItem, which gets the item's rectangle and a set of state flags.
 */
#pragma once
// Controls that hold lines of text: list boxes (owner-drawn ones and check
// lists too), combo boxes (editable, drop-down lists, owner-drawn) and
// memos. Their Items / Lines are string lists that write through to the
// widget; setting ItemIndex in code fires nothing, the user's choices fire
// OnClick / OnChange / OnSelect as the VCL's do.
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/string_list.h"
#include "platform/vcl/std_controls.h"

class QListWidget;
class QComboBox;
class QPlainTextEdit;

// The flags are combined in a TOwnerDrawState set, so one item can be, say, odSelected and
// odFocused at once.
enum TOwnerDrawStateFlag { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odComboBoxEdit };
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

// As in the VCL, a fixed owner-drawn list gives its rows the one ItemHeight, while a variable one
// asks OnMeasureItem for the height of a row.
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

namespace vn::vcl {
// A string list kept by a control: every change reaches the control, which
// shows it; the objects stay with the lines.
class TControlStrings : public TStrings {
 public:
  // One callback for each way the lines can change: insert, replace, delete and clear. There is
  // none for PutObject, so attaching an object to a line has no notice of its own here.
  struct Sink {
    std::function<void(int index, const AnsiString& s)> Inserted;
    std::function<void(int index, const AnsiString& s)> Changed;
    std::function<void(int index)> Deleted;
    std::function<void()> Cleared;
  };
  // The sink is moved in and has no setter, so the callbacks stay the same for the life of the
  // list. Whatever they capture must live as long as the list does.
  explicit TControlStrings(Sink sink) : FSink(std::move(sink)) {}
  int Count() const override { return static_cast<int>(FLines.size()); }
  void Clear() override;
  void Delete(int index) override;
  void Insert(int index, const AnsiString& s) override;

 protected:
  AnsiString Get(int index) const override;
  void Put(int index, const AnsiString& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* obj) override;

 private:
  void Check(int index, int count) const;
  // Text and object share one entry, so inserting or deleting a line shifts both together. The
  // object pointers are raw: dropping an entry does not free the object.
  std::vector<std::pair<AnsiString, TObject*>> FLines;
  Sink FSink;
};
}  // namespace vn::vcl

class TCustomListBox : public TWinControl {
  VN_CLASS(TCustomListBox, TWinControl)
 public:
  explicit TCustomListBox(TComponent* owner = nullptr);
  ~TCustomListBox() override;
  TStrings* Items() const { return FItems.get(); }
  // Copies into the existing list instead of replacing it, so a pointer obtained from Items()
  // stays valid. Value is dereferenced and must not be null.
  void SetItems(const TStrings* Value) { FItems->Assign(*Value); }
  int ItemIndex() const;
  void SetItemIndex(int Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool Selected(int index) const;
  void SetSelected(int index, bool value);
  int SelCount() const;
  void ClearSelection();
  int TopIndex() const;
  void SetTopIndex(int Value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle Value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);
  // The item under a client point, -1 when none.
  int ItemAtPos(TPoint pos, bool existing) const;
  TRect ItemRect(int index) const;
  const TDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(TDrawItemEvent Value) { FOnDrawItem = std::move(Value); }
  const TMeasureItemEvent& OnMeasureItem() const { return FOnMeasureItem; }
  void SetOnMeasureItem(TMeasureItemEvent Value) { FOnMeasureItem = std::move(Value); }
  QListWidget* ListWidget() const;
  // An owner-drawn item: the handler paints on Canvas() (the base fills it).
  virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);

 protected:
  // A line's text or state changed in the widget's items.
  virtual void ItemAdded(int index);
  bool FSettingSelection = false;

 private:
  void SortItems();
  // The control is the sole owner. Items() lends out the raw pointer, which callers must not
  // delete or keep beyond the control's life.
  std::unique_ptr<vn::vcl::TControlStrings> FItems;
  bool FMultiSelect = false, FSorted = false;
  TListBoxStyle FStyle = lbStandard;
  int FItemHeight = 16;
  TDrawItemEvent FOnDrawItem;
  TMeasureItemEvent FOnMeasureItem;
};

class TListBox : public TCustomListBox {
  VN_CLASS(TListBox, TCustomListBox)
 public:
  explicit TListBox(TComponent* owner = nullptr) : TCustomListBox(owner) {}
};

class TCheckListBox : public TCustomListBox {
  VN_CLASS(TCheckListBox, TCustomListBox)
 public:
  explicit TCheckListBox(TComponent* owner = nullptr);
  // Just cbChecked counts as checked, so a greyed item reads as false. Writing that answer back
  // with SetChecked(i, Checked(i)) therefore turns a greyed item into an unchecked one; use State
  // and SetState to carry the third state over.
  bool Checked(int index) const { return State(index) == cbChecked; }
  void SetChecked(int index, bool value) { SetState(index, value ? cbChecked : cbUnchecked); }
  TCheckBoxState State(int index) const;
  // Set in code: no OnClickCheck.
  void SetState(int index, TCheckBoxState value);
  bool AllowGrayed() const { return FAllowGrayed; }
  // Stores the flag and nothing more: items that are already greyed keep their state when it is
  // switched off.
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  // The user changed a check mark.
  const TNotifyEvent& OnClickCheck() const { return FOnClickCheck; }
  void SetOnClickCheck(TNotifyEvent Value) { FOnClickCheck = std::move(Value); }

 protected:
  void ItemAdded(int index) override;

 private:
  bool FAllowGrayed = false;
  TNotifyEvent FOnClickCheck;
};

class TCustomComboBox : public TWinControl {
  VN_CLASS(TCustomComboBox, TWinControl)
 public:
  explicit TCustomComboBox(TComponent* owner = nullptr);
  ~TCustomComboBox() override;
  TStrings* Items() const { return FItems.get(); }
  void SetItems(const TStrings* Value) { FItems->Assign(*Value); }
  int ItemIndex() const;
  void SetItemIndex(int Value);
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  // Whether the edit part takes typing (csDropDown, csSimple).
  bool Editable() const { return FStyle == csDropDown || FStyle == csSimple; }
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int Value);
  int MaxLength() const { return FMaxLength; }
  // A negative length is stored as 0, so -5 gives 0 and 20 stays 20. This changes the field alone
  // and makes no call to the widget.
  void SetMaxLength(int Value) { FMaxLength = std::max(0, Value); }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);
  bool DroppedDown() const;
  void SetDroppedDown(bool Value);
  // The edit part's selection, in Shift-JIS bytes.
  int SelStart() const;
  int SelLength() const;
  AnsiString SelText() const;
  void SelectAll();
  // The user typed or chose: OnChange (and OnSelect for a choice).
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& OnSelect() const { return FOnSelect; }
  void SetOnSelect(TNotifyEvent Value) { FOnSelect = std::move(Value); }
  const TNotifyEvent& OnDropDown() const { return FOnDropDown; }
  void SetOnDropDown(TNotifyEvent Value) { FOnDropDown = std::move(Value); }
  const TDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(TDrawItemEvent Value) { FOnDrawItem = std::move(Value); }
  const TMeasureItemEvent& OnMeasureItem() const { return FOnMeasureItem; }
  void SetOnMeasureItem(TMeasureItemEvent Value) { FOnMeasureItem = std::move(Value); }
  QComboBox* ComboWidget() const;
  virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
  bool WantsReturn() const override;
  // Claims Escape just while the list is dropped down; with the list closed the answer is false
  // and the key is left to others.
  bool WantsEscape() const override { return DroppedDown(); }
  // Used by the widget.
  void DoDropDown();
  void DoChange();
  void DoSelect();

 protected:
  AnsiString GetText() const override;
  void SetTextValue(const AnsiString& Value) override;
  // The empty body replaces the base's reaction to a text change, so setting the text in code has
  // no effect through this hook.
  void CMTextChanged() override {}

 private:
  void SortItems();
  std::unique_ptr<vn::vcl::TControlStrings> FItems;
  TComboBoxStyle FStyle = csDropDown;
  int FDropDownCount = 8, FMaxLength = 0, FItemHeight = 16;
  bool FSorted = false;
  TNotifyEvent FOnChange, FOnSelect, FOnDropDown;
  TDrawItemEvent FOnDrawItem;
  TMeasureItemEvent FOnMeasureItem;
};

class TComboBox : public TCustomComboBox {
  VN_CLASS(TComboBox, TCustomComboBox)
 public:
  explicit TComboBox(TComponent* owner = nullptr) : TCustomComboBox(owner) {}
};

class TCustomMemo : public TWinControl {
  VN_CLASS(TCustomMemo, TWinControl)
 public:
  explicit TCustomMemo(TComponent* owner = nullptr);
  ~TCustomMemo() override;
  // The lines of the text as it stands (what the user typed included).
  TStrings* Lines() const { return FLines.get(); }
  // Writes into the list the memo already has, so pointers from Lines() stay valid. Value must not
  // be null.
  void SetLines(const TStrings* Value) { FLines->Assign(*Value); }
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value);
  bool ReadOnly() const;
  void SetReadOnly(bool Value);
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value) { FMaxLength = std::max(0, Value); }
  int SelStart() const;
  void SetSelStart(int Value);
  int SelLength() const;
  void SetSelLength(int Value);
  AnsiString SelText() const;
  void SelectAll();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  // Clearing takes the same SetText path as any other assignment of text, rather than emptying
  // FLines directly.
  void Clear() { SetText(AnsiString()); }
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  bool WantsReturn() const override { return FWantReturns; }
  QPlainTextEdit* MemoWidget() const;

 protected:
  AnsiString GetText() const override;
  void SetTextValue(const AnsiString& Value) override;
  void CMTextChanged() override {}

 private:
  // Just named here, so its layout can change without touching code that includes this header.
  // FLines is typed as a plain TStrings, unlike the TControlStrings of the list and combo.
  class MemoLines;
  std::unique_ptr<TStrings> FLines;
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true, FWantReturns = true, FWantTabs = false;
  int FMaxLength = 0;
  TNotifyEvent FOnChange;
};

class TMemo : public TCustomMemo {
  VN_CLASS(TMemo, TCustomMemo)
 public:
  explicit TMemo(TComponent* owner = nullptr) : TCustomMemo(owner) {}
};
