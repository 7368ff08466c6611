/*
 * Feeds hand-built binary data to a Coons patch distortion and checks the points, stored bytes and
 * mapped coordinates that come out. MakeData lays out the bytes, LoadData reads them into a
 * distortion, and DataOf writes them out again for comparison. Going through the stream lets a
 * test set whole sides and point types at once and also damage the data on purpose. Mapping tests
 * must set the source and target rectangles before they transform a point.
 */
#include "graphics/coons_patch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/rtl/streams.h"

namespace {
using Side = std::vector<TCoonsPoint>;

std::vector<uint8_t> DataOf(const TCoonsDistortion& d) {
  TMemoryStream s;
  d.WriteData(s);
  std::vector<uint8_t> out(size_t(s.Size()));
  std::memcpy(out.data(), s.Memory(), out.size());
  return out;
}

void LoadData(TCoonsDistortion& d, const std::vector<uint8_t>& bytes) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), int(bytes.size()));
  // Writing leaves the position at the end, so without the rewind ReadData would find nothing.
  s.SetPosition(0);
  d.ReadData(s);
}

// Sides in order top, right, bottom, left; types default to corners.
std::vector<uint8_t> MakeData(const std::array<Side, 4>& sides,
                              const std::array<std::vector<uint8_t>, 4>& types = {}) {
  // A real distortion supplies the header: 16 bytes of id and four 4-byte counts. The resize to 32
  // drops the points it wrote, and the wanted ones are appended instead, 20 bytes each with X
  // before Y.
  TCoonsDistortion d;
  for (int s = 0; s < 4; ++s) d.SetCount(s, int(sides[s].size()));
  std::vector<uint8_t> bytes = DataOf(d);
  bytes.resize(32);
  for (const Side& side : sides)
    for (const TCoonsPoint& p : side) {
      uint8_t b[20];
      vn::graphics::WriteExtended(p.X, b);
      vn::graphics::WriteExtended(p.Y, b + 10);
      bytes.insert(bytes.end(), b, b + 20);
    }
  // The type bytes follow after the points of all four sides, one per point. Types not given
  // become 0, a corner.
  for (int s = 0; s < 4; ++s)
    for (size_t i = 0; i < sides[s].size(); ++i) bytes.push_back(i < types[s].size() ? types[s][i] : 0);
  return bytes;
}

// A distortion whose top side bulges up by 0.2 at its middle.
std::array<Side, 4> BulgedTop() {
  // Top and bottom run left to right, left and right run downwards. A corner therefore appears in
  // two sides, and both entries must hold the same value.
  return {Side{{0, 0}, {0.5L, -0.2L}, {1, 0}}, Side{{1, 0}, {1, 1}}, Side{{0, 1}, {1, 1}}, Side{{0, 0}, {0, 1}}};
}

// TransformPoint changes its argument, so the copy taken by value keeps the caller's point intact.
TPoint Mapped(TCoonsDistortion& d, TPoint p) {
  d.TransformPoint(p);
  return p;
}
}  // namespace

TEST(CoonsDistortion, NewIsIdentityAndStoresThirtyTwoBytes) {
  TCoonsDistortion d, other;
  EXPECT_TRUE(d.IsIdentity());
  // Two new distortions differ in id although both are identities.
  EXPECT_FALSE(d.SameGUID(other));
  d.SetSourceRect({0, 0, 100, 50});
  d.SetTargetRect({10, 20, 300, 400});
  // Identity wins over the rectangles: the point stays at (37, 12) although source and target
  // differ.
  EXPECT_EQ(Mapped(d, {37, 12}), (TPoint{37, 12}));
  const std::vector<uint8_t> data = DataOf(d);
  ASSERT_EQ(data.size(), 32u);
  EXPECT_EQ(std::memcmp(data.data(), &d.Id(), 16), 0);
  for (size_t i = 16; i < 32; ++i) EXPECT_EQ(data[i], 0) << i;
}

