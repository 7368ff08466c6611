/*
 * Stores, loads and appends integers of 16, 32 and 64 bits with the lowest byte first, and
 * compares the exact bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/little_endian.h"

using namespace vn;

// High bytes of 0x80 and above catch a signed char widened before the shift.
TEST(RtlLittleEndian, LoadsAndStoresAtAnOddAddress) {
  // The spare first byte moves the values off the array's start.
  uint8_t b[1 + 8];
  StoreLE64(b + 1, 0xF1E2D3C4B5A69788ull);
  const uint8_t want[8] = {0x88, 0x97, 0xA6, 0xB5, 0xC4, 0xD3, 0xE2, 0xF1};
  EXPECT_EQ(std::vector<uint8_t>(b + 1, b + 9), std::vector<uint8_t>(want, want + 8));
  EXPECT_EQ(LoadLE64(b + 1), 0xF1E2D3C4B5A69788ull);
  EXPECT_EQ(LoadLE32(b + 1), 0xB5A69788u);
  EXPECT_EQ(LoadLE32(b + 5), 0xF1E2D3C4u);
  EXPECT_EQ(LoadLE16(b + 7), 0xF1E2u);

  StoreLE32(b + 1, 0xFFFFFFFEu);
  StoreLE16(b + 5, 0x8001);
  // The two stores cover six of the eight bytes. The top two still hold 0xF1E2 from the first
  // store, so neither wrote past its own width.
  EXPECT_EQ(LoadLE64(b + 1), 0xF1E28001FFFFFFFEull);
}

TEST(RtlLittleEndian, AppendsToBytesAndToText) {
  std::vector<uint8_t> bytes;
  std::string text;
  AppendLE16(text, 0xFF80);
  AppendLE32(text, 0x80FFFF7Fu);
  AppendLE64(text, 0x0102030405060708ull);
  AppendLE16(bytes, 0xFF80);
  AppendLE32(bytes, 0x80FFFF7Fu);
  AppendLE64(bytes, 0x0102030405060708ull);
  const std::vector<uint8_t> want = {0x80, 0xFF, 0x7F, 0xFF, 0xFF, 0x80, 8, 7, 6, 5, 4, 3, 2, 1};
  EXPECT_EQ(bytes, want);
  EXPECT_EQ(std::vector<uint8_t>(text.begin(), text.end()), want);
  // Offset 2 skips the 16-bit value. Text holds plain chars, which may be signed, so this load
  // also checks that they are not sign-extended.
  EXPECT_EQ(LoadLE32(text.data() + 2), 0x80FFFF7Fu);
}
