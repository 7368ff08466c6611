// The print site: the table of what each page and position prints, and
// whole jobs to PDF read back with pdftoppm and pdftotext.
#include <gtest/gtest.h>

#include <cstdio>

#include "label/label_positions.h"
#include "layout/profiles/profile_db.h"
#include "printing/print_fixture.h"
#include "printing/print_merge.h"
#include "platform/rtl/str_utils.h"

namespace {

using namespace vn::test;

// A database of n records, "Name01" ... in field 1; the records in marked
// get the merge mark.
std::unique_ptr<TProfileDB2> NamedProfiles(const std::filesystem::path& dir, int n,
                                           const std::vector<int>& marked = {}) {
  auto db = std::make_unique<TProfileDB2>();
  db->SetFileName((dir / "profiles.db").string());
  db->Open();
  // The guard spans the whole loop of writes. On return only the pointer moves out; the database
  // object the guard was made from stays where it is and outlives the guard.
  TProfileDBUpdate update(*db);
  for (int i = 0; i < n; ++i) {
    TProfileInfo2 r;
    // Values 0 to 55 are added empty first, so the two fields set below already have their places.
    for (int f = 0; f < 56; ++f) r.GetValues().Add("");
    char name[16];
    // Names count from 1 and records from 0: record 0 is "Name01", and a mark on index 3 falls on
    // "Name04".
    std::snprintf(name, sizeof name, "Name%02d", i + 1);
    r.SetValue(1, name);
    if (std::find(marked.begin(), marked.end(), i) != marked.end()) r.SetValue(0, "*");
    db->Write(i, r);
  }
  return db;
}

// The range counts profiles from 1 and includes both ends, while the table holds indexes from 0:
// MergeSpec(1, 3, 2, 2) yields profiles 0, 1 and 2 on two labels each.
TPrintSpec MergeSpec(int start, int end, int perLabel, int pages) {
  TPrintSpec s;
  s.AllLabels = true;
  s.LabelsPerProfile = perLabel;
  s.SheetsPerProfile = 1;
  s.ProfileStart = start;
  s.ProfileEnd = end;
  s.PageCount = pages;
  return s;
}

// The profile of each entry, page by page: -1 printed without a profile,
// -2 not printed.
std::vector<int> Table(TPrintSite& site, int pages, int faces) {
  // The entry of page p and position j ends up at p * faces + j, so with four faces the second
  // page starts at element 4. The profile of an entry that does not print is masked by -2 and not
  // compared.
  std::vector<int> t;
  for (int p = 0; p < pages; ++p)
    for (int j = 0; j < faces; ++j) t.push_back(site.Entry(p, j).Print ? site.Entry(p, j).Profile : -2);
  return t;
}

TEST(PrintTable, MergesByLabelBySheetAndFixed) {
  auto doc = CardDocument(false);
  auto two = CardPaper();
  two->SetFaceCountY(2);  // four positions
  doc->SetPaperInfo(two.get());
  struct Case {
    const char* name;
    TPrintSpec spec;
    std::vector<int> want;
  };
  // Profiles 2 and 3 are indexes 1 and 2. Each fills two whole sheets of four positions, so index
  // 1 takes elements 0 to 7 and index 2 elements 8 to 15.
  TPrintSpec perSheet = MergeSpec(2, 3, 1, 4);
  perSheet.ProfilePerSheet = true;
  perSheet.SheetsPerProfile = 2;
  // With a fixed profile the range is not consulted: position 1 prints on both pages with -1, no
  // profile.
  TPrintSpec fixed = MergeSpec(1, 1, 1, 2);
  fixed.FixedProfile = true;
  fixed.AllLabels = false;
  fixed.SetLabelPrinted(1, true);
  // Only printed positions use up a profile: 0 and 3 of the first page take indexes 0 and 1,
  // position 0 of the second takes 2, and its position 3 stays blank because the three profiles
  // are spent.
  TPrintSpec counted = MergeSpec(1, 3, 1, 2);
  counted.AllLabels = false;
  counted.CountPrintedLabelsOnly = true;
  counted.SetLabelPrinted(0, true);
  counted.SetLabelPrinted(3, true);
  // Same flags, but the unprinted positions 1 and 2 use up a profile too, so position 3 holds 3
  // where the counted case has 1.
  TPrintSpec uncounted = counted;
  uncounted.CountPrintedLabelsOnly = false;
  TPrintSpec zero = MergeSpec(1, 2, 0, 1);  // a count of 0 counts as 1
  const Case cases[] = {
      {"three profiles, two labels each", MergeSpec(1, 3, 2, 2), {0, 0, 1, 1, 2, 2, -2, -2}},
      {"two sheets per profile", perSheet, {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}},
      {"fixed profile, one position", fixed, {-2, -1, -2, -2, -2, -1, -2, -2}},
      {"selected positions count", counted, {0, -2, -2, 1, 2, -2, -2, -2}},
      {"every position counts", uncounted, {0, -2, -2, 3, -2, -2, -2, -2}},
      {"labels per profile 0", zero, {0, 1, -2, -2}},
  };
  for (const Case& c : cases) {
    // The site takes a pointer to a spec it may change and the cases are const, so each gets a
    // copy that lives as long as its site.
    TPrintSpec spec = c.spec;
    TPrintSite site(doc.get(), &spec, nullptr);
    EXPECT_EQ(Table(site, spec.PageCount, 4), c.want) << c.name;
  }
}

TEST(PrintTable, TheBackSideTakesTheProfileOfTheFrontLabelItBacks) {
  auto doc = CardDocument(false);
  doc->SetCurrentSheetNo(1);
  doc->SetPaperInfo(CardPaper().get());
  doc->SetSeparatelyDesign(false);
  TDOList list;
  list.Add(NewMarker());
  doc->WriteLabelObjects(0, list);
  list.FreeObjects();
  TPrintSpec spec = MergeSpec(1, 10, 1, 1);
  TPrintSite site(doc.get(), &spec, nullptr);
  // Asks from the front: whatever back position lies behind front label j must carry profile j, so
  // both sides of a cut card belong to one record.
  for (int j = 0; j < 10; ++j) {
    const int behind = OtherSideLabelIndex(j, doc->GetPaperInfo(), *doc);
    EXPECT_EQ(site.Entry(0, behind).Profile, j) << j;
  }
  // Guards the loop above: if the back index equalled the front index, the loop would pass without
  // any mirroring.
  EXPECT_NE(OtherSideLabelIndex(0, doc->GetPaperInfo(), *doc), 0);
}

TEST(PrintTable, EmptyPositionsPrintNothingButKeepTheirFrames) {
  TLabelData doc;
  doc.SetPaperInfo(CardPaper().get());
  TPrintSpec spec = MergeSpec(1, 1, 1, 1);
  spec.FixedProfile = true;
  TPrintSite site(&doc, &spec, nullptr);
  // No objects were written to the label, so the table drops the position although the spec
  // selects it. The spec is left as it was, and its flag below still answers true.
  EXPECT_FALSE(site.Entry(0, 0).Print);
  EXPECT_FALSE(site.AddLabelObjects(0, 0));
  EXPECT_TRUE(spec.IsLabelPrinted(0));
  // Outside the table: nothing.
  EXPECT_FALSE(site.Entry(5, 0).Print);
  // Positions run from 0 to 9 on the ten cards, so 10 is the first one outside.
  EXPECT_FALSE(site.Entry(0, 10).Print);
}

TEST(PrintTable, LabelFlagsGrowAndReadFalseBeyondTheirEnd) {
  TPrintSpec s;
  // This relies on AllLabels being off in a new spec; with it on, positions without a flag count
  // as printed, as the test above shows.
  EXPECT_FALSE(s.IsLabelPrinted(3));
  s.SetLabelPrinted(3, true);
  EXPECT_EQ(s.LabelFlags.size(), 4u);
  EXPECT_TRUE(s.IsLabelPrinted(3));
  EXPECT_FALSE(s.IsLabelPrinted(4));
  EXPECT_FALSE(s.IsLabelPrinted(-1));
}

// The parameter is the "Banding" setting. It is written before the job and names the test folder
// too, so the two runs do not share files.
class MergedSheet : public ::testing::TestWithParam<int> {};

// Ten cards on A4 merged with 25 records: three pages, every printed label
// with its marker where its face lies, and the last page half full.
TEST_P(MergedSheet, TwentyFiveRecordsOnTenCardsMakeThreePages) {
  const int banding = GetParam();
  ScopedAppFrame frame;
  WriteSettingInteger("Banding", banding);
  const auto dir = TestFolder("vn-merged-" + std::to_string(banding));
  const std::string out = (dir / "cards.pdf").string();
  auto doc = CardDocument();
  auto db = NamedProfiles(dir, 25);
  // Declared before the site, whose fill handler refers to it, and so destroyed after it.
  // Build(false) lists the records whether marked or not.
  TMergeProfileList merge(*db);
  merge.Build(false);
  TPrintSpec spec = MergeSpec(1, 25, 1, 3);
  {
    // The block ends the site first and the print scope second; the PDF is read only after both
    // are gone.
    PdfPrintScope scope(out);
    TPrintSite site(doc.get(), &spec, nullptr);
    site.SetOnFillProfile([&](TDOList& l, int i) { merge.FillObjects(l, i); });
    site.Print();
  }
  ASSERT_EQ(PdfPageCount(out), 3);
  for (int page = 1; page <= 3; ++page) {
    const QImage image = RenderPdfPage(out, page, 254);
    // A4 is 210 mm wide, so at 254 dpi one pixel is 0.1 mm. Pixel positions can therefore be
    // compared directly with the card and marker coordinates.
    ASSERT_EQ(image.width(), 2100);
    for (int j = 0; j < 10; ++j) {
      // Pages count from 1, positions from 0: page 3, position 4 is record 24, the last one, and
      // position 5 gives 25 and must be blank.
      const int record = (page - 1) * 10 + j;
      const QRect box = MarkerBox(image, j);
      if (record >= 25) {
        EXPECT_TRUE(box.isEmpty()) << "page " << page << " position " << j;
        continue;
      }
      const TPoint c = CardCorner(j);
      EXPECT_NEAR(box.left(), c.X + kMarker.Left, 2) << page << "/" << j;
      EXPECT_NEAR(box.top(), c.Y + kMarker.Top, 2) << page << "/" << j;
      // QRect's right() and bottom() name the last pixel inside, while the marker's Right and
      // Bottom lie one past it, hence the + 1.
      EXPECT_NEAR(box.right() + 1, c.X + kMarker.Right, 2) << page << "/" << j;
      EXPECT_NEAR(box.bottom() + 1, c.Y + kMarker.Bottom, 2) << page << "/" << j;
      if (banding == 0) {
        char name[16];
        std::snprintf(name, sizeof name, "Name%02d", record + 1);
        EXPECT_EQ(Trim(PdfTextIn(out, page, {c.X, c.Y, c.X + kCardW, c.Y + kCardH})), name) << page << "/" << j;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Banding, MergedSheet, ::testing::Values(1, 0));

TEST(PrintSite, TheOffsetMovesEveryLabel) {
  ScopedAppFrame frame;
  WriteSettingInteger("Banding", 1);
  const auto dir = TestFolder("vn-offset");
  const std::string out = (dir / "offset.pdf").string();
  auto doc = CardDocument(false);
  TPrintSpec spec;
  spec.AllLabels = true;
  spec.FixedProfile = true;
  spec.PageCount = 1;
  spec.Offset = {50, -30};
  {
    PdfPrintScope scope(out);
    TPrintSite site(doc.get(), &spec, nullptr);
    site.Print();
  }
  const QImage image = RenderPdfPage(out, 1, 254);
  for (int j : {0, 5, 9}) {
    const TPoint c = CardCorner(j);
    // The box is in page coordinates, not relative to the offset, so the expected values add it
    // again: 5 mm to the right and 3 mm up.
    const QRect box = MarkerBox(image, j, spec.Offset);
    EXPECT_NEAR(box.left(), c.X + kMarker.Left + 50, 2) << j;
    EXPECT_NEAR(box.top(), c.Y + kMarker.Top - 30, 2) << j;
  }
}

// Dark pixels within a small square around a point of the page (0.1 mm).
bool DarkNear(const QImage& page, int x, int y, int r = 2) {
  // The square has 2 * r + 1 pixels a side, 5 by default. The point must lie at least r inside the
  // page, since QImage::copy fills what is outside the image with zero pixels, not with paper.
  return !DarkBox(page.copy(x - r, y - r, 2 * r + 1, 2 * r + 1)).isEmpty();
}

TEST(PrintSite, FramesAndCornerMarksLieWhereTheFacesAre) {
  ScopedAppFrame frame;
  WriteSettingInteger("Banding", 1);
  const auto dir = TestFolder("vn-frames");
  const std::string out = (dir / "frames.pdf").string();
  auto doc = CardDocument(false);
  TPrintSpec spec;
  spec.AllLabels = false;
  spec.FixedProfile = true;
  spec.PageCount = 2;
  spec.SetLabelPrinted(0, true);
  spec.SetLabelPrinted(3, true);
  spec.PrintFrame = true;
  {
    PdfPrintScope scope(out);
    TPrintSite site(doc.get(), &spec, nullptr);
    site.Print();
  }
  QImage page = RenderPdfPage(out, 1, 254);
  // Frames of the two chosen faces: their edges, half way along.
  for (int j : {0, 3}) {
    const TPoint c = CardCorner(j);
    EXPECT_TRUE(DarkNear(page, c.X, c.Y + kCardH / 2)) << j;
    EXPECT_TRUE(DarkNear(page, c.X + kCardW / 2, c.Y + kCardH)) << j;
  }
  EXPECT_FALSE(DarkNear(page, CardCorner(4).X, CardCorner(4).Y + kCardH / 2));

  // Corner marks: only on the outer edges of the grid, 0.2 mm beyond the face.
  spec.PrintFrame = false;
  // The same spec serves a second job. The first site is gone by now, and the new one is built
  // from the changed values and writes to the same path, so the page must be rendered again.
  spec.CutLine = 2;
  spec.AllLabels = true;
  spec.PageCount = 1;
  {
    PdfPrintScope scope(out);
    TPrintSite site(doc.get(), &spec, nullptr);
    site.Print();
  }
  page = RenderPdfPage(out, 1, 254);
  // A mark starts 2 units beyond the face and is 20 long, covering 2 to 22. The probes at 12 hit
  // its middle, and the one at 30 lies past its end.
  const TPoint first = CardCorner(0), last = CardCorner(9);
  // Above the first row, left of the first column, right of the last, below the last row.
  EXPECT_TRUE(DarkNear(page, first.X, first.Y - 12, 1));
  EXPECT_TRUE(DarkNear(page, first.X - 12, first.Y, 1));
  EXPECT_TRUE(DarkNear(page, last.X + kCardW + 12, last.Y + kCardH, 1));
  EXPECT_TRUE(DarkNear(page, last.X + kCardW, last.Y + kCardH + 12, 1));
  // Not between the faces, and nothing on the faces' edges themselves.
  EXPECT_FALSE(DarkNear(page, CardCorner(2).X + kCardW + 12, CardCorner(2).Y, 1));
  EXPECT_FALSE(DarkNear(page, first.X, first.Y + kCardH / 2, 1));
  EXPECT_FALSE(DarkNear(page, first.X, first.Y - 30, 1));  // 2 mm long, no more
}

// At "Banding" 0 a picture every label shows is one image of the PDF.
TEST(PrintSite, ASharedPictureIsEmbeddedOnce) {
  ScopedAppFrame frame;
  WriteSettingInteger("Banding", 0);
  const auto dir = TestFolder("vn-picture");
  const std::string out = (dir / "picture.pdf").string();
  auto doc = CardDocument(false);
  TDOList list;
  list.Add(NewPicture({600, 300, 840, 480}));
  list.Add(NewMarker());
  doc->WriteLabelObjects(0, list);
  list.FreeObjects();
  TPrintSpec spec;
  spec.AllLabels = true;
  spec.FixedProfile = true;
  spec.PageCount = 2;
  {
    PdfPrintScope scope(out);
    TPrintSite site(doc.get(), &spec, nullptr);
    site.Print();
  }
  // Every use of an image, then the objects they use.
  const std::string uses = RunOutput("pdfimages -list '" + out + "' | tail -n +3");
  // The listing has two header lines, skipped by tail, and the object number in its eleventh
  // column. One distinct number means one stored image.
  const std::string objects =
      RunOutput("pdfimages -list '" + out + "' | tail -n +3 | awk '{print $11}' | sort -u");
  // Ten labels on two pages make 20 uses; the count also shows that the markers are not drawn as
  // images here.
  EXPECT_EQ(std::count(uses.begin(), uses.end(), '\n'), 20);
  EXPECT_EQ(std::count(objects.begin(), objects.end(), '\n'), 1) << uses;
  const QImage page = RenderPdfPage(out, 2, 254);
  for (int j : {0, 9}) {
    // The picture spans 600 to 840 and 300 to 480 within the card, so its centre is at 720, 390.
    const TPoint c = CardCorner(j);
    // The disc's dark centre, in every label.
    EXPECT_LT(qGray(page.pixel(c.X + 720, c.Y + 390)), 80) << j;
  }
}

TEST(MergeList, MarkedRecordsOnlyInDatabaseOrder) {
  InitPrintTests();
  const auto dir = TestFolder("vn-merge-list");
  auto db = NamedProfiles(dir, 6, {1, 3, 4});
  TMergeProfileList merge(*db);
  merge.Build(true);
  EXPECT_EQ(merge.Count(), 3);
  // The list maps a merge position to a record index: the marks on 1, 3 and 4 become positions 0,
  // 1 and 2. A position outside the list gives -1.
  EXPECT_EQ(merge.Index(0), 1);
  EXPECT_EQ(merge.Index(2), 4);
  EXPECT_EQ(merge.Index(3), -1);
  EXPECT_EQ(merge.Index(-1), -1);
  // Building again replaces the marked list. Without the mark filter a position is its own record
  // index, and it is not checked against the six records: 9 stays 9.
  merge.Build(false);
  EXPECT_EQ(merge.Index(5), 5);
  EXPECT_EQ(merge.Index(9), 9);
}

}  // namespace
