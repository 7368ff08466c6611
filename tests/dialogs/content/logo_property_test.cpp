// First: the undo list is the TActionList here.
#include "editor/draw_site_actions.h"
//
#include "dialogs/content/logo_property.h"

#include <QImage>
#include <QPainter>

#include "base/controls/panels.h"
#include "base/controls/spin_edit.h"
#include "base/controls/tabbed_panel.h"
#include "base/picture_utils.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/content/gallery_fixture.h"
#include "dialogs/content/logo_style_browser.h"
#include "dialogs/content/shade.h"
#include "dialogs/content/shade_window.h"
#include "dialogs/content/template_info.h"
#include "dialogs/frame/object_preview.h"
#include "dialogs/frame/position_panel.h"
#include "dialogs/pictures/browser_fixture.h"
#include "dialogs/pictures/select_face.h"
#include "graphics/picture_files.h"
#include "label/document.h"
#include "platform/gdi/dib_qt.h"
#include "layout/objects/logo_object.h"
#include "layout/site/designers.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"
#include "support/shape_site.h"

using namespace vn::test;

namespace {

// A place is the centre's distance from the middle in thousandths of the logo's size, so -500 is
// the left or top edge and 500 the opposite one. In the first case (500 + 250) / 1000 * 120 = 90
// units from the left; on 240 units that is 375 thousandths, or -125.
TEST(LogoArithmetic, PlacesKeptAcrossASizeChangeAndStyleCentresRoundHalfToEven) {
  // 12 mm to 24 mm: a text at 250 keeps its centre 9 mm from the left edge.
  EXPECT_EQ(KeepLogoPlace(120, 250, 240), -125);
  EXPECT_EQ(KeepLogoPlace(120, -500, 240), -500);
  // Halving the size sends a centred text to the far edge: 120 units from the left is all of the
  // new width, hence 500.
  EXPECT_EQ(KeepLogoPlace(240, 0, 120), 500);
  struct {
    // Centre is measured from the edge of a face of size A. 9 of 16 is 562.5 thousandths, 62.5
    // past the middle, and rounds to the even 62; 11 of 16 gives 187.5 and rounds to 188. A face
    // of size 0 gives 0 instead of a division by zero.
    int Centre, A, PerMille;
  } cases[] = {{8, 16, 0}, {9, 16, 62}, {11, 16, 188}, {0, 16, -500}, {16, 16, 500}, {5, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(LogoPerMille(c.Centre, c.A), c.PerMille) << c.Centre << "/" << c.A;
}

// Holds one finished logo on a drawing site, with a value in each place the dialog shows, so the
// tests can tell whether a control was loaded, changed or left alone.
class LogoProperty : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    UseShippedContent();
    WriteSettingBool("UseColorSpecHistory", false);
    logo = &site.Add(std::make_unique<TLOVardelLogo>());
    // 120 units a side, which is 12 mm. The expected widths, percentages and pixel sizes in the
    // tests start from this.
    logo->SetObjectRect(TRect{100, 100, 220, 220});
    TStringList lines;
    lines.Add("ヴァルデル"_sj);
    // The dialog edits one line only; the second line is there to show when the logo itself has
    // been written.
    lines.Add("二行目"_sj);
    logo->aText()->SetText(lines);
    TFont font;
    font.Assign(&logo->aText()->Font());
    font.SetSize(9);
    logo->aText()->SetFont(font);
    logo->aText()->TextColor().SetColor(0x604020);
    logo->aShade()->FillColor().SetColor(0x30A0F0);
    TPictureEx picture;
    ASSERT_TRUE(LoadPictureFile(nullptr, &picture, Figure("LM001P.bmp")));
    logo->aShade()->SetPicture(&picture);
    // Shade sizes are thousandths of the logo's, so 500 is half of 120, or 60 units.
    logo->SetShadeWidth(500);
    logo->SetShadeHeight(500);
    logo->SetTextHorzPos(250);
    logo->SetAngle(20);
  }
  // The folder is taken from a file the locator finds in it, so the figures come from wherever the
  // content is installed.
  static AnsiString Figure(const char* Name) {
    return ExtractFilePath(LocateContentFolderFile("Data\\Logo\\Figure\\Mark\\")) + Name;
  }
  // Queues the answer before opening the designer's dialog, because EditObject returns only once
  // the dialog is closed. The result is true after OK, even if nothing was changed, and false when
  // the dialog is left another way.
  bool Edit(TDrawObject* Obj, TDialogExit How, std::function<void(TfrmVardelLogoProperty*)> Step = {}) {
    AnswerModalOf<TfrmVardelLogoProperty>(How, Step);
    return DODesignerList().EditObject(Obj);
  }
  // The site holds the logo from Add onwards; the pointer below is only a way to reach it.
  ShapeSite site{2000, 2000};
  TLOVardelLogo* logo = nullptr;
};

// The controls act on the dialog's working copy, not on the logo in the site. The steps run in
// order on the same copy, so the sizes checked near the end depend on the values set before.
TEST_F(LogoProperty, OpensOnTheFirstLineAndTheControlsMoveTheWorkingCopy) {
  Edit(logo, TDialogExit::Cancel, [](TfrmVardelLogoProperty* f) {
    EXPECT_EQ(f->Caption(), "ロゴの設定"_sj);
    EXPECT_FALSE(HelpPageOf(f->HelpContext()).empty());
    EXPECT_EQ(f->edtText->Text(), "ヴァルデル"_sj);
    EXPECT_EQ(f->edtStyleText->Text(), "ヴァルデル"_sj);
    TLOVardelLogo* w = f->Work();
    // The working copy has only the first line and stands upright; the angle of 20 is kept by the
    // position panel instead.
    ASSERT_EQ(w->aText()->Text().Count(), 1);
    EXPECT_EQ(w->Angle(), 0);
    EXPECT_EQ(f->frmPosition->esRotate->Value(), 20);
    EXPECT_EQ(f->Horz.Track->Position(), 250);
    // The edit shows a tenth of the stored value, so 250 thousandths reads as 25 percent, while
    // SetValue still takes thousandths.
    EXPECT_EQ(f->Horz.Edit->Text(), "25");
    EXPECT_EQ(f->LogoWidth.Track->Position(), 120);
    EXPECT_FALSE(f->imgPanel->Picture().Graphic() == nullptr);
    // The two text edits are one.
    f->edtStyleText->SetText("ロゴ"_sj);
    EXPECT_EQ(f->edtText->Text(), "ロゴ"_sj);
    EXPECT_EQ(w->aText()->Text()[0], "ロゴ"_sj);
    f->cbBold->SetChecked(true);
    EXPECT_TRUE(w->aText()->Font().Style().Contains(fsBold));
    // A size of 4 is refused and the font stays as it was, while 20 is accepted. Typing does not
    // apply the size by itself, so ApplyFontSize is called after each text.
    f->cmbFontSize->SetText("4");
    f->ApplyFontSize();
    EXPECT_NE(w->aText()->Font().Size(), 4);
    f->cmbFontSize->SetText("20");
    f->ApplyFontSize();
    EXPECT_EQ(w->aText()->Font().Size(), 20);
    f->Vert.Edit->SetValue(-300);
    EXPECT_EQ(w->TextVertPos(), -300);
    EXPECT_EQ(f->Vert.Track->Position(), -300);
    f->ShadeHorz.Track->SetPosition(100);
    EXPECT_EQ(w->ShadeHorzPos(), 100);

    // Twice the width: the figure keeps its size, the text its distance from the left.
    f->LogoWidth.Track->SetPosition(240);
    EXPECT_EQ(w->GetWidth(), 240);
    // The figure was 500 thousandths of 120, which is 60 units, and 60 of 240 is 250. The text
    // goes from 250 to -125 by the rule of KeepLogoPlace.
    EXPECT_EQ(w->ShadeWidth(), 250);
    EXPECT_EQ(w->TextHorzPos(), -125);
    // The position panel has its own copy of the size and must follow a change made on the size
    // page.
    TPositionData d;
    f->frmPosition->GetData(d);
    EXPECT_EQ(d.Width, 240);
    // Half of it again would need 2000 per mille: the figure stops at 1000.
    f->ShadeWidth.Track->SetPosition(1000);
    f->LogoWidth.Edit->SetValue(120);
    EXPECT_EQ(w->ShadeWidth(), 1000);
    EXPECT_EQ(f->LogoWidth.Track->Position(), 120);
  });
  // All the changes above were made on the copy, so after Cancel the logo still has both its
  // lines.
  EXPECT_EQ(logo->aText()->Text().Count(), 2);
}

TEST_F(LogoProperty, TheUndoRulesHold) {
  // The text comes back with its first line only.
  EXPECT_TRUE(Edit(logo, TDialogExit::Ok));
  EXPECT_EQ(logo->aText()->Text().Count(), 1);
  UndoList.Clear();
  // The whole object as a stream is the reference, so a change in any stored property shows up,
  // not just in the ones the test names.
  const AnsiString before = StreamBytes(logo);
  EXPECT_TRUE(Edit(logo, TDialogExit::Ok));
  EXPECT_EQ(StreamBytes(logo), before);
  // Cancel, Escape and the close box must all throw the edits away.
  for (TDialogExit how : {TDialogExit::Cancel, TDialogExit::Escape, TDialogExit::CloseBox}) {
    EXPECT_FALSE(Edit(logo, how, [](TfrmVardelLogoProperty* f) {
      f->edtText->SetText("X");
      f->LogoHeight.Track->SetPosition(200);
    }));
    EXPECT_EQ(StreamBytes(logo), before) << ExitName(how);
  }
  // Neither the OK without changes nor the three abandoned edits may leave an undo step.
  EXPECT_FALSE(UndoList.CanUndo());
  EXPECT_TRUE(Edit(logo, TDialogExit::Ok, [](TfrmVardelLogoProperty* f) {
    f->edtText->SetText("新しい社名"_sj);
    f->LogoHeight.Track->SetPosition(200);
    f->ShadeVert.Track->SetPosition(-200);
  }));
  EXPECT_EQ(logo->aText()->Text()[0], "新しい社名"_sj);
  EXPECT_EQ(logo->GetHeight(), 200);
  EXPECT_EQ(logo->ShadeVertPos(), -200);
  // The working copy stands at 0 degrees, so this shows that OK takes the angle from the position
  // panel and not from the copy.
  EXPECT_EQ(logo->Angle(), 20);
  AnsiString name;
  UndoList.GetUndoName(name);
  EXPECT_EQ(name, "設定変更"_sj);
  // The text, the height and the shade's place were changed in one dialog, and a single undo must
  // take them all back.
  UndoList.Undo();
  EXPECT_EQ(StreamBytes(logo), before);
}

TEST_F(LogoProperty, OKNeedsATextAndAFigureAndAChosenFigureFillsTheBox) {
  // This logo has neither text nor figure, the two things OK waits for. They are supplied one
  // after the other below.
  TLOVardelLogo fresh;
  SetNewLogoSize(&fresh);
  // Sizes other than 1000, so that the figure filling the box after the choice can be seen.
  fresh.SetShadeWidth(100);
  fresh.SetShadeHeight(80);
  // The dialog is never shown; the test loads it and calls its handlers directly.
  TfrmVardelLogoProperty f(nullptr);
  f.LoadFrom(&fresh);
  EXPECT_EQ(f.Notebook1->PageIndex(), 0);
  EXPECT_FALSE(f.btnOK->Enabled());
  f.edtText->SetText("ロゴ"_sj);
  EXPECT_FALSE(f.btnOK->Enabled());
  // Must be queued before the button's handler runs, since that handler opens the figure chooser
  // and waits for it.
  AnswerModalOf<TfrmShadeSelecter>(TDialogExit::Ok, [](TfrmShadeSelecter* s) {
    EXPECT_EQ(s->Caption(), "ロゴ図形の選択"_sj);
    s->Gallery->cmbGenre->SetItemIndex(0);
    // Setting the index in code does not load the genre, so the change handler is called as well.
    s->Gallery->cmbGenreChange();
    s->Gallery->ImageBrowser->SetSelectedIndex(2);
    s->actOK->Update();
  });
  f.btnShadeSelectClick();
  EXPECT_TRUE(f.btnOK->Enabled());
  EXPECT_EQ(f.Work()->ShadeWidth(), 1000);
  EXPECT_EQ(f.Work()->ShadeHeight(), 1000);
  // The third figure of the first genre, index 2, is LM003P.
  EXPECT_EQ(ExtractFileName(f.Work()->aShade()->Picture().ImageID()), "LM003P.bmp");
  // The condition is tested again on each change, so emptying the text turns OK off even though
  // the figure is still there.
  f.edtText->SetText("");
  EXPECT_FALSE(f.btnOK->Enabled());
}

TEST_F(LogoProperty, ANewLogoTakesTheTextThePreviousDialogLeft) {
  // The dialog is cancelled, yet its text is still offered to the next new logo: the words are
  // remembered apart from the logo being edited.
  Edit(logo, TDialogExit::Cancel, [](TfrmVardelLogoProperty* f) { f->edtStyleText->SetText("前の文字"_sj); });
  TLOVardelLogo fresh;
  TfrmVardelLogoProperty f(nullptr);
  f.LoadFrom(&fresh);
  EXPECT_EQ(f.edtText->Text(), "前の文字"_sj);
  EXPECT_EQ(f.Work()->aText()->Text()[0], "前の文字"_sj);
  // Emptied so that these words are not carried on into a later dialog.
  f.edtStyleText->SetText("");
}

// The logo button of the face selection: the dialog on a new logo, then
// the logo as a picture of its true size.
TEST_F(LogoProperty, ALogoBecomesAPicture) {
  TPicture picture;
  // Two answers wait at the same time. Each acts only when a dialog of its own class is the
  // innermost one, so the chooser's answer, though queued first, waits until the logo dialog has
  // opened it.
  AnswerModalOf<TfrmShadeSelecter>(TDialogExit::Ok, [](TfrmShadeSelecter* s) {
    s->Gallery->ImageBrowser->SetSelectedIndex(0);
    s->actOK->Update();
  });
  AnswerModalOf<TfrmVardelLogoProperty>(TDialogExit::Ok, [](TfrmVardelLogoProperty* f) {
    f->edtText->SetText("ABC");
    f->btnShadeSelectClick();
    f->LogoWidth.Track->SetPosition(240);
  });
  ASSERT_TRUE(MakeLogoPicture(nullptr, 360, picture));
  // Logo units are tenths of a millimetre, 254 to the inch: 240 * 360 / 254 gives 340 pixels, and
  // 120 gives 170.
  EXPECT_EQ(picture.Width(), MulDiv(240, 360, 254));
  EXPECT_EQ(picture.Height(), MulDiv(120, 360, 254));
  // The figure's fill shows somewhere on white.
  const vn::Dib pixels = vn::layout::GraphicPixels(*picture.Graphic());
  int coloured = 0;
  for (int y = 0; y < pixels.Height(); ++y)
    for (int x = 0; x < pixels.Width(); ++x) coloured += pixels.Pixel(x, y) != 0xFFFFFF;
  // More than a tenth of the 340 by 170 pixels must not be white, which a few letters without the
  // figure could hardly reach.
  EXPECT_GT(coloured, pixels.Width() * pixels.Height() / 10);
  AnswerModalOf<TfrmVardelLogoProperty>(TDialogExit::Cancel);
  // Cancelling the dialog makes no picture and is reported as false.
  EXPECT_FALSE(MakeLogoPicture(nullptr, 180, picture));
}

// A style's look and places come into the logo; the user's words stay.
TEST_F(LogoProperty, AStyleGivesItsLookAndPlacesAndKeepsTheTypedText) {
  Edit(logo, TDialogExit::Cancel, [](TfrmVardelLogoProperty* f) {
    f->edtStyleText->SetText("マイ店"_sj);
    f->frmStyle->cmbGenre->SetItemIndex(0);
    // Loads the genre's styles; choosing it in the combo box from code does not do that.
    f->frmStyle->SelectGenre(0);
    ASSERT_GE(f->frmStyle->Entries().GetCount(), 1);
    f->frmStyle->ImageBrowser->SetSelectedIndex(0);
    ASSERT_TRUE(f->ApplySelectedStyle());
    TLOVardelLogo* w = f->Work();
    // The first simple style: a 24 x 12 mm face, a band of 240 x 80 at (0, 20), a text centred.
    EXPECT_EQ(w->GetWidth(), 240);
    EXPECT_EQ(w->GetHeight(), 120);
    EXPECT_EQ(w->ShadeWidth(), 1000);
    // The band is 80 of 120 units high, 666.7 thousandths, rounded to 667. From 20 to 100 its
    // centre is at 60, the middle of the face, so both shade places are 0.
    EXPECT_EQ(w->ShadeHeight(), 667);
    EXPECT_EQ(w->ShadeHorzPos(), 0);
    EXPECT_EQ(w->ShadeVertPos(), 0);
    EXPECT_EQ(f->ShadeHeight.Track->Position(), 667);
    // The text's centre depends on how wide the letters are, so a small deviation from the middle
    // is allowed.
    EXPECT_NEAR(w->TextHorzPos(), 0, 5);
    EXPECT_EQ(w->aText()->Text()[0], "マイ店"_sj);
    EXPECT_EQ(f->edtText->Text(), "マイ店"_sj);
    EXPECT_EQ(w->aText()->Font().Size(), 12);
    EXPECT_TRUE(w->aText()->Font().Style().Contains(fsBold));
    EXPECT_EQ(w->aShade()->FillColor().Color(), TColor(0x8C5D2F));
    // The figure chooser finds the style's figure in its genre.
    AnswerModalOf<TfrmShadeSelecter>(TDialogExit::Cancel, [](TfrmShadeSelecter* s) {
      // Nothing is set in the chooser first: it has to open on the genre and entry of the figure
      // that the style brought with it.
      EXPECT_EQ(s->Gallery->cmbGenre->ItemIndex(), 1);
      EXPECT_EQ(s->Gallery->ImageBrowser->GetSelectedIndex(), 0);
    });
    f->btnShadeSelectClick();
    // Leaves no text behind for the next new logo to pick up.
    f->edtStyleText->SetText("");
  });
}

// The insert command: a new logo is placed only after OK.
TEST_F(LogoProperty, InsertingALogoPlacesItOnlyAfterOK) {
  // A site of its own, because the fixture's site already holds a logo and the test counts
  // objects.
  ShapeSite empty{2000, 2000};
  AnswerModalOf<TfrmVardelLogoProperty>(TDialogExit::Cancel);
  DODesignerList().InsertObject(&empty.Site, "TLOLogo");
  TDOList none;
  empty.Site.GetObjects(none, false);
  // After Cancel nothing may be left on the site, not even an empty logo.
  EXPECT_EQ(none.Count(), 0);
  AnswerModalOf<TfrmShadeSelecter>(TDialogExit::Ok, [](TfrmShadeSelecter* s) {
    // The genre shown last is kept for the run: start from the first.
    s->Gallery->cmbGenre->SetItemIndex(0);
    s->Gallery->cmbGenreChange();
    s->Gallery->ImageBrowser->SetSelectedIndex(1);
    s->actOK->Update();
  });
  AnswerModalOf<TfrmVardelLogoProperty>(TDialogExit::Ok, [](TfrmVardelLogoProperty* f) {
    EXPECT_EQ(f->Notebook1->PageIndex(), 0);
    f->edtStyleText->SetText("ロゴ"_sj);
    f->btnShadeSelectClick();
  });
  DODesignerList().InsertObject(&empty.Site, "TLOLogo");
  TDOList placed;
  empty.Site.GetObjects(placed, false);
  ASSERT_EQ(placed.Count(), 1);
  // Hides the fixture's logo of the same name; from here on the one just inserted is meant.
  auto* logo = dynamic_cast<TLOVardelLogo*>(placed.Items(0));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->aText()->Text()[0], "ロゴ"_sj);
  EXPECT_EQ(ExtractFileName(logo->aShade()->Picture().ImageID()), "LM002P.bmp");
}

