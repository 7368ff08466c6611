#include "base/csv_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "platform/rtl/mbcs.h"
#include "platform/rtl/quick_sort.h"

namespace {

enum ByteClass : uint8_t { kPlain, kLead, kQuote, kComma, kControl, kBreak };

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    t[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? kLead
           : b == '"'                                           ? kQuote
           : b == ','                                           ? kComma
           : b == '\r' || b == '\n'                             ? kBreak
           : b < 32                                             ? kControl
                                                                : kPlain;
  }
  return t;
}
constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

inline uint8_t ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }
// Control bytes between fields. A zero byte counts as one, so that it can
// neither end the text early nor stall the parser.
inline bool IsControl(char c) { return static_cast<unsigned char>(c) < 32; }
inline bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// A byte that is the trail byte of a double-byte character, for text read
// from "from" on: the lead bytes before it pair up from the start of their
// run. Searching for a byte and asking this keeps the searches fast where
// stepping character by character would not.
inline bool Eaten(const char* s, std::size_t from, std::size_t i) {
  if (i == from || ClassOf(s[i - 1]) != kLead) return false;
  std::size_t run = i - 1;
  while (run > from && ClassOf(s[run - 1]) == kLead) --run;
  return (i - 1 - run) % 2 == 0;
}

// The first comma or control byte at or after i, or n; eight bytes at a time.
inline std::size_t NextSeparator(const char* s, std::size_t n, std::size_t i) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    for (; i < n; i += 8) {
      // Past the end the word is padded with zero bytes, which count as
      // control bytes and so stop the search at n.
      uint64_t w = 0;
      if (n - i >= 8)
        std::memcpy(&w, s + i, 8);
      else
        std::memcpy(&w, s + i, n - i);
      const uint64_t commas = w ^ (kOnes * ','), controls = (w - kOnes * 32) & ~w & kHighs;
      // The lowest marked byte is exact: borrows only run towards higher ones.
      const uint64_t marks = controls | ((commas - kOnes) & ~commas & kHighs);
      if (marks) return std::min(n, i + static_cast<std::size_t>(std::countr_zero(marks) / 8));
    }
    return n;
  } else {
    while (i < n && ClassOf(s[i]) != kComma && !IsControl(s[i])) ++i;
    return i;
  }
}

// The end of the unquoted field text starting at i: the first comma or
// control byte that no lead byte takes along.
inline std::size_t UnquotedEnd(const char* s, std::size_t n, std::size_t i) {
  const std::size_t start = i;
  while (true) {
    i = NextSeparator(s, n, i);
    if (i >= n || !Eaten(s, start, i)) return i;
    ++i;
  }
}

// The first quote at or after i that no lead byte takes along, or n.
inline std::size_t NextQuote(const char* s, std::size_t n, std::size_t i) {
  const std::size_t start = i;
  while (i < n) {
    const void* p = std::memchr(s + i, '"', n - i);
    if (!p) return n;
    i = static_cast<std::size_t>(static_cast<const char*>(p) - s);
    if (!Eaten(s, start, i)) return i;
    ++i;
  }
  return n;
}

// The fields of one record (line breaks in it are control bytes like any
// other): sink receives each field. A double-byte character is stepped over
// whole, so its trail byte never ends a field.
template <class Sink>
void ParseFields(std::string_view line, AnsiString& scratch, Sink&& sink) {
  const char* s = line.data();
  const std::size_t n = line.size();
  std::size_t i = 0;
  auto skip = [&] {
    while (i < n && IsControl(s[i])) ++i;
  };
  skip();
  while (i < n) {
    if (s[i] == '"') {
      ++i;
      std::size_t run = i;
      bool assembled = false;
      while (true) {
        i = NextQuote(s, n, i);
        if (i >= n) break;  // no closing quote: the field ends with the line
        if (i + 1 < n && s[i + 1] == '"') {
          if (!assembled) scratch.clear();
          assembled = true;
          scratch.append(s + run, i + 1 - run);  // one of the doubled quotes
          i += 2;
          run = i;
          continue;
        }
        break;
      }
      const std::size_t end = std::min(i, n);
      if (assembled) {
        scratch.append(s + run, end - run);
        sink(std::string_view(scratch));
      } else {
        sink(std::string_view(s + run, end - run));
      }
      if (i < n) ++i;  // the closing quote
    } else if (s[i] == ',') {
      sink(std::string_view());  // two commas in a row
    } else {
      const std::size_t start = i;
      i = UnquotedEnd(s, n, i);
      sink(std::string_view(s + start, i - start));
    }
    skip();
    if (i < n && s[i] == ',') {
      ++i;
      skip();
    }
  }
}

