/*
 * Runs profile databases on real files in the temporary folder and checks editing, copying,
 * refusal of damaged files, sorting, and the text form of sort keys. Most tests take an open
 * database from DBFixture, change it and compare the names that Names reads back in record order.
 * The files outlive a run, so leftovers are removed or overwritten before a database is opened on
 * them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "layout/profiles/profile_db.h"
#include "layout/profiles/profile_fields.h"
#include "platform/storage/storage_errors.h"

namespace {

namespace fs = std::filesystem;

AnsiString TempName(const char* name) { return (fs::temp_directory_path() / name).string(); }

void MakeRecord(TProfileInfo2& r, const AnsiString& name, const AnsiString& reading) {
  r.InitFields();
  r.SetValue(1, name);
  r.SetValue(2, reading);
}

AnsiString NameAt(TProfileDB2& db, int i) {
  TProfileInfo2 r;
  db.Read(i, r);
  return r.GetValue(1);
}

std::vector<AnsiString> Names(TProfileDB2& db) {
  std::vector<AnsiString> v;
  for (int i = 0; i < db.GetCount(); ++i) v.push_back(NameAt(db, i));
  return v;
}

// A database of records named a0, a1, ... in a fresh file.
struct DBFixture {
  // Record i is written when the database holds i records, so each write appends and the name's
  // number equals the starting index.
  explicit DBFixture(const char* file, int count) {
    db.SetFileName(TempName(file));
    fs::remove(db.FileName());
    db.Open();
    for (int i = 0; i < count; ++i) {
      TProfileInfo2 r;
      MakeRecord(r, "a" + std::to_string(i), "");
      db.Write(i, r);
    }
  }
  TProfileDB2 db;
};

TEST(ProfileDB, WriteAppendsOrReplacesAndReopens) {
  DBFixture f("write.vkp", 2);
  TProfileDB2& db = f.db;
  TProfileInfo2 r;
  MakeRecord(r, "山田"_sj, "やまだ"_sj);
  // The line break and the backslash must survive storage; the comparison of all values after
  // reopening checks this.
  r.SetValue(6, "1\r\n2\\3");
  db.Write(2, r);
  EXPECT_EQ(db.GetCount(), 3);
  TProfileInfo2 shorter;
  shorter.GetValues().Add("only");
  db.Write(0, shorter);
  EXPECT_EQ(db.GetCount(), 3);
  // With three records, index 3 would append, but 4 would leave a gap and is refused.
  EXPECT_THROW(db.Write(4, r), EListError);
  EXPECT_EQ(db.GetCount(), 3);

  TProfileDB2 again;
  again.SetFileName(db.FileName());
  db.SetFileName(TempName("other.vkp"));
  // FileName() already gives the second name here, so this removes a leftover of that file and not
  // the records just written.
  fs::remove(db.FileName());
  db.Open();  // writes the first file back and leaves it
  again.Open();
  ASSERT_EQ(again.GetCount(), 3);
  TProfileInfo2 back;
  EXPECT_FALSE(again.ReadText(0, back));  // one line: the short form
  // The only line was added at position 0, yet it comes back as value 1, and values without a line
  // read as empty.
  EXPECT_EQ(back.GetValue(1), "only");
  EXPECT_EQ(back.GetValue(3), "");
  EXPECT_TRUE(again.Read(2, back));
  EXPECT_TRUE(back.SameGUID(r));
  EXPECT_TRUE(back.GetValues().Equals(r.GetValues()));
  EXPECT_EQ(NameAt(again, 1), "a1");
}

TEST(ProfileDB, OpenCreatesAMissingFolder) {
  TProfileDB2 db;
  db.SetFileName(TempName("first/start/profiles.vkp"));
  // Removing the top folder makes both levels of the path missing, so Open has to create more than
  // one.
  fs::remove_all(TempName("first"));
  db.Open();
  TProfileInfo2 r;
  db.Write(0, r);
  EXPECT_EQ(db.GetCount(), 1);
  EXPECT_TRUE(fs::exists(db.FileName()));
}

TEST(ProfileDB, ReadingPastTheEndIsRefusedWithoutGrowing) {
  DBFixture f("past.vkp", 2);
  TProfileInfo2 r;
  // Index 2 equals the count: a write would append there, but reading, moving and deleting must
  // refuse it.
  for (int i : {-1, 2, 10}) {
    EXPECT_THROW(f.db.Read(i, r), EListError) << i;
    EXPECT_THROW(f.db.ReadText(i, r), EListError) << i;
    EXPECT_THROW(f.db.Move(0, i), EListError) << i;
    EXPECT_THROW(f.db.Delete(i), Exception) << i;
  }
  EXPECT_EQ(f.db.GetCount(), 2);
}

TEST(ProfileDB, DeleteMoveIndexOfAndClear) {
  DBFixture f("edit.vkp", 4);
  TProfileDB2& db = f.db;
  TProfileInfo2 third;
  db.Read(3, third);
  db.Delete(1);
  EXPECT_EQ(Names(db), (std::vector<AnsiString>{"a0", "a2", "a3"}));
  db.Move(2, 0);
  EXPECT_EQ(Names(db), (std::vector<AnsiString>{"a3", "a0", "a2"}));
  // The record was read before the delete and the move, so it is found by what it holds and not by
  // its old index 3.
  EXPECT_EQ(db.IndexOf(third), 0);
  TProfileInfo2 stranger;
  EXPECT_EQ(db.IndexOf(stranger), -1);
  db.Clear();
  EXPECT_EQ(db.GetCount(), 0);
  db.Write(0, third);
  // Stream numbering starts again at zero once the database is cleared.
  EXPECT_EQ(db.Array().GetStreamName(0), "00000000");
}

TEST(ProfileDB, SaveCopyAsCopiesAndReopens) {
  DBFixture f("source.vkp", 3);
  const AnsiString copy = TempName("copy.vkp");
  { std::ofstream(copy) << "old content"; }
  // The target already exists with content that is no database, and the copy has to replace it.
  // The source must be usable again afterwards.
  f.db.SaveCopyAs(copy);
  EXPECT_EQ(Names(f.db), (std::vector<AnsiString>{"a0", "a1", "a2"}));
  TProfileDB2 c;
  c.SetFileName(copy);
  c.Open();
  EXPECT_EQ(Names(c), (std::vector<AnsiString>{"a0", "a1", "a2"}));
  // Unlike Open, saving a copy creates no folders. After the failure the source must still hold
  // its records and accept another.
  EXPECT_THROW(f.db.SaveCopyAs(TempName("no/such/folder/x.vkp")), EOSError);
  EXPECT_EQ(f.db.GetCount(), 3);
  TProfileInfo2 r;
  f.db.Write(3, r);
  EXPECT_EQ(f.db.GetCount(), 4);
}

TEST(ProfileDB, DamagedFilesAreRefused) {
  const AnsiString garbage = TempName("garbage.vkp");
  { std::ofstream(garbage) << AnsiString(2000, 'x'); }
  TProfileDB2 db;
  db.SetFileName(garbage);
  EXPECT_THROW(db.Open(), EStgNotCompoundFile);

  DBFixture f("damaged.vkp", 2);
  // Overwrites bytes 19 to 22 of the second record's stream with 1048576. Reading that record must
  // then end in an error, with the record count unchanged.
  TStream* s = f.db.Array().GetStream(1);
  s->SetPosition(19);
  const int32_t huge = 1 << 20;
  s->WriteBuffer(&huge, 4);
  f.db.Array().CloseStream();
  TProfileInfo2 r;
  EXPECT_THROW(f.db.Read(1, r), EReadError);
  EXPECT_EQ(f.db.GetCount(), 2);
}

struct ByReading {
  // The name is the second key, so records with equal readings are ordered by name.
  static void Key(void*, TStrings& keys, TProfileInfo2& r) {
    keys.Add(r.GetValue(2));
    keys.Add(r.GetValue(1));
  }
  static int32_t Compare(void*, TStrings& a, TStrings& b) {
    for (int i = 0; i < 3; ++i)  // the third key is past the end of both lists
      if (int c = a[i].compare(b[i])) return c;
    return 0;
  }
};

TEST(ProfileDB, SortReordersByKeys) {
  DBFixture f("sort.vkp", 0);
  const AnsiString readings[] = {"c", "a, b", "\"q\"", "", "b", "a"};
  for (int i = 0; i < 6; ++i) {
    TProfileInfo2 r;
    MakeRecord(r, "n" + std::to_string(i), readings[i]);
    f.db.Write(i, r);
  }
  SortProfileDB(f.db, ByReading::Compare, nullptr, ByReading::Key, nullptr);
  // Plain string order: the empty reading comes first, the quote character sorts before letters,
  // and "a" precedes "a, b" because it is its prefix.
  EXPECT_EQ(Names(f.db), (std::vector<AnsiString>{"n3", "n2", "n5", "n1", "n4", "n0"}));

  // Equal keys everywhere: the order may change, nothing is lost.
  auto same = [](void*, TStrings& keys, TProfileInfo2&) { keys.Add(""); };
  SortProfileDB(f.db, ByReading::Compare, nullptr, same, nullptr);
  auto names = Names(f.db);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<AnsiString>{"n0", "n1", "n2", "n3", "n4", "n5"}));

  // An inconsistent comparison must not run outside the records.
  auto chaos = [](void*, TStrings&, TStrings&) -> int32_t { return -1; };
  // The answer is -1 whichever way round two records are passed, so no order satisfies it; only
  // the number of records is checked.
  SortProfileDB(f.db, chaos, nullptr, ByReading::Key, nullptr);
  EXPECT_EQ(f.db.GetCount(), 6);
}

TEST(ProfileDB, KeyTextsSplitAndJoin) {
  struct Case {
    AnsiString text;
    std::vector<AnsiString> keys;
  };
  // Quotes protect a comma, and a doubled quote inside them stands for one. An empty key between
  // commas counts, but a trailing comma adds none. Control characters before a key are dropped
  // while spaces stay.
  const Case cases[] = {
      {"\"a,b\",c", {"a,b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {"a,b,", {"a", "b"}},
      {"\"\"", {""}},
      {"\x01 x ,\x02 y", {" x ", " y"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"表示,ソ"_sj, {"表示"_sj, "ソ"_sj}},
  };
  for (const Case& c : cases) {
    TStringList keys;
    ProfileKeysFromText(c.text, keys);
    std::vector<AnsiString> got;
    for (int i = 0; i < keys.Count(); ++i) got.push_back(keys[i]);
    EXPECT_EQ(got, c.keys) << c.text;
  }
  TStringList keys;
  keys.Add("");
  // A lone empty key is written as a pair of quotes, since an empty text could not be told from an
  // empty list. Once other keys follow, the comma is enough to show it.
  EXPECT_EQ(ProfileKeysToText(keys), "\"\"");
  keys.Add("a b");
  keys.Add("x\"y");
  keys.Add("表示"_sj);
  EXPECT_EQ(ProfileKeysToText(keys), ",\"a b\",\"x\"\"y\",表示"_sj);
}

}  // namespace
