/*
 * Tests the background object, which paints a label face with a colour or picture, an optional
 * frame band and a second colour mixed in through a grey picture. Background builds an object with
 * a given face shape, and the tests sample pixels of the rendered site. The stream tests cover the
 * current form byte for byte and splice older properties into it, since these must still load and
 * be turned into their present equivalents.
 */
#include "layout/objects/back_image.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/shape_site.h"
#include "base/geometry_utils.h"
#include "base/picture_utils.h"
#include "layout/filer_bytes.h"
#include "layout/site/undo.h"
#include "layout/picture_objects_fixture.h"

namespace {

using vn::test::ReadBack;
using vn::test::ShapeSite;
using vn::test::StreamBytes;
using namespace vn::test::pictures;

std::unique_ptr<TLOBackImageV3> Background(TRect r, TFaceShape shape, TColor fill) {
  auto b = std::make_unique<TLOBackImageV3>();
  TFaceInfo face;
  // The face has its own coordinates starting at 0,0; only its size comes from r, and the object
  // rectangle places it on the site.
  face.SetRect({0, 0, RectWidth(r), RectHeight(r)});
  face.SetFaceShape(shape);
  face.SetCutCenterWidth(40);
  face.SetCutCenterHeight(40);
  face.SetRoundSize(30);
  b->SetFaceInfo(&face);
  b->SetObjectRect(r);
  b->FillColor().SetColor(fill);
  b->FrameColor().SetColor(clRed);
  return b;
}

TEST(BackImage, FollowsTheFaceShapeWithItsHole) {
  ShapeSite s;
  s.Add(Background({40, 10, 160, 130}, fsDoughnut, clBlue));
  s.Render(100);
  EXPECT_EQ(s.At(100, 70), clWhite);  // the centre hole
  EXPECT_EQ(s.At(100, 20), clBlue);
  // The hole is 40 wide around (100, 70), so it ends at x = 80. This point lies 40 from the
  // centre, between the hole and the rim at 60.
  EXPECT_EQ(s.At(60, 70), clBlue);
  EXPECT_EQ(s.At(43, 13), clWhite);  // outside the disc, inside the object
  EXPECT_EQ(InkBox(s.Bitmap.Image()), (TRect{40, 10, 160, 130}));
}

TEST(BackImage, ACopyKeepsItsFaceAndDrawsTheSame) {
  auto b = Background({40, 10, 160, 130}, fsDoughnut, clBlue);
  // Only the copy goes to the site, so the hole can appear only if the face was copied too.
  std::unique_ptr<TDrawObject> copy(CopyDrawObject(b.get(), nullptr));
  ShapeSite s;
  s.Add(std::move(copy));
  s.Render(100);
  EXPECT_EQ(s.At(100, 70), clWhite);  // the centre hole
  EXPECT_EQ(s.At(100, 20), clBlue);
}

TEST(BackImage, FrameBandRunsAlongTheOutline) {
  for (TFaceShape shape : {fsRect, fsRoundRect, fsEllipse}) {
    ShapeSite s;
    auto b = Background({40, 10, 160, 130}, shape, clBlue);
    b->SetFrameWidth(10);
    s.Add(std::move(b));
    s.Render(100);
    // The band covers the outer 10 units, here y from 10 to 20; y = 25 is already inside.
    EXPECT_EQ(s.At(100, 13), clRed) << shape;
    EXPECT_EQ(s.At(43, 70), clRed) << shape;
    EXPECT_EQ(s.At(100, 25), clBlue) << shape;
    // Only the rectangle reaches into its corner, so the band follows the outline and not the
    // bounds.
    EXPECT_EQ(s.At(41, 11), shape == fsRect ? clRed : clWhite) << shape;
  }
  ShapeSite s;  // wider than the face: all band, no inside
  auto b = Background({40, 10, 160, 130}, fsRect, clBlue);
  // Half the face is only 60 wide, so bands from opposite sides meet and nothing of the fill
  // remains.
  b->SetFrameWidth(100);
  s.Add(std::move(b));
  s.Render(100);
  EXPECT_EQ(s.At(100, 70), clRed);
}

TEST(BackImage, PictureFillCoversTheFaceOrStretchesToIt) {
  // 400 x 200: blue in the first 100 columns.
  vn::Dib d(400, 200, 24);
  // Colour values hold blue in the high byte, so 0xFF0000 is blue and 0x0000FF red.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x) d.SetPixel(x, y, d.ColorToValue(x < 100 ? 0xFF0000 : 0x0000FF));
  for (int method : {0, 1}) {
    ShapeSite s(300, 300);
    auto b = Background({0, 0, 300, 300}, fsRect, clWhite);
    SetPicturePixels(b->FillColor().ImageData().Picture(), d);
    b->FillColor().SetKind(cskBitmap);
    b->SetFitLabelMethod(method);
    s.Add(std::move(b));
    s.Render(100);
    // Covering scales to 600 x 300 centred, so the blue columns fall outside.
    EXPECT_EQ(s.At(30, 150), method ? clBlue : clRed) << method;
    EXPECT_EQ(s.At(200, 150), clRed) << method;
    EXPECT_EQ(s.At(150, 2), clRed) << method;
  }
}

TEST(BackImage, BlendColourMixesInThroughTheGreyPicture) {
  // At 100 percent the white half of the grey picture turns fully red; at 50 percent red and blue
  // each end near 128. The picture's 20 columns span 200 units, so white ends at x = 100.
  for (int ratio : {100, 50}) {
    ShapeSite s;
    auto b = Background({0, 0, 200, 150}, fsRect, clBlue);
    vn::Dib grey(20, 10, 8);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) grey.SetPixel(x, y, 255);
    SetPicturePixels(b->BlendPicture(), grey);
    b->BlendColor().SetColor(clRed);
    b->SetBackBlendRatio(ratio);
    s.Add(std::move(b));
    s.Render(100);
    const TColor mixed = s.At(50, 75);
    EXPECT_NEAR(GetRValue(mixed), ratio == 100 ? 255 : 128, 3) << ratio;
    EXPECT_NEAR(GetBValue(mixed), ratio == 100 ? 0 : 128, 3) << ratio;
    EXPECT_EQ(s.At(150, 75), clBlue) << ratio;  // black in the grey picture
  }
}

