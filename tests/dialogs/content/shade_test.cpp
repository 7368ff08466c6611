/*
 * Feeds TShadeList small index files and checks how it reads them and looks files up. Each section
 * becomes a genre with a folder, and its accepted keys become entries of up to three picture
 * names. Put writes the index and picture files and returns the path that the list or the lookup
 * takes.
 */
#include "dialogs/content/shade.h"

#include "dialogs/content/content_fixture.h"

namespace {

using ShadeList = ContentTest;

TEST_F(ShadeList, EntriesAreTheFileKeysWithTheirThreeNames) {
  TShadeList list(Put(
      "Illust/IlstFram.dat",
      "[丸]\nFolder=Data\\Illust\\Frame\\Round\\\nFile1=t1.bmp,p1.bmp,b1.bmp\nFiles2=t2.bmp,,b2.bmp\nfile3=lower.bmp\nFile4=\nFile5=t5.bmp\nFile6=t6.bmp,p6.bmp,b6.bmp,extra.bmp\nOther=x\n[四角]\nFolder=Data\\Illust\\Frame\\Square\nFile1=s.bmp,s1.bmp\n"_sj));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Sections()[1], "四角"_sj);
  const TShadeInfo& round = list.Items(0);
  EXPECT_EQ(round.Folder(), "Data\\Illust\\Frame\\Round\\");
  ASSERT_EQ(round.Count(), 4);  // "file3" is not an entry, nor the empty "File4"
  struct Want {
    const char *thumb, *plain, *blur;
  };
  const Want want[] = {{"t1.bmp", "p1.bmp", "b1.bmp"},
                       {"t2.bmp", "", "b2.bmp"},
                       {"t5.bmp", "", ""},
                       {"t6.bmp", "p6.bmp", "b6.bmp"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(round.Items(i).ThumbName, want[i].thumb) << i;
    EXPECT_EQ(round.Items(i).PlainName, want[i].plain) << i;
    EXPECT_EQ(round.Items(i).BlurName, want[i].blur) << i;
  }
  // Folder, separator and letter case do not matter, and a second or third name matches too.
  // P6.bmp belongs to File6, which is entry 3 because file3 and File4 were skipped.
  EXPECT_EQ(round.IndexOfFile("/x/Data/Illust/Frame/Round/B2.BMP"), 1);
  EXPECT_EQ(round.IndexOfFile("C:\\Data\\P6.bmp"), 3);
  EXPECT_EQ(round.IndexOfFile("none.bmp"), -1);
}

TEST_F(ShadeList, TheGenreHoldingAFileIsFoundThroughItsLocatedFolder) {
  Put("Illust/Frame/Round/t1.bmp");
  const std::string square = Put("Illust/Frame/Square/s1.bmp");
  TShadeList list(Put("Illust/IlstFram.dat",
                      "[a]\nFolder=Data\\Illust\\Frame\\Round\\\nFile1=t1.bmp\n[b]\nFolder="
                      "Data\\illust\\frame\\square\nFile1=s.bmp,s1.bmp\n[c]\nFolder=Data\\None\\\n"));
  int index = -1;
  EXPECT_TRUE(list.FindGenre(square, index));
  EXPECT_EQ(index, 1);
  // The index is also an input: the search succeeds from -1, but 0 or 9 gives false for the same
  // file.
  index = 0;
  EXPECT_FALSE(list.FindGenre(square, index));
  index = 9;
  EXPECT_FALSE(list.FindGenre(square, index));
  index = -1;
  EXPECT_FALSE(list.FindGenre((data / "Illust/Frame/Square/missing.bmp").string(), index));
  EXPECT_EQ(index, -1);
}

}  // namespace
