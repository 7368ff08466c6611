// The paper list model over a small database: makers, groups and genres of
// the entries, and the lists the selection dialog fills from them.
#include "printing/paper_dialog_fixture.h"
#include "printing/paper_list_model.h"

namespace {

using papertest::Lines;

class PaperListModel : public PaperDialogTest {
 protected:
  // The genre numbers used below are line indexes of the genres text: 0 the recent papers, 1 the
  // card papers, 2 the user papers. The defaults 2 and -1 apply to a user paper and to a paper
  // whose group is missing from the group=genre lines.
  void SetGenres(TPapersUI& m) {
    TStringList genres, groups;
    genres.SetText("★最近使った用紙★\r\n名刺用紙\r\nユーザー定義"_sj);
    groups.SetText("名刺=名刺用紙"_sj);
    m.SetGenreDefaults(2, -1);
    m.SetGenres(genres, groups);
  }
  // The return is a reference, so a missing name has to throw; the test then fails at the lookup
  // and reads no wrong entry.
  const TPaperInfoUI& Entry(TPapersUI& m, const AnsiString& name) {
    for (int i = 0; i < m.Count(); ++i)
      if (m.Items(i).PaperName == name) return m.Items(i);
    throw Exception("no entry " + name);
  }
};

TEST_F(PaperListModel, EntriesCarryMakerGroupGenreAndMemo) {
  TPapersUI m(papers.get());
  ASSERT_EQ(m.Count(), papers->GetCount());
  // PaperIndex leads from an entry back to its paper, so entries must stand in database order.
  for (int i = 0; i < m.Count(); ++i) EXPECT_EQ(m.Items(i).PaperIndex, i);
  EXPECT_EQ(Entry(m, "A-101").Maker, "エーワン"_sj);
  EXPECT_EQ(Entry(m, "A-101").Purpose, "名刺"_sj);
  EXPECT_EQ(Entry(m, "A-101").PaperMemo, "マット紙"_sj);
  EXPECT_EQ(Entry(m, "X-301").Maker, "その他"_sj) << "no maker record";
  EXPECT_EQ(Entry(m, "H-201").Purpose, "その他"_sj) << "an empty category";
  EXPECT_EQ(Entry(m, "mine").Genre, 2147483647) << "before genres are set";
  EXPECT_TRUE(Entry(m, "mine").IsUserPaper);

  SetGenres(m);
  EXPECT_EQ(Entry(m, "A-101").Genre, 1);
  EXPECT_EQ(Entry(m, "CD-1").Genre, -1) << "a group without a genre";
  EXPECT_EQ(Entry(m, "mine").Genre, 2);
  TStringList recent;
  // CD-1 has genre -1 at this point because its group CD has no line in the groups text, so the 0
  // can only come from this list.
  recent.Add("cd-1");
  m.SetGenreOfNames(recent, 0);
  EXPECT_EQ(Entry(m, "CD-1").Genre, 0) << "names compare without case";
  // A rebuild works the genres out from the groups again and drops what SetGenreOfNames assigned.
  // Whoever rebuilds has to assign the recent names once more.
  m.Rebuild();
  EXPECT_EQ(Entry(m, "CD-1").Genre, -1);
}

TEST_F(PaperListModel, MakerAndGroupListsFollowTheDatabaseOrder) {
  TPapersUI m(papers.get());
  SetGenres(m);
  TStringList list;
  m.GetMakers(list, "すべてのメーカー"_sj, "");
  // The database's own list first, the rest in the order of their first paper.
  EXPECT_EQ(Lines(list),
            (std::vector<AnsiString>{"すべてのメーカー"_sj, "ヒサゴ"_sj, "エーワン"_sj, "その他"_sj}));
  m.GetMakersOfGenre(list, "すべてのメーカー"_sj, 1, "");
  EXPECT_EQ(Lines(list),
            (std::vector<AnsiString>{"すべてのメーカー"_sj, "ヒサゴ"_sj, "エーワン"_sj, "その他"_sj}));
  // No paper was given genre 0 here, so only the heading passed in is left. In the next call the
  // heading is empty and adds no line.
  m.GetMakersOfGenre(list, "H", 0, "");
  EXPECT_EQ(Lines(list), std::vector<AnsiString>{"H"}) << "a genre without papers";
  m.GetGroupsOfGenre(list, "", -1, "");
  EXPECT_EQ(Lines(list), std::vector<AnsiString>{"CD"});
  // Field 1 is the purpose and field 2, used in the last test, the group.
  m.GetDistinctValues(list, "", 1, "その他"_sj);
  EXPECT_EQ(Lines(list), (std::vector<AnsiString>{"名刺"_sj, "その他"_sj})) << "the tail moves last";

  TStringList order, strings;
  order.SetText("c\r\na");
  strings.SetText("a\r\nb\r\nc\r\nd");
  // Strings named in order come first, in that order, and the others keep their sequence: a b c d
  // with the order c, a becomes c a b d.
  TPapersUI::OrderLike(order, strings);
  EXPECT_EQ(Lines(strings), (std::vector<AnsiString>{"c", "a", "b", "d"}));
}

TEST_F(PaperListModel, APlainDatabaseHasOnlyTheValuesOfItsPapers) {
  TPapers plain((root / "plain.ppr").string(), false);
  papertest::StorePaper(plain, "P1", "G1", true);
  papertest::StorePaper(plain, "P2", "G2", true);
  TPapersUI m(&plain);
  // No maker was stored for P1, so the model supplies its substitute name, which then also appears
  // in the maker list.
  EXPECT_EQ(m.Items(0).Maker, "その他"_sj);
  TStringList list;
  m.GetMakers(list, "", "");
  EXPECT_EQ(Lines(list), std::vector<AnsiString>{"その他"_sj});
  m.GetDistinctValues(list, "", 2, "");
  EXPECT_EQ(Lines(list), (std::vector<AnsiString>{"G1", "G2"}));
}

}  // namespace
