/*
 * Checks a list of label purposes: its default entries, lookup by ID, merging, the dropping of
 * obsolete IDs and the stream form. The tests fill lists through AddPurpose and compare the order
 * of the entries through IDs. Validation depends on one validator shared by the whole program,
 * which WithValidator sets and clears again, so the same list gives different results inside and
 * outside that scope.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "layout/faces/purposes.h"

namespace {

std::vector<AnsiString> IDs(const TPurposeList& list) {
  std::vector<AnsiString> r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(list.GetItem(i)->ID());
  return r;
}

void AddPurpose(TPurposeList& list, const AnsiString& id, TFaceShapes mask = {}) {
  auto* item = static_cast<TPurposeInfo*>(list.Add());
  item->SetID(id);
  item->SetDisplayName(id + " name");
  item->SetShapeMask(mask);
}

// Installs the system's validator for one test.
struct WithValidator {
  TCDLabelPurposeValidator Validator;
  WithValidator() { SetPurposeValidator(&Validator); }
  ~WithValidator() { SetPurposeValidator(nullptr); }
};

TEST(PurposeList, DefaultsAndLookup) {
  TPurposeList list;
  AddPurpose(list, "stale");
  list.LoadDefaults();
  // "stale" is gone, so loading the defaults replaces the contents instead of adding to them. The
  // last default has an empty ID, which is why looking up "" gives index 4 and not -1.
  EXPECT_EQ(IDs(list), (std::vector<AnsiString>{"CD", "CDCover", "CDCaseTray", "MOSquare", ""}));
  EXPECT_EQ(list.GetItem(0)->ShapeMask(), (TFaceShapes{fsDoughnut, fsEllipse}));
  EXPECT_EQ(list.GetItem(3)->ShapeMask(), (TFaceShapes{fsRect, fsRoundRect}));
  EXPECT_TRUE(list.GetItem(4)->ShapeMask().Empty());
  EXPECT_EQ(list.GetItem(1)->DisplayName(), "CDCover");
  EXPECT_EQ(list.IndexOfID("cdcover"), 1);
  EXPECT_EQ(list.IndexOfID(""), 4);
  EXPECT_EQ(list.IndexOfID("DVD"), -1);
  // Add does not check for duplicates: this ID differs from the one at index 1 only in case, and
  // the list still grows to six entries.
  AddPurpose(list, "CDCOVER");
  EXPECT_EQ(list.IndexOfID("CDCover"), 5);  // the later of two

  TStringList names;
  names.Add("first");
  list.GetDisplayNames(names);
  // The names are appended to what the string list already holds: "first" plus six display names.
  ASSERT_EQ(names.Count(), 7);
  EXPECT_EQ(names[0], "first");
  EXPECT_EQ(names[1], "CD");
  EXPECT_EQ(names[6], "CDCOVER name");
}

TEST(PurposeList, AddUniqueAndMerge) {
  TPurposeList list, source;
  AddPurpose(list, "CD");
  AddPurpose(source, "DVD", {fsDoughnut});
  AddPurpose(source, "cd");
  AddPurpose(source, "BD");
  // "cd" matches the "CD" already there without regard to case and is skipped; the other two are
  // appended in source order. The result says whether anything was added, so a second merge
  // returns false.
  EXPECT_TRUE(list.Merge(&source));
  EXPECT_EQ(IDs(list), (std::vector<AnsiString>{"CD", "DVD", "BD"}));
  EXPECT_EQ(list.GetItem(1)->DisplayName(), "DVD name");
  EXPECT_EQ(list.GetItem(1)->ShapeMask(), (TFaceShapes{fsDoughnut}));
  EXPECT_FALSE(list.Merge(&source));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_FALSE(list.AddUnique(source.GetItem(0)));
  EXPECT_FALSE(list.Merge(&list));
  EXPECT_EQ(list.Count(), 3);

  TPurposeInfo other;
  EXPECT_THROW(other.Assign(&list), EConvertError);
}

TEST(PurposeValidator, MapsAndRemovesObsoleteIDs) {
  TCDLabelPurposeValidator v;
  // Unlike lookup in a list, these matches depend on case: "mo" is not obsolete and maps to
  // itself.
  const struct {
    const char* ID;
    bool Obsolete;
    const char* Mapped;
  } cases[] = {
      {"MO", true, "MOSquare"}, {"FD", true, "MOSquare"}, {"CDCase", true, "CDCaseTray"},     {"mo", false, "mo"},
      {"CD", false, "CD"},      {"", false, ""},          {"CDCaseTray", false, "CDCaseTray"}};
  for (const auto& c : cases) {
    EXPECT_EQ(v.IsObsoleteID(c.ID), c.Obsolete) << c.ID;
    // Starting from "x" shows that MapID writes its result even when the ID stays as it is or is
    // empty.
    AnsiString mapped = "x";
    v.MapID(c.ID, mapped);
    EXPECT_EQ(mapped, c.Mapped) << c.ID;
  }

  EXPECT_EQ(TPurposeInfo::NormalizeID("FD"), "FD");
  TPurposeList list;
  for (const char* id : {"MO", "CD", "FD", "CDCase", "MOSquare"}) AddPurpose(list, id);
  // With no validator set, normalizing and validating change nothing, so all five entries stay.
  list.Validate();
  EXPECT_EQ(list.Count(), 5);
  {
    WithValidator installed;
    EXPECT_EQ(TPurposeInfo::NormalizeID("FD"), "MOSquare");
    TPurposeList copy;
    copy.Assign(&list);
    // Obsolete entries are dropped, not renamed: otherwise "CDCase" would have left a "CDCaseTray"
    // here. Assign filters in the same way as Validate.
    EXPECT_EQ(IDs(copy), (std::vector<AnsiString>{"CD", "MOSquare"}));
    list.Validate();
    EXPECT_EQ(IDs(list), (std::vector<AnsiString>{"CD", "MOSquare"}));
  }
}

TEST(PurposeList, StreamRoundTrip) {
  TPurposeList list;
  list.LoadDefaults();
  // An obsolete ID among the entries makes the two passes below differ: 5 defaults + 2 = 7 entries
  // without a validator, 6 with it.
  AddPurpose(list, "MO", {fsRect});
  AddPurpose(list, "名刺"_sj, {fsRectCD, fsBarrelCD});
  TMemoryStream stream;
  list.SaveToStream(stream);

  // The component form: a TPLStreamer whose List holds the items by property name.
  const std::string bytes(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
  EXPECT_EQ(bytes.substr(0, 4), "TPF0");
  for (const char* text : {"TPLStreamer", "List", "ShapeMask", "fsRectCD", "fsBarrelCD", "DisplayName"})
    EXPECT_NE(bytes.find(text), std::string::npos) << text;

  for (bool validated : {false, true}) {
    std::optional<WithValidator> installed;
    if (validated) installed.emplace();
    TPurposeList back;
    AddPurpose(back, "stale");
    // Both passes read the same stream, so it has to be rewound each time.
    stream.SetPosition(0);
    back.LoadFromStream(stream);
    installed.reset();
    ASSERT_EQ(back.Count(), validated ? 6 : 7);
    // i walks the saved list and j the one read back; after the skipped "MO" j stays one behind.
    for (int i = 0, j = 0; i < list.Count(); ++i) {
      if (validated && list.GetItem(i)->ID() == "MO") continue;
      EXPECT_EQ(back.GetItem(j)->ID(), list.GetItem(i)->ID());
      EXPECT_EQ(back.GetItem(j)->DisplayName(), list.GetItem(i)->DisplayName());
      EXPECT_EQ(back.GetItem(j)->ShapeMask(), list.GetItem(i)->ShapeMask());
      ++j;
    }
  }

  TMemoryStream junk;
  // The signature is right, so the exception has to come from what follows it.
  junk.WriteBuffer("TPF0\xff\xff", 6);
  junk.SetPosition(0);
  TPurposeList bad;
  EXPECT_THROW(bad.LoadFromStream(junk), Exception);
}

}  // namespace
