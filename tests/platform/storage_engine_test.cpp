// The compound-file engine: round trips, element operations, sharing, and
// damaged files.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/storage/structured_storage.h"
#include "storage_test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace vn::test;
constexpr uint32_t kRW = kStgRW;
constexpr uint32_t kR = kStgR;
constexpr uint32_t kCreate = kStgCreate;

// Names come back in enumeration order, so comparing the result with a list checks the order as
// well as the set.
std::vector<AnsiString> Names(IStorage& s) {
  std::vector<AnsiString> out;
  for (auto& e : s.EnumElements()) out.push_back(e.pwcsName);
  return out;
}

TEST(StorageEngine, RoundTripKeepsEveryStreamAndTheFormatOrder) {
  const std::string name = TempName("roundtrip.cfb");
  // The sizes sit on both sides of two limits of the format: 64 bytes, the size of a mini sector,
  // and 4096 bytes, where a stream leaves the mini stream for sectors of its own. Zero covers a
  // stream without any data.
  const std::vector<size_t> sizes = {0, 1, 63, 64, 4095, 4096, 4097, 3 * 1024 * 1024 + 7};
  std::map<AnsiString, std::vector<uint8_t>> expected;
  {
    auto root = StgCreateDocfile(name, kCreate);
    for (size_t i = 0; i < sizes.size(); ++i) {
      AnsiString path = "S" + std::to_string(i);
      expected[path] = Pattern(uint32_t(i), sizes[i]);
      Put(*root, path, expected[path]);
    }
    // Nested storages, each with a few streams.
    AnsiString folder;
    // Each pass nests one level deeper by feeding its path back through folder: depth 0 makes
    // Level0, depth 1 makes Level0\Level1. All calls go through the root with the full path, so
    // path resolution is tested along with nesting.
    for (int depth = 0; depth < 6; ++depth) {
      AnsiString sub = folder.empty() ? "Level" + std::to_string(depth)
                                      : folder + "\\Level" + std::to_string(depth);
      root->CreateStorage(sub, kCreate);
      for (int k = 0; k < 3; ++k) {
        AnsiString path = sub + "\\" + "表項目"_sj + std::to_string(k);
        // The seeds run from 100 to 117, apart from those of the S streams and of Huge. The sizes
        // run from 0 to 605 bytes, so all of these streams belong in the mini stream.
        expected[path] = Pattern(uint32_t(100 + depth * 3 + k), size_t(300 * k + depth));
        Put(*root, path, expected[path]);
      }
      folder = sub;
    }
    // More than 109 FAT sectors: the DIFAT continues outside the header.
    expected["Huge"] = Pattern(999, 8 * 1024 * 1024);
    Put(*root, "Huge", expected["Huge"]);
  }
  // The root was released at the end of the block without a Commit, so what is read here was
  // written by closing it.
  auto bytes = ReadFile(name);
  // Offset 0x48 of the header holds the number of DIFAT sectors. A zero here would mean the file
  // never outgrew the header's own list, and the test would miss the case it was sized for.
  EXPECT_GT(Get32(bytes, 0x48), 0u) << "expected DIFAT sectors";
  EXPECT_EQ(bytes.size() % 512, 0u);

  auto root = StgOpenStorage(name, kR);
  for (auto& [path, data] : expected) EXPECT_EQ(Get(*root, path), data) << path;
  // Shorter names come first, hence Huge before Level0. Only direct children are listed, so the
  // deeper levels do not appear.
  std::vector<AnsiString> order = {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "Huge", "Level0"};
  EXPECT_EQ(Names(*root), order);
}

TEST(StorageEngine, EnumerationFollowsLengthThenUpperCaseOrder) {
  auto root = StgCreateDocfile(TempName("order.cfb"), kCreate);
  for (const char* n : {"bb", "B", "a", "AAA", "Ab", "c", "aa"}) root->CreateStream(n, kCreate);
  // Length decides first, which puts AAA last. Among equal lengths the upper-case forms are
  // compared: A, B, C, then AA, AB, BB. A plain byte comparison would put B ahead of a.
  EXPECT_EQ(Names(*root), (std::vector<AnsiString>{"a", "B", "c", "aa", "Ab", "bb", "AAA"}));
  // Names differing only in case are the same element.
  EXPECT_THROW(root->CreateStream("AB", kRW), EOleSysError);
  EXPECT_NO_THROW(root->OpenStream("ab", kR));
}

