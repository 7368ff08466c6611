#pragma once
// A table of CSV text lines with an optional header row. Rows are split on
// demand; the row handed out writes itself back into its line when changed.
//
// Records end at line breaks. A quoted field may hold line breaks: they are
// saved inside the quotes and read back as one field of one record, when the
// field closes on a later line with a quote that ends it (one followed by a
// comma, a control byte or the end of the text). A quote that never closes
// so ends its field at the end of its line, and the lines after it stay
// records of their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"

VN_DECLARE_EXCEPTION(ECSVDataBase, Exception)

// Fields of one row; reads past the end give empty values, writes past the
// end append empty fields first.
class TCSVStringList : public TStringList {
 public:
  AnsiString GetCommaText() const;
  void ParseCSVLine(const AnsiString& Line);

 protected:
  AnsiString Get(int index) const override;
  TObject* GetObject(int index) const override;
  void Put(int index, const AnsiString& s) override;
  void PutObject(int index, TObject* obj) override;
  void Changed() override;
  void Changing() override;

 private:
  friend class TCSVData;
  void Parse(std::string_view Line);
  void Extend(int index);
  bool FSilent = false;
  AnsiString FScratch;
};

// The lines of a table, kept back to back in a few large blocks rather than
// one allocation per line, so that a loaded file costs little more than its
// own size. Objects may be attached as to any string list.
class TCSVLines : public TStrings {
 public:
  int Count() const override { return static_cast<int>(FLines.size()); }
  int Add(const AnsiString& s) override;
  void Clear() override;
  void Delete(int index) override;
  void Insert(int index, const AnsiString& s) override;
  void InsertObject(int index, const AnsiString& s, TObject* obj) override;
  void Exchange(int index1, int index2) override;
  void Move(int curIndex, int newIndex) override;

  // The bytes of a line without a copy; valid until the list changes.
  std::string_view View(int index) const;
  // Replaces the lines by the records of the rest of stream.
  void ReadRecords(TStream& stream);
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  AnsiString Get(int index) const override { return AnsiString(View(index)); }
  void Put(int index, const AnsiString& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* obj) override;
  void SetUpdateState(bool Value) override;

 private:
  struct Line {
    uint64_t offset;
    uint32_t length;
    uint32_t block;
  };
  // Bytes never cleared before they are written.
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size = 0, capacity = 0;
  };
  Block& NewBlock(std::size_t capacity);
  void CheckIndex(int index) const;
  Line Store(std::string_view s);
  void Release(const Line& line);
  void Changed();

  std::vector<Line> FLines;
  std::vector<Block> FBlocks;
  std::vector<TObject*> FObjects;  // empty until an object is attached
  uint64_t FLiveBytes = 0, FDeadBytes = 0;
  TNotifyEvent FOnChange;
};

using TCSVCompare = std::function<int(const AnsiString& S1, const AnsiString& S2)>;

class TCSVDataBase {
 public:
  virtual ~TCSVDataBase() = default;
  virtual TStrings& GetLines() = 0;
  virtual void SetLines(const TStrings& Value) = 0;
  virtual TCSVStringList& GetRow(int Index) = 0;
  virtual void SetRow(int Index, const TCSVStringList& Fields) = 0;
  virtual void SaveToStream(TStream& Stream) = 0;
  virtual void LoadFromStream(TStream& Stream) = 0;
  virtual void Sort(int Column) = 0;
  virtual int Find(int Column, const AnsiString& Text) = 0;

  TCSVCompare OnCompare;
  bool Modified = false;
};

class TCSVData : public TCSVDataBase {
 public:
  TCSVData();

  TStrings& GetLines() override { return FLines; }
  void SetLines(const TStrings& Value) override;
  TCSVStringList& GetRow(int Index) override;
  void SetRow(int Index, const TCSVStringList& Fields) override;
  void SaveToStream(TStream& Stream) override;
  void LoadFromStream(TStream& Stream) override;
  void Sort(int Column) override;
  int Find(int Column, const AnsiString& Text) override;

  void AddRow(const TCSVStringList& Fields);
  bool HasHeader() const { return FHasHeader; }
  void SetHasHeader(bool Value);
  TCSVStringList& Header() { return FHeader; }
  void SetHeader(const TCSVStringList& Value);
  int GetColCount() const;
  int CurrentRowIndex() const { return FCurrentRowIndex; }
  void CheckIndex(int Index) const;

 private:
  int Compare(const AnsiString& a, const AnsiString& b) const;
  TCSVLines FLines;
  TCSVStringList FCurrentRow;
  int FCurrentRowIndex = -1;
  bool FLoadingRow = false;
  TCSVStringList FHeader;
  bool FHasHeader = false;
};
