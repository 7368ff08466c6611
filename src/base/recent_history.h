#pragma once
// Most-recently-used lists kept in the registry: values "Item0" (newest),
// "Item1", ... of the key the macro path RegistryKey names. The registry is
// the only store: every use reads it again, so managers sharing a key agree.
#include <functional>
#include <memory>

#include "platform/classes/component.h"
#include "platform/rtl/string_list.h"
#include "platform/vcl/menus.h"

VN_DECLARE_EXCEPTION(EHistoryManager, Exception)

using TOnMenuClick = std::function<void(TObject* Sender, const AnsiString& inString)>;

class THistoryManager : public TComponent {
 public:
  explicit THistoryManager(TComponent* owner = nullptr);
  ~THistoryManager() override;

  bool UseAccelerator() const { return FUseAccelerator; }
  void SetUseAccelerator(bool Value);
  const AnsiString& ClearHistoryCaption() const { return FClearHistoryCaption; }
  void SetClearHistoryCaption(const AnsiString& Value) { FClearHistoryCaption = Value; }
  int Limit() const { return FLimit; }
  void SetLimit(int Value);
  const AnsiString& RegistryKey() const { return FRegistryKey; }
  void SetRegistryKey(const AnsiString& Value);
  // The placeholder after which the entries appear.
  TMenuItem* MenuItem() const { return FMenuItem; }
  void SetMenuItem(TMenuItem* Value);
  const TOnMenuClick& OnMenuClick() const { return FOnMenuClick; }
  void SetOnMenuClick(TOnMenuClick Value) { FOnMenuClick = std::move(Value); }

  // The entries, newest first, read again from the registry.
  TStringList& GetItems();
  void Add(const AnsiString& Item);
  void Remove(const AnsiString& Item);
  void Clear();
  // What a click on the entry at Index does: it becomes the newest and goes
  // to OnMenuClick.
  void ClickItem(int Index);
  // The menu caption of the entry at Index ("&0 name" with accelerators).
  AnsiString MenuCaption(int Index) const;
  // Makes the menu items of the entries after MenuItem again.
  void RebuildMenu();
  void Loaded() override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void FreeMenuItems();
  void ReadItems();
  void WriteItems();
  void SplitKey(AnsiString& path, AnsiString& section) const;

  bool FUseAccelerator = false;
  AnsiString FClearHistoryCaption;
  int FLimit = 10;
  AnsiString FRegistryKey;
  TOnMenuClick FOnMenuClick;
  TStringList FItems;
  bool FReading = false;
  TMenuItem* FMenuItem = nullptr;
  std::vector<TMenuItem*> FMadeItems;
};

// Shows the application's help file: a context request (HELP_CONTEXT, Data the
// context number) or its contents. False without a help file.
bool ShowHtmlHelp(int Command, int Data);
