/*
 * Paints photo objects on a small test site and reads pixels back, then checks their clip state,
 * the upgrade from older photo classes and their streams. The helpers build pictures whose colour
 * at a point tells which part of the source landed there: blue for the left strip, red for the
 * rest, black for the frame's ring, while lime means that the ground shows through. The painting
 * tests add the ground, add the photo, render, and then sample. The profile picture service is
 * state shared by the whole process, so the test that sets it also clears it.
 */
#include "layout/objects/photo_objects.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/shape_site.h"
#include "graphics/formats/jpeg_image.h"
#include "layout/picture_objects_fixture.h"

namespace {

using vn::test::ReadBack;
using vn::test::ShapeSite;
using vn::test::StreamBytes;
using namespace vn::test::pictures;

// 400 x 300: blue in the first 50 columns, red elsewhere.
void SetWidePhoto(TPicture& p) {
  vn::Dib d(400, 300, 24);
  // Colours are in TColor order with blue in the high byte, so 0xFF0000 is blue. The strip is 50
  // columns wide because cutting 400 x 300 to a centred square drops exactly columns 0 to 49 on
  // the left.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) d.SetPixel(x, y, d.ColorToValue(x < 50 ? 0xFF0000 : 0x0000FF));
  SetPicturePixels(p, d);
}

// 100 x 100 of the clip-art colour with a black ring 2 wide.
void SetThinFrame(TPicture& p) {
  vn::Dib d(100, 100, 24);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      d.SetPixel(x, y, d.ColorToValue(x < 2 || y < 2 || x >= 98 || y >= 98 ? 0x000000 : 0xF0F0F0));
  SetPicturePixels(p, d);
}

std::unique_ptr<TLOProfilePhoto> SquarePhoto(bool frame, int angle = 0, int ratio = 100) {
  auto o = std::make_unique<TLOProfilePhoto>();
  o->SetObjectRect({0, 0, 100, 100});
  SetWidePhoto(o->ImageData().Picture());
  if (frame) SetThinFrame(o->FramePicture());
  o->SetAngle(angle);
  o->SetBlendRatio(ratio);
  return o;
}

TEST(ProfilePhoto, PictureFitsUndistortedWithTransparentBands) {
  // Turned, the composition's bands lie left and right instead.
  struct Case {
    int angle;
    // The 400 x 300 picture shrinks to 100 x 75, which leaves bands of about 12 units, so y = 5
    // and y = 95 fall outside it. Here x = 1 shows picture column 4, inside the blue strip.
    // Turning by 90 about the centre (50, 50) carries the left edge to the top, hence blue at {50,
    // 1}.
    TPoint band1, band2, red, blue;
  } cases[] = {{0, {50, 5}, {50, 95}, {50, 20}, {1, 50}}, {90, {5, 50}, {95, 50}, {20, 50}, {50, 1}}};
  for (const Case& c : cases) {
    ShapeSite s;
    // The ground has to lie beneath the photo, since lime is the proof that a band was left
    // unpainted.
    AddGround(s);
    s.Add(SquarePhoto(false, c.angle));
    s.Render(100);
    EXPECT_EQ(s.At(c.band1.X, c.band1.Y), clLime) << c.angle;
    EXPECT_EQ(s.At(c.band2.X, c.band2.Y), clLime) << c.angle;
    EXPECT_EQ(s.At(c.red.X, c.red.Y), clRed) << c.angle;
    EXPECT_EQ(s.At(c.blue.X, c.blue.Y), clBlue) << c.angle;  // the whole width of the picture is shown
  }
}

TEST(ProfilePhoto, FrameCutsTheMiddleToItsProportions) {
  ShapeSite s;
  AddGround(s);
  s.Add(SquarePhoto(true));
  s.Render(100);
  EXPECT_EQ(s.At(0, 50), clBlack);  // the frame's ring
  // The square frame keeps picture columns 50 to 349 at a third of their size, so x = 5 shows
  // column 65, which is red. Uncut, it would show column 20, which is blue.
  EXPECT_EQ(s.At(5, 50), clRed);    // the blue left edge is cut away
  EXPECT_EQ(s.At(50, 5), clRed);    // no bands: the square is filled
}

TEST(ProfilePhoto, TransparentPartsStayWhereThePictureIsDrawn) {
  ShapeSite s;
  AddGround(s);
  auto o = SquarePhoto(true);
  vn::Dib d(400, 300, 24);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) d.SetPixel(x, y, d.ColorToValue(x >= 150 && x < 250 ? 0xF0F0F0 : 0x0000FF));
  SetPicturePixels(o->ImageData().Picture(), d);
  o->ImageData().SetTransparentColor(kClipArtTransparent);
  s.Add(std::move(o));
  s.Render(100);
  // The shown part starts at picture column 50: the keyed columns land at 33..66.
  EXPECT_EQ(s.At(40, 50), clLime);
  // x = 60 shows picture column 50 + 180 = 230, inside the keyed range, while x = 20 shows column
  // 110 and x = 75 column 275, both red.
  EXPECT_EQ(s.At(60, 50), clLime);
  EXPECT_EQ(s.At(20, 50), clRed);
  EXPECT_EQ(s.At(75, 50), clRed);
  EXPECT_EQ(s.At(0, 50), clBlack);
}

