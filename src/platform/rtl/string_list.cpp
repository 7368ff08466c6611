/*
 * Keeps lists of strings with an attached object pointer each, and converts them to and from line
 * text, delimited text and name/value pairs. TStrings writes the general operations in terms of a
 * few primitives such as Get, Insert and Delete, while TStringList stores the items in a vector
 * and adds sorting, duplicate rules and change events. Edits in TStringList are bracketed by
 * Changing and Changed, which stay silent while an update batch is open. A sorted list is searched
 * by bisection, so its order must agree with CompareStrings.
 */
#include "platform/rtl/string_list.h"

#include <algorithm>
#include <exception>

#include "platform/rtl/format.h"
#include "platform/rtl/quick_sort.h"
#include "platform/rtl/str_utils.h"
#include "platform/rtl/streams.h"

namespace {
const char* const SListIndexError = "List index out of bounds (%d)";
const char* const SDuplicateString = "String list does not allow duplicates";
const char* const SSortedListError = "Operation not allowed on sorted list";

// Byte index of the first single-byte character c in s, or npos.
std::size_t FindChar(const AnsiString& s, char c) {
  for (std::size_t i = 0; i < s.size(); i += vn::SjisCharLen(s, i))
    if (s[i] == c && vn::SjisCharLen(s, i) == 1) return i;
  return AnsiString::npos;
}

using vn::UpdateScope;

// NUL is left out on purpose: the delimited-text parser deals with it separately. The unsigned
// cast keeps bytes from 0x80 up from counting as blanks.
bool IsBlank(char c) { return c != 0 && static_cast<unsigned char>(c) <= ' '; }
}  // namespace

// Does not return, and the index checks depend on that: the code after them assumes a valid index.
void TStrings::Error(const char* messageFormat, int data) const {
  throw EStringListError(Format(messageFormat, {data}));
}

int TStrings::Add(const AnsiString& s) {
  int result = Count();
  Insert(result, s);
  return result;
}

// Uses the index Add reports, not the old count, because the string may have gone in elsewhere
// than at the end.
int TStrings::AddObject(const AnsiString& s, TObject* obj) {
  int result = Add(s);
  PutObject(result, obj);
  return result;
}

void TStrings::AddStrings(const TStrings& strings) {
  // A copy first: strings may be this list.
  std::vector<std::pair<AnsiString, TObject*>> items;
  for (int i = 0; i < strings.Count(); ++i) items.emplace_back(strings.Get(i), strings.GetObject(i));
  UpdateScope scope(*this);
  for (auto& [s, obj] : items) AddObject(s, obj);
}

void TStrings::Assign(const TStrings& source) {
  // Without this test Clear would empty the source before it is copied.
  if (&source == this) return;
  UpdateScope scope(*this);
  Clear();
  FDelimiter = source.FDelimiter;
  FQuoteChar = source.FQuoteChar;
  FNameValueSeparator = source.FNameValueSeparator;
  AddStrings(source);
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* obj) {
  Insert(index, s);
  PutObject(index, obj);
}

// Replaces by removal and reinsertion, so the object must be fetched before Delete and handed back
// to keep it with the line.
void TStrings::Put(int index, const AnsiString& s) {
  TObject* obj = GetObject(index);
  UpdateScope scope(*this);
  Delete(index);
  InsertObject(index, s, obj);
}

// The base class holds no objects: reading gives null and storing does nothing until a descendant
// provides both.
TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

// The first line and its object are saved before they are overwritten. Objects are moved
// separately because Put leaves the object at its index alone.
void TStrings::Exchange(int index1, int index2) {
  UpdateScope scope(*this);
  AnsiString s = Get(index1);
  TObject* obj = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, s);
  PutObject(index2, obj);
}

// newIndex is the final position, counted after the removal: moving 0 to 2 in A, B, C, D gives B,
// C, A, D.
void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  // Checked before the line is taken out, so a bad move loses nothing.
  if (curIndex < 0 || curIndex >= Count()) Error(SListIndexError, curIndex);
  if (newIndex < 0 || newIndex >= Count()) Error(SListIndexError, newIndex);
  UpdateScope scope(*this);
  AnsiString s = Get(curIndex);
  TObject* obj = GetObject(curIndex);
  Delete(curIndex);
  InsertObject(newIndex, s, obj);
}

