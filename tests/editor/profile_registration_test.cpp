/*
 * Runs the commands of a TProfileRegistration against a real database file and checks what reaches
 * the records, where the selection lands and what the grid shows. Each test builds a Registration
 * holding records p0, p1 and so on, selects one with RowChanged and then issues commands. Text
 * given to Edit stays pending until a later command or WriteBack stores it, so the tests read the
 * records back through the database instead of trusting the page.
 */
#include <gtest/gtest.h>

#include "editor/profile_registration.h"
#include "editor/profile_test_db.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/formats/safe_bitmap.h"

namespace {

using vn::test::TestProfileDB;

constexpr int kName = 1, kTel = 8;

// The database member stands before reg because members are built in declaration order and reg
// takes t.db() in its initializer. The records are added only in the constructor body, so reg is
// created over a database that is still empty.
struct Registration {
  explicit Registration(const char* name, int records) : t(name) {
    for (int i = 0; i < records; ++i) t.Add({{kName, "p" + std::to_string(i)}});
    reg.SetShown(true);
  }
  AnsiString Name(int i) { return t.Value(i, kName); }
  TestProfileDB t;
  TProfileRegistration reg{t.db()};
};

TEST(ProfileRegistration, EmptyDatabaseShowsOneEmptyProfile) {
  Registration r("reg-empty", 0);
  EXPECT_EQ(r.reg.LocateGUID(GUID{}), 0);
  EXPECT_EQ(r.t.db().GetCount(), 1);
  EXPECT_EQ(r.reg.Page().Values[kName], "");
}

TEST(ProfileRegistration, PendingEditsGoBackToTheirOwnRecord) {
  // Each command runs with an edit of record 2 pending; the edit must land
  // in record 2's GUID, wherever that record is afterwards.
  struct Case {
    const char* what;
    std::function<void(TProfileRegistration&)> run;
  } cases[] = {
      {"row change", [](TProfileRegistration& r) { r.RowChanged(0); }},
      {"up", [](TProfileRegistration& r) { EXPECT_TRUE(r.MoveUp()); }},
      {"down", [](TProfileRegistration& r) { EXPECT_TRUE(r.MoveDown()); }},
      {"drag", [](TProfileRegistration& r) { r.MoveRecord(2, 0); }},
      {"sort", [](TProfileRegistration& r) { r.Sort(kName, true); }},
      {"replace", [](TProfileRegistration& r) { EXPECT_EQ(r.Replace(kTel, "x", "y"), 0); }},
      {"select all", [](TProfileRegistration& r) { r.MarkAll(true); }},
      {"clear all", [](TProfileRegistration& r) { r.MarkAll(false); }},
      {"delete another",
       [](TProfileRegistration& r) {
         // The row change comes first so that Delete hits record 0; the edited record then slides
         // from index 2 to 1.
         r.RowChanged(0);
         r.Delete();
       }},
      {"take current",
       [](TProfileRegistration& r) {
         TProfileInfo2 info;
         EXPECT_TRUE(r.TakeCurrent(info));
         EXPECT_EQ(info.GetValue(kTel), "03-1111");
       }},
      {"close", [](TProfileRegistration& r) { r.WriteBack(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets fresh records: TestFolder wipes the folder of that name before the file is
    // created again.
    Registration r("reg-writeback", 4);
    TProfileInfo2 shown;
    // Read before the edit, this copy serves to find the record again after a move, such as the
    // drag from 2 to 0.
    r.t.db().Read(2, shown);
    r.reg.RowChanged(2);
    r.reg.Edit(kTel, "03-1111");
    c.run(r.reg);
    // Stores the edit if the command left it pending; after "close" there is nothing left to
    // store.
    r.reg.WriteBack();
    const int at = r.t.db().IndexOf(shown);
    ASSERT_GE(at, 0);
    EXPECT_EQ(r.t.Value(at, kTel), "03-1111");
    EXPECT_EQ(r.t.Value(at, kName), "p2");
    // An edit written to the newly selected record instead would show up here.
    for (int i = 0; i < r.t.db().GetCount(); ++i) {
      if (i == at) continue;
      EXPECT_EQ(r.t.Value(i, kTel), "") << i;
    }
  }
}

TEST(ProfileRegistration, NothingIsWrittenBeforeShownOrForAnUnchangedText) {
  Registration r("reg-unchanged", 2);
  r.reg.SetShown(false);
  r.reg.RowChanged(0);
  r.reg.Edit(kName, "changed");
  r.reg.RowChanged(1);
  EXPECT_EQ(r.Name(0), "p0");
  r.reg.SetShown(true);
  r.reg.Edit(kName, "p1");  // typed, but the same text
  EXPECT_FALSE(r.reg.WriteBack());
}

TEST(ProfileRegistration, MovesAtTheEndsDoNothingAndTheSelectionFollows) {
  Registration r("reg-move", 3);
  r.reg.RowChanged(0);
  EXPECT_FALSE(r.reg.MoveUp());
  r.reg.RowChanged(2);
  EXPECT_FALSE(r.reg.MoveDown());
  EXPECT_TRUE(r.reg.MoveUp());
  EXPECT_EQ(r.reg.Index(), 1);
  EXPECT_EQ(r.reg.Page().Values[kName], "p2");
  // MoveUp left p2 at index 1, so this puts it back at 2 with the selection still on it.
  r.reg.MoveRecord(1, 2);
  EXPECT_EQ(r.Name(2), "p2");
  EXPECT_EQ(r.reg.Index(), 2);
}

TEST(ProfileRegistration, CopyKeepsPicturesUnderANewGUIDAndDeleteOfTheLastLeavesOneEmpty) {
  vn::graphics::InitializePictureFormats();
  Registration r("reg-copy", 1);
  r.reg.RowChanged(0);
  TSafetyBitmap bitmap;
  bitmap.SetSize(3, 2);
  TPicture face;
  face.SetGraphic(&bitmap);
  r.reg.SetFace(&face);
  // No WriteBack precedes the copy, so the face just set has to reach the new record all the same.
  r.reg.Copy();
  ASSERT_EQ(r.t.db().GetCount(), 2);
  EXPECT_EQ(r.reg.Index(), 1);
  TProfileInfo2 a, b;
  r.t.db().Read(0, a);
  r.t.db().Read(1, b);
  EXPECT_FALSE(a.SameGUID(b));
  EXPECT_EQ(b.GetValue(kName), "p0");
  EXPECT_EQ(b.FacePicture().Width(), 3);
  r.reg.Delete();
  EXPECT_EQ(r.reg.Index(), 0);
  r.reg.Delete();
  ASSERT_EQ(r.t.db().GetCount(), 1);
  EXPECT_EQ(r.Name(0), "");
  EXPECT_EQ(r.reg.Index(), 0);
}

TEST(ProfileRegistration, MergeMarksAndGridTexts) {
  Registration r("reg-merge", 12);
  r.reg.RowChanged(3);
  r.reg.SetMerge(true);
  EXPECT_EQ(r.t.Value(3, 0), "○"_sj);
  // CellText takes column, then row. Row 0 holds the headings, so record 3 is in row 4 and its
  // number cell reads "4".
  EXPECT_EQ(r.reg.CellText(1, 4), "○"_sj);
  EXPECT_EQ(r.reg.CellText(1, 0), "差込"_sj);
  EXPECT_EQ(r.reg.CellText(2, 0), "氏名"_sj);
  EXPECT_EQ(r.reg.CellText(0, 4), "4");
  EXPECT_EQ(r.reg.CellText(2, 4), "p3");
  int steps = 0;
  r.reg.MarkAll(true, [&](int, int count) {
    EXPECT_EQ(count, 12);
    ++steps;
  });
  EXPECT_EQ(steps, 12);
  EXPECT_TRUE(r.reg.Page().Merge);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(r.reg.CellText(1, i + 1), "○"_sj);
  r.reg.MarkAll(false);
  EXPECT_EQ(r.t.Value(3, 0), "");
  EXPECT_FALSE(r.reg.Page().Merge);
}

}  // namespace
