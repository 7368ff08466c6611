/*
 * Builds documents from the first-version classes, writes them to files and checks what TLabelData
 * makes of them: paper, sheet names, profile values and label objects. The usual path runs from
 * MakeOldDocument through OldFileBytes and WriteBytes to LoadFromFile, after which
 * ReadLabelObjects gives the objects to look at. The shape, picture and decoration tests take it
 * through ConvertFront, which puts their own objects on the front site. Others call the converter,
 * MapFieldNum or CreateCurrent directly, to reach a single step.
 */
#include "label/v1_converter.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/zlib_container.h"
#include "layout/objects/back_image.h"
#include "layout/objects/deco_line.h"
#include "layout/objects/image_objects.h"
#include "layout/objects/photo_objects.h"
#include "layout/objects/line_objects.h"
#include "layout/text/profile_text.h"
#include "layout/objects/rect_objects.h"
#include "label/label_fixture.h"
#include "label/v1_fixture.h"
#include "platform/classes/component_res.h"

namespace {

// Converts a first-version document whose front site holds what Fill puts
// there (each object added in turn, the first lowest) and reads label 0.
TDOList ConvertFront(Version1& Test, const std::function<void(TDrawSite*)>& Fill) {
  // MakeOldDocument puts a field and a cut image on each site. Those of the front site are deleted
  // below, so that only what Fill makes is converted.
  auto old = MakeOldDocument(200, 100);
  TDrawSite* front = old->DsFront;
  while (front->ComponentCount() > 0) delete front->Components(0);
  Fill(front);
  // Fill just constructs objects with the site as their owner; they join its object list here, in
  // component order, which is what makes the first one the lowest.
  for (int i = 0; i < front->ComponentCount(); ++i)
    if (auto* o = dynamic_cast<TDrawObject*>(front->Components(i))) front->AddObject(o);
  WriteBytes(Test.Path("card.knb"), OldFileBytes(old.get(), false));
  TLabelData doc;
  doc.LoadFromFile(Test.Path("card.knb"));
  // The caller takes over the objects in the list and has to call FreeObjects when done.
  TDOList list;
  doc.ReadLabelObjects(0, list);
  return list;
}

// Old objects of the tests' own: one becomes a counted object, one fails.
class TCountedOldObject : public TDrawObjectVer1 {
  VN_CLASS(TCountedOldObject, TDrawObjectVer1)
 public:
  using TDrawObjectVer1::TDrawObjectVer1;
  // TCountedLabelObject::Live counts these, so the test can tell whether one outlived the failed
  // conversion.
  TDrawObject* CreateCurrent() const override { return new TCountedLabelObject; }
};

class TFailingOldObject : public TDrawObjectVer1 {
  VN_CLASS(TFailingOldObject, TDrawObjectVer1)
 public:
  using TDrawObjectVer1::TDrawObjectVer1;
  TDrawObject* CreateCurrent() const override { throw EReadError("injected"); }
};

}  // namespace

VN_PUBLISHED(TCountedOldObject) {}
VN_PUBLISHED(TFailingOldObject) {}

// The objects made from the old ones belong to the converter until the
// label takes them: a failure on the way frees those made so far.
TEST_F(Version1, AFailingConversionFreesWhatItMade) {
  // The reader finds classes by the name in the file, so the test's own two must be registered
  // before the load. They are taken out again at the end to leave the registry as other tests
  // expect it.
  RegisterClasses({&TCountedOldObject::StaticClass(), &TFailingOldObject::StaticClass()});
  auto old = MakeOldDocument(200, 100);
  TDrawSite* front = old->DsFront;
  for (TDrawObject* o :
       std::initializer_list<TDrawObject*>{new TCountedOldObject(front), new TFailingOldObject(front),
                                           new TCountedOldObject(front)})
    front->AddObject(o);
  WriteBytes(Path("card.knb"), OldFileBytes(old.get(), false));
  TVer1Converter converter;
  // Loading and converting are separate calls here, which ties the exception expected below to
  // Convert and not to reading the file.
  converter.LoadFromFile(Path("card.knb"));
  TLabelData doc;
  // A counted object stands on either side of the failing one, so one has been made before the
  // throw whichever end the conversion starts from.
  EXPECT_THROW(converter.Convert(doc), EReadError);
  EXPECT_EQ(TCountedLabelObject::Live, 0);
  UnRegisterClasses({&TCountedOldObject::StaticClass(), &TFailingOldObject::StaticClass()});
}

