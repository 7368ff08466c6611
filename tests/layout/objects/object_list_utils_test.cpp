#include "layout/objects/object_list_utils.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/shape_site.h"
#include "layout/objects/back_image.h"
#include "layout/objects/image_objects.h"
#include "layout/objects/line_objects.h"
#include "layout/objects/rect_objects.h"
#include "layout/text/text_object.h"
#include "layout/text_object_fixture.h"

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

// A picture without area (no content yet) keeps its place: its box is its
// corners, not the empty box at the origin.
TEST(ObjectListUtils, APictureWithoutAreaStaysInside) {
  for (int angle : {0, 30}) {
    SCOPED_TRACE(angle);
    TLOImageV3 img;
    img.SetObjectRect({456, 275, 456, 275});
    img.SetAngle(angle);
    TDOList list;
    list.Add(&img);
    KeepObjectsInside(list, {0, 0, 910, 550});
    EXPECT_EQ(img.ObjectRect(), (TRect{456, 275, 456, 275}));
    TRect box;
    img.GetBoundsRect(box);
    EXPECT_EQ(box, (TRect{456, 275, 456, 275}));
  }
}

// An automatically sized text of one line at 20 points.
std::unique_ptr<TLOText> Caption(int Align, bool Vertical) {
  auto t = std::make_unique<TLOText>();
  TStringList lines;
  lines.Add("Card");
  t->SetText(lines);
  t->Font().SetSize(20);
  t->SetAlign(Align);
  t->SetVertical(Vertical);
  t->SetObjectRect({300, 300, 400, 400});
  t->SetAutoSize(true);
  ReparentThroughTempSite(t.get());
  return t;
}

TEST(ObjectListUtils, ScaledFontsKeepTheirAnchor) {
  vn::test::TextSite site;  // text output and the layout module
  struct Case {
    int Align;
    bool Vertical;
  };
  for (const Case c :
       {Case{0, false}, Case{1, false}, Case{2, false}, Case{0, true}, Case{1, true}, Case{2, true}}) {
    SCOPED_TRACE(testing::Message() << "align " << c.Align << (c.Vertical ? " vertical" : ""));
    auto t = Caption(c.Align, c.Vertical);
    const TRect b1 = Bounds(t.get());
    ScaleObjectFont(t.get(), 0.5);
    EXPECT_EQ(t->Font().Size(), 10);
    const TRect b2 = Bounds(t.get());
    ASSERT_LT(b2.Width() + b2.Height(), b1.Width() + b1.Height()) << "measured again";
    auto keeps = [&](int a1, int a2, int z1, int z2) {
      const int kept[3] = {a1, (a1 + a2) / 2, a2};
      const int now[3] = {z1, (z1 + z2) / 2, z2};
      EXPECT_EQ(kept[c.Align], now[c.Align]);
    };
    if (!c.Vertical) {
      keeps(b1.Left, b1.Right, b2.Left, b2.Right);
      EXPECT_EQ((b1.Top + b1.Bottom) / 2, (b2.Top + b2.Bottom) / 2);
    } else {
      keeps(b1.Top, b1.Bottom, b2.Top, b2.Bottom);
      EXPECT_EQ((b1.Left + b1.Right) / 2, (b2.Left + b2.Right) / 2);
    }
  }
  // A tiny ratio keeps a size of its own; a shape without a font stays.
  auto t = Caption(1, false);
  ScaleObjectFont(t.get(), 0.01);
  EXPECT_EQ(t->Font().Size(), 1);
  auto r = Framed({0, 0, 100, 100});
  ScaleObjectFont(r.get(), 0.5);
  EXPECT_EQ(Bounds(r.get()), (TRect{0, 0, 100, 100}));
}

TEST(ObjectListUtils, ResizedLinesKeepTheirDirection) {
  struct Case {
    TPoint S, E, S2, E2;
  } cases[] = {
      {{10, 20}, {110, 70}, {10, 20}, {200, 100}},  // down to the right: the end moves
      {{110, 70}, {10, 20}, {200, 100}, {10, 20}},  // drawn the other way: the start moves
      {{10, 20}, {10, 90}, {10, 20}, {10, 100}},    // upright: x stays
      {{10, 50}, {110, 50}, {10, 50}, {200, 50}},   // level: y stays
  };
  for (const Case& c : cases) {
    TLOLine line;
    line.SetLineWidth(10);
    line.SetStartPoint(c.S);
    line.SetEndPoint(c.E);
    ResizeLineObject(&line, 200, 90);
    TPoint s, e;
    line.GetStartPoint(s);
    line.GetEndPoint(e);
    EXPECT_EQ(s, c.S2);
    EXPECT_EQ(e, c.E2);
  }
}