TEST(StorageEngine, InvalidNamesRaiseAndAreNeverCut) {
  auto root = StgCreateDocfile(TempName("names.cfb"), kCreate);
  // A directory entry has room for 32 UTF-16 units including the terminating zero, so 31
  // characters is the longest name that fits.
  const AnsiString n31(31, 'x');
  EXPECT_NO_THROW(root->CreateStream(n31, kCreate));
  for (const AnsiString& bad :
       {AnsiString(32, 'x'), AnsiString(""), AnsiString("a/b"), AnsiString("a:b"), AnsiString("a!b")}) {
    EXPECT_THROW(root->CreateStream(bad, kCreate), EStgInvalidName) << bad;
    EXPECT_THROW(root->CreateStorage(bad, kCreate), EStgInvalidName) << bad;
  }
  // The rejected calls must leave nothing behind, neither an element under a shortened name nor a
  // half-made entry.
  EXPECT_EQ(Names(*root), std::vector<AnsiString>{n31});
}

TEST(StorageEngine, ElementOperations) {
  const std::string name = TempName("ops.cfb");
  {
    auto root = StgCreateDocfile(name, kCreate);
    // 5000 bytes are stored in regular sectors and 10 bytes in the mini stream, so the operations
    // below meet both kinds of storage.
    Put(*root, "A", Pattern(1, 5000));
    Put(*root, "B", Pattern(2, 10));
    root->CreateStorage("Dir", kCreate);
    Put(*root, "Dir\\X", Pattern(3, 20));
    root->CreateStorage("Other", kCreate);
    Put(*root, "Other\\X", Pattern(4, 7));
    Put(*root, "Other\\Y", Pattern(5, 8));

    root->RenameElement("B", "B2");
    EXPECT_THROW(root->RenameElement("missing", "Z"), EStgFileNotFound);
    // The target name is already taken by a storage, and a rename must not replace it.
    EXPECT_THROW(root->RenameElement("A", "Dir"), EOleSysError);
    {
      // The inner block limits how long dir and other stay open. Other has to be released before
      // it is destroyed below, because an open element refuses that.
      auto dir = root->OpenStorage("Dir", kRW);
      root->MoveElementTo("A", *dir, "A-moved", STGMOVE_MOVE);
      // CopyTo merges: X is replaced, Y is added, A-moved stays.
      auto other = root->OpenStorage("Other", kRW);
      other->CopyTo(*dir);
      EXPECT_THROW(dir->CopyTo(*dir), EStgAccessDenied);
    }
    root->DestroyElement("Other");
    EXPECT_THROW(root->DestroyElement("Other"), EStgFileNotFound);
  }
  auto root = StgOpenStorage(name, kR);
  // A has moved into Dir, B was renamed and Other was destroyed. The indexes into elements below
  // rely on this order: 0 is B2 and 1 is Dir.
  EXPECT_EQ(Names(*root), (std::vector<AnsiString>{"B2", "Dir"}));
  // Storages carry times, streams none (as the format wants); sizes are kept.
  auto elements = root->EnumElements();
  EXPECT_EQ(elements[0].type, STGTY_STREAM);
  EXPECT_EQ(elements[0].cbSize, 10u);
  EXPECT_EQ(elements[0].mtime.Value(), 0u);
  EXPECT_EQ(elements[1].type, STGTY_STORAGE);
  EXPECT_GT(elements[1].ctime.Value(), 0u);
  EXPECT_GE(elements[1].mtime.Value(), elements[1].ctime.Value());
  EXPECT_TRUE(root->Stat(STATFLAG_NONAME).pwcsName.empty());
  EXPECT_EQ(root->Stat().type, STGTY_ROOT);
  auto dir = root->OpenStorage("Dir", kR);
  EXPECT_EQ(Names(*dir), (std::vector<AnsiString>{"X", "Y", "A-moved"}));
  EXPECT_EQ(Get(*root, "Dir\\A-moved"), Pattern(1, 5000));
  // X holds the 7 bytes from Other and not the 20 it started with, which shows that CopyTo
  // replaced the whole stream, length included.
  EXPECT_EQ(Get(*root, "Dir\\X"), Pattern(4, 7));
  EXPECT_EQ(Get(*root, "Dir\\Y"), Pattern(5, 8));
  EXPECT_EQ(Get(*root, "B2"), Pattern(2, 10));
}