int CountFields(std::string_view line) {
  AnsiString scratch;
  int count = 0;
  ParseFields(line, scratch, [&](std::string_view) { ++count; });
  return count;
}

// Finds where the records of a text end. Lines end at every CR and LF
// outside quoted fields. A quoted field goes on over line breaks only to a
// closing quote that ends it; otherwise it ends with its line. The searches
// remember their last answer, so that fields that never close cost their
// own line, not the rest of the file each.
class RecordScanner {
 public:
  RecordScanner(const char* s, std::size_t n) : FS(s), FN(n) {}

  // The record starting at pos: its end (before its line break) and the
  // start of the next one. Only the quotes of a line need a look: a quote
  // that starts a field opens a quoted one.
  void Next(std::size_t pos, std::size_t& end, std::size_t& next) {
    std::size_t lineEnd = LineBreak(pos), i = pos;
    while (true) {
      const void* p = std::memchr(FS + i, '"', lineEnd - i);
      if (!p) return Finish(lineEnd, end, next);
      const std::size_t open = static_cast<const char*>(p) - FS;
      if (!OpensField(pos, open)) {
        i = open + 1;
        continue;
      }
      std::size_t quotes = 0;
      while (open + 1 + quotes < FN && FS[open + 1 + quotes] == '"') ++quotes;
      const std::size_t close = quotes % 2 ? open + quotes : LoneQuote(open + 1 + quotes);
      if (close < lineEnd) {
        i = close + 1;
      } else if (close < FN && EndsField(close)) {
        i = close + 1;  // the record goes on on the closing quote's line
        lineEnd = LineBreak(i);
      } else {
        return Finish(lineEnd, end, next);  // never closed: the field ends with its line
      }
    }
  }

 private:
  void Finish(std::size_t at, std::size_t& end, std::size_t& next) const {
    end = at;
    next = at;
    if (next < FN && FS[next] == '\r') ++next;
    if (next < FN && FS[next] == '\n') ++next;
  }

  // Outside quoted fields a quote starts a field at the start of the record
  // and after a separator (a comma or a control byte that is not the trail
  // byte of a character); anywhere else it is part of an unquoted field.
  bool OpensField(std::size_t start, std::size_t quote) const {
    if (quote == start) return true;
    const char before = FS[quote - 1];
    return (before == ',' || IsControl(before)) && !Eaten(quote - 1);
  }

  bool EndsField(std::size_t quote) const {
    return quote + 1 >= FN || FS[quote + 1] == ',' || IsControl(FS[quote + 1]);
  }

  // The first CR or LF at or after from, or the end.
  std::size_t LineBreak(std::size_t from) {
    if (from >= FBreakFrom && from <= FBreakAt) return FBreakAt;
    if (from < FLfFrom || from > FLfAt) {
      const void* lf = std::memchr(FS + from, '\n', FN - from);
      FLfFrom = from;
      FLfAt = lf ? static_cast<const char*>(lf) - FS : FN;
    }
    const void* cr = std::memchr(FS + from, '\r', FLfAt - from);
    FBreakFrom = from;
    FBreakAt = cr ? static_cast<const char*>(cr) - FS : FLfAt;
    return FBreakAt;
  }

  bool Eaten(std::size_t i) const { return ::Eaten(FS, 0, i); }

  // The first quote at or after from (a byte that is no quote) that is not
  // one of a doubled pair, or the end.
  std::size_t LoneQuote(std::size_t from) {
    if (from >= FQuoteFrom && from <= FQuoteAt) return FQuoteAt;
    std::size_t y = from, result = FN;
    while (y < FN) {
      const void* p = std::memchr(FS + y, '"', FN - y);
      if (!p) break;
      const std::size_t q = static_cast<const char*>(p) - FS;
      if (Eaten(q)) {
        y = q + 1;
        continue;
      }
      std::size_t quotes = 0;
      while (q + quotes < FN && FS[q + quotes] == '"') ++quotes;
      if (quotes % 2) {
        result = q + quotes - 1;
        break;
      }
      y = q + quotes;
    }
    FQuoteFrom = from;
    FQuoteAt = result;
    return result;
  }

  const char* FS;
  std::size_t FN;
  std::size_t FBreakFrom = 1, FBreakAt = 0, FLfFrom = 1, FLfAt = 0, FQuoteFrom = 1, FQuoteAt = 0;
};

