// The person of a first-version document and the profile database.
#include <gtest/gtest.h>

#include "layout/profiles/profile_db.h"
#include "label/v1_fixture.h"

TEST_F(Version1, AKnownPersonTakesTheDatabaseRecord) {
  TProfileDB2& db = GlobalProfileDB();
  db.SetFileName(Path("profiles.db"));
  db.Open();
  auto old = MakeOldDocument(200, 100);
  TProfileInfo2 known;
  known.GetValues().Clear();
  // Fills indexes 0 to 55 with empty values, so that the highest one set below, 55, exists.
  for (int i = 0; i < 56; ++i) known.GetValues().Add("");
  known.SetValue(4, "Disp");
  known.SetValue(1, "Full Name");
  known.SetValue(55, "Free4");
  // Finding this value in the loaded document shows that the whole database record was taken.
  known.SetValue(40, "only in the database");
  db.Write(0, known);
  WriteBytes(Path("card.knb"), OldFileBytes(old.get(), false));
  TLabelData doc;
  doc.LoadFromFile(Path("card.knb"));
  EXPECT_TRUE(doc.Profile().SameGUID(known));
  EXPECT_EQ(doc.Profile().GetValue(40), "only in the database");
  // The database is shared by the process, so it is emptied for later tests.
  db.Clear();
  db.SetFileName("");
}
