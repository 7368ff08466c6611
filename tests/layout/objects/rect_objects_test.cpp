/*
 * Checks the geometry, hit testing, painting and streaming of rectangles and circles, with lines
 * and curves joining in for the stream tests. Shape builds an object with a red frame and a blue
 * fill, so on the white site a single pixel tells frame, fill and untouched ground apart. The
 * painting tests add shapes to a site, render at a scale and sample at coordinates multiplied by
 * that scale. The stream tests compare bytes after a round trip, or edit the bytes first to
 * imitate damaged or older data.
 */
#include "layout/objects/rect_objects.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/shape_site.h"
#include "base/geometry_utils.h"
#include "layout/objects/line_objects.h"

namespace {

using vn::test::ReadBack;
using vn::test::ShapeSite;
using vn::test::StreamBytes;

template <class T = TLORect>
std::unique_ptr<T> Shape(TRect r, int frame, bool fill, int angle = 0) {
  auto o = std::make_unique<T>();
  o->SetObjectRect(r);
  o->SetFrameWidth(frame);
  o->SetFillInside(fill);
  o->SetAngle(angle);
  o->FrameColor().SetColor(clRed);
  o->FillColor().SetColor(clBlue);
  return o;
}

TEST(RectObjects, RectangleIsNormalisedAndFlips) {
  TLORect r;
  r.SetObjectRect({60, 50, 20, 10});
  EXPECT_EQ(r.ObjectRect(), (TRect{20, 10, 60, 50}));
  // A negative width keeps the old left edge as the anchor: from 20 the other side lands at -10,
  // and the two are then swapped into order. The height does the same from top 10 to 5. Each step
  // builds on the rectangle left by the one before.
  r.SetWidth(-30);
  EXPECT_EQ(r.ObjectRect(), (TRect{-10, 10, 20, 50}));
  r.SetHeight(-5);
  EXPECT_EQ(r.ObjectRect(), (TRect{-10, 5, 20, 10}));
  r.MoveBy(10, 20);
  EXPECT_EQ(r.ObjectRect(), (TRect{0, 25, 30, 30}));
  IPtr<IDORotate> rot;
  IPtr<IDOLine> line;
  EXPECT_TRUE(QueryObjectInterface(&r, rot));
  EXPECT_FALSE(QueryObjectInterface(&r, line));
}

TEST(RectObjects, BoundsIncludeTheFrameAndTurnWithTheAngle) {
  struct Case {
    TRect rect;
    int frame, angle;
    TRect bounds;
  } cases[] = {
      {{0, 0, 100, 50}, 10, 0, {-5, -5, 105, 55}},
      {{0, 0, 100, 50}, 10, 90, {20, -30, 80, 80}},
      {{0, 0, 100, 50}, 0, 0, {0, 0, 100, 50}},
  };
  for (const Case& c : cases) {
    auto r = Shape(c.rect, c.frame, false, c.angle);
    // Half of the frame lies outside the rectangle, so a frame of 10 adds 5 on each side. Turned
    // by 90 about the centre (50, 25), the outer 110 x 60 becomes 60 x 110, which gives 50 - 30 =
    // 20 on the left and 25 - 55 = -30 at the top.
    TRect b;
    r->GetBoundsRect(b);
    // The widened outline may round by a unit either way.
    EXPECT_NEAR(b.Left, c.bounds.Left, 1) << c.angle << " " << c.frame;
    EXPECT_NEAR(b.Top, c.bounds.Top, 1) << c.angle << " " << c.frame;
    EXPECT_NEAR(b.Right, c.bounds.Right, 1) << c.angle << " " << c.frame;
    EXPECT_NEAR(b.Bottom, c.bounds.Bottom, 1) << c.angle << " " << c.frame;
  }
}

TEST(RectObjects, SetSizeScalesRotatedShapesAndSubtractsTheFrameOtherwise) {
  auto r = Shape({0, 0, 100, 60}, 10, false, 30);
  TRect b;
  r->GetBoundsRect(b);
  // Asking a turned shape for the size its bounds already have is a ratio of 1, so its own width
  // and height must come back unchanged.
  r->SetSize(b.Width(), b.Height());
  EXPECT_EQ(r->GetWidth(), 100);
  EXPECT_EQ(r->GetHeight(), 60);
  r->SetAngle(0);
  // Unturned, the requested size includes the frame: 200 - 10 = 190 and 80 - 10 = 70.
  r->SetSize(200, 80);
  EXPECT_EQ(r->GetWidth(), 190);
  EXPECT_EQ(r->GetHeight(), 70);
}

TEST(RectObjects, HitTestFollowsOutlineFillAndRotation) {
  ShapeSite s;
  auto& open = s.Add(Shape({20, 20, 60, 60}, 4, false));
  auto& thin = s.Add(Shape({100, 20, 140, 60}, 0, false));
  // Turned about its centre (60, 100), this covers x 50 to 70 and y 80 to 120. That is why (60,
  // 85) hits and (45, 100) misses.
  auto& turned = s.Add(Shape({40, 90, 80, 110}, 0, true, 90));
  // The radius is 30 about (130, 110). The point (103, 83) is 27 away on both axes, about 38 in
  // all, and so lies outside although it is within the rectangle.
  auto& disc = s.Add(Shape<TLOCircle>({100, 80, 160, 140}, 2, true));
  auto& damaged = s.Add(Shape({150, 10, 190, 40}, -50, false));  // a negative frame counts as none
  struct Case {
    TLORect* obj;
    TPoint p;
    bool hit;
  } cases[] = {
      {&open, {20, 40}, true},                                 // on the frame
      {&open, {40, 40}, false},                                // inside an unfilled frame
      {&open, {10, 40}, false},    {&thin, {120, 40}, true},   // no frame, no fill: the inside counts
      {&turned, {60, 85}, true},                               // inside the turned rectangle only
      {&turned, {45, 100}, false},                             // inside the unturned one only
      {&disc, {130, 110}, true},   {&disc, {103, 83}, false},  // the corner of its rectangle
      {&damaged, {150, 20}, true}, {&damaged, {170, 30}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.obj->HitTest(c.p), c.hit) << c.p.X << "," << c.p.Y;
  // The site's lookup follows the same rules: a click in the middle of the unfilled frame falls
  // through to nothing.
  EXPECT_EQ(s.Site.ObjectAt({40, 40}), nullptr);
  EXPECT_EQ(s.Site.ObjectAt({60, 85}), &turned);
}

TEST(RectObjects, PaintsFrameBandAndFillAtEachScale) {
  for (int scale : {100, 200}) {
    ShapeSite s;
    s.Add(Shape({20, 20, 60, 50}, 4, true));
    s.Render(scale);
    const int k = scale / 100;
    // A frame of 4 is centred on the edge, so the left band covers x 18 to 21 and the right one 58
    // to 61. The cases sit on both sides of each change, where an error of one unit shows.
    struct Case {
      int x, y;
      TColor c;
    } cases[] = {
        {17, 30, clWhite}, {18, 30, clRed},  {21, 30, clRed},   {22, 30, clBlue},
        {57, 30, clBlue},  {58, 30, clRed},  {61, 30, clRed},   {62, 30, clWhite},
        {40, 18, clRed},   {40, 22, clBlue}, {40, 52, clWhite},
    };
    for (const Case& c : cases) EXPECT_EQ(s.At(c.x * k, c.y * k), c.c) << scale << ": " << c.x << "," << c.y;
  }
}

TEST(RectObjects, FillNeedsRoomInsideTheFrameAndAnEmptyShapePaintsNothing) {
  ShapeSite s;
  // The frame reaches 5 units inwards from both sides of a rectangle 10 wide, so the two bands
  // meet at x = 25 and leave no room for blue.
  s.Add(Shape({20, 20, 30, 80}, 10, true));   // frame as wide as the rectangle
  s.Add(Shape({60, 20, 100, 60}, 0, false));  // no frame, no fill
  s.Render(100);
  int blue = 0, painted = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      const TColor c = s.At(x, y);
      blue += c == clBlue;
      // The first shape's frame ends at x = 35, so from 55 on a pixel that isn't white could come
      // only from the second shape.
      painted += c != clWhite && x >= 55;
    }
  EXPECT_EQ(blue, 0);
  EXPECT_EQ(painted, 0);
  EXPECT_EQ(s.At(25, 50), clRed);  // the wide frame covers it whole
}

TEST(RectObjects, ThinFramesOnScreenRectanglesOnlyWiden) {
  ShapeSite s;
  s.Add(Shape({20, 20, 80, 80}, 1, false));
  s.Add(Shape<TLOCircle>({100, 20, 160, 80}, 1, false));
  s.Render(100);
  // Counts red pixels along row 50, which passes through the middle of both shapes, where the
  // circle's edge is upright and comparable to the rectangle's.
  auto run = [&](int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x) n += s.At(x, 50) == clRed;
    return n;
  };
  // The right edges: the band is centred on the edge, and the bounds cut its outer half on the left.
  EXPECT_GE(run(60, 90), 2);
  EXPECT_LT(run(140, 170), run(60, 90));
}

