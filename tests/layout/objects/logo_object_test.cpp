/*
 * Checks a logo made of two child objects, a text and a shade figure, that it places inside its
 * own box. Positions and sizes of the children are given in thousandths of the box and turned into
 * rectangles by PlaceChildren, so tests without painting call it before they read a child. The
 * angle is handed on to both children. Painting, copying and streaming must treat logo and
 * children as one object.
 */
#include "layout/objects/logo_object.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/shape_site.h"
#include "layout/text_object_fixture.h"
#include "layout/picture_objects_fixture.h"

namespace {

using namespace vn::test::pictures;

// An empty string gives a text without lines, not one with an empty line.
void SetLine(TLOText& t, const AnsiString& s) {
  TStringList l;
  if (!s.empty()) l.Add(s);
  t.SetText(l);
}

// Makes a logo whose shade fills the whole box. With figure set, the shade is a mask of solid 255
// in blue, so the box is painted edge to edge.
std::unique_ptr<TLOVardelLogo> Logo(TRect box, bool figure, const AnsiString& text) {
  auto logo = std::make_unique<TLOVardelLogo>();
  logo->SetObjectRect(box);
  logo->SetShadeWidth(1000);
  logo->SetShadeHeight(1000);
  if (figure) {
    TLOChildShade shade;
    vn::Dib white(10, 10, 8);
    white.Fill(255);
    SetPicturePixels(shade.Picture(), white);
    shade.FillColor().SetColor(clBlue);
    // The logo must take over the contents, since this shade ends with the block.
    logo->SetaShade(&shade);
  }
  logo->aText()->Font().SetSize(40);
  SetLine(*logo->aText(), text);
  return logo;
}

// Offsets are counted from centre to centre. In the third case the box is 600 wide with its centre
// at 400: -500 thousandths puts the text at 400 - 300 = 100, and a shade of 500 thousandths is 300
// wide, from 250 to 550. A text may reach beyond the box.
TEST(Logo, ChildrenTakeTheirPlacesInThousandthsOfTheBox) {
  struct Case {
    int32_t textHorz, shadeHorz, shadeWidth;
    TRect box;
    int textCentreX;
    TRect shade;
  } cases[] = {{0, 0, 500, {0, 0, 1200, 600}, 600, {300, 0, 900, 600}},
               {500, 250, 500, {0, 0, 1200, 600}, 1200, {600, 0, 1200, 600}},
               {-500, 0, 500, {100, 50, 700, 350}, 100, {250, 50, 550, 350}}};
  for (const Case& c : cases) {
    TLOVardelLogo logo;
    logo.aText()->SetObjectRect({0, 0, 100, 40});
    logo.SetObjectRect(c.box);
    logo.SetTextHorzPos(c.textHorz);
    logo.SetShadeHorzPos(c.shadeHorz);
    logo.SetShadeWidth(c.shadeWidth);
    logo.SetShadeHeight(1000);
    logo.PlaceChildren();
    const TRect t = logo.aText()->ObjectRect();
    EXPECT_EQ((t.Left + t.Right) / 2, c.textCentreX) << c.textHorz;
    EXPECT_EQ(t.Width(), 100);  // the text keeps its size
    EXPECT_EQ(t.Height(), 40);
    EXPECT_EQ(logo.aShade()->ObjectRect(), c.shade) << c.shadeHorz;
  }
}

// The shade is set off centre on purpose: if it were carried round the logo's centre, its
// rectangle would change. The logo's own bounds do swap, from 1200 x 600 to 600 x 1200.
TEST(Logo, TurningTurnsEachChildAboutItsOwnCentre) {
  TLOVardelLogo logo;
  logo.aText()->SetObjectRect({0, 0, 100, 40});
  logo.SetObjectRect({0, 0, 1200, 600});
  logo.SetShadeWidth(200);
  logo.SetShadeHeight(200);
  logo.SetShadeHorzPos(-250);
  logo.PlaceChildren();
  const TRect shade = logo.aShade()->ObjectRect();
  logo.SetAngle(90);
  logo.PlaceChildren();
  EXPECT_EQ(logo.aText()->Angle(), 90);
  EXPECT_EQ(logo.aShade()->Angle(), 90);
  EXPECT_EQ(logo.aShade()->ObjectRect(), shade);
  TRect b;
  logo.GetBoundsRect(b);
  EXPECT_EQ(b.Width(), 600);
  EXPECT_EQ(b.Height(), 1200);
}

TEST(Logo, CopiesCarryChildrenAndTheirAngle) {
  for (int angle : {0, 45}) {
    auto src = Logo({0, 0, 300, 200}, true, "AB");
    src->SetAngle(angle);
    TLOVardelLogo dest;
    // Starts out turned, so the children must take the source's angle in place of 30, including
    // back to 0.
    dest.SetAngle(30);
    dest.Assign(src.get());
    EXPECT_EQ(dest.Angle(), angle);
    EXPECT_EQ(dest.aText()->Angle(), angle);
    EXPECT_EQ(dest.aShade()->Angle(), angle);
    EXPECT_EQ(dest.aText()->Text().Strings(0), "AB");
    EXPECT_EQ(dest.aShade()->FillColor().Color(), clBlue);
  }
  TLOVardelLogo fresh;
  SetNewLogoSize(&fresh);
  EXPECT_EQ(fresh.ObjectRect(), (TRect{0, 0, 120, 120}));
  EXPECT_TRUE(fresh.KeepsAspectRatio());
}

TEST(Logo, PaintsTheFigureUnderTheText) {
  struct Case {
    bool figure;
    const char* text;
  } cases[] = {{true, "WW"}, {true, ""}, {false, "WW"}};
  for (const Case& c : cases) {
    vn::test::TextSite site(600, 500);
    auto& logo = site.Add(Logo({100, 100, 500, 400}, c.figure, c.text));
    site.Render();
    // This point is just inside the corner of the box, far from the centred text, so it tells
    // figure from bare ground.
    EXPECT_EQ(site.At(110, 110), c.figure ? 0xFF0000u : 0xFFFFFFu) << c.text;
    int dark = 0;
    const TRect t = logo.aText()->ObjectRect();
    for (int y = t.Top; y < t.Bottom; ++y)
      for (int x = t.Left; x < t.Right; ++x) dark += site.At(x, y) == 0;
    // Black pixels found over the blue figure show that the text was painted after it. More than
    // 50 are asked for, so a few stray ones do not count.
    EXPECT_EQ(dark > 50, *c.text != 0) << c.figure << " " << c.text;
    EXPECT_EQ(site.At(50, 50), 0xFFFFFFu);
    if (*c.text) {
      EXPECT_GT(t.Width(), 20);  // sized by its font on the logo's site
      EXPECT_NEAR((t.Left + t.Right) / 2, 300, 1);
      EXPECT_NEAR((t.Top + t.Bottom) / 2, 250, 1);
    }
  }
}

TEST(Logo, StreamsWithItsChildrenByteForByte) {
  auto logo = Logo({10, 20, 310, 220}, true, "AB");
  logo->SetTextVertPos(-200);
  logo->SetAngle(15);
  const AnsiString bytes = vn::test::StreamBytes(logo.get());
  EXPECT_NE(bytes.find("TLOTextVardelV3"), AnsiString::npos);
  EXPECT_NE(bytes.find("TLOChildShade"), AnsiString::npos);
  auto back = vn::test::ReadBack<TLOVardelLogo>(bytes);
  ASSERT_TRUE(back);
  // A new logo already has its two children, so reading must fill or replace them and not add two
  // more.
  EXPECT_EQ(back->ComponentCount(), 2);
  EXPECT_EQ(back->aText()->Text().Strings(0), "AB");
  EXPECT_EQ(back->aShade()->Picture().Width(), 10);
  EXPECT_EQ(back->TextVertPos(), -200);
  EXPECT_EQ(back->Angle(), 15);
  EXPECT_EQ(vn::test::StreamBytes(back.get()), bytes);
}

}  // namespace
