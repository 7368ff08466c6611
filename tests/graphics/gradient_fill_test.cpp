/*
 * Tests gradient fills in the two steps they are made of: a 128 x 128 map that holds an index from
 * 0 to 1023 for each cell, and a table that turns an index into a colour. BuildMap is enough
 * before MapAt, while the tests that look at colours call Render first, which also draws the tile.
 * Kind and angle decide the map, and the colour list decides the table. The last test covers
 * PaintGradient, which stretches the result into a rectangle.
 */
#include "graphics/gradient_fill.h"

#include <gtest/gtest.h>

namespace {

const TColorArray kWhiteBlack = {clWhite, clBlack};

// Looks up the map and then the table. The bytes come as red, green, blue. MapAt takes row before
// column, unlike PixelColor, which takes x before y.
std::array<uint8_t, 3> ColourAt(const TGradFill& f, int row, int col) { return f.TableAt(f.MapAt(row, col)); }
std::array<uint8_t, 3> Grey(uint8_t v) { return {v, v, v}; }

}  // namespace

TEST(GradientFill, IndexFormula) {
  struct Case {
    int Value, Low, High, Index;
  };
  // The index is the truncated share of the range times 1024, held within 0..1023: 5 of 0..10
  // gives 512, and 2896 of 367831 gives 8.06, so 8. At High the product would be 1024, one past
  // the table, and is held at 1023. A negative Low shifts the range: 0 is the middle of
  // -12868..12868.
  const Case cases[] = {
      {0, 0, 10, 0},          {-5, 0, 10, 0},       {10, 0, 10, 1023},        {99, 0, 10, 1023},
      {5, 0, 10, 512},        {2896, 0, 367831, 8}, {260104, 0, 367831, 724}, {367830, 0, 367831, 1023},
      {0, -12868, 12868, 512}};
  for (const Case& c : cases) EXPECT_EQ(GradIndex(c.Value, c.Low, c.High), c.Index) << c.Value;
}

TEST(GradientFill, LinearMapsAndTheirColours) {
  auto fill = MakeGradFill(kWhiteBlack, 270, rgkSimple);
  TBitmap tile;
  fill->Render(tile);
  // Column x holds Trunc(x * Trunc(2^26 / 127) / 65536): 63 -> 507, 64 -> 516, 127 -> 1023.
  for (int row : {0, 77, 127}) {
    EXPECT_EQ(fill->MapAt(row, 0), 0);
    EXPECT_EQ(fill->MapAt(row, 63), 507);
    EXPECT_EQ(fill->MapAt(row, 64), 516);
    EXPECT_EQ(fill->MapAt(row, 127), 1023);
  }
  EXPECT_EQ(fill->TableAt(0), Grey(255));
  EXPECT_EQ(fill->TableAt(516), Grey(127));  // 255 - Trunc(255 * 516 / 1024)
  EXPECT_EQ(fill->TableAt(1023), Grey(1));   // the last colour only to within one level
  EXPECT_EQ(tile.Width(), 128);
  EXPECT_EQ(tile.Image().PixelColor(0, 5), 0xFFFFFFu);
  EXPECT_EQ(tile.Image().PixelColor(127, 5), RGB(1, 1, 1));

  // Angle 0 runs from top to bottom: the same figures by row.
  auto down = MakeGradFill(kWhiteBlack, 0, rgkSimple);
  down->BuildMap();
  EXPECT_EQ(down->MapAt(64, 3), 516);
  EXPECT_EQ(down->MapAt(127, 3), 1023);
  // Angles are brought into 0..360.
  auto same = [](int a, int b) {
    // Compares the maps cell by cell. -90 + 360 is 270 and 720 is two full turns, so these agree;
    // 90 against 270 shows that the comparison can tell two maps apart.
    auto fa = MakeGradFill(kWhiteBlack, a, rgkSimple), fb = MakeGradFill(kWhiteBlack, b, rgkSimple);
    fa->BuildMap();
    fb->BuildMap();
    for (int r = 0; r < 128; ++r)
      for (int c = 0; c < 128; ++c)
        if (fa->MapAt(r, c) != fb->MapAt(r, c)) return false;
    return true;
  };
  EXPECT_TRUE(same(-90, 270));
  EXPECT_TRUE(same(720, 0));
  EXPECT_FALSE(same(90, 270));
}