// "ロゴ作成" of the face selection: the logo becomes the profile's mark picture.
TEST_F(LogoProperty, ALogoBecomesAProfilePictureThroughTheFaceSelection) {
  // Connects the face selection to the logo dialog; the selection calls a maker that has to be
  // installed beforehand.
  InstallLogoPictureMaker();
  TfrmSelectFace select(nullptr);
  // The logo button is expected in the picture mode, so face mode is turned off first.
  select.SetFaceMode(false);
  EXPECT_TRUE(select.btnLogo->Visible());
  AnswerModalOf<TfrmShadeSelecter>(TDialogExit::Ok, [](TfrmShadeSelecter* s) {
    s->Gallery->ImageBrowser->SetSelectedIndex(0);
    s->actOK->Update();
  });
  AnswerModalOf<TfrmVardelLogoProperty>(TDialogExit::Ok, [](TfrmVardelLogoProperty* f) {
    f->edtText->SetText("ABC");
    f->btnShadeSelectClick();
  });
  select.MakeLogo(180);
  // A new logo is 12 mm square: 85 pixels at 180 dpi.
  EXPECT_EQ(select.GetPicture().Width(), MulDiv(120, 180, 254));
  EXPECT_EQ(select.GetPicture().Height(), MulDiv(120, 180, 254));
  AnswerModalOf<TfrmVardelLogoProperty>(TDialogExit::Cancel);
  select.MakeLogo(360);
  // The cancelled call asked for 360 dpi, which would have made 170 pixels. The width is still
  // that of 180 dpi, so the earlier picture was kept.
  EXPECT_EQ(select.GetPicture().Width(), MulDiv(120, 180, 254));
}

