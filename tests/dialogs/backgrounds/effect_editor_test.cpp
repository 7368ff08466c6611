/*
 * Checks how named picture effects are read from an INI file, offered as thumbnails and written
 * into a picture's light, blur and monotone filters. Most tests write a three-section Effect.dat
 * into the fixture's data folder before building a browser or page, because the styles are there
 * as soon as the object is constructed. The page tests then drive controls and filters in both
 * directions on one shared TImageData. The last tests use the shipped styles instead, to see that
 * no two look alike and to save pictures of both modes.
 */
#include "dialogs/backgrounds/effect_editor.h"

#include <set>

#include "base/controls/form_panel.h"
#include "base/controls/panels.h"
#include "base/controls/spin_edit.h"
#include "base/picture_utils.h"
#include "dialogs/backgrounds/effect_styles.h"
#include "dialogs/content/content_fixture.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "graphics/image_data.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/streams.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/range_controls.h"

namespace {

// A 24-bit picture of two colour halves.
void PutTestPicture(TImageData& Data, int W = 64, int H = 48) {
  // The two halves have different colours and meet at W / 2, so the default 64 by 48 picture
  // changes colour at x = 32. With two colours in it, brightness, contrast, blur and tint can each
  // leave a visible trace.
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(W, H);
  b.Canvas().Brush().SetColor(TColor(0x3366CC));
  b.Canvas().FillRect(TRect{0, 0, W / 2, H});
  b.Canvas().Brush().SetColor(TColor(0xCCAA33));
  b.Canvas().FillRect(TRect{W / 2, 0, W, H});
  TPicture p;
  p.SetGraphic(&b);
  Data.SetPicture(&p);
}

class EffectStyles : public ContentTest {
 protected:
  void PutStyles() {
    // Each section leaves out some keys on purpose: A sets only brightness, B has a colour and a
    // focus, and C has no title. 16777215 is 0xFFFFFF, white.
    Put("Effect.dat",
        "[A]\nTitle=明るく\nBrightness=30\n[B]\nTitle=白黒\nColor=16777215\nFocus=-3\n[C]\nContrast=-20\n"_sj);
  }
};

// Keys a section does not name must come back as 0, clNone or an empty title, and the order of the
// sections in the file becomes the index the other tests select by.
TEST_F(EffectStyles, SectionsInFileOrderWithTheirDefaults) {
  PutStyles();
  const std::vector<TEffectStyle> s = ReadEffectStyles(TIniFile((data / "Effect.dat").string()));
  ASSERT_EQ(s.size(), 3u);
  struct Row {
    AnsiString title;
    int brightness, contrast, focus;
    TColor color;
  } rows[] = {{"明るく"_sj, 30, 0, 0, clNone}, {"白黒"_sj, 0, 0, -3, TColor(0xFFFFFF)}, {"", 0, -20, 0, clNone}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s[i].Title, rows[i].title);
    EXPECT_EQ(s[i].Brightness, rows[i].brightness);
    EXPECT_EQ(s[i].Contrast, rows[i].contrast);
    EXPECT_EQ(s[i].Focus, rows[i].focus);
    EXPECT_EQ(s[i].Color, rows[i].color);
  }
}

// No Effect.dat is written here, so the browser has nothing to list and shows its warning panel in
// place of the form panel.
TEST_F(EffectStyles, AMissingFileShowsTheWarningAndSelectsNothing) {
  TfrmEffectStyleBrowser browser(nullptr);
  EXPECT_TRUE(browser.Styles().empty());
  EXPECT_TRUE(browser.pnlWarning->Visible());
  EXPECT_FALSE(browser.FormPanel1->Visible());
  // Filled in beforehand so that a GetSelectedStyle that merely returned without touching its
  // argument would fail: with nothing selected it must reset the style, title included.
  TEffectStyle style;
  style.Title = "x";
  style.Focus = 4;
  browser.GetSelectedStyle(style);
  EXPECT_TRUE(style.SameEffect(TEffectStyle{}));
  EXPECT_EQ(style.Title, "");
}

TEST_F(EffectStyles, TheSourceSelectsItsStyleAndAnUnknownMixKeepsTheLastOne) {
  PutStyles();
  TfrmEffectStyleBrowser browser(nullptr);
  ASSERT_EQ(browser.Styles().size(), 3u);
  EXPECT_FALSE(browser.pnlWarning->Visible());
  TImageData source;
  // A 400 by 100 source is reduced to 200 by 50 below, which shows that the thumbnails keep the
  // proportions.
  PutTestPicture(source, 400, 100);
  // White and -3 are exactly the values of section B, so the browser has to find index 1 from the
  // filters alone.
  source.MonotoneFilter().SetRefColor(TColor(0xFFFFFF));
  source.BlurFilter().SetBlurCount(-3);
  browser.SetSourceImage(&source);
  EXPECT_EQ(browser.SelectedIndex(), 1);
  EXPECT_EQ(browser.ImageBrowser->ListView1->ItemCount(), 3);
  EXPECT_EQ(browser.ImageBrowser->ListView1->Items(0)->Caption(), "明るく"_sj);
  // Each thumbnail is the reduced picture with its own style.
  TPicture thumb;
  browser.ImagePack->GetImage(&thumb, 0);
  EXPECT_EQ(thumb.Width(), 200);
  EXPECT_EQ(thumb.Height(), 50);
  // White with a count of 7 matches none of the three sections; the selection must stay at 1 and
  // not be cleared.
  source.BlurFilter().SetBlurCount(7);
  browser.SetSourceImage(&source);
  EXPECT_EQ(browser.SelectedIndex(), 1);
  // The source itself keeps its filters.
  EXPECT_EQ(source.BlurFilter().BlurCount(), 7);
}