// Parented elsewhere than its site, it refuses.
class TRefusingRect : public TLORect {
 public:
  TWinControl* Home = nullptr;
  void SetParent(TWinControl* Value) override {
    TLORect::SetParent(Value);
    if (Value && Value != Home) throw Exception("refused");
  }
};

TEST(ObjectListUtils, ReparentingThroughATempSiteComesBackAlsoAfterAFailure) {
  ShapeSite s(200, 100);
  auto refusing = std::make_unique<TRefusingRect>();
  refusing->Home = &s.Site;
  auto& r = s.Add(std::move(refusing));
  EXPECT_THROW(ReparentThroughTempSite(&r), Exception);
  EXPECT_EQ(r.Parent(), &s.Site);
  auto& text = s.Add(Caption(0, false));
  ReparentThroughTempSite(&text);
  EXPECT_EQ(text.Parent(), &s.Site);
}

TEST(ObjectListUtils, FitToAnotherLabelScalesAboutRelativeCentres) {
  vn::test::TextSite site;
  auto rect = Framed({10, 10, 110, 60});
  auto image = std::make_unique<TLOImage>();
  image->SetObjectRect({10, 100, 110, 150});
  auto line = std::make_unique<TLOLine>();
  line->SetLineWidth(10);
  line->SetStartPoint({10, 200});
  line->SetEndPoint({110, 200});
  auto back = std::make_unique<TLOBackImage>();
  back->SetObjectRect({0, 0, 910, 550});
  auto text = Caption(1, false);
  TDOList list;
  for (TDrawObject* o :
       std::initializer_list<TDrawObject*>{rect.get(), image.get(), line.get(), back.get(), text.get()})
    list.Add(o);
  const TRect imageBefore = Bounds(image.get()), textBefore = Bounds(text.get());

  // The same size elsewhere changes nothing.
  FitObjectsToRect(list, {100, 50, 1010, 600}, {0, 0, 910, 550});
  EXPECT_EQ(Bounds(rect.get()), (TRect{10, 10, 110, 60}));

  // Twice as wide, as high as before.
  FitObjectsToRect(list, {100, 50, 1010, 600}, {0, 0, 1820, 550});
  EXPECT_EQ(Bounds(rect.get()), (TRect{20, 10, 220, 60}));
  // The picture keeps its shape about the scaled centre.
  const TRect i = Bounds(image.get());
  EXPECT_EQ(i.Width(), imageBefore.Width());
  EXPECT_EQ(i.Height(), imageBefore.Height());
  EXPECT_EQ((i.Left + i.Right) / 2, 2 * (imageBefore.Left + imageBefore.Right) / 2);
  TPoint s, e;
  line->GetStartPoint(s);
  line->GetEndPoint(e);
  EXPECT_EQ(s.Y, e.Y) << "still level";
  EXPECT_GT(e.X - s.X, 180);
  EXPECT_EQ(back->ObjectRect(), (TRect{0, 0, 910, 550})) << "backgrounds follow their face, not this";
  // Fonts follow the smaller ratio (1): the text keeps its size, its centre moves out.
  EXPECT_EQ(text->Font().Size(), 20);
  const TRect t = Bounds(text.get());
  EXPECT_EQ(t.Width(), textBefore.Width());
  EXPECT_NEAR((t.Left + t.Right) / 2, (textBefore.Left + textBefore.Right), 1);

  // Half as high: the font halves.
  FitObjectsToRect(list, {0, 0, 1820, 550}, {0, 0, 1820, 275});
  EXPECT_EQ(text->Font().Size(), 10);
  EXPECT_EQ(Bounds(rect.get()), (TRect{20, 5, 220, 30}));
  FitObjectsToRect(list, {0, 0, 0, 275}, {0, 0, 100, 100});  // no ratio from an empty label
  EXPECT_EQ(Bounds(rect.get()), (TRect{20, 5, 220, 30}));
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
