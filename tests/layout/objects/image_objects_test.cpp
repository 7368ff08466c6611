/*
 * Checks picture objects by painting small bitmaps over a lime ground and reading single pixels
 * back, so colour keys, frames and blending are judged by what shows. Further tests watch when the
 * composed picture is kept or dropped, how a turned object measures and hits, and what a saved
 * object looks like when read and saved again. The 20 x 20 sources are stretched into the object's
 * rectangle, so a sample point is found by scaling it. The last test covers a wider set of picture
 * classes and asks which interfaces they answer.
 */
#include "layout/objects/image_objects.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/shape_site.h"
#include "layout/objects/back_image.h"
#include "layout/objects/deco_line.h"
#include "layout/objects/logo_object.h"
#include "layout/objects/photo_objects.h"
#include "layout/picture_objects_fixture.h"

namespace {

using vn::test::ReadBack;
using vn::test::ShapeSite;
using vn::test::StreamBytes;
using namespace vn::test::pictures;

// 20 x 20: the left half the clip-art colour, the right half blue.
std::unique_ptr<TLOImageV3> KeyedImage(TRect r) {
  auto o = std::make_unique<TLOImageV3>();
  o->SetObjectRect(r);
  vn::Dib d(20, 20, 24);
  // Colour constants hold blue in the high byte: 0xFF0000 is blue and 0x0000FF is red.
  // ColorToValue turns them into the form this bitmap depth stores.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) d.SetPixel(x, y, d.ColorToValue(x < 10 ? 0xF0F0F0 : 0xFF0000));
  SetPicturePixels(o->ImageData().Picture(), d);
  o->ImageData().SetTransparentColor(kClipArtTransparent);
  return o;
}

// 20 x 20: a black ring 4 wide, the clip-art colour inside, a hole-coloured 4 x 4 centre.
void SetRingFrame(TPicture& p) {
  vn::Dib d(20, 20, 24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // The ring takes pixels 0 to 3 and 16 to 19 on either axis, the hole 8 to 11 on both, so the
      // two cannot overlap.
      const bool ring = x < 4 || y < 4 || x >= 16 || y >= 16, hole = x >= 8 && x < 12 && y >= 8 && y < 12;
      d.SetPixel(x, y, d.ColorToValue(ring ? 0x000000 : hole ? 0x607090 : 0xF0F0F0));
    }
  SetPicturePixels(p, d);
}

// The box spans 20 to 60 with its centre at (40, 40), so the keyed half lies around (30, 40) and
// the blue half around (50, 40). A half turn swaps the two points. A quarter turn is clockwise on
// the screen, which takes the left half to the top, (40, 30), and the right half to the bottom,
// (40, 50).
TEST(ImageObjects, ColourKeyShowsTheGroundThroughAtAnyAngle) {
  struct Case {
    int angle, ratio;
    TPoint keyed, blue;
  } cases[] = {{0, 100, {30, 40}, {50, 40}},
               {180, 100, {50, 40}, {30, 40}},
               {90, 100, {40, 30}, {40, 50}},
               {0, 50, {30, 40}, {50, 40}}};
  for (const Case& c : cases) {
    ShapeSite s;
    AddGround(s);
    auto o = KeyedImage({20, 20, 60, 60});
    o->SetAngle(c.angle);
    o->SetBlendRatio(c.ratio);
    s.Add(std::move(o));
    s.Render(100);
    EXPECT_EQ(s.At(c.keyed.X, c.keyed.Y), clLime) << c.angle << " " << c.ratio;
    const TColor b = s.At(c.blue.X, c.blue.Y);
    if (c.ratio == 100) {
      EXPECT_EQ(b, clBlue) << c.angle;
    } else {
      // Blue at half strength over lime gives about 128 in both channels. The keyed point above
      // stays pure lime even then, because it has no coverage to mix.
      EXPECT_NEAR(GetBValue(b), 128, 2);
      EXPECT_NEAR(GetGValue(b), 128, 2);
    }
  }
}

// A frame pixel covers 5 units of the 100-unit box, so the sample points 5, 30 and 50 fall on
// frame columns 1, 6 and 10: the ring, the key colour and the hole. The same frame is tried as a
// drawn picture and as a coverage map, with opposite results at the ring.
TEST(ImageObjects, FrameCoversAndPunchesHoles) {
  for (bool alpha : {false, true}) {
    ShapeSite s;
    AddGround(s);
    auto o = std::make_unique<TLOImageV3>();
    o->SetObjectRect({0, 0, 100, 100});
    SetPictureColor(o->ImageData().Picture(), 20, 20, clRed);
    SetRingFrame(o->FramePicture());
    o->SetAlphaFrame(alpha);
    // Ratio and shade are left alone here, so the alpha flag is what makes the difference.
    EXPECT_EQ(o->NeedsBlendPaint(), alpha);
    s.Add(std::move(o));
    s.Render(100);
    if (!alpha) {
      EXPECT_EQ(s.At(5, 50), clBlack);  // the ring is drawn
      EXPECT_EQ(s.At(30, 50), clRed);   // the clip-art colour shows the picture
      EXPECT_EQ(s.At(50, 50), clLime);  // the hole shows the ground
    } else {
      // Not drawn: its grey levels limit the coverage (black ring hides the picture).
      EXPECT_EQ(s.At(5, 50), clLime);
      // The frame's grey of 0xF0 lets about 240 of 255 through, so red comes out slightly below
      // full; the check leaves room for that.
      const TColor mid = s.At(30, 50);
      EXPECT_GT(GetRValue(mid), 200);
    }
  }
}

// A ratio below 100 or a shade normally calls for blended painting, but without a picture there is
// nothing to blend. The frame must not appear on its own either, so the page stays blank.
TEST(ImageObjects, WithoutPictureNothingIsPaintedOrBlended) {
  ShapeSite s;
  auto o = std::make_unique<TLOImageV3>();
  o->SetObjectRect({10, 10, 90, 90});
  o->SetBlendRatio(40);
  o->SetBlendShade(true);
  SetRingFrame(o->FramePicture());
  EXPECT_FALSE(o->NeedsBlendPaint());
  s.Add(std::move(o));
  EXPECT_EQ(InkBox(s.Render(100).Image()), TRect{});
}

// The cache depends on size, angle and key colour but not on position. The first new rectangle is
// still 40 x 40 and keeps it; the second is 41 wide and drops it. Each drop is followed by a
// render, since a later check on an empty cache would say nothing about the setter under test.
TEST(ImageObjects, MoveKeepsTheCompositionAndResizingRebuildsIt) {
  ShapeSite s;
  auto& o = s.Add(KeyedImage({20, 20, 60, 60}));
  o.SetAngle(30);
  s.Render(100);
  ASSERT_TRUE(o.RenderCacheBuilt());
  o.SetObjectRect({30, 25, 70, 65});
  EXPECT_TRUE(o.RenderCacheBuilt());
  // This object has no frame picture, and switching the flag leaves the cache standing.
  o.SetAlphaFrame(true);
  EXPECT_TRUE(o.RenderCacheBuilt());
  o.SetObjectRect({30, 25, 71, 65});
  EXPECT_FALSE(o.RenderCacheBuilt());
  s.Render(100);
  // While this is set, a change that would otherwise drop the cache leaves it in place. It has to
  // be reset before the next check, which expects the drop again.
  o.SetKeepRenderCache(1);  // a ghost writing its preview copy back
  o.ImageData().SetTransparentColor(clNone);
  EXPECT_TRUE(o.RenderCacheBuilt());
  o.SetKeepRenderCache(0);
  // The key was clNone until here, so this is a real change of value.
  o.ImageData().SetTransparentColor(kClipArtTransparent);
  EXPECT_FALSE(o.RenderCacheBuilt());
  s.Render(100);
  o.SetAngle(31);
  EXPECT_FALSE(o.RenderCacheBuilt());
}

// The rectangle's centre is (100, 50). A quarter turn about it swaps 200 x 100 into 100 x 200,
// hence left 50, top -50, right 150 and bottom 150. Point (100, 130) lies below the unturned
// rectangle but inside the turned one.
TEST(ImageObjects, TurnedGeometryFollowsTheBox) {
  TLOImageV3 o;
  o.SetObjectRect({0, 0, 200, 100});
  o.SetAngle(90);
  TRect b;
  o.GetBoundsRect(b);
  EXPECT_EQ(b, (TRect{50, -50, 150, 150}));
  EXPECT_TRUE(o.HitTest({100, 130}));
  EXPECT_FALSE(o.HitTest({10, 50}));  // inside the rectangle, outside its turned form
  // At 90 degrees a box of 50 x 100 means an unturned rectangle of 100 x 50, so the size cannot
  // simply be stored as given.
  o.SetSize(50, 100);                 // the turned box gets the size asked for
  o.GetBoundsRect(b);
  EXPECT_EQ(b.Width(), 50);
  EXPECT_EQ(b.Height(), 100);
}

TEST(ImageObjects, FitSizeKeepsTheAspect) {
  TLOImageV3 o;
  EXPECT_TRUE(o.KeepsAspectRatio());
  ExpectFitSizes([&](const TPicture* p) { return o.GetPictureFitSize(p); }, o);
}

// An older stream is imitated by renaming one property in a current one. Such a picture gets the
// clip-art key when its source is isOnePoint, and stays without a key when it is isFile.
TEST(ImageObjects, OlderPictureOfClipArtLoadsTransparent) {
  for (TImageSource source : {isOnePoint, isFile}) {
    auto o = KeyedImage({0, 0, 50, 50});
    // Removes the key KeyedImage has set, so a key found after loading comes from the reader.
    o->ImageData().SetTransparentColor(clNone);
    o->SetImageSource(source);
    AnsiString bytes = StreamBytes(o.get());
    // Property names are stored with a length byte in front: 0x16 is 22, the length of this name,
    // and 0x0c below is 12. Both must change together or the reader loses its place.
    const AnsiString now = AnsiString("\x16") + "ImageData.Picture.Data";
    const auto at = bytes.find(now);
    ASSERT_NE(at, AnsiString::npos);
    bytes.replace(at, now.size(), AnsiString("\x0c") + "Picture.Data");
    auto back = ReadBack<TLOImageV3>(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->LegacyPictureRead());
    EXPECT_EQ(back->ImageData().Picture().Width(), 20);
    EXPECT_EQ(back->ImageData().TransparentColor(), source == isOnePoint ? kClipArtTransparent : clNone);
    // The length byte matters in this search: the current name also ends in Picture.Data, but
    // there a dot comes before it.
    EXPECT_EQ(StreamBytes(back.get()).find(AnsiString("\x0c") + "Picture.Data"), AnsiString::npos);
  }
}

// Figure pixels become 255 in an 8-bit mask, keyed ones 0, and the figure's colour moves to the
// fill. If no pixel differs from the key, the whole picture counts as the figure: the mask is 255
// throughout the checked points and the fill takes the key colour.
TEST(ImageObjects, OneColourFigureBecomesAnAlphaMask) {
  struct Case {
    bool anyFigure;
    TColor colour;
  } cases[] = {{true, clRed}, {false, TColor(0xF0F0F0)}};
  for (const Case& c : cases) {
    auto o = std::make_unique<TLOImageV3>();
    o->SetObjectRect({10, 20, 50, 40});
    o->SetAngle(15);
    o->SetBlendRatio(40);
    o->SetSelectNo(4002);
    vn::Dib d(4, 2, 24);
    d.Fill(d.ColorToValue(0xF0F0F0));
    if (c.anyFigure) {
      d.SetPixel(2, 0, d.ColorToValue(0x0000FF));
      d.SetPixel(1, 1, d.ColorToValue(0x0000FF));
    }
    SetPicturePixels(o->ImageData().Picture(), d);
    o->ImageData().SetTransparentColor(kClipArtTransparent);
    EXPECT_TRUE(IsOneColorFigure(o.get()));
    TLOAlphaMask m;
    ConvertImageToAlphaMask(o.get(), &m);
    EXPECT_EQ(m.FillColor().Color(), c.colour);
    EXPECT_EQ(m.FillColor().GetKind(), cskSolid);
    EXPECT_EQ(m.ObjectRect(), (TRect{10, 20, 50, 40}));
    EXPECT_EQ(m.Angle(), 15);
    // Rectangle and angle are carried over, but the image's ratio of 40 is not.
    EXPECT_EQ(m.BlendRatio(), 100);
    const vn::Dib& grey = m.Picture().Bitmap().Image();
    ASSERT_EQ(grey.BitCount(), 8);
    EXPECT_EQ(grey.Pixel(2, 0), 255u);
    EXPECT_EQ(grey.Pixel(0, 0), c.anyFigure ? 0u : 255u);
  }
  TLOImageV3 other;
  SetPictureColor(other.ImageData().Picture(), 2, 2, clRed);
  other.ImageData().SetTransparentColor(clWhite);
  // Picture and key stay the same from here to the accepted number 1, so the refusals come from
  // the number alone.
  for (int no : {0, 1001, 3500}) {
    other.SetSelectNo(no);
    EXPECT_FALSE(IsOneColorFigure(&other)) << no;
  }
  other.SetSelectNo(1);
  EXPECT_TRUE(IsOneColorFigure(&other));
  // A blur makes an otherwise accepted image unfit. It comes last because it would spoil the
  // checks before it.
  other.ImageData().BlurFilter().SetBlurCount(1);
  EXPECT_FALSE(IsOneColorFigure(&other));
}

TEST(ImageObjects, StreamsByteForByte) {
  auto o = KeyedImage({10, 20, 110, 70});
  o->SetAngle(30);
  o->SetImageSource(isTwain);
  SetRingFrame(o->FramePicture());
  o->SetAlphaFrame(true);
  o->SetSelectNo(12);
  o->SetFrameNo(3);
  const AnsiString bytes = StreamBytes(o.get());
  auto back = ReadBack<TLOImageV3>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ObjectRect(), o->ObjectRect());
  EXPECT_EQ(back->Angle(), 30);
  EXPECT_EQ(back->ImageSource(), isTwain);
  EXPECT_TRUE(back->AlphaFrame());
  EXPECT_EQ(back->SelectNo(), 12);
  EXPECT_EQ(back->FrameNo(), 3);
  EXPECT_EQ(back->FramePicture().Width(), 20);
  EXPECT_EQ(back->ImageData().TransparentColor(), kClipArtTransparent);
  EXPECT_FALSE(back->LegacyPictureRead());
  // Comparing the bytes also catches stored properties that have no check of their own above. The
  // copy made by Assign is held to the same measure.
  EXPECT_EQ(StreamBytes(back.get()), bytes);
  TLOImageV3 copy;
  copy.Assign(o.get());
  EXPECT_EQ(StreamBytes(&copy), bytes);
  // The old class name reads as the current class.
  auto aliased = ReadBack<TLOImageV3>(WithClassName(bytes, "TLOImageV3", "TLOImage"));
  ASSERT_TRUE(aliased);
  EXPECT_EQ(aliased->SelectNo(), 12);
}

