/*
 * Checks how a grid and a set of ten guide slots snap points, draw themselves, copy and stream.
 * The tests set the objects up directly and compare the offsets they return, the pixels they leave
 * on a small white bitmap and the bytes they write. For streaming, both objects sit inside a
 * holder component, whose property names and order become part of the expected bytes. Reading also
 * uses hand-built blocks, including one that promises more slots than it carries.
 */
#include "layout/site/grid_guides.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/class_registry.h"
#include "platform/classes/filer.h"
#include "platform/gdi/graphic.h"

// A sheet-like holder that streams a grid and a guide as nested objects.
class TGridGuideHolder : public TComponent {
  VN_CLASS(TGridGuideHolder, TComponent)
 public:
  using TComponent::TComponent;
  TGrid& Grid() { return FGrid; }
  TGuide& Guide() { return FGuide; }
  const TGrid& GridC() const { return FGrid; }
  const TGuide& GuideC() const { return FGuide; }

 private:
  TGrid FGrid;
  TGuide FGuide;
};

// The nested properties stream in this order under dotted names such as Grid.Size, so swapping or
// renaming the two entries changes the bytes StreamByteExact expects.
VN_PUBLISHED(TGridGuideHolder) {
  p.Object("Grid", &TGridGuideHolder::GridC);
  p.Object("Guide", &TGridGuideHolder::GuideC);
}