bool NeedsQuotes(const AnsiString& f) {
  for (std::size_t i = 0; i < f.size(); i += vn::SjisCharLen(f, i)) {
    const auto c = static_cast<unsigned char>(f[i]);
    if (c <= 32 || c == '"' || c == ',') return true;
  }
  return false;
}

constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

// --- TCSVStringList ----------------------------------------------------------

AnsiString TCSVStringList::GetCommaText() const {
  if (Count() == 1 && Strings(0).empty()) return "\"\"";
  AnsiString out;
  for (int i = 0; i < Count(); ++i) {
    if (i) out += ',';
    const AnsiString f = Strings(i);
    if (!NeedsQuotes(f)) {
      out += f;
      continue;
    }
    out += '"';
    for (std::size_t j = 0; j < f.size(); j += vn::SjisCharLen(f, j)) {
      const std::size_t len = vn::SjisCharLen(f, j);
      if (len == 1 && f[j] == '"') out += '"';
      out.append(f, j, len);
    }
    out += '"';
  }
  return out;
}

void TCSVStringList::ParseCSVLine(const AnsiString& Line) { Parse(Line); }

void TCSVStringList::Parse(std::string_view Line) {
  vn::UpdateScope scope(*this);
  if (Sorted()) {
    Clear();
    ParseFields(Line, FScratch, [&](std::string_view f) { Add(AnsiString(f)); });
    return;
  }
  // The fields go into the entries already there, which keep their memory
  // from row to row.
  int k = 0;
  const int entries = Count();
  ParseFields(
      Line, FScratch, [&](std::string_view f) __attribute__((always_inline)) {
        if (k < entries)
          PutInPlace(k, f);
        else
          Add(AnsiString(f));
        ++k;
      });
  while (Count() > k) Delete(Count() - 1);
}

AnsiString TCSVStringList::Get(int index) const {
  return index >= 0 && index < Count() ? TStringList::Get(index) : AnsiString();
}

TObject* TCSVStringList::GetObject(int index) const {
  return index >= 0 && index < Count() ? TStringList::GetObject(index) : nullptr;
}

void TCSVStringList::Extend(int index) {
  if (index < Count()) return;
  FSilent = true;
  try {
    while (Count() <= index) Add(AnsiString());
  } catch (...) {
    FSilent = false;
    throw;
  }
  FSilent = false;
}

void TCSVStringList::Put(int index, const AnsiString& s) {
  Extend(index);
  TStringList::Put(index, s);
}

void TCSVStringList::PutObject(int index, TObject* obj) {
  Extend(index);
  TStringList::PutObject(index, obj);
}

void TCSVStringList::Changed() {
  if (!FSilent) TStringList::Changed();
}

void TCSVStringList::Changing() {
  if (!FSilent) TStringList::Changing();
}

// --- TCSVLines ---------------------------------------------------------------

void TCSVLines::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
}

TCSVLines::Block& TCSVLines::NewBlock(std::size_t capacity) {
  Block b;
  b.data.reset(new char[std::max<std::size_t>(capacity, 1)]);
  b.capacity = capacity;
  FBlocks.push_back(std::move(b));
  return FBlocks.back();
}

TCSVLines::Line TCSVLines::Store(std::string_view s) {
  if (s.size() > UINT32_MAX) throw EOutOfMemory("Line too long");
  Block& block = FBlocks.empty() || FBlocks.back().capacity - FBlocks.back().size < s.size()
                     ? NewBlock(std::max(kBlockSize, s.size()))
                     : FBlocks.back();
  const Line line{block.size, static_cast<uint32_t>(s.size()), static_cast<uint32_t>(FBlocks.size() - 1)};
  if (!s.empty()) std::memcpy(block.data.get() + block.size, s.data(), s.size());
  block.size += s.size();
  FLiveBytes += s.size();
  return line;
}

void TCSVLines::Release(const Line& line) {
  FLiveBytes -= line.length;
  FDeadBytes += line.length;
  if (FLines.empty()) {
    FBlocks.clear();
    FLiveBytes = FDeadBytes = 0;
    return;
  }
  if (FDeadBytes <= FLiveBytes || FDeadBytes < kBlockSize) return;
  // Mostly replaced lines: the live ones move into fresh blocks.
  std::vector<Block> old;
  old.swap(FBlocks);
  FLiveBytes = FDeadBytes = 0;
  for (Line& l : FLines) l = Store(std::string_view(old[l.block].data.get() + l.offset, l.length));
}

