/*
 * Tests the JAN code, that is EAN-13 and EAN-8, from the digits to the finished drawing. The first
 * tests check the module patterns and the places of their parts; the next compare drawn pixels
 * with those patterns, so that an error can be traced to the encoding or to the painting. Where
 * zbarimg is installed, drawn symbols are also read back by a decoder. The remaining tests cover
 * the drawable object around the painter: its stream, its turned geometry, its colours and its
 * interfaces.
 */
#include "layout/symbols/jan_code.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "layout/code_page.h"
#include "support/ink_box.h"
#include "layout/layout_init.h"
#include "layout/filer_bytes.h"
#include "platform/rtl/numerics.h"

namespace {

using Page = CodePage;

// The check digit of the code's first n - 1 digits, put last.
std::string WithCheckDigit(std::string code) {
  // Counted from the right, the digits before the check digit weigh 3, 1, 3 and so on. For
  // 490123456789 that gives 34 * 3 + 24 = 126, and the digit that completes it to 130 is 4.
  int sum = 0;
  for (size_t i = 0; i + 1 < code.size(); ++i) sum += (code[i] - '0') * (((code.size() - 1 - i) % 2) ? 3 : 1);
  // The outer remainder turns 10 into 0 when the sum is already a multiple of ten. The last
  // character of the argument is only a placeholder, so the code must not be empty.
  code.back() = char('0' + (10 - sum % 10) % 10);
  return code;
}

// The final 0 is replaced, which makes the code 4901234567894; the shorter one below becomes
// 49123456.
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
  EXPECT_EQ(vn::layout::jan::ModulePattern("4901234567894"),
            "101"
            "0001011"
            "0100111"
            "0011001"
            "0010011"
            "0100001"
            "0011101"
            "01010"
            "1001110"
            "1010000"
            "1000100"
            "1001000"
            "1110100"
            "1011100"
            "101");
  // Eight digits give 3 + 28 + 5 + 28 + 3 = 67 modules. No leading digit has to be encoded here,
  // so all four left digits use the same kind of pattern.
  EXPECT_EQ(vn::layout::jan::ModulePattern("49123456"),
            "101"
            "0100011"
            "0001011"
            "0011001"
            "0010011"
            "01010"
            "1000010"
            "1011100"
            "1001110"
            "1010000"
            "101");
  // The codes fail either by their length of 0, 12 or 14, or by one character that is not a digit
  // in a code of valid length.
  for (const char* bad : {"", "490123456789", "49012345678945", "49012345678a4", "4901234 67894", "4912345-"})
    EXPECT_EQ(vn::layout::jan::ModulePattern(bad), "") << bad;
}

TEST(JANCode, PartsPlaceTheGuardsAndDigitsTheirModules) {
  // EAN-13: the leading 4 has no part; the centre guard follows six digits.
  const std::vector<vn::layout::jan::Part> parts = vn::layout::jan::Parts("4901234567894");
  // Three guards and twelve digits.
  ASSERT_EQ(parts.size(), 15u);
  EXPECT_EQ(parts[0].First, 0);
  // Guards carry 0 here, whereas digits carry their character, so a part for the digit '0' is not
  // mistaken for a guard.
  EXPECT_EQ(parts[0].Digit, 0);
  EXPECT_EQ(parts[1].First, 3);
  EXPECT_EQ(parts[1].Digit, '9');
  // The start guard takes 3 modules and six digits take 7 each: 3 + 42 = 45. With the 5 of the
  // centre guard the right half starts at 50, and the end guard at 50 + 42 = 92.
  EXPECT_EQ(parts[7].First, 45);
  EXPECT_STREQ(parts[7].Modules, vn::layout::jan::CentreGuard);
  EXPECT_EQ(parts[8].First, 50);
  EXPECT_EQ(parts[14].First, 92);
  // The 95 modules of the pattern plus a quiet zone of 7 on each side; for eight digits it is 67 +
  // 14 = 81.
  EXPECT_EQ(vn::layout::jan::SymbolModuleCount("4901234567894"), 109);
  EXPECT_EQ(vn::layout::jan::Parts("49123456").size(), 11u);
  EXPECT_EQ(vn::layout::jan::SymbolModuleCount("49123456"), 81);
  EXPECT_TRUE(vn::layout::jan::Parts("4912345").empty());
  EXPECT_EQ(vn::layout::jan::SymbolModuleCount("4912345"), 0);
}