TEST(CoonsDistortion, DataRoundTripsBitForBit) {
  const std::array<Side, 4> sides = {Side{{0, 0}, {1.0L / 3, -0.1L}, {1, 0}}, Side{{1, 0}, {1.25L, 0.5L}, {1, 1}},
                                     Side{{0, 1}, {1, 1}}, Side{{0, 0}, {-1.0L / 7, 2.0L / 3}, {0, 1}}};
  const std::vector<uint8_t> bytes = MakeData(sides, {std::vector<uint8_t>{1, 0, 2}, {}, {0, 1}, {}});
  // 1.0 in the 80-bit form: explicit integer bit, biased exponent 0x3FFF.
  const uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  // Skipping the 32-byte header and two points of 20 bytes leads to the third top point (1, 0),
  // whose X is 1.0.
  EXPECT_EQ(std::memcmp(bytes.data() + 32 + 40, one, 10), 0);
  TCoonsDistortion d;
  LoadData(d, bytes);
  EXPECT_EQ(d.GetCount(cdTop), 3);
  EXPECT_EQ(d.GetCount(cdLeft), 3);
  // 1/3 has no exact binary form, so passing through a shorter floating type would lose bits and
  // fail here.
  EXPECT_EQ(d.GetPoint(cdTop, 1).X, 1.0L / 3);
  EXPECT_EQ(d.GetPointType(cdTop, 2), 2);
  EXPECT_EQ(d.GetPointType(cdBottom, 1), 1);
  // An index past the side's two points reads as type 0.
  EXPECT_EQ(d.GetPointType(cdBottom, 5), 0);
  EXPECT_EQ(DataOf(d), bytes);

  TCoonsDistortion copy;
  copy.Assign(&d);
  // Assign takes over the id along with the points and types.
  EXPECT_TRUE(copy.SameGUID(d));
  EXPECT_EQ(DataOf(copy), bytes);
}

TEST(CoonsDistortion, DamagedDataReadsAsIdentity) {
  const std::vector<uint8_t> good = MakeData(BulgedTop());
  auto withCount = [&](int side, int32_t count) {
    std::vector<uint8_t> b = good;
    // The counts start at byte 16 in side order, so a side constant doubles as the index of its
    // count.
    std::memcpy(b.data() + 16 + 4 * side, &count, 4);
    return b;
  };
  const std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  // The top side claims four points while three are stored, so its data runs out early. The
  // truncated case lacks just the last type byte, and the 20-byte one stops after the first count.
  const std::vector<std::vector<uint8_t>> cases = {withCount(cdRight, -1), withCount(cdLeft, 0x7FFFFFFF),
                                                   withCount(cdTop, 4), truncated,
                                                   std::vector<uint8_t>(good.begin(), good.begin() + 20)};
  for (size_t i = 0; i < cases.size(); ++i) {
    TCoonsDistortion d;
    // Valid data goes in first, so the identity afterwards shows that a failed read discards the
    // old state too.
    LoadData(d, good);
    ASSERT_FALSE(d.IsIdentity());
    LoadData(d, cases[i]);
    EXPECT_TRUE(d.IsIdentity()) << i;
  }
}

TEST(CoonsDistortion, SetCountMakesEveryPointACorner) {
  TCoonsDistortion d;
  LoadData(d, MakeData(BulgedTop(), {std::vector<uint8_t>{1, 1, 1}, {}, {}, {}}));
  ASSERT_EQ(d.GetPointType(cdTop, 1), 1);
  // Growing from three to four points resets the types of the existing points as well, while their
  // coordinates stay.
  d.SetCount(cdTop, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.GetPointType(cdTop, i), 0) << i;
  EXPECT_EQ(d.GetPoint(cdTop, 1), (TCoonsPoint{0.5L, -0.2L}));
}

TEST(CoonsDistortion, SharedCornersStayEqual) {
  struct Case {
    int Side, Index;
    int OtherSide, OtherIndex;
  };
  // Each row names a corner through one side and then its twin on the adjoining side. The last
  // index is 2 on the three-point top and 1 on the other sides.
  const Case cases[] = {{cdTop, 2, cdRight, 0},   {cdTop, 0, cdLeft, 0},    {cdRight, 1, cdBottom, 1},
                        {cdBottom, 0, cdLeft, 1}, {cdLeft, 1, cdBottom, 0}, {cdRight, 0, cdTop, 2}};
  for (const Case& c : cases) {
    TCoonsDistortion d;
    LoadData(d, MakeData(BulgedTop()));
    const TCoonsPoint p{0.9L, 0.05L};
    d.SetPoint(c.Side, c.Index, p);
    EXPECT_EQ(d.GetPoint(c.OtherSide, c.OtherIndex), p) << c.Side << "/" << c.Index;
  }
}

