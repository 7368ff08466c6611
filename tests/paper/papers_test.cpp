/*
 * Runs a paper database through its life on real files in a temporary folder: storing, replacing,
 * ordering, deleting and merging papers, then closing and opening again to see what reached the
 * disk. Most tests change a database in an inner block, because its end closes the database and
 * writes the changes, and then check a second one opened on the same file. The helpers list stream
 * names and paper names in database order, so one comparison shows both numbering and position.
 * Damaged files and failed saves are covered too, with the rule that they leave existing files
 * alone.
 */
#include <gtest/gtest.h>

#include "paper/papers.h"
#include "support/paper_test_util.h"

using namespace papertest;

namespace {

struct PapersTest : ::testing::Test {
  void SetUp() override {
    Register();
    Dir = TempDir();
    // The file does not exist yet. A database opened on it for writing starts empty and creates it
    // when saved or closed.
    File = Dir + "papers.ppr";
  }
  std::string Dir, File;
};

// Stream names carry the number of a paper as eight hexadecimal digits after a dollar sign, so
// this list shows which numbers were given out.
std::vector<AnsiString> StreamNames(const TPapers& db) {
  std::vector<AnsiString> r;
  for (int i = 0; i < db.GetCount(); ++i) r.push_back(db.GetStreamName(i));
  return r;
}

std::vector<AnsiString> PaperNames(const TPapers& db) {
  std::vector<AnsiString> r;
  for (int i = 0; i < db.GetCount(); ++i) r.push_back(db.GetPaper(i)->PaperName());
  return r;
}

TEST_F(PapersTest, NewPapersTakeTheHighestNumberPlusOne) {
  TPapersV2 db(File, false);
  StoreGrid(db, "a");
  EXPECT_EQ(StreamNames(db), (std::vector<AnsiString>{"$00000001"}));
  for (int i = 2; i <= 10; ++i) StoreGrid(db, "p" + std::to_string(i));
  // Deletes p3 to p9 and looks each one up by name, as positions move with every deletion. The
  // numbers 1, 2 and 10 remain, the last written as 0000000A.
  for (int i = 0; i < 7; ++i) db.DeletePaper(db.IndexOfPaper("p" + std::to_string(i + 3)));
  EXPECT_EQ(StreamNames(db), (std::vector<AnsiString>{"$00000001", "$00000002", "$0000000A"}));
  StoreGrid(db, "new");
  EXPECT_EQ(db.GetStreamName(3), "$0000000B");
  db.DeletePaper(1);  // a freed lower number is not reused ...
  StoreGrid(db, "newer");
  EXPECT_EQ(db.GetStreamName(3), "$0000000C");
  db.DeletePaper(3);  // ... the highest is
  StoreGrid(db, "newest");
  EXPECT_EQ(db.GetStreamName(3), "$0000000C");
  EXPECT_EQ(PaperNames(db), (std::vector<AnsiString>{"a", "p10", "new", "newest"}));
}

TEST_F(PapersTest, ReplacingKeepsNumberAndPositionAndRecordsArePortrait) {
  {
    TPapersV2 db(File, false);
    StoreGrid(db, "a");
    StoreGrid(db, "b");
    auto turned = Grid("a");
    turned->SetFaceCountX(3);
    turned->SetLandscape(true);
    db.StorePaper(turned.get());
    // StorePaper keeps a copy of its own. Turning the paper upright and adding the purposes for
    // the record must not show in the object passed in.
    EXPECT_TRUE(turned->Landscape());  // the caller's object is untouched
    EXPECT_FALSE(turned->StorePurposes());
    EXPECT_EQ(StreamNames(db), (std::vector<AnsiString>{"$00000001", "$00000002"}));
    EXPECT_EQ(PaperNames(db), (std::vector<AnsiString>{"a", "b"}));
    EXPECT_TRUE(db.GetPaper(0)->Landscape());  // in the open database as stored
    EXPECT_NE(db.GetPaper(0), turned.get());
  }
  TPapersV2 db(File, true);
  ASSERT_EQ(db.GetCount(), 2);
  auto* a = dynamic_cast<TMatrixPaperInfo*>(db.GetPaper(0));
  ASSERT_TRUE(a);
  // The record in the file is upright although the paper was stored as landscape, while the face
  // count of 3 came through.
  EXPECT_FALSE(a->Landscape());
  EXPECT_EQ(a->FaceCountX(), 3);
  EXPECT_EQ(a->Width(), 400);
  EXPECT_EQ(a->PurposeList().Count(), 5);  // the database's purposes
}

TEST_F(PapersTest, SetOrderMovesTheNamedPapersLast) {
  {
    TPapersV2 db(File, false);
    for (const char* n : {"1", "2", "3"}) StoreGrid(db, n);
    TStringList order;
    order.Add("3");
    order.Add("1");
    // The named papers get new numbers in the order given and so move behind the rest: with 3 as
    // the highest number, "3" becomes 4 and "1" becomes 5.
    db.SetOrder(order);
    EXPECT_EQ(PaperNames(db), (std::vector<AnsiString>{"2", "3", "1"}));
    EXPECT_EQ(StreamNames(db), (std::vector<AnsiString>{"$00000002", "$00000004", "$00000005"}));
    order.Clear();
    order.Add("2");
    order.Add("missing");
    order.Add("3");
    try {
      db.SetOrder(order);
      FAIL() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Bad paper name");
    }
    // The names are handled one by one: "2" had already moved to number 6 when "missing" raised
    // the error, and "3" was not reached. The call is not undone as a whole.
    EXPECT_EQ(PaperNames(db), (std::vector<AnsiString>{"3", "1", "2"}));  // "2" kept its new number
  }
  TPapersV2 db(File, true);
  EXPECT_EQ(PaperNames(db), (std::vector<AnsiString>{"3", "1", "2"}));
  EXPECT_EQ(StreamNames(db), (std::vector<AnsiString>{"$00000004", "$00000005", "$00000006"}));
}

TEST_F(PapersTest, ListsUpdateStateAndGroups) {
  {
    TPapersV2 db(File, false);
    EXPECT_EQ(db.GetUpdateInfo().PPRNo(), 0);
    db.GetCompanyList().Add("maker 1");
    db.GetCompanyList().Add("メーカー"_sj);
    db.GetGroupList().Add("group");
    TPaperUpdate u;
    u.SetPPRNo(12);
    u.SetLastUpdate(40000.5);
    db.WriteUpdateInfo(&u);
    auto p = Grid("x");
    p->SetGroupName("G1");
    db.StorePaper(p.get());
    // The same object is stored three times under different names, which works because each call
    // makes its own copy. Two papers end up in group G1 and one in the empty group.
    p->SetPaperName("y");
    db.StorePaper(p.get());
    p->SetPaperName("z");
    p->SetGroupName("");
    db.StorePaper(p.get());
  }
  TPapersV2 db(File, false);
  EXPECT_EQ(db.GetUpdateInfo().PPRNo(), 12);
  EXPECT_DOUBLE_EQ(db.GetUpdateInfo().LastUpdate(), 40000.5);
  EXPECT_EQ(db.GetCompanyList().Text(), "maker 1\r\n"_sj + "メーカー\r\n"_sj);
  EXPECT_EQ(db.GetGroupList().Count(), 1);
  TStringList groups;
  groups.Add("g1");
  db.GetGroupNames(groups);
  EXPECT_EQ(groups.Text(), "g1\r\n\r\n");  // "G1" is already there, the empty group is added
  // The lists are handed out in a form that can be edited, so this makes sure that reading them
  // does not count as a change.
  EXPECT_FALSE(db.HasChanged());
}

TEST_F(PapersTest, AFileWithoutListsGainsThemWhenSaved) {
  {
    TFileStorage raw(File, fmCreate);
    // Makes a storage that has the folder for papers and nothing else. Opening it for reading must
    // leave it so, opening it for writing adds the lists at close.
    TDocStorage papers(&raw, true, "Papers");
  }
  const std::string before = FileBytes(File);
  { TPapersV2 readOnly(File, true); }
  EXPECT_EQ(FileBytes(File), before);
  { TPapersV2 db(File, false); }
  TFileStorage raw(File, fmOpenRead);
  for (const char* path : {"UpdateInfo\\UpdateInfo", "GroupList\\GroupList", "CompanyList\\CompanyList"})
    EXPECT_TRUE(raw.StreamExists(path)) << path;
}

TEST_F(PapersTest, ReadOnlyDatabaseNeverWritesAndSaveWritesANewFile) {
  {
    TPapersV2 db(File, false);
    StoreGrid(db, "a");
  }
  const std::string before = FileBytes(File);
  {
    TPapersV2 db(File, true);
    // Storing works in memory even when the file was opened for reading; Save and closing then
    // write nothing and raise no error.
    StoreGrid(db, "b");
    EXPECT_EQ(db.GetCount(), 2);
    db.Save();
  }
  EXPECT_EQ(FileBytes(File), before);

  TPapersV2 db(File, false);
  StoreGrid(db, "c");
  EXPECT_TRUE(db.HasChanged());
  db.Save();
  EXPECT_FALSE(db.HasChanged());
  EXPECT_EQ(PaperNames(TPapersV2(File, true)), (std::vector<AnsiString>{"a", "c"}));

  // Opening succeeds although the folder does not exist, and the error comes with Save. Save must
  // neither create the folder nor leave a partly written file in the one above.
  TPapersV2 lost(Dir + "no-such-folder/papers.ppr", false);
  StoreGrid(lost, "d");
  EXPECT_THROW(lost.Save(), Exception);
  EXPECT_FALSE(std::filesystem::exists(Dir + "no-such-folder"));
  for (const auto& e : std::filesystem::directory_iterator(Dir))
    EXPECT_EQ(e.path().filename(), "papers.ppr") << "left behind";
}

TEST_F(PapersTest, DamagedFilesAreRefused) {
  {
    std::ofstream out(File, std::ios::binary);
    out << "not a compound file at all";
  }
  EXPECT_THROW(TPapersV2(File, false), Exception);
  EXPECT_EQ(FileBytes(File), "not a compound file at all");

  struct Case {
    const char* what;
    std::function<void(TStream&)> write;
  } cases[] = {
      {"garbage", [](TStream& s) { s.WriteBuffer("TPF0\x01\xff", 6); }},
      {"not a paper",
       [](TStream& s) {
         TPaperUpdate u;
         WriteComponentToStream(s, &u);
       }},
      {"truncated",
       [](TStream& s) {
         TMemoryStream m;
         WriteComponentToStream(m, Grid().get());
         // Leaves off the last three bytes, so the paper starts correctly and ends too early.
         s.WriteBuffer(m.Memory(), static_cast<int32_t>(m.Size() - 3));
       }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(File);
    {
      // The compound file itself is sound and just the paper inside is bad, so the error has to
      // come from reading the paper.
      TFileStorage raw(File, fmCreate);
      TDocStream s(&raw, fmCreate, "Papers\\$00000001");
      c.write(s);
    }
    EXPECT_THROW(TPapersV2(File, false), Exception) << c.what;
  }
}

TEST_F(PapersTest, DeletingAPaperDeletesItsExtraRecords) {
  TPapersV2 db(File, false);
  db.AddStandardExtraInfos();
  StoreGrid(db, "a");
  StoreGrid(db, "b");
  for (const char* n : {"a", "b"}) {
    TExPaperInfo ex;
    ex.SetPaperName(n);
    ex.SetCompany("maker");
    db.StoreExtraPaperInfo("ExtraInfos", &ex);
    // A second kind of record for the same paper, to show that deletion goes through all the
    // stores added and not just the first.
    TExVardelInfo card;
    card.SetPaperName(n);
    card.SetRollPaper(true);
    db.StoreExtraPaperInfo("ExtraVardelInfo", &card);
  }
  db.DeletePaper(0);
  EXPECT_FALSE(db.GetExtraPaperInfo("ExtraInfos", "a"));
  EXPECT_FALSE(db.GetExtraPaperInfo("ExtraVardelInfo", "a"));
  EXPECT_TRUE(db.GetExtraPaperInfo("ExtraInfos", "b"));
  // An unknown store and an empty paper name both give an empty pointer and no error.
  EXPECT_FALSE(db.GetExtraPaperInfo("NoStore", "b"));
  EXPECT_FALSE(db.GetExtraPaperInfo("ExtraInfos", ""));
}

TEST_F(PapersTest, MergeTakesSystemPapersAndKeepsTheUsersOwn) {
  const std::string sourceFile = Dir + "update.ppr";
  {
    TPapersV2 source(sourceFile, false);
    source.AddStandardExtraInfos();
    // The three cases of a merge: "new" is not in the target, "shared" is a system paper there,
    // and "mine" is there as a user's paper.
    for (const char* n : {"new", "shared", "mine"}) {
      StoreGrid(source, n);
      TExPaperInfo ex;
      ex.SetPaperName(n);
      ex.SetCompany(AnsiString("source of ") + n);
      source.StoreExtraPaperInfo("ExtraInfos", &ex);
    }
    // A user's paper inside the source. It is counted in the progress and not taken over.
    StoreGrid(source, "their user paper", false);
    TPaperUpdate u;
    u.SetPPRNo(7);
    source.WriteUpdateInfo(&u);
    source.GetCompanyList().Add("source maker");
    source.GetGroupList().Add("source group");
    for (const char* n : {"PrinterSetting", "Shared"}) {
      TDocStream s(&source.Root(), fmCreate, AnsiString("GlobalInfo\\") + n);
      s.WriteBuffer("from source", 11);
    }
  }
  TPapersV2 target(File, false);
  target.AddStandardExtraInfos();
  StoreGrid(target, "shared");
  StoreGrid(target, "mine", false);
  auto* mine = dynamic_cast<TMatrixPaperInfo*>(target.GetPaper(1));
  // Marks the user's paper with a face count of its own, so that a replacement by the source's
  // paper would be noticed.
  mine->SetFaceCountX(1);
  target.StorePaper(mine);
  StoreGrid(target, "other");
  for (const char* n : {"shared", "mine", "other"}) {
    TExPaperInfo ex;
    ex.SetPaperName(n);
    ex.SetCompany(AnsiString("target of ") + n);
    target.StoreExtraPaperInfo("ExtraInfos", &ex);
  }
  target.GetCompanyList().Add("target maker");
  {
    TDocStream s(&target.Root(), fmCreate, "GlobalInfo\\Shared");
    s.WriteBuffer("from target", 11);
    TDocStream k(&target.Root(), fmCreate, "GlobalInfo\\Kept");
    k.WriteBuffer("kept", 4);
  }
  // Saved first, so that the change flag checked at the end comes from the merge alone.
  target.Save();

  TPapersV2 source(sourceFile, true);
  source.AddStandardExtraInfos();
  std::vector<std::pair<int, int>> progress;
  TStringList kept;
  const TDateTime before = Now();
  MergeSystemPapers(
      target, source, [&](int p, int c) { progress.emplace_back(p, c); }, &kept);

  // Positions start at 1 and the count is that of the source's papers, 4, with the one that is not
  // taken over included.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
  EXPECT_EQ(PaperNames(target), (std::vector<AnsiString>{"shared", "mine", "other", "new"}));
  EXPECT_EQ(kept.Text(), "mine\r\n");
  EXPECT_FALSE(target.GetPaper(1)->ReadOnly());
  EXPECT_EQ(dynamic_cast<TMatrixPaperInfo*>(target.GetPaper(1))->FaceCountX(), 1);
  auto company = [&](const char* n) {
    auto info = target.GetExtraPaperInfo("ExtraInfos", n);
    // The pointer belongs to info, which lives until the text has been copied out. "none" stands
    // for a paper without a record.
    auto* ex = dynamic_cast<TExPaperInfo*>(info.get());
    return ex ? ex->Company() : AnsiString("none");
  };
  EXPECT_EQ(company("shared"), "source of shared");
  // The record goes with the paper: where the user's paper is kept, its record is kept too.
  EXPECT_EQ(company("mine"), "target of mine");
  EXPECT_EQ(company("other"), "target of other");
  EXPECT_EQ(company("new"), "source of new");
  EXPECT_EQ(target.GetUpdateInfo().PPRNo(), 7);
  EXPECT_GE(target.GetUpdateInfo().LastUpdate(), before);
  // The lists are replaced and not joined, so "target maker" is gone.
  EXPECT_EQ(target.GetCompanyList().Text(), "source maker\r\n");
  EXPECT_EQ(target.GetGroupList().Text(), "source group\r\n");
  TStringList text;
  target.ReadGlobalInfo("Shared", text);
  EXPECT_EQ(text.Text(), "from source\r\n");
  target.ReadGlobalInfo("Kept", text);
  // Entries that the source does not have stay in the target, while "Shared", which both have, was
  // overwritten.
  EXPECT_EQ(text.Text(), "kept\r\n");
  target.ReadGlobalInfo("Missing", text);
  // Reading a name that does not exist leaves the list as it was, so it still holds the text of
  // the call before.
  EXPECT_EQ(text.Text(), "kept\r\n");
  EXPECT_TRUE(target.HasChanged());
}

}  // namespace
