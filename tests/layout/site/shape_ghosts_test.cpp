// The grips and ghosts of rectangle objects, lines and arcs through the mouse:
// resizing by every grip with the Shift and Ctrl rules, turning, drawing new
// objects, dragging line ends and bending arcs.
#include <cmath>

#include "layout/object_creator.h"
#include "layout/objects/line_objects.h"
#include "layout/site/ghost_fixture.h"
#include "layout/site/line_ghosts.h"
#include "layout/text/profile_text.h"
#include "support/widget_test.h"

namespace {

class ShapeGhostTest : public GhostSiteTest {
 protected:
  // 400 x 200 at (100, 100), selected so that its grips show.
  TLORect* Selected() {
    TLORect* r = AddRect({100, 100, 500, 300});
    r->SetSelected(true);
    site->UpdatePivots();
    return r;
  }
  TLOLine* Line(TPoint s, TPoint e, bool curve = false) {
    TLOLine* l = curve ? new TLOCurve(site.get()) : new TLOLine(site.get());
    l->SetStartPoint(s);
    l->SetEndPoint(e);
    site->AddObject(l);
    l->SetSelected(true);
    site->UpdatePivots();
    return l;
  }
  static TPoint Start(TLOLine* l) {
    TPoint p;
    l->GetStartPoint(p);
    return p;
  }
  static TPoint End(TLOLine* l) {
    TPoint p;
    l->GetEndPoint(p);
    return p;
  }
};

struct GripCase {
  int grip;
  TPoint at, to;
  TShiftState keys;
  TRect expected;
};

TEST_F(ShapeGhostTest, EveryResizeGripKeepsTheOppositeSide) {
  const GripCase cases[] = {
      {7, {500, 300}, {600, 350}, {}, {100, 100, 600, 350}},
      {0, {100, 100}, {200, 150}, {}, {200, 150, 500, 300}},
      {1, {100, 200}, {200, 250}, {}, {200, 100, 500, 300}},
      {3, {300, 100}, {400, 150}, {}, {100, 150, 500, 300}},
      {4, {300, 300}, {400, 350}, {}, {100, 100, 500, 350}},
      {6, {500, 200}, {600, 250}, {}, {100, 100, 600, 300}},
      // Past the opposite side the rectangle flips over it.
      {1, {100, 200}, {700, 200}, {}, {500, 100, 700, 300}},
      // Shift keeps a rectangle's proportions: the largest 2:1 inside, from the fixed corner.
      {7, {500, 300}, {600, 310}, {ssShift}, {100, 100, 520, 310}},
      // A side grip with the proportions kept grows both ways across.
      {6, {500, 200}, {600, 200}, {ssShift}, {100, 75, 600, 325}},
      // At least 20 units, the opposite corner kept; Ctrl allows less.
      {7, {500, 300}, {105, 105}, {}, {100, 100, 120, 120}},
      {7, {500, 300}, {105, 105}, {ssCtrl}, {100, 100, 105, 105}},
      // A middle grip keeps the centre across.
      {4, {300, 300}, {300, 105}, {}, {100, 100, 500, 120}},
  };
  for (const GripCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "grip " << c.grip << " to " << c.to.X << "," << c.to.Y);
    TLORect* r = Selected();
    Drag(c.at, c.to, c.keys);
    EXPECT_EQ(r->ObjectRect(), c.expected);
    EXPECT_EQ(UndoName(), "サイズ変更"_sj);
    delete r;
  }
}

TEST_F(ShapeGhostTest, ASidedGripWithProportionsUsesTheObjectsOwnRatio) {
  // 1:4 (width to height): the width follows the mouse up to 8/7 of it.
  TLORect* r = AddRect({100, 100, 160, 340});
  r->SetSelected(true);
  site->UpdatePivots();
  Drag({160, 220}, {165, 220}, {ssShift});
  EXPECT_EQ(r->ObjectRect().Width(), 65);
  EXPECT_EQ(r->ObjectRect().Height(), 260);
  EXPECT_EQ(r->ObjectRect().Left, 100);
}

