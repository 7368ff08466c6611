/*
 * Exercises the fill history against a real compound file in the test's folder: adding, loading by
 * index, previews, the limit of ten and a file that cannot be read. Index 0 is the newest entry.
 * The tests use TColorSpecHistory for the results a caller sees, and open the same file through
 * TFileStorage to learn which names and streams it holds.
 */
#include "dialogs/fill/color_spec_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/compound_storage.h"
#include "dialogs/dialog_test_support.h"
#include "platform/rtl/file_utils.h"

namespace {

std::unique_ptr<TColorSpec> Solid(TColor Color) {
  auto s = std::make_unique<TColorSpec>();
  s->SetColor(Color);
  return s;
}

// Turns a fill into the bytes of its history entry, so that two fills can be compared as a whole.
std::string EntryOf(const TColorSpec& Spec) {
  TMemoryStream m;
  WriteColorSpecEntry(m, Spec);
  return std::string(static_cast<const char*>(m.Memory()), size_t(m.Size()));
}

class ColorSpecHistoryTest : public vn::test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dir = root;
    history.SetFilename((dir / "sub" / "ColorSpec.hst").string());
  }
  // Reads the stored name at a history index. The file is opened for this call alone and closed on
  // return, so that a later Add can write it; names is declared after f and therefore goes first,
  // while its storage is still open.
  AnsiString Name(int Index) {
    TFileStorage f(history.Filename(), fmOpenRead | fmShareDenyWrite);
    TDocNameList names(&f, "ColorSpec\\NameList");
    return names[Index];
  }
  bool Stored(const AnsiString& Path) {
    TFileStorage f(history.Filename(), fmOpenRead | fmShareDenyWrite);
    return f.StreamExists(Path);
  }
  std::filesystem::path dir;
  TColorSpecHistory history;
};

TEST_F(ColorSpecHistoryTest, EntriesRoundTripNewestFirstAndAnEqualFillMovesToTheFront) {
  EXPECT_EQ(history.GetCount(), 0);
  auto grad = std::make_unique<TColorSpec>();
  grad->SetKind(cskGradation);
  grad->SetGradKind(rgkCircleToRim);
  grad->SetGradAngle(33);
  grad->SetGradColNum(3);
  grad->SetGradColor(2, 0x123456);
  grad->GradColors().SetRepeatCount(4);
  auto red = Solid(clRed);
  history.Add(grad.get());  // the folder is made on the first add
  history.Add(red.get());
  ASSERT_EQ(history.GetCount(), 2);
  auto back = std::make_unique<TColorSpec>();
  history.Load(1, back.get());
  EXPECT_EQ(EntryOf(*back), EntryOf(*grad));
  history.Load(0, back.get());
  EXPECT_EQ(back->Color(), clRed);

  // Another object with equal content: the match must go by content, not by pointer. The count
  // stays 2 and the gradation moves from index 1 to 0.
  auto again = Solid(0x00FFFF);
  again->Assign(grad.get());
  history.Add(again.get());
  EXPECT_EQ(history.GetCount(), 2);
  history.Load(0, back.get());
  EXPECT_EQ(EntryOf(*back), EntryOf(*grad));
  EXPECT_EQ(Name(0), HistoryEntryName(*grad));

  TPictureEx preview;
  history.GetPreview(0, &preview);
  ASSERT_NE(preview.Graphic(), nullptr);
  EXPECT_EQ(preview.Width(), 48);
  EXPECT_EQ(preview.Height(), 48);
}

TEST_F(ColorSpecHistoryTest, TheEleventhFillDropsTheOldestWithItsStreams) {
  // Ten different greys, 0x010101 to 0x0A0A0A; the first one added ends up at index 9.
  for (int i = 0; i < 10; ++i) history.Add(Solid(TColor(0x010101 * (i + 1))).get());
  ASSERT_EQ(history.GetCount(), 10);
  // Read before the eleventh add, after which the list no longer holds this name.
  const AnsiString oldest = Name(9);
  EXPECT_TRUE(Stored("ColorSpec\\" + oldest));
  history.Add(Solid(0xABCDEF).get());
  EXPECT_EQ(history.GetCount(), 10);
  EXPECT_FALSE(Stored("ColorSpec\\" + oldest));
  EXPECT_FALSE(Stored("Preview\\" + oldest));
  auto back = std::make_unique<TColorSpec>();
  history.Load(9, back.get());
  // 0x010101 has gone, so the second fill added is now the oldest.
  EXPECT_EQ(back->Color(), TColor(0x020202));
}

TEST_F(ColorSpecHistoryTest, FillsThatLookAlikeAreKeptApart) {
  // Solid white and a white-to-white gradation share their preview; they
  // differ only in the first bytes of their streams.
  auto solid = Solid(clWhite);
  auto grad = Solid(clWhite);
  grad->SetKind(cskGradation);
  grad->SetGradColor(1, clWhite);
  EXPECT_NE(HistoryEntryName(*solid), HistoryEntryName(*grad));
  history.Add(solid.get());
  history.Add(grad.get());
  // Had the second Add taken the two fills as equal, it would have moved the entry to the front
  // and the count would be 1.
  ASSERT_EQ(history.GetCount(), 2);
  auto back = std::make_unique<TColorSpec>();
  history.Load(0, back.get());
  EXPECT_EQ(back->GetKind(), cskGradation);
  history.Load(1, back.get());
  EXPECT_EQ(back->GetKind(), cskSolid);
}

TEST_F(ColorSpecHistoryTest, AnUnreadableFileShowsNoEntriesAndClearRemovesIt) {
  // Made by hand, because an ofstream creates a file but no folder.
  std::filesystem::create_directories(dir / "sub");
  std::ofstream(history.Filename()) << "not a compound file";
  EXPECT_EQ(history.GetCount(), 0);
  TPictureEx preview;
  history.GetPreview(0, &preview);
  EXPECT_EQ(preview.Graphic(), nullptr);
  auto back = std::make_unique<TColorSpec>();
  // Count and preview answer with nothing for such a file, but Load and Add throw, and the failed
  // Add leaves the file in place until Clear.
  EXPECT_ANY_THROW(history.Load(0, back.get()));
  EXPECT_ANY_THROW(history.Add(Solid(clRed).get()));
  EXPECT_TRUE(history.FileExists());
  history.Clear();
  EXPECT_FALSE(history.FileExists());
  history.Add(Solid(clRed).get());
  EXPECT_EQ(history.GetCount(), 1);
}

}  // namespace