TEST(BackImage, NeverHitAndUnderEverything) {
  ShapeSite s;
  auto& b = s.Add(Background({0, 0, 200, 150}, fsRect, clBlue));
  EXPECT_FALSE(b.HitTest({100, 75}));
  // The background covers the whole site, yet a click on it finds no object.
  EXPECT_EQ(s.Site.ObjectAt({100, 75}), nullptr);
  EXPECT_EQ(b.LayerGroup(), -100);
  EXPECT_FALSE(IsBlankBackground(&b));
  b.Clear();
  EXPECT_TRUE(IsBlankBackground(&b));
  // A frame is enough to make a cleared background count as not blank.
  b.SetFrameWidth(1);
  EXPECT_FALSE(IsBlankBackground(&b));
}

TEST(BackImage, OlderFigureMovesOutIntoAnAlphaMask) {
  using namespace filer_bytes;
  // The empty case has a filter rectangle of no width (10 to 10). Then there is no figure to move
  // out, and the picture stays as the blend picture.
  for (bool empty : {false, true}) {
    auto b = Background({0, 0, 200, 150}, fsRect, clWhite);
    SetPictureColor(b->BlendPicture(), 10, 10, clWhite);
    b->SetFigureBlendRatio(60);
    b->SetFilterRect(empty ? TRect{10, 10, 10, 60} : TRect{10, 10, 110, 60});
    std::string bytes = StreamOf(*b);
    const std::string head = Name("TLOBackImageV3") + Name("");
    const auto at = bytes.find(head);
    ASSERT_NE(at, std::string::npos);
    // Properties begin right after the class name and the empty component name, so the older
    // property can be inserted there without changing other bytes.
    bytes.insert(at + head.size(), Prop("figureColor", Int(0x0000FF)));
    TLOBackImageV3 read;
    ReadInto(bytes, read);
    EXPECT_EQ(read.HasFigure(), !empty);
    if (empty) {
      EXPECT_FALSE(read.HasFigure());
      EXPECT_FALSE(IsPictureEmpty(&read.BlendPicture()));
      EXPECT_EQ(read.FigureBlendRatio(), 60);
      continue;
    }
    TLOAlphaMask m;
    // The figure is moved, not copied: the mask takes the picture, rectangle, colour and the ratio
    // of 60, and the background is left without them.
    read.ExtractFigure(&m);
    EXPECT_TRUE(IsPictureEmpty(&read.BlendPicture()));
    EXPECT_FALSE(read.HasFigure());
    EXPECT_EQ(m.ObjectRect(), (TRect{10, 10, 110, 60}));
    EXPECT_EQ(m.BlendRatio(), 60);
    EXPECT_EQ(m.FillColor().Color(), clRed);
    EXPECT_EQ(m.Picture().Width(), 10);
  }
}

