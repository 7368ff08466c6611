#include "document/jan_code.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/text_api.h"
#include "platform/rtl/numerics.h"
#include "support/zbarimg.h"

namespace {

// A page measured at 254 pixels per inch, so that logical units are document
// units and pixels.
struct Page {
  HBITMAP bits;
  std::unique_ptr<vn::DeviceContext> dc;
  TCanvas canvas;
  Page(int w, int h, COLORREF paper = 0xFFFFFF) : bits(CreateBitmap(w, h, 32)) {
    vn::InstallCanvasText();
    bits->Fill(bits->ColorToValue(paper));
    dc = CreateBitmapDC(bits, 254);
    canvas.SetHandle(dc.get());
    canvas.Font().SetPixelsPerInch(254);
    canvas.Font().SetName("ＭＳ ゴシック"_sj);
    canvas.Font().SetHeight(-40);
    canvas.Font().SetColor(clBlack);
  }
  ~Page() { canvas.SetHandle(nullptr); }
  bool Dark(int x, int y) const { return (bits->PixelColor(x, y) & 0xFF) < 128; }
};

// The check digit of the code's first n - 1 digits, put last.
std::string WithCheckDigit(std::string code) {
  int sum = 0;
  for (size_t i = 0; i + 1 < code.size(); ++i)
    sum += (code[i] - '0') * (((code.size() - 1 - i) % 2) ? 3 : 1);
  code.back() = char('0' + (10 - sum % 10) % 10);
  return code;
}

// What zbarimg reads from the page.
std::string Decode(const Page& page, const std::string& name) {
  const int w = page.bits->Width(), h = page.bits->Height();
  std::string grey(size_t(w) * h, '\0');
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) grey[size_t(y) * w + x] = char(page.bits->PixelColor(x, y) & 0xFF);
  return ZbarDecode(grey, w, h, name);
}

const std::string kEan13 = WithCheckDigit("4901234567890");
const std::string kEan8 = WithCheckDigit("49123450");

}  // namespace

TEST(JANCode, CheckDigitOfKnownCodes) {
  // The helper the decoder tests rely on, against published codes.
  EXPECT_EQ(WithCheckDigit("4901234567890"), "4901234567894");
  EXPECT_EQ(WithCheckDigit("9780306406150"), "9780306406157");
  EXPECT_EQ(WithCheckDigit("96385070"), "96385074");
}

TEST(JANCode, ModulePatternOfKnownCodes) {
  // 4901234567894: parity of 4 is OEOOEE over 901234.
  EXPECT_EQ(vn::jan::ModulePattern("4901234567894"),
            "101"
            "0001011" "0100111" "0011001" "0010011" "0100001" "0011101"
            "01010"
            "1001110" "1010000" "1000100" "1001000" "1110100" "1011100"
            "101");
  EXPECT_EQ(vn::jan::ModulePattern("49123456"),
            "101" "0100011" "0001011" "0011001" "0010011" "01010" "1000010" "1011100" "1001110" "1010000" "101");
  for (const char* bad : {"", "490123456789", "49012345678945", "49012345678a4", "4901234 67894", "4912345-"})
    EXPECT_EQ(vn::jan::ModulePattern(bad), "") << bad;
}

TEST(JANCode, CodesThatCannotBeDrawnLeaveThePageUntouched) {
  for (const char* bad : {"", "490123456789", "49012345678945", "49012345678a4", "4912345/", "\xff\xff\xff\xff\xff\xff\xff\xff"}) {
    Page page(400, 140, 0x808080);
    DrawJANCode(page.canvas, bad, {10, 10, 310, 110}, true, true, 0);
    bool untouched = true;
    for (int y = 0; y < 140 && untouched; ++y)
      for (int x = 0; x < 400 && untouched; ++x) untouched = page.bits->PixelColor(x, y) == 0x808080;
    EXPECT_TRUE(untouched) << bad;
  }
}

TEST(JANCode, BarsCoverExactlyTheirModules) {
  // Ten pixels a module: every column of a middle row shows its module.
  struct Case {
    std::string code;
    int modules;
  };
  for (const Case& c : {Case{kEan13, 109}, Case{kEan8, 81}}) {
    const int w = c.modules * 10;
    Page page(w + 40, 200);
    const TRect rect{20, 20, 20 + w, 170};
    TJANCode painter;
    painter.Draw(page.canvas, c.code, false, false, 0, rect);
    EXPECT_EQ(painter.ModuleCount(), c.modules);
    const std::string pattern = std::string(7, '0') + vn::jan::ModulePattern(c.code) + std::string(7, '0');
    ASSERT_EQ(int(pattern.size()), c.modules);
    std::string row;
    for (int x = 0; x < w + 40; ++x) row += page.Dark(x, 95) ? '1' : '0';
    std::string expected = std::string(20, '0');
    for (char m : pattern) expected += std::string(10, m);
    expected += std::string(20, '0');
    EXPECT_EQ(row, expected) << c.code;
    // Without digits every bar runs the full height.
    for (int x = 20; x < 20 + w; x += 10)
      EXPECT_EQ(page.Dark(x, 20) && page.Dark(x, 169) && !page.Dark(x, 170), pattern[(x - 20) / 10] == '1') << x;
  }
}

