/*
 * Saves a 2 x 2 document with designs on labels 0 and 3, loads it as paper images and checks that
 * each design comes back under its own position, as objects that are neither selectable nor
 * enabled.
 */
#include <gtest/gtest.h>

#include "label/label_fixture.h"
#include "paper/extra_paper_info.h"

namespace {

struct PaperImagesFromDocument : ::testing::Test {
  void SetUp() override { InitLabelTests(); }
};

TEST_F(PaperImagesFromDocument, EveryDesignBecomesFixedImagesOfItsPosition) {
  const std::string file = TempDir() + "/images.vnd";
  {
    TLabelData doc;
    auto paper = MakePaper("Images", 2, 2);
    doc.SetPaperInfo(paper.get());
    // Set before the values are written, so that labels 0 and 3 can hold different designs.
    doc.SetSeparatelyDesign(true);
    WriteValues(doc, 0, {2, 1});
    WriteValues(doc, 3, {7});
    doc.SaveToFile(file);
  }
  TImagePaperInfo info;
  LoadPaperImagesFromDocument(file, &info);
  EXPECT_TRUE(info.SeparatelyDesign());
  EXPECT_EQ(info.LabelCount(), 4);
  TDOList first, last;
  info.GetImages(0, first);
  info.GetImages(3, last);
  EXPECT_EQ(Values(first), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Values(last), (std::vector<int32_t>{7}));
  for (TDrawObject* o : first) {
    EXPECT_EQ(o->LayerGroup(), -50);
    EXPECT_FALSE(o->Selectable());
    EXPECT_FALSE(o->Enabled());
  }
  TImagePaperInfo none;
  EXPECT_THROW(LoadPaperImagesFromDocument(TempDir() + "/missing.vnd", &none), Exception);
}

}  // namespace
