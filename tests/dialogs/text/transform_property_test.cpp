// The "変形" page and the pattern chooser.
#include "dialogs/text/transform_property.h"

#include "base/controls/image_pack_controls.h"
#include "dialogs/text/cdd_file.h"
#include "dialogs/text/text_dialog_test.h"

#include <QTest>
#include "dialogs/text/transform_chooser.h"

namespace {

using namespace vn::test;

class TransformPageTest : public TextDialogTest {
 protected:
  // The counter is hooked up before any test calls LoadFrom, so a notification sent during loading
  // is counted too.
  void SetUp() override {
    TextDialogTest::SetUp();
    page = std::make_unique<TfrmTransformProperty>(nullptr);
    page->OnTextChanged = [this] { ++changes; };
    text = SampleText();
  }
  // Reads preset i through the page's own list, which makes it comparable by GUID with what the
  // page puts into the text.
  std::unique_ptr<TCoonsDistortion> Preset(int i) {
    auto d = std::make_unique<TCoonsDistortion>();
    page->Presets()->LoadPattern(*d, i);
    return d;
  }
  std::unique_ptr<TfrmTransformProperty> page;
  std::unique_ptr<TLOTextVardelV3> text;
  int changes = 0;
};

TEST_F(TransformPageTest, LoadShowsEveryValueOfTheText) {
  text->SetAlign(2);
  text->SetLineSpacing(-10);
  text->SetVertical(true);
  text->SetNumToKnj(true);
  text->Font().SetSize(14);
  text->Font().SetStyle(TFontStyles{fsItalic, fsStrikeOut});
  page->LoadFrom(text.get());
  EXPECT_EQ(page->cmbCharSpace->ItemIndex(), kSpacingCustom);  // 5 is no item's value
  // The spin edit shows tenths: a stored 5 reads "0.5", and further down "-1.5" is stored as -15.
  EXPECT_EQ(page->spnCharSpace->Text(), "0.5");
  EXPECT_TRUE(page->spnCharSpace->Enabled());
  // A line spacing of -10 is the value of item 1, so the list alone describes it and the spin edit
  // stays disabled. Only the custom item enables it.
  EXPECT_EQ(page->cmbLineSpace->ItemIndex(), 1);  // "狭く"
  EXPECT_FALSE(page->spnLineSpace->Enabled());
  EXPECT_TRUE(page->btnRightAlign->Down());
  EXPECT_FALSE(page->btnLeftAlign->Down());
  EXPECT_TRUE(page->btnFeedAngle0->Down());
  EXPECT_TRUE(page->cbVertical->Checked());
  EXPECT_TRUE(page->cbNumToKnj->Checked());
  EXPECT_FALSE(page->cbHanToZen->Checked());
  EXPECT_EQ(page->cmbFontSize->Text(), "14");
  EXPECT_TRUE(page->btnItalic->Down() && page->btnStrikeOut->Down());
  EXPECT_FALSE(page->btnBold->Down() || page->btnUnderline->Down());
  EXPECT_EQ(page->cmbFontName->Text(), text->Font().Name());
  EXPECT_TRUE(page->rbTransformOff->Checked());
  EXPECT_FALSE(page->btnTransform->Visible());
  EXPECT_TRUE(page->IsValid());
  // Filling the controls must not count as a change by the user, or opening the page would already
  // report one.
  EXPECT_EQ(changes, 0);
}

TEST_F(TransformPageTest, EveryControlChangesTheText) {
  page->LoadFrom(text.get());
  // The steps run in order on one text and build on each other: underline expects the bold of the
  // step before, and the line spin needs the custom item chosen first. A new step has to fit the
  // state left by those above it.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<bool()> done;
    // Whether the step has to raise the change count. The out-of-range step sets it to false,
    // because the value stays at -15 and no notification is demanded.
    bool tells = true;
  } steps[] = {
      {"size", [&] { page->cmbFontSize->SetText("18"), page->FontSizeChanged(); },
       [&] { return text->Font().Size() == 18; }},
      {"size not a number", [&] { page->cmbFontSize->SetText("1x"), page->FontSizeChanged(); },
       [&] { return text->Font().Size() == 10; }},
      {"bold", [&] { Press(page->btnBold); }, [&] { return text->Font().Style().Contains(fsBold); }},
      {"underline", [&] { Press(page->btnUnderline); },
       [&] {
         // The style buttons add to the set; underline must not replace bold.
         return text->Font().Style() == TFontStyles{fsBold, fsUnderline};
       }},
      {"centre", [&] { Press(page->btnCentering); }, [&] { return text->Align() == 1; }},
      {"justify", [&] { Press(page->btnEquality); }, [&] { return text->Align() == 3; }},
      {"slant", [&] { Press(page->btnFeedAngle45); }, [&] { return text->FeedAngle() == 45; }},
      {"char spacing item", [&] { page->cmbCharSpace->SetItemIndex(4), page->SpacingChanged(false); },
       [&] { return text->CharSpacing() == 20 && !page->spnCharSpace->Enabled(); }},
      {"line spacing item", [&] { page->cmbLineSpace->SetItemIndex(0), page->SpacingChanged(true); },
       [&] { return text->LineSpacing() == -20; }},
      {"custom line spacing",
       [&] { page->cmbLineSpace->SetItemIndex(kSpacingCustom), page->SpacingChanged(true); },
       [&] { return page->spnLineSpace->Enabled(); }},
      {"line spin", [&] { page->spnLineSpace->SetText("-1.5"); }, [&] { return text->LineSpacing() == -15; }},
      {"line spin out of range", [&] { page->spnLineSpace->SetText("12"); },
       [&] { return text->LineSpacing() == -15; }, false},
      {"vertical", [&] { page->cbVertical->SetChecked(true); }, [&] { return text->Vertical(); }},
      {"han to zen", [&] { page->cbHanToZen->SetChecked(true); }, [&] { return text->HanToZen(); }},
      {"minus", [&] { page->cbMinusExc->SetChecked(true); }, [&] { return text->MinusExc(); }},
      {"num to kanji", [&] { page->cbNumToKnj->SetChecked(true); }, [&] { return text->NumToKnj(); }},
  };
  for (const Step& s : steps) {
    // Read anew for each step. The check below asks for more than this value, not exactly one
    // more, since one action may notify several times.
    const int before = changes;
    s.act();
    EXPECT_TRUE(s.done()) << s.what;
    if (s.tells) {
      EXPECT_GT(changes, before) << s.what << ": the preview is told";
    }
  }
  ASSERT_GT(page->cmbFontName->Items()->Count(), 1);
  // Picks an entry that differs from the current one, so that the selection is a real change: 1 if
  // entry 0 is current, otherwise 0. This is why at least two fonts are required.
  const int other = page->cmbFontName->ItemIndex() == 0 ? 1 : 0;
  page->cmbFontName->SetItemIndex(other);
  page->FontNameChanged();
  EXPECT_EQ(text->Font().Name(), page->cmbFontName->Items()->Strings(other));
}