TEST(JANCode, CodesThatCannotBeDrawnLeaveThePageUntouched) {
  for (const char* bad :
       {"", "490123456789", "49012345678945", "49012345678a4", "4912345/", "\xff\xff\xff\xff\xff\xff\xff\xff"}) {
    // The grey page would show a white background or a frame just as well as bars, so a bad code
    // has to be rejected before anything is painted.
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
    // The symbol is 1090 or 810 pixels wide, so the module edges fall on whole pixels and need no
    // rounding.
    const int w = c.modules * 10;
    Page page(w + 40, 200);
    const TRect rect{20, 20, 20 + w, 170};
    TJANCode painter;
    painter.Draw(page.canvas, c.code, false, false, 0, rect);
    EXPECT_EQ(painter.ModuleCount(), c.modules);
    // The painter includes the quiet zones in its width, but the pattern starts at the guard, so 7
    // light modules are added on each side.
    const std::string pattern = std::string(7, '0') + vn::layout::jan::ModulePattern(c.code) + std::string(7, '0');
    ASSERT_EQ(int(pattern.size()), c.modules);
    std::string row;
    // Row 95 is halfway between the top at 20 and the bottom at 170. The 20 pixels of margin on
    // either side must stay light.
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
  const std::string pattern = std::string(7, '0') + vn::layout::jan::ModulePattern(kEan13) + std::string(7, '0');
  // Follows the middle column of a module down from the top and returns the first row that is not
  // dark. For a light module that is 20, so it is only of use for dark ones.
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
  // Modules 10 to 51 are the six left digits: 7 of quiet zone and 3 of start guard come before
  // them, and the centre guard starts at 52.
  for (int m = 10; m < 52; ++m)
    if (pattern[m] == '1') {
      // The first dark module sets the depth that all the others are compared with.
      if (dataBottom < 0) dataBottom = barBottom(m);
      EXPECT_EQ(barBottom(m), dataBottom) << m;
    }
  // The centre guard reads 01010 from module 52, so its first bar is at 53. The end guard has its
  // bars at 99 and 101.
  EXPECT_EQ(barBottom(53), guard);
  EXPECT_EQ(barBottom(99), guard);
  EXPECT_EQ(barBottom(101), guard);
  EXPECT_LT(dataBottom, guard - 5);
  // The leading digit is inked in the quiet zone left of the start guard;
  // the right quiet zone stays clear.
  bool leftInk = false, rightInk = false;
  for (int y = 20; y < 220; ++y) {
    for (int x = 20; x < 20 + 70; ++x) leftInk = leftInk || page.Dark(x, y);
    // The end guard finishes with module 101, so the right quiet zone covers the modules from 102
    // on.
    for (int x = 20 + 102 * 10; x < 20 + w; ++x) rightInk = rightInk || page.Dark(x, y);
  }
  EXPECT_TRUE(leftInk);
  EXPECT_FALSE(rightInk);
}

TEST(JANCode, FrameShrinksTheSymbolByOneMillimetre) {
  // The extra 20 pixels make up for the frame, which takes 10 from each side; the bars are left
  // with a width of 1090.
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
  // The 1090 pixels do not divide evenly by 81 modules: 7 * 1090 / 81 is rounded to 94, so the
  // first bar starts at 124.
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
  // Turned digits need a font of their own height and escapement, which the painter must not leave
  // behind on the caller's canvas.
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
      {kEan13, false, true, 0},  {kEan13, true, true, 0},      {kEan13, false, false, 90},
      {kEan13, true, true, 180}, {kEan8, false, true, 0},      {kEan8, true, true, 270},
      {kEan8, false, false, 0},  {"96385074", true, false, 0}, {"9780306406157", false, true, 0},
  };
  for (const Case& c : cases) {
    // 30 x 10 mm drawn at four pixels a unit would be large; the default
    // size at one pixel a unit is what a 254-ppi printout shows.
    Page page(700, 700);
    // The rectangle is centred on the page, so after a quarter turn its 600 by 200 pixels still
    // fit within the 700.
    const TRect rect{50, 250, 650, 450};
    DrawJANCode(page.canvas, c.code, rect, c.frame, c.digits, c.angle);
    const std::string label = c.code + "-" + std::to_string(c.angle) + (c.frame ? "-frame" : "");
    // The decoder reports the check digit too, so the full code has to come back.
    EXPECT_EQ(page.Decode(label), c.code) << label;
  }
}

