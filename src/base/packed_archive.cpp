#include "base/packed_archive.h"

#include <algorithm>
#include <cstdint>

#include "base/path_utils.h"
#include "base/zlib_container.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"

const char* const SZLibFilesPrefix = "WZB";

namespace {

// The search record of exactly Path: a pattern character in the name, or a
// name that differs only in case, must not report another file.
bool FindExact(const AnsiString& Path, TSearchRec& rec) {
  const AnsiString name = ExtractFileName(Path);
  if (name.empty()) return false;
  bool found = false;
  for (int rc = FindFirst(Path, faAnyFile, rec); rc == 0; rc = FindNext(rec))
    if ((found = rec.Name == name)) break;
  FindClose(rec);
  return found;
}

[[noreturn]] void CannotOpen(const AnsiString& Path) {
  throw EFOpenError(Format("ファイル %s は開けません"_sj, Path));
}

// A part [start, start + length) of another stream, read-only.
class TStreamRange : public TStream {
 public:
  TStreamRange(TStream& base, int64_t start, int64_t length) : FBase(base), FStart(start), FLength(length) {}
  int32_t Read(void* buffer, int32_t count) override {
    const int64_t n = std::clamp<int64_t>(FLength - FPosition, 0, count);
    FBase.SetPosition(FStart + FPosition);
    const int32_t got = FBase.Read(buffer, static_cast<int32_t>(n));
    FPosition += got;
    return got;
  }
  int32_t Write(const void*, int32_t) override { throw EWriteError("Stream write error"); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FLength;
    FPosition = std::clamp<int64_t>(base + offset, 0, FLength);
    return FPosition;
  }

 private:
  TStream& FBase;
  int64_t FStart, FLength, FPosition = 0;
};

void WriteRecord(TStream& Target, const TZLibEntry& Entry) {
  uint8_t raw[vn::base::archive::kRecordSize];
  vn::base::archive::EncodeRecord(Entry, raw);
  Target.WriteBuffer(raw, sizeof raw);
}

}  // namespace

VN_PUBLISHED(TZLibAccess) {}
VN_PUBLISHED(TZLibFiles) {}

void TFileTime::Read() {
  TSearchRec rec;
  if (!FindExact(FileName, rec)) CannotOpen(FileName);
  LastWrite = FileTimeToLocalDateTime(rec.FindData.ftLastWriteTime);
  LastAccess = FileTimeToLocalDateTime(rec.FindData.ftLastAccessTime);
  Creation = FileTimeToLocalDateTime(rec.FindData.ftCreationTime);
}

bool FillEntryRecord(const AnsiString& Path, TZLibEntry& Entry) {
  TSearchRec rec;
  if (!FindExact(Path, rec) || (rec.Attr & faDirectory)) return false;
  TFileTime times;
  times.FileName = Path;
  times.Read();
  Entry = TZLibEntry{};
  Entry.Time = rec.Time;
  Entry.Size = static_cast<uint32_t>(std::min<int64_t>(rec.Size, UINT32_MAX));
  Entry.StoredSize = Entry.Size;
  // Our own link bit has no place among the stored attributes.
  Entry.Attr = rec.Attr & faAnyFile;
  Entry.Name = rec.Name;
  Entry.ExcludeAttr = rec.ExcludeAttr;
  Entry.LastWrite = times.LastWrite;
  Entry.LastAccess = times.LastAccess;
  Entry.Creation = times.Creation;
  Entry.Path = Path;
  return true;
}

void TZLibAccess::CreateArchive(TStream& Stream) {
  FStream = &Stream;
  uint8_t header[vn::base::archive::kHeaderSize];
  vn::base::archive::EncodeHeader(AnsiString(), header);
  Stream.SetPosition(0);
  Stream.WriteBuffer(header, sizeof header);
  FVersion = vn::base::archive::kVersion;
  FComment.clear();
  ReadEntries();
}