TEST(GradientFill, BoxCircleAndConeKinds) {
  TBitmap tile;
  auto rim = MakeGradFill(kWhiteBlack, 270, rgkBoxToRim);
  rim->Render(tile);
  // The centre falls between cells 63 and 64, so the innermost cells are half a cell away and get
  // 8, not 0.
  EXPECT_EQ(rim->MapAt(63, 63), 8);
  EXPECT_EQ(rim->MapAt(0, 64), 1023);
  // The table runs backwards here, so index 8 reads the forward entry 1023 - 8 = 1015: 255 -
  // Trunc(255 * 1015 / 1024) = 3. The rim, 1023, reads entry 0 and is pure white.
  EXPECT_EQ(ColourAt(*rim, 63, 63), Grey(3));  // reversed: black at the centre
  EXPECT_EQ(ColourAt(*rim, 0, 64), Grey(255));
  auto centre = MakeGradFill(kWhiteBlack, 270, rgkBoxToCenter);
  centre->Render(tile);
  // Read forwards, index 8 gives 255 - Trunc(255 * 8 / 1024) = 254.
  EXPECT_EQ(ColourAt(*centre, 64, 64), Grey(254));
  EXPECT_EQ(ColourAt(*centre, 127, 20), Grey(1));

  auto circle = MakeGradFill(kWhiteBlack, 0, rgkCircleToCenter);
  circle->Render(tile);
  EXPECT_EQ(circle->MapAt(63, 63), 8);
  EXPECT_EQ(circle->MapAt(64, 64), 8);
  // Distance is measured against the corner. The middle of an edge is 1 / sqrt(2) as far away, and
  // 1024 * 0.7071 gives 724.
  EXPECT_EQ(circle->MapAt(0, 63), 724);  // the middle of an edge
  EXPECT_EQ(circle->MapAt(127, 64), 724);
  EXPECT_EQ(circle->MapAt(0, 0), 1023);  // the last colour only in the corners
  EXPECT_EQ(circle->MapAt(127, 127), 1023);

  // With one colour the table is flat, so whatever index the cone gives a cell, the colour must be
  // exact.
  auto single = MakeGradFill({RGB(10, 20, 30)}, 0, rgkConeClockwise);
  single->Render(tile);
  for (int r = 0; r < 128; r += 9)
    for (int c = 0; c < 128; c += 7) EXPECT_EQ(tile.Image().PixelColor(c, r), RGB(10, 20, 30));

  // Red, blue: closed back to red, so no seam above the centre.
  auto cone = MakeGradFill({clRed, clBlue}, 0, rgkConeCounterClockwise);
  cone->Render(tile);
  EXPECT_EQ(cone->MapAt(127, 63) / 100, 5);  // straight below the centre: the middle, blue
  const auto below = ColourAt(*cone, 127, 63);
  EXPECT_GT(below[2], 240);
  // These two columns lie on either side of the line where the turn starts and ends, so one has a
  // low index and the other a high one. Both must still be nearly red.
  for (int col : {63, 64}) {
    const auto c = ColourAt(*cone, 0, col);
    EXPECT_GT(c[0], 240) << col;
    EXPECT_LT(c[2], 15) << col;
  }
}