namespace {

struct TestBitmap {
  TBitmap b;
  TestBitmap(int w, int h) {
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    b.Canvas().Brush().SetColor(clWhite);
    b.Canvas().FillRect({0, 0, w, h});
    b.Canvas().Pen().SetColor(clBlack);
  }
  // Walks column by column, so the points come out sorted by x and then by y; an expected list has
  // to be written in that order to compare equal.
  std::vector<TPoint> Black() {
    std::vector<TPoint> out;
    for (int x = 0; x < b.Width(); ++x)
      for (int y = 0; y < b.Height(); ++y)
        if (b.Canvas().Pixels(x, y) == clBlack) out.push_back({x, y});
    return out;
  }
};

TEST(Grid, SnapDelta) {
  TGrid g;
  g.SetSize(50);
  TPoint d;
  g.GetSnapDelta({74, 126}, d);
  EXPECT_EQ(d, (TPoint{NoSnapDelta, NoSnapDelta})) << "a disabled grid does not snap";
  g.SetEnabled(true);
  struct Case {
    TPoint p, delta;
  };
  // The offset is the nearest multiple of 50 minus the coordinate: for 74, (74 + 25) / 50 * 50 =
  // 50, hence -24; 25 lies halfway and goes up to 50. The last case passes the marker value itself
  // as a coordinate and must still get ordinary offsets.
  for (const Case& c : {Case{{74, 126}, {-24, 24}}, Case{{25, 24}, {25, -24}}, Case{{0, 50}, {0, 0}},
                        // Truncation toward zero: -30 + 25 = -5, div 50 = 0, so the offset is +30.
                        Case{{-30, -80}, {30, 30}}, Case{{NoSnapDelta, -NoSnapDelta - 1}, {3, 48}}}) {
    g.GetSnapDelta(c.p, d);
    EXPECT_EQ(d, c.delta) << c.p.X << "," << c.p.Y;
  }
  // A pitch of 0 or less only comes from a damaged file: no snap, no fault.
  for (int size : {0, -10}) {
    g.SetSize(size);
    g.GetSnapDelta({74, 126}, d);
    EXPECT_EQ(d, (TPoint{NoSnapDelta, NoSnapDelta}));
  }
}

TEST(Grid, DrawsDotsAndLinesFromTheTopLeft) {
  TGrid g;
  g.SetSize(10);
  {
    TestBitmap bmp(40, 30);
    g.Draw(bmp.b.Canvas(), {0, 0, 30, 20});
    EXPECT_TRUE(bmp.Black().empty()) << "an invisible grid draws nothing";
    g.SetVisible(true);
    g.Draw(bmp.b.Canvas(), {0, 0, 30, 20});
    // The right and bottom edges are excluded: a pitch of 10 gives x = 0, 10, 20 but not 30, and y
    // = 0, 10 but not 20.
    EXPECT_EQ(bmp.Black(), (std::vector<TPoint>{{0, 0}, {0, 10}, {10, 0}, {10, 10}, {20, 0}, {20, 10}}));
  }
  {
    TestBitmap bmp(40, 30);
    g.SetLineShape(true);
    g.Draw(bmp.b.Canvas(), {5, 3, 26, 15});
    auto at = [&](int x, int y) { return bmp.b.Canvas().Pixels(x, y) == clBlack; };
    EXPECT_TRUE(at(5, 3) && at(5, 14) && at(15, 8) && at(25, 8)) << "vertical lines at 5, 15, 25";
    EXPECT_TRUE(at(6, 13) && at(24, 13)) << "horizontal lines at 3 and 13";
    EXPECT_FALSE(at(10, 8));
    EXPECT_FALSE(at(5, 15)) << "lines end before the bottom";
  }
  // Visibility and line shape are still on here, so an empty bitmap is due to the pitch alone; a
  // loop stepping by 0 would not end.
  for (int size : {0, -5}) {
    TestBitmap bmp(40, 30);
    g.SetSize(size);
    g.Draw(bmp.b.Canvas(), {0, 0, 30, 20});  // must return, drawing nothing
    EXPECT_TRUE(bmp.Black().empty());
  }
}

TEST(Guide, SnapAndHitTest) {
  TGuide g;
  // A non-zero X makes a vertical guide, a non-zero Y a horizontal one. Slot 2 stays empty, so the
  // search has to pass over a gap.
  g.SetPosition(0, {100, 0});
  g.SetPosition(1, {104, 0});
  g.SetPosition(3, {0, 60});
  TPoint d;
  g.GetSnapDelta({102, 61}, 5, d);
  EXPECT_EQ(d, (TPoint{NoSnapDelta, NoSnapDelta})) << "disabled guides do not snap";
  EXPECT_EQ(g.HitTest(100, 0, 5), -1);

  g.SetEnabled(true);
  g.GetSnapDelta({102, 61}, 5, d);
  EXPECT_EQ(d, (TPoint{-2, -1})) << "equal distances: the lower slot wins";
  // From 103 the guide at 104 is 1 away and the one at 100 is 3 away. Vertically 70 is 10 from 60,
  // past the tolerance of 5, so y alone gets the marker: the axes snap independently.
  g.GetSnapDelta({103, 70}, 5, d);
  EXPECT_EQ(d, (TPoint{1, NoSnapDelta})) << "the nearer guide wins; 60 is out of reach";
  g.GetSnapDelta({109, 65}, 5, d);
  EXPECT_EQ(d, (TPoint{-5, -5})) << "the tolerance is inclusive";

  // The result is a slot number. At x = 103 slot 0 is 3 away and out of reach; at 102 slots 0 and
  // 1 are both 2 away and the lower one is returned.
  EXPECT_EQ(g.HitTest(103, 500, 2), 1);
  EXPECT_EQ(g.HitTest(102, 500, 2), 0);
  EXPECT_EQ(g.HitTest(500, 58, 2), 3);
  EXPECT_EQ(g.HitTest(500, 500, 2), -1);

  EXPECT_THROW(g.SetPosition(10, {1, 1}), EListError);
  EXPECT_THROW(g.GetPosition(-1, d), EListError);
}

TEST(Guide, SlotsEmptinessAndRemoveOutside) {
  TGuide g;
  EXPECT_TRUE(g.IsEmpty());
  EXPECT_EQ(g.FindFreeSlot(), 0);
  for (int i = 0; i < 10; ++i) g.SetPosition(i, {i % 2 ? 0 : 10 * (i + 1), i % 2 ? 10 * (i + 1) : 0});
  EXPECT_FALSE(g.IsEmpty());
  EXPECT_EQ(g.FindFreeSlot(), -1);
  g.SetPosition(4, {0, 0});
  EXPECT_EQ(g.FindFreeSlot(), 4);

  EXPECT_TRUE(TGuide::GuideInRect({30, 0}, {30, 0, 40, 0})) << "bounds are inclusive";
  EXPECT_FALSE(TGuide::GuideInRect({0, 41}, {0, 0, 100, 40}));
  EXPECT_FALSE(TGuide::GuideInRect({0, 0}, {-10, -10, 10, 10})) << "an unused slot is no guide";

  // Keeps verticals 10..30 and horizontals 20..40.
  g.SetEnabled(true);
  g.RemoveOutside({10, 20, 30, 40});
  TPoint p;
  std::vector<int> used;
  for (int i = 0; i < 10; ++i) {
    g.GetPosition(i, p);
    if (p.X || p.Y) used.push_back(i);
  }
  // Clearing does not shift the slots: the verticals 10 and 30 stay in 0 and 2, the horizontals 20
  // and 40 in 1 and 3.
  EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(g.Enabled());
  g.RemoveOutside({1000, 1000, 2000, 2000});
  EXPECT_TRUE(g.IsEmpty());
  EXPECT_FALSE(g.Enabled()) << "nothing left to snap to";
}

TEST(Guide, DrawsUsedSlotsAcrossTheRect) {
  TGuide g;
  g.SetPosition(0, {5, 0});
  g.SetPosition(2, {0, 7});
  TestBitmap bmp(20, 20);
  g.Draw(bmp.b.Canvas(), {0, 0, 20, 20});
  EXPECT_TRUE(bmp.Black().empty());
  g.SetVisible(true);
  g.Draw(bmp.b.Canvas(), {2, 1, 15, 12});
  auto at = [&](int x, int y) { return bmp.b.Canvas().Pixels(x, y) == clBlack; };
  EXPECT_TRUE(at(5, 1) && at(5, 11) && at(2, 7) && at(14, 7));
  EXPECT_FALSE(at(5, 12) || at(15, 7) || at(0, 0));
}

TEST(GridGuide, AssignCopiesEverythingAndRefusesOthers) {
  TGrid a, b;
  a.SetVisible(true);
  a.SetLineShape(true);
  a.SetSize(70);
  a.SetEnabled(true);
  b.Assign(&a);
  EXPECT_TRUE(b.Visible() && b.LineShape() && b.Enabled());
  EXPECT_EQ(b.Size(), 70);

  TGuide g, h;
  g.SetVisible(true);
  g.SetEnabled(true);
  g.SetPosition(9, {0, 33});
  // Slot 0 is used in the target and unused in the source, so the copy must clear it rather than
  // merge the two sets.
  h.SetPosition(0, {5, 0});
  h.Assign(&g);
  TPoint p;
  h.GetPosition(0, p);
  EXPECT_EQ(p, (TPoint{}));
  h.GetPosition(9, p);
  EXPECT_EQ(p, (TPoint{0, 33}));
  EXPECT_TRUE(h.Visible() && h.Enabled());

  EXPECT_THROW(b.Assign(&g), EConvertError);
  EXPECT_THROW(g.Assign(&a), EConvertError);
}

std::vector<uint8_t> Bytes(TMemoryStream& s) {
  const auto* p = static_cast<const uint8_t*>(s.Memory());
  return {p, p + s.Size()};
}

void PutStr(std::vector<uint8_t>& v, const char* s) {
  v.push_back(static_cast<uint8_t>(strlen(s)));
  v.insert(v.end(), s, s + strlen(s));
}

TEST(GridGuide, StreamByteExact) {
  TGridGuideHolder holder;
  holder.Grid().SetSize(50);
  holder.Grid().SetEnabled(true);
  holder.Guide().SetVisible(true);
  holder.Guide().SetPosition(0, {100, 0});
  holder.Guide().SetPosition(9, {0, -2});
  TMemoryStream s;
  WriteComponentToStream(s, &holder);

  std::vector<uint8_t> want = {'T', 'P', 'F', '0'};
  PutStr(want, "TGridGuideHolder");
  PutStr(want, "");
  PutStr(want, "Grid.LineShape");
  want.push_back(0x08);  // vaFalse: no default, always written
  PutStr(want, "Grid.Visible");
  want.push_back(0x08);
  PutStr(want, "Grid.Size");
  want.insert(want.end(), {0x02, 50});
  PutStr(want, "Grid.Enabled");
  want.push_back(0x09);
  PutStr(want, "Guide.Visible");
  want.push_back(0x09);
  PutStr(want, "Guide.Enabled");
  want.push_back(0x08);
  PutStr(want, "Guide.Pos");
  // The block is 84 bytes long: a count of 4 bytes and ten slots of two 4-byte coordinates.
  // Numbers go low byte first, so 100 is 100, 0, 0, 0 and the -2 further down is 0xFE, 0xFF, 0xFF,
  // 0xFF.
  want.insert(want.end(), {0x0A, 84, 0, 0, 0, 10, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0});
  want.insert(want.end(), 8 * 8, 0);
  want.insert(want.end(), {0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF});
  want.insert(want.end(), {0, 0});
  EXPECT_EQ(Bytes(s), want);

  RegisterClass(TGridGuideHolder::StaticClass());
  TGridGuideHolder back;
  s.SetPosition(0);
  ReadComponentFromStream(s, &back);
  EXPECT_EQ(back.Grid().Size(), 50);
  EXPECT_TRUE(back.Grid().Enabled());
  EXPECT_FALSE(back.Grid().Visible());
  TPoint p;
  back.Guide().GetPosition(9, p);
  EXPECT_EQ(p, (TPoint{0, -2}));
  EXPECT_TRUE(back.Guide().Visible());
}

// A holder stream whose "Guide.Pos" block says N slots and carries them.
TMemoryStream PosStream(int32_t n, int carried, int32_t base) {
  std::vector<uint8_t> v = {'T', 'P', 'F', '0'};
  PutStr(v, "TGridGuideHolder");
  PutStr(v, "");
  PutStr(v, "Guide.Pos");
  // The length follows the slots really carried while n is merely claimed, which lets a caller
  // make the two disagree.
  const int32_t len = 4 + 8 * carried;
  v.push_back(0x0A);
  for (int32_t x : {len, n}) v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)});
  // Slot i gets X = base + i and Y = 0. Just the low two bytes of X are written, so base + i has
  // to stay within 0 to 65535.
  for (int i = 0; i < carried; ++i) {
    const int32_t x = base + i;
    v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8), 0, 0, 0, 0, 0, 0});
  }
  v.insert(v.end(), {0, 0});
  TMemoryStream s;
  s.WriteBuffer(v.data(), static_cast<int>(v.size()));
  s.SetPosition(0);
  return s;
}