TEST(ProfilePhoto, BlendedPaintingShowsTheSameComposition) {
  ShapeSite plain, blended;
  AddGround(plain);
  AddGround(blended);
  plain.Add(SquarePhoto(true, 90)).MoveBy(40, 20);
  blended.Add(SquarePhoto(true, 90, 50)).MoveBy(40, 20);
  plain.Render(100);
  blended.Render(100);
  int compared = 0;
  for (int y = 0; y < 150; y += 3)
    for (int x = 0; x < 200; x += 3) {
      const TColor p = plain.At(x, y), b = blended.At(x, y);
      if (p == clLime) {
        EXPECT_EQ(b, clLime) << x << "," << y;
      } else if (p == clRed) {
        // Half of red (255, 0, 0) over half of lime (0, 255, 0) gives about 128 in both channels;
        // the tolerance of 3 allows for rounding.
        EXPECT_NEAR(GetRValue(b), 128, 3) << x << "," << y;
        EXPECT_NEAR(GetGValue(b), 128, 3) << x << "," << y;
        ++compared;
      }
    }
  // Guards against a loop that passes because it met no red. The 100 x 100 photo holds roughly
  // 1,000 of the sampled points.
  EXPECT_GT(compared, 500);
}

TEST(ProfilePhoto, JpegPhotosComposeLikeBitmaps) {
  TBitmap blue;
  blue.SetPixelFormat(pf24bit);
  blue.SetSize(80, 60);
  blue.Canvas().Brush().SetColor(clBlue);
  blue.Canvas().FillRect({0, 0, 80, 60});
  for (int angle : {0, 30})
    for (bool frame : {false, true}) {
      ShapeSite s;
      AddGround(s);
      auto o = SquarePhoto(frame, angle);
      o->MoveBy(40, 20);
      TJPEGImage jpeg;
      jpeg.Assign(&blue);
      jpeg.JPEGNeeded();
      o->ImageData().Picture().SetGraphic(&jpeg);
      o->ImageData().Picture().Changed();
      s.Add(std::move(o));
      s.Render(100);
      const TColor mid = s.At(90, 70);
      // JPEG is lossy, so the colour is tested against limits instead of for equality. The point
      // (90, 70) is the centre of the moved photo, which turning leaves in place.
      EXPECT_GT(GetBValue(mid), 230) << angle << frame;
      EXPECT_LT(GetGValue(mid), 30) << angle << frame;
      // Even turned by 30 the photo reaches only about 68 units from its centre, so this point
      // stays ground.
      EXPECT_EQ(s.At(190, 140), clLime) << angle << frame;
    }
}

TEST(ProfilePhoto, ShowsTheCurrentProfilesPicture) {
  EXPECT_FALSE(TLOProfilePhoto().ShowCurrentProfile());  // no service yet
  SetProfilePictureService([](TPicture& p, bool face) {
    SetPictureColor(p, 40, 30, face ? clBlue : clFuchsia);
    return true;
  });
  for (TProfilePhotoType type : {ptFace, ptMark}) {
    ShapeSite s;
    auto& o = s.Add(std::make_unique<TLOProfilePhoto>());
    o.SetObjectRect({20, 20, 100, 80});
    o.SetPhotoType(type);
    ASSERT_TRUE(o.ShowCurrentProfile());
    s.Render(100);
    EXPECT_EQ(s.At(60, 50), type == ptFace ? clBlue : clFuchsia);
  }
  // The service outlives the test. Left in place, it would break the check above that expects
  // false without one when the tests are repeated in one process.
  SetProfilePictureService(nullptr);
}

