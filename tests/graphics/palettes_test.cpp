#include <gtest/gtest.h>

#include <cstring>

#include "graphics/palettes.h"

TEST(Palettes, DefaultPaletteKeepsTheStockColoursAtBothEnds) {
  HPALETTE p = GetDefaultPalette();
  ASSERT_EQ(int(p->Entries.size()), 256);
  const auto& stock = GetStockPalette(DEFAULT_PALETTE)->Entries;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(p->Entries[i], stock[i]);
    EXPECT_EQ(p->Entries[246 + i], stock[10 + i]);
  }
  for (size_t i = 0; i < 256; ++i)
    for (size_t j = i + 1; j < 256; ++j) ASSERT_FALSE(p->Entries[i] == p->Entries[j]) << i << " " << j;
  EXPECT_EQ(GetDefaultPalette(), p);
  RGBQUAD quads[256];
  ASSERT_EQ(GetPaletteRGBQuads(p, quads), 256);
  EXPECT_EQ(quads[9].rgbRed, p->Entries[9].peRed);
  EXPECT_EQ(CreatePaletteFromRGBQuads(quads, 256)->Entries, p->Entries);  // the same colours back
  EXPECT_EQ(GetPaletteRGBQuads(nullptr, quads), 0);
  EXPECT_EQ(GetGrayPalette(), GetGrayPalette());
  EXPECT_EQ(GetGrayPalette()->Entries[77], (PALETTEENTRY{77, 77, 77, 0}));
}

TEST(Palettes, MergeAddsOnlyNewColoursThenFillers) {
  HPALETTE p = CreatePalette({{255, 255, 255, 4}, {10, 20, 30, 0}, {0, 0, 0, 0}, {10, 20, 30, 1}});
  MergeSystemPalette(p, true, 6);
  const std::vector<PALETTEENTRY> expected = {{0, 0, 0, 0}, {10, 20, 30, 0}, {0, 0, 1, 0},
                                              {0, 0, 2, 0}, {0, 0, 3, 0},    {255, 255, 255, 0}};
  EXPECT_EQ(p->Entries, expected);

  HPALETTE q = CreatePalette({{128, 0, 0, 0}, {1, 2, 3, 0}});  // a stock colour repeated
  MergeSystemPalette(q, false, 22);
  ASSERT_EQ(q->Entries.size(), 22u);
  EXPECT_EQ(q->Entries[10], (PALETTEENTRY{1, 2, 3, 0}));
  EXPECT_EQ(q->Entries[11], (PALETTEENTRY{0, 0, 1, 0}));
  EXPECT_EQ(q->Entries[21], (PALETTEENTRY{255, 255, 255, 0}));
}

TEST(Palettes, RiffPaletteStreams) {
  auto riff = [](uint32_t chunk, uint16_t count, int entries) {
    std::string s = "RIFF";
    s.append(4, '\0');
    s += "PAL data";
    for (int i = 0; i < 4; ++i) s += char(chunk >> (8 * i));
    s += '\0';
    s += '\3';
    s += char(count & 0xFF);
    s += char(count >> 8);
    for (int i = 0; i < entries; ++i) s += std::string{char(i), char(2 * i), char(3 * i), '\0'};
    return s;
  };
  struct Case {
    const char* name;
    std::string data;
    int entries;  // -1: refused
  } cases[] = {
      {"two entries", riff(12, 2, 2), 2},
      {"count beyond the chunk", riff(12, 3, 3), -1},
      {"chunk over 256 entries", riff(1032, 257, 257), -1},
      {"short data", riff(12, 2, 1), -1},
      {"not a palette", "RIFF\0\0\0\0WAVEfmt " + std::string(8, '\0'), -1},
      {"empty", "", -1},
  };
  for (const Case& c : cases) {
    TStringStream s(c.data);
    HPALETTE p = ReadPaletteStream(s);
    if (c.entries < 0) {
      EXPECT_FALSE(p) << c.name;
    } else {
      ASSERT_TRUE(p) << c.name;
      ASSERT_EQ(int(p->Entries.size()), c.entries);
      EXPECT_EQ(p->Entries[1], (PALETTEENTRY{1, 2, 3, 0}));
    }
  }
}