class LogoPropertyPictures : public LogoProperty {};

// Saves a picture of each page for a person to compare; apart from that nothing is checked.
TEST_F(LogoPropertyPictures, EveryPage) {
  struct {
    int Outer, Inner;
    const char* Name;
  } pages[] = {{0, 0, "logo_style"},
               {1, 0, "logo_text"},
               {1, 1, "logo_figure"},
               {1, 2, "logo_size"},
               {2, 0, "logo_position"}};
  // A new dialog is opened for each page. The step may refer to p, because Edit does not return
  // before the dialog has closed.
  for (const auto& p : pages)
    Edit(logo, TDialogExit::Cancel, [&](TfrmVardelLogoProperty* f) {
      // The tabs and the notebooks are set separately, so that the picture shows the tab that
      // belongs to the page. Inner counts within outer page 1.
      f->Notebook1->SetPageIndex(p.Outer);
      f->TabbedPanel1->SetTabIndex(p.Outer);
      f->Notebook2->SetPageIndex(p.Inner);
      f->TabbedPanel2->SetTabIndex(p.Inner);
      SaveDialogPicture(f->Handle(), p.Name);
      f->Notebook1->SetPageIndex(0);
      f->Notebook2->SetPageIndex(0);
    });
}

class LogoStyleGallery : public BrowserTest {};