TEST(GradientFill, DirectionsAndAngles) {
  struct Case {
    rgGradationDir Dir;
    int Angle;
  };
  // The angle turns the flow clockwise from downwards: 0 is down, 90 left, 180 up, 270 right. Each
  // pair is checked in both directions.
  const Case cases[] = {
      {rgdLeftToRight, 270},          {rgdRightToLeft, 90},           {rgdTopToBottom, 0},
      {rgdBottomToTop, 180},          {rgdLeftTopToRightBottom, 315}, {rgdRightTopToLeftBottom, 45},
      {rgdRightBottomToLeftTop, 135}, {rgdLeftBottomToRightTop, 225}};
  for (const Case& c : cases) {
    EXPECT_EQ(GradDirToAngle(c.Dir), c.Angle);
    EXPECT_EQ(GradKindAngleToDir(rgkSimple, c.Angle), c.Dir);
  }
  EXPECT_EQ(GradDirToAngle(rgdCenterToRim), 0);
  // Fallbacks: an angle without a named direction, and a circle at any rate at angle 0, give left
  // to right. For the box kinds the angle is ignored and the kind alone decides.
  EXPECT_EQ(GradKindAngleToDir(rgkSimple, 30), rgdLeftToRight);
  EXPECT_EQ(GradKindAngleToDir(rgkBoxToRim, 90), rgdCenterToRim);
  EXPECT_EQ(GradKindAngleToDir(rgkBoxToCenter, 90), rgdRimToCenter);
  EXPECT_EQ(GradKindAngleToDir(rgkCircleToRim, 0), rgdLeftToRight);
  EXPECT_EQ(rgGradationKindInfo.NameOf(rgkConeCounterClockwise), "rgkConeCounterClockwise");
  EXPECT_EQ(rgGradationDirInfo.ValueOf("rgdRimToCenter"), rgdRimToCenter);
}

TEST(GradientFill, PaintsStretchedIntoTheRectangle) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(256, 40);
  // An odd copy mode is set on purpose: the painting must come out as a plain copy and the mode
  // must be back afterwards.
  b.Canvas().SetCopyMode(cmSrcInvert);
  PaintGradient(b.Canvas(), {0, 0, 256, 40}, kWhiteBlack, 270, rgkSimple);
  EXPECT_EQ(b.Canvas().CopyMode(), cmSrcInvert);  // restored
  EXPECT_EQ(b.Image().PixelColor(0, 20), 0xFFFFFFu);
  EXPECT_EQ(b.Image().PixelColor(1, 20), 0xFFFFFFu);  // two pixels per column of the tile
  EXPECT_EQ(b.Image().PixelColor(255, 20), RGB(1, 1, 1));

  // A printer gets the gradation resampled to its own pixels, not doubled columns.
  HBITMAP paper = CreateBitmap(256, 4, 24);
  TOwnedDCCanvas printer(CreateBitmapDC(paper, 600, DT_RASPRINTER));
  PaintGradient(printer, {0, 0, 256, 4}, kWhiteBlack, 270, rgkSimple);
  EXPECT_GT(GetRValue(paper->PixelColor(0, 2)), 250);
  EXPECT_LT(GetRValue(paper->PixelColor(255, 2)), 5);
  // Columns 100 and 101 would both come from tile column 50 if columns were merely doubled, and so
  // be equal.
  EXPECT_NE(paper->PixelColor(100, 2), paper->PixelColor(101, 2));

  // No colours: nothing painted, nothing read out of range.
  TBitmap e;
  e.SetPixelFormat(pf24bit);
  e.SetSize(8, 8);
  const vn::Dib before = e.Image();
  // A cone closes the circle by returning to its first colour, which an empty list does not have,
  // so this kind is the hard case. Rendering such a fill gives a black tile.
  PaintGradient(e.Canvas(), {0, 0, 8, 8}, {}, 0, rgkConeClockwise);
  EXPECT_TRUE(e.Image() == before);
  auto none = MakeGradFill({}, 0, rgkConeClockwise);
  TBitmap tile;
  none->Render(tile);
  EXPECT_EQ(tile.Image().PixelColor(5, 5), 0u);
}