TEST(CoonsDistortion, PointsBeyondASideContinueIntoItsNeighbours) {
  TCoonsDistortion d;
  LoadData(d, MakeData({Side{{0, 0}, {0.5L, 0}, {1, 0}}, Side{{1, 0}, {1.1L, 0.5L}, {1, 1}},
                        Side{{0, 1}, {0.5L, 1.1L}, {1, 1}}, Side{{0, 0}, {-0.1L, 0.5L}, {0, 1}}}));
  // The walk steps over the shared corner: top[-1] is left[1], because left[0] is the same point
  // as top[0].
  EXPECT_EQ(d.GetPoint(cdTop, -1), d.GetPoint(cdLeft, 1));
  EXPECT_EQ(d.GetPoint(cdTop, 3), d.GetPoint(cdRight, 1));
  EXPECT_EQ(d.GetPoint(cdRight, -1), d.GetPoint(cdTop, 1));
  EXPECT_EQ(d.GetPoint(cdRight, 3), d.GetPoint(cdBottom, 1));
  EXPECT_EQ(d.GetPoint(cdBottom, -1), d.GetPoint(cdLeft, 1));
  EXPECT_EQ(d.GetPoint(cdLeft, 3), d.GetPoint(cdBottom, 1));
  // Sides too short to walk around end the walk rather than loop.
  TCoonsDistortion tiny;
  // With one point per side no step leads away from a corner; the call just has to return.
  for (int s = 0; s < 4; ++s) tiny.SetCount(s, 1);
  (void)tiny.GetPoint(cdTop, -5);
}

TEST(CoonsDistortion, MapsTheSourceOntoThePatch) {
  TCoonsDistortion d;
  LoadData(d, MakeData(BulgedTop()));
  d.SetSourceRect({0, 0, 100, 100});
  d.SetTargetRect({1000, 2000, 1200, 2400});
  struct Case {
    TPoint In, Out;
  };
  // The bulge fades towards the bottom: at (50, 50) half of it is left, so the height is 0.5 - 0.1
  // = 0.4 of 400, giving 2160.
  const Case cases[] = {
      {{0, 0}, {1000, 2000}},     {{100, 0}, {1200, 2000}},  {{100, 100}, {1200, 2400}},
      {{0, 100}, {1000, 2400}},   {{50, 0}, {1100, 1921}},  // the bulge: 0.2 of the height above, truncated
      {{25, 0}, {1050, 1961}},    {{50, 100}, {1100, 2400}}, {{50, 50}, {1100, 2160}},
      {{200, 100}, {1400, 2400}},  // outside the source: extrapolated, not clamped
  };
  for (const Case& c : cases) EXPECT_EQ(Mapped(d, c.In), c.Out) << c.In.X << "," << c.In.Y;

  // At 50 percent the top keeps half its bulge. At 0 the edges are straight and mapping is plain
  // scaling, 2 across and 4 down.
  d.BlendEdges(50);
  EXPECT_EQ(Mapped(d, {50, 0}), (TPoint{1100, 1961}));
  d.BlendEdges(0);
  for (const Case& c : cases)
    EXPECT_EQ(Mapped(d, c.In), (TPoint{1000 + 2 * c.In.X, 2000 + 4 * c.In.Y})) << c.In.X << "," << c.In.Y;
}

TEST(CoonsDistortion, SmoothCornerBendsThroughTheNeighbouringSide) {
  // A smooth top-left vertex on the top side: the curve at the corner is the
  // quadratic between the midpoints towards left[1] and top[1].
  struct Case {
    TCoonsPoint Left1, AtCorner;
  };
  // For left[1] = (0, 0.5) the midpoints are (0, 0.25) and (0.25, 0). Halfway along the quadratic
  // they weigh a quarter each and the vertex (0, 0) a half, giving (0.0625, 0.0625). Moving
  // left[1] to x = 0.2 adds 0.025 to x.
  const Case cases[] = {{{0, 0.5L}, {0.0625L, 0.0625L}}, {{0.2L, 0.5L}, {0.0875L, 0.0625L}}};
  for (const Case& c : cases) {
    TCoonsDistortion d;
    LoadData(d, MakeData({Side{{0, 0}, {0.5L, 0}, {1, 0}}, Side{{1, 0}, {1, 1}}, Side{{0, 1}, {1, 1}},
                          Side{{0, 0}, c.Left1, {0, 1}}},
                         {std::vector<uint8_t>{1}, {}, {}, {}}));
    const TCoonsPoint s = d.Evaluate(0, 0);
    EXPECT_NEAR(double(s.X), double(c.AtCorner.X), 1e-12);
    EXPECT_NEAR(double(s.Y), double(c.AtCorner.Y), 1e-12);
  }
}

TEST(CoonsDistortion, ShortSidesEvaluateAsStraightSides) {
  for (int shortCount : {0, 1}) {
    TCoonsDistortion d;
    LoadData(d, MakeData(BulgedTop()));
    // Zero or one point makes no segment. Right and left then act as straight lines, while the
    // bulge of the top still shows at (50, 0).
    d.SetCount(cdRight, shortCount);
    d.SetCount(cdLeft, shortCount);
    d.SetSourceRect({0, 0, 100, 100});
    d.SetTargetRect({0, 0, 100, 100});
    EXPECT_EQ(Mapped(d, {100, 100}), (TPoint{100, 100})) << shortCount;
    EXPECT_EQ(Mapped(d, {50, 0}), (TPoint{50, -19})) << shortCount;
  }
}