// The style file is written in SetUp because a page reads its styles while it is constructed. The
// picture is a member of the fixture, so it outlives the pages the tests make on their stack.
class EffectEditor : public EffectStyles {
 protected:
  void SetUp() override {
    EffectStyles::SetUp();
    PutStyles();
    PutTestPicture(data_);
  }
  TImageData data_;
};

TEST_F(EffectEditor, AStyleClickWritesItsFourValues) {
  TfrmBackEffectEditor page(nullptr);
  page.rgMode->SetItemIndex(0);
  // Section B says nothing about contrast. Starting from 55 shows that a click writes all four
  // values, with 0 for the ones the section leaves out.
  data_.LightFilter().SetContrast(55);
  page.SetImageData(&data_);
  EXPECT_TRUE(page.HasEffects());
  // Selecting the thumbnail only marks it; the style reaches the picture when the click action
  // runs.
  page.StyleBrowser->ImageBrowser->SetSelectedIndex(1);
  page.actStyleClick->Execute();
  EXPECT_EQ(data_.BlurFilter().BlurCount(), -3);
  EXPECT_EQ(data_.MonotoneFilter().RefColor(), TColor(0xFFFFFF));
  EXPECT_EQ(data_.LightFilter().Contrast(), 0);
  EXPECT_EQ(data_.LightFilter().Brightness(), 0);
  EXPECT_FALSE(IsPictureEmpty(&data_.GetFilteredPicture()));
}

// The page follows the filters without being told: the test changes data_ directly and reads the
// controls straight afterwards. The steps build on each other, and the last checks rely on the
// values left by the earlier ones.
TEST_F(EffectEditor, TheDetailControlsShowAndWriteTheFilters) {
  TfrmBackEffectEditor page(nullptr);
  page.rgMode->SetItemIndex(1);
  EXPECT_TRUE(page.pnlDetail->Visible());
  EXPECT_FALSE(page.fpnlStyles->Visible());
  page.SetImageData(&data_);
  EXPECT_EQ(page.ipSource->Picture().Width(), 64);
  // Counts set elsewhere show as their nearest item.
  const struct {
    int count;
    AnsiString item;
  } blur[] = {{11, "ソフト強"_sj},   {3, "ソフト中"_sj},    {1, "ソフト弱"_sj},   {0, "なし"_sj},
              {-1, "シャープ弱"_sj}, {-2, "シャープ中"_sj}, {-4, "シャープ強"_sj}};
  // The counts lie between the values the items write, for example 3 and 11 beside the 5 of item
  // 1. Positive counts soften, negative ones sharpen and 0 is none.
  for (const auto& row : blur) {
    data_.BlurFilter().SetBlurCount(row.count);
    EXPECT_EQ(page.rgBlur->Items()->Strings(page.rgBlur->ItemIndex()), row.item) << row.count;
    // Showing a count does not write the item's count back.
    EXPECT_EQ(data_.BlurFilter().BlurCount(), row.count);
  }
  // Choosing an item, unlike showing one, does write its count: item 1 stands for 5. That 5 is
  // checked again after the mode change at the end.
  page.rgBlur->SetItemIndex(1);
  EXPECT_EQ(data_.BlurFilter().BlurCount(), 5);

  // The spin edit and the track bar are two views of one value, so a change to either must reach
  // the other and the filter. Brightness is driven from the spin edit, contrast from the track
  // bar, and then brightness from the filter itself.
  page.seBrightness->SetValue(40);
  EXPECT_EQ(data_.LightFilter().Brightness(), 40);
  EXPECT_EQ(page.tbBrightness->Position(), 40);
  page.tbContrast->SetPosition(-25);
  EXPECT_EQ(page.seContrast->Value(), -25);
  EXPECT_EQ(data_.LightFilter().Contrast(), -25);
  data_.LightFilter().SetBrightness(-70);
  EXPECT_EQ(page.tbBrightness->Position(), -70);

  page.rbMTSepia->SetChecked(true);
  EXPECT_EQ(data_.MonotoneFilter().RefColor(), MonotoneSepia);
  EXPECT_FALSE(page.btnMTColor->Enabled());
  // The custom choice takes effect at once with the colour the page already holds, 0xC0C0C0 here,
  // before any colour has been picked. The colour button is enabled only now; with sepia it was
  // off.
  page.rbMTNoneColors->SetChecked(true);
  EXPECT_TRUE(page.btnMTColor->Enabled());
  EXPECT_EQ(data_.MonotoneFilter().RefColor(), TColor(0xC0C0C0));
  page.CustomColorChosen(TColor(0x123456));
  EXPECT_EQ(data_.MonotoneFilter().RefColor(), TColor(0x123456));
  EXPECT_EQ(page.CustomColor(), TColor(0x123456));
  // With "指定色" on, white stays "指定色" and becomes the custom colour.
  data_.MonotoneFilter().SetRefColor(MonotoneWhite);
  EXPECT_TRUE(page.rbMTNoneColors->Checked());
  EXPECT_EQ(page.CustomColor(), MonotoneWhite);
  // White is the exception: clNone and sepia do move the selection away from the custom choice.
  data_.MonotoneFilter().SetRefColor(clNone);
  EXPECT_TRUE(page.rbMTNone->Checked());
  data_.MonotoneFilter().SetRefColor(MonotoneSepia);
  EXPECT_TRUE(page.rbMTSepia->Checked());

  // Changing the mode only changes what is shown.
  page.rgMode->SetItemIndex(0);
  EXPECT_TRUE(page.fpnlStyles->Visible());
  EXPECT_EQ(data_.MonotoneFilter().RefColor(), MonotoneSepia);
  EXPECT_EQ(data_.BlurFilter().BlurCount(), 5);
  EXPECT_EQ(data_.LightFilter().Brightness(), -70);
}