namespace {
using namespace filer_bytes;

class JANObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test of this fixture needs the layout module set up and text output installed before it
    // creates an object.
    InitializeLayoutModule();
    vn::InstallCanvasText();
  }
};
}  // namespace

TEST_F(JANObjectTest, StreamsItsPropertiesAlways) {
  TLOJANCode jan;
  EXPECT_EQ(jan.ObjectRect(), (TRect{0, 0, 300, 100}));
  EXPECT_TRUE(jan.ShowNumber());
  jan.SetJANCode(kEan13);
  jan.SetAngle(90);
  jan.Font().SetName("ＭＳ 明朝"_sj);
  const std::string bytes = StreamOf(jan);
  const std::string head = Prop("Angle", Int(90)) + Prop("JANCode", Str(kEan13));
  const size_t angle = bytes.find(head);
  // ShowFrame is expected even though it is false, and the zero byte after it closes the property
  // list.
  const size_t flags = bytes.find(Prop("ShowNumber", Bool(true)) + Prop("ShowFrame", Bool(false)) + '\0');
  ASSERT_NE(angle, std::string::npos);
  ASSERT_NE(flags, std::string::npos);
  EXPECT_LT(angle, flags);
  EXPECT_EQ(bytes.substr(angle + head.size() + 1, 5), "Font.");  // after the name's length
  EXPECT_NE(bytes.find("ＭＳ 明朝"_sj, angle), std::string::npos);

  TLOJANCode back;
  ReadInto(bytes, back);
  EXPECT_EQ(back.JANCode(), kEan13);
  EXPECT_EQ(back.Angle(), 90);
  EXPECT_EQ(back.Font().Name(), "ＭＳ 明朝"_sj);
  // Writing the object that was read must give the same bytes, which also covers properties not
  // compared one by one above.
  EXPECT_EQ(StreamOf(back), bytes);
  TLOJANCode copy;
  copy.Assign(&jan);
  EXPECT_EQ(StreamOf(copy), bytes);
}

TEST_F(JANObjectTest, TurnedGeometry) {
  struct Case {
    int angle;
    TRect bounds;
    TPoint inside, outside;  // the outside point lies in the unturned rectangle
  };
  const Case cases[] = {
      {0, {100, 100, 400, 200}, {390, 110}, {401, 150}},
      {90, {200, 0, 300, 300}, {250, 20}, {120, 150}},
      {180, {100, 100, 400, 200}, {110, 190}, {99, 150}},
  };
  for (const Case& c : cases) {
    TLOJANCode jan;
    // The box turns about its centre (250, 150): at 90 degrees its 300 by 100 become 100 by 300,
    // from (200, 0) to (300, 300).
    jan.SetObjectRect({100, 100, 400, 200});
    jan.SetAngle(c.angle);
    TRect bounds;
    jan.GetBoundsRect(bounds);
    EXPECT_EQ(bounds, c.bounds) << c.angle;
    EXPECT_TRUE(jan.HitTest(c.inside)) << c.angle;
    EXPECT_FALSE(jan.HitTest(c.outside)) << c.angle;
  }
  // Sizing a turned code sizes its box.
  TLOJANCode jan;
  jan.SetObjectRect({100, 100, 400, 200});
  jan.SetAngle(90);
  // The size is meant for the box as it appears on the page. At 90 degrees the height of 600
  // therefore becomes the width of the unturned rectangle.
  jan.SetSize(200, 600);
  TRect bounds;
  jan.GetBoundsRect(bounds);
  EXPECT_EQ(bounds.Width(), 200);
  EXPECT_EQ(bounds.Height(), 600);
  EXPECT_EQ(jan.ObjectRect().Width(), 600);
}