void TZLibAccess::ReadEntries() {
  FEntries.clear();
  if (!FStream) return;
  TStream& s = *FStream;
  try {
    FEntries = vn::base::archive::ReadEntries(static_cast<uint64_t>(s.Size()),
                                              [&s](uint64_t offset, void* buffer, std::size_t count) {
                                                s.SetPosition(static_cast<int64_t>(offset));
                                                s.ReadBuffer(buffer, static_cast<int32_t>(count));
                                              });
  } catch (const vn::base::archive::FormatError& e) {
    throw EReadError(AnsiString("Packed-file archive damaged: ") + e.what());
  }
}

void TZLibAccess::AddFile(const AnsiString& Path) {
  if (!FStream) return;
  TZLibEntry entry;
  if (!FillEntryRecord(Path, entry)) CannotOpen(Path);
  TFileStream file(Path, fmOpenRead | fmShareDenyWrite);
  // The size of what is read, not of what was found a moment before.
  const int64_t size = file.Size();
  if (size > INT32_MAX) throw EWriteError(Format("The file %s is too large for the archive", Path));
  entry.Size = entry.StoredSize = static_cast<uint32_t>(size);
  FStream->Seek(0, soEnd);
  WriteRecord(*FStream, entry);
  if (size > 0) FStream->CopyFrom(file, size);
  ReadEntries();
}

void TZLibAccess::WritePacked(TStream& Target) {
  if (!FStream) return;
  uint8_t header[vn::base::archive::kHeaderSize];
  FStream->SetPosition(0);
  FStream->ReadBuffer(header, sizeof header);
  Target.SetPosition(0);
  Target.WriteBuffer(header, sizeof header);
  for (const auto& place : FEntries) {
    TZLibEntry entry = place.Record;
    const auto data = static_cast<int64_t>(place.DataPosition);
    bool packed = entry.Packed != 0;
    if (!packed && entry.StoredSize >= 17) {
      int32_t announced = 0;
      FStream->SetPosition(data);
      packed = ReadZLIBHeader(*FStream, announced);
    }
    if (packed) {
      WriteRecord(Target, entry);
      if (entry.StoredSize > 0) {
        FStream->SetPosition(data);
        Target.CopyFrom(*FStream, entry.StoredSize);
      }
      continue;
    }
    if (entry.Size > entry.StoredSize)
      throw EReadError(Format("Packed-file archive damaged: %s holds fewer bytes than its size", entry.Path));
    const int64_t recordPos = Target.Position();
    WriteRecord(Target, entry);
    TStreamRange file(*FStream, data, entry.Size);
    ZLIBCompressStream(file, Target, 3);
    const int64_t end = Target.Position();
    entry.StoredSize = static_cast<uint32_t>(end - recordPos - vn::base::archive::kRecordSize);
    entry.Packed = 1;
    Target.SetPosition(recordPos);
    WriteRecord(Target, entry);
    Target.SetPosition(end);
  }
  // What stood behind in a reused target would read as more entries.
  if (Target.Size() > Target.Position()) Target.SetSize(Target.Position());
}

void TZLibAccess::Close() {
  FStream = nullptr;
  FEntries.clear();
}

const vn::base::archive::EntryPlace& TZLibAccess::Place(int Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError(Format("List index out of bounds (%d)", Index));
  return FEntries[static_cast<std::size_t>(Index)];
}

const TZLibEntry& TZLibAccess::GetEntry(int Index) const { return Place(Index).Record; }

int64_t TZLibAccess::GetDataPosition(int Index) const { return static_cast<int64_t>(Place(Index).DataPosition); }

TZLibFiles::~TZLibFiles() { Discard(); }

void TZLibFiles::NewArchive() {
  Discard();
  FTempFileName = CreateTempFileName(SZLibFilesPrefix);
  FFile = std::make_unique<TFileStream>(FTempFileName, fmOpenReadWrite | fmShareExclusive);
  FAdded = false;
  FAccess.CreateArchive(*FFile);
}

void TZLibFiles::AddFile(const AnsiString& Path) {
  if (!FAccess.IsOpen()) return;
  FAccess.AddFile(Path);
  FAdded = true;
}

void TZLibFiles::SaveToStream(TStream& Target) {
  if (FAccess.IsOpen()) FAccess.WritePacked(Target);
}

void TZLibFiles::Discard() {
  FAccess.Close();
  FFile.reset();
  if (!FTempFileName.empty()) DeleteFile(FTempFileName);
  FTempFileName.clear();
}
