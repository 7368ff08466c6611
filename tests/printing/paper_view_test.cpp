// The paper view in a window: faces checked by clicks, never moved, the sheet
// fitted into the window, the paper images on the faces; and the turning of
// portrait designs onto landscape faces.
#include <gtest/gtest.h>

#include <QTest>

#include "layout/layout_init.h"
#include "layout/objects/rect_objects.h"
#include "layout/site/ghosts.h"
#include "paper/extra_paper_info.h"
#include "paper/papers.h"
#include "platform/gdi/text_api.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "printing/paper_view.h"
#include "support/paper_test_util.h"
#include "support/widget_test.h"

namespace {

using papertest::Grid;

TLORect* NewRect(const TRect& r, int angle = 0) {
  auto* o = new TLORect();
  o->SetObjectRect(r);
  o->SetAngle(angle);
  return o;
}

// Halves the bounds, so a rectangle from 10 to 40 gives 25. FacePoint aims clicks with it.
TPoint Centre(TDrawObject* o) {
  TRect r;
  o->GetBoundsRect(r);
  return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// Each test gets a shown 500 by 400 form whose panel fills it and holds the site. The form owns
// panel and site, so those stay plain pointers, while the paper belongs to the fixture.
class PaperViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vn::paper::RegisterPaperClasses();
    InitializeLayoutModule();
    vn::InstallCanvasText();
    vn::test::EnsureApp();
    form = std::make_unique<TForm>(nullptr);
    form->SetName("frmPaperView");
    form->SetClientSize(500, 400);
    panel = new TPanel(form.get());
    panel->SetName("pnlPaper");
    panel->SetParent(form.get());
    panel->SetAlign(alClient);
    site = new TPaperSite(form.get());
    site->SetName("PaperSite");
    site->SetParent(panel);
    form->Show();
    paper = Grid();
    site->SetOnFaceClick([this](TObject*) { ++faceClicks; });
    site->SetPaper(paper.get());
    vn::test::Settle();
  }
  void TearDown() override {
    form.reset();
    paper.reset();
  }
  // Face Index's centre in the site's client pixels.
  TPoint FacePoint(int Index) {
    // Worked out anew on each call, since the device point depends on the scale the site has at
    // that moment.
    TPoint p;
    site->LogicalToDevice(Centre(GetFaceObject(site, Index)), p);
    return p;
  }
  void Click(TPoint p) { QTest::mouseClick(site->Handle(), Qt::LeftButton, {}, QPoint(p.X, p.Y)); }
  std::vector<int> Checked() {
    std::vector<int> v;
    for (int i = 0; i < GetFaceObjectCount(site); ++i)
      if (site->FaceChecked(i)) v.push_back(i);
    return v;
  }
  std::unique_ptr<TForm> form;
  TPanel* panel = nullptr;
  TPaperSite* site = nullptr;
  std::unique_ptr<TMatrixPaperInfo> paper;
  int faceClicks = 0;
};

TEST_F(PaperViewTest, ClicksCheckOneFaceOrToggleSeveral) {
  ASSERT_EQ(GetFaceObjectCount(site), 6);
  Click(FacePoint(0));
  Click(FacePoint(3));
  EXPECT_EQ(Checked(), std::vector<int>{3});
  EXPECT_EQ(site->GetCheckedFaceIndex(), 3);
  EXPECT_EQ(faceClicks, 2);
  Click(FacePoint(3));
  EXPECT_EQ(faceClicks, 2) << "an exclusive face stays checked";

  site->SetMultiSelect(true);
  Click(FacePoint(1));
  Click(FacePoint(4));
  Click(FacePoint(1));
  // Face 1 is switched on and off again and face 4 stays on. Face 3, checked before the mode
  // changed, is expected to be cleared as well, and the three clicks raise the count from 2 to 5.
  EXPECT_EQ(Checked(), std::vector<int>{4});
  EXPECT_EQ(faceClicks, 5);

  TPoint paperCorner;
  site->LogicalToDevice({5, 5}, paperCorner);
  Click(paperCorner);
  EXPECT_EQ(faceClicks, 5) << "empty paper is no face";
}

TEST_F(PaperViewTest, DraggingAFaceLeavesItWhereItIs) {
  TLOFace* face = GetFaceObject(site, 2);
  const TRect before = face->ObjectRect();
  const TPoint from = FacePoint(2);
  QTest::mousePress(site->Handle(), Qt::LeftButton, {}, QPoint(from.X, from.Y));
  // The move comes while the button is down, which makes it a drag attempt; a press and release
  // alone would be a plain click.
  QTest::mouseMove(site->Handle(), QPoint(from.X + 40, from.Y + 30));
  QTest::mouseRelease(site->Handle(), Qt::LeftButton, {}, QPoint(from.X + 40, from.Y + 30));
  EXPECT_EQ(face->ObjectRect(), before);
  EXPECT_EQ(GhostList()->Count(), 0);
}