TEST_F(ShapeGhostTest, TheRotationGripTurnsAboutTheCentre) {
  struct {
    TShiftState keys;
    int angle;
  } cases[] = {{{}, 53}, {{ssShift}, 45}};
  for (auto c : cases) {
    TLORect* r = Selected();
    // The rotation grip in the top-right corner, swept by 53 degrees.
    Drag({500, 100}, {500, 300}, c.keys);
    EXPECT_EQ(r->Angle(), c.angle);
    EXPECT_EQ(r->ObjectRect(), Rect(100, 100, 500, 300));
    EXPECT_EQ(UndoName(), "回転"_sj);
    delete r;
  }
}

TEST_F(ShapeGhostTest, NewObjectsAreDrawnByRubberBand) {
  // A click alone makes nothing.
  InsertNewObject(site.get(), new TLORect(), false, true);
  Press({50, 50});
  Release({50, 50});
  TDOList objects;
  site->GetObjects(objects, false);
  EXPECT_EQ(objects.Count(), 0);
  EXPECT_EQ(UndoList.Count(), 0);

  auto* rect = new TLORect();
  InsertNewObject(site.get(), rect, false, true);
  Drag({50, 50}, {55, 55});
  EXPECT_EQ(rect->ObjectRect(), Rect(50, 50, 70, 70)) << "the minimum size from the press point";
  EXPECT_TRUE(rect->Visible());
  EXPECT_TRUE(rect->Selected());
  EXPECT_EQ(UndoName(), "追加"_sj);

  auto* square = new TLOCircle();
  InsertNewObject(site.get(), square, false, true);
  Drag({300, 100}, {400, 140}, {ssShift});
  EXPECT_EQ(square->ObjectRect().Width(), square->ObjectRect().Height()) << "Shift draws a circle";

  auto* line = new TLOLine();
  InsertNewObject(site.get(), line, false, true);
  Drag({600, 100}, {700, 180});
  EXPECT_EQ(Start(line), (TPoint{600, 100}));
  EXPECT_EQ(End(line), (TPoint{700, 180}));
  UndoList.Undo();
  EXPECT_EQ(line->Parent(), nullptr);

  // An arc is drawn from its start to its end, with the default bulge.
  auto* arc = new TLOCurve();
  const int bulge = arc->Bulge();
  InsertNewObject(site.get(), arc, false, true);
  Drag({600, 300}, {800, 300});
  EXPECT_EQ(Start(arc), (TPoint{600, 300}));
  EXPECT_EQ(End(arc), (TPoint{800, 300}));
  EXPECT_EQ(arc->Bulge(), bulge);
  EXPECT_EQ(UndoName(), "追加"_sj);
}

TEST_F(ShapeGhostTest, ShiftLevelsOrRaisesTheDraggedLineEnd) {
  struct {
    TPoint to, end;
  } cases[] = {{{400, 150}, {400, 100}}, {{200, 300}, {100, 300}}, {{300, 300}, {100, 300}}};
  for (auto c : cases) {
    TLOLine* l = Line({100, 100}, {300, 100});
    Drag({300, 100}, c.to, {ssShift});
    EXPECT_EQ(End(l), c.end) << "at 45 degrees it stands upright";
    EXPECT_EQ(Start(l), (TPoint{100, 100}));
    EXPECT_EQ(UndoName(), "移動・サイズ変更"_sj);
    delete l;
  }
}

TEST_F(ShapeGhostTest, ArcEndsMoveInMirrorImageOrAlone) {
  TLOCurve* arc = static_cast<TLOCurve*>(Line({300, 300}, {500, 300}, true));
  arc->SetBulge(50);
  site->UpdatePivots();
  TPoint m0, m1;
  arc->GetBulgePos(m0);
  Drag({500, 300}, {540, 320});
  EXPECT_EQ(End(arc), (TPoint{540, 320}));
  EXPECT_EQ(Start(arc), (TPoint{260, 320}));
  arc->GetBulgePos(m1);
  EXPECT_EQ(m1, m0) << "the bulge point stays";
  const int bulge = arc->Bulge();
  site->UpdatePivots();
  Drag({540, 320}, {600, 320}, {ssShift});
  EXPECT_EQ(Start(arc), (TPoint{260, 320}));
  EXPECT_EQ(End(arc), (TPoint{600, 320}));
  EXPECT_EQ(arc->Bulge(), bulge);
}

TEST_F(ShapeGhostTest, ABulgeStopsAtTheLabelsSmallerSide) {
  TLOCurve* arc = static_cast<TLOCurve*>(Line({300, 300}, {500, 300}, true));
  TPoint m;
  arc->GetBulgePos(m);
  Drag(m, {m.X, m.Y - 2000});
  EXPECT_EQ(std::abs(arc->Bulge()), 600);
}