// The mode is kept outside the page, so a page built after another was destroyed opens in the mode
// chosen last. The inner blocks end each page's life before the next one starts.
TEST_F(EffectEditor, TheModeLastsForTheRunAndNoPictureHasNoEffects) {
  {
    TfrmBackEffectEditor page(nullptr);
    page.rgMode->SetItemIndex(1);
  }
  {
    TfrmBackEffectEditor page(nullptr);
    EXPECT_EQ(page.rgMode->ItemIndex(), 1);
    EXPECT_FALSE(page.HasEffects());
    TImageData empty;
    page.SetImageData(&empty);
    EXPECT_FALSE(page.HasEffects());
    // The empty picture is declared after the page and so is destroyed first; the page has to let
    // go of it before the block ends.
    page.SetImageData(nullptr);
    page.rgMode->SetItemIndex(0);
  }
  TfrmBackEffectEditor page(nullptr);
  EXPECT_EQ(page.rgMode->ItemIndex(), 0);
}

// The styles shipped beside the program.
class ShippedEffectStyles : public vn::test::DialogTest {};

// One TImageData is used for all styles without a reset, so each style must overwrite whatever the
// previous one left. EffectStyleOf reads the filters back and has to give the same effect.
TEST_F(ShippedEffectStyles, EveryStyleChangesThePictureItsOwnWay) {
  TfrmEffectStyleBrowser browser(nullptr);
  EXPECT_FALSE(vn::test::HelpPageOf(browser.HelpContext()).empty());
  EXPECT_FALSE(vn::test::HelpPageOf(TfrmBackEffectEditor(nullptr).HelpContext()).empty());
  ASSERT_GE(browser.Styles().size(), 12u);
  TImageData data;
  PutTestPicture(data);
  std::set<std::string> looks;
  for (const TEffectStyle& s : browser.Styles()) {
    SCOPED_TRACE(s.Title);
    EXPECT_FALSE(s.Title.empty());
    TfrmEffectStyleBrowser::ApplyStyle(s, &data);
    EXPECT_TRUE(s.SameEffect(EffectStyleOf(&data)));
    TPictureEx& f = data.GetFilteredPicture();
    ASSERT_FALSE(IsPictureEmpty(&f));
    TMemoryStream m;
    f.Graphic()->SaveToStream(m);
    // The length is passed explicitly because bitmap bytes contain zeros, which would cut a plain
    // C string short. Two styles with the same result collapse into one set entry, and the final
    // count then falls short.
    looks.insert(std::string(static_cast<const char*>(m.Memory()), std::size_t(m.Size())));
  }
  EXPECT_EQ(looks.size(), browser.Styles().size());
}

class EffectEditorPictures : public ShippedEffectStyles {};

TEST_F(EffectEditorPictures, BothModes) {
  TImageData data;
  PutTestPicture(data, 120, 90);
  data.MonotoneFilter().SetRefColor(MonotoneSepia);
  for (int mode : {0, 1}) {
    TForm host(nullptr);
    host.SetCaption("画質調整"_sj);
    host.SetClientSize(TfrmBackEffectEditor::PageWidth, TfrmBackEffectEditor::PageHeight);
    auto* panel = new TFormPanel(&host);
    panel->SetParent(&host);
    panel->SetAlign(alClient);
    // The host owns the page and deletes it when it goes out of scope at the end of each round.
    auto* page = new TfrmBackEffectEditor(&host);
    panel->SetForm(page);
    // Set in both rounds, since a new page would otherwise open in the mode the previous one left.
    page->rgMode->SetItemIndex(mode);
    page->SetImageData(&data);
    host.Show();
    vn::test::SaveDialogPicture(host.Handle(), mode ? "effect_editor_detail" : "effect_editor_styles");
    host.Hide();
    page->SetImageData(nullptr);
  }
}

}  // namespace