TEST(StorageEngine, MoveBetweenFilesAndCopyOfCopies) {
  auto a = StgCreateDocfile(TempName("move-a.cfb"), kCreate);
  auto b = StgCreateDocfile(TempName("move-b.cfb"), kCreate);
  a->CreateStorage("Tree", kCreate);
  Put(*a, "Tree\\Big", Pattern(7, 9000));
  // The two storages belong to different files, so the tree and the stream inside it have to be
  // carried across, and the source must be gone afterwards.
  a->MoveElementTo("Tree", *b, "Tree", STGMOVE_MOVE);
  EXPECT_TRUE(Names(*a).empty());
  EXPECT_EQ(Get(*b, "Tree\\Big"), Pattern(7, 9000));
  // Source and destination are the same storage here, which works because the new name differs.
  // STGMOVE_COPY leaves Tree in place.
  b->MoveElementTo("Tree", *b, "Copy", STGMOVE_COPY);
  EXPECT_EQ(Get(*b, "Copy\\Big"), Pattern(7, 9000));
  b->Commit();
  // Reading again after the commit checks that the open storage still finds its data once it has
  // been written out.
  EXPECT_EQ(Get(*b, "Tree\\Big"), Pattern(7, 9000));
}

TEST(StorageEngine, StreamSeekSizeAndModes) {
  const std::string name = TempName("stream.cfb");
  {
    auto root = StgCreateDocfile(name, kCreate);
    auto st = root->CreateStream("S", kCreate);
    // Seeking past the end of an empty stream is allowed. The single byte written at position 10
    // makes the size 11, and the gap before it reads as zeros, as data[0] shows further down.
    st->Seek(10, 0);
    uint8_t x = 7;
    st->Write(&x, 1);
    EXPECT_EQ(st->Stat().cbSize, 11u);
    // Origin 2 counts from the end, so 11 - 1 gives 10. Origin 1 in the next call counts from the
    // current position, and 10 - 20 would fall before the start, so it throws.
    EXPECT_EQ(st->Seek(-1, 2), 10u);
    EXPECT_THROW(st->Seek(-20, 1), EOleSysError);
    st->SetSize(5000);  // grows from the mini stream into sectors
    EXPECT_EQ(st->Seek(0, 2), 5000u);
    // An open element cannot be opened again, destroyed or renamed.
    EXPECT_THROW(root->OpenStream("S", kR), EStgAccessDenied);
    EXPECT_THROW(root->DestroyElement("S"), EStgAccessDenied);
    // A missing stream and a missing storage on the way to it are reported with the same
    // exception.
    EXPECT_THROW(root->OpenStream("T", kR), EStgFileNotFound);
    EXPECT_THROW(root->OpenStream("Dir\\T", kR), EStgFileNotFound);
  }
  auto root = StgOpenStorage(name, kR);
  auto data = Get(*root, "S");
  ASSERT_EQ(data.size(), 5000u);
  EXPECT_EQ(data[10], 7);
  EXPECT_EQ(data[0], 0);
  EXPECT_EQ(data[4999], 0);
  // A root opened for reading refuses creation, a writable open of a child, and a write through a
  // stream that was itself opened for reading.
  EXPECT_THROW(root->CreateStream("New", kCreate), EStgAccessDenied);
  EXPECT_THROW(root->OpenStream("S", kRW), EStgAccessDenied);
  auto st = root->OpenStream("S", kR);
  EXPECT_THROW(st->Write("x", 1), EStgAccessDenied);
}

TEST(StorageEngine, SecondWriterIsDeniedAndMissingFilesAreNotFound) {
  const std::string name = TempName("locked.cfb");
  // This handle has to stay alive until the reset near the end, since the denials in between
  // depend on it.
  auto first = StgCreateDocfile(name, kCreate);
  EXPECT_THROW(StgOpenStorage(name, kRW), EStgAccessDenied);
  EXPECT_THROW(StgCreateDocfile(name, kCreate), EStgAccessDenied);
  EXPECT_THROW(StgOpenStorage(TempName("no-such.cfb"), kR), EStgFileNotFound);
  EXPECT_THROW(StgCreateDocfile(name, kRW), EOleSysError);  // exists, no STGM_CREATE
  // Another process is denied too.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The exit code carries the result to the parent: 0 for the expected denial, 2 if the open
    // succeeded, 1 for any other exception.
    int code = 1;
    try {
      StgOpenStorage(name, kRW);
      code = 2;
    } catch (const EStgAccessDenied&) {
      code = 0;
    } catch (...) {
    }
    // The child holds a copy of first and of the test framework's state. _exit ends it without
    // running destructors or exit handlers, so it neither closes the parent's storage a second
    // time nor reports test results.
    _exit(code);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Releasing the only writer must free the file at once, so the next open succeeds.
  first.reset();
  EXPECT_NO_THROW(StgOpenStorage(name, kRW));
}

