/*
 * Keeps the tree of menu items, its links to actions and the lookup of shortcuts. Most item
 * setters store a changed value and call Changed, which climbs to the root item, the one that
 * knows its TMenu, and fires the menu's change hook. State flows from an action into the item
 * through ActionChanged, and a click flows back through Execute. Pointers to actions, image lists,
 * merged menus and popup components are not owned; free notifications null them when the target
 * goes.
 */
#include "platform/vcl/menus.h"

#include <algorithm>

#include "platform/vcl/actions.h"
#include "platform/vcl/menu_widgets.h"

namespace vn::vcl {
namespace {
// A function-local static is built on first use, so installing a presenter works even during
// another file's static initialisation.
PopupPresenter& Presenter() {
  static PopupPresenter presenter;
  return presenter;
}
}  // namespace

void SetPopupPresenter(PopupPresenter presenter) { Presenter() = std::move(presenter); }
PopupPresenter GetPopupPresenter() { return Presenter(); }

// "&File" becomes "File" and "Save && Exit" becomes "Save & Exit". A single mark at the very end
// is dropped too.
AnsiString StripHotkey(const AnsiString& caption) {
  AnsiString out;
  for (size_t i = 0; i < caption.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(caption[i]);
    // A Shift-JIS lead byte takes its trail byte along.
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < caption.size()) {
      out += caption.substr(i, 2);
      ++i;
      continue;
    }
    if (c == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += static_cast<char>(c);
  }
  return out;
}

// "Save && E&xit" gives 'X': the doubled mark is skipped as a pair. The loop stops one byte early
// because a mark needs a character after it.
char GetHotkey(const AnsiString& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(caption[i]);
    // A trail byte can itself fall in the lead-byte range, so it must be skipped with its lead or
    // the scan would lose step with the characters.
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;
      continue;
    }
    if (c != '&') continue;
    const char next = caption[i + 1];
    if (next == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(next)));
  }
  return 0;
}
}  // namespace vn::vcl

// --- TMenuItem --------------------------------------------------------------------

VN_PUBLISHED(TMenuItem) {
  // A component that is not a TBasicAction becomes null in the cast, which leaves the item without
  // an action.
  p.Component("Action", &TMenuItem::Action,
              [](TMenuItem& m, TComponent* a) { m.SetAction(dynamic_cast<TBasicAction*>(a)); });
  // The defaults given in this block match the field initialisers of TMenuItem; change them
  // together.
  p.Bool("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(false);
  p.String("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  p.Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
  p.Bool("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
  p.Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
  p.Integer("GroupIndex", &TMenuItem::GroupIndex, [](TMenuItem& m, int v) {
     m.SetGroupIndex(uint8_t(v));
   }).Default(0);
  p.Integer("HelpContext", &TMenuItem::HelpContext, &TMenuItem::SetHelpContext).Default(0);
  p.String("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  p.Integer("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
  p.Bool("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
  p.Integer("ShortCut", &TMenuItem::ShortCut, [](TMenuItem& m, int v) { m.SetShortCut(TShortCut(v)); }).Default(0);
  p.Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// Letting go of the action first stops it from calling back into a dying item. Leaving the parent
// keeps its list free of a dangling pointer. Sub-items are not deleted, they just lose their
// parent.
TMenuItem::~TMenuItem() {
  SetAction(nullptr);
  if (FParent) FParent->Remove(this);
  for (TMenuItem* item : FItems) item->FParent = nullptr;
}

void TMenuItem::Changed() {
  if (TMenu* m = GetParentMenu()) m->Changed();
}

// The equality test here and in the setters below keeps an unchanged value from firing the change
// hook, which may rebuild the shown menu.
void TMenuItem::SetCaption(const AnsiString& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Changed();
}

void TMenuItem::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Changed();
}

void TMenuItem::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Changed();
}

void TMenuItem::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  if (Value && FRadioItem) UncheckSiblings();
  Changed();
}

// Writes the siblings' fields directly, so the caller's single Changed covers the whole switch. A
// sibling's action is unchecked too, because ActionChanged would otherwise copy its old Checked
// back into the item.
void TMenuItem::UncheckSiblings() {
  if (!FParent) return;
  for (TMenuItem* s : FParent->FItems)
    if (s != this && s->FRadioItem && s->FGroupIndex == FGroupIndex && s->FChecked) {
      s->FChecked = false;
      if (auto* a = dynamic_cast<TCustomAction*>(s->FAction)) a->SetChecked(false);
    }
}

void TMenuItem::SetRadioItem(bool Value) {
  if (Value == FRadioItem) return;
  FRadioItem = Value;
  // An item that was already checked joins the group as its checked member, so the others must
  // give way now.
  if (Value && FChecked) UncheckSiblings();
  Changed();
}

void TMenuItem::SetGroupIndex(uint8_t Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  if (FRadioItem && FChecked) UncheckSiblings();
  Changed();
}

void TMenuItem::SetDefault(bool Value) {
  if (Value == FDefault) return;
  FDefault = Value;
  Changed();
}

void TMenuItem::SetShortCut(TShortCut Value) {
  if (Value == FShortCut) return;
  FShortCut = Value;
  Changed();
}

void TMenuItem::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  Changed();
}

// The old action is released before the pointer is overwritten. A new one is copied from at once,
// so the item need not wait for its next change; passing null leaves the values copied earlier in
// place.
void TMenuItem::SetAction(TBasicAction* Value) {
  if (Value == FAction) return;
  if (FAction) {
    FAction->UnregisterClient(this);
    FAction->RemoveFreeNotification(this);
  }
  FAction = Value;
  if (Value) {
    Value->FreeNotification(this);
    Value->RegisterClient(this, [this] { ActionChanged(); });
    ActionChanged();
  }
}

// Assigns the fields rather than calling the setters, so a dozen possible differences end in one
// Changed. A plain TBasicAction lacks these properties and leaves the item as it is.
void TMenuItem::ActionChanged() {
  auto* a = dynamic_cast<TCustomAction*>(FAction);
  if (!a) return;
  FCaption = a->Caption();
  FChecked = a->Checked();
  FEnabled = a->Enabled();
  FHint = a->Hint();
  FImageIndex = a->ImageIndex();
  FShortCut = a->ShortCut();
  FVisible = a->Visible();
  FHelpContext = a->HelpContext();
  FGroupIndex = static_cast<uint8_t>(a->GroupIndex());
  FAutoCheck = a->AutoCheck();
  Changed();
}

void TMenuItem::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FAction) FAction = nullptr;
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// The parent is saved first because Remove clears FParent. The index counts places without this
// item: in A, B, C, moving A to 2 gives B, C, A.
void TMenuItem::SetMenuIndex(int Value) {
  if (!FParent) return;
  TMenuItem* p = FParent;
  p->Remove(this);
  p->Insert(Value, this);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item || item == this) return;
  // Walks up from this item before anything is altered, so a refused insert leaves both trees
  // intact. A loop in the parents would make GetParentMenu run forever.
  for (TMenuItem* p = this; p; p = p->FParent)
    if (p == item) throw EInvalidOperation("A menu item cannot hold its own parent");
  if (item->FParent) item->FParent->Remove(item);
  // Clamped after the removal, since taking the item out of this same parent shrinks the count.
  // With three items left, index 9 becomes 3.
  index = std::clamp(index, 0, Count());
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
  Changed();
}