TEST_F(ShapeGhostTest, TheCircleOptionLaysTheArcAroundTheLabelCentre) {
  MoveModeOptions().CircumMode = true;
  // 60 degrees of a circle of 200 about the label centre (500, 300).
  TLOCurve* arc = static_cast<TLOCurve*>(Line({400, 127}, {600, 127}, true));
  TPoint m;
  arc->GetBulgePos(m);
  arc->SetBulgePos({500, 100});
  site->UpdatePivots();
  auto radius = [](TPoint p) { return std::hypot(p.X - 500.0, p.Y - 300.0); };
  auto chord = [&] { return std::hypot(double(End(arc).X - Start(arc).X), double(End(arc).Y - Start(arc).Y)); };
  Drag({500, 100}, {500, 50});
  EXPECT_NEAR(radius(Start(arc)), 250, 2);
  EXPECT_NEAR(radius(End(arc)), 250, 2);
  // The same length of arc: 24 degrees either side now.
  EXPECT_NEAR(chord(), 203, 3);
  arc->GetBulgePos(m);
  site->UpdatePivots();
  Drag(m, {500, 290});
  EXPECT_NEAR(radius(Start(arc)), 50, 2) << "never closer than 5 mm";
  // Alt alone bends freely.
  arc->GetBulgePos(m);
  site->UpdatePivots();
  Drag(m, {m.X, m.Y - 20}, {ssAlt});
  EXPECT_NEAR(radius(Start(arc)), 50, 2) << "the ends stay";
}

TEST_F(ShapeGhostTest, AStraightTextBendsOnlyPastFiveMillimetres) {
  struct {
    int drag;
    bool bent;
  } cases[] = {{30, false}, {60, true}};
  for (auto c : cases) {
    auto* text = new TLOTextVardelV3(site.get());
    TStringList lines;
    lines.SetText("ABCDEFGHIJ");
    text->SetText(lines);
    text->SetObjectRect({200, 200, 600, 260});
    site->AddObject(text);
    text->SetSelected(true);
    site->UpdatePivots();
    // The text designer's bulge grip sits in the middle of the text.
    Drag({400, 230}, {400, 230 + c.drag});
    EXPECT_EQ(text->Bulge() != 0, c.bent) << c.drag;
    EXPECT_EQ(UndoName(), "移動・サイズ変更"_sj);
    EXPECT_FALSE(text->BulgeSnap()) << "only while the grip is dragged";
    delete text;
  }
}

TEST_F(ShapeGhostTest, GripsAndAGhostAsTheUserSeesThem) {
  TLORect* turned = AddRect({100, 100, 300, 200});
  turned->FillColor().SetColor(static_cast<TColor>(0xC0E0FF));
  turned->SetAngle(20);
  turned->SetSelected(true);
  TLOCurve* arc = static_cast<TLOCurve*>(Line({450, 150}, {700, 150}, true));
  arc->SetBulge(-60);
  Line({450, 300}, {700, 420});
  TLORect* moving = AddRect({120, 350, 260, 450});
  moving->FillColor().SetColor(static_cast<TColor>(0xA0FFA0));
  site->UpdatePivots();
  // Halfway through a drag of the green rectangle: its ghost and the rest's grips.
  moving->SetSelected(true);
  Press({190, 400}, {ssShift});
  MoveTo({240, 430}, {ssShift});
  const std::string percent = std::to_string(qRound(host->devicePixelRatioF() * 100));
  vn::test::SavePicture(vn::test::Grab(host.get()), "ghost_drag_" + percent);
  Release({240, 430}, {ssShift});
  EXPECT_EQ(moving->ObjectRect(), Rect(170, 350, 310, 450)) << "Shift: along the dominant axis";
  EXPECT_EQ(turned->ObjectRect(), Rect(150, 100, 350, 200)) << "all four moved together";
  const QImage picture = vn::test::Grab(host.get());
  vn::test::SavePicture(picture, "ghost_grips_" + percent);
  // A rotation grip is round and lime; the bulge grip red.
  int lime = 0, red = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb c = picture.pixel(x, y) & 0xFFFFFF;
      lime += c == 0x00FF00;
      red += c == 0xFF0000;
    }
  EXPECT_GT(lime, 0);
  EXPECT_GT(red, 0);
}

}  // namespace
