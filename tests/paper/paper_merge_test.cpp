// A merge that fails halfway puts the target back as it was, in memory and
// in the file written at close.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/paper_test_util.h"

namespace {

namespace fs = std::filesystem;

// Flattens the database into one string, so that a single comparison covers the release number,
// the change flag, the papers in order, their company records and both lists. The width is in it
// because a replaced paper keeps its stream name and its paper name. A slash is added where a
// record exists, so a record with an empty company still differs from no record.
std::string State(TPapersV2& db) {
  std::string s = std::to_string(db.GetUpdateInfo().PPRNo()) + "|" + std::to_string(db.HasChanged());
  for (int i = 0; i < db.GetCount(); ++i) {
    const TPaperInfo* p = db.GetPaper(i);
    s += "|" + db.GetStreamName(i) + p->PaperName() + (p->ReadOnly() ? "r" : "w") + std::to_string(p->Width());
    auto ex = db.GetExtraPaperInfo("ExtraInfos", p->PaperName());
    if (auto* e = dynamic_cast<TExPaperInfo*>(ex.get())) s += "/" + e->Company();
  }
  for (int i = 0; i < db.GetCompanyList().Count(); ++i) s += "|" + db.GetCompanyList()[i];
  for (int i = 0; i < db.GetGroupList().Count(); ++i) s += "|" + db.GetGroupList()[i];
  return s;
}

class PaperMerge : public ::testing::Test {
 protected:
  // Makes a source that a merge cannot take over unnoticed: each shipped paper is one unit wider
  // and has the company "changed", and there are a new paper, a new maker and release 9. Whatever
  // a failed merge leaves behind then shows in State.
  void SetUp() override {
    papertest::Register();
    dir = papertest::TempDir();
    target = dir + "target.ppr";
    source = dir + "source.ppr";
    fs::copy_file(VN_SHIPPED_PAPERS, target);
    fs::copy_file(VN_SHIPPED_PAPERS, source);
    TPapersV2 s(source, false);
    s.AddStandardExtraInfos();
    TPaperUpdate u;
    u.SetPPRNo(9);
    s.WriteUpdateInfo(&u);
    for (int i = 0; i < s.GetCount(); ++i) {
      auto p = vn::paper::ClonePaper(*s.GetPaper(i));
      p->SetWidth(p->Width() + 1);
      s.StorePaper(p.get());
      TExPaperInfo ex;
      ex.SetPaperName(p->PaperName());
      ex.SetCompany("changed");
      s.StoreExtraPaperInfo("ExtraInfos", &ex);
    }
    auto extra = papertest::Grid("extra");
    // The merge takes read-only papers from the source. Without the flag this one would be passed
    // over, and its absence after the failure would prove nothing.
    extra->SetReadOnly(true);
    s.StorePaper(extra.get());
    s.GetCompanyList().Add("new maker");
    s.Save();
  }
  std::string dir, target, source;
};

TEST_F(PaperMerge, AFailureHalfwayPutsTheTargetBack) {
  for (const bool pending : {false, true}) {
    SCOPED_TRACE(pending ? "with a change not yet saved" : "clean");
    // SetUp and the round before have left a target here, so the copy has to overwrite it.
    fs::copy_file(VN_SHIPPED_PAPERS, target, fs::copy_options::overwrite_existing);
    const std::string fileBefore = papertest::FileBytes(target);
    auto db = std::make_unique<TPapersV2>(target, false);
    db->AddStandardExtraInfos();
    if (pending) papertest::StoreGrid(*db, "pending", false);
    const std::string before = State(*db);
    TPapersV2 from(source, true);
    from.AddStandardExtraInfos();
    TStringList kept;
    EXPECT_THROW(MergeSystemPapers(
                     *db, from,
                     [](int Position, int) {
                       // Positions count from 1, so five have been reported before this throws and
                       // the merge is well under way.
                       if (Position == 6) throw EReadError("damaged");
                     },
                     &kept),
                 EReadError);
    EXPECT_EQ(State(*db), before);
    EXPECT_EQ(db->IndexOfPaper("extra"), -1);
    if (!pending) {
      // Closing is what writes a changed database, so the file can be compared after this and not
      // before.
      db.reset();
      EXPECT_EQ(papertest::FileBytes(target), fileBefore) << "nothing to write at close";
      continue;
    }
    // The stores work on the restored storage.
    TExPaperInfo ex;
    ex.SetPaperName("pending");
    ex.SetCompany("after");
    db->StoreExtraPaperInfo("ExtraInfos", &ex);
    auto back = db->GetExtraPaperInfo("ExtraInfos", "pending");
    ASSERT_TRUE(back);
    EXPECT_EQ(dynamic_cast<TExPaperInfo&>(*back).Company(), "after");
    db.reset();
    TPapersV2 reopened(target, true);
    EXPECT_GE(reopened.IndexOfPaper("pending"), 0) << "the change made before the merge is kept";
    reopened.AddStandardExtraInfos();
    EXPECT_TRUE(reopened.GetExtraPaperInfo("ExtraInfos", "pending"));
    EXPECT_EQ(reopened.IndexOfPaper("extra"), -1);
    // The shipped papers have release 0 and the source has 9, so 0 here shows that the number was
    // put back too.
    EXPECT_EQ(reopened.GetUpdateInfo().PPRNo(), 0);
  }
}

TEST_F(PaperMerge, AFailureBeforeAnyPaperWritesNothing) {
  const std::string fileBefore = papertest::FileBytes(target);
  {
    TPapersV2 db(target, false);
    db.AddStandardExtraInfos();
    const std::string before = State(db);
    TPapersV2 from(source, true);
    from.AddStandardExtraInfos();
    // Throws at the first report, whatever its position. The list of kept papers is left out, as
    // it is optional.
    EXPECT_THROW(MergeSystemPapers(db, from, [](int, int) { throw EReadError("at once"); }), EReadError);
    EXPECT_EQ(State(db), before);
    EXPECT_FALSE(db.HasChanged());
  }
  EXPECT_EQ(papertest::FileBytes(target), fileBefore);
}

// The failure tests would also pass if a merge did nothing at all. This one shows that the same
// source does bring in release 9 and the paper "extra".
TEST_F(PaperMerge, ASuccessfulMergeStillLands) {
  TPapersV2 db(target, false);
  db.AddStandardExtraInfos();
  TPapersV2 from(source, true);
  from.AddStandardExtraInfos();
  MergeSystemPapers(db, from);
  EXPECT_EQ(db.GetUpdateInfo().PPRNo(), 9);
  EXPECT_GE(db.IndexOfPaper("extra"), 0);
  EXPECT_TRUE(db.HasChanged());
}

}  // namespace
