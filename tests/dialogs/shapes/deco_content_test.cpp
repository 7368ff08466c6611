// The shipped decorative-line tiles and picture fonts, as the program reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "dialogs/dialog_test_support.h"
#include "graphics/formats/bmp_format.h"
#include "graphics/resource_images.h"
#include "layout/text/picture_fonts.h"
#include "platform/gdi/graphic.h"

namespace fs = std::filesystem;

namespace {

fs::path DataFolder() { return fs::path(vn::graphics::ModuleFolder()) / "Data"; }

std::unique_ptr<TBitmap> Load(const fs::path& File) {
  auto b = std::make_unique<TBitmap>();
  b->LoadFromFile(File.string());
  return b;
}

// Returns the largest difference in one 8-bit colour channel between two columns, compared row by
// row. For 0x102030 against 0x142838 the channels differ by 8, 8 and 4, which gives 8. The casts
// to int keep the subtraction from wrapping as unsigned.
int ColumnDistance(TBitmap& B, int X0, int X1) {
  int most = 0;
  for (int y = 0; y < B.Height(); ++y) {
    const uint32_t a = B.Canvas().Pixels(X0, y), c = B.Canvas().Pixels(X1, y);
    for (int s = 0; s < 24; s += 8) most = std::max(most, std::abs(int(a >> s & 255) - int(c >> s & 255)));
  }
  return most;
}

class DecoContent : public vn::test::DialogTest {};

TEST_F(DecoContent, TilesOnTheTransparentColourJoinSeamlessly) {
  // Directory iteration has no fixed order; the set sorts the paths, so failures come in the same
  // order on each run.
  std::set<fs::path> tiles;
  for (const auto& e : fs::directory_iterator(DataFolder() / "DecoLine")) tiles.insert(e.path());
  ASSERT_GE(tiles.size(), 24u);
  for (const fs::path& t : tiles) {
    auto b = Load(t);
    ASSERT_GT(b->Width(), 2) << t;
    // Every tile shows its ornament on $F0F0F0 somewhere.
    bool back = false;
    for (int y = 0; y < b->Height() && !back; ++y)
      for (int x = 0; x < b->Width() && !back; ++x) back = b->Canvas().Pixels(x, y) == TColor(0xF0F0F0);
    EXPECT_TRUE(back) << t;
    // The seam is no harder than the steps inside the tile.
    int inside = 0;
    for (int x = 1; x < b->Width(); ++x) inside = std::max(inside, ColumnDistance(*b, x - 1, x));
    // Repeated tiles put the last column beside column 0. If the hardest step inside is 40, a seam
    // of 40 passes and one of 41 fails.
    EXPECT_LE(ColumnDistance(*b, b->Width() - 1, 0), inside) << t;
  }
}

TEST_F(DecoContent, EveryFontIsSixtyFourGlyphsOfOneHeightAndNothingElse) {
  int fonts = 0;
  for (const auto& e : fs::directory_iterator(DataFolder() / "Font")) {
    ASSERT_TRUE(e.is_directory()) << e.path();
    // atoi gives 0 for a name that does not start with a number, so such a folder fails here.
    ASSERT_GT(std::atoi(e.path().filename().c_str()), 0) << e.path();
    std::set<std::string> names;
    std::set<int> heights;
    for (const auto& g : fs::directory_iterator(e.path())) {
      names.insert(g.path().stem().string());
      heights.insert(Load(g.path())->Height());
    }
    ASSERT_EQ(names.size(), 64u) << e.path();
    // With two-digit names, text order equals number order, so the ends of the set are the lowest
    // and highest glyph.
    EXPECT_EQ(*names.begin(), "00");
    EXPECT_EQ(*names.rbegin(), "63");
    EXPECT_EQ(heights.size(), 1u) << e.path();
    ++fonts;
  }
  EXPECT_GE(fonts, 8);
  // Drops a pack loaded earlier, so the count below comes from a fresh load.
  ReleaseImageFontPack();
  EXPECT_EQ(ImageFontPack().GetCount(), fonts * 64);
  // Counts from 1 without gaps, so the font folders need consecutive numbers.
  for (int n = 1; n <= fonts; ++n) {
    TImageFont font;
    font.SetFontNo(n);
    font.SetHeight(100);
    TSize wide{}, narrow{};
    font.TextExtent("WW", wide);
    font.TextExtent("ii", narrow);
    EXPECT_GT(wide.cx, narrow.cx) << "font " << n << " draws its letters at their widths";
  }
  ReleaseImageFontPack();
}

}  // namespace