TEST_F(Version1, OldPaperBecomesAMatrixPaperAndBothSheetsAreNamed) {
  auto old = MakeOldDocument(200, 100);
  WriteBytes(Path("card.knb"), OldFileBytes(old.get(), false));
  TLabelData doc;
  doc.LoadFromFile(Path("card.knb"));
  EXPECT_EQ(SheetNames(doc), (std::vector<std::string>{"表面"_sj, "裏面"_sj}));
  // Converting fills the document, yet a freshly loaded one must not count as changed.
  EXPECT_FALSE(doc.Modified());
  for (int sheet : {0, 1}) {
    SCOPED_TRACE(sheet);
    doc.SetCurrentSheetNo(sheet);
    auto* paper = dynamic_cast<TMatrixPaperInfo*>(doc.GetPaperInfo());
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->PaperName(), "Old cards");
    EXPECT_FALSE(paper->Landscape());
    // The old sizes are millimetres and the new ones tenths: 210 becomes 2100.
    EXPECT_EQ(paper->Width(), 2100);
    EXPECT_EQ(paper->Height(), 2970);
    EXPECT_EQ(paper->FaceMargin(), 15);
    // The old card size includes the bleed, the new face does not: 910 - 2 * 15 = 880 and 550 - 2
    // * 15 = 520.
    EXPECT_EQ(paper->FaceWidth(), 880);
    EXPECT_EQ(paper->FaceHeight(), 520);
    // The offset leads to the face and not to its bleed: 140 + 15 = 155, and 110 + 15 = 125 from
    // the top.
    EXPECT_EQ(paper->LeftOffset(), 155);
    EXPECT_EQ(paper->TopOffset(), 125);
    // The gap between faces takes in the bleed of both neighbours: 0.25 mm is 2.5 tenths, rounded
    // to the even 2, and 2 + 2 * 15 = 32. Rounding halves up would give 33.
    EXPECT_EQ(paper->RightMargin(), 32);
    EXPECT_EQ(paper->FaceCountX(), 2);
    EXPECT_EQ(paper->FaceCountY(), 5);
    EXPECT_TRUE(paper->ReadOnly());
  }
  // The field of the old front site: a bound text of the current numbering.
  doc.SetCurrentSheetNo(0);
  TDOList list;
  doc.ReadLabelObjects(0, list);
  // The site also held a cut image, which gives no object.
  ASSERT_EQ(list.Count(), 1);
  auto* text = dynamic_cast<TLOTextVardelV3*>(list.Items(0));
  ASSERT_NE(text, nullptr);
  // Old field 1 is 4 in the current numbering, as MapFieldNum has it.
  EXPECT_EQ(text->FieldNo(), 4);
  EXPECT_EQ(text->BaseText(), "value");
  EXPECT_EQ(text->AddedText(), "Title");
  list.FreeObjects();
  // Profile values do not move by MapFieldNum: value 0 goes to 4, value 1 stays at 1 and value 25
  // goes to 55, while MapFieldNum turns 0 into 2 and 25 into 0. That is why 2 is expected to be
  // empty below.
  EXPECT_EQ(doc.Profile().GetValue(4), "Disp");
  EXPECT_EQ(doc.Profile().GetValue(1), "Full Name");
  EXPECT_EQ(doc.Profile().GetValue(55), "Free4");
  EXPECT_EQ(doc.Profile().GetValue(2), "");
}

TEST_F(Version1, ATallSiteTurnsAWideFace) {
  // The site is taller than wide while the card, 91 x 55 mm, is wider than tall. This mismatch is
  // what turns the paper, so its width becomes the long side, 2970.
  auto old = MakeOldDocument(100, 200);
  for (bool packed : {false, true}) {
    SCOPED_TRACE(packed);
    // Capitals in the extension; the packed file reads like the plain one.
    WriteBytes(Path("CARD.KNP"), OldFileBytes(old.get(), packed));
    TLabelData doc;
    doc.LoadFromFile(Path("CARD.KNP"));
    for (int sheet : {0, 1}) {
      doc.SetCurrentSheetNo(sheet);
      ASSERT_NE(doc.GetPaperInfo(), nullptr);
      EXPECT_TRUE(doc.GetPaperInfo()->Landscape());
      EXPECT_EQ(doc.GetPaperInfo()->Width(), 2970);
    }
  }
}