TEST(GridGuide, PosReadsAtMostTenSlotsAndKeepsTheRest) {
  RegisterClass(TGridGuideHolder::StaticClass());
  TPoint p;
  {
    TGridGuideHolder h;
    // The two surplus slots must be passed over without an error; slot 9 holds 200 + 9 = 209.
    TMemoryStream s = PosStream(12, 12, 200);
    ReadComponentFromStream(s, &h);
    h.Guide().GetPosition(9, p);
    EXPECT_EQ(p.X, 209);
  }
  {
    TGridGuideHolder h;
    for (int i = 0; i < 10; ++i) h.Guide().SetPosition(i, {0, 7});
    TMemoryStream s = PosStream(3, 3, 300);
    ReadComponentFromStream(s, &h);
    h.Guide().GetPosition(2, p);
    EXPECT_EQ(p, (TPoint{302, 0}));
    h.Guide().GetPosition(3, p);
    EXPECT_EQ(p, (TPoint{0, 7})) << "slots beyond the count keep their values";
  }
  {
    // A count larger than the data carried is a damaged stream.
    TGridGuideHolder h;
    // The block is 4 + 2 * 8 = 20 bytes long, while the ten slots it claims would need 84.
    TMemoryStream s = PosStream(10, 2, 1);
    EXPECT_THROW(ReadComponentFromStream(s, &h), EStreamError);
  }
}

}  // namespace
