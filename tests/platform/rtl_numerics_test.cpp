#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/numerics.h"

TEST(RtlNumerics, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int32_t a, b, c, want;
  };
  const Case cases[] = {
      {10, 1, 4, 3},
      {-10, 1, 4, -3},
      {10, 1, -4, -3},
      {-10, -1, 4, 3},  // 2.5 -> 3
      {9, 1, 4, 2},
      {11, 1, 4, 3},
      {-9, 1, 4, -2},
      {7, 1, 2, 4},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {0, 5, 7, 0},
      {2000000000, 3, 2, -1},                            // 3e9 does not fit
      {2000000000, 2000000000, 2000000000, 2000000000},  // 64-bit intermediate
      {INT32_MIN, 1, -1, -1},                            // 2^31 does not fit
      {5, 5, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(RtlNumerics, RoundHalvesToEvenTruncTowardsZero) {
  struct Case {
    double x;
    int64_t round, trunc;
  };
  const Case cases[] = {
      {0.5, 0, 0},
      {1.5, 2, 1},
      {2.5, 2, 2},
      {3.5, 4, 3},
      {-0.5, 0, 0},
      {-1.5, -2, -1},
      {-2.5, -2, -2},
      {2.4999, 2, 2},
      {2.5001, 3, 2},
      {-2.7, -3, -2},
      {1e15 + 0.5, 1000000000000000, 1000000000000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.x), c.round) << c.x;
    EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
  }
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e19, -1e19}) {
    EXPECT_THROW(Round(bad), EInvalidOp) << bad;
    EXPECT_THROW(Trunc(bad), EInvalidOp) << bad;
  }
  EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
  EXPECT_DOUBLE_EQ(Int(-2.75), -2.0);
}

TEST(RtlNumerics, DivAndModTruncate) {
  EXPECT_EQ(Div(-7, 2), -3);
  EXPECT_EQ(Mod(-7, 2), -1);
  EXPECT_EQ(Div(7, -2), -3);
  EXPECT_EQ(Mod(7, -2), 1);
  EXPECT_EQ(Mod(std::numeric_limits<int64_t>::min(), -1), 0);
  EXPECT_THROW(Div(1, 0), EDivByZero);
  EXPECT_THROW(Mod(1, 0), EDivByZero);
}