TEST(ProfilePhoto, AppliedPicturesKeepOrResetTheClip) {
  TLOProfilePhoto o;
  SetPictureColor(o.ImageData().Picture(), 40, 40, clRed);
  o.ImageData().ClipFilter().SetClipRect({10, 10, 30, 30});
  o.SaveClipState();
  EXPECT_EQ(o.SavedPictureBounds(), (TRect{0, 0, 40, 40}));
  TPicture same, other, none;
  SetPictureColor(same, 40, 40, clBlue);
  SetPictureColor(other, 80, 40, clBlue);
  o.ApplyProfilePicture(same);
  // The new picture has the 40 x 40 size of the saved bounds, so the clip set by hand survives.
  EXPECT_EQ(o.ImageData().ClipFilter().ClipRect(), (TRect{10, 10, 30, 30}));
  SetThinFrame(o.FramePicture());
  o.ApplyProfilePicture(other);
  // With another size the clip is rebuilt: the largest centred square in 80 x 40 is 40 wide and
  // starts at (80 - 40) / 2 = 20.
  EXPECT_EQ(o.ImageData().ClipFilter().ClipRect(), (TRect{20, 0, 60, 40}));  // the frame's square
  o.ApplyProfilePicture(none);
  EXPECT_TRUE(o.ImageData().IsEmpty());
  EXPECT_EQ(o.FramePicture().Graphic(), nullptr);
}

TEST(LegacyPhoto, UpgradesToAProfilePhoto) {
  struct Case {
    bool logo;
    double scale, offsetX;
    int w;
    // Scale 2 shows half of each side, so 200 x 100 gives 100 x 50 starting at (50, 25). An offset
    // of 0.1 moves that left by 0.1 * 200 = 20, to 30. Scale 0 yields the whole picture, and no
    // picture yields an empty clip.
    TRect clip;
  } cases[] = {{false, 2, 0, 200, {50, 25, 150, 75}},
               {true, 2, 0.1, 200, {30, 25, 130, 75}},
               {false, 0, 0, 200, {0, 0, 200, 100}},
               {false, 2, 0, 0, {}}};
  for (const Case& c : cases) {
    std::unique_ptr<TLOPhoto> old;
    if (c.logo)
      old = std::make_unique<TLOLogoPhoto>();
    else
      old = std::make_unique<TLOFacePhoto>();
    old->SetObjectRect({5, 5, 65, 45});
    old->SetAngle(20);
    old->Scale = c.scale;
    old->OffsetX = c.offsetX;
    if (c.w) SetPictureColor(old->Picture(), c.w, 100, clRed);
    IPtr<IDOUpgrade> up;
    ASSERT_TRUE(QueryObjectInterface(old.get(), up));
    // CreateUpgraded hands over a new object that the caller must free; the old photo stays with
    // its own pointer.
    std::unique_ptr<TLabelObject> made(up->CreateUpgraded());
    auto* photo = dynamic_cast<TLOProfilePhoto*>(made.get());
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->PhotoType(), c.logo ? ptMark : ptFace);
    EXPECT_EQ(photo->FrameNo(), 0);
    EXPECT_EQ(photo->Angle(), 20);
    EXPECT_EQ(photo->ObjectRect(), (TRect{5, 5, 65, 45}));
    EXPECT_EQ(photo->ImageSource(), isFile);
    EXPECT_EQ(photo->ImageData().IsEmpty(), c.w == 0);
    EXPECT_EQ(photo->ImageData().ClipFilter().ClipRect(), c.clip) << c.scale << " " << c.offsetX;
  }
}

TEST(LegacyPhoto, OldestClassNamesReadAsTheOlderPhotos) {
  TLOFacePhoto face;
  TLOLogoPhoto logo;
  face.Scale = 1.5;
  logo.Scale = 1.5;
  for (auto [obj, name] : {std::pair<TLOPhoto*, const char*>{&face, "TLOFace"}, {&logo, "TLOLogo"}}) {
    auto back = ReadBack<TLOPhoto>(WithClassName(StreamBytes(obj), obj->ClassName(), name));
    ASSERT_TRUE(back);
    // Equal bytes show that the old class name is accepted on reading but the current one is
    // written.
    EXPECT_EQ(StreamBytes(back.get()), StreamBytes(obj));
    EXPECT_EQ(&back->ClassType(), &obj->ClassType());
    EXPECT_DOUBLE_EQ(back->Scale, 1.5);
  }
}

TEST(ProfilePhoto, StreamsByteForByte) {
  for (int frameNo : {0, 7}) {
    auto o = SquarePhoto(true, 30);
    o->SetPhotoType(ptMark);
    o->SetFrameNo(frameNo);
    const AnsiString bytes = StreamBytes(o.get());
    // FrameNo is left out of the stream when it is 0 and written when it is 7, whereas ProfileGuid
    // is expected in both cases.
    EXPECT_EQ(bytes.find("FrameNo") != AnsiString::npos, frameNo != 0);
    EXPECT_NE(bytes.find("ProfileGuid"), AnsiString::npos);
    auto back = ReadBack<TLOProfilePhoto>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FrameNo(), frameNo);
    EXPECT_EQ(back->PhotoType(), ptMark);
    GUID a, b;
    o->GetProfileGuid(a);
    back->GetProfileGuid(b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(StreamBytes(back.get()), bytes);
  }
}

}  // namespace
