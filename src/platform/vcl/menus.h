#pragma once
// Menus as the program builds them: a tree of items (captions with "&"
// accelerators, shortcuts, check and radio marks, pictures from an image
// list, owner drawing, actions), the main menu of a form and the popup
// menu. The window layer shows them as Qt menus; a click on an item runs
// after the menu has closed.
#include <functional>
#include <vector>

#include "platform/classes/component.h"
#include "platform/gdi/canvas.h"
#include "platform/rtl/object.h"
#include "platform/vcl/input.h"
#include "platform/vcl/shortcuts.h"

class TBasicAction;
class TMenu;
class TPopupMenu;

using TMenuMeasureItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
using TMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected)>;

class TMenuItem : public TComponent {
  VN_CLASS(TMenuItem, TComponent)
 public:
  explicit TMenuItem(TComponent* owner = nullptr);
  ~TMenuItem() override;

  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value);
  bool IsLine() const { return FCaption == "-"; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  // Setting Checked on a radio item unchecks the others of its group.
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value);
  // Radio items share a group; main menus merge by it.
  uint8_t GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(uint8_t Value);
  // A click toggles Checked first.
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  // Shown bold; a double click on the popup's owner picks it.
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& Value) { FHint = Value; }
  // The picture: an image of the menu's image list.
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }
  // The action the item shows and runs (its caption, checks, state, picture).
  TBasicAction* Action() const { return FAction; }
  void SetAction(TBasicAction* Value);
  // Called by the action when it changed.
  void ActionChanged();

  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
  // Owner drawing: the size the item takes and how it paints.
  const TMenuMeasureItemEvent& OnMeasureItem() const { return FOnMeasureItem; }
  void SetOnMeasureItem(TMenuMeasureItemEvent Value) { FOnMeasureItem = std::move(Value); }
  const TMenuDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(TMenuDrawItemEvent Value) { FOnDrawItem = std::move(Value); }

  TMenuItem* Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const;
  int IndexOf(const TMenuItem* item) const;
  // Its place in the parent's items, -1 without a parent.
  int MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
  void SetMenuIndex(int Value);
  // Takes item out of any other parent first; index is clamped to 0..Count.
  void Insert(int index, TMenuItem* item);
  void Add(TMenuItem* item) { Insert(Count(), item); }
  void Remove(TMenuItem* item);
  void Delete(int index) { Remove(Items(index)); }
  // Frees the sub-items.
  void Clear();
  // The sub-item with that caption (compared without "&"), null when none.
  TMenuItem* Find(const AnsiString& caption) const;
  // The menu the item belongs to (through its parents), null when none.
  TMenu* GetParentMenu() const;
  // Runs the action's update for this item and its sub-items.
  void InitiateActions();
  // AutoCheck, then the action's Execute or OnClick.
  virtual void Click();

  // Used by menus: the root item knows its menu.
  void SetMenu(TMenu* Value) { FMenu = Value; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void Changed();
  void UncheckSiblings();
  AnsiString FCaption, FHint;
  bool FVisible = true, FEnabled = true, FChecked = false, FRadioItem = false, FAutoCheck = false,
       FDefault = false;
  uint8_t FGroupIndex = 0;
  TShortCut FShortCut = 0;
  int FImageIndex = -1;
  int FHelpContext = 0;
  TBasicAction* FAction = nullptr;
  TNotifyEvent FOnClick;
  TMenuMeasureItemEvent FOnMeasureItem;
  TMenuDrawItemEvent FOnDrawItem;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;
  std::vector<TMenuItem*> FItems;  // not owned: items belong to their owner component
};

class TMenu : public TComponent {
  VN_CLASS(TMenu, TComponent)
 public:
  explicit TMenu(TComponent* owner = nullptr);
  ~TMenu() override;
  TMenuItem* Items() const { return FItems.get(); }
  // The image list the items take their pictures from (a TCustomImageList).
  TComponent* Images() const { return FImages; }
  void SetImages(TComponent* Value);
  // The enabled, visible item (at any depth) with that shortcut; when it
  // has one, its parents' actions update first and its click runs.
  bool IsShortCut(TShortCut shortCut);
  TMenuItem* FindItemByShortCut(TShortCut shortCut) const;
  // Something in the tree changed; the window layer rebuilds what it shows.
  void Changed();
  using TChangeHook = std::function<void(TMenu*)>;
  void SetChangeHook(TChangeHook Value) { FChangeHook = std::move(Value); }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  std::unique_ptr<TMenuItem> FItems;
  TComponent* FImages = nullptr;
  TChangeHook FChangeHook;
};

// The menu bar of a form.
class TMainMenu : public TMenu {
  VN_CLASS(TMainMenu, TMenu)
 public:
  explicit TMainMenu(TComponent* owner = nullptr);
  ~TMainMenu() override;
  // A hosted form's menu joins its host's when this is set.
  bool AutoMerge() const { return FAutoMerge; }
  void SetAutoMerge(bool Value) { FAutoMerge = Value; }
  // Shows menu's top items with this one's: an item of menu replaces this
  // menu's items of the same GroupIndex, else goes in GroupIndex order.
  void Merge(TMainMenu* menu);
  void Unmerge(TMainMenu* menu);
  TMainMenu* Merged() const { return FMerged; }
  // The top items as the bar shows them (merging applied).
  std::vector<TMenuItem*> VisibleTopItems() const;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  bool FAutoMerge = false;
  TMainMenu* FMerged = nullptr;
};

class TPopupMenu : public TMenu {
  VN_CLASS(TPopupMenu, TMenu)
 public:
  explicit TPopupMenu(TComponent* owner = nullptr);
  ~TPopupMenu() override;
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value);
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  // Screen coordinates: OnPopup, the actions' updates, then the window
  // layer shows the menu and runs the chosen item's click after it closed.
  virtual void Popup(int X, int Y);
  const TNotifyEvent& OnPopup() const { return FOnPopup; }
  void SetOnPopup(TNotifyEvent Value) { FOnPopup = std::move(Value); }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TComponent* FPopupComponent = nullptr;
  bool FAutoPopup = true;
  TNotifyEvent FOnPopup;
};

namespace vn::vcl {
// Shows a popup menu at a screen point; installed by the window layer
// (none: menus are not shown). Tests install their own to pick an item.
using PopupPresenter = std::function<void(TPopupMenu* Menu, int X, int Y)>;
void SetPopupPresenter(PopupPresenter presenter);
PopupPresenter GetPopupPresenter();
// The caption without its "&" accelerator marks ("&&" gives "&").
AnsiString StripHotkey(const AnsiString& caption);
// The accelerator character of a caption (upper case), 0 when none.
char GetHotkey(const AnsiString& caption);
}  // namespace vn::vcl