TEST_F(PaperViewTest, TheSheetIsFittedAndCentred) {
  auto big = Grid();
  big->SetWidth(2100);
  big->SetHeight(2970);
  // With alClient the panel would follow the form's size and not keep these 200 by 150 pixels.
  panel->SetAlign(alNone);
  panel->SetBounds(0, 0, 200, 150);
  // The height decides here: 2970 units into 150 pixels is about 0.05 pixels a unit, which makes
  // the 2100 units of width some 106 pixels, well inside 200.
  site->SetPaper(big.get());
  EXPECT_LE(site->Width(), 200);
  EXPECT_LE(site->Height(), 150);
  EXPECT_GE(site->Height(), 140) << "as large as fits";
  EXPECT_EQ(site->Left(), (200 - site->Width()) / 2);
  EXPECT_EQ(site->Top(), (150 - site->Height()) / 2);

  // No room at all still leaves a scale the faces can be drawn at.
  panel->SetBounds(0, 0, 0, 0);
  site->SetDrawInfo(true);
  site->SetPaper(big.get());
  EXPECT_GE(site->Scaler()->Scale(), 1);
  site->Repaint();
  // Puts the fixture's paper back before big is destroyed at the end of the scope.
  site->SetPaper(paper.get());
}

TEST_F(PaperViewTest, AFreedPaperIsForgotten) {
  auto other = Grid();
  site->SetPaper(other.get());
  other.reset();
  EXPECT_EQ(site->Paper(), nullptr);
  EXPECT_EQ(GetFaceObjectCount(site), 0);
}

TEST_F(PaperViewTest, PaperImagesLieOnEveryFaceAndTheViewIsDrawn) {
  TImagePaperInfo info;
  // One design, stored at index 0, then serves every label, which is why six images are expected
  // below.
  info.SetSeparatelyDesign(false);
  TDOList design;
  TLORect* mark = NewRect({10, 10, 40, 40});
  mark->SetFillInside(true);
  mark->FillColor().SetColor(clRed);
  design.Add(mark);
  info.SetImages(0, design);
  AddPaperImagesToPaperView(site, paper.get(), &info, false);
  TDOList all;
  site->GetObjects(all, false);
  int images = 0;
  for (TDrawObject* o : all) {
    if (dynamic_cast<TLOFace*>(o)) continue;
    ++images;
    EXPECT_FALSE(o->Selectable());
  }
  EXPECT_EQ(images, 6);
  // The last image placed lies on the last face, at the design's place.
  TRect face5;
  paper->GetFaceBleedRect(5, face5);
  // The mark runs from 10 to 40 both ways, so its centre lies 25 in from the face's corner. Item 0
  // is the image placed last.
  EXPECT_EQ(Centre(all.Items(0)), (TPoint{face5.Left + 25, face5.Top + 25}));

  site->SetDrawInfo(true);
  site->SetFaceChecked(1, true);
  const QImage picture = vn::test::Grab(form->Handle());
  vn::test::SavePicture(picture,
                        "paper_view_" + std::to_string(qRound(form->Handle()->devicePixelRatioF() * 100)));
  // A checked face is filled with the face colour.
  TPoint p;
  site->LogicalToDevice({paper->FaceWidth() + 30 + 10 + 90, 20 + 45}, p);
  // The grab holds device pixels while mapTo works in Qt's logical ones, hence the ratio. The
  // point has to miss the red mark, which covers only 10 to 40 of the face.
  const QPoint at = site->Handle()->mapTo(form->Handle(), QPoint(p.X, p.Y)) * form->Handle()->devicePixelRatioF();
  EXPECT_EQ(picture.pixelColor(at).rgb() & 0xFFFFFF, 0xFFE7AFu);
}

struct LandscapeCase {
  const char* name;
  int face;
  bool relative;
};

TEST(RotateObjectsForLandscape, CentresOfPortraitLabelsGoToTheLandscapeCentres) {
  vn::paper::RegisterPaperClasses();
  const LandscapeCase cases[] = {{"label coordinates", 0, true}, {"paper coordinates", 3, false}};
  for (const LandscapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto paper = Grid();
    // Must come before the face rectangle is read: in landscape the 100 wide label is 50 wide.
    paper->SetLandscape(true);
    TRect L;
    paper->GetFaceBleedRect(c.face, L);
    ASSERT_EQ(L.Width(), 50);
    // The portrait label is 100 x 50; its centre (50, 25).
    const TPoint origin = c.relative ? TPoint{0, 0} : TPoint{L.Left, L.Top};
    // Centred on the portrait label: 40 to 60 gives 50 and 20 to 30 gives 25. The unique_ptr owns
    // the object and the list only borrows it.
    std::unique_ptr<TLORect> o(NewRect({origin.X + 40, origin.Y + 20, origin.X + 60, origin.Y + 30}, 30));
    TDOList list;
    list.Add(o.get());
    RotateObjectsForLandscape(list, paper.get(), c.face, c.relative);
    // The turned outline's bounds round; the rectangle's own centre does not.
    const TRect& r = o->ObjectRect();
    EXPECT_EQ((TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}), (TPoint{origin.X + 25, origin.Y + 50}));
    // A quarter turn is taken off the angle, 30 - 90 = -60, as the centre goes from (50, 25) to
    // (25, 50).
    EXPECT_EQ(o->Angle(), -60);
    EXPECT_TRUE(paper->Landscape());
  }
}

}  // namespace