TEST(RectObjects, RoundedTurnedAndRoundShapesPaintInsideTheirOutline) {
  for (int k : {1, 2}) {
    ShapeSite s;
    s.Add(Shape({20, 20, 80, 80}, 4, true)).SetRoundRect(true);
    // Upright, this covers x 120 to 140 and y 30 to 70, so (130, 33) is painted and (112, 50),
    // inside the unturned rectangle, is not.
    s.Add(Shape({110, 40, 150, 60}, 0, true, 90));
    s.Add(Shape<TLOCircle>({20, 90, 80, 140}, 4, true));
    s.Render(100 * k);
    struct Case {
      int x, y;
      TColor c;
    } cases[] = {
        {20, 20, clWhite}, {50, 20, clRed},    {24, 50, clBlue},  {50, 50, clBlue},  // rounded corner, frame, fill
        {130, 33, clBlue}, {112, 50, clWhite},                                       // turned upright
        {22, 92, clWhite}, {50, 90, clRed},    {50, 115, clBlue},                    // ellipse
    };
    for (const Case& c : cases) EXPECT_EQ(s.At(c.x * k, c.y * k), c.c) << k << ": " << c.x << "," << c.y;
  }
}

TEST(RectObjects, BlendedShapesMixOnlyWhereTheyCover) {
  for (TPixelFormat format : {pf24bit, pf32bit}) {
    ShapeSite s;
    auto& ground = s.Add(Shape({0, 0, 150, 150}, 0, true));
    ground.FillColor().SetColor(clLime);
    auto& disc = s.Add(Shape<TLOCircle>({20, 20, 120, 120}, 10, true));
    disc.SetBlendRatio(50);
    s.Render(100, format);
    // Blue at half strength over lime gives (0, 128, 128), and the red frame gives (128, 128, 0).
    // The frame's band is centred on x = 20 at this height.
    const TColor mid = s.At(70, 70), frame = s.At(20, 70);
    EXPECT_EQ(GetRValue(mid), 0) << format;
    EXPECT_NEAR(GetGValue(mid), 128, 2) << format;
    EXPECT_NEAR(GetBValue(mid), 128, 2) << format;
    EXPECT_NEAR(GetRValue(frame), 128, 2) << format;
    EXPECT_NEAR(GetGValue(frame), 128, 2) << format;
    // The disc with its frame reaches 55 from (70, 70), while this point is about 65 away. A blend
    // over the whole bounding box would tint it.
    EXPECT_EQ(s.At(24, 24), clLime) << format;  // the corner outside the disc
  }
}