int TStrings::CompareStrings(const AnsiString& a, const AnsiString& b) const { return AnsiCompareText(a, b); }

int TStrings::IndexOf(const AnsiString& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

// Returns the first match. Lines without the separator are passed over, even if their whole text
// equals name.
int TStrings::IndexOfName(const AnsiString& name) const {
  for (int i = 0; i < Count(); ++i) {
    AnsiString s = Get(i);
    std::size_t p = FindChar(s, FNameValueSeparator);
    if (p != AnsiString::npos && CompareStrings(s.substr(0, p), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* obj) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == obj) return i;
  return -1;
}

// Compares the strings byte for byte and in order; letter case counts whatever CompareStrings
// says, and objects are ignored.
bool TStrings::Equals(const TStrings& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != other.Get(i)) return false;
  return true;
}

// Batches nest, and only the outermost pair calls SetUpdateState. It is called here before the
// count goes up, and in EndUpdate after it comes down, so TStringList's Changing and Changed see a
// count of zero and can fire.
void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot go negative.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

AnsiString TStrings::Names(int index) const {
  AnsiString s = Get(index);
  std::size_t p = FindChar(s, FNameValueSeparator);
  return p == AnsiString::npos ? AnsiString() : s.substr(0, p);
}

AnsiString TStrings::Values(const AnsiString& name) const {
  int i = IndexOfName(name);
  return i < 0 ? AnsiString() : ValueFromIndex(i);
}

// An empty value deletes the first line with that name, or does nothing if there is none.
// Otherwise that line is rewritten, or a blank one is appended and then filled.
void TStrings::SetValues(const AnsiString& name, const AnsiString& value) {
  int i = IndexOfName(name);
  if (!value.empty()) {
    if (i < 0) i = Add(AnsiString());
    Put(i, name + FNameValueSeparator + value);
  } else if (i >= 0) {
    Delete(i);
  }
}

// Splits at the first separator only: with '=', the line "a=b=c" has the name "a" and the value
// "b=c".
AnsiString TStrings::ValueFromIndex(int index) const {
  AnsiString s = Get(index);
  std::size_t p = FindChar(s, FNameValueSeparator);
  return p == AnsiString::npos ? AnsiString() : s.substr(p + 1);
}

// A negative index appends a line with an empty name; an empty value deletes the line at index.
void TStrings::SetValueFromIndex(int index, const AnsiString& value) {
  if (!value.empty()) {
    if (index < 0) index = Add(AnsiString());
    Put(index, Names(index) + FNameValueSeparator + value);
  } else if (index >= 0) {
    Delete(index);
  }
}

// The last line gets a line break too. SetText adds nothing after a final break, so the text reads
// back as the same number of lines.
AnsiString TStrings::Text() const {
  AnsiString out;
  for (int i = 0; i < Count(); ++i) {
    out += Get(i);
    out += "\r\n";
  }
  return out;
}

// CR LF, a lone CR and a lone LF each end one line, so "a\r\n\r\nb" gives "a", "" and "b". Empty
// text gives an empty list.
void TStrings::SetText(const AnsiString& Value) {
  UpdateScope scope(*this);
  Clear();
  std::size_t i = 0;
  while (i < Value.size()) {
    std::size_t end = Value.find_first_of("\r\n", i);
    if (end == AnsiString::npos) end = Value.size();
    Add(Value.substr(i, end - i));
    i = end;
    if (i < Value.size() && Value[i] == '\r') ++i;
    if (i < Value.size() && Value[i] == '\n') ++i;
  }
}

AnsiString TStrings::GetDelimitedText(char delimiter, char quote) const {
  // One empty line would otherwise come out as empty text, which parses back as no lines at all.
  if (Count() == 1 && Get(0).empty()) return AnsiString(2, quote);
  AnsiString out;
  for (int i = 0; i < Count(); ++i) {
    AnsiString s = Get(i);
    bool needsQuotes = false;
    // Blanks force quotes because the parser splits on them as well as on the delimiter. Only
    // single-byte characters are tested, so a double-byte character containing the delimiter's
    // value needs none.
    for (std::size_t j = 0; j < s.size() && !needsQuotes; j += vn::SjisCharLen(s, j)) {
      if (vn::SjisCharLen(s, j) == 1)
        needsQuotes = static_cast<unsigned char>(s[j]) <= ' ' || s[j] == quote || s[j] == delimiter;
    }
    if (i > 0) out += delimiter;
    out += needsQuotes ? AnsiQuotedStr(s, quote) : s;
  }
  return out;
}

// Blanks separate items just as the delimiter does, and blanks around a delimiter are absorbed: "a
// b,,c" with a comma gives "a", "b", "" and "c". A quoted item may contain both.
void TStrings::SetDelimitedTextWith(const AnsiString& text, char delimiter, char quote) {
  UpdateScope scope(*this);
  Clear();
  const char* p = text.data();
  const char* end = p + text.size();
  auto next = [&](const char* q) { return q + vn::SjisCharLen(q, end - q, 0); };
  while (p < end && IsBlank(*p)) p = next(p);
  while (p < end) {
    AnsiString s;
    if (*p == quote) {
      s = AnsiExtractQuotedStr(p, end, quote);
    } else {
      const char* start = p;
      while (p<end&& static_cast<unsigned char>(*p)> ' ' &&
             !(*p == delimiter && vn::SjisCharLen(p, end - p, 0) == 1))
        p = next(p);
      s.assign(start, p);
    }
    Add(s);
    while (p < end && IsBlank(*p)) p = next(p);
    if (p < end && *p == delimiter) {
      // A delimiter as the very last byte stands for one more, empty item: "a," gives "a" and "".
      // The main loop would end before adding it.
      if (p + 1 == end) Add(AnsiString());
      do {
        p = next(p);
      } while (p < end && IsBlank(*p));
    } else if (p < end && *p == '\0') {
      ++p;  // a NUL separates like a blank rather than stopping the parse
    }
  }
}

AnsiString TStrings::CommaText() const { return GetDelimitedText(',', '"'); }
void TStrings::SetCommaText(const AnsiString& Value) { SetDelimitedTextWith(Value, ',', '"'); }
AnsiString TStrings::DelimitedText() const { return GetDelimitedText(FDelimiter, FQuoteChar); }
void TStrings::SetDelimitedText(const AnsiString& Value) { SetDelimitedTextWith(Value, FDelimiter, FQuoteChar); }

// Reads from the current position to the end, not from the start. If the stream delivers less than
// its size promised, the text is cut to what arrived instead of raising.
void TStrings::LoadFromStream(TStream& stream) {
  int64_t size = stream.Size() - stream.Position();
  AnsiString s;
  if (size > 0) {
    s.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < s.size()) {
      int32_t n =
          stream.Read(s.data() + done, static_cast<int32_t>(std::min<std::size_t>(s.size() - done, 1 << 30)));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    s.resize(done);
  }
  SetText(s);
}

void TStrings::SaveToStream(TStream& stream) const {
  AnsiString s = Text();
  std::size_t done = 0;
  while (done < s.size()) {
    int32_t n = static_cast<int32_t>(std::min<std::size_t>(s.size() - done, 1 << 30));
    stream.WriteBuffer(s.data() + done, n);
    done += static_cast<std::size_t>(n);
  }
}

void TStrings::LoadFromFile(const AnsiString& fileName) {
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(f);
}

// Goes through a replacement file, so a save that fails partway leaves the previous file as it
// was.
void TStrings::SaveToFile(const AnsiString& fileName) const {
  vn::WriteFileReplacing(fileName, [this](TStream& s) { SaveToStream(s); });
}

// TStringList

TStringList::~TStringList() {
  // Handlers are dropped first so that nothing done during destruction can call them with a
  // half-destroyed list.
  FOnChange = nullptr;
  FOnChanging = nullptr;
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) Error(SListIndexError, index);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && FOnChange) FOnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && FOnChanging) FOnChanging(this);
}