// Unlinks without freeing, and an item that is not a direct child is ignored.
void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  item->FParent = nullptr;
  Changed();
}

// The loop ends because an item's destructor removes it from its parent's list. Taking the last
// one each time avoids holding an iterator across that change.
void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

// Looks at direct sub-items and returns the first match. Both captions are stripped, so "Open"
// finds "&Open".
TMenuItem* TMenuItem::Find(const AnsiString& caption) const {
  const AnsiString want = vn::vcl::StripHotkey(caption);
  for (TMenuItem* item : FItems)
    if (vn::vcl::StripHotkey(item->FCaption) == want) return item;
  return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->FParent) root = root->FParent;
  return root->FMenu;
}

void TMenuItem::InitiateActions() {
  // Walks a copy of the list, since an action's update may insert or remove items. Only direct
  // sub-items are updated; deeper levels get their turn when they open or when IsShortCut walks
  // them.
  for (TMenuItem* item : std::vector<TMenuItem*>(FItems))
    if (item->FAction) item->FAction->Update();
}

void TMenuItem::Click() {
  if (!FEnabled) return;
  // With an action attached the toggle is left out here, and the check state comes from the action
  // instead.
  if (FAutoCheck && !FAction) SetChecked(!FChecked);
  // The handler may free this item.
  if (TBasicAction* action = FAction) {
    action->Execute();
    return;
  }
  // Runs a copy, because freeing this item inside the handler would destroy FOnClick while it
  // executes. No member is touched after the call.
  TNotifyEvent handler = FOnClick;
  if (handler) handler(this);
}

// --- TMenu --------------------------------------------------------------------------

VN_PUBLISHED(TMenu) { p.Component("Images", &TMenu::Images, &TMenu::SetImages); }

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(std::make_unique<TMenuItem>()) {
  FItems->SetMenu(this);
}

// The hook goes first so that teardown notifies nobody, and the root forgets its menu before it is
// destroyed itself.
TMenu::~TMenu() {
  FChangeHook = nullptr;
  FItems->SetMenu(nullptr);
}

void TMenu::SetImages(TComponent* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  Changed();
}

void TMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FImages) FImages = nullptr;
}

void TMenu::Changed() {
  if (FChangeHook) FChangeHook(this);
}

namespace {
// Searches depth first. On success path holds the ancestors, outermost first and without the root:
// for File > Recent > Clear it is File, Recent. Failed branches are popped again. An item with
// sub-items does not match by its own shortcut.
TMenuItem* FindShortCut(TMenuItem* parent, TShortCut sc, std::vector<TMenuItem*>& path) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (item->ShortCut() == sc && item->Count() == 0) return item;
    path.push_back(item);
    if (TMenuItem* found = FindShortCut(item, sc, path)) return found;
    path.pop_back();
  }
  return nullptr;
}
}  // namespace

TMenuItem* TMenu::FindItemByShortCut(TShortCut shortCut) const {
  if (!shortCut) return nullptr;
  std::vector<TMenuItem*> path;
  return FindShortCut(FItems.get(), shortCut, path);
}

bool TMenu::IsShortCut(TShortCut shortCut) {
  if (!shortCut) return false;
  std::vector<TMenuItem*> path;
  TMenuItem* item = FindShortCut(FItems.get(), shortCut, path);
  if (!item) return false;
  // The sub-menus on the way update their items, as opening them would.
  FItems->InitiateActions();
  for (TMenuItem* p : path) p->InitiateActions();
  // Checked after the updates, because those may have just enabled or hidden something. One
  // disabled or hidden ancestor blocks the click.
  for (TMenuItem* p : path)
    if (!p->Enabled() || !p->Visible()) return false;
  if (!item->Enabled() || !item->Visible()) return false;
  item->Click();
  return true;
}

// --- TMainMenu ----------------------------------------------------------------------

VN_PUBLISHED(TMainMenu) { p.Bool("AutoMerge", &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge).Default(false); }

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}
TMainMenu::~TMainMenu() { SetChangeHook(nullptr); }

// Null ends the merge, and merging a menu with itself is ignored. The free notification lets the
// menu drop the other's items if that one is destroyed.
void TMainMenu::Merge(TMainMenu* menu) {
  if (menu == this) return;
  if (FMerged) FMerged->RemoveFreeNotification(this);
  FMerged = menu;
  if (menu) menu->FreeNotification(this);
  Changed();
}

void TMainMenu::Unmerge(TMainMenu* menu) {
  if (menu && menu == FMerged) Merge(nullptr);
}

void TMainMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  if (operation == opRemove && component == FMerged) {
    FMerged = nullptr;
    Changed();
  }
}

// With own groups 0, 1, 9 and merged groups 1, 5 the result is 0, merged 1, merged 5, 9. Neither
// menu is altered; the order exists in the returned list alone.
std::vector<TMenuItem*> TMainMenu::VisibleTopItems() const {
  std::vector<TMenuItem*> out;
  for (int i = 0; i < Items()->Count(); ++i) out.push_back(Items()->Items(i));
  if (!FMerged) return out;
  for (int i = 0; i < FMerged->Items()->Count(); ++i) {
    TMenuItem* m = FMerged->Items()->Items(i);
    // Testing the parent menu limits replacement to this menu's own items, so a second merged item
    // of the same group joins the first instead of ousting it.
    const bool replaces = std::any_of(out.begin(), out.end(), [&](TMenuItem* o) {
      return o->GroupIndex() == m->GroupIndex() && o->GetParentMenu() == this;
    });
    if (replaces)
      std::erase_if(out, [&](TMenuItem* o) {
        return o->GroupIndex() == m->GroupIndex() && o->GetParentMenu() == this;
      });
    auto at =
        std::find_if(out.begin(), out.end(), [&](TMenuItem* o) { return o->GroupIndex() > m->GroupIndex(); });
    // Items of one group stay in their own order.
    while (at != out.end() && (*at)->GroupIndex() == m->GroupIndex()) ++at;
    out.insert(at, m);
  }
  return out;
}

// --- TPopupMenu ---------------------------------------------------------------------

VN_PUBLISHED(TPopupMenu) { p.Bool("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true); }

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}
TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::SetPopupComponent(TComponent* Value) {
  if (FPopupComponent == Value) return;
  if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
  FPopupComponent = Value;
  if (Value) Value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  if (operation == opRemove && component == FPopupComponent) FPopupComponent = nullptr;
}

// OnPopup comes first so that its handler can still change the items, then the actions refresh
// what is left. The Qt menu is the fallback when no presenter is installed.
void TPopupMenu::Popup(int X, int Y) {
  if (FOnPopup) FOnPopup(this);
  Items()->InitiateActions();
  if (auto presenter = vn::vcl::GetPopupPresenter())
    presenter(this, X, Y);
  else
    vn::vcl::ShowPopupMenu(this, X, Y);
}