TEST_F(Version1, FieldNumbersFollowTheCurrentNumbering) {
  // No fixed offset links the two numberings: 19 gives 33, but 20 gives 52. Numbers outside the
  // old range, here -1 and 25, give 0.
  const std::pair<int, int> cases[] = {{0, 2},   {1, 4},   {2, 12}, {11, 24}, {19, 33},
                                       {20, 52}, {24, 56}, {25, 0}, {-1, 0}};
  for (auto [old, now] : cases) EXPECT_EQ(TMOFieldVer1::MapFieldNum(old), now) << old;
}

TEST_F(Version1, OldClassesAreRegisteredOnlyWhileReading) {
  WriteBytes(Path("bad.knb"), "\xFF\x0A\x00TVARDELNESTDATA\x00garbage");
  TLabelData doc;
  EXPECT_THROW(doc.LoadFromFile(Path("bad.knb")), Exception);
  // The load registers the old classes for its own use and has to remove them when it throws as
  // well, or their names would stay known to later reads.
  EXPECT_EQ(GetClass("TMOText"), nullptr);
  EXPECT_EQ(GetClass("TVardelNestData"), nullptr);
  EXPECT_EQ(SheetNames(doc), (std::vector<std::string>{"表面"_sj, "裏面"_sj}));
}

TEST_F(Version1, OldShapesBecomeCurrentObjectsInTheirStackingOrder) {
  TDOList list = ConvertFront(*this, [](TDrawSite* front) {
    auto* rect = new TDOExRectVer1(front);  // bottom-most
    rect->RLeft = 10;
    rect->RTop = 20;
    rect->RRight = 110;
    rect->RBottom = 70;
    rect->Pen().SetWidth(3);
    rect->Pen().SetColor(0x0000FF);
    rect->Brush().SetColor(0x00FF00);
    rect->Rounded = true;
    // Has no current counterpart: two objects come out of three, and the rectangle and the line
    // keep their order around it.
    new TMOCutImgVer1(front);
    auto* line = new TDOLineVer1(front);  // topmost
    line->StartX = 5;
    line->StartY = 6;
    // Reaches past the site, which is 200 wide; the coordinates are still expected back unclipped
    // and unscaled.
    line->EndX = 300;
    line->EndY = 6;
    line->LineWidth = 4;
    line->LineColor = 0xFF0000;
  });
  ASSERT_EQ(list.Count(), 2);
  auto* r = dynamic_cast<TLORect*>(list.Items(0));
  auto* l = dynamic_cast<TLOLine*>(list.Items(1));
  ASSERT_TRUE(r && l);
  const TRect& bounds = r->ObjectRect();
  EXPECT_EQ(bounds.Left, 10);
  EXPECT_EQ(bounds.Top, 20);
  EXPECT_EQ(bounds.Right, 110);
  EXPECT_EQ(bounds.Bottom, 70);
  EXPECT_EQ(r->FrameWidth(), 3);
  // TColor keeps red in the low byte, so the frame is red; the fill below is green.
  EXPECT_EQ(r->FrameColor().Color(), TColor(0x0000FF));
  EXPECT_TRUE(r->FillInside());
  EXPECT_EQ(r->FillColor().Color(), TColor(0x00FF00));
  EXPECT_TRUE(r->RoundRect());
  EXPECT_EQ(l->StartX(), 5);
  EXPECT_EQ(l->EndX(), 300);
  EXPECT_EQ(l->LineWidth(), 4);
  EXPECT_EQ(l->LineColor().Color(), TColor(0xFF0000));
  list.FreeObjects();
}

TEST_F(Version1, OldPicturesBecomePictureObjects) {
  TDOList list = ConvertFront(*this, [](TDrawSite* front) {
    auto* background = new TMOBackGrndVer1(front);
    background->RRight = 900;
    background->RBottom = 540;
    auto* illust = new TMOIllustVer1(front);
    illust->RLeft = 10;
    illust->RTop = 10;
    illust->RRight = 60;
    illust->RBottom = 40;
    illust->Transparent = true;
    // A size of its own, unlike the 50 x 30 box, shows below that the picture itself was carried
    // over and not just the bounds.
    EnsurePictureBitmap(illust->Picture()).SetSize(5, 3);
  });
  ASSERT_EQ(list.Count(), 2);
  auto* back = dynamic_cast<TLOBackImage*>(list.Items(0));
  auto* image = dynamic_cast<TLOImage*>(list.Items(1));
  ASSERT_TRUE(back && image);
  // The background stays lowest in the stack and cannot be selected.
  EXPECT_FALSE(back->Selectable());
  EXPECT_EQ(image->ImageSource(), isOnePoint);
  EXPECT_EQ(image->ObjectRect().Right, 60);
  EXPECT_EQ(image->ImageData().Picture().Width(), 5);
  list.FreeObjects();
}