TEST(StorageEngine, EditsInPlaceKeepUntouchedStreamsAndReuseSectors) {
  const std::string name = TempName("inplace.cfb");
  {
    auto root = StgCreateDocfile(name, kCreate);
    Put(*root, "Keep", Pattern(1, 200000));
    Put(*root, "Small", Pattern(2, 100));
  }
  uintmax_t size = 0;
  for (int round = 0; round < 20; ++round) {
    auto root = StgOpenStorage(name, kRW);
    Put(*root, "Changing", Pattern(uint32_t(round), 50000 + size_t(round)));
    Put(*root, "Tiny" + std::to_string(round % 3), Pattern(uint32_t(round), 30));
    root->Commit();
    // The baseline is taken in the second round, when Changing has already been replaced once.
    // Without reuse, the 18 rounds that follow would add about 900,000 bytes, far more than the 64
    // KiB allowed below.
    if (round == 1) size = fs::file_size(name);
  }
  EXPECT_LE(fs::file_size(name), size + 64 * 1024) << "freed sectors are not reused";
  auto root = StgOpenStorage(name, kR);
  EXPECT_EQ(Get(*root, "Keep"), Pattern(1, 200000));
  EXPECT_EQ(Get(*root, "Small"), Pattern(2, 100));
  EXPECT_EQ(Get(*root, "Changing"), Pattern(19, 50019));
  // Tiny0 is written in rounds divisible by 3, and the last of those among 0 to 19 is round 18.
  // Changing was last written in round 19, which gives its 50019 bytes.
  EXPECT_EQ(Get(*root, "Tiny0"), Pattern(18, 30));
}

TEST(StorageEngine, ManyCommitsOfSmallStreamsMatchAModel) {
  const std::string name = TempName("model.cfb");
  std::map<AnsiString, std::vector<uint8_t>> model;
  // The returned root is dropped at once, which leaves an empty compound file for the first round
  // to open.
  StgCreateDocfile(name, kCreate);
  uint32_t x = 1;
  auto next = [&] { return x = x * 1664525u + 1013904223u; };
  for (int round = 0; round < 12; ++round) {
    {
      auto root = StgOpenStorage(name, kRW);
      for (int k = 0; k < 15; ++k) {
        AnsiString key = "R" + std::to_string(next() % 40);
        switch (next() % 4) {
          case 0:
            if (model.erase(key)) root->DestroyElement(key);
            break;
          case 1: {  // sometimes large enough to leave the mini stream
            model[key] = Pattern(next(), next() % 2 ? next() % 300 : 4000 + next() % 200);
            Put(*root, key, model[key]);
            break;
          }
          default: model[key] = Pattern(next(), next() % 200); Put(*root, key, model[key]);
        }
      }
      // Rounds 0, 3, 6 and 9 commit explicitly before closing, while the others depend on the
      // commit made by closing. Both ways must give the same file.
      if (round % 3 == 0) root->Commit();
    }
    auto root = StgOpenStorage(name, kR);
    // The count catches elements that the model does not have, and the loop after it catches
    // missing or wrong ones. This reader is released at the end of the round, before the next
    // round opens the file for writing.
    EXPECT_EQ(root->EnumElements().size(), model.size()) << round;
    for (auto& [key, data] : model) EXPECT_EQ(Get(*root, key), data) << key << " in round " << round;
  }
}

