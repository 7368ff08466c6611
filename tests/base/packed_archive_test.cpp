#include "base/packed_archive.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/path_utils.h"
#include "base/zlib_container.h"
#include "platform/rtl/file_utils.h"
#include "support/file_bytes.h"
#include "platform/rtl/format.h"

namespace {

using vn::test::ReadFileBytes;

uint32_t U32(const AnsiString& s, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

double F64(const AnsiString& s, std::size_t at) {
  double v;
  std::memcpy(&v, s.data() + at, 8);
  return v;
}

// A short string field: the length byte, the text, zeros to its end.
AnsiString Field(const AnsiString& text, std::size_t capacity) {
  AnsiString f(1 + capacity, '\0');
  f[0] = static_cast<char>(text.size());
  f.replace(1, text.size(), text);
  return f;
}

AnsiString Bytes(TMemoryStream& s) {
  return AnsiString(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

AnsiString Corpus(std::size_t n) {
  AnsiString s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>((i * 131u) % 251u);
  return s;
}

AnsiString Packed(const AnsiString& data) {
  TStringStream src(data), dst;
  ZLIBCompressStream(src, dst, 3);
  return dst.DataString();
}

std::vector<vn::base::archive::EntryPlace> Walk(const AnsiString& archive) {
  return vn::base::archive::ReadEntries(archive.size(), [&](uint64_t at, void* buffer, std::size_t n) {
    ASSERT_LE(at + n, archive.size());
    std::memcpy(buffer, archive.data() + at, n);
  });
}

class PackedArchive : public ::testing::Test {
 protected:
  void SetUp() override { FDir = CreateTempDir("pat") + "/"; }
  void TearDown() override { DeleteTree(FDir, true); }
  AnsiString Write(const AnsiString& name, const AnsiString& content) {
    const AnsiString path = FDir + name;
    ForceDirectories(ExtractFileDir(path));
    vn::test::WriteFileBytes(path, content);
    return path;
  }
  AnsiString FDir;
};

TEST_F(PackedArchive, NewArchiveIsTheHeaderOnAFileOfItsOwn) {
  AnsiString temp;
  {
    TZLibFiles files;
    files.NewArchive();
    temp = files.TempFileName();
    EXPECT_EQ(ExtractFileName(temp).substr(0, 3), "WZB");
    const AnsiString header = ReadFileBytes(temp);
    ASSERT_EQ(header.size(), 266u);
    EXPECT_EQ(header.substr(0, 10), AnsiString("\x07WinZLib\x64\x00", 10));
    EXPECT_EQ(header.substr(10), AnsiString(256, '\0'));
    EXPECT_EQ(files.Access().Version(), 100);
    EXPECT_FALSE(files.Added());
    // A new archive discards the old file.
    files.NewArchive();
    EXPECT_FALSE(FileExists(temp));
    temp = files.TempFileName();
  }
  EXPECT_FALSE(FileExists(temp));
}

TEST_F(PackedArchive, RecordOfAFileFollowsTheLayout) {
  const AnsiString content = Corpus(1000);
  const AnsiString path = Write("data.bin", content);
  const TDateTime stamp = EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0);
  ASSERT_TRUE(FileSetDateTime(path, stamp));
  TMemoryStream stream;
  TZLibAccess archive;
  archive.CreateArchive(stream);
  archive.AddFile(path);

  const AnsiString bytes = Bytes(stream);
  ASSERT_EQ(bytes.size(), 266u + 608u + 1000u);
  const AnsiString r = bytes.substr(266, 608);
  EXPECT_EQ(r.substr(0, 256), Field(path, 255));
  EXPECT_EQ(U32(r, 256), 1000u);
  EXPECT_EQ(static_cast<int32_t>(U32(r, 260)), DateTimeToFileDate(stamp));
  EXPECT_EQ(U32(r, 264), 1000u);
  EXPECT_EQ(static_cast<int32_t>(U32(r, 268)), faArchive);
  EXPECT_EQ(r.substr(272, 256), Field("data.bin", 255));
  EXPECT_EQ(U32(r, 528), 0u);
  EXPECT_EQ(U32(r, 532), 0u);
  EXPECT_NEAR(F64(r, 536), stamp, 1e-8);
  EXPECT_GT(F64(r, 544), 0);
  EXPECT_NEAR(F64(r, 552), stamp, 1e-8);
  EXPECT_EQ(r.substr(560), AnsiString(48, '\0'));
  EXPECT_EQ(bytes.substr(266 + 608), content);
  ASSERT_EQ(archive.GetCount(), 1);
  EXPECT_EQ(archive.GetDataPosition(0), 266 + 608);
  EXPECT_EQ(archive.GetEntry(0).Name, "data.bin");
}

TEST_F(PackedArchive, PackedCopyPacksEveryFileOnce) {
  const AnsiString plain = Corpus(5000);
  const AnsiString container = Packed("already packed");
  TZLibFiles files;
  files.NewArchive();
  files.AddFile(Write("plain.txt", plain));
  files.AddFile(Write("packed.dat", container));
  files.AddFile(Write("empty", ""));
  EXPECT_TRUE(files.Added());
  const AnsiString before = ReadFileBytes(files.TempFileName());

  // A reused target keeps nothing of what it held.
  TMemoryStream target;
  const AnsiString junk(100000, 'j');
  target.WriteBuffer(junk.data(), static_cast<int32_t>(junk.size()));
  files.SaveToStream(target);
  const AnsiString after = Bytes(target);
  EXPECT_EQ(after.substr(0, 266), before.substr(0, 266));

  const auto in = Walk(before);
  const auto out = Walk(after);
  ASSERT_EQ(out.size(), 3u);
  const AnsiString contents[] = {plain, container, ""};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& r = out[i].Record;
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(r.Path, in[i].Record.Path);
    EXPECT_EQ(r.Size, contents[i].size());
    EXPECT_EQ(r.Time, in[i].Record.Time);
    const AnsiString data = after.substr(out[i].DataPosition, r.StoredSize);
    if (i == 1) {
      // Data that already is a container goes in unchanged, flag and all.
      EXPECT_EQ(after.substr(out[i].DataPosition - 608, 608 + r.StoredSize),
                before.substr(in[i].DataPosition - 608, 608 + in[i].Record.StoredSize));
      EXPECT_EQ(r.Packed, 0);
      continue;
    }
    EXPECT_EQ(r.Packed, 1);
    TStringStream s(data);
    int32_t size = -1;
    ASSERT_TRUE(ReadZLIBHeader(s, size));
    EXPECT_EQ(size, static_cast<int32_t>(contents[i].size()));
    TStringStream unpacked;
    ZLIBDecompressStream(s, unpacked, size);
    EXPECT_EQ(unpacked.DataString(), contents[i]);
    // The stored size is the container's length, to its last byte.
    EXPECT_EQ(s.Position(), static_cast<int64_t>(data.size()));
  }
  EXPECT_EQ(out.back().DataPosition + out.back().Record.StoredSize, after.size());
}

TEST_F(PackedArchive, LongPathIsCutBeforeACharacterThatDoesNotFit) {
  // Double-byte characters are placed so that the 255th byte would be the
  // first half of one.
  const AnsiString sjis = "表"_sj;
  AnsiString prefix = FDir + AnsiString(std::max<int>(1, 120 - int(FDir.size())), 'y') + "/";
  if ((254 - prefix.size()) % 2 != 0) prefix += "x";
  AnsiString folder;
  for (int i = 0; i < 80; ++i) folder += sjis;
  const AnsiString path = prefix + folder + "/f.txt";
  ASSERT_GT(path.size(), 255u);
  ForceDirectories(prefix + folder);
  { TFileStream f(path, fmCreate); }
  TMemoryStream stream;
  TZLibAccess archive;
  archive.CreateArchive(stream);
  archive.AddFile(path);
  EXPECT_EQ(archive.GetEntry(0).Path, path.substr(0, 254));
  EXPECT_EQ(Bytes(stream).substr(266, 256), Field(path.substr(0, 254), 255));
  EXPECT_EQ(archive.GetEntry(0).Name, "f.txt");
}

TEST_F(PackedArchive, RecordsExactlyTheNamedFile) {
  // The search takes "?" as a pattern and ignores case; the record must not.
  Write("ab.txt", Corpus(50));
  Write("A.txt", Corpus(70));
  const AnsiString question = Write("a?.txt", "q");
  const AnsiString lower = Write("a.txt", "lower");
  TMemoryStream stream;
  TZLibAccess archive;
  archive.CreateArchive(stream);
  archive.AddFile(question);
  archive.AddFile(lower);
  EXPECT_EQ(archive.GetEntry(0).Name, "a?.txt");
  EXPECT_EQ(archive.GetEntry(0).Size, 1u);
  EXPECT_EQ(archive.GetEntry(1).Name, "a.txt");
  EXPECT_EQ(archive.GetEntry(1).Size, 5u);
}

TEST_F(PackedArchive, WhatIsNotAFileIsAnError) {
  ForceDirectories(FDir + "folder");
  for (const AnsiString& path : {FDir + "missing.txt", FDir + "folder"}) {
    SCOPED_TRACE(path);
    TZLibFiles files;
    files.NewArchive();
    try {
      files.AddFile(path);
      ADD_FAILURE() << "added";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Message(), Format("ファイル %s は開けません"_sj, path));
    }
    EXPECT_FALSE(files.Added());
    EXPECT_EQ(FileSizeByName(files.TempFileName()), 266);
  }
  TFileTime times;
  times.FileName = FDir + "missing.txt";
  EXPECT_THROW(times.Read(), EFOpenError);
}

TEST_F(PackedArchive, DamagedEntriesAreFoundOnReading) {
  struct Case {
    const char* what;
    std::function<void(AnsiString&)> damage;
    int count;  // entries read, -1 for an error
  };
  const Case cases[] = {
      {"intact", [](AnsiString&) {}, 2},
      {"a record cut short", [](AnsiString& a) { a += AnsiString(100, '\0'); }, -1},
      {"data past the end", [](AnsiString& a) { a[266 + 256 + 3] = '\x01'; }, -1},
      {"an empty path is stepped over", [](AnsiString& a) { a[266] = '\0'; }, 1},
  };
  const AnsiString first = Write("one", Corpus(10)), second = Write("two", Corpus(20));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream stream;
    TZLibAccess archive;
    archive.CreateArchive(stream);
    archive.AddFile(first);
    archive.AddFile(second);
    AnsiString bytes = Bytes(stream);
    c.damage(bytes);
    stream.Clear();
    stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (c.count < 0) {
      EXPECT_THROW(archive.ReadEntries(), EReadError);
      continue;
    }
    archive.ReadEntries();
    ASSERT_EQ(archive.GetCount(), c.count);
    EXPECT_EQ(archive.GetEntry(c.count - 1).Name, "two");
  }
}

}  // namespace
