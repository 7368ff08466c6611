// Symbols read back by a real decoder (zbarimg, a test-only tool).
#include <gtest/gtest.h>

#include <string>

#include "layout/symbols/qr_code.h"
#include "platform/rtl/ansi_string.h"
#include "support/zbarimg.h"

namespace {

// What zbarimg reads from the modules drawn as a grey picture with a quiet
// zone of four modules.
std::string Decode(const TQRCode& qr, const std::string& name) {
  // The picture holds one byte per pixel in rows of side bytes. A version 1 symbol of 21 modules
  // gives side = (21 + 8) * 4 = 116.
  constexpr int kQuiet = 4, kScale = 4;
  int n = qr.ModuleCount(), side = (n + 2 * kQuiet) * kScale;
  std::string pixels(static_cast<size_t>(side) * side, '\xFF');
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (qr.Modules()[y * n + x])
        for (int dy = 0; dy < kScale; ++dy)
          for (int dx = 0; dx < kScale; ++dx)
            pixels[((y + kQuiet) * kScale + dy) * side + (x + kQuiet) * kScale + dx] = 0;
  return ZbarDecode(pixels, side, side, name);
}

void SetText(TQRCode& qr, const std::string& text) {
  TMemoryStream s;
  s.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  qr.SetData(s);
}

// chars counts characters and unitChar is the number of bytes in each, so three kanji give 6 bytes
// and the cut never splits a pair. The unit must not be empty, or the loop would not end.
std::string Repeat(const std::string& unit, size_t chars, size_t unitChar) {
  std::string s;
  while (s.size() < chars * unitChar) s += unit;
  s.resize(chars * unitChar);
  return s;
}

}  // namespace

TEST(QRDecode, EveryModeLevelAndVersionReadsBack) {
  if (!HaveZbarimg()) GTEST_SKIP() << "zbarimg is not installed; decoder test skipped";
  struct Mode {
    const char* name;
    std::string unit;
    size_t charBytes;
    bool kanji;
    int indicator;
  };
  const Mode modes[] = {
      {"numeric", "0123456789", 1, false, 1},
      {"alphanumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 $%*+-./:", 1, false, 2},
      {"byte", "the quick brown fox jumps over 13 lazy dogs; ", 1, false, 4},
      {"kanji", "漢字日本語山田太郎東京都千代田区"_sj, 2, true, 8},
  };
  for (const Mode& mode : modes)
    for (char level : {'L', 'M', 'Q', 'H'})
      for (int version : {1, 2, 7, 10, 20, 27, 40}) {
        // The most characters the version holds, found with automatic version.
        TQRCode qr;
        qr.SetErrorCorrectLevel(level);
        qr.SetKanjiMode(mode.kanji);
        // Below 40 the automatic version alone tells whether the text fits. At 40 it cannot,
        // because the version stays 40 for data that is too long, so there the symbol is built and
        // asked.
        auto fitsIn = [&](size_t chars) {
          SetText(qr, Repeat(mode.unit, chars, mode.charBytes));
          if (version < 40) return qr.Version() <= version;
          qr.Update();
          return qr.Fits();
        };
        // Binary search for the last count that fits; 8000 lies above the 7089 digits of the
        // largest symbol. Rounding mid up lets lo = mid advance: with lo 5 and hi 6, mid is 6,
        // where rounding down would give 5 again and again.
        size_t lo = 1, hi = 8000;
        while (lo < hi) {
          size_t mid = (lo + hi + 1) / 2;
          if (fitsIn(mid))
            lo = mid;
          else
            hi = mid - 1;
        }
        std::string data = Repeat(mode.unit, lo, mode.charBytes);
        // The last probe may have been a count that did not fit, so the text found is set again
        // before the checks.
        SetText(qr, data);
        qr.Update();
        std::string label = std::string(mode.name) + "-" + level + "-" + std::to_string(version);
        ASSERT_TRUE(qr.Fits()) << label;
        ASSERT_EQ(qr.Version(), version) << label;
        ASSERT_EQ(qr.SegmentValues()[0], mode.indicator) << label;
        EXPECT_EQ(Decode(qr, label), mode.kanji ? vn::SjisToUtf8(data) : data) << label;
      }
}

TEST(QRDecode, EveryMaskReadsBack) {
  if (!HaveZbarimg()) GTEST_SKIP() << "zbarimg is not installed; decoder test skipped";
  for (int mask = 0; mask < 8; ++mask) {
    TQRCode qr;
    qr.SetAutoMask(false);
    // With the automatic choice off, each of the eight masks is drawn in turn, including those
    // that scoring would pass over.
    qr.SetMaskNo(mask);
    SetText(qr, "https://example.com/cards?id=" + std::to_string(mask));
    qr.Update();
    EXPECT_EQ(Decode(qr, "mask" + std::to_string(mask)), "https://example.com/cards?id=" + std::to_string(mask))
        << mask;
  }
}

TEST(QRDecode, AddressCardWithJapaneseReadsBack) {
  if (!HaveZbarimg()) GTEST_SKIP() << "zbarimg is not installed; decoder test skipped";
  const AnsiString& card =
      "MECARD:N:山田,太郎;SOUND:ﾔﾏﾀﾞ,ﾀﾛｳ;TEL:0312345678;ADR:東京都千代田区丸の内１丁目１;;"_sj;
  // zbarimg reads kanji segments with the JIS mapping, so the text keeps to
  // characters that it and code page 932 map alike (not "\x81\x7C", say).
  for (bool kanji : {true, false}) {
    TQRCode qr;
    qr.SetKanjiMode(kanji);
    SetText(qr, card);
    qr.Update();
    // Both passes begin with a byte segment: with kanji mode on, the ASCII prefix stands before
    // the first kanji, and with it off the Shift-JIS text as a whole is bytes.
    EXPECT_EQ(qr.SegmentValues()[0], 4);
    EXPECT_EQ(Decode(qr, "mecard"), vn::SjisToUtf8(card)) << kanji;
  }
}