TEST_F(LogoStyleGallery, GenresSuitTheFaceAndAMissingIndexWarns) {
  // A "|H" or "|V" after a name limits the genre to landscape or portrait faces and is not part of
  // the name shown. Names and folders pair up by position: the landscape genre is A, the portrait
  // one B, and the one for both C.
  Put("Logo/Style.dat", "[Logo]\nDir=A,B,C\nName=横|H,縦|V,両方\n"_sj);
  struct {
    TRect Face;
    std::vector<AnsiString> Genres;
  } cases[] = {{TRect{0, 0, 200, 100}, {"横"_sj, "両方"_sj}},
               {TRect{0, 0, 100, 200}, {"縦"_sj, "両方"_sj}},
               {TRect{0, 0, 150, 150}, {"横"_sj, "縦"_sj, "両方"_sj}},
               {TRect{}, {"横"_sj, "縦"_sj, "両方"_sj}}};
  for (const auto& c : cases) {
    TfrmLogoStyleBrowser b(nullptr);
    TFaceInfo face;
    face.SetRect(c.Face);
    face.SetFacePurpose("Logo");
    b.Load(face);
    ASSERT_EQ(b.cmbGenre->Items()->Count(), int(c.Genres.size())) << c.Face.Right;
    for (std::size_t i = 0; i < c.Genres.size(); ++i) EXPECT_EQ(b.cmbGenre->Items()->Strings(int(i)), c.Genres[i]);
    // A dropped genre leaves the group too: the last one shown is still folder C.
    AnsiString dir;
    // For the landscape face two genres remain and index 1 must mean C. If only the combo box were
    // shortened, the group would still answer B.
    b.Group().GetDir(int(c.Genres.size()) - 1, dir);
    EXPECT_EQ(dir.substr(dir.size() - 1), "C");
    EXPECT_FALSE(b.pnlWarning->Visible());
    EXPECT_TRUE(b.cmbGenre->Enabled());
  }
  // Without the index file the browser must warn and lock the genre box instead of showing an
  // empty list as if all were well.
  std::filesystem::remove(data / "Logo/Style.dat");
  TfrmLogoStyleBrowser missing(nullptr);
  TFaceInfo face;
  face.SetFacePurpose("Logo");
  missing.Load(face);
  EXPECT_TRUE(missing.pnlWarning->Visible());
  EXPECT_FALSE(missing.cmbGenre->Enabled());
  EXPECT_FALSE(missing.HasSelection());
}

