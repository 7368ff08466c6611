/*
 * Tests the records a paper database keeps beside its papers: company and purpose texts, image
 * lists per label position, and card records that name the paper of a side. Where the stored form
 * matters, one TPapersV2 writes in an inner scope and a later one reads, so the values compared
 * come from the file and not from a cache. AddStandardExtraInfos has to run before a store is
 * looked up by its name. Two tests also write into the file beneath the database, to plant a
 * duplicate and a damaged list. Others cover mirroring, the choice of a side's paper and the
 * collected company and purpose lists.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "paper/papers.h"
#include "support/paper_test_util.h"

using namespace papertest;

namespace {

// File is only a path here; a test that needs the database opens it there itself, so it can also
// close it and open it again.
struct ExtraInfoTest : ::testing::Test {
  void SetUp() override {
    Register();
    File = TempDir() + "papers.ppr";
  }
  std::string File;
};

// A record with neither company nor purpose counts as empty although it has a paper name, and
// storing such a record removes the one the paper had.
std::unique_ptr<TExPaperInfo> Ex(const AnsiString& paper, const AnsiString& company,
                                 const AnsiString& purpose = "") {
  auto ex = std::make_unique<TExPaperInfo>();
  ex->SetPaperName(paper);
  ex->SetCompany(company);
  ex->SetPurpose(purpose);
  return ex;
}

// An image list of n objects, each a few marker bytes.
TPaperImageList Images(int32_t n, char mark = 'x') {
  // The object count comes first as four bytes, then three marker bytes for each object. On a
  // little-endian machine Images(2, 'c') is 02 00 00 00 and cccccc, ten bytes in all.
  AnsiString data(4, '\0');
  std::memcpy(data.data(), &n, 4);
  data += AnsiString(static_cast<size_t>(n) * 3, mark);
  return TPaperImageList(data);
}

// Gives "none" both when no record is found and when the record is of another class, since the
// cast yields null in either case.
AnsiString CompanyOf(TExtraInfoBase& store, const AnsiString& paper) {
  auto info = store.FindInfo(paper);
  auto* ex = dynamic_cast<TExPaperInfo*>(info.get());
  return ex ? ex->Company() : AnsiString("none");
}

TEST_F(ExtraInfoTest, StoringReplacesAndAnEmptyRecordRemoves) {
  TPapersV2 db(File, false);
  db.AddStandardExtraInfos();
  auto* store = dynamic_cast<TExInfoBase*>(db.FindExtraInfo("ExtraInfos"));
  ASSERT_TRUE(store);
  store->StoreInfo(Ex("a", "one").get());
  store->StoreInfo(Ex("b", "two").get());
  store->StoreInfo(Ex("a", "three").get());
  // Each stored record takes the next number: a gets 1, b gets 2, and the second a gets 3 while
  // number 1 is dropped. A replaced record thus moves behind the others.
  EXPECT_EQ(store->StreamNames(), (std::vector<AnsiString>{"$00000002", "$00000003"}));
  EXPECT_EQ(CompanyOf(*store, "a"), "three");
  store->StoreInfo(Ex("b", "").get());
  EXPECT_EQ(store->StreamNames(), (std::vector<AnsiString>{"$00000003"}));
  EXPECT_FALSE(db.GetExtraPaperInfo("ExtraInfos", "b"));
  EXPECT_EQ(store->GetCount(), 1);
  auto first = store->GetInfo(0);
  EXPECT_EQ(first->PaperName(), "a");
  // Only a is left after b was removed, so index 1 is past the end and raises instead of giving
  // null.
  EXPECT_THROW(store->GetInfo(1), EListError);
}

TEST_F(ExtraInfoTest, SearchContinuesWhereTheCacheEndsAndDuplicatesRaise) {
  {
    TPapersV2 db(File, false);
    db.AddStandardExtraInfos();
    for (const char* n : {"c", "a", "d", "b"})
      db.StoreExtraPaperInfo("ExtraInfos", Ex(n, AnsiString("of ") + n).get());
  }
  {
    // A new database has no record cached yet, so the order of the lookups below decides how far
    // the store has read at each step.
    TPapersV2 db(File, false);
    db.AddStandardExtraInfos();
    TExtraInfoBase& store = *db.FindExtraInfo("ExtraInfos");
    EXPECT_EQ(CompanyOf(store, "d"), "of d");  // reads c, a, d
    EXPECT_EQ(CompanyOf(store, "a"), "of a");  // from the cache
    EXPECT_EQ(CompanyOf(store, "b"), "of b");  // continues past d
    EXPECT_EQ(CompanyOf(store, "zz"), "none");
    // The replacement has to reach the cache as well, or the next lookup would still answer "of
    // a". The count stays 4 because the old record goes.
    store.StoreInfo(Ex("a", "again").get());
    EXPECT_EQ(CompanyOf(store, "a"), "again");
    EXPECT_EQ(store.GetCount(), 4);
  }
  {
    // Writing the stream directly goes round StoreInfo, which would have replaced the first c. Now
    // two streams carry the same paper name.
    TFileStorage raw(File, fmOpenReadWrite);
    TDocStream s(&raw, fmCreate, "ExtraInfos\\$00000010");
    WriteExtraPaperInfo(s, *Ex("c", "twin"));
  }
  TPapersV2 db(File, true);
  db.AddStandardExtraInfos();
  TExtraInfoBase& store = *db.FindExtraInfo("ExtraInfos");
  try {
    // A name that does not exist makes the search read on to the last record, so it must meet the
    // second c. The message names the duplicated paper, not the one asked for.
    store.FindInfo("not there");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "用紙情報更新エラー(c)"_sj);
  }
}

TEST_F(ExtraInfoTest, PaperImagesKeepTheirListsPerPosition) {
  TImagePaperInfo info;
  EXPECT_TRUE(info.SeparatelyDesign());
  EXPECT_TRUE(info.IsEmpty());
  info.SetPaperName("cards");
  info.SetLabelCount(10);
  // Setting position 2 first stretches the list to three entries; position 1 is never set and
  // stays an empty list, while position 3 lies beyond the end and gives null.
  info.SetImageData(2, Images(2, 'c'));
  info.SetImageData(0, Images(1, 'a'));
  EXPECT_EQ(info.ImageListCount(), 3);
  EXPECT_EQ(info.GetImageData(1)->ObjectCount(), 0);
  EXPECT_FALSE(info.IsEmpty());
  EXPECT_EQ(info.GetImageData(3), nullptr);
  info.SetSeparatelyDesign(false);
  // Without separate designs each position answers with list 0, even position 7, which has no
  // entry. The other lists are kept, as the stored record below still has three.
  for (int i : {0, 1, 2, 7}) EXPECT_EQ(info.GetImageData(i)->Data(), Images(1, 'a').Data()) << i;
  info.SetSeparatelyDesign(true);

  {
    TPapersV2 db(File, false);
    db.AddStandardExtraInfos();
    db.StoreExtraPaperInfo("PaperImages", &info);
    TImagePaperInfo other;
    other.SetPaperName("other");
    other.SetImageData(0, Images(1));
    db.StoreExtraPaperInfo("PaperImages", &other);
    db.StoreExtraPaperInfo("PaperImages", &info);  // replaced, under a new number
    auto* store = dynamic_cast<TImageInfoBase*>(db.FindExtraInfo("PaperImages"));
    EXPECT_EQ(store->StorageNames(), (std::vector<AnsiString>{"$00000002", "$00000003"}));
  }
  {
    TFileStorage raw(File, fmOpenRead);
    TDocStorage sub(&raw, false, "PaperImages\\$00000003");
    TStringList names;
    sub.GetStreamNames(names);
    names.Sort();
    // There is one stream per position, counted from 1, so positions 0 to 2 become $00000001 to
    // $00000003. The empty list in the middle is written too, which keeps the later positions in
    // place.
    EXPECT_EQ(names.CommaText(), "$00000001,$00000002,$00000003,ImageInfo");
  }
  TPapersV2 db(File, true);
  db.AddStandardExtraInfos();
  auto back = db.GetExtraPaperInfo("PaperImages", "cards");
  auto* images = dynamic_cast<TImagePaperInfo*>(back.get());
  ASSERT_TRUE(images);
  EXPECT_EQ(images->LabelCount(), 10);
  EXPECT_TRUE(images->SameAs(&info));
  EXPECT_TRUE(info.SameAs(images));
  images->SetImageData(1, Images(1, 'b'));
  EXPECT_FALSE(info.SameAs(images));
  TImagePaperInfo fewer;
  fewer.Assign(&info);
  EXPECT_TRUE(fewer.SameAs(&info));
  TExPaperInfo ex;
  ex.SetPaperName("cards");
  EXPECT_FALSE(info.SameAs(&ex));
  EXPECT_FALSE(info.SameAs(nullptr));

  info.Clear();
  // A cleared record differs from a new one here: the constructor turns separate designs on, Clear
  // turns them off.
  EXPECT_FALSE(info.SeparatelyDesign());
  EXPECT_EQ(info.LabelCount(), 0);
  EXPECT_EQ(info.ImageListCount(), 0);
}

TEST_F(ExtraInfoTest, BadImageListsAreRefused) {
  // The three cases are a count cut short at two bytes, a count of -1, and a count of five objects
  // with only two bytes behind it.
  for (AnsiString bad :
       {AnsiString("\x01\x00", 2), AnsiString("\xff\xff\xff\xff", 4), AnsiString("\x05\0\0\0ab", 6)})
    EXPECT_THROW(TPaperImageList{bad}, EReadError);
  {
    TPapersV2 db(File, false);
    db.AddStandardExtraInfos();
    TImagePaperInfo info;
    info.SetPaperName("p");
    info.SetImageData(0, Images(1));
    db.StoreExtraPaperInfo("PaperImages", &info);
  }
  {
    TFileStorage raw(File, fmOpenReadWrite);
    // Replaces the stored list of position 0 by a count of 127 with no objects after it; reading
    // the record must raise and not return a partial one.
    TDocStream s(&raw, fmCreate, "PaperImages\\$00000001\\$00000001");
    s.WriteBuffer("\x7f\0\0\0", 4);
  }
  TPapersV2 db(File, true);
  db.AddStandardExtraInfos();
  EXPECT_THROW(db.GetExtraPaperInfo("PaperImages", "p"), EReadError);
}

TEST_F(ExtraInfoTest, CardRecordsAndEmptiness) {
  TExVardelInfo card;
  EXPECT_TRUE(card.IsEmpty());
  for (auto set : std::vector<std::function<void(TExVardelInfo&)>>{
           [](TExVardelInfo& c) { c.SetFrontPaper("f"); }, [](TExVardelInfo& c) { c.SetBackPaper("b"); },
           [](TExVardelInfo& c) { c.SetPaperMemo("m"); }, [](TExVardelInfo& c) { c.SetFullPaint(true); },
           [](TExVardelInfo& c) { c.SetRollPaper(true); }}) {
    // A fresh record for each setter shows that the one value alone makes it non-empty, and that
    // Clear and Clone both cover it.
    TExVardelInfo c;
    set(c);
    EXPECT_FALSE(c.IsEmpty());
    auto copy = c.Clone();
    EXPECT_TRUE(copy->SameAs(&c));
    c.Clear();
    EXPECT_TRUE(c.IsEmpty());
  }
  TExPaperInfo ex;
  ex.SetRoundSize(5);
  EXPECT_FALSE(ex.IsEmpty());
  ex.SetCompany("c");
  ex.SetPurpose("p");
  ex.Clear();
  EXPECT_TRUE(ex.IsEmpty());
  card.SetPaperName("p");
  // The property is left out of the stream while it is false.
  EXPECT_FALSE(HasProp(Bytes(card), "FullPaint"));
  card.SetFullPaint(true);
  EXPECT_TRUE(HasProp(Bytes(card), "FullPaint"));
}

TEST_F(ExtraInfoTest, MirroringTwiceRestoresTheLayout) {
  for (bool landscape : {false, true}) {
    auto m = Grid();
    m->SetFaceMargin(4);
    m->SetLandscape(landscape);
    TRect before;
    m->GetFaceBleedRect(0, before);
    MirrorPaper(m.get());
    TRect mirrored, last;
    m->GetFaceBleedRect(0, mirrored);
    // Mirroring follows the horizontal axis of the sheet as it is turned. Portrait: LeftOffset
    // becomes 400 - 30 - 210 = 160 and face 1 ends the row. Landscape: that axis is the portrait
    // height, TopOffset becomes 300 - 20 - 160 = 120, and the face at the far edge is the last of
    // all, face 5.
    m->GetFaceBleedRect(landscape ? m->GetFaceCount() - 1 : m->FaceCountX() - 1, last);
    // The last face of the row now sits where the first one was, seen from the other edge.
    EXPECT_EQ(m->Width() - last.Right, before.Left) << landscape;
    MirrorPaper(m.get());
    EXPECT_EQ(m->LeftOffset(), 30);
    EXPECT_EQ(m->TopOffset(), 20);

    TFreePaperInfo f;
    f.SetWidth(400);
    f.SetHeight(300);
    f.SetLandscape(landscape);
    AddFace(f, 10, 20, 100, 50);
    MirrorPaper(&f);
    // The item keeps portrait coordinates, so a landscape sheet changes top and bottom, here to
    // 230 and 280, and a portrait one left and right, to 290 and 390.
    TRect r = f.Faces().GetItem(0)->Rect();
    EXPECT_EQ(r,
              landscape ? (TRect{10, 300 - 20 - 50, 110, 300 - 20}) : (TRect{400 - 10 - 100, 20, 400 - 10, 70}));
    MirrorPaper(&f);
    EXPECT_EQ(f.Faces().GetItem(0)->Rect(), (TRect{10, 20, 110, 70}));
  }
  auto empty = Grid();
  // With no faces there is no block to mirror, so the offsets stay; a null paper is accepted too.
  empty->SetFaceCountX(0);
  MirrorPaper(empty.get());
  EXPECT_EQ(empty->LeftOffset(), 30);
  MirrorPaper(nullptr);
}

TEST_F(ExtraInfoTest, SidePaperComesFromTheCardRecordOrThePaperItself) {
  TPapersV2 db(File, false);
  db.AddStandardExtraInfos();
  // GetSidePaper takes no database argument and finds it through this setting. It points to a
  // local object, so it is reset at the end of the test.
  vn::paper::SetPaperDatabase(&db);
  StoreGrid(db, "front");
  StoreGrid(db, "back");
  db.StoreExtraPaperInfo("ExtraInfos", Ex("back", "maker").get());
  auto source = Grid("front");
  source->SetLandscape(true);

  std::unique_ptr<TPaperInfo> paper;
  std::unique_ptr<TExPaperInfo> ex;
  std::unique_ptr<TImagePaperInfo> images;
  std::unique_ptr<TExVardelInfo> card;
  // The last argument picks the side: true for the back, false for the front. With no card record
  // the back is the paper itself, mirrored.
  GetSidePaper(paper, ex, images, card, source.get(), true);
  ASSERT_TRUE(paper);
  EXPECT_EQ(paper->PaperName(), "front");
  EXPECT_TRUE(paper->Landscape());
  auto expected = Grid("front");
  expected->SetLandscape(true);
  MirrorPaper(expected.get());
  EXPECT_EQ(dynamic_cast<TMatrixPaperInfo*>(paper.get())->TopOffset(), expected->TopOffset());
  EXPECT_FALSE(ex);

  TExVardelInfo link;
  link.SetPaperName("front");
  link.SetBackPaper("back");
  db.StoreExtraPaperInfo("ExtraVardelInfo", &link);
  // The extra records are looked up under the name of the chosen paper: "back" has a company but
  // no card record, so ex is filled and card is empty.
  GetSidePaper(paper, ex, images, card, source.get(), true);
  EXPECT_EQ(paper->PaperName(), "back");
  ASSERT_TRUE(ex);
  EXPECT_EQ(ex->Company(), "maker");
  EXPECT_FALSE(card);
  GetSidePaper(paper, ex, images, card, source.get(), false);  // no front paper named: itself
  EXPECT_EQ(paper->PaperName(), "front");

  link.SetFrontPaper("gone");
  db.StoreExtraPaperInfo("ExtraVardelInfo", &link);
  TPaperInfo* kept = paper.get();
  GetSidePaper(paper, ex, images, card, source.get(), false);
  EXPECT_EQ(paper.get(), kept);  // unchanged when the database lacks the paper
  vn::paper::SetPaperDatabase(nullptr);
}

TEST_F(ExtraInfoTest, CompaniesAndPurposesOfThePapers) {
  TPapersV2 db(File, false);
  db.AddStandardExtraInfos();
  db.GetCompanyList().Add("listed");
  for (const char* n : {"a", "b", "c", "d"}) StoreGrid(db, n);
  db.StoreExtraPaperInfo("ExtraInfos", Ex("a", "maker", "cards").get());
  db.StoreExtraPaperInfo("ExtraInfos", Ex("b", "listed", "CD").get());
  db.StoreExtraPaperInfo("ExtraInfos", Ex("d", "maker", "cards").get());
  TStringList companies, purposes;
  GetCompaniesAndPurposes(db, companies, purposes);
  // Each text appears once: "listed" is in the company list and in b's record, "maker" and "cards"
  // are in the records of a and d. Paper c has no record at all.
  EXPECT_EQ(companies.CommaText(), "listed,maker,"_sj + "その他"_sj);
  EXPECT_EQ(purposes.CommaText(), "cards,CD");
}

}  // namespace
