/*
 * Checks that TRotator turns points about (CX, CY) by whole degrees and rounds to whole units, for
 * single points and for the vertices of a stroke.
 */
#include "graphics/transformer.h"

#include <gtest/gtest.h>

TEST(Rotator, TurnsClockwiseOnAPageWithYDown) {
  struct Case {
    int Angle;
    TPoint In, Out;
  };
  const Case cases[] = {
      {90, {110, 50}, {100, 60}},  // (CX + 10, CY) -> (CX, CY + 10)
      {180, {110, 55}, {90, 45}}, {-90, {110, 50}, {100, 40}},
      {30, {120, 50}, {117, 60}},  // 20 * cos 30 = 17.32, 20 * sin 30 = 10
      {45, {101, 50}, {101, 51}},  // 0.7071 rounds up on both axes
      {0, {7, -3}, {7, -3}},
  };
  for (const Case& c : cases) {
    TRotator r;
    r.CX = 100;
    r.CY = 50;
    r.SetAngle(c.Angle);
    EXPECT_EQ(r.Angle(), c.Angle);
    TPoint p = c.In;
    r.TransformPoint(p);
    EXPECT_EQ(p, c.Out) << c.Angle;
  }
}

TEST(Rotator, TransformsEveryVertexOfAStroke) {
  TStroke s;
  s.AssignRect({0, 0, 10, 4});
  TRotator r;
  r.SetAngle(90);
  r.TransformStroke(s);
  // CX and CY are not set here, and the turn is about the origin: (10, 4) becomes (-4, 10). The
  // types stay.
  EXPECT_EQ(s.Points(), (std::vector<TPoint>{{0, 0}, {0, 10}, {-4, 10}, {-4, 0}}));
  EXPECT_EQ(s.Types(), (std::vector<uint8_t>{6, 2, 2, 3}));
}
