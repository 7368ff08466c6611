#include "base/recent_history.h"

#include <algorithm>

#include "base/app_frame.h"
#include "platform/registry/registry.h"
#include "platform/rtl/str_utils.h"
#include "platform/shell/shell.h"

namespace {

// "Item<n>" names by n, before any other name; others by text without case.
bool ItemNumber(const AnsiString& name, long long& n) {
  if (name.size() < 5 || !SameText(name.substr(0, 4), "Item") || name.size() > 14) return false;
  n = 0;
  for (std::size_t i = 4; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    n = n * 10 + (name[i] - '0');
  }
  return true;
}

bool NameBefore(const AnsiString& a, const AnsiString& b) {
  long long na = 0, nb = 0;
  bool ia = ItemNumber(a, na), ib = ItemNumber(b, nb);
  if (ia != ib) return ia;
  if (ia && na != nb) return na < nb;
  return CompareText(a, b) < 0;
}

}  // namespace

THistoryManager::THistoryManager(TComponent* owner) : TComponent(owner) {
  FItems.SetOnChange([this](TObject*) {
    if (!FReading) {
      WriteItems();
      RebuildMenu();
    }
  });
}

THistoryManager::~THistoryManager() {
  FreeMenuItems();
  if (FMenuItem) FMenuItem->RemoveFreeNotification(this);
}

void THistoryManager::SetUseAccelerator(bool Value) {
  if (Value == FUseAccelerator) return;
  FUseAccelerator = Value;
  RebuildMenu();
}

void THistoryManager::SetLimit(int Value) {
  if (Value == FLimit) return;
  FLimit = Value;
  RebuildMenu();
}

void THistoryManager::SetRegistryKey(const AnsiString& Value) {
  if (Value == FRegistryKey) return;
  FRegistryKey = Value;
  RebuildMenu();
}

void THistoryManager::SetMenuItem(TMenuItem* Value) {
  if (Value == FMenuItem) return;
  FreeMenuItems();
  if (FMenuItem) FMenuItem->RemoveFreeNotification(this);
  FMenuItem = Value;
  if (FMenuItem) FMenuItem->FreeNotification(this);
  RebuildMenu();
}

void THistoryManager::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FMenuItem) {
    FMenuItem = nullptr;
    FreeMenuItems();
  }
  if (operation == opRemove) {
    auto it = std::find(FMadeItems.begin(), FMadeItems.end(), component);
    if (it != FMadeItems.end()) FMadeItems.erase(it);
  }
}

void THistoryManager::Loaded() {
  TComponent::Loaded();
  RebuildMenu();
}

void THistoryManager::FreeMenuItems() {
  std::vector<TMenuItem*> made;
  made.swap(FMadeItems);
  for (TMenuItem* item : made) delete item;
}

void THistoryManager::RebuildMenu() {
  if ((ComponentState() & (csDesigning | csLoading)) || !FMenuItem) return;
  FreeMenuItems();
  ReadItems();
  FMenuItem->SetVisible(false);
  TMenuItem* parent = FMenuItem->Parent();
  if (FItems.Count() == 0 || !parent) return;
  int at = FMenuItem->MenuIndex() + 1;
  auto make = [&](const AnsiString& caption) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    parent->Insert(at++, item);
    FMadeItems.push_back(item);
    return item;
  };
  if (FMenuItem->MenuIndex() > 0) make("-");
  for (int i = 0; i < FItems.Count(); ++i) {
    TMenuItem* item = make(MenuCaption(i));
    item->SetTag(i);
    item->SetOnClick([this](TObject* sender) { ClickItem(static_cast<TMenuItem*>(sender)->Tag()); });
  }
  if (!FClearHistoryCaption.empty()) {
    make("-");
    make(FClearHistoryCaption)->SetOnClick([this](TObject*) { Clear(); });
  }
}

void THistoryManager::SplitKey(AnsiString& path, AnsiString& section) const {
  AnsiString key = AppExpandMacros(FRegistryKey);
  std::size_t sep = AnsiString::npos;
  for (std::size_t i = 0; i < key.size(); i += vn::SjisCharLen(key, i))
    if (key[i] == '\\') sep = i;
  path = sep == AnsiString::npos ? AnsiString() : key.substr(0, sep);
  section = sep == AnsiString::npos ? key : key.substr(sep + 1);
  if (path.empty() || section.empty()) throw EHistoryManager("History用のキーがセットされていません"_sj);
}

void THistoryManager::ReadItems() {
  AnsiString path, section;
  SplitKey(path, section);
  FReading = true;
  try {
    FItems.Clear();
    TRegistry reg;
    if (reg.OpenKeyReadOnly(path + "\\" + section)) {
      TStringList names;
      reg.GetValueNames(names);
      std::vector<AnsiString> sorted;
      for (int i = 0; i < names.Count(); ++i) sorted.push_back(names[i]);
      std::stable_sort(sorted.begin(), sorted.end(), NameBefore);
      for (std::size_t i = 0; i < sorted.size() && static_cast<int>(i) < FLimit; ++i)
        FItems.Add(reg.ReadString(sorted[i]));
    }
  } catch (...) {
    FReading = false;
    throw;
  }
  FReading = false;
}

void THistoryManager::WriteItems() {
  AnsiString path, section;
  SplitKey(path, section);
  TRegistry reg;
  reg.DeleteKey(path + "\\" + section);
  if (!reg.OpenKey(path + "\\" + section, true)) return;
  for (int i = 0; i < FItems.Count(); ++i) reg.WriteString("Item" + IntToStr(i), FItems[i]);
}

TStringList& THistoryManager::GetItems() {
  ReadItems();
  return FItems;
}

void THistoryManager::Add(const AnsiString& Item) {
  ReadItems();
  FItems.BeginUpdate();
  try {
    for (int i = FItems.Count() - 1; i >= 0; --i)
      if (AnsiSameText(FItems[i], Item)) FItems.Delete(i);
    FItems.Insert(0, Item);
    while (FItems.Count() > std::max(FLimit, 0)) FItems.Delete(FItems.Count() - 1);
  } catch (...) {
    FItems.EndUpdate();
    throw;
  }
  FItems.EndUpdate();
}

void THistoryManager::Remove(const AnsiString& Item) {
  ReadItems();
  for (int i = 0; i < FItems.Count(); ++i)
    if (AnsiSameText(FItems[i], Item)) {
      FItems.Delete(i);
      return;
    }
}

void THistoryManager::Clear() {
  ReadItems();
  if (FItems.Count() > 0)
    FItems.Clear();
  else
    WriteItems();  // leaves the section key empty
}

void THistoryManager::ClickItem(int Index) {
  ReadItems();
  if (Index < 0 || Index >= FItems.Count()) return;
  AnsiString entry = FItems[Index];
  Add(entry);
  if (FOnMenuClick) FOnMenuClick(this, entry);
}

AnsiString THistoryManager::MenuCaption(int Index) const {
  AnsiString entry = Index >= 0 && Index < FItems.Count() ? FItems[Index] : AnsiString();
  if (!FUseAccelerator) return entry;
  char accel = Index < 10 ? static_cast<char>('0' + Index) : static_cast<char>('A' + (Index - 10) % 26);
  return AnsiString("&") + accel + ' ' + entry;
}

bool ShowHtmlHelp(int Command, int Data) {
  const AnsiString& file = Application->HelpFile();
  if (file.empty()) return false;
  vn::shell::ShowHelp(file, Command, Data);  // a missing viewer shows nothing and reports nothing
  return true;
}