void TStringList::SetUpdateState(bool Value) {
  if (Value)
    Changing();
  else
    Changed();
}

int TStringList::CompareStrings(const AnsiString& a, const AnsiString& b) const {
  return FCaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

AnsiString TStringList::Get(int index) const {
  CheckIndex(index);
  return FItems[index].FString;
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return FItems[index].FObject;
}

// Refused on a sorted list, since new text at a fixed index could break the order Find needs.
// PutObject has no such limit because objects play no part in the order.
void TStringList::Put(int index, const AnsiString& s) {
  if (FSorted) Error(SSortedListError, 0);
  CheckIndex(index);
  Changing();
  FItems[index].FString = s;
  Changed();
}

void TStringList::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  Changing();
  FItems[index].FObject = obj;
  Changed();
}

int TStringList::Add(const AnsiString& s) { return AddObject(s, nullptr); }

// An unsorted list appends and does not look for duplicates. In a sorted one Find sets index
// either way, to the match or to the insertion point. dupIgnore returns the existing index and
// leaves its object unchanged; dupAccept inserts next to the equal item.
int TStringList::AddObject(const AnsiString& s, TObject* obj) {
  int index = Count();
  if (FSorted && Find(s, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) Error(SDuplicateString, 0);
  }
  InsertItem(index, s, obj);
  return index;
}