TEST(StorageEngine, CreateOverAnOldFileReplacesItOnlyWhenCommitted) {
  // The test gets a folder of its own, so that counting its entries shows whether a working file
  // was left behind.
  const std::string folder = TempName("replace-compound");
  fs::create_directories(folder);
  const std::string name = folder + "/doc.cfb";
  {
    auto root = StgCreateDocfile(name, kCreate);
    Put(*root, "Old", Pattern(1, 5000));
  }
  const auto old = ReadFile(name);
  auto count = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };
  {
    auto root = StgCreateDocfile(name, kCreate);
    Put(*root, "New", Pattern(2, 7000));
    EXPECT_EQ(ReadFile(name), old) << "the old file must survive until the commit";
    // The path is reserved for the writer even though the old file's bytes are still there.
    EXPECT_THROW(StgOpenStorage(name, kRW), EStgAccessDenied);
  }
  EXPECT_EQ(count(), 1) << "no file left beside the target";
  {
    auto root = StgOpenStorage(name, kR);
    EXPECT_EQ(Names(*root), std::vector<AnsiString>{"New"});
    EXPECT_EQ(Get(*root, "New"), Pattern(2, 7000));
  }
  {
    // Committed, then changed again in place.
    auto root = StgCreateDocfile(name, kCreate);
    Put(*root, "A", Pattern(3, 10));
    // The first commit puts the new file in place of the old one. The change after it has to go to
    // that same file, and closing commits it.
    root->Commit();
    Put(*root, "B", Pattern(4, 10));
  }
  auto root = StgOpenStorage(name, kR);
  EXPECT_EQ(Names(*root), (std::vector<AnsiString>{"A", "B"}));
  EXPECT_EQ(count(), 1);
}

