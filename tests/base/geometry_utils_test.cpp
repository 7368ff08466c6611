/*
 * Checks rectangle and rounding helpers against worked results, then system queries and URL
 * opening with their outside parts replaced by callbacks. The geometry functions mostly return a
 * new rectangle or point, while NormalizeRect changes its argument. The system part swaps
 * process-wide hooks, so the previous ones must be put back before the test ends.
 */
#include "base/geometry_utils.h"

#include <gtest/gtest.h>

#include "base/system_info.h"
#include "platform/com/hresult.h"
#include "platform/shell/shell.h"

TEST(Geometry, FitAndCover) {
  struct Case {
    TRect source, target, fit, cover;
  } cases[] = {
      {{0, 0, 200, 100}, {0, 0, 100, 100}, {0, 25, 100, 75}, {-50, 0, 150, 100}},
      {{0, 0, 100, 200}, {10, 10, 110, 110}, {35, 10, 85, 110}, {10, -40, 110, 160}},
      {{5, 5, 8, 8}, {0, 0, 30, 20}, {5, 0, 25, 20}, {0, -5, 30, 25}},
      {{0, 0, 3, 7}, {0, 0, 10, 10}, {3, 0, 7, 10}, {0, -6, 10, 17}},         // MulDiv rounds: 4.29 and 23.3
      {{0, 0, 0, 50}, {0, 0, 100, 100}, {50, 50, 50, 50}, {50, 50, 50, 50}},  // empty source
      {{4, 4, 90, 4}, {0, 0, 10, 10}, {5, 5, 5, 5}, {5, 5, 5, 5}},
  };
  // A 200 x 100 source in a 100 x 100 target fits as 100 x 50, centred with 25 above and below. To
  // cover the target it stays 200 wide and hangs over by 50 on each side. An empty source shrinks
  // to the target's centre.
  for (const Case& c : cases) {
    EXPECT_EQ(FitRect(c.source, c.target), c.fit) << c.source.Right << "x" << c.source.Bottom;
    EXPECT_EQ(CoverRect(c.source, c.target), c.cover) << c.source.Right << "x" << c.source.Bottom;
  }
  // The size variants keep the source's top left corner and do not centre: 200 x 100 fitted to 100
  // x 100 gives 100 x 50 at (7, 9).
  EXPECT_EQ(FitRectSize({7, 9, 207, 109}, 100, 100), (TRect{7, 9, 107, 59}));
  EXPECT_EQ(CoverRectSize({7, 9, 207, 109}, 100, 100), (TRect{7, 9, 207, 109}));
  EXPECT_EQ(FitRectSize({7, 9, 7, 9}, 100, 100), (TRect{7, 9, 7, 9}));
}

TEST(Geometry, Rectangles) {
  // The middle, -1.5, goes to -1, towards zero, just as 2.5 goes to 2 in the next check.
  EXPECT_EQ(RectCenter({-3, -3, 0, 0}), (TPoint{-1, -1}));
  EXPECT_EQ(RectCenter({0, 0, 5, 3}), (TPoint{2, 1}));
  TRect r{10, 20, 0, 5};
  NormalizeRect(r);
  EXPECT_EQ(r, (TRect{0, 5, 10, 20}));
  EXPECT_EQ(RectWidth(r), 10);
  EXPECT_EQ(RectHeight(r), 15);
  EXPECT_EQ(CenterRectAt({0, 0, 10, 4}, {100, 100}), (TRect{95, 98, 105, 102}));

  const TRect outer{0, 0, 100, 100};
  EXPECT_TRUE(RectInRect({10, 10, 20, 20}, outer));
  EXPECT_TRUE(RectInRect(outer, outer));
  EXPECT_FALSE(RectInRect({90, 90, 110, 95}, outer));
  // A rectangle of four zeros counts as inside whatever the outer one is, even one far from the
  // origin.
  EXPECT_TRUE(RectInRect({0, 0, 0, 0}, outer));
  EXPECT_TRUE(RectInRect({0, 0, 0, 0}, {500, 500, 600, 600}));
  EXPECT_FALSE(RectInRect({10, 10, 10, 20}, outer));  // empty, not all zero

  EXPECT_EQ(ClampPointToRect({-5, 150}, outer), (TPoint{0, 100}));
  EXPECT_EQ(ClampPointToRect({100, 0}, outer), (TPoint{100, 0}));  // bounds inclusive
  EXPECT_EQ(AddPoint(TPoint{1, 2}, TPoint{10, 20}), (TPoint{11, 22}));
  // Given rectangles, it adds their left and top values alone and ignores right and bottom.
  EXPECT_EQ(AddPoint(TRect{1, 2, 50, 50}, TRect{10, 20, 0, 0}), (TPoint{11, 22}));
}