TEST_F(TransformPageTest, PresetsFromTheDistortionFileApply) {
  text->SetCoonsDistortion(*Preset(7));
  text->SetDistortionRatio(60);
  page->LoadFrom(text.get());
  EXPECT_TRUE(page->rbTransformOn->Checked());
  EXPECT_EQ(page->ChosenIndex(), 7);
  EXPECT_TRUE(page->tbDistortionRatio->Visible());
  EXPECT_EQ(page->tbDistortionRatio->Position(), 60);
  // While a distortion is on, size, underline, strikeout and alignment are locked; switching it
  // off releases the size again further down.
  for (TControl* c : std::initializer_list<TControl*>{page->cmbFontSize, page->btnUnderline, page->btnStrikeOut,
                                                      page->btnLeftAlign, page->btnCentering, page->btnRightAlign,
                                                      page->btnEquality})
    EXPECT_FALSE(c->Enabled()) << c->Name();
  // Neither an index nor the -1 of a cancelled chooser, so a callback that never ran would show.
  int asked = -2;
  // Stands in for the modal chooser: it gets the current index as its start and returns the chosen
  // one.
  page->ChoosePattern = [&](int start) {
    asked = start;
    return 30;
  };
  page->PatternClicked();
  EXPECT_EQ(asked, 7);
  EXPECT_TRUE(text->CoonsDistortion().SameGUID(*Preset(30)));
  page->tbDistortionRatio->SetPosition(25);
  EXPECT_EQ(text->DistortionRatio(), 25);
  // A chooser left with Cancel changes nothing.
  page->ChoosePattern = [](int) { return -1; };
  page->PatternClicked();
  EXPECT_TRUE(text->CoonsDistortion().SameGUID(*Preset(30)));
  // Off resets the text to the identity, but the page remembers index 30 and can put it back when
  // switched on.
  page->rbTransformOff->SetChecked(true);
  EXPECT_TRUE(text->CoonsDistortion().IsIdentity());
  EXPECT_TRUE(page->cmbFontSize->Enabled());
  EXPECT_FALSE(page->btnTransform->Visible());
  // On again: the chosen preset comes back.
  page->rbTransformOn->SetChecked(true);
  EXPECT_TRUE(text->CoonsDistortion().SameGUID(*Preset(30)));
}

