/*
 * Checks the QR encoder against known numbers, without a decoder. Text goes into a TQRCode through
 * a stream, the settings narrow how it is encoded, and Update builds the segments, codewords,
 * modules and bitmap that the tests then read. The detected mode can be read before Update, and
 * Draw needs no Update from the caller. One test runs the core Encode function beside the wrapper
 * and expects equal symbols. Data that does not fit leaves the results empty and Fits false, with
 * no exception expected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/symbols/qr_code.h"

namespace {

// An empty text skips the write and hands over an empty stream, which is a valid input and encodes
// as a symbol with a character count of zero.
void SetText(TQRCode& qr, const std::string& text) {
  TMemoryStream s;
  if (!text.empty()) s.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  qr.SetData(s);
}

}  // namespace

TEST(QREncoder, EightDigitsAtLevelMMatchTheKnownCodewords) {
  TQRCode qr;
  SetText(qr, "01234567");
  qr.Update();
  // The mode takes 4 bits, the count 10, and the digits 10 + 10 + 7 as groups of 3, 3 and 2: 41 in
  // all. The closing terminator is not counted here, though it is the last segment.
  EXPECT_EQ(qr.TotalBits(), 41);
  EXPECT_EQ(qr.CapacityBits(), 128);
  ASSERT_GE(qr.SegmentValues().size(), 2u);
  EXPECT_EQ(qr.SegmentValues()[0], 1);
  EXPECT_EQ(qr.SegmentBits()[0], 4);
  EXPECT_EQ(qr.SegmentValues()[1], 8);
  EXPECT_EQ(qr.SegmentBits()[1], 10);
  EXPECT_EQ(qr.SegmentValues().back(), 0);
  EXPECT_EQ(qr.SegmentBits().back(), 4);
  // The 41 bits and the 4-bit terminator fill six bytes once padded with zeros. 0xEC and 0x11 then
  // alternate up to the 16 data codewords of the 128-bit capacity, and the last ten bytes are
  // error correction.
  const std::vector<uint8_t> expected = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC,
                                         0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xA5, 0x24,
                                         0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
  EXPECT_EQ(qr.TotalCodewords(), 26);
  EXPECT_EQ(qr.Codewords(), expected);
  EXPECT_EQ(qr.EncodeMode(), '0');
  EXPECT_EQ(qr.Version(), 1);
}

TEST(QREncoder, TheCoreGivesTheWrappersModulesFromBytesAlone) {
  const std::string text = "HELLO WORLD";
  vn::layout::qr::Options options;
  // The core is told the mode here, while the wrapper below finds 'A' from the text itself.
  options.EncodeMode = 'A';
  options.ErrorCorrectLevel = 'Q';
  const vn::layout::qr::Symbol symbol =
      vn::layout::qr::Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), options);
  TQRCode qr;
  SetText(qr, text);
  qr.SetErrorCorrectLevel('Q');
  qr.Update();
  EXPECT_EQ(symbol.ModuleCount, 21);
  EXPECT_EQ(symbol.ModuleCount, qr.ModuleCount());
  EXPECT_EQ(symbol.Modules, qr.Modules());
  EXPECT_EQ(symbol.Codewords, qr.Codewords());
  EXPECT_EQ(symbol.MaskNo, qr.MaskNo());

  // One character over the limit must give a symbol without modules, so a caller has to look at
  // Fits before it draws.
  const std::string tooLong(vn::layout::qr::kMaxCharacters + 1, '1');
  const vn::layout::qr::Symbol none = vn::layout::qr::Encode(reinterpret_cast<const uint8_t*>(tooLong.data()),
                                                             tooLong.size(), vn::layout::qr::Options{});
  EXPECT_FALSE(none.Segments.Fits);
  EXPECT_EQ(none.ModuleCount, 0);
  EXPECT_TRUE(none.Modules.empty());
}

TEST(QREncoder, DetectsTheModeFromTheData) {
  struct Case {
    std::string text;
    char mode;
  } cases[] = {
      {"", '8'},       {"0123", '0'},       {"HELLO WORLD", 'A'}, {"hello world", '8'},
      {"123ABC", 'A'}, {"AB$%*+-./:", 'A'}, {"A_B", '8'},         {std::string("A\x80", 2), '8'},
  };
  for (const Case& c : cases) {
    TQRCode qr;
    SetText(qr, c.text);
    // The mode is read without Update, so setting the data must be enough to settle it. One
    // character outside a set moves the whole text to a wider mode, as the underscore does in
    // "A_B".
    EXPECT_EQ(qr.EncodeMode(), c.mode) << c.text;
  }
  // An object that was never given data still encodes: version 1 with a count segment of 0.
  TQRCode empty;
  empty.Update();
  EXPECT_EQ(empty.Version(), 1);
  EXPECT_EQ(empty.SegmentValues()[1], 0);
}

TEST(QREncoder, BitmapIsTheSymbolWithItsQuietZone) {
  TQRCode qr;
  SetText(qr, "QR");
  qr.Update();
  // The bitmap has one pixel per module, so 21 modules and a margin of 4 on both sides make 29.
  EXPECT_EQ(qr.Bitmap().Width(), 29);
  EXPECT_EQ(qr.Bitmap().Height(), 29);
  EXPECT_EQ(qr.Bitmap().PixelFormat(), pf24bit);
  // The top-left finder's corner module, just inside the quiet zone.
  EXPECT_EQ(qr.Bitmap().ScanLine(4)[3 * 4], 0);
  // Pixels take three bytes, so the pixel at x = 3 starts at byte 9 of its row.
  EXPECT_EQ(qr.Bitmap().ScanLine(3)[3 * 3], 0xFF);
  qr.SetMergin(0);
  qr.Update();
  EXPECT_EQ(qr.Bitmap().Width(), 21);
  EXPECT_EQ(qr.ModuleCount(), 21);
}

TEST(QREncoder, InvalidSettingsChangeNothing) {
  TQRCode qr;
  SetText(qr, "ABC");
  qr.SetAutoVersion(false);
  // The text would fit version 1. Fixing 3 and mask 5 gives values that a fallback to automatic
  // settings or defaults would be likely to disturb.
  qr.SetVersion(3);
  qr.SetAutoMask(false);
  qr.SetMaskNo(5);
  qr.Update();
  const std::vector<uint8_t> before = qr.Modules();
  // Each value lies outside its range: versions run from 1 to 40, masks from 0 to 7, and a margin
  // cannot be negative. A refused value leaves the former one in place.
  qr.SetVersion(41);
  qr.SetVersion(0);
  qr.SetErrorCorrectLevel('X');
  qr.SetEncodeMode('K');
  qr.SetMaskNo(8);
  qr.SetMaskNo(-1);
  qr.SetMergin(-1);
  EXPECT_EQ(qr.Version(), 3);
  EXPECT_EQ(qr.ErrorCorrectLevel(), 'M');
  EXPECT_EQ(qr.MaskNo(), 5);
  EXPECT_EQ(qr.Mergin(), 4);
  // The encode mode is not read back, so a wrongly accepted 'K' could show only in the rebuilt
  // modules.
  qr.Update();
  EXPECT_EQ(qr.Modules(), before);
}

// A run of six or more equal modules scores its length less 2, so 6 gives 4 and 13 gives 11, while
// a run of five scores nothing. Each 1011101 adds 40. The line "10111010000000" has one such
// pattern and seven light modules: 40 + 5 = 45.
TEST(QREncoder, LinePenaltyScoresLongRunsAndFinderLikePatterns) {
  struct Case {
    std::string line;
    int penalty;
  } cases[] = {
      {"0111110000000", 0 + 5},  // five dark: nothing; seven light: 5
      {"1111101010101", 0},     {"1111110101010", 4},   {"1111111010101", 5},
      {"0101010111111", 4},                                               // a run reaching the end still scores
      {"1010101011111", 0},     {"0000000000000", 11},  {"1011101", 40},  // no light border needed
      {"10111010000000", 45},   {"10111011011101", 80}, {"1011100101", 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> line;
    // LinePenalty takes one byte per module, 1 for dark, so the characters are turned into numbers
    // first.
    for (char ch : c.line) line.push_back(ch == '1');
    EXPECT_EQ(vn::layout::qr::LinePenalty(line.data(), static_cast<int32_t>(line.size())), c.penalty) << c.line;
  }
}

// The lower case letters force byte mode, which sets the limits. Version 1 at level M has 128
// bits: less 4 for the mode and 8 for the count, 116 remain, which is 14 bytes and not 15.
TEST(QREncoder, DataBeyondTheLargestSymbolIsRefused) {
  struct Case {
    char level;
    int fixedVersion;  // 0: automatic
    size_t bytes;
    bool fits;
  } cases[] = {
      {'M', 0, 2331, true},  {'M', 0, 2332, false}, {'L', 0, 2953, true},
      {'L', 0, 2954, false}, {'H', 0, 1273, true},  {'H', 0, 1274, false},
      {'M', 1, 14, true},    {'M', 1, 15, false},   {'M', 0, 100000, false},
  };
  for (const Case& c : cases) {
    TQRCode qr;
    qr.SetErrorCorrectLevel(c.level);
    if (c.fixedVersion) {
      qr.SetAutoVersion(false);
      qr.SetVersion(c.fixedVersion);
    }
    SetText(qr, std::string(c.bytes, 'a'));
    qr.Update();
    EXPECT_EQ(qr.Fits(), c.fits) << c.level << " " << c.bytes;
    if (c.fits) {
      EXPECT_EQ(qr.Codewords().size(), static_cast<size_t>(qr.TotalCodewords()));
      EXPECT_GT(qr.Bitmap().Width(), 0);
    } else {
      EXPECT_TRUE(qr.Codewords().empty());
      EXPECT_TRUE(qr.Bitmap().Empty());
    }
  }
}

TEST(QREncoder, TheLargestNumericSymbolHolds7089Digits) {
  for (size_t digits : {7089u, 7090u}) {
    TQRCode qr;
    qr.SetErrorCorrectLevel('L');
    SetText(qr, std::string(digits, '7'));
    qr.Update();
    // At level L the mode, a 14-bit count and 2363 groups of three digits take 4 + 14 + 23630 =
    // 23648 bits, which is exactly 2956 codewords. One more digit needs 4 bits that are not there,
    // yet the version still reads 40.
    EXPECT_EQ(qr.Fits(), digits == 7089) << digits;
    EXPECT_EQ(qr.Version(), 40);
  }
}

// The chosen mode is only followed when the data allows it. Capitals turn the numeric choice into
// alphanumeric, indicator 2, and lower case letters turn it into bytes, indicator 4.
TEST(QREncoder, ExplicitNumericModeWithLettersUsesTheDetectedMode) {
  TQRCode qr;
  qr.SetAutoEncodeMode(false);
  qr.SetEncodeMode('0');
  SetText(qr, "12AB");
  qr.Update();
  EXPECT_EQ(qr.SegmentValues()[0], 2);
  SetText(qr, "12ab");
  qr.Update();
  EXPECT_EQ(qr.SegmentValues()[0], 4);
}

TEST(QREncoder, KanjiModeSplitsShiftJisText) {
  TQRCode qr;
  qr.SetKanjiMode(true);
  // "A" then the two kanji 0x935F 0xE4AA.
  SetText(qr, std::string("A\x93\x5F\xE4\xAA", 5));
  qr.Update();
  // Kanji are packed into 13 bits: 0x935F less 0x8140 is 0x121F, and 0x12 * 0xC0 + 0x1F = 0x0D9F.
  // From 0xE040 up the offset is 0xC140, so 0xE4AA becomes 0x236A and then 0x1AAA. The kanji count
  // is 2 characters, not 4 bytes.
  const std::vector<int32_t> values = {4, 1, 'A', 8, 2, 0x0D9F, 0x1AAA, 0};
  const std::vector<int32_t> bits = {4, 8, 8, 4, 8, 13, 13, 4};
  EXPECT_EQ(qr.SegmentValues(), values);
  EXPECT_EQ(qr.SegmentBits(), bits);
  // Text without kanji keeps the one-segment encoding.
  SetText(qr, "HELLO");
  qr.Update();
  EXPECT_EQ(qr.SegmentValues()[0], 2);
}

TEST(QREncoder, AssignCopiesDataAndSettings) {
  TQRCode a, b;
  SetText(a, "COPY ME");
  a.SetErrorCorrectLevel('H');
  a.SetMergin(2);
  a.Update();
  b.Assign(&a);
  EXPECT_EQ(b.Data().Size(), 7);
  EXPECT_EQ(b.ErrorCorrectLevel(), 'H');
  EXPECT_EQ(b.Mergin(), 2);
  // The bitmap is compared before b has been updated. MarkChanged then forces a new encoding, so
  // equal modules show that the data and settings came across and not just the finished picture.
  EXPECT_EQ(b.Bitmap().Width(), a.Bitmap().Width());
  b.MarkChanged();
  b.Update();
  EXPECT_EQ(b.Modules(), a.Modules());
}

TEST(QREncoder, DrawStretchesTheSymbolAndDrawsNothingWhenItDoesNotFit) {
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(58, 58);  // two pixels per module of 21 + 2 x 4
  TQRCode qr;
  SetText(qr, "DRAW");
  // Draw must encode by itself, as nothing has called Update since the text was set.
  qr.Draw(target.Canvas(), TRect{0, 0, 58, 58});
  auto grey = [&](int x, int y) { return target.ScanLine(y)[3 * x]; };
  // A pixel's module is its position halved, less the margin of 4: 7 gives -1, 8 gives 0, 11 gives
  // 1 and 13 gives 2.
  EXPECT_EQ(grey(7, 7), 0xFF);    // quiet zone
  EXPECT_EQ(grey(8, 8), 0);       // finder corner at module (4, 4)
  EXPECT_EQ(grey(11, 11), 0xFF);  // the finder's light ring
  EXPECT_EQ(grey(13, 13), 0);     // its dark centre
  TBitmap blank;
  blank.SetPixelFormat(pf24bit);
  blank.SetSize(58, 58);
  SetText(qr, std::string(3000, 'a'));
  qr.Draw(blank.Canvas(), TRect{0, 0, 58, 58});
  EXPECT_FALSE(qr.Fits());
  // This pixel would be the dark finder corner if anything had been drawn; the new bitmap's white
  // must still be there.
  EXPECT_EQ(blank.ScanLine(8)[3 * 8], 0xFF);
}