TEST(Geometry, ScaleRectBetweenLabels) {
  // A 20 x 10 box at (10, 10) on a 100 x 50 label, carried onto a label
  // twice as wide at (200, 0): its centre keeps its relative place.
  const TRect oldLabel{0, 0, 100, 50}, box{10, 10, 30, 20};
  // The centre (20, 15) lies at 0.2 and 0.3 of the old label, so it lands at (240, 15); the width
  // doubles to 40 and the height stays 10.
  EXPECT_EQ(ScaleRectBetween(oldLabel, box, {200, 0, 400, 50}, false), (TRect{220, 10, 260, 20}));
  // Kept proportions: the box's shape fitted into that, about the same centre.
  EXPECT_EQ(ScaleRectBetween(oldLabel, box, {200, 0, 400, 50}, true), (TRect{230, 10, 250, 20}));
  // Halves go to the even side: 5 x 1.5 = 7.5 -> 8 and 3 x 1.5 = 4.5 -> 4.
  EXPECT_EQ(ScaleRectBetween({0, 0, 10, 10}, {0, 0, 5, 3}, {0, 0, 15, 15}, false), (TRect{0, 0, 8, 4}));
  // Labels of the same size move the box only by their offset.
  EXPECT_EQ(ScaleRectBetween(oldLabel, box, {5, 7, 105, 57}, false), (TRect{15, 17, 35, 27}));
  EXPECT_EQ(ScaleRectBetween({0, 0, 0, 50}, box, {0, 0, 100, 50}, false), box);  // no ratio to scale by
}

TEST(Geometry, RoundOffHalvesAwayFromZero) {
  // Halves move away from zero in both directions, unlike the scaling above, where they go to the
  // even side.
  struct Case {
    double x;
    int r;
  } cases[] = {{2.5, 3},    {-2.5, -3},    {0.5, 1}, {-0.5, -1},
               {2.4999, 2}, {-2.4999, -2}, {0, 0},   {1e6 + 0.5, 1000001}};
  for (const Case& c : cases) EXPECT_EQ(RoundOff(c.x), c.r) << c.x;
}

TEST(SystemInfo, PlatformFactsAndHooks) {
  EXPECT_TRUE(IsWinNT());
  EXPECT_FALSE(IsWow64());
  EXPECT_FALSE(IsFloppyDrive('A'));
  // The four parts are shifted into one number: 7 << 16 is 0x70000, access 1 << 14 is 0x4000,
  // function 0x300 << 2 is 0xC00, and the method adds 0.
  EXPECT_EQ(CtlCode(7, 0x0300, 0, 1), 0x74C00u);  // the disk-media query code
  EXPECT_NE(GetAllocationBase(reinterpret_cast<const void*>(&RoundOff)), nullptr);
  EXPECT_EQ(GetAllocationBase(nullptr), nullptr);

  // Starts with nonzero values to show that a failing call clears the rectangle.
  TRect r{1, 1, 1, 1};
  EXPECT_FALSE(HasDefaultPrinter());
  EXPECT_FALSE(PrinterPrintableRect(254, r));
  EXPECT_EQ(r, TRect{});
  EXPECT_FALSE(IsLowColorDisplay());
  // The hooks stand for colour depth, default printer and printable area. A depth of 8 counts as
  // low colour, and 254 dpi gives 254 * 8 = 2032 by 254 * 11 = 2794.
  auto old = vn::base::SetBaseHooks({[] { return 8; }, [] { return true; },
                                     [](int dpi, TRect& out) {
                                       out = {0, 0, dpi * 8, dpi * 11};
                                       return true;
                                     }});
  EXPECT_TRUE(IsLowColorDisplay());
  EXPECT_TRUE(HasDefaultPrinter());
  EXPECT_TRUE(PrinterPrintableRect(254, r));
  EXPECT_EQ(r, (TRect{0, 0, 2032, 2794}));
  vn::base::SetBaseHooks(old);

  EXPECT_FALSE(GetSpecialFolderPath(26, false).empty());
  // The same unknown folder gives an empty string or an exception, depending on the flag.
  EXPECT_EQ(GetSpecialFolderPath(12345, false), "");
  EXPECT_THROW(GetSpecialFolderPath(12345, true), EOleSysError);

  std::vector<std::string> opened;
  // Records the address instead of starting a browser. The file and javascript addresses never
  // reach the opener, so one entry remains.
  auto previous = vn::shell::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  OpenURL(nullptr, "https://example.com/a");
  OpenURL(nullptr, "file:///etc/passwd");
  OpenURL(nullptr, "javascript:alert(1)");
  vn::shell::SetUrlOpener(previous);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/a"});
}
