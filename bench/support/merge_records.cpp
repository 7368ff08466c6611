/*
 * Fills merge.db with numbered records whose values follow from their index alone, so every run
 * merges the same data, and builds the merge list over it.
 */
#include "merge_records.h"

#include <cstdio>

#include "layout/profiles/profile_db.h"
#include "printing/print_merge.h"

std::shared_ptr<TProfileDB2> MakeMergeRecords(const std::string& dir, int count) {
  auto db = std::make_shared<TProfileDB2>();
  db->SetFileName(dir + "/merge.db");
  db->Open();
  TProfileDBUpdate update(*db);
  // Starting at the present count tops up an existing database: with 300 records and count 1000,
  // only 300 to 999 are written.
  for (int i = db->GetCount(); i < count; ++i) {
    TProfileInfo2 r;
    for (int f = 0; f < 56; ++f) r.GetValues().Add("");
    char text[64];
    std::snprintf(text, sizeof text, "Person %05d", i + 1);
    r.SetValue(1, text);
    std::snprintf(text, sizeof text, "03-%04d-%04d", i % 10000, (i * 7) % 10000);
    r.SetValue(8, text);
    std::snprintf(text, sizeof text, "person%05d@example.co.jp", i + 1);
    r.SetValue(12, text);
    db->Write(i, r);
  }
  return db;
}

std::unique_ptr<TMergeProfileList> MakeMergeList(TProfileDB2& DB) {
  auto list = std::make_unique<TMergeProfileList>(DB);
  list->Build(false);
  return list;
}
