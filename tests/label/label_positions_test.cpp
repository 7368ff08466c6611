#include "label/label_positions.h"

#include <gtest/gtest.h>

#include "label/label_fixture.h"

namespace {

class LabelPositions : public ::testing::Test {
 protected:
  void SetUp() override { InitLabelTests(); }
};

// Sheet 0 and sheet 1 on the 2 x 5 paper, each portrait or landscape; the
// sheet given current at the end.
void SetSides(TLabelData& Doc, bool FrontLandscape, bool BackLandscape, int Current) {
  for (int sheet : {0, 1}) {
    Doc.SetCurrentSheetNo(sheet);
    auto paper = MakePaper("Cards", 2, 5);
    paper->SetLandscape(sheet == 0 ? FrontLandscape : BackLandscape);
    Doc.SetPaperInfo(paper.get());
  }
  Doc.SetCurrentSheetNo(Current);
}

}  // namespace

TEST_F(LabelPositions, TheOtherSideMirrorsColumnsOrRows) {
  struct Case {
    bool FrontLandscape, BackLandscape;
    int Current;
    bool PaperLandscape;
    int Index, Other;
  } cases[] = {
      // Both sides alike: a portrait paper mirrors its columns, a landscape one its rows.
      {false, false, 0, false, 0, 1},
      {false, false, 0, false, 3, 2},
      {false, false, 1, false, 9, 8},
      {true, true, 0, true, 0, 8},
      {true, true, 0, true, 3, 7},
      // Sides that lie differently, seen from the front: the other way round.
      {false, true, 0, false, 0, 8},
      {false, true, 0, true, 0, 1},
      // ... and from the back as when alike.
      {false, true, 1, false, 0, 1},
      {false, true, 1, true, 3, 7},
      // A position the paper does not have stays as it is.
      {false, false, 0, false, 10, 10},
      {false, false, 0, false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.FrontLandscape << c.BackLandscape << " current " << c.Current << " paper "
                                    << c.PaperLandscape << " index " << c.Index);
    TLabelData doc;
    SetSides(doc, c.FrontLandscape, c.BackLandscape, c.Current);
    auto paper = MakePaper("Cards", 2, 5);
    paper->SetLandscape(c.PaperLandscape);
    EXPECT_EQ(OtherSideLabelIndex(c.Index, paper.get(), doc), c.Other);
  }
}

TEST_F(LabelPositions, FreePapersAndPaperImagesKeepTheIndex) {
  TLabelData doc;
  TFreePaperInfo free;
  EXPECT_EQ(OtherSideLabelIndex(3, &free, doc), 3);
  EXPECT_EQ(OtherSideLabelIndex(3, nullptr, doc), 3);
  auto broken = MakePaper("Damaged", 100000, 100000);  // more faces than any sheet holds
  EXPECT_EQ(OtherSideLabelIndex(3, broken.get(), doc), 3);
  EXPECT_EQ(PaperImageIndex(7, doc), 7);
}

TEST_F(LabelPositions, TheCurrentSheetLiesAsItsPaperInMemory) {
  TLabelData doc;
  SetSides(doc, false, false, 0);
  doc.GetPaperInfo()->SetLandscape(true);  // turned, not written back yet
  auto paper = MakePaper("Cards", 2, 5);
  EXPECT_EQ(OtherSideLabelIndex(0, paper.get(), doc), 8);
}
