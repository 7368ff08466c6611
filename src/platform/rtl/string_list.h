#pragma once
// String lists as the run-time library has them. Text splits on CR, LF and
// CRLF (a final break adds no line) and joins with CRLF; names of
// "name=value" lines compare without case; Objects are not owned.
#include <exception>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/object.h"
#include "platform/rtl/sysutils.h"

class TStream;

class TStrings : public TObject {
 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  virtual int Count() const = 0;
  // const: assigning to the copy would silently change nothing.
  const AnsiString Strings(int index) const { return Get(index); }
  void SetStrings(int index, const AnsiString& s) { Put(index, s); }
  const AnsiString operator[](int index) const { return Get(index); }
  TObject* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, TObject* obj) { PutObject(index, obj); }

  virtual int Add(const AnsiString& s);
  virtual int AddObject(const AnsiString& s, TObject* obj);
  void Append(const AnsiString& s) { Add(s); }
  virtual void AddStrings(const TStrings& strings);
  virtual void Assign(const TStrings& source);
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual void Insert(int index, const AnsiString& s) = 0;
  virtual void InsertObject(int index, const AnsiString& s, TObject* obj);
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);
  virtual int IndexOf(const AnsiString& s) const;
  int IndexOfName(const AnsiString& name) const;
  int IndexOfObject(const TObject* obj) const;
  bool Equals(const TStrings& other) const;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // The part before the first separator ("" when there is none).
  AnsiString Names(int index) const;
  AnsiString Values(const AnsiString& name) const;
  // An empty value removes the line.
  void SetValues(const AnsiString& name, const AnsiString& value);
  AnsiString ValueFromIndex(int index) const;
  void SetValueFromIndex(int index, const AnsiString& value);
  char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char Value) { FNameValueSeparator = Value; }

  virtual AnsiString Text() const;
  virtual void SetText(const AnsiString& Value);
  AnsiString CommaText() const;
  void SetCommaText(const AnsiString& Value);
  AnsiString DelimitedText() const;
  void SetDelimitedText(const AnsiString& Value);
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char Value) { FDelimiter = Value; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char Value) { FQuoteChar = Value; }

  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream) const;
  void LoadFromFile(const AnsiString& fileName);
  // Writes beside the old file and renames over it.
  void SaveToFile(const AnsiString& fileName) const;

 protected:
  virtual AnsiString Get(int index) const = 0;
  virtual void Put(int index, const AnsiString& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* obj);
  virtual void SetUpdateState(bool /*updating*/) {}
  // Name comparison and IndexOf: without case unless a list says otherwise.
  virtual int CompareStrings(const AnsiString& a, const AnsiString& b) const;
  [[noreturn]] void Error(const char* messageFormat, int data) const;
  AnsiString GetDelimitedText(char delimiter, char quote) const;
  void SetDelimitedTextWith(const AnsiString& text, char delimiter, char quote);

 private:
  int FUpdateCount = 0;
  char FDelimiter = ',';
  char FQuoteChar = '"';
  char FNameValueSeparator = '=';
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
using TStringListSortCompare = std::function<int(TStringList& list, int index1, int index2)>;

class TStringList : public TStrings {
 public:
  TStringList() = default;
  ~TStringList() override;

  int Count() const override { return static_cast<int>(FItems.size()); }
  int Add(const AnsiString& s) override;
  int AddObject(const AnsiString& s, TObject* obj) override;
  void Clear() override;
  void Delete(int index) override;
  void Insert(int index, const AnsiString& s) override;
  void InsertObject(int index, const AnsiString& s, TObject* obj) override;
  void Exchange(int index1, int index2) override;
  void Move(int curIndex, int newIndex) override;
  int IndexOf(const AnsiString& s) const override;
  // Binary search of a sorted list: true when found; index is the match (the
  // first one under dupAccept) or where s would go.
  virtual bool Find(const AnsiString& s, int& index) const;
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare& compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

 protected:
  AnsiString Get(int index) const override;
  void Put(int index, const AnsiString& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* obj) override;
  void SetUpdateState(bool Value) override;
  int CompareStrings(const AnsiString& a, const AnsiString& b) const override;
  virtual void Changed();
  virtual void Changing();
  void InsertItem(int index, const AnsiString& s, TObject* obj);
  // Entry index becomes s without an object, keeping its memory and sending
  // no change notice: for lists that bracket a series of changes.
  void PutInPlace(int index, std::string_view s) {
    if (index < 0 || static_cast<std::size_t>(index) >= FItems.size()) CheckIndex(index);
    Item& item = FItems[static_cast<std::size_t>(index)];
    if (s.empty())
      item.FString.clear();
    else
      item.FString.assign(s);
    item.FObject = nullptr;
  }

 private:
  struct Item {
    AnsiString FString;
    TObject* FObject = nullptr;
  };
  void CheckIndex(int index) const;
  std::vector<Item> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
};

namespace vn {
// BeginUpdate ... EndUpdate, also when an edit throws.
class UpdateScope {
 public:
  explicit UpdateScope(TStrings& list) : FList(list), FUncaught(std::uncaught_exceptions()) {
    FList.BeginUpdate();
  }
  // A change handler may throw; not while another exception is unwinding.
  ~UpdateScope() noexcept(false) {
    if (std::uncaught_exceptions() == FUncaught) {
      FList.EndUpdate();
      return;
    }
    try {
      FList.EndUpdate();
    } catch (...) {
    }
  }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;

 private:
  TStrings& FList;
  int FUncaught;
};
}  // namespace vn
