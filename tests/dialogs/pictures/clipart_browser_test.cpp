/*
 * Checks how the genres are read and how a swap colour is replaced in a picture built in memory. A
 * genre's item is its caption and folder joined by a comma, with clNone as the colour when it has
 * none. ApplySwapColor takes the swap colour, the chosen colour, the source and the destination,
 * and leaves the source as it was.
 */
#include "dialogs/pictures/clipart_browser.h"

#include "dialogs/content/content_fixture.h"
#include "graphics/picture_ex.h"

namespace {

using ClipArtGenres = ContentTest;

TEST_F(ClipArtGenres, FromTheIndexFileElseTheBuiltInOnes) {
  // No index file has been put yet, so the two built-in genres come back.
  auto builtIn = ReadOnePointGenres();
  ASSERT_EQ(builtIn.size(), 2u);
  EXPECT_EQ(builtIn[0].Item(), "イラスト,Data\\Illust\\OnePoint"_sj);
  EXPECT_EQ(builtIn[1].Item(), "パネル,Data\\Illust\\Panel"_sj);
  EXPECT_EQ(builtIn[1].SwapColor, clNone);

  Put("Illust/Illust.dat",
      "[b]\nName=季節\nDir=Data\\Illust\\Season\nSwapColor=$0000FF\n[a]\nName=動物\nDir=x\n"_sj);
  // The genres keep the order of the file: section b stays before a.
  auto genres = ReadOnePointGenres();
  ASSERT_EQ(genres.size(), 2u);
  EXPECT_EQ(genres[0].Item(), "季節,Data\\Illust\\Season"_sj);
  EXPECT_EQ(genres[0].SwapColor, TColor(0x0000FF));
  EXPECT_EQ(genres[1].SwapColor, clNone);
  EXPECT_EQ(GenreItemCaption(genres[0].Item()), "季節"_sj);
  EXPECT_EQ(GenreItemCaption("no comma"), "");
}

TEST(ClipArtSwap, TheSwapColourIsReplacedOnlyWhenAnotherColourIsChosen) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(2, 1);
  bitmap->Canvas().SetPixels(0, 0, TColor(0x0000FF));
  bitmap->Canvas().SetPixels(1, 0, TColor(0x00FF00));
  TPictureEx source;
  source.SetGraphicOwned(std::move(bitmap));
  source.SetImageID("/c/Data/Illust/Panel/PN001.bmp");

  TPictureEx same;
  ApplySwapColor(TColor(0x0000FF), TColor(0x0000FF), &source, &same);
  // Without a graphic the value falls to clNone, so the check fails instead of reading through a
  // null pointer.
  EXPECT_EQ(same.Graphic() ? static_cast<TBitmap*>(same.Graphic())->Canvas().Pixels(0, 0) : clNone,
            TColor(0x0000FF));
  TPictureEx none;
  // With clNone nothing is replaced, even though another colour is chosen.
  ApplySwapColor(clNone, TColor(0xFF0000), &source, &none);
  EXPECT_EQ(static_cast<TBitmap*>(none.Graphic())->Canvas().Pixels(0, 0), TColor(0x0000FF));

  TPictureEx swapped;
  // Only the pixel equal to the swap colour changes; the green one beside it stays, and the
  // ImageID is carried over.
  ApplySwapColor(TColor(0x0000FF), TColor(0xFF0000), &source, &swapped);
  auto* result = dynamic_cast<TBitmap*>(swapped.Graphic());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Canvas().Pixels(0, 0), TColor(0xFF0000));
  EXPECT_EQ(result->Canvas().Pixels(1, 0), TColor(0x00FF00));
  EXPECT_EQ(swapped.ImageID(), "/c/Data/Illust/Panel/PN001.bmp");
  EXPECT_EQ(static_cast<TBitmap*>(source.Graphic())->Canvas().Pixels(0, 0), TColor(0x0000FF));  // source untouched

  TPictureEx empty, dest;
  // A source without a graphic gives a destination without one.
  ApplySwapColor(TColor(0x0000FF), TColor(0xFF0000), &empty, &dest);
  EXPECT_FALSE(dest.Graphic());
}

}  // namespace
