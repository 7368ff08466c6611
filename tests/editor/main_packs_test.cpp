// The main window's picture packs and the image lists made from them.
#include <QImage>

#include "editor/editor_fixture.h"
#include "editor/main_packs.h"
#include "graphics/skin_resources.h"
#include "platform/gdi/dib_qt.h"

namespace vn::test {
namespace {

using vn::graphics::skin::FindSkinEntry;

TEST_F(EditorTest, EveryMainPackLoadsItsPictureCutIntoEqualCells) {
  TfrmMain& main = Start();
  int count = 0;
  const TMainPack* packs = MainPacks(count);
  ASSERT_EQ(count, 20);
  for (int i = 0; i < count; ++i) {
    const TMainPack& row = packs[i];
    SCOPED_TRACE(row.Name);
    TMatrixImagePack* pack = main.FindPack(row.Name);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(main.*row.Member, pack);
    // The artwork is drawn for the grid the window cuts it into.
    const auto* entry = FindSkinEntry(row.Resource);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Cols, row.Cols);
    EXPECT_EQ(entry->Rows, row.Rows);
    ASSERT_EQ(pack->GetCount(), row.Cols * row.Rows);
    EXPECT_EQ(pack->Image().Width(), entry->Width);
    EXPECT_EQ(pack->Image().Height(), entry->Height);
    for (int cell = 0; cell < pack->GetCount(); ++cell) {
      TRect r;
      pack->GetImageRect(cell, r);
      EXPECT_EQ(r.Width(), entry->Width / row.Cols) << "cell " << cell;
      EXPECT_EQ(r.Height(), entry->Height / row.Rows) << "cell " << cell;
    }
    EXPECT_TRUE(pack->IsInvalidIndex(pack->GetCount()));
  }
}

// The list's picture is its pack's cell, with the cell's corner colour
// (the picture's background) cleared and the drawing kept.
void ExpectListOfPack(const TImageList& list, TMatrixImagePack& pack) {
  ASSERT_EQ(list.Count(), pack.GetCount());
  TRect cell;
  pack.GetImageRect(0, cell);
  EXPECT_EQ(list.Width(), cell.Width());
  EXPECT_EQ(list.Height(), cell.Height());
  for (int i = 0; i < list.Count(); ++i) {
    SCOPED_TRACE(i);
    const vn::Dib& img = *list.Image(i);
    auto opaque = [&](int x, int y) { return (img.Pixel(x, y) >> 24) != 0; };
    EXPECT_FALSE(opaque(0, 0));
    int drawn = 0;
    for (int y = 0; y < img.Height(); ++y)
      for (int x = 0; x < img.Width(); ++x) drawn += opaque(x, y);
    EXPECT_GT(drawn, 8);
  }
}

TEST_F(EditorTest, TheImageListsHoldEveryPictureOfTheirPacks) {
  TfrmMain& main = Start();
  ASSERT_EQ(main.mipStyle->GetCount(), siStyleImageCount);
  ExpectListOfPack(*main.ilStyle, *main.mipStyle);
  ASSERT_EQ(main.mipProfileCheck->GetCount(), 1);
  ExpectListOfPack(*main.ilProfileCheck, *main.mipProfileCheck);
  ExpectListOfPack(*main.ilCommand, *main.mipCommand);
  EXPECT_EQ(main.ilStyle->Owner(), &main);
  EXPECT_EQ(main.ilProfileCheck->Owner(), &main);

  // The lists as a tool bar draws them, enabled and disabled, on a face colour.
  TBitmap sheet;
  sheet.SetPixelFormat(pf24bit);
  sheet.SetSize(8 + 20 * 35, 8 + 20 * 6);
  sheet.Canvas().Brush().SetColor(TColor(0xF0F0F0));
  sheet.Canvas().FillRect(TRect{0, 0, sheet.Width(), sheet.Height()});
  int y = 4;
  for (const TImageList* list : {main.ilStyle, main.ilProfileCheck, main.ilCommand})
    for (bool enabled : {true, false}) {
      for (int i = 0; i < list->Count(); ++i) list->Draw(&sheet.Canvas(), 4 + 20 * i, y, i, enabled);
      y += 20;
    }
  SavePicture(DibToImage(sheet.Image()), "main_image_lists");
}

}  // namespace
}  // namespace vn::test