TEST_F(LogoStyleGallery, TheShippedStylesShowInTheirFacesShape) {
  UseShippedContent();
  TfrmLogoStyleBrowser b(nullptr);
  b.Show();
  TFaceInfo face;
  face.SetFacePurpose("Logo");
  b.Load(face);
  ASSERT_GE(b.cmbGenre->Items()->Count(), 5);
  int styles = 0;
  for (int g = 0; g < b.cmbGenre->Items()->Count(); ++g) {
    b.cmbGenre->SetItemIndex(g);
    b.SelectGenre(g);
    EXPECT_GE(b.Entries().GetCount(), 4) << g;
    // A shipped style has to be a label inside its file; an entry for the whole file would have
    // only a blank picture.
    for (int i = 0; i < b.Entries().GetCount(); ++i) EXPECT_FALSE(b.Entries().GetItem(i)->WholeFile);
    styles += b.Entries().GetCount();
    EXPECT_TRUE(WaitForThumbnails(b.ImageBrowser)) << g;
  }
  EXPECT_GE(styles, 20);
  b.SelectGenre(0);
  // A landscape face gives thumbnails as wide as a square one and less high.
  b.rbSize100->SetChecked(true);
  // Called after each change of size or face, because the image list's measurements are compared
  // immediately afterwards.
  b.UpdateThumbnailSize();
  const int squareW = b.ImageBrowser->ImageList1->Width(), squareH = b.ImageBrowser->ImageList1->Height();
  face.SetRect(TRect{0, 0, 910, 550});
  b.Load(face);
  b.UpdateThumbnailSize();
  EXPECT_EQ(b.ImageBrowser->ImageList1->Width(), squareW);
  // At 100 pixels wide a face of 910 by 550 is about 60 high, 40 less than the square one; the
  // tolerance of 1 is for rounding.
  EXPECT_NEAR(squareH - b.ImageBrowser->ImageList1->Height(), 40, 1);
  b.rbSize50->SetChecked(true);
}

