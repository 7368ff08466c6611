#include "document/object_list_utils.h"

#include <gtest/gtest.h>

#include <memory>

#include "../support/shape_site.h"
#include "document/line_objects.h"
#include "document/rect_objects.h"

namespace {

using vn::test::ShapeSite;

// A rectangle whose bounds are R (the frame of 10 reaches 5 units out).
std::unique_ptr<TLORect> Framed(TRect r) {
  auto o = std::make_unique<TLORect>();
  o->SetObjectRect({r.Left + 5, r.Top + 5, r.Right - 5, r.Bottom - 5});
  return o;
}

TRect Bounds(TDrawObject* o) {
  TRect r;
  o->GetBoundsRect(r);
  return r;
}

// Keeps the aspect ratio, as pictures do.
class TKeepingRect : public TLORect {
 public:
  bool KeepsAspectRatio() override { return true; }
};

TEST(ObjectListUtils, ReverseKeepInsideAndMap) {
  auto a = Framed({50, 10, 70, 30});
  auto b = std::make_unique<TLOLine>();
  b->SetStartPoint({-7, 50});
  b->SetEndPoint({-7, 60});
  auto c = Framed({0, 0, 20, 20});
  TDOList list;
  for (TDrawObject* o : {static_cast<TDrawObject*>(a.get()), static_cast<TDrawObject*>(b.get()),
                         static_cast<TDrawObject*>(c.get())})
    list.Add(o);
  ReverseObjectList(list);
  EXPECT_EQ(list.Items(0), c.get());
  EXPECT_EQ(list.Items(1), b.get());
  EXPECT_EQ(list.Items(2), a.get());

  TPoint off;
  CalcKeepInsideOffset({-3, 40, 9, 60}, {0, 0, 100, 100}, off);  // centre 3 inside the left edge
  EXPECT_EQ(off, (TPoint{7, 0}));
  CalcKeepInsideOffset({90, 92, 110, 112}, {0, 0, 100, 100}, off);
  EXPECT_EQ(off, (TPoint{-10, -12}));

  // The line's centre lies 7 units left of the edge: it moves 17 right.
  KeepObjectsInside(list, {0, 0, 100, 100});
  TPoint s;
  b->GetStartPoint(s);
  EXPECT_EQ(s, (TPoint{10, 50}));
  EXPECT_EQ(Bounds(a.get()), (TRect{50, 10, 70, 30}));

  TDOList one;
  one.Add(a.get());
  MapObjectsToRect(one, {0, 0, 100, 100}, {0, 0, 200, 100});
  EXPECT_EQ(Bounds(a.get()), (TRect{100, 10, 140, 30}));
  MapObjectsToRect(one, {0, 0, 0, 100}, {0, 0, 200, 100});  // nothing to map from
  EXPECT_EQ(Bounds(a.get()), (TRect{100, 10, 140, 30}));
}

TEST(ObjectListUtils, NaturalSizeCountsPixelsAt180Dpi) {
  TBitmap pic;
  pic.SetSize(90, 10);
  TSize size;
  GetGraphicNaturalSize(&pic, size);
  EXPECT_EQ(size.cx, 127);
  EXPECT_EQ(size.cy, 30);
}

TEST(ObjectListUtils, FitToViewKeepsPicturesInProportionAndCutsOthers) {
  ShapeSite s(200, 100);
  auto& pic = s.Add(std::make_unique<TKeepingRect>());
  pic.SetFrameWidth(0);
  pic.SetObjectRect({0, 0, 400, 400});
  auto& other = s.Add(Framed({0, 0, 400, 400}));
  FitObjectToView(&pic, &s.Site);
  FitObjectToView(&other, &s.Site);
  TRect p = Bounds(&pic), o = Bounds(&other);
  EXPECT_NEAR(p.Width(), 100, 1);
  EXPECT_NEAR(p.Height(), 100, 1);
  EXPECT_EQ(o.Width(), 200);
  EXPECT_EQ(o.Height(), 100);
  // Both centred on the middle of the site.
  EXPECT_NEAR((p.Left + p.Right) / 2, 100, 1);
  EXPECT_NEAR((o.Top + o.Bottom) / 2, 50, 1);
}

TEST(ObjectListUtils, FaceRenderingBlanksOutsideTheDiscAndItsHole) {
  TFaceInfo cd;
  cd.SetFaceShape(fsDoughnut);
  cd.SetRect({1000, 500, 2160, 1660});  // 116 mm across, the hole 41 mm
  auto cover = std::make_unique<TLORect>();
  cover->SetObjectRect({0, 0, 1160, 1160});
  cover->SetFrameWidth(40);  // its frame runs outside the disc
  cover->SetFillInside(true);
  cover->FillColor().SetColor(clBlue);
  TDOList objects;
  objects.Add(cover.release());
  TBitmap thumb;
  RenderFaceThumbnail(cd, objects, thumb, 200, 200, -1);
  EXPECT_EQ(objects.Count(), 0);
  ASSERT_EQ(thumb.Width(), 200);
  ASSERT_EQ(thumb.Height(), 200);
  auto at = [&](int x, int y) { return thumb.Canvas().Pixels(x, y); };
  EXPECT_EQ(at(2, 2), clWhite);      // outside the disc
  EXPECT_EQ(at(100, 100), clWhite);  // the hole
  EXPECT_EQ(at(100, 30), clBlue);    // on the disc
  EXPECT_EQ(at(30, 100), clBlue);

  TBitmap empty;
  TDOList none;
  RenderFaceBitmap(cd, none, empty, 100);
  EXPECT_EQ(empty.Width(), 439);  // 116 mm at the screen's 96 dpi, rounded up
  EXPECT_EQ(empty.Canvas().Pixels(219, 30), clWhite);
}

TEST(ObjectListUtils, ThumbnailScaleFillsTheBoxAtScreenResolution) {
  TFaceInfo card;
  card.SetRect({0, 0, 910, 550});
  struct Case {
    int percent, scale;
  } cases[] = {{100, 58}, {50, 29}, {400, 100}, {1, 1}};  // 200 px of 910 units at 96 dpi is 58%
  for (const Case& c : cases) EXPECT_EQ(GetFaceFitScale(card, 200, 200, c.percent), c.scale) << c.percent;
  TBitmap thumb;
  TDOList none;
  RenderFaceThumbnail(card, none, thumb, 200, 200, 100);
  EXPECT_EQ(thumb.Width(), 200);
  EXPECT_NEAR(thumb.Height(), 121, 1);
}

}  // namespace