TEST(RectObjects, StreamsRoundTripByteForByte) {
  auto rect = Shape({10, 20, 110, 70}, 7, true, 30);
  rect->SetRoundRect(true);
  rect->FillColor().SetColor(clLime);
  auto disc = Shape<TLOCircle>({5, 5, 45, 25}, 3, false);
  for (TLORect* o : {rect.get(), static_cast<TLORect*>(disc.get())}) {
    const AnsiString bytes = StreamBytes(o);
    auto back = ReadBack<TLORect>(bytes);
    ASSERT_TRUE(back);
    // The circle is read back through its base class, so this checks that the stream recreated the
    // derived type.
    EXPECT_EQ(&back->ClassType(), &o->ClassType());
    EXPECT_EQ(back->ObjectRect(), o->ObjectRect());
    EXPECT_EQ(back->Angle(), o->Angle());
    EXPECT_EQ(back->RoundRect(), o->RoundRect());
    EXPECT_EQ(StreamBytes(back.get()), bytes);
  }
  const AnsiString bytes = StreamBytes(rect.get());
  // The logical rectangle takes the place of the pixel bounds.
  for (const char* name : {"Left", "Top", "Height", "Width", "FrameWidth", "FrameColor.Color", "FillColor.Color",
                           "FillInside", "Angle", "RoundRect"})
    EXPECT_NE(bytes.find(name), AnsiString::npos) << name;
}

// The stream with the integer property Name set to Value (as a 32-bit value).
AnsiString WithInteger(AnsiString Bytes, const std::string& Name, int32_t Value) {
  // A property name is stored behind a byte with its length. Searching for both keeps a short name
  // from matching the tail of a longer one.
  const AnsiString key = AnsiString(1, char(Name.size())) + Name;
  const size_t at = Bytes.find(key);
  if (at == AnsiString::npos) {
    // The function returns a value, so it can't use a fatal ASSERT; it records the failure and
    // returns the stream unchanged.
    ADD_FAILURE() << "no property " << Name;
    return Bytes;
  }
  const size_t tag = at + key.size();
  // The byte after the name tells the integer's width: 2 for one byte, 3 for two, otherwise four
  // is assumed. A value of 1000 takes the two-byte form, so three bytes including the tag give way
  // to five.
  const size_t old = Bytes[tag] == 2 ? 1 : Bytes[tag] == 3 ? 2 : 4;
  AnsiString value(1, '\x04');
  value.append(reinterpret_cast<const char*>(&Value), 4);
  return Bytes.replace(tag, 1 + old, value);
}