TEST(BackImage, StreamsByteForByte) {
  auto b = Background({0, 0, 200, 150}, fsEllipse, clLime);
  b->SetFrameWidth(20);
  b->SetBackBlendRatio(70);
  SetPictureColor(b->BlendPicture(), 4, 4, clGray);
  b->SetSelectNo(5001);
  b->SetFigureNo(3);
  b->SetShade(true);
  b->SetFilterRect({1, 2, 3, 4});
  b->SetFitLabelMethod(2);
  const AnsiString bytes = StreamBytes(b.get());
  for (const char* name : {"blendRatio", "filterRect", "figureNo", "shade", "SelectNo", "FitLabelMethod"})
    EXPECT_NE(bytes.find(name), AnsiString::npos) << name;
  // Older names must not be written any more, although other tests show that figureColor and
  // EllipseClip are still accepted on reading.
  for (const char* name : {"figureColor", "alphaPic", "EllipseClip"})
    EXPECT_EQ(bytes.find(name), AnsiString::npos) << name;
  auto back = ReadBack<TLOBackImageV3>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->FrameWidth(), 20);
  EXPECT_EQ(back->BackBlendRatio(), 70);
  EXPECT_EQ(back->FilterRect(), (TRect{1, 2, 3, 4}));
  EXPECT_EQ(back->FitLabelMethod(), 2);
  EXPECT_EQ(back->FillColor().Color(), clLime);
  EXPECT_EQ(StreamBytes(back.get()), bytes);
  TLOBackImageV3 copy;
  copy.Assign(b.get());
  EXPECT_EQ(StreamBytes(&copy), bytes);
  // Older names: the class alias, the legacy clip flags and the fill picture.
  auto aliased = ReadBack<TLOBackImageV3>(WithClassName(bytes, "TLOBackImageV3", "TLOBackImage"));
  ASSERT_TRUE(aliased);
  EXPECT_EQ(aliased->SelectNo(), 5001);
}

TEST(BackImage, OlderImageBecomesThePictureFill) {
  using namespace filer_bytes;
  auto src = Background({0, 0, 50, 50}, fsRect, clWhite);
  SetPictureColor(src->FillColor().ImageData().Picture(), 6, 3, clRed);
  std::string bytes = StreamOf(*src);
  const std::string now = Name("FillColor.ImageData.Picture.Data");
  const auto at = bytes.find(now);
  ASSERT_NE(at, std::string::npos);
  // Only the property name changes, with its length byte; the picture bytes behind it stay as they
  // are.
  bytes.replace(at, now.size(), Name("Image.Data"));
  const std::string head = Name("TLOBackImageV3") + Name("");
  bytes.insert(bytes.find(head) + head.size(), Prop("EllipseClip", Bool(true)) + Prop("CenterRadius", Int(5)));
  TLOBackImageV3 read;
  ReadInto(bytes, read);
  // The source never sets a bitmap fill itself, so loading the older picture has to switch the
  // kind.
  EXPECT_EQ(read.FillColor().GetKind(), cskBitmap);
  EXPECT_EQ(read.FillColor().ImageData().Picture().Width(), 6);
}

}  // namespace