void TCSVLines::Changed() {
  if (UpdateCount() == 0 && FOnChange) FOnChange(this);
}

void TCSVLines::SetUpdateState(bool Value) {
  if (!Value) Changed();
}

std::string_view TCSVLines::View(int index) const {
  CheckIndex(index);
  const Line& l = FLines[static_cast<std::size_t>(index)];
  return std::string_view(FBlocks[l.block].data.get() + l.offset, l.length);
}

int TCSVLines::Add(const AnsiString& s) {
  Insert(Count(), s);
  return Count() - 1;
}

void TCSVLines::Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }

void TCSVLines::InsertObject(int index, const AnsiString& s, TObject* obj) {
  if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
  const Line line = Store(s);
  FLines.insert(FLines.begin() + index, line);
  if (!FObjects.empty() || obj) {
    FObjects.resize(FLines.size() - 1);
    FObjects.insert(FObjects.begin() + index, obj);
  }
  Changed();
}

void TCSVLines::Put(int index, const AnsiString& s) {
  CheckIndex(index);
  const Line old = FLines[static_cast<std::size_t>(index)];
  FLines[static_cast<std::size_t>(index)] = Store(s);
  Release(old);
  Changed();
}

TObject* TCSVLines::GetObject(int index) const {
  CheckIndex(index);
  return FObjects.empty() ? nullptr : FObjects[static_cast<std::size_t>(index)];
}

void TCSVLines::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  if (FObjects.empty()) {
    if (!obj) return;
    FObjects.resize(FLines.size());
  }
  FObjects[static_cast<std::size_t>(index)] = obj;
  Changed();
}

void TCSVLines::Delete(int index) {
  CheckIndex(index);
  const Line old = FLines[static_cast<std::size_t>(index)];
  FLines.erase(FLines.begin() + index);
  if (!FObjects.empty()) FObjects.erase(FObjects.begin() + index);
  Release(old);
  Changed();
}

void TCSVLines::Clear() {
  if (FLines.empty() && FBlocks.empty()) return;
  FLines.clear();
  FBlocks.clear();
  FObjects.clear();
  FLiveBytes = FDeadBytes = 0;
  Changed();
}

void TCSVLines::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FLines[static_cast<std::size_t>(index1)], FLines[static_cast<std::size_t>(index2)]);
  if (!FObjects.empty())
    std::swap(FObjects[static_cast<std::size_t>(index1)], FObjects[static_cast<std::size_t>(index2)]);
  Changed();
}

void TCSVLines::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  auto shift = [&](auto& v) {
    if (curIndex < newIndex)
      std::rotate(v.begin() + curIndex, v.begin() + curIndex + 1, v.begin() + newIndex + 1);
    else
      std::rotate(v.begin() + newIndex, v.begin() + curIndex, v.begin() + curIndex + 1);
  };
  shift(FLines);
  if (!FObjects.empty()) shift(FObjects);
  Changed();
}

void TCSVLines::ReadRecords(TStream& stream) {
  FLines.clear();
  FObjects.clear();
  FBlocks.clear();
  const int64_t size = std::max<int64_t>(stream.Size() - stream.Position(), 0);
  Block& text = NewBlock(static_cast<std::size_t>(size));
  while (text.size < text.capacity) {
    const int32_t n = stream.Read(text.data.get() + text.size,
                                  static_cast<int32_t>(std::min<std::size_t>(text.capacity - text.size, 1 << 30)));
    if (n <= 0) break;
    text.size += static_cast<std::size_t>(n);
  }
  const char* t = text.data.get();
  RecordScanner scanner(t, text.size);
  FLiveBytes = 0;
  for (std::size_t pos = 0; pos < text.size;) {
    std::size_t end, next;
    scanner.Next(pos, end, next);
    if (end - pos > UINT32_MAX) throw EOutOfMemory("Line too long");
    FLines.push_back({pos, static_cast<uint32_t>(end - pos), 0});
    FLiveBytes += end - pos;
    pos = next;
  }
  FLines.shrink_to_fit();
  FDeadBytes = text.size - FLiveBytes;
  // Nothing is appended behind the text: Store takes a block of its own.
  text.capacity = text.size;
  Changed();
}

// --- TCSVData ----------------------------------------------------------------