TEST(PictureObjects, AnswerTheirInterfaces) {
  auto has = [](TLabelObject& o, const GUID& iid) {
    void* obj = nullptr;
    const bool ok = o.QueryInterface(iid, &obj) == S_OK;
    // A successful query hands out a counted reference, which has to be given back.
    if (ok) static_cast<IUnknown*>(obj)->_Release();
    return ok;
  };
  TLOAlphaMask mask;
  TLOImageV3 image;
  TLOProfilePhoto photo;
  TLOBackImageV3 back;
  TLODecoLineV3 line;
  TLOVardelLogo logo;
  TLOFacePhoto face;
  struct Case {
    TLabelObject* obj;
    GUID iid;
    bool answers;
  } cases[] = {{&mask, IDOBlend::IID, true},        {&mask, IDOFillColor::IID, true},
               {&mask, IDORotate::IID, true},       {&image, IDOBlend::IID, true},
               {&image, IDORotate::IID, true},      {&image, IDOProfileLink::IID, false},
               {&photo, IDOProfileLink::IID, true}, {&photo, IDORotate::IID, true},
               {&back, IDOFaceInfo::IID, true},     {&back, IDOBlend::IID, false},
               {&line, IDOLine::IID, true},         {&logo, IDOFrameColor::IID, true},
               {&logo, IDOFont::IID, true},         {&logo, IDOBlend::IID, true},
               {&logo, IDORotate::IID, true},       {&face, IDOUpgrade::IID, true},
               {&face, IDORotate::IID, true},       {&image, IDOUpgrade::IID, false}};
  for (const Case& c : cases) EXPECT_EQ(has(*c.obj, c.iid), c.answers) << c.obj->ClassName();
  // The logo's frame colour and font are its text's.
  IPtr<IDOFrameColor> frame;
  // The addresses are compared, not the colours: a change made through the interface must reach
  // the text itself.
  ASSERT_TRUE(QueryObjectInterface(&logo, frame));
  EXPECT_EQ(frame->GetFrameColor(), &logo.aText()->TextColor());
}

}  // namespace