TEST_F(Version1, OldDecorativeLinesAndPhotos) {
  TDOList list = ConvertFront(*this, [](TDrawSite* front) {
    auto* deco = new TMODecoLineVer1(front);
    deco->RLeft = 100;
    deco->RTop = 50;
    deco->RRight = 500;
    deco->RBottom = 80;
    EnsurePictureBitmap(deco->HPic()).SetSize(8, 8);
    auto* photo = new TMOPhotoVer1(front);
    photo->RLeft = 0;
    photo->RTop = 0;
    photo->RRight = 300;
    photo->RBottom = 400;
    EnsurePictureBitmap(photo->Picture()).SetSize(40, 30);
  });
  ASSERT_EQ(list.Count(), 2);
  auto* deco = dynamic_cast<TLODecoLine*>(list.Items(0));
  ASSERT_NE(deco, nullptr);
  // The width is left to the conversion; the test only needs it to be positive and works out the
  // expected position from it.
  const int w = deco->LineWidth();
  EXPECT_GT(w, 0);
  EXPECT_EQ(deco->StartX(), 100);
  EXPECT_EQ(deco->EndX(), 500);
  // The old box becomes a line along its top: the centre line lies half a width below y = 50, so
  // the stroke starts at the top of the box. A width of 30 would give 50 + 15 = 65.
  EXPECT_EQ(deco->StartY(), 50 + w / 2);
  EXPECT_EQ(deco->EndY(), 50 + w / 2);
  // The face photo became a profile photo in the upgrade pass.
  auto* photo = dynamic_cast<TLOProfilePhoto*>(list.Items(1));
  ASSERT_NE(photo, nullptr) << list.Items(1)->ClassName();
  EXPECT_EQ(photo->PhotoType(), ptFace);
  list.FreeObjects();
}

// Calls CreateCurrent directly, so the result is still a TLOFacePhoto; the upgrade pass that makes
// a profile photo of it belongs to loading a document.
TEST_F(Version1, PhotoFramesAndTrims) {
  auto old = std::make_unique<TMOPhotoVer1>();
  old->RRight = 300;
  old->RBottom = 400;
  EnsurePictureBitmap(old->Picture()).SetSize(40, 30);
  TBitmap& frame = EnsurePictureBitmap(old->FramePict().Image());
  frame.SetSize(4, 4);
  TBitmap& mask = EnsurePictureBitmap(old->MaskPict());
  mask.SetSize(4, 4);
  mask.Canvas().SetPixels(1, 1, TColor(0x000000));  // black keeps the frame; the rest is white
  // With automatic trimming off, the four fractions below decide which part of the picture is
  // shown.
  old->TrimAuto = false;
  old->TrimLeft = 0.25f;
  old->TrimRight = 0.75f;
  old->TrimTop = 0.0f;
  old->TrimBottom = 0.5f;
  std::unique_ptr<TDrawObject> made(old->CreateCurrent());
  auto* photo = dynamic_cast<TLOFacePhoto*>(made.get());
  ASSERT_NE(photo, nullptr);
  TBitmap& result = EnsurePictureBitmap(photo->FramePicture());
  // Where the mask is white the frame is replaced by 0x607090; at (1, 1), where it is black, the
  // frame's own white remains.
  EXPECT_EQ(result.Canvas().Pixels(0, 0), TColor(0x607090));
  EXPECT_EQ(result.Canvas().Pixels(1, 1), TColor(0xFFFFFF));
  // 400 * 40 / 30 = 533 is wider than the box: the vertical trim decides.
  EXPECT_DOUBLE_EQ(photo->Scale, 2.0);
  // The part kept runs from 0.0 to 0.5 of the height: 1 / 0.5 gives the scale of 2, and its
  // centre, 0.25, lies 0.25 off the middle. Across, 0.25 to 0.75 is centred already, so the offset
  // is 0.
  EXPECT_DOUBLE_EQ(photo->OffsetX, 0.0);
  EXPECT_DOUBLE_EQ(photo->OffsetY, 0.25);
}
