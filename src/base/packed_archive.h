#pragma once
// The packed-file archive: files with their names, sizes, attributes and
// times in one stream (layout in packed_archive_format.h). The archive is
// written with the files as they are and copied with every file packed in
// the zlib container; only the extractor stub unpacks it.
#include <memory>
#include <vector>

#include "base/packed_archive_format.h"
#include "platform/classes/persistent.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/streams.h"

// The prefix of the archive's temporary file.
extern const char* const SZLibFilesPrefix;

class TFileTime : public TObject {
 public:
  AnsiString FileName;
  TDateTime LastWrite = 0;
  TDateTime LastAccess = 0;
  TDateTime Creation = 0;
  // The three times of FileName as local date-times (0 where there is
  // none); EFOpenError "ファイル %s は開けません" when it is not there.
  void Read();
};

using TZLibEntry = vn::base::archive::EntryRecord;

// False when Path names no file; otherwise Entry holds its record with both
// sizes the file's size and both flags 0.
bool FillEntryRecord(const AnsiString& Path, TZLibEntry& Entry);

class TZLibAccess : public TPersistent {
  VN_CLASS(TZLibAccess, TPersistent)
 public:
  // Writes a new header at the start of Stream (not owned) and reads its
  // entries.
  void CreateArchive(TStream& Stream);
  // The entries from the stream; EReadError when a record or its data do not
  // fit in the stream.
  void ReadEntries();
  // Appends the file unpacked; EFOpenError when it is not there.
  void AddFile(const AnsiString& Path);
  // Writes the archive into Target from its start with every file's data in
  // the zlib container and its packed flag set; Target ends behind it.
  void WritePacked(TStream& Target);
  // Forgets the stream and the entries.
  void Close();

  int GetCount() const { return static_cast<int>(FEntries.size()); }
  const TZLibEntry& GetEntry(int Index) const;
  int64_t GetDataPosition(int Index) const;
  bool IsOpen() const { return FStream != nullptr; }
  int16_t Version() const { return FVersion; }
  const AnsiString& Comment() const { return FComment; }

 private:
  const vn::base::archive::EntryPlace& Place(int Index) const;
  TStream* FStream = nullptr;
  int16_t FVersion = 0;
  AnsiString FComment;
  std::vector<vn::base::archive::EntryPlace> FEntries;
};

// An archive on a temporary file, deleted with it.
class TZLibFiles : public TPersistent {
  VN_CLASS(TZLibFiles, TPersistent)
 public:
  ~TZLibFiles() override;
  void NewArchive();
  void AddFile(const AnsiString& Path);
  void SaveToStream(TStream& Target);
  void Discard();
  const AnsiString& TempFileName() const { return FTempFileName; }
  bool Added() const { return FAdded; }
  TZLibAccess& Access() { return FAccess; }

 private:
  AnsiString FTempFileName;
  std::unique_ptr<TFileStream> FFile;
  TZLibAccess FAccess;
  bool FAdded = false;
};