TCSVData::TCSVData() {
  FLines.SetOnChange([this](TObject*) { Modified = true; });
  FHeader.SetOnChange([this](TObject*) { Modified = true; });
  FCurrentRow.SetOnChange([this](TObject*) {
    if (!FLoadingRow && FCurrentRowIndex >= 0 && FCurrentRowIndex < FLines.Count())
      FLines.SetStrings(FCurrentRowIndex, FCurrentRow.GetCommaText());
  });
}

void TCSVData::CheckIndex(int Index) const {
  if (Index < 0 || Index >= FLines.Count()) throw ECSVDataBase("Out Of Index");
}

void TCSVData::SetLines(const TStrings& Value) { FLines.Assign(Value); }

TCSVStringList& TCSVData::GetRow(int Index) {
  CheckIndex(Index);
  FLoadingRow = true;
  try {
    FCurrentRow.Parse(FLines.View(Index));
  } catch (...) {
    FLoadingRow = false;
    throw;
  }
  FLoadingRow = false;
  FCurrentRowIndex = Index;
  return FCurrentRow;
}

void TCSVData::SetRow(int Index, const TCSVStringList& Fields) {
  CheckIndex(Index);
  FLines.SetStrings(Index, Fields.GetCommaText());
}

void TCSVData::AddRow(const TCSVStringList& Fields) { FLines.Add(Fields.GetCommaText()); }

void TCSVData::SaveToStream(TStream& Stream) {
  AnsiString buffer;
  auto put = [&](std::string_view line) {
    buffer.append(line);
    buffer += "\r\n";
    if (buffer.size() >= kBlockSize) {
      Stream.WriteBuffer(buffer.data(), static_cast<int32_t>(buffer.size()));
      buffer.clear();
    }
  };
  if (FHasHeader) put(FHeader.GetCommaText());
  for (int i = 0; i < FLines.Count(); ++i) put(FLines.View(i));
  if (!buffer.empty()) Stream.WriteBuffer(buffer.data(), static_cast<int32_t>(buffer.size()));
  Modified = false;
}

void TCSVData::LoadFromStream(TStream& Stream) {
  {
    vn::UpdateScope scope(FLines);
    FLines.ReadRecords(Stream);
    if (FHasHeader && FLines.Count() >= 2) {
      FHeader.Parse(FLines.View(0));
      FLines.Delete(0);
    }
  }
  FCurrentRowIndex = -1;
  Modified = false;
}

void TCSVData::SetHasHeader(bool Value) {
  if (Value == FHasHeader) return;
  FHasHeader = Value;
  if (Value) {
    if (FLines.Count() > 0) {
      FHeader.Parse(FLines.View(0));
      FLines.Delete(0);
    }
  } else {
    FLines.Insert(0, FHeader.GetCommaText());
    FHeader.Clear();
  }
  FCurrentRowIndex = -1;
}

void TCSVData::SetHeader(const TCSVStringList& Value) {
  FHeader.Assign(Value);
  FHasHeader = true;
}

int TCSVData::GetColCount() const {
  int cols = FHasHeader ? FHeader.Count() : 0;
  for (int i = 0; i < FLines.Count(); ++i) cols = std::max(cols, CountFields(FLines.View(i)));
  return cols;
}

int TCSVData::Compare(const AnsiString& a, const AnsiString& b) const {
  if (OnCompare) return OnCompare(a, b);
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

int TCSVData::Find(int Column, const AnsiString& Text) {
  if (Column < 0) throw ECSVDataBase("Out Of Index in Find");
  for (int i = 0; i < FLines.Count(); ++i)
    if (Compare(GetRow(i)[Column], Text) == 0) return i;
  return -1;
}

void TCSVData::Sort(int Column) {
  if (Column < 0) throw ECSVDataBase("Out Of Index");
  if (FLines.Count() < 2) return;
  std::vector<AnsiString> keys(static_cast<std::size_t>(FLines.Count()));
  AnsiString scratch;
  for (int i = 0; i < FLines.Count(); ++i) {
    int column = 0;
    ParseFields(FLines.View(i), scratch, [&](std::string_view f) {
      if (column++ == Column) keys[static_cast<std::size_t>(i)].assign(f);
    });
  }
  vn::UpdateScope scope(FLines);
  vn::QuickSort(
      0, FLines.Count() - 1, [&](int i, int j) { return Compare(keys[i], keys[j]); },
      [&](int i, int j) {
        std::swap(keys[i], keys[j]);
        FLines.Exchange(i, j);
      });
  FCurrentRowIndex = -1;
  Modified = true;
}