TEST_F(JANObjectTest, DigitsTakeTheFrameColourAndTheObjectReadsBack) {
  TLOJANCode jan;
  jan.SetObjectRect({50, 50, 650, 250});
  jan.SetJANCode(kEan13);
  jan.Font().SetHeight(-40);
  TColorSpec red;
  red.SetColor(clRed);
  // The frame colour is passed on to the font, while the bars stay black; the pixel counts below
  // check both.
  jan.SetFrameColor(&red);
  EXPECT_EQ(jan.Font().Color(), clRed);
  CodePage page(700, 300);
  jan.DrawTo(&page.canvas);
  int redPixels = 0, blackPixels = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 700; ++x) {
      // A COLORREF keeps red in its lowest byte, so this value is pure red.
      redPixels += page.Color(x, y) == COLORREF(0x0000FF);
      blackPixels += page.Color(x, y) == 0;
    }
  EXPECT_GT(redPixels, 100);
  EXPECT_GT(blackPixels, 10000);
  if (!HaveZbarimg()) GTEST_SKIP() << "zbarimg is not installed; decoder part skipped";
  EXPECT_EQ(page.Decode("jan-object"), kEan13);
}

TEST_F(JANObjectTest, InterfacesReachTheCode) {
  TLOJANCode jan;
  IPtr<IDOFont> font;
  ASSERT_TRUE(QueryObjectInterface(&jan, font));
  TFont other;
  other.SetName("ＭＳ 明朝"_sj);
  font->SetFont(&other);
  EXPECT_EQ(jan.Font().Name(), "ＭＳ 明朝"_sj);
  // The interface hands out the object's own font. SetFont copied the settings of the other one
  // and did not adopt the font itself.
  EXPECT_EQ(font->GetFont(), &jan.Font());
  IPtr<IDORotate> rotate;
  ASSERT_TRUE(QueryObjectInterface(&jan, rotate));
  rotate->SetAngle(90);
  EXPECT_EQ(jan.Angle(), 90);
  IPtr<IDOFrameColor> frame;
  ASSERT_TRUE(QueryObjectInterface(&jan, frame));
  EXPECT_NE(frame->GetFrameColor(), nullptr);
  IPtr<IDOProfileLink> link;
  // Asking for an interface that the object does not offer fails without an exception.
  EXPECT_FALSE(QueryObjectInterface(&jan, link));
  IPtr<IDOPosition> position;
  ASSERT_TRUE(QueryObjectInterface(&jan, position));
  EXPECT_FALSE(position->KeepsAspectRatio());
}

TEST(JANCode, AnyStoredAngleDraws) {
  // Angles come from documents; the digits turn with the bars whatever the value.
  for (int angle : {-30, 390, 2147483647, -2147483647 - 1}) {
    Page page(700, 700);
    DrawJANCode(page.canvas, kEan8, {50, 250, 650, 450}, false, true, angle);
    // The last angle is the smallest int, whose negation does not fit into an int, and 390 is more
    // than a full turn. Only the presence of ink is checked, not its position.
    EXPECT_NE(InkBox(*page.bits), TRect{}) << angle;
  }
}
