/*
 * Checks how a document keeps several sheets while only one is current. Settings such as grid,
 * paper and the one-design switch are edited on the document itself and belong to the current
 * sheet; they are written back when another sheet becomes current, or by WriteSheetSettings, and
 * ReadSheetSettings loads them again. Most tests therefore change a setting, switch, add, delete
 * or move sheets, and then look whether the value followed its own sheet.
 */
#include <gtest/gtest.h>

#include "label/document_streams.h"
#include "label/label_fixture.h"

namespace {

class DocumentSheets : public ::testing::Test {
 protected:
  void SetUp() override { InitLabelTests(); }
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(DocumentSheets, NewDocument) {
  EXPECT_EQ(GetExeVersionNumber(), 600);
  TLabelData doc;
  // A new document already has two sheets, so the first one added gets index 2. Names are compared
  // as stored bytes, hence the _sj literals.
  EXPECT_EQ(SheetNames(doc), (Names{"表面"_sj, "裏面"_sj}));
  EXPECT_EQ(doc.CurrentSheetNo(), 0);
  EXPECT_TRUE(doc.SeparatelyDesign());
  EXPECT_EQ(doc.Grid().Size(), 50);
  EXPECT_EQ(doc.DataVersion(), 600);
  EXPECT_EQ(doc.GetPaperInfo(), nullptr);
  EXPECT_EQ(doc.Profile().GetValueCount(), 56);
  EXPECT_FALSE(doc.Modified());
}

TEST_F(DocumentSheets, NamesOfAddedAndDuplicatedSheets) {
  TLabelData doc;
  doc.NewSheet();
  doc.NewSheet();
  EXPECT_EQ(doc.CurrentSheetNo(), 3);
  doc.SetCurrentSheetNo(0);
  doc.DuplicateSheet();
  EXPECT_EQ(doc.SheetName(), "表面のコピー1"_sj);
  // Duplicating makes the copy current, so the test goes back to the first sheet; otherwise the
  // second copy would be made from the first copy.
  doc.SetCurrentSheetNo(0);
  doc.DuplicateSheet();
  EXPECT_EQ(SheetNames(doc), (Names{"表面"_sj, "裏面"_sj, "新規シート1"_sj, "新規シート2"_sj, "表面のコピー1"_sj,
                                    "表面のコピー2"_sj}));
  EXPECT_TRUE(doc.Modified());
}

TEST_F(DocumentSheets, NewSheetStartsFromTheCurrentPaperAndKeepsTheLeftSheet) {
  TLabelData doc;
  doc.SetPaperInfo(MakePaper("A", 2, 5).get());
  doc.Grid().SetSize(70);
  doc.GetExPaperInfo()->SetCompany("Maker");
  doc.NewSheet();
  ASSERT_NE(doc.GetPaperInfo(), nullptr);
  EXPECT_EQ(doc.GetPaperInfo()->PaperName(), "A");
  // The new sheet takes over the paper, but not the extra paper information.
  EXPECT_TRUE(doc.GetExPaperInfo()->IsEmpty());
  doc.SetCurrentSheetNo(0);
  // The settings changed before the add were written back, not lost.
  EXPECT_EQ(doc.Grid().Size(), 70);
  EXPECT_EQ(doc.GetExPaperInfo()->Company(), "Maker");
}

TEST_F(DocumentSheets, DuplicateKeepsPaperDataDesignsAndTheOneDesignSwitch) {
  TLabelData doc;
  doc.SetPaperInfo(MakePaper("A", 2, 5).get());
  doc.GetExPaperInfo()->SetCompany("Maker");
  doc.GetExVardelInfo()->SetPaperMemo("memo");
  doc.SetSeparatelyDesign(false);
  WriteValues(doc, 0, {7, 8});
  doc.SetCurrentSheetNo(1);
  // Sheet 1 is left with true and is written when the test switches back. A duplicate that took
  // the switch from the last written sheet, not from sheet 0, would fail below.
  doc.SetSeparatelyDesign(true);  // the sheet written last holds another value
  doc.SetCurrentSheetNo(0);
  doc.DuplicateSheet();
  EXPECT_EQ(doc.CurrentSheetNo(), 2);
  EXPECT_EQ(doc.SheetName(), "表面のコピー1"_sj);
  EXPECT_FALSE(doc.SeparatelyDesign());
  EXPECT_EQ(doc.GetExPaperInfo()->Company(), "Maker");
  EXPECT_EQ(doc.GetExVardelInfo()->PaperMemo(), "memo");
  // One design serves all positions, so label 4 shows what was written to label 0, bottom first.
  EXPECT_EQ(LabelValues(doc, 4), (std::vector<int32_t>{8, 7}));
  // Visiting the sheets again changes none of it.
  EXPECT_EQ(SheetNames(doc), (Names{"表面"_sj, "裏面"_sj, "表面のコピー1"_sj}));
  doc.SetCurrentSheetNo(2);
  EXPECT_EQ(doc.GetExPaperInfo()->Company(), "Maker");
  EXPECT_FALSE(doc.SeparatelyDesign());
}

TEST_F(DocumentSheets, DeleteAndMoveKeepTheCurrentSheetAndItsSettings) {
  struct Case {
    const char* what;
    int current, remove;
    std::string expectName;
    int expectIndex;
  };
  // Four sheets exist, at indexes 0 to 3. Deleting the current one selects the sheet that moves
  // into its place, or the new last one if there is none: removing 3 of 0 to 3 gives 2. Deleting
  // an earlier sheet lowers the current index by one, from 2 to 1, with the same sheet still
  // current.
  const Case cases[] = {
      {"the last while current", 3, 3, "新規シート1"_sj, 2},
      {"the current one in the middle", 1, 1, "新規シート1"_sj, 1},
      {"another before the current", 2, 0, "新規シート1"_sj, 1},
      {"another after the current", 1, 3, "裏面"_sj, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLabelData doc;
    doc.NewSheet();
    doc.NewSheet();
    doc.SetCurrentSheetNo(c.current);
    doc.Grid().SetSize(33);
    doc.DeleteSheet(c.remove);
    EXPECT_EQ(doc.GetSheetCount(), 3);
    EXPECT_EQ(doc.CurrentSheetNo(), c.expectIndex);
    EXPECT_EQ(doc.SheetName(), c.expectName);
    // The grid size was not written before the deletion, so it has to survive whenever its sheet
    // does. When the current sheet itself goes, 33 goes with it.
    if (c.current != c.remove) {
      EXPECT_EQ(doc.Grid().Size(), 33);
    }
    EXPECT_TRUE(doc.Modified());
  }
  TLabelData doc;
  doc.NewSheet();
  doc.SetCurrentSheetNo(0);
  doc.Grid().SetSize(44);
  // The argument is the new index of the current sheet: the first of three moves to the end and
  // stays current.
  doc.MoveSheet(2);
  EXPECT_EQ(doc.CurrentSheetNo(), 2);
  EXPECT_EQ(doc.Grid().Size(), 44);
  EXPECT_EQ(SheetNames(doc), (Names{"裏面"_sj, "新規シート1"_sj, "表面"_sj}));
}

TEST_F(DocumentSheets, OneDesignSwitchComesFromTheSheetThenTheRootThenTrue) {
  using vn::label::kSeparateInfo;
  TLabelData doc;
  TDocStorage& root = doc.Storage();
  doc.SetSeparatelyDesign(false);
  doc.WriteSheetSettings();  // "Info" says false from here on
  // Sheet and root now disagree, so the next read shows which of them is asked first.
  vn::label::WriteFlag(root, kSeparateInfo, true);
  doc.ReadSheetSettings();
  EXPECT_FALSE(doc.SeparatelyDesign()) << "the sheet's own value wins";
  root.DeleteElement(doc.GetSheetPath() + "\\" + kSeparateInfo);
  doc.ReadSheetSettings();
  EXPECT_TRUE(doc.SeparatelyDesign()) << "then the root's";
  vn::label::WriteFlag(root, kSeparateInfo, false);
  doc.ReadSheetSettings();
  EXPECT_FALSE(doc.SeparatelyDesign());
  // The settings were not written again, so "Info" still says false; a result of true shows that
  // it is not consulted.
  root.DeleteElement(kSeparateInfo);
  doc.ReadSheetSettings();
  EXPECT_TRUE(doc.SeparatelyDesign()) << "neither: true, whatever \"Info\" holds";
}

TEST_F(DocumentSheets, ExtraInfosAndPaperLeaveModifiedAloneWhenRead) {
  TLabelData doc;
  doc.SetPaperInfo(MakePaper("A", 2, 5).get());
  doc.GetExPaperInfo()->SetCompany("Maker");
  doc.WriteSheetSettings();
  const AnsiString extra = doc.GetSheetPath() + "\\" + vn::label::kPaperExtraInfo;
  EXPECT_TRUE(doc.Storage().StreamExists(extra));
  // The flag is cleared after the write, so only the read that follows could set it again.
  doc.SetModified(false);
  doc.ReadSheetSettings();
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(doc.GetExPaperInfo()->Company(), "Maker");
  // Clearing the extra information must also remove its stream at the next write, or the old
  // company would come back on reading.
  doc.SetExPaperInfo(nullptr);
  doc.WriteSheetSettings();
  EXPECT_FALSE(doc.Storage().StreamExists(extra));
}

TEST_F(DocumentSheets, PaperChangeTrimsLabelsPastTheFaces) {
  TLabelData doc;
  doc.SetPaperInfo(MakePaper("A", 2, 5).get());
  for (int i = 0; i < 10; ++i) WriteValues(doc, i, {i});
  // Paper A has 2 x 5 = 10 faces, labels 0 to 9, and B has 1 x 3 = 3, so labels 0 to 2 stay and
  // the rest go.
  doc.SetPaperInfo(MakePaper("B", 1, 3).get());
  EXPECT_TRUE(doc.HasLabelData(2));
  EXPECT_FALSE(doc.HasLabelData(3));
  EXPECT_TRUE(LabelValues(doc, 5).empty());
}