// Coordinates of damaged streams (as the fuzz driver of component streams
// made them) stay in the layout range, and nothing on the way overflows.
TEST(RectObjects, DamagedCoordinatesStayInTheLayoutRange) {
  TLORect rect;
  rect.SetObjectRect({1000, 2000, 3000, 2500});
  const AnsiString rectBytes = StreamBytes(&rect);
  TLOLine line;
  line.SetStartPoint({10, 20});
  line.SetEndPoint({300, 400});
  const AnsiString lineBytes = StreamBytes(&line);
  auto inRange = [](const TRect& r) {
    for (int v : {r.Left, r.Top, r.Right, r.Bottom})
      if (v < -kMaxLayoutCoordinate || v > kMaxLayoutCoordinate) return false;
    return true;
  };
  struct Case {
    const char* Name;
    int32_t Value;
  };
  for (const Case c : {Case{"Top", 1482976837}, Case{"Left", INT32_MAX}, Case{"Left", INT32_MIN},
                       Case{"Width", INT32_MAX}, Case{"Height", INT32_MIN}}) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TLORect> back = ReadBack<TLORect>(WithInteger(rectBytes, c.Name, c.Value));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(inRange(back->ObjectRect()));
    // Added to the coordinates in plain 32-bit arithmetic, these distances could overflow, as 1000
    // + INT32_MAX would. The result must still lie within the limits, which inRange counts as
    // allowed.
    back->MoveBy(INT32_MAX, INT32_MIN);
    EXPECT_TRUE(inRange(back->ObjectRect()));
  }
  for (const Case c : {Case{"StartX", INT32_MAX}, Case{"EndY", INT32_MIN}}) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TLOLine> back = ReadBack<TLOLine>(WithInteger(lineBytes, c.Name, c.Value));
    ASSERT_NE(back, nullptr);
    back->MoveBy(INT32_MAX, INT32_MAX);
    back->SetSize(INT32_MAX, INT32_MAX);
    TPoint s, e;
    back->GetStartPoint(s);
    back->GetEndPoint(e);
    // The two points are packed into a rectangle just to reuse inRange; their order doesn't matter
    // there.
    EXPECT_TRUE(inRange({s.X, s.Y, e.X, e.Y}));
  }
}

TEST(RectObjects, OlderRoundIsReadAndWrittenAsRoundRect) {
  auto rect = Shape({10, 20, 110, 70}, 7, false);
  rect->SetRoundRect(true);
  AnsiString bytes = StreamBytes(rect.get());
  // The first 9 is the length of "RoundRect", the second is the stream's mark for the value true.
  const AnsiString now = AnsiString("\x09") + "RoundRect" + "\x09";
  const auto at = bytes.find(now);
  ASSERT_NE(at, AnsiString::npos);
  bytes.replace(at, now.size(), AnsiString("\x05") + "Round" + "\x09");
  auto back = ReadBack<TLORect>(bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->RoundRect());
  const AnsiString again = StreamBytes(back.get());
  EXPECT_NE(again.find("RoundRect"), AnsiString::npos);
  // The length byte 5 is part of the search because "Round" alone would also be found inside
  // "RoundRect".
  EXPECT_EQ(again.find(AnsiString("\x05") + "Round"), AnsiString::npos);
}

TEST(RectObjects, EveryShapeCrossesAnObjectListStream) {
  auto rect = Shape({10, 20, 110, 70}, 7, true, 15);
  auto disc = Shape<TLOCircle>({5, 5, 45, 25}, 3, false);
  auto line = std::make_unique<TLOLine>();
  line->SetEndPoint({40, 30});
  auto curve = std::make_unique<TLOCurve>();
  curve->SetEndPoint({-40, 30});
  curve->SetBulge(-12);
  TDOList list;
  for (TDrawObject* o : std::initializer_list<TDrawObject*>{rect.get(), disc.get(), line.get(), curve.get()})
    list.Add(o);
  InitializeLayoutModule();
  TMemoryStream stream;
  list.SaveToStream(stream);
  // Saving leaves the position at the end, so loading has to start from the beginning again.
  stream.SetPosition(0);
  TDOList back;
  back.LoadFromStream(stream);
  ASSERT_EQ(back.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(&back.Items(i)->ClassType(), &list.Items(i)->ClassType());
    EXPECT_EQ(StreamBytes(back.Items(i)), StreamBytes(list.Items(i)));
  }
  // Loading created these objects, and they are freed here. Those in the first list belong to the
  // unique pointers above and must not be freed through it.
  back.FreeObjects();
}

}  // namespace
