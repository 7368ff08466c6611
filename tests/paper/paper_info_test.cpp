/*
 * Tests the two kinds of paper layout: the matrix, whose faces follow from offsets, sizes, gaps
 * and counts, and the free paper, whose faces are separate items. Both keep their sizes upright
 * and turn the answers for landscape, and that rule runs through the size, rectangle and streaming
 * tests. The expected numbers come from Grid(): a 400 x 300 sheet with 2 x 3 faces of 100 x 50,
 * starting at (30, 20), with gaps of 10 and 5. Stream tests compare bytes or look for property
 * names, since a value left out matters as much as one written.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/paper_test_util.h"

using namespace papertest;

namespace {

struct PaperInfoTest : ::testing::Test {
  void SetUp() override { Register(); }
};

TEST_F(PaperInfoTest, MatrixFacesAreNumberedRowByRow) {
  auto m = Grid();
  ASSERT_EQ(m->GetFaceCount(), 6);
  TRect r;
  // Left is 30 + column * (100 + 10) and top is 20 + row * (50 + 5). Face 5 is column 1, row 2,
  // which gives 140 and 130.
  m->GetFaceRect(0, r);
  EXPECT_EQ(r, (TRect{30, 20, 130, 70}));
  m->GetFaceRect(1, r);
  EXPECT_EQ(r, (TRect{140, 20, 240, 70}));
  m->GetFaceRect(2, r);  // FaceCountX starts the second row
  EXPECT_EQ(r, (TRect{30, 75, 130, 125}));
  m->GetFaceRect(5, r);
  EXPECT_EQ(r, (TRect{140, 130, 240, 180}));

  // Besides zero and negative counts, too many faces also count as none: 1000 x 1000 is refused,
  // and 65536 x 65536 is a product that would wrap to 0 in 32 bits.
  for (auto [x, y] : {std::pair{0, 3}, {2, 0}, {-1, 4}, {1000, 1000}, {65536, 65536}}) {
    m->SetFaceCountX(x);
    m->SetFaceCountY(y);
    EXPECT_EQ(m->GetFaceCount(), 0) << x << "x" << y;
    m->GetFaceRect(0, r);  // no division by zero
  }
  m->SetFaceCountX(2);
  m->SetFaceCountY(1);
  // Face 1 starts at 30 + INT32_MAX + INT32_MAX, far beyond the 32-bit range, so both edges must
  // stop at the largest value.
  m->SetFaceWidth(INT32_MAX);
  m->SetRightMargin(INT32_MAX);
  m->GetFaceRect(1, r);  // values of a damaged file saturate instead of wrapping
  EXPECT_EQ(r.Left, INT32_MAX);
  EXPECT_EQ(r.Right, INT32_MAX);
}

TEST_F(PaperInfoTest, TheOrientedSizeIsTheUprightSheetThePrinterFormsDescribe) {
  // Width and Height answer the turned sheet; exchanged once more for a
  // landscape paper, they give the size printer forms are compared with.
  struct Case {
    int32_t width, height;  // as set through the accessors
    bool landscape;
    TPoint expected;
  };
  const Case cases[] = {
      {2100, 2970, false, {2100, 2970}},
      {2970, 2100, true, {2100, 2970}},
      {910, 550, false, {910, 550}},
      {910, 550, true, {550, 910}},
  };
  for (const Case& c : cases) {
    auto m = Grid();
    // Orientation has to be set before the sizes, because the accessors write to the other field
    // once the paper is landscape. With 910 x 550 in landscape, 910 goes to the portrait height
    // and 550 to the portrait width.
    m->SetLandscape(c.landscape);
    m->SetWidth(c.width);
    m->SetHeight(c.height);
    TPoint size;
    GetOrientedPaperSize(*m, size);
    EXPECT_EQ(size, c.expected) << c.width << " x " << c.height << (c.landscape ? " landscape" : "");
    EXPECT_EQ(size, (TPoint{m->PortraitWidth(), m->PortraitHeight()}));
  }
}

TEST_F(PaperInfoTest, LandscapeSwapsSizesAndTurnsFaces) {
  auto m = Grid();
  m->SetFaceMargin(3);
  m->SetCutCenterWidth(300);
  m->SetCutCenterHeight(200);
  m->SetLandscape(true);
  EXPECT_EQ(m->Width(), 300);
  EXPECT_EQ(m->Height(), 400);
  m->SetWidth(320);  // writes the portrait height
  EXPECT_EQ(m->PortraitHeight(), 320);
  EXPECT_EQ(m->PortraitWidth(), 400);

  TRect bleed;
  m->GetFaceBleedRect(0, bleed);  // portrait bleed (27, 17, 133, 73)
  // A portrait rectangle (l, t, r, b) turns into (t, W - r, b, W - l), where W is the portrait
  // width 400. The portrait height, changed to 320 above, plays no part. The result here is (17,
  // 267, 73, 373).
  EXPECT_EQ(bleed, (TRect{17, 400 - 133, 73, 400 - 27}));
  TFaceInfo face;
  m->GetFaceInfo(0, face);
  EXPECT_EQ(face.Rect(), (TRect{20, 400 - 130, 70, 400 - 30}));
  // The hole turns with the face, so its width and height change places, while the margin is the
  // same on all sides and stays 3.
  EXPECT_EQ(face.CutCenterWidth(), 200);
  EXPECT_EQ(face.CutCenterHeight(), 300);
  EXPECT_EQ(face.FaceMargin(), 3);

  // The stream carries the upright sizes and the landscape flag, so reading does not swap them a
  // second time.
  auto back = RoundTrip<TMatrixPaperInfo>(*m);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->Landscape());
  EXPECT_EQ(back->PortraitWidth(), 400);
  EXPECT_EQ(back->PortraitHeight(), 320);
}

TEST_F(PaperInfoTest, CutCenterStreamsUnderItsRules) {
  // The flags say which properties are expected. 410 is the default: two defaults write nothing,
  // two equal other values write CutCenter alone, and unequal values write only the ones that are
  // not 410. So 300 x 410 gives just CutCenterWidth.
  struct Case {
    int w, h;
    bool cutCenter, width, height;
  } cases[] = {
      {410, 410, false, false, false}, {300, 300, true, false, false}, {300, 200, false, true, true},
      {300, 410, false, true, false},  {410, 170, false, false, true},
  };
  for (const Case& c : cases) {
    auto m = Grid();
    m->SetCutCenterWidth(c.w);
    m->SetCutCenterHeight(c.h);
    TFreePaperInfo free;
    TFaceItem* f = AddFace(free, 0, 0, 10, 10);
    f->SetCutCenterWidth(c.w);
    f->SetCutCenterHeight(c.h);
    // Matrix papers hold the hole themselves and free papers hold it per face, but both must
    // follow the same rules.
    for (TComponent* paper : {static_cast<TComponent*>(m.get()), static_cast<TComponent*>(&free)}) {
      AnsiString b = Bytes(*paper);
      SCOPED_TRACE(::testing::Message() << paper->ClassName() << " " << c.w << "x" << c.h);
      EXPECT_EQ(HasProp(b, "CutCenter"), c.cutCenter);
      EXPECT_EQ(HasProp(b, "CutCenterWidth"), c.width);
      EXPECT_EQ(HasProp(b, "CutCenterHeight"), c.height);
      EXPECT_FALSE(HasProp(b, "FaceType"));
    }
    auto mb = RoundTrip<TMatrixPaperInfo>(*m);
    auto fb = RoundTrip<TFreePaperInfo>(free);
    ASSERT_TRUE(mb && fb);
    // A size that was left out must come back as 410, and a single CutCenter must fill both
    // directions.
    EXPECT_EQ(mb->CutCenterWidth(), c.w);
    EXPECT_EQ(mb->CutCenterHeight(), c.h);
    ASSERT_EQ(fb->GetFaceCount(), 1);
    TSize hole;
    fb->GetCutCenter(0, hole);
    EXPECT_EQ(hole, (TSize{c.w, c.h}));
  }
}

// A matrix paper stream as older files wrote it, with defined properties, read back.
std::unique_ptr<TComponent> OldMatrix(const std::vector<std::pair<AnsiString, int>>& defined) {
  // Builds the stream by hand because the present classes do not write these properties. The inner
  // scope ends the writer before the stream is rewound and read.
  TMemoryStream s;
  {
    TWriter w(s);
    w.WriteSignature();
    w.WritePrefix(0, 0);
    w.WriteStr("TMatrixPaperInfo");
    w.WriteStr("");
    // The purpose is written ahead of the older properties, so a test can see whether reading
    // FaceType replaces "old" or leaves it.
    w.WriteStr("FacePurpose");
    w.WriteString("old");
    for (const auto& [name, value] : defined) {
      w.WriteStr(name);
      w.WriteInteger(value);
    }
    // The first end mark closes the property list, the second the empty list of child components.
    w.WriteListEnd();
    w.WriteListEnd();
  }
  s.SetPosition(0);
  return std::unique_ptr<TComponent>(ReadComponentFromStream(s, nullptr));
}

TEST_F(PaperInfoTest, OlderStreamsReadFaceTypeAndCutCenter) {
  // The old single number stood for shape and purpose together. Known numbers set both, even to an
  // empty purpose as for 0, 6 and 7; the unknown 8 leaves the default shape and the purpose read
  // before it.
  struct Case {
    int faceType;
    TFaceShape shape;
    const char* purpose;
  } cases[] = {{0, fsRect, ""},           {1, fsDoughnut, "CD"},   {2, fsRect, "CDCover"},
               {3, fsRect, "CDCaseTray"}, {4, fsRect, "MOSquare"}, {5, fsRect, "MOSquare"},
               {6, fsEllipse, ""},        {7, fsRoundRect, ""},    {8, fsRect, "old"}};
  for (const Case& c : cases) {
    // An old CutCenter of 0 means the default and becomes 410 in both directions; a real value
    // such as 220 below is taken over for both.
    auto c0 = OldMatrix({{"FaceType", c.faceType}, {"CutCenter", 0}});
    auto* m = dynamic_cast<TMatrixPaperInfo*>(c0.get());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->FaceShape(), c.shape) << c.faceType;
    EXPECT_EQ(m->FacePurpose(), c.purpose) << c.faceType;
    EXPECT_EQ(m->CutCenterWidth(), 410);
    EXPECT_EQ(m->CutCenterHeight(), 410);
  }
  auto c0 = OldMatrix({{"CutCenter", 220}});
  auto* m = dynamic_cast<TMatrixPaperInfo*>(c0.get());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->CutCenterWidth(), 220);
  EXPECT_EQ(m->CutCenterHeight(), 220);
}

TEST_F(PaperInfoTest, StreamingKeepsEverythingAndPurposesOnlyOnRequest) {
  auto m = Grid("名刺 10面"_sj);
  m->SetGroupName("group");
  m->SetReadOnly(true);
  m->SetFaceShape(fsRoundRect);
  m->SetFacePurpose("CDCover");
  m->SetRoundSize(60);
  m->SetCenterShape(csBarrel);
  // The list is filled yet absent from the stream until StorePurposes is set, so its presence is a
  // choice of the caller and not of the content.
  m->PurposeList().LoadDefaults();
  AnsiString plain = Bytes(*m);
  EXPECT_FALSE(HasProp(plain, "PurposeList"));
  EXPECT_TRUE(HasProp(plain, "RoundSize"));
  EXPECT_TRUE(HasProp(plain, "CenterShape"));
  EXPECT_FALSE(HasProp(Bytes(*Grid()), "RoundSize"));
  EXPECT_FALSE(HasProp(Bytes(*Grid()), "CenterShape"));
  EXPECT_FALSE(HasProp(Bytes(*Grid()), "GroupName"));
  m->SetStorePurposes(true);
  EXPECT_TRUE(HasProp(Bytes(*m), "PurposeList"));
  auto back = RoundTrip<TMatrixPaperInfo>(*m);
  ASSERT_TRUE(back);
  // The flag itself is not streamed. The paper read back has its five purposes but writes them no
  // more, which is why its bytes equal the plain ones.
  EXPECT_FALSE(back->StorePurposes());
  EXPECT_EQ(back->PurposeList().Count(), 5);
  EXPECT_EQ(Bytes(*back), plain);

  TFreePaperInfo free;
  free.SetPaperName("free");
  free.SetWidth(500);
  free.SetHeight(600);
  AddFace(free, 10, 20, 100, 100, fsDoughnut, 5)->SetFacePurpose("CD");
  TFaceItem* f = AddFace(free, 200, 20, 80, 40, fsBarrelCD);
  f->SetRoundSize(30);
  f->SetCenterShape(csBarrel);
  auto fb = RoundTrip<TFreePaperInfo>(free);
  ASSERT_TRUE(fb);
  EXPECT_EQ(Bytes(*fb), Bytes(free));
  ASSERT_EQ(fb->GetFaceCount(), 2);
  TRect r;
  fb->GetFaceRect(1, r);
  // AddFace takes left, top, width and height, then shape and margin, so 200, 20, 80, 40 becomes
  // the rectangle (200, 20, 280, 60).
  EXPECT_EQ(r, (TRect{200, 20, 280, 60}));
  EXPECT_EQ(fb->GetFaceShape(1), fsBarrelCD);
  EXPECT_EQ(fb->GetRoundSize(1), 30);
  EXPECT_EQ(fb->GetCenterShape(1), csBarrel);
  EXPECT_EQ(fb->GetFaceMargin(0), 5);
}

// The record as the component stream lays it out, byte for byte.
TEST_F(PaperInfoTest, MatrixStreamBytes) {
  // Names and texts carry a one-byte length in front, so str("grid") is 04 followed by the four
  // letters.
  auto str = [](const char* s) { return AnsiString(1, char(std::strlen(s))) + s; };
  auto i8 = [](int v) { return AnsiString("\x02") + char(v); };
  // Numbers outside the signed 8-bit range take two bytes, low one first: 400 is 0x190 and becomes
  // 03 90 01. Values up to 127, such as the face width 100, must use the short form.
  auto i16 = [](int v) { return AnsiString("\x03") + char(v & 0xff) + char(v >> 8); };
  const AnsiString f = AnsiString("\x08"), t = AnsiString("\x09");
  // Order counts as well as content: a property that moves changes the bytes. The two zero bytes
  // at the end close the property list and the child list.
  const AnsiString expected = "TPF0" + str("TMatrixPaperInfo") + str("") +      //
                              str("Landscape") + f + str("Width") + i16(400) +  //
                              str("Height") + i16(300) + str("PaperName") + "\x06" + str("grid") +
                              str("ReadOnly") + t + str("TopOffset") + i8(20) + str("LeftOffset") + i8(30) +
                              str("BottomMargin") + i8(5) + str("RightMargin") + i8(10) + str("FaceWidth") +
                              i8(100) + str("FaceHeight") + i8(50) + str("FaceCountX") + i8(2) +
                              str("FaceCountY") + i8(3) + str("FaceShape") + "\x07" + str("fsEllipse") +
                              str("FaceMargin") + i8(0) + str("CutCenter") + i16(300) + AnsiString(2, '\0');
  auto m = Grid();
  m->SetReadOnly(true);
  m->SetFaceShape(fsEllipse);
  m->SetCutCenterWidth(300);
  m->SetCutCenterHeight(300);
  EXPECT_EQ(Bytes(*m), expected);
}

TEST_F(PaperInfoTest, AssignCopiesWithinAKindAndBaseFieldsAcross) {
  auto m = Grid("m");
  m->SetLandscape(true);
  m->SetGroupName("g");
  m->PurposeList().LoadDefaults();
  TMatrixPaperInfo copy;
  copy.Assign(m.get());
  EXPECT_EQ(Bytes(copy), Bytes(*m));
  // Checked on its own, because the byte comparison cannot see the purposes: they are not written
  // by default.
  EXPECT_EQ(copy.PurposeList().Count(), 5);

  TFreePaperInfo free;
  AddFace(free, 1, 2, 3, 4);
  TFreePaperInfo freeCopy;
  freeCopy.Assign(&free);
  EXPECT_EQ(freeCopy.GetFaceCount(), 1);
  freeCopy.Assign(m.get());  // across kinds: base only, faces kept
  EXPECT_EQ(freeCopy.PaperName(), "m");
  EXPECT_TRUE(freeCopy.Landscape());
  EXPECT_EQ(freeCopy.PortraitWidth(), 400);
  EXPECT_EQ(freeCopy.GetFaceCount(), 1);
  TMatrixPaperInfo m2;
  // In the other direction the matrix gets only the base fields as well, and with no counts set it
  // has no faces.
  m2.Assign(&free);
  EXPECT_EQ(m2.GetFaceCount(), 0);
}

TEST_F(PaperInfoTest, FreeFaceItemMovesAndResizes) {
  TFreePaperInfo free;
  TFaceItem* f = AddFace(free, 10, 20, 30, 40);
  f->SetLeft(100);
  f->SetTop(200);
  // Setting left or top moves the face and keeps its size, here 30 x 40; setting the width below
  // moves only the right edge.
  EXPECT_EQ(f->Rect(), (TRect{100, 200, 130, 240}));
  f->SetWidth(5);
  EXPECT_EQ(f->Rect(), (TRect{100, 200, 105, 240}));
  EXPECT_THROW(free.GetFaceShape(1), EListError);

  TFaceInfo info;
  info.SetRect({7, 8, 57, 48});
  info.SetFaceMargin(2);
  info.SetFaceShape(fsRectCD);
  info.SetFacePurpose("CD");
  info.SetCenterShape(csBarrel);
  info.SetCutCenterWidth(150);
  info.SetCutCenterHeight(160);
  info.SetRoundSize(20);
  // Each field has a value of its own, unequal to the defaults, so one that is not carried over to
  // the item shows up when the face is read back.
  SetFaceItemFromFaceInfo(f, &info);
  TFaceInfo again;
  free.GetFaceInfo(0, again);
  EXPECT_EQ(again.Rect(), info.Rect());
  EXPECT_EQ(again.FaceMargin(), 2);
  EXPECT_EQ(again.FaceShape(), fsRectCD);
  EXPECT_EQ(again.FacePurpose(), "CD");
  EXPECT_EQ(again.CenterShape(), csBarrel);
  EXPECT_EQ(again.CutCenterWidth(), 150);
  EXPECT_EQ(again.CutCenterHeight(), 160);
  EXPECT_EQ(again.RoundSize(), 20);
}

TEST_F(PaperInfoTest, PurposesPassThroughTheValidator) {
  TCDLabelPurposeValidator validator;
  // The validator applies to both kinds of paper, which ask it for the full purpose name. It is a
  // local object, so the setting is cleared before the test ends.
  SetPurposeValidator(&validator);
  auto m = Grid();
  m->SetFacePurpose("MO");
  AnsiString purpose;
  m->GetFacePurpose(0, purpose);
  EXPECT_EQ(purpose, "MOSquare");
  TFreePaperInfo free;
  AddFace(free, 0, 0, 1, 1)->SetFacePurpose("CDCase");
  free.GetFacePurpose(0, purpose);
  EXPECT_EQ(purpose, "CDCaseTray");
  SetPurposeValidator(nullptr);
}

TEST_F(PaperInfoTest, OutsideAndOverlapCountTheBleed) {
  TFreePaperInfo p;
  p.SetWidth(300);
  p.SetHeight(200);
  AddFace(p, 0, 0, 100, 100);
  AddFace(p, 100, 0, 100, 100);  // touches the first only
  // -1 means that no face was found; faces that only share an edge, like these two at x = 100, do
  // not overlap.
  EXPECT_EQ(FindFaceOutsidePaper(&p), -1);
  EXPECT_EQ(FindOverlappingFace(&p), -1);
  AddFace(p, 200, 110, 100, 90, fsRect, 1);  // nominal fits, bleed does not
  // The face ends exactly at (300, 200), the corner of the sheet, but its margin of 1 takes it to
  // (301, 201). The answer is the index of the face.
  EXPECT_EQ(FindFaceOutsidePaper(&p), 2);
  EXPECT_EQ(FindOverlappingFace(&p), -1);
  // Two circles whose boxes meet but whose shapes do not.
  TFreePaperInfo round;
  round.SetWidth(300);
  round.SetHeight(300);
  AddFace(round, 0, 0, 100, 100, fsEllipse);
  AddFace(round, 90, 90, 100, 100, fsEllipse);
  // The boxes share a 10 x 10 corner, but the centres (50, 50) and (140, 140) are about 127 apart
  // and the two radii add up to 100.
  EXPECT_EQ(FindOverlappingFace(&round), -1);
  AddFace(round, 50, 0, 100, 100, fsDoughnut);  // the hole does not count
  // The new face lies across the first one, with centres 50 apart. The later face of the pair is
  // reported, so the result is 2 and not 0.
  EXPECT_EQ(FindOverlappingFace(&round), 2);
  EXPECT_EQ(FindFaceOutsidePaper(nullptr), -1);
  EXPECT_EQ(FindOverlappingFace(nullptr), -1);
}

}  // namespace