TEST_F(TransformPageTest, TransformOnWithoutAPatternIsNotValid) {
  page->LoadFrom(text.get());
  // On without a chosen pattern is an intermediate state: the button appears so that one can be
  // picked, the ratio stays hidden, and the text keeps its identity until then.
  page->rbTransformOn->SetChecked(true);
  EXPECT_FALSE(page->IsValid());
  EXPECT_TRUE(page->btnTransform->Visible());
  EXPECT_FALSE(page->tbDistortionRatio->Visible());
  EXPECT_TRUE(text->CoonsDistortion().IsIdentity());
  page->ChoosePattern = [](int) { return 2; };
  page->PatternClicked();
  EXPECT_TRUE(page->IsValid());
  EXPECT_TRUE(page->tbDistortionRatio->Visible());
}

TEST_F(TransformPageTest, AnUnknownDistortionIsKeptUntilTheUserChangesTheTransform) {
  TMemoryStream m;
  // Another head that no preset has, followed by zero points, as a text from elsewhere might
  // carry.
  uint8_t head[32] = {0xAB, 0xCD};
  head[16] = head[20] = head[24] = head[28] = 2;
  m.WriteBuffer(head, 32);
  std::vector<uint8_t> points(8 * 21, 0);
  m.WriteBuffer(points.data(), int(points.size()));
  m.SetPosition(0);
  text->CoonsDistortion().ReadData(m);
  const AnsiString before = StreamBytes(text.get());
  page->LoadFrom(text.get());
  EXPECT_TRUE(page->rbTransformOn->Checked());
  EXPECT_TRUE(page->KeepsUnknown());
  EXPECT_TRUE(page->IsValid());
  // Loading only reads: the unknown distortion must still be there byte for byte.
  EXPECT_EQ(StreamBytes(text.get()), before);
  // Off drops the unknown distortion for good. Unlike a preset it has no index to return to, so
  // switching on again leaves the page invalid until a pattern is chosen.
  page->rbTransformOff->SetChecked(true);
  EXPECT_TRUE(text->CoonsDistortion().IsIdentity());
  page->rbTransformOn->SetChecked(true);
  EXPECT_FALSE(page->IsValid());
}

TEST_F(TransformPageTest, WithoutTheDistortionFileThePageStillOpens) {
  // Declared outside the block because the page has to outlive the path override, which is in
  // force only while the constructor runs.
  std::unique_ptr<TfrmTransformProperty> bare;
  {
    TMacroOverride missing("CoonsDistortionData", "/nonexistent/valdernest.cdd");
    bare = std::make_unique<TfrmTransformProperty>(nullptr);
  }
  // Exactly one message for the missing file. The page of the fixture was built earlier with the
  // real path and adds none.
  EXPECT_EQ(Messages.size(), 1u);
  // Preset 3 comes from the fixture's page, which still has its patterns; the bare page cannot
  // look it up.
  text->SetCoonsDistortion(*Preset(3));
  const AnsiString before = StreamBytes(text.get());
  bare->LoadFrom(text.get());
  EXPECT_TRUE(bare->KeepsUnknown());  // kept, although no preset can be named
  EXPECT_EQ(StreamBytes(text.get()), before);
  bare->ChoosePattern = [](int) { return 5; };
  bare->PatternClicked();  // nothing to load: the distortion stays
  EXPECT_TRUE(text->CoonsDistortion().SameGUID(*Preset(3)));
}

