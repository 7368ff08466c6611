/*
 * Checks the decorative-string dialog from the text filter up to the undo list. The fixture places
 * a string with font 2 on a site, and Edit opens the dialog on it with a prepared answer. The
 * controls are compared with the string first, then changed, and the string is read back after the
 * dialog has closed. The picture fonts are shared by the whole process, so they are released
 * around each test.
 */
#include "dialogs/shapes/deco_string_property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/controls/spin_edit.h"
#include "dialogs/dialog_test_support.h"
#include "dialogs/frame/position_panel.h"
#include "graphics/resource_images.h"
#include "layout/site/designers.h"
#include "layout/site/undo.h"
#include "layout/text/deco_string.h"
#include "layout/text/picture_fonts.h"
#include "support/shape_site.h"

using namespace vn::test;

namespace {

class DecoStringProperty : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Released before the string is built, so each test starts without glyphs loaded by an earlier
    // one.
    ReleaseImageFontPack();
    str = &site.Add(std::make_unique<TLODecoString>());
    str->SetText("Ab 12");
    str->SetFontNo(2);
    str->SetAlign(1);
    str->SetObjectRect(TRect{100, 100, 600, 200});
  }
  void TearDown() override {
    ReleaseImageFontPack();
    DialogTest::TearDown();
  }
  bool Edit(TDrawObject* Obj, TDialogExit How, std::function<void(TfrmDecoString*)> Step = {}) {
    AnswerModal(How, [Step](TCustomForm* f) {
      if (Step) Step(dynamic_cast<TfrmDecoString*>(f));
    });
    return DODesignerList().EditObject(Obj);
  }
  ShapeSite site{2000, 2000};
  TLODecoString* str = nullptr;
};

// The empty text passes this check although the dialog refuses it on OK, so the two rules must not
// be merged. The last case is a two-byte character, which has no picture.
TEST_F(DecoStringProperty, OnlyLettersWithPicturesPass) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"Ab 12", true}, {"Hi!?", true}, {"", true}, {"-", false}, {"a_b", false}, {"\x82\xa0", false}};
  for (const Case& c : cases) EXPECT_EQ(IsDecoStringText(c.text), c.ok) << c.text;
}

TEST_F(DecoStringProperty, TheDialogShowsTheStringAndOKWritesItBack) {
  EXPECT_TRUE(Edit(str, TDialogExit::Ok, [](TfrmDecoString* f) {
    ASSERT_NE(f, nullptr);
    // Every shipped font, in number order.
    std::vector<int32_t> shipped;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(vn::graphics::ModuleFolder()) /
                                                             "Data" / "Font"))
      shipped.push_back(std::atoi(e.path().filename().c_str()));
    // Folders arrive in no fixed order. Sorting the numbers instead of the names puts 10 after 9
    // and not after 1.
    std::sort(shipped.begin(), shipped.end());
    EXPECT_EQ(f->FontNumbers(), shipped);
    EXPECT_EQ(f->edtDecoString->Text(), "Ab 12");
    // The list position is one below the font number while the fonts are numbered from 1 without
    // gaps: font 2 is item 1, and item 3 chosen below is stored as font 4.
    EXPECT_EQ(f->cmbFont->ItemIndex(), 1);
    EXPECT_EQ(f->cmbAlign->ItemIndex(), 1);
    // The width is derived from the rectangle: 600 - 100 = 500.
    EXPECT_EQ(f->frmPosition->esWidth->Value(), 500);
    f->edtDecoString->SetText("Hello");
    f->cmbFont->SetItemIndex(3);
    f->cmbAlign->SetItemIndex(3);
  }));
  EXPECT_EQ(str->Text(), "Hello");
  EXPECT_EQ(str->FontNo(), 4);
  EXPECT_EQ(str->Align(), 3);
  EXPECT_EQ(str->ObjectRect(), (TRect{100, 100, 600, 200})) << "an existing string keeps its place";
  ASSERT_EQ(UndoList.Count(), 1);
  EXPECT_EQ(UndoList.Actions(0)->Name(), "設定変更"_sj);
}

TEST_F(DecoStringProperty, TheUndoRulesHoldAndAnUnknownFontStays) {
  // No shipped font is expected to have this number, so the combo box shows no selection (-1). OK
  // must then leave 77 in place and not write a font from the list.
  str->SetFontNo(77);
  const AnsiString before = StreamBytes(str);
  for (TDialogExit how : {TDialogExit::Cancel, TDialogExit::Escape, TDialogExit::CloseBox}) {
    EXPECT_FALSE(Edit(str, how, [](TfrmDecoString* f) { f->edtDecoString->SetText("Zz"); }));
    EXPECT_EQ(StreamBytes(str), before) << ExitName(how);
  }
  EXPECT_TRUE(Edit(str, TDialogExit::Ok, [](TfrmDecoString* f) { EXPECT_EQ(f->cmbFont->ItemIndex(), -1); }));
  EXPECT_EQ(StreamBytes(str), before);
  EXPECT_EQ(UndoList.Count(), 0);
}

TEST_F(DecoStringProperty, ATextWithoutPicturesKeepsTheDialogOpen) {
  int tries = 0;
  // The OK clicks inside the step are refused and leave the modal result at mrNone; the dialog is
  // closed by the Cancel that follows, hence the false result.
  EXPECT_FALSE(Edit(str, TDialogExit::Cancel, [&](TfrmDecoString* f) {
    for (const char* bad : {"-", ""}) {
      f->edtDecoString->SetText(bad);
      f->btnOk->Click();
      EXPECT_EQ(f->ModalResult(), mrNone) << bad;
      ++tries;
    }
  }));
  // Shows that the step really ran for both texts; otherwise its inner checks could be skipped
  // unnoticed.
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(Messages.size(), 2u);
  EXPECT_EQ(str->Text(), "Ab 12");
}

TEST_F(DecoStringProperty, ANewStringTakesTheFirstFontAndFitsItsText) {
  // Never placed on the site, which is why the dialog opens with its caption for adding and the
  // first font selected.
  auto fresh = std::make_unique<TLODecoString>();
  AnswerModal(TDialogExit::Ok, [](TCustomForm* f) {
    auto* d = dynamic_cast<TfrmDecoString*>(f);
    EXPECT_EQ(d->Caption(), "飾り文字の追加"_sj);
    EXPECT_EQ(d->cmbFont->ItemIndex(), 0);
    d->edtDecoString->SetText("OK!");
  });
  EXPECT_TRUE(DODesignerList().EditObject(fresh.get()));
  EXPECT_EQ(fresh->Text(), "OK!");
  EXPECT_EQ(fresh->FontNo(), 1);
  EXPECT_GT(fresh->ObjectRect().Width(), 0);
  EXPECT_EQ(UndoList.Count(), 0) << "the creator records the new object";
}

class DecoStringPropertyPictures : public DecoStringProperty {};

TEST_F(DecoStringPropertyPictures, TextPage) {
  Edit(str, TDialogExit::Cancel, [](TfrmDecoString* f) {
    // Closes the drop-down list so that it does not cover the dialog in the picture.
    f->cmbFont->SetDroppedDown(false);
    SaveDialogPicture(f->Handle(), "deco_string");
  });
}

}  // namespace