// Sheets of every shade and logo figure and every logo style, for a person to look at.
TEST_F(LogoStyleGallery, ContactSheetOfFiguresAndStyles) {
  UseShippedContent();
  std::vector<QImage> cells;
  auto add = [&](TPicture& picture) {
    // An empty picture has no graphic to draw, so it gets no cell.
    if (!picture.Graphic()) return;
    const vn::Dib pixels = vn::layout::GraphicPixels(*picture.Graphic());
    cells.push_back(vn::DibToImage(pixels).scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  };
  // The shade list and the logo figures have the same index format, so one class reads both.
  for (const char* index : {"Data\\Shade\\Shade.dat", "Data\\Logo\\LogoPic.dat"}) {
    TShadeList list(LocateContent(index));
    for (int g = 0; g < list.Count(); ++g) {
      // The index gives folders in content form. The real path comes from a file found there, and
      // the picture's name is then added to it.
      const AnsiString folder = ExtractFilePath(LocateContentFolderFile(list.Items(g).Folder()));
      for (int i = 0; i < list.Items(g).Count(); ++i) {
        TPictureEx picture;
        // Loading must succeed, so the test also finds index entries whose picture does not exist
        // or cannot be read.
        ASSERT_TRUE(LoadPictureFile(nullptr, &picture, folder + list.Items(g).Items(i).BlurName));
        add(picture);
      }
    }
  }
  TTemplateGroup group("Data\\Logo\\Style.dat");
  group.SetSection("Logo");
  TStringList names;
  group.GetNames(names);
  int styles = 0;
  for (int g = 0; g < names.Count(); ++g) {
    AnsiString dir;
    group.GetDir(g, dir);
    TTemplateList list;
    list.LoadFolder(dir, nullptr);
    for (int i = 0; i < list.GetCount(); ++i) {
      TPictureEx picture;
      // The preview stored in the style's file is used, so a style saved without one fails here.
      ASSERT_TRUE(TLabelData::ReadPreviewFromFile(picture, list.GetItem(i)->FileName, 0, 0));
      add(picture);
      ++styles;
    }
  }
  EXPECT_GE(styles, 20);
  const int cell = 130, columns = 10;
  // Adding columns - 1 before dividing rounds the rows up, so 61 cells need 7 rows. The sheet is
  // 10 * 130 = 1300 pixels wide.
  QImage sheet(columns * cell, int((cells.size() + columns - 1) / columns) * cell, QImage::Format_RGB32);
  sheet.fill(QColor(0xDD, 0xDD, 0xDD));
  QPainter p(&sheet);
  // The remainder gives the column and the quotient the row. Pictures are at most 120 pixels in a
  // cell of 130, so centring leaves at least 5 pixels on each side.
  for (std::size_t i = 0; i < cells.size(); ++i)
    p.drawImage(int(i % columns) * cell + (cell - cells[i].width()) / 2,
                int(i / columns) * cell + (cell - cells[i].height()) / 2, cells[i]);
  // Ends the painting before the image is saved, so that nothing is still drawing on it.
  p.end();
  const std::filesystem::path dir = std::filesystem::path(VN_TEST_OUTPUT_DIR) / "content";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(sheet.save(QString::fromStdString((dir / "figures_and_logo_styles.png").string())));
}

}  // namespace
