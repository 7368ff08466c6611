/*
 * Renders an object that lays its fill colour over the page through a grey picture, white letting
 * the colour through fully and black not at all. HalfMask builds the usual test object with white,
 * grey and black parts; the tests then sample single pixels on a ShapeSite. The rest covers
 * shading, turning, fit size and the stream form.
 */
#include "layout/objects/alpha_mask.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/shape_site.h"
#include "layout/picture_objects_fixture.h"

namespace {

using vn::test::ReadBack;
using vn::test::ShapeSite;
using vn::test::StreamBytes;
using namespace vn::test::pictures;

// A 20 x 10 grey mask: white left half, grey 128 in column 10..14, black on the right.
std::unique_ptr<TLOAlphaMask> HalfMask(TRect r, int ratio = 100) {
  auto m = std::make_unique<TLOAlphaMask>();
  m->SetObjectRect(r);
  m->FillColor().SetColor(clRed);
  m->SetBlendRatio(ratio);
  // The last five columns are never set and count as black. On a rectangle 100 wide each column
  // covers 5 units: from x = 20, white ends at 70 and grey at 95.
  vn::Dib grey(20, 10, 8);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 15; ++x) grey.SetPixel(x, y, x < 10 ? 255 : 128);
  SetPicturePixels(m->Picture(), grey);
  return m;
}

TEST(AlphaMask, FillShowsThroughTheGreyLevels) {
  // Red over white paper lowers green by mask times ratio. For grey 128 that leaves 255 - 128 =
  // 127 at 100 percent, and about 191 at 50.
  struct Case {
    int ratio;
    int white, grey;  // expected green level where the mask is white / grey
  } cases[] = {{100, 0, 127}, {50, 127, 191}};
  for (const Case& c : cases) {
    ShapeSite s;
    s.Add(HalfMask({20, 20, 120, 70}, c.ratio));
    s.Render(100);
    const TColor white = s.At(40, 45), grey = s.At(80, 45);
    EXPECT_EQ(GetRValue(white), 255) << c.ratio;
    EXPECT_NEAR(GetGValue(white), c.white, 2) << c.ratio;
    EXPECT_NEAR(GetGValue(grey), c.grey, 3) << c.ratio;
    EXPECT_EQ(s.At(110, 45), clWhite) << c.ratio;  // black in the mask
    EXPECT_EQ(s.At(10, 45), clWhite) << c.ratio;   // outside
  }
}

TEST(AlphaMask, WithoutPictureItPaintsItsFillAsARectangle) {
  ShapeSite s;
  auto m = std::make_unique<TLOAlphaMask>();
  m->SetObjectRect({20, 20, 60, 50});
  m->FillColor().SetColor(clBlue);
  // Without a picture there is nothing to blend through, so the plain fill is painted.
  EXPECT_FALSE(m->NeedsBlendPaint());
  s.Add(std::move(m));
  EXPECT_EQ(InkBox(s.Render(100).Image()), (TRect{20, 20, 60, 50}));
  EXPECT_EQ(s.At(30, 30), clBlue);
}

TEST(AlphaMask, ShadeSoftensTheEdgeAndShrinksTheFigure) {
  ShapeSite hard, soft;
  hard.Add(HalfMask({0, 0, 200, 100}));
  auto m = HalfMask({0, 0, 200, 100});
  m->SetShadeSize(10);
  soft.Add(std::move(m));
  hard.Render(100);
  soft.Render(100);
  // Near the left edge the hard figure is fully red; the soft one has a
  // black border there and only partial cover inside.
  EXPECT_EQ(hard.At(3, 50), clRed);
  // Each mask column is 10 units wide here, so x = 75 lies well inside the white half.
  EXPECT_EQ(hard.At(75, 50), clRed);
  EXPECT_EQ(soft.At(3, 50), clWhite);
  const TColor inside = soft.At(75, 50);
  // Red is full in both the fill and the paper, so only green shows how much is covered.
  EXPECT_EQ(GetRValue(inside), 255);
  EXPECT_GT(GetGValue(inside), 5);
  EXPECT_LT(GetGValue(inside), 250);
  TLOAlphaMask n;
  n.SetShadeSize(-4);
  EXPECT_EQ(n.ShadeSize(), 0);
}

TEST(AlphaMask, TurnedMaskLeavesTheCornersOfItsBoundsEmpty) {
  ShapeSite s;
  auto m = HalfMask({50, 50, 150, 100});
  // An all-white mask, so that a white corner can only come from the turn.
  vn::Dib white(20, 10, 8);
  white.Fill(255);
  SetPicturePixels(m->Picture(), white);
  m->SetAngle(45);
  TRect b;
  // The bounds are read before the object is moved into the site.
  m->GetBoundsRect(b);
  s.Add(std::move(m));
  s.Render(100);
  EXPECT_EQ(s.At(100, 75), clRed);
  EXPECT_EQ(s.At(b.Left + 2, b.Top + 2), clWhite);
  // Right and Bottom lie just outside the bounds, so -3 mirrors the +2 on the other side.
  EXPECT_EQ(s.At(b.Right - 3, b.Bottom - 3), clWhite);
}

TEST(AlphaMask, FitSizeAndFreeAspect) {
  TLOAlphaMask m;
  // An empty picture gives this default size.
  EXPECT_EQ(m.GetPictureFitSize(&m.Picture()), (TSize{300, 200}));
  EXPECT_FALSE(m.KeepsAspectRatio());
  ExpectFitSizes([&](const TPicture* p) { return m.GetPictureFitSize(p); }, m);
}

TEST(AlphaMask, StreamsByteForByte) {
  auto m = HalfMask({10, 20, 110, 70}, 60);
  m->SetAngle(30);
  m->SetShadeSize(4);
  m->FillColor().SetColor(clLime);
  const AnsiString bytes = StreamBytes(m.get());
  auto back = ReadBack<TLOAlphaMask>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ObjectRect(), m->ObjectRect());
  EXPECT_EQ(back->Angle(), 30);
  EXPECT_EQ(back->ShadeSize(), 4);
  EXPECT_EQ(back->BlendRatio(), 60);
  EXPECT_EQ(back->FillColor().Color(), clLime);
  EXPECT_EQ(back->Picture().Width(), 20);
  // Writing the copy again and comparing all bytes also covers properties that are not checked one
  // by one; Assign is held to the same standard.
  EXPECT_EQ(StreamBytes(back.get()), bytes);
  TLOAlphaMask copy;
  copy.Assign(m.get());
  EXPECT_EQ(StreamBytes(&copy), bytes);
}

}  // namespace