class TransformChooserTest : public TextDialogTest {};

TEST_F(TransformChooserTest, StartIndexScrollsSelectsAndFrames) {
  TfrmTransform chooser(nullptr);
  ASSERT_EQ(chooser.Pictures()->GetCount(), 64);
  EXPECT_EQ(chooser.Pictures()->Image().Width(), 376);
  EXPECT_EQ(chooser.Pictures()->Image().Height(), 592);
  chooser.StartIndex = 30;
  chooser.PrepareShow();
  // Four patterns a row and six rows in view: pattern 30 is in row 30 / 4 = 7, and scrolling to
  // row 2 shows rows 2 to 7.
  EXPECT_EQ(chooser.sbRows->Position(), 2);  // row 7 is the bottom one shown
  EXPECT_EQ(chooser.Selection(), 30);
  EXPECT_TRUE(chooser.FrameVisible());
  // Panels are counted from the first visible one: two rows scrolled away are 8 patterns, so
  // pattern 30 sits in panel 22.
  const TPaintBox* cell = chooser.Panel(30 - 8);
  EXPECT_EQ(chooser.shpFocus->Left(), cell->Left() - 5);
  EXPECT_EQ(chooser.shpFocus->Top(), cell->Top() - 5);
  chooser.sbRows->SetPosition(10);  // the last rows can be reached
  // Rows 10 to 15 are in view now. The selected pattern in row 7 is not, so its frame has to hide.
  EXPECT_FALSE(chooser.FrameVisible());
  chooser.ClickPanel(23);
  // 10 rows of 4 plus panel 23 gives 63, the last of the 64 patterns.
  EXPECT_EQ(chooser.Selection(), 63);
  EXPECT_TRUE(chooser.FrameVisible());

  TfrmTransform fresh(nullptr);
  // -1 means no pattern chosen so far; the chooser then starts at the first one instead of having
  // no selection.
  fresh.StartIndex = -1;
  fresh.PrepareShow();
  EXPECT_EQ(fresh.Selection(), 0);
  EXPECT_EQ(fresh.sbRows->Position(), 0);
}

TEST_F(TransformChooserTest, OkReturnsTheSelectionAndDoubleClickIsOk) {
  TfrmTransform chooser(nullptr);
  chooser.StartIndex = 4;
  WhenModal([&] {
    // Start index 4 needs no scrolling, so panel 9 is pattern 9.
    chooser.ClickPanel(9);
    QTest::mouseClick(chooser.btnOK->Handle(), Qt::LeftButton);
  });
  EXPECT_EQ(chooser.ShowModal(), mrOk);
  EXPECT_EQ(chooser.ResultIndex(), 9);
  TfrmTransform other(nullptr);
  // The double click has to select panel 6 and close with OK by itself; no single click comes
  // before it.
  WhenModal([&] { other.Panel(6)->DblClick(); });
  EXPECT_EQ(other.ShowModal(), mrOk);
  EXPECT_EQ(other.ResultIndex(), 6);
}

class TransformPictures : public TextDialogTest {};

TEST_F(TransformPictures, PageAndChooserAsTheUserSeesThem) {
  auto text = SampleText();
  TfrmTransformProperty page(nullptr);
  TCoonsDistortion d;
  page.Presets()->LoadPattern(d, 9);
  text->SetCoonsDistortion(d);
  page.LoadFrom(text.get());
  page.Show();
  SaveDialogPicture(page.Handle(), "frmTransformProperty");
  TfrmTransform chooser(nullptr);
  // Set before Show, so that the picture has pattern 9 selected like the page above.
  chooser.StartIndex = 9;
  chooser.Show();
  SaveDialogPicture(chooser.Handle(), "frmTransform");
}

}  // namespace
