// Storage wrappers: paths and shared chains, streams, roots on files and on
// temporary files, and self-saving name lists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/compound_storage.h"
#include "base/path_utils.h"

namespace {

namespace fs = std::filesystem;

// The names are fixed, so a file may be left from an earlier run; tests that need a fresh one open
// it with fmCreate.
AnsiString Temp(const std::string& name) { return (fs::temp_directory_path() / name).string(); }

// The stream is closed on return, which matters because a stream that is still open cannot be
// opened again.
void WriteText(TDocStorage& s, const AnsiString& path, const AnsiString& text) {
  TDocStream st(&s, fmCreate, path);
  st.WriteBuffer(text.data(), int32_t(text.size()));
}

// The buffer is sized from the stream first. An empty stream skips the read and gives an empty
// string.
AnsiString ReadText(TDocStorage& s, const AnsiString& path) {
  TDocStream st(&s, fmOpenRead, path);
  AnsiString out(size_t(st.Size()), '\0');
  if (!out.empty()) st.ReadBuffer(out.data(), int32_t(out.size()));
  return out;
}

std::vector<AnsiString> Lines(TStrings& list) {
  std::vector<AnsiString> v;
  for (int i = 0; i < list.Count(); ++i) v.push_back(list[i]);
  return v;
}

TEST(CompoundStorage, FileModes) {
  struct Case {
    uint16_t mode;
    uint32_t stgm;
  };
  // A mode whose sharing digit is 0 gets 0x10 filled in, so 0x0002 becomes 0x12, while a given
  // digit is kept, as 0x0032 stays 0x32. The value 0xFFFF has to be tested as a whole before its
  // digits are looked at, and gives 0x1012.
  for (const Case& c : {Case{0xFFFF, 0x1012}, Case{0x0000, 0x10}, Case{0x0002, 0x12}, Case{0x0001, 0x11},
                        Case{0x0010, 0x10}, Case{0x0020, 0x20}, Case{0x0032, 0x32}, Case{0x0040, 0x40}})
    EXPECT_EQ(FileModeToStgMode(c.mode), c.stgm) << std::hex << c.mode;
}

TEST(CompoundStorage, StreamsPathsAndSharedChains) {
  TFileStorage root(Temp("doc.vdn"), fmCreate);
  WriteText(root, "DataInfo", "header");
  EXPECT_TRUE(root.StreamExists("DataInfo"));
  // fmCreate creates the storages on the way.
  WriteText(root, "Sheets\\NameList0\\Preview", "picture");
  EXPECT_TRUE(root.StorageExists("Sheets\\NameList0"));
  EXPECT_FALSE(root.StorageExists("Sheets\\Missing"));
  {
    // With the storage open, the stream below it shares the open chain.
    TDocStorage sheet(&root, false, "Sheets\\NameList0");
    // The path is written in another case on purpose: names match without regard to case. The
    // chain has three entries, the root, Sheets and NameList0, and the last two must be the very
    // objects the open storage holds.
    TDocStream st(&root, fmOpenRead, "sheets\\namelist0\\Preview");
    ASSERT_EQ(st.Folder()->Chain().size(), 3u);
    EXPECT_EQ(st.Folder()->Chain()[1], sheet.Chain()[1]);
    EXPECT_EQ(st.Folder()->Chain()[2], sheet.Chain()[2]);
    // Sheets and NameList0 are counted once each although two users hold them; the root is not in
    // the list.
    EXPECT_EQ(root.OpenStorages().size(), 2u);
    // Paths resolve against the storage: "..", "." and a leading "\".
    EXPECT_TRUE(sheet.StreamExists("..\\..\\DataInfo"));
    // The leading separator starts from the root, and the single dot stays where it is.
    EXPECT_TRUE(sheet.StorageExists("\\Sheets\\.\\NameList0"));
    // An open stream cannot be opened a second time.
    EXPECT_FALSE(sheet.StreamExists("Preview"));
    // NameList0 lies two levels down, so the third step up would pass the root and is refused.
    EXPECT_THROW(TDocStorage(&sheet, false, "..\\..\\.."), EPathUtil);
  }
  // Storages are closed with their last user, so nothing stays open after the block.
  EXPECT_TRUE(root.OpenStorages().empty());
  // Creating an existing stream replaces it with an empty one.
  { TDocStream st(&root, fmCreate, "DataInfo"); }
  EXPECT_EQ(ReadText(root, "DataInfo"), "");
  // Opening for reading does not create what is missing, unlike fmCreate.
  EXPECT_THROW(TDocStream(&root, fmOpenRead, "Nothing"), EStgFileNotFound);
  EXPECT_THROW(TDocStorage(&root, false, "Nothing"), EStgFileNotFound);
}

TEST(CompoundStorage, DeleteMoveCopyAndNames) {
  TFileStorage root(Temp("ops.vdn"), fmCreate);
  WriteText(root, "A\\One", "1");
  WriteText(root, "A\\Two", "2");
  WriteText(root, "B\\Three", "3");
  // A missing element is an answer of false and not an exception, also when a storage on the way
  // to it is missing.
  EXPECT_FALSE(root.DeleteElement("A\\Missing"));
  EXPECT_FALSE(root.DeleteElement("Missing\\X"));
  EXPECT_TRUE(root.DeleteElement("A\\Two"));
  EXPECT_FALSE(root.StreamExists("A\\Two"));

  root.MoveElement("A\\One", "B\\Uno");  // move and rename at once
  root.MoveElement("B\\Three", "B\\Tres");
  TStringList names;
  TDocStorage b(&root, false, "B");
  b.GetStreamNames(names);
  EXPECT_EQ(Lines(names), (std::vector<AnsiString>{"Uno", "Tres"}));
  // Emptied first, so that the next comparison sees storage names alone.
  names.Clear();
  root.GetStorageNames(names);
  // A has lost both its streams, one deleted and one moved, but the empty storage itself remains.
  EXPECT_EQ(Lines(names), (std::vector<AnsiString>{"A", "B"}));

  TFileStorage copy(Temp("copy.vdn"), fmCreate);
  WriteText(copy, "B\\Uno", "old");
  WriteText(copy, "B\\Keep", "k");
  // Copying merges into the target: B\Uno is overwritten, B\Keep survives because the source has
  // no such stream, and the empty storage A is created.
  root.CopyTo(&copy);
  EXPECT_EQ(ReadText(copy, "B\\Uno"), "1");
  EXPECT_EQ(ReadText(copy, "B\\Keep"), "k");
  EXPECT_TRUE(copy.StorageExists("A"));
}

TEST(CompoundStorage, TemporaryStorageLoadsAndSavesWholeFiles) {
  const AnsiString file = Temp("saved.vdn");
  {
    TTemporaryStorage temp;
    WriteText(temp, "Sheets\\" + "表面"_sj + "\\Label", "design");
    EXPECT_TRUE(temp.HasChanged());
    temp.SaveToFile(file);
    EXPECT_FALSE(temp.HasChanged());
    WriteText(temp, "DataInfo", "v2");
    // Gives the file permissions that a newly made file is unlikely to have, so the check after
    // the second save shows they were carried over to the replacement.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    temp.SaveToFile(file);  // replaces the earlier file, keeping its permissions
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  {
    TTemporaryStorage temp;
    temp.LoadFromFile(file);
    EXPECT_FALSE(temp.HasChanged());
    EXPECT_EQ(ReadText(temp, "Sheets\\" + "表面"_sj + "\\Label"), "design");
    EXPECT_EQ(ReadText(temp, "DataInfo"), "v2");
    // Passing true marks the storage as changed although nothing was written.
    temp.TakeSnapshot(true);
    EXPECT_TRUE(temp.HasChanged());
    // A failed save leaves the target and no new file behind.
    const AnsiString folder = Temp("a-folder");
    fs::create_directories(folder);
    // The save target is itself a folder, so putting a file in its place has to fail.
    fs::create_directories(folder + "/inside");
    EXPECT_THROW(temp.SaveToFile(folder + "/inside"), EOleSysError);
    EXPECT_TRUE(fs::is_directory(folder + "/inside"));
    // One entry, the folder made above, shows that the failed save removed its partly finished
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_THROW(temp.LoadFromFile(Temp("missing.vdn")), EStgFileNotFound);
    // A failed load must leave the present contents as they were.
    EXPECT_EQ(ReadText(temp, "DataInfo"), "v2");
  }
  // Temporary files are gone with their roots.
  for (auto& e : fs::directory_iterator(fs::temp_directory_path()))
    EXPECT_NE(e.path().filename().string().rfind("mtf", 0), 0u) << e.path();
}

TEST(CompoundStorage, NameListsKeepThemselvesInTheirStream) {
  const AnsiString file = Temp("lists.vdn");
  {
    TFileStorage root(file, fmCreate);
    TDocStreamList list(&root, "Sheets\\NameList");
    // The list's stream does not exist yet, which counts as an empty list and not as an error.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Counter(), 0);
    // Makes NameList0 to NameList3 and leaves the counter at 4. The returned stream is closed at
    // the end of each pass.
    for (int i = 0; i < 4; ++i) {
      int index = list.AddNewName();
      auto st = list.OpenStream(index, fmCreate);
      st->WriteBuffer("x", 1);
    }
    EXPECT_EQ(list.GetElementPath(2), "Sheets\\NameList2");
    list.DeleteStream(1);
    // The same index hits another name: the first call removed NameList1, so NameList2 has moved
    // to index 1.
    list.DeleteStream(1);
    // The next name is taken from the counter, not from the number of entries, so this yields
    // NameList5 and moves the counter on to 6.
    list.SetCounter(5);
    list.AddNewName();
    EXPECT_EQ(Lines(list), (std::vector<AnsiString>{"NameList0", "NameList3", "NameList5"}));
    EXPECT_FALSE(list.StreamExists(2));  // named, not created
    EXPECT_TRUE(list.StreamExists(1));
    EXPECT_FALSE(list.StreamExists(3));
    EXPECT_FALSE(root.StreamExists("Sheets\\NameList1"));

    TDocStorageList sheets(&root, "Pages");
    // Passing true creates the storage, whereas adding the name alone would only reserve it.
    auto page = sheets.OpenStorage(sheets.AddNewName(), true);
    EXPECT_TRUE(root.StorageExists("Pages0"));
  }
  {
    TFileStorage root(file, fmOpenRead);
    TDocStream raw(&root, fmOpenRead, "Sheets\\NameList");
    AnsiString bytes(size_t(raw.Size()), '\0');
    raw.ReadBuffer(bytes.data(), int32_t(bytes.size()));
    // The stream holds the counter as four bytes, lowest first, then each name with its line
    // ending: 4 + 3 * 11 = 37. The length is passed because the zero bytes would otherwise end the
    // literal early.
    EXPECT_EQ(bytes, AnsiString("\x06\0\0\0NameList0\r\nNameList3\r\nNameList5\r\n", 37));
  }
  {
    // Read-only: loaded, and any change fails with the refused write.
    TFileStorage root(file, fmOpenRead);
    TDocStreamList list(&root, "Sheets\\NameList");
    EXPECT_EQ(list.Counter(), 6);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_THROW(list.AddNewName(), EStgAccessDenied);
  }
  {
    // An empty list stream is an empty list with counter 0.
    TFileStorage root(file, fmOpenReadWrite);
    { TDocStream st(&root, fmCreate, "Empty"); }
    TDocStreamList list(&root, "Empty");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Counter(), 0);
    EXPECT_EQ(list.Prefix(), "Empty");
  }
}

TEST(CompoundStorage, SecondOpenOfAFileIsDeniedAndObjectsMayOutliveTheirRoot) {
  const AnsiString file = Temp("held.vdn");
  auto root = std::make_unique<TFileStorage>(file, fmCreate);
  // The first root still holds the file, so a second open is refused even within the same process.
  EXPECT_THROW(TFileStorage(file, fmOpenReadWrite), EStgAccessDenied);
  EXPECT_THROW(TFileStorage(Temp("not-there.vdn"), fmOpenRead), EStgFileNotFound);
  auto stream = std::make_unique<TDocStream>(root.get(), fmCreate, "S\\T");
  // The stream keeps the storages above it open, so the file is not closed here and the write
  // below still works. The stream has to go before the file can be opened again.
  root.reset();
  stream->WriteBuffer("late", 4);
  stream.reset();
  TFileStorage again(file, fmOpenRead);
  EXPECT_EQ(ReadText(again, "S\\T"), "late");
  // A file that is not a compound file.
  const AnsiString text = Temp("plain.txt");
  {
    TFileStream f(text, fmCreate);
    f.WriteBuffer("hello, this is no compound file", 31);
  }
  EXPECT_THROW(TFileStorage(text, fmOpenRead), EStgNotCompoundFile);
}

}  // namespace

namespace {

TEST(GMEMStream, DetachAndAttach) {
  TGMEMStream out;
  out.WriteBuffer("0123456789", 10);
  // Detaching hands the block to the caller, who must free it, and leaves the stream empty.
  HGLOBAL h = out.DetachHandle();
  ASSERT_EQ(GlobalSize(h), 10u);
  EXPECT_EQ(out.Size(), 0);
  {
    TGMEMStream in(h);
    EXPECT_TRUE(in.Attached());
    char buf[10];
    in.ReadBuffer(buf, 10);
    EXPECT_EQ(std::memcmp(buf, "0123456789", 10), 0);
    in.SetPosition(2);
    in.WriteBuffer("ab", 2);  // within the block
    // An attached block cannot grow. Position 4 plus 8 bytes would end at 12, beyond the block's
    // 10, so the write is refused; the comparison below shows that no part of it was stored.
    EXPECT_THROW(in.WriteBuffer("overflow", 8), EGMEMStream);
  }
  // The attached stream left the block alone.
  ASSERT_EQ(GlobalSize(h), 10u);
  EXPECT_EQ(std::memcmp(GlobalLock(h), "01ab456789", 10), 0);
  GlobalUnlock(h);
  GlobalFree(h);
}

}  // namespace
