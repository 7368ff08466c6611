/*
 * Checks the text files that describe the content folders: the genre index with its sub-genres,
 * the list that ties picture IDs to file names, and the conversion of "Data\..." paths to the
 * names the content locator uses. Each test writes a small index with Put and queries the object
 * built from it. Lookups are tried in both directions where they exist, and with differences in
 * letter case, slashes and folder boundaries.
 */
#include "dialogs/content/catalogue.h"

#include "dialogs/content/content_fixture.h"

namespace {

using Catalogue = ContentTest;

TEST_F(Catalogue, BackgroundGenresSubGenresAndTheirNames) {
  // Of the five entries three count. SubGenre3 has no folder part and subgenre4 has a lower-case
  // key, so both are dropped, while SubGenre5 stays although its name is empty. The section name
  // "横,*" lists what the genre answers to.
  TBackGroundList list(Put(
      "BackGrnd/BackGrnd.dat",
      "[横,*]\nCaption=横向き\nSubGenre1=花,Data\\BackGrnd\\Hana,1\nSubGenre2=空,Data\\BackGrnd\\Sora\nSubGenre3=一つだけ\nsubgenre4=小文字,x\nSubGenre5=,Data\\BackGrnd\\Empty,0\n[縦]\nCaption=縦向き\nGenre=Data\\BackGrnd\\Tate\n"_sj));
  ASSERT_EQ(list.GenreCount(), 2);
  const TBackGroundInfo& yoko = list.Genres(0);
  EXPECT_EQ(yoko.Caption, "横向き"_sj);
  ASSERT_EQ(yoko.SubGenreCount(), 3);
  struct Want {
    AnsiString name;
    const char* folder;
    bool tile;
  };
  // The third part is the tile flag: "1" gives true, while "0" or no third part gives false.
  const Want want[] = {{"花"_sj, "Data\\BackGrnd\\Hana", true},
                       {"空"_sj, "Data\\BackGrnd\\Sora", false},
                       {"", "Data\\BackGrnd\\Empty", false}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(yoko.SubGenres(i).Name, want[i].name) << i;
    EXPECT_EQ(yoko.SubGenres(i).Folder, want[i].folder) << i;
    EXPECT_EQ(yoko.SubGenres(i).Tile, want[i].tile) << i;
  }
  EXPECT_EQ(list.Genres(1).Genre, "Data\\BackGrnd\\Tate");
  EXPECT_EQ(list.FindGenreByName("横"_sj), 0);
  EXPECT_EQ(list.FindGenreByName("縦"_sj), 1);
  EXPECT_EQ(list.FindGenreByName("丸"_sj), 0);  // nobody else carries it: the "*" genre

  // Without a "*" genre there is nothing to fall back on, and the search returns -1.
  TBackGroundList noStar(Put("BackGrnd/Other.dat", "[縦]\nGenre=a\n"_sj));
  EXPECT_EQ(noStar.FindGenreByName("横"_sj), -1);
}

// The genre argument works both ways: -1 searches all genres and receives the one found, while any
// other value limits the search to that genre. The sub argument receives the sub-genre, or -1 when
// the file lies in the genre's own folder.
TEST_F(Catalogue, AFileIsFoundInTheFolderOfItsGenreAtFolderBoundaries) {
  const std::string hana = Put("BackGrnd/Hana/0001.bmp");
  const std::string tate = Put("BackGrnd/Tate/0002.bmp");
  // "XHana" ends in "Hana", so comparing only the end of the path would wrongly accept it.
  Put("BackGrnd/XHana/0003.bmp");
  TBackGroundList list(Put("BackGrnd/BackGrnd.dat",
                           "[横]\nSubGenre1=花,Data\\backgrnd\\HANA,1\n[縦]\nGenre=Data\\BackGrnd\\Tate\n"_sj));
  // 7 is neither a valid index here nor the -1 for "no sub-genre", so the checks show that the
  // call really wrote the value.
  int genre = -1, sub = 7;
  EXPECT_TRUE(list.FindFile(hana, genre, sub));
  EXPECT_EQ(genre, 0);
  EXPECT_EQ(sub, 0);
  // The previous search left 0 here; without the reset only the first genre would be searched.
  genre = -1;
  EXPECT_TRUE(list.FindFile(tate, genre, sub));
  EXPECT_EQ(genre, 1);
  EXPECT_EQ(sub, -1);
  genre = 0;  // only that genre is searched
  EXPECT_FALSE(list.FindFile(tate, genre, sub));
  genre = -1;
  EXPECT_FALSE(list.FindFile((data / "BackGrnd/XHana/0003.bmp").string(), genre, sub));
  // The same folder names below a folder that is not a data folder.
  const std::filesystem::path elsewhere = root / "xData" / "BackGrnd" / "Hana";
  std::filesystem::create_directories(elsewhere);
  std::ofstream(elsewhere / "0001.bmp") << "x";
  EXPECT_FALSE(list.FindFile((elsewhere / "0001.bmp").string(), genre, sub));
  EXPECT_EQ(genre, -1);
}

TEST_F(Catalogue, PictureIDsFromKeysAndRuns) {
  // The run pairs names with IDs: BG with three digits from 001 to 003, and A with four digits
  // from 0010. So A0012 is the third ID and gives BG003, and A0013 is past the end. One section
  // name ends in a backslash and must not produce a double one.
  TImageIDList ids(Put("BackGrnd/BackGrnd.ids",
                       "[Data\\BackGrnd\\Hana]\nShortStyleDefine=BG%s,3,1,3,A%s,4,10\nrose=b0001\n["
                       "Data\\BackGrnd\\Sora\\]\nKumo=C0001\n"));
  EXPECT_EQ(ids.FindFileByID("A0010"), "Data\\BackGrnd\\Hana\\BG001");
  EXPECT_EQ(ids.FindFileByID("a0012"), "Data\\BackGrnd\\Hana\\BG003");
  // IDs are matched in any letter case, and the name comes back in capitals without an extension.
  EXPECT_EQ(ids.FindFileByID("B0001"), "Data\\BackGrnd\\Hana\\ROSE");
  EXPECT_EQ(ids.FindFileByID("c0001"), "Data\\BackGrnd\\Sora\\KUMO");
  EXPECT_EQ(ids.FindFileByID("A0013"), "");

  const std::string base = (root / "prog" / "Data" / "BackGrnd").string();
  struct Case {
    std::string file;
    const char* id;
  };
  // The way back from a full path ignores the extension, the letter case and the kind of slash.
  // BG002 is the second name of the run, so its ID is 10 + 1, A0011.
  const Case cases[] = {
      {base + "/Hana/bg002.bmp", "A0011"}, {base + "\\HANA\\Rose.jpg", "B0001"},
      {base + "/Sora/kumo", "C0001"},      {base + "/Hana/BG004.bmp", ""},  // missing from its section
      {base + "/Kaze/BG001.bmp", ""},                                       // no section for the folder
      {base + "/XHana/BG001.bmp", ""},  // a folder that only ends in the section's name
  };
  for (const Case& c : cases) EXPECT_EQ(ids.FindIDByFile(c.file), c.id) << c.file;
}

// Sections are read one at a time as a search needs them. Constructing the list and finding G1 in
// the first section must succeed; the error comes only when a search moves on to the bad section.
TEST_F(Catalogue, AMalformedRunRaisesWhenItsSectionIsFirstRead) {
  const char* bad[] = {
      "BG%s,3,1,3,A%s,4",              // six parts
      "BG%s,three,1,3,A%s,4,10",       // not a number
      "BG%d%s,3,1,3,A%s,4,10",         // another "%" beside the "%sBG%s%s,3,1,3,A%s,4,10",         // two
      "BG,3,1,3,A%s,4,10",             // none
      "BG%s,3,1,2000000000,A%s,4,10",  // a run no collection has
      "BG%s,999999999,1,3,A%s,4,10",   // a width no name has
  };
  for (const char* value : bad) {
    TImageIDList ids(Put("Bad.ids", std::string("[Good]\nx=G1\n[Bad]\nShortStyleDefine=") + value + "\n"));
    EXPECT_EQ(ids.FindFileByID("G1"), "Good\\X") << value;  // the bad section is not reached
    EXPECT_THROW(ids.FindFileByID("none"), EImageIDList) << value;
  }
}

TEST_F(Catalogue, ContentPathsReachTheLocatorInItsOwnForm) {
  EXPECT_EQ(ContentLocatorName("Data\\Illust\\OnePoint\\*.*"), "Illust/OnePoint/*.*");
  EXPECT_EQ(ContentLocatorName("\\DATA\\BackGrnd"), "BackGrnd");
  // Only a whole leading folder named "Data" is removed, so "Database" stays as it is.
  EXPECT_EQ(ContentLocatorName("Database\\x"), "Database/x");
  EXPECT_EQ(ContentLocatorName("Data\\\x83\x5C\\a"), "\x83\x5C/a");  // "ソ" ends in the byte of "\"
  const std::string file = Put("Illust/OnePoint/a.png");
  // The folder is found in any letter case, but the file comes back with the spelling it has on
  // disk.
  EXPECT_EQ(LocateContentFolderFile("Data\\ILLUST\\onepoint"), file);
  EXPECT_EQ(LocateContentFolderFile("Data\\Illust\\OnePoint\\"), file);
  EXPECT_TRUE(ContentFolderHoldsFile("Data\\Illust\\OnePoint", file));
  EXPECT_TRUE(ContentFolderHoldsFile("Data\\Illust\\OnePoint", (data / "Illust/OnePoint/A.PNG").string()));
  EXPECT_FALSE(ContentFolderHoldsFile("Data\\Illust\\Panel", file));
}

}  // namespace