TEST(JANCode, DigitsShortenTheDataBarsAndSitInTheirCells) {
  const int w = 1090;
  Page page(w + 40, 240);
  const TRect rect{20, 20, 20 + w, 220};
  DrawJANCode(page.canvas, kEan13, rect, false, true, 0);
  const std::string pattern = std::string(7, '0') + vn::jan::ModulePattern(kEan13) + std::string(7, '0');
  auto barBottom = [&](int module) {
    const int x = 20 + module * 10 + 5;
    int y = 20;
    while (y < 220 && page.Dark(x, y)) ++y;
    return y;
  };
  const int guard = barBottom(7);
  // Start guard, centre guard and end guard reach the same depth; every data
  // bar ends higher, by half a digit.
  int dataBottom = -1;
  for (int m = 10; m < 52; ++m)
    if (pattern[m] == '1') {
      if (dataBottom < 0) dataBottom = barBottom(m);
      EXPECT_EQ(barBottom(m), dataBottom) << m;
    }
  EXPECT_EQ(barBottom(53), guard);
  EXPECT_EQ(barBottom(99), guard);
  EXPECT_EQ(barBottom(101), guard);
  EXPECT_LT(dataBottom, guard - 5);
  // The leading digit is inked in the quiet zone left of the start guard;
  // the right quiet zone stays clear.
  bool leftInk = false, rightInk = false;
  for (int y = 20; y < 220; ++y) {
    for (int x = 20; x < 20 + 70; ++x) leftInk = leftInk || page.Dark(x, y);
    for (int x = 20 + 102 * 10; x < 20 + w; ++x) rightInk = rightInk || page.Dark(x, y);
  }
  EXPECT_TRUE(leftInk);
  EXPECT_FALSE(rightInk);
}

TEST(JANCode, FrameShrinksTheSymbolByOneMillimetre) {
  const int w = 1090 + 20;
  Page page(w + 40, 240);
  const TRect rect{20, 20, 20 + w, 220};
  TJANCode painter;
  painter.Draw(page.canvas, kEan8, true, false, 0, rect);
  EXPECT_EQ(painter.SymbolRect(), (TRect{30, 30, 20 + w - 10, 210}));
  // The black frame lies at the edge of the rectangle, white inside it.
  EXPECT_TRUE(page.Dark(21, 120));
  EXPECT_TRUE(page.Dark(20 + w - 2, 120));
  EXPECT_TRUE(page.Dark(120, 21));
  EXPECT_FALSE(page.Dark(27, 120));
  // The start guard begins after 7 modules of the shrunk width.
  const int start = 30 + MulDiv(7, 1090, 81);
  EXPECT_FALSE(page.Dark(start - 1, 120));
  EXPECT_TRUE(page.Dark(start, 120));
  // Without the frame the white background has no visible edge.
  Page plain(w + 40, 240, 0xFFFFFF);
  DrawJANCode(plain.canvas, kEan8, rect, false, false, 0);
  EXPECT_FALSE(plain.Dark(21, 120));
}

TEST(JANCode, CanvasFontComesBack) {
  Page page(400, 140);
  const LOGFONT before = page.canvas.Font().LogFont();
  DrawJANCode(page.canvas, kEan13, {10, 10, 310, 110}, false, true, 30);
  const LOGFONT after = page.canvas.Font().LogFont();
  EXPECT_EQ(after.lfEscapement, before.lfEscapement);
  EXPECT_EQ(after.lfHeight, before.lfHeight);
}

TEST(JANCodeDecode, SymbolsReadBackWithTheirCheckDigits) {
  if (!HaveZbarimg()) GTEST_SKIP() << "zbarimg is not installed; decoder test skipped";
  struct Case {
    std::string code;
    bool frame, digits;
    int angle;
  };
  const Case cases[] = {
      {kEan13, false, true, 0},  {kEan13, true, true, 0},   {kEan13, false, false, 90},
      {kEan13, true, true, 180}, {kEan8, false, true, 0},   {kEan8, true, true, 270},
      {kEan8, false, false, 0},  {"96385074", true, false, 0},  {"9780306406157", false, true, 0},
  };
  for (const Case& c : cases) {
    // 30 x 10 mm drawn at four pixels a unit would be large; the default
    // size at one pixel a unit is what a 254-ppi printout shows.
    Page page(700, 700);
    const TRect rect{50, 250, 650, 450};
    DrawJANCode(page.canvas, c.code, rect, c.frame, c.digits, c.angle);
    const std::string label = c.code + "-" + std::to_string(c.angle) + (c.frame ? "-frame" : "");
    EXPECT_EQ(Decode(page, label), c.code) << label;
  }
}