TEST(StorageEngine, TemporaryFileIsDeletedOnRelease) {
  std::string path = TempName("mtf-engine.tmp");
  {
    auto root = StgCreateDocfile(path, kCreate | STGM_DELETEONRELEASE);
    Put(*root, "S", Pattern(1, 10000));
    // Committing first puts the data on disk, so the disappearance below comes from the release
    // and not from a file that was never written.
    root->Commit();
    EXPECT_TRUE(fs::exists(path));
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST(StorageEngine, FailedCommitLeavesTheCommittedState) {
  const std::string name = TempName("full.cfb");
  {
    auto root = StgCreateDocfile(name, kCreate);
    Put(*root, "Old", Pattern(1, 30000));
    Put(*root, "Note", Pattern(2, 50));
  }
  const auto size = fs::file_size(name);
  {
    auto root = StgOpenStorage(name, kRW);
    Put(*root, "Note", Pattern(3, 60));
    Put(*root, "New", Pattern(4, 400000));
    // The disk fills up in the middle of the commit.
    auto old = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // New alone needs 400000 bytes, so 100000 bytes of growth cannot hold it. Only the soft limit
    // is lowered, because an unprivileged process could not raise the hard one again.
    limit.rlim_cur = size + 100000;
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_THROW(root->Commit(), EStgMediumFull);
    // The limit applies to the whole process and has to be restored before root goes out of scope,
    // or the commit on closing would fail as well.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old);
    // Closing retries the commit, which now succeeds.
  }
  auto root = StgOpenStorage(name, kR);
  EXPECT_EQ(Get(*root, "Old"), Pattern(1, 30000));
  // Note and New come back with their changed contents, so the failed commit did not discard the
  // pending edits.
  EXPECT_EQ(Get(*root, "Note"), Pattern(3, 60));
  EXPECT_EQ(Get(*root, "New"), Pattern(4, 400000));
}

TEST(StorageEngine, CommitInterruptedBeforeTheHeaderKeepsTheOldFile) {
  const std::string name = TempName("interrupted.cfb");
  {
    auto root = StgCreateDocfile(name, kCreate);
    Put(*root, "Old", Pattern(1, 30000));
  }
  const auto before = ReadFile(name);
  {
    auto root = StgOpenStorage(name, kRW);
    Put(*root, "Old", Pattern(2, 9000));
    Put(*root, "New", Pattern(3, 100));
    root->Commit();
  }
  // Put the old header back over the new sectors: that is the file as a
  // crash before the header write leaves it.
  auto after = ReadFile(name);
  ASSERT_GE(after.size(), 512u);
  // The header occupies the first 512 bytes and leads to the FAT and the directory. With the old
  // one restored, a reader sees the old state, provided the commit put its new data only in
  // sectors that state did not use.
  std::copy(before.begin(), before.begin() + 512, after.begin());
  // If the commit shortened the file, zeros bring it back to its old length.
  if (after.size() < before.size()) after.resize(before.size());
  WriteFile(name, after);
  auto root = StgOpenStorage(name, kR);
  EXPECT_EQ(Names(*root), std::vector<AnsiString>{"Old"});
  EXPECT_EQ(Get(*root, "Old"), Pattern(1, 30000));
}

TEST(StorageEngine, CommitToTheCacheLeavesACompleteFileWhileStillOpen) {
  const std::string name = TempName("cached.cfb");
  const std::string copy = TempName("cached-copy.cfb");
  auto root = StgCreateDocfile(name, kCreate);
  for (int k = 0; k < 3; ++k) {
    // The sizes are 100, 3100 and 6100 bytes, so the first two streams lie in the mini stream and
    // the third has sectors of its own.
    Put(*root, "S" + std::to_string(k), Pattern(k, 100 + 3000 * k));
    root->Commit(STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE);
    // The bytes on disk now, as a crash of the program would leave them.
    WriteFile(copy, ReadFile(name));
    auto seen = StgOpenStorage(copy, kR);
    EXPECT_EQ(seen->EnumElements().size(), size_t(k + 1));
    EXPECT_EQ(Get(*seen, "S" + std::to_string(k)), Pattern(k, 100 + 3000 * k));
  }
}

// A version 4 file (4096-byte sectors) made by hand: FAT, directory, and a
// 5000-byte stream in two sectors.
std::vector<uint8_t> VersionFourFile(const std::vector<uint8_t>& data) {
  const size_t ss = 4096;
  // The header fills the first 4096 bytes, so sector n starts at (n + 1) * 4096. Sector 0 is the
  // FAT, sector 1 the directory, and sectors 2 and 3 hold the data.
  std::vector<uint8_t> f(ss * 5, 0);
  const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(f.data(), sig, 8);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(f.data() + at, &v, 2); };
  put16(0x18, 0x3E);
  put16(0x1A, 4);
  put16(0x1C, 0xFFFE);
  // Sector sizes are stored as powers of two: 12 gives 4096 bytes, and the 6 in the next field
  // gives mini sectors of 64 bytes.
  put16(0x1E, 12);
  put16(0x20, 6);
  // Three header fields follow: one directory sector, one FAT sector, and the directory starting
  // at sector 1.
  Set32(f, 0x28, 1);
  Set32(f, 0x2C, 1);
  Set32(f, 0x30, 1);
  Set32(f, 0x38, 4096);
  // 0xFFFFFFFE ends a chain. Used as a first sector, here and at 0x44, it says that there is no
  // mini FAT and no DIFAT sector.
  Set32(f, 0x3C, 0xFFFFFFFE);
  Set32(f, 0x44, 0xFFFFFFFE);
  // Only the first of the 109 slots is used and names sector 0 as the FAT. 0xFFFFFFFF marks the
  // others as free.
  for (size_t i = 0; i < 109; ++i) Set32(f, 0x4C + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
  const size_t fat = ss, dir = 2 * ss;
  for (size_t i = 0; i < 1024; ++i) Set32(f, fat + 4 * i, 0xFFFFFFFF);
  // The FAT marks its own sector with 0xFFFFFFFD. The directory chain ends after sector 1, and the
  // data chain runs from sector 2 to 3 and ends there.
  Set32(f, fat + 0, 0xFFFFFFFD);
  Set32(f, fat + 4, 0xFFFFFFFE);
  Set32(f, fat + 8, 3);
  Set32(f, fat + 12, 0xFFFFFFFE);
  // Fills one 128-byte directory entry. Names are ASCII widened to UTF-16 by writing every second
  // byte, and the length at 0x40 counts bytes including the terminator, so Data gives 10 and an
  // unused entry 0. Both sibling links are set to none, so a storage can have just one child here.
  auto entry = [&](size_t id, const char* name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    size_t e = dir + 128 * id;
    size_t n = std::strlen(name);
    for (size_t k = 0; k < n; ++k) f[e + 2 * k] = uint8_t(name[k]);
    put16(e + 0x40, uint16_t(n ? 2 * n + 2 : 0));
    f[e + 0x42] = type;
    f[e + 0x43] = 1;
    Set32(f, e + 0x44, 0xFFFFFFFF);
    Set32(f, e + 0x48, 0xFFFFFFFF);
    Set32(f, e + 0x4C, child);
    Set32(f, e + 0x74, start);
    Set32(f, e + 0x78, size);
  };
  entry(0, "Root Entry", 5, 1, 0xFFFFFFFE, 0);
  entry(1, "Data", 2, 0xFFFFFFFF, 2, uint32_t(data.size()));
  // A 4096-byte sector holds 32 entries, and those after the first two are marked unused by type
  // 0.
  for (size_t id = 2; id < 32; ++id) entry(id, "", 0, 0xFFFFFFFF, 0, 0);
  // The chain has exactly two sectors, so data must be longer than 4096 bytes and at most 8192.
  // More would run past the end of f.
  std::copy(data.begin(), data.end(), f.begin() + 3 * ss);
  return f;
}

TEST(StorageEngine, VersionFourFilesAreReadAndWrittenBack) {
  const std::string name = TempName("v4.cfb");
  WriteFile(name, VersionFourFile(Pattern(8, 5000)));
  {
    auto root = StgOpenStorage(name, kRW);
    EXPECT_EQ(Get(*root, "Data"), Pattern(8, 5000));
    // The handmade file has no mini stream, so adding 70 bytes makes the engine create one with
    // its mini FAT, using 4096-byte sectors.
    Put(*root, "Small", Pattern(9, 70));
  }
  auto bytes = ReadFile(name);
  // The major version must stay 4, since a file rewritten with another version would not match its
  // sector size.
  EXPECT_EQ(bytes[0x1A], 4);
  EXPECT_EQ(bytes.size() % 4096, 0u);
  auto root = StgOpenStorage(name, kR);
  EXPECT_EQ(Get(*root, "Data"), Pattern(8, 5000));
  EXPECT_EQ(Get(*root, "Small"), Pattern(9, 70));
}

// ---- damaged files ----

struct Fixture {
  std::vector<uint8_t> bytes;
  // The 512-byte header comes before sector 0, so sector s starts one sector later than s * 512.
  size_t Sector(uint32_t s) const { return (size_t(s) + 1) * 512; }
  // Finds the file offset of the FAT entry for sector s. Each FAT sector covers 128 entries, so
  // sector 200 uses slot 1 of the list in the header and entry 72 within that FAT sector. This
  // holds only while the list fits in the header.
  size_t FatEntry(uint32_t s) const { return Sector(Get32(bytes, 0x4C + 4 * (s / 128))) + 4 * (s % 128); }
  size_t Entry(const char* name) const {
    size_t dir = Sector(Get32(bytes, 0x30));
    // Only the first directory sector is searched. Its four entries are just enough for the root,
    // Big, Small and Sub, so another element in the fixture would need a search along the chain.
    for (size_t e = dir; e < dir + 512; e += 128) {
      std::string n;
      for (size_t k = e; bytes[k]; k += 2) n.push_back(char(bytes[k]));
      if (n == name) return e;
    }
    // ADD_FAILURE does not stop the test, so a valid offset is returned to keep the caller's write
    // inside the buffer.
    ADD_FAILURE() << "no entry " << name;
    return dir;
  }
};

Fixture MakeFixture() {
  const std::string name = TempName("fixture.cfb");
  {
    auto root = StgCreateDocfile(name, kCreate);
    // 140000 bytes take 274 sectors, which gives a chain long enough to be bent back on itself and
    // a FAT of more than one sector.
    Put(*root, "Big", Pattern(1, 140000));
    Put(*root, "Small", Pattern(2, 100));
    root->CreateStorage("Sub", kCreate);
  }
  return {ReadFile(name)};
}

TEST(StorageEngine, DamagedFilesAreNotCompoundFiles) {
  const Fixture base = MakeFixture();
  {
    // The undamaged fixture has to open and read first; otherwise the exceptions below could come
    // from the fixture and not from the damage.
    const std::string ok = TempName("fixture-ok.cfb");
    WriteFile(ok, base.bytes);
    auto root = StgOpenStorage(ok, kR);
    EXPECT_EQ(Get(*root, "Big"), Pattern(1, 140000));
  }
  struct Case {
    const char* what;
    std::function<void(Fixture&)> damage;
  };
  const std::vector<Case> cases = {
      {"truncated header", [](Fixture& f) { f.bytes.resize(300); }},
      {"empty file", [](Fixture& f) { f.bytes.clear(); }},
      {"bad signature", [](Fixture& f) { f.bytes[3] ^= 0xFF; }},
      {"bad sector shift", [](Fixture& f) { f.bytes[0x1E] = 10; }},
      {"FAT cycle",
       [](Fixture& f) {
         // The entry's field at 0x74 is the first sector of the stream. Linking the sixth sector
         // back to the first makes a walk along the chain never reach its end, which counts on Big
         // lying in consecutive sectors.
         uint32_t start = Get32(f.bytes, f.Entry("Big") + 0x74);
         Set32(f.bytes, f.FatEntry(start + 5), start);
       }},
      {"directory cycle",
       [](Fixture& f) {
         size_t e = f.Entry("Small");
         // An entry's number is its distance from the start of the directory divided by 128.
         // Stored in the sibling link at 0x44, it makes the entry its own neighbour.
         uint32_t self = uint32_t((e - f.Sector(Get32(f.bytes, 0x30))) / 128);
         Set32(f.bytes, e + 0x44, self);
       }},
      {"directory link out of range", [](Fixture& f) { Set32(f.bytes, f.Entry("Sub") + 0x48, 1000); }},
      {"sector beyond the end", [](Fixture& f) { Set32(f.bytes, f.Entry("Big") + 0x74, 0x00FFFFFF); }},
      {"stream size beyond the file", [](Fixture& f) { Set32(f.bytes, f.Entry("Big") + 0x78, 50000000); }},
      {"mini stream beyond its chain", [](Fixture& f) { Set32(f.bytes, f.Entry("Small") + 0x74, 60); }},
      {"oversized mini stream",
       [](Fixture& f) { Set32(f.bytes, 128 * 0 + f.Sector(Get32(f.bytes, 0x30)) + 0x78, 900000); }},
      {"FAT count beyond the file", [](Fixture& f) { Set32(f.bytes, 0x2C, 100000); }},
      {"DIFAT loop",
       [](Fixture& f) {
         // Claim more FAT sectors than the header holds, in a DIFAT that points at itself.
         uint32_t d = Get32(f.bytes, f.Entry("Big") + 0x74) + 3;
         // 250 FAT sectors exceed the 109 slots in the header, so a reader has to go on to the
         // DIFAT sector named at 0x44.
         Set32(f.bytes, 0x2C, 250);
         Set32(f.bytes, 0x44, d);
         Set32(f.bytes, 0x48, 5);
         // The last four bytes of a DIFAT sector name the next one, and here they name the same
         // sector again.
         Set32(f.bytes, f.Sector(d) + 508, d);
       }},
      {"directory chain into the FAT", [](Fixture& f) { Set32(f.bytes, 0x30, Get32(f.bytes, 0x4C)); }},
  };
  for (const auto& c : cases) {
    // Each case damages its own copy, so the damages do not add up.
    Fixture f = base;
    c.damage(f);
    const std::string name = TempName("damaged.cfb");
    WriteFile(name, f.bytes);
    // The block opens the file, lists it and reads every stream at the top level, so the damage
    // may be noticed at any of these steps. The exception type matters too: a failed allocation or
    // another error does not pass.
    EXPECT_THROW(
        {
          auto root = StgOpenStorage(name, kR);
          for (auto& e : root->EnumElements())
            if (e.type == STGTY_STREAM) Get(*root, e.pwcsName);
        },
        EStgNotCompoundFile)
        << c.what;
  }
}

// A content builder's files: every storage carries the fixed time, so two
// builds of the same content are the same bytes.
TEST(StorageEngine, FixedFileTimeMakesEqualFiles) {
  auto build = [&](const char* leaf) {
    const std::string name = TempName(leaf);
    {
      // The handles are released at the end of this block in the order s, sub, root, so the file
      // is complete before it is read back.
      auto root = StgCreateDocfile(name, kCreate);
      auto sub = root->CreateStorage("Sub", kCreate);
      auto s = sub->CreateStream("S", kCreate);
      s->Write("abc", 3);
    }
    return ReadFile(name);
  };
  vn::storage::SetFixedFileTime(0x01D0000000000000ull);
  const auto first = build("fixed-a.cfb");
  // The pause makes the clock differ between the two builds, so a time taken from it would show up
  // as a difference in the bytes.
  usleep(20000);
  const auto second = build("fixed-b.cfb");
  // The fixed time is global state, so it is cleared before the checks and does not reach later
  // tests.
  vn::storage::SetFixedFileTime(0);
  EXPECT_EQ(first, second);
  auto root = StgOpenStorage(TempName("fixed-a.cfb"), kR);
  // The setting is already cleared here, so the value can only come from the file.
  EXPECT_EQ(root->EnumElements()[0].mtime.Value(), 0x01D0000000000000ull);
}

}  // namespace