void TStringList::Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const AnsiString& s, TObject* obj) {
  if (FSorted) Error(SSortedListError, 0);
  // index may equal Count(), which appends.
  if (index < 0 || index > Count()) Error(SListIndexError, index);
  InsertItem(index, s, obj);
}

// Does no checks of its own; callers must pass an index from 0 to Count() and, for a sorted list,
// the place Find gave.
void TStringList::InsertItem(int index, const AnsiString& s, TObject* obj) {
  Changing();
  FItems.insert(FItems.begin() + index, Item{s, obj});
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list raises no events.
  if (FItems.empty()) return;
  Changing();
  FItems.clear();
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  FItems.erase(FItems.begin() + index);
  Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
  // Moving a line onto itself is let through even when sorted, as the base method then returns
  // without touching anything.
  if (FSorted && curIndex != newIndex) Error(SSortedListError, 0);
  TStrings::Move(curIndex, newIndex);
}

// Both indexes are checked before Changing, so a bad one neither alters the list nor raises an
// event. String and object swap together as one item.
void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(FItems[index1], FItems[index2]);
  Changed();
}

// Needs items ordered by CompareStrings. Without a match index is where s belongs: "d" in "a",
// "c", "e" gives 2.
bool TStringList::Find(const AnsiString& s, int& index) const {
  bool found = false;
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = CompareStrings(FItems[mid].FString, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Without dupAccept the first hit ends the search, as lo now exceeds hi. With it the
        // search goes on to the left and index ends at the first of the equal items: "b" in "a",
        // "b", "b", "c" gives 1.
        if (FDuplicates != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int TStringList::IndexOf(const AnsiString& s) const {
  if (!FSorted) return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

// compare receives positions, not strings, and items are swapped while sorting runs, so it must
// read the list afresh on each call. Lists of fewer than two items raise no events.
void TStringList::CustomSort(const TStringListSortCompare& compare) {
  if (FItems.size() < 2) return;
  Changing();
  vn::QuickSort(
      0, Count() - 1, [&](int i, int j) { return compare(*this, i, j); },
      [&](int i, int j) { std::swap(FItems[i], FItems[j]); });
  Changed();
}

// Orders by CompareStrings, the same comparison Find uses.
void TStringList::Sort() {
  CustomSort([](TStringList& list, int a, int b) {
    return list.CompareStrings(list.FItems[a].FString, list.FItems[b].FString);
  });
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // Sorts before the flag is set, so the list is in order by the time it counts as sorted.
  // Switching the flag off keeps the current order.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  // The flag changes before the sort because CompareStrings reads it. A sorted list has to be
  // reordered, or Find would search by a different order than the items have.
  FCaseSensitive = Value;
  if (FSorted) Sort();
}
