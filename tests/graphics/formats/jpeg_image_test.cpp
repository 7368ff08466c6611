/*
 * Checks reading JPEG sizes without decoding, decoding at four scales, and the errors for damaged
 * or unsupported data. Frame builds just the start of a JPEG up to its component count, enough for
 * the probe and for refusals; whole pictures are compressed from a gradient. Damaged data go
 * through both image classes, each loaded and then made to decode, as the error may come at either
 * step.
 */
#include <gtest/gtest.h>

#include "graphics/picture_test_data.h"

namespace {

vn::test::InitPictureFormats init;

// A frame header of the given marker in front of nothing else.
std::string Frame(uint8_t marker, int w, int h, int comps, const std::string& before = "") {
  std::string s = "\xFF\xD8";
  s += before;
  s += char(0xFF);
  s += char(marker);
  // The length 17 fits three components and stays the same for other counts; the data end right
  // after the count. Height comes before width, high byte first: 640 is 02 80.
  s += std::string("\x00\x11\x08", 3);
  s += char(h >> 8);
  s += char(h & 255);
  s += char(w >> 8);
  s += char(w & 255);
  s += char(comps);
  return s;
}

TEST(JPEGProbe, ReadsTheFirstFrameHeaderAndKeepsThePosition) {
  const std::string app = std::string("\xFF\xE0\x00\x04\xAB\xCD", 6);
  struct Case {
    std::string data;
    int w, h, c;
  } cases[] = {
      {Frame(0xC0, 640, 480, 3), 640, 480, 3},
      {Frame(0xC2, 100, 50, 3, app), 100, 50, 3},           // progressive behind an APP segment
      {Frame(0xC9, 7, 9, 1, "\xFF\xFF\xFF\x01"), 7, 9, 1},  // fill bytes and a marker without length
      {Frame(0xC1, 1, 1, 4), 1, 1, 4},
      {"\xFF\xD9\x00", -1, -1, -1},                              // no start of image
      {std::string("\xFF\xD8\xFF\xE0\x7F\xFF", 6), -1, -1, -1},  // segment longer than the data
      {"", -1, -1, -1},
  };
  for (const Case& c : cases) {
    // Two bytes in front show that the probe starts at the current position and returns to it, not
    // to the start.
    TStringStream s("xy" + c.data);
    s.SetPosition(2);
    const TJPEGProbe p = ProbeJPEG(s);
    EXPECT_EQ(p.Width, c.w);
    EXPECT_EQ(p.Height, c.h);
    EXPECT_EQ(p.Components, c.c);
    EXPECT_EQ(s.Position(), 2);
  }
}

TEST(JPEGImage, DecodesAtEveryScaleAndKeepsItsData) {
  const std::string data = vn::test::JpegOf(vn::test::Gradient(203, 97));
  TJPEGImage j;
  TStringStream in(data);
  j.LoadFromStream(in);
  // Sizes round up: 203 / 8 = 25.4 gives 26 and 97 / 8 = 12.1 gives 13.
  const struct {
    TJPEGScale scale;
    int w, h;
  } scales[] = {{jsFullSize, 203, 97}, {jsHalf, 102, 49}, {jsQuarter, 51, 25}, {jsEighth, 26, 13}};
  for (const auto& s : scales) {
    j.SetScale(s.scale);
    EXPECT_EQ(j.Width(), s.w);
    EXPECT_EQ(j.Height(), s.h);
    EXPECT_EQ(j.Bitmap().Width(), s.w);
    EXPECT_EQ(j.Bitmap().Height(), s.h);
  }
  TStringStream out;
  j.SaveToStream(out);
  // Saving after the scaled decodes must give the loaded bytes, not a new compression.
  EXPECT_EQ(out.DataString(), data);
  // Colours survive the compression closely.
  j.SetScale(jsFullSize);
  const COLORREF c = j.Bitmap().Image().PixelColor(150, 80);
  const COLORREF want = RGB(150 * 255 / 203, 80 * 255 / 97, 230);
  EXPECT_NEAR(GetRValue(c), GetRValue(want), 12);
  EXPECT_NEAR(GetGValue(c), GetGValue(want), 12);
  EXPECT_NEAR(GetBValue(c), GetBValue(want), 12);
}

TEST(JPEGImage, DamagedDataRaiseThePictureError) {
  const std::string good = vn::test::JpegOf(vn::test::Gradient(64, 48));
  std::string badHuffman = good;
  for (size_t i = good.size() / 2; i < good.size() / 2 + 40; ++i) badHuffman[i] = char(0xFF);
  std::string noTables = good;
  const size_t dqt = noTables.find("\xFF\xDB");
  // Without this check npos + 1 would wrap to 0 and the change below would hit the first byte.
  ASSERT_NE(dqt, std::string::npos);
  noTables[dqt + 1] = char(0xFE);  // the quantisation tables become a comment
  std::string zeroWidth = good;
  const size_t sof = zeroWidth.find("\xFF\xC0");
  // Behind the marker come two length bytes, one precision byte and two height bytes, so the width
  // is at 7 and 8.
  zeroWidth[sof + 7] = zeroWidth[sof + 8] = 0;
  const std::string cases[] = {
      good.substr(0, good.size() / 2),  // cut in the middle of the scan
      good.substr(0, 200),              // cut in the header
      noTables,
      zeroWidth,
      "\xFF\xD8\xFF\xD9",
      std::string("\xFF\xD8", 2) + std::string(500, 'x'),
      "not a jpeg at all",
      badHuffman.substr(0, badHuffman.size() - 2) + "\x12\x34",
  };
  for (const std::string& data : cases) {
    TJPEGImage j;
    EXPECT_THROW(
        {
          TStringStream in(data);
          j.LoadFromStream(in);
          j.DIBNeeded();
        },
        EInvalidGraphic);
    TSafetyJPEGImage s;
    EXPECT_THROW(
        {
          TStringStream in(data);
          s.LoadFromStream(in);
          s.DIBNeeded();
        },
        EInvalidGraphic);
  }
}

TEST(SafetyJPEGImage, RefusesUnsupportedFramesBeforeDecoding) {
  for (const std::string& data : {Frame(0xC0, 10, 10, 4), Frame(0xC2, 0, 10, 3), Frame(0xC3, 10, 10, 3)}) {
    TSafetyJPEGImage s;
    TStringStream in(data);
    try {
      s.LoadFromStream(in);
      FAIL();
    } catch (const EInvalidGraphic& e) {
      // The data hold no scan, so this message shows the refusal came from the frame header.
      EXPECT_EQ(e.Message(), vn::graphics::UnsupportedJPEGMessage());
    }
    EXPECT_TRUE(s.Empty());
  }
  // In the stored form a refused picture is skipped whole.
  TStringStream stored;
  const std::string cmyk = Frame(0xC0, 10, 10, 4);
  WriteSizedData(stored, [&](TStream& s) { s.WriteBuffer(cmyk.data(), int(cmyk.size())); });
  stored.WriteBuffer("tail", 4);
  stored.SetPosition(0);
  TSafetyJPEGImage s;
  EXPECT_THROW(s.ReadData(stored), EInvalidGraphic);
  // The 4-byte size and 12 data bytes are passed over, so reading can go on at 16 with the tail.
  EXPECT_EQ(stored.Position(), int64_t(4 + cmyk.size()));
}

}  // namespace
