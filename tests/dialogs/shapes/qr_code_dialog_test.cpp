// "QRコードの設定" through the designer list, on a profile of the test's own.
#include "dialogs/shapes/qr_code_dialog.h"

#include "base/controls/spin_edit.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/dialog_test_support.h"
#include "dialogs/frame/position_panel.h"
#include "layout/insertion_creator.h"
#include "layout/object_creator.h"
#include "layout/profiles/profile_info.h"
#include "layout/site/undo.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/std_controls.h"
#include "support/shape_site.h"

namespace vn::test {
namespace {

using Q = TfrmQRCodeProperty;

// Opens the dialog on a QR object with a typed name and telephone while the document's profile is
// replaced by one filled here. The profile's values differ from the typed ones, so a check can
// tell where a shown text came from.
class QRCodeDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    profile.InitFields();
    profile.SetValue(1, "山田 太郎"_sj);
    profile.SetValue(2, "ヤマダ タロウ"_sj);
    profile.SetValue(8, "03-1234-5678");
    profile.SetValue(13, "example.jp");
    profile.SetValue(22, "m.example.jp");
    // The profile getter is shared program state. The replacement captures this, so TearDown has
    // to put the old getter back before the fixture is destroyed; otherwise a later dialog would
    // call into a dead object.
    saved = CurrentDocumentProfile();
    CurrentDocumentProfile() = [this] { return &profile; };
    qr = &site.Add(std::make_unique<TLOProfileQR>());
    qr->SetObjectRect(TRect{100, 100, 400, 400});
    qr->SetQRName("山田"_sj);
    qr->SetQRTel1("090-0000-0000");
  }
  void TearDown() override {
    CurrentDocumentProfile() = saved;
    DialogTest::TearDown();
  }
  // AnswerModal has to come first, because EditObject does not return until the dialog is closed.
  // The answer is EditObject's own: true after OK, false after Cancel, Escape or the close box. A
  // failed ASSERT leaves just the lambda, not the calling test.
  bool Edit(TDialogExit How, std::function<void(Q*)> Step = {}) {
    AnswerModal(How, [Step](TCustomForm* f) {
      auto* d = dynamic_cast<Q*>(f);
      ASSERT_TRUE(d);
      if (Step) Step(d);
    });
    return DODesignerList().EditObject(qr);
  }
  // Looks through the top level of the field's menu, not through submenus, and gives nullptr if no
  // caption matches. The caption has to match exactly.
  static TMenuItem* MenuItem(Q* d, int Field, const AnsiString& Caption) {
    TMenuItem* root = d->FieldMenu(Field)->Items();
    for (int i = 0; i < root->Count(); ++i)
      if (root->Items(i)->Caption() == Caption) return root->Items(i);
    return nullptr;
  }

  TProfileInfo2 profile;
  std::function<const TProfileInfo2*()> saved;
  ShapeSite site{2000, 2000};
  TLOProfileQR* qr = nullptr;
};

TEST_F(QRCodeDialog, OpensOnTheKindAndCarrierAsTheObjectHasThem) {
  // The four flags are what the dialog shows on opening; the last two columns are what OK stores
  // without further input. In the second row a DoCoMo code holding a URL opens as Vodafone, and OK
  // keeps that carrier. The carrier group is visible just for the telephone kind.
  struct Case {
    TProfileQRType Type;
    TProfileQRKind Kind;
    bool Docomo, Vodafone, Tel, Url;
    TProfileQRType TypeAfter;
    TProfileQRKind KindAfter;
  } cases[] = {
      {prqtDoCoMo, prqkTel, true, false, true, false, prqtDoCoMo, prqkTel},
      {prqtDoCoMo, prqkURL, false, true, false, true, qrptVodafone, prqkURL},
      {qrptAU, prqkTel, false, true, true, false, qrptAU, prqkTel},
      // The free text is no item of the dialog: kept unless one is chosen.
      {qrptAU, prqkTEXT, false, true, false, false, qrptAU, prqkTEXT},
  };
  for (const Case& c : cases) {
    // The rows share one object, and OK may have changed it, so type and kind are both set again
    // before the next opening.
    qr->SetQRType(c.Type);
    qr->SetQRKind(c.Kind);
    EXPECT_TRUE(Edit(TDialogExit::Ok, [&](Q* d) {
      EXPECT_EQ(d->rbTypeDocomo->Checked(), c.Docomo);
      EXPECT_EQ(d->rbTypeVodafone->Checked(), c.Vodafone);
      EXPECT_EQ(d->rbFieldTel->Checked(), c.Tel);
      EXPECT_EQ(d->rbFieldUrl->Checked(), c.Url);
      EXPECT_EQ(d->gbType->Visible(), c.Tel);
    }));
    EXPECT_EQ(qr->QRType(), c.TypeAfter) << c.Type << "/" << c.Kind;
    EXPECT_EQ(qr->QRKind(), c.KindAfter) << c.Type << "/" << c.Kind;
  }
}

TEST_F(QRCodeDialog, URLAndBackRestoresTheCarrierAndTheLevelStaysUntilChosen) {
  qr->SetQRType(prqtDoCoMo);
  qr->SetErrorCorrectLevel('L');
  Edit(TDialogExit::Ok, [](Q* d) {
    EXPECT_EQ(d->cbLevelDocomo->ItemIndex(), 0);
    // Choosing the URL moves the copy to Vodafone, but the dialog remembers DoCoMo and gives it
    // back when the telephone kind returns.
    d->rbFieldUrl->SetChecked(true);
    EXPECT_EQ(d->Copy()->QRType(), qrptVodafone);
    EXPECT_EQ(d->nbField->PageIndex(), 1);
    EXPECT_TRUE(d->cbLevelVodafone->Visible());
    EXPECT_EQ(d->cbLevelVodafone->ItemIndex(), 0) << "L shows as M(15%) for SoftBank";
    d->rbFieldTel->SetChecked(true);
    EXPECT_EQ(d->Copy()->QRType(), prqtDoCoMo);
    EXPECT_TRUE(d->rbTypeDocomo->Checked());
    // The carrier changes here without a choice of level. The Vodafone list has no entry for L and
    // shows its first one, yet the stored L must not follow what is merely displayed.
    d->rbTypeVodafone->SetChecked(true);
  });
  EXPECT_EQ(qr->QRType(), qrptVodafone);
  EXPECT_EQ(qr->ErrorCorrectLevel(), 'L') << "not chosen, not changed";
  Edit(TDialogExit::Ok, [](Q* d) {
    d->cbLevelVodafone->SetItemIndex(1);
    // The handler is called by hand after the index is set, standing in for the user's choice.
    // Index 1 of the Vodafone list stores Q.
    d->LevelChange(d->cbLevelVodafone);
  });
  EXPECT_EQ(qr->ErrorCorrectLevel(), 'Q');
}

TEST_F(QRCodeDialog, FieldMenusChooseBetweenTypedTextAndTheProfile) {
  Edit(TDialogExit::Ok, [](Q* d) {
    TEdit* name = d->Edits[Q::fName];
    EXPECT_FALSE(name->ReadOnly()) << "typed";
    EXPECT_EQ(name->Text(), "山田"_sj);
    // A profile item locks the edit and fills it from the profile, here from field 1.
    d->FieldMenuClick(Q::fName, MenuItem(d, Q::fName, "氏名-基本情報"_sj));
    EXPECT_TRUE(name->ReadOnly());
    EXPECT_EQ(name->Text(), "山田 太郎"_sj);
    // The check marks are looked at after the popup handler has run, as they would be when the
    // user opens the menu.
    d->FieldMenuPopup(Q::fName);
    EXPECT_TRUE(MenuItem(d, Q::fName, "氏名-基本情報"_sj)->Checked());
    EXPECT_FALSE(MenuItem(d, Q::fName, "手入力"_sj)->Checked());
    // Typed again: the profile's text stays and may be edited.
    d->FieldMenuClick(Q::fName, MenuItem(d, Q::fName, "手入力"_sj));
    EXPECT_FALSE(name->ReadOnly());
    EXPECT_EQ(name->Text(), "山田 太郎"_sj);
    name->SetText("山田 花子"_sj);
    d->FieldMenuClick(Q::fTel1, MenuItem(d, Q::fTel1, "TEL-個人情報"_sj));
    EXPECT_EQ(d->Edits[Q::fTel1]->Text(), "03-1234-5678");
  });
  EXPECT_EQ(qr->QRName(), "山田 花子"_sj);
  // An ID of -1 marks a typed text; otherwise the ID is the number of the profile field, as 8 is
  // for the telephone below. The text is stored along with the ID in both cases.
  EXPECT_EQ(qr->QRNameID(), -1);
  EXPECT_EQ(qr->QRTel1ID(), 8);
  EXPECT_EQ(qr->QRTel1(), "03-1234-5678");
}

TEST_F(QRCodeDialog, UndoRulesAndThePositionPanelsAngleAndBlend) {
  qr->SetAngle(30);
  qr->SetBlendRatio(60);
  // The streamed bytes cover all that the object stores, so comparing them also catches changes in
  // properties that the test does not name.
  const AnsiString before = StreamBytes(qr);
  for (TDialogExit how : {TDialogExit::Cancel, TDialogExit::Escape, TDialogExit::CloseBox}) {
    EXPECT_FALSE(Edit(how, [](Q* d) { d->cbAutoDivide->SetChecked(true); })) << ExitName(how);
    EXPECT_EQ(StreamBytes(qr), before) << ExitName(how);
  }
  EXPECT_TRUE(Edit(TDialogExit::Ok, [](Q* d) {
    // The copy is turned to 0 for the preview while the position panel holds the real 30. On OK
    // the angle has to come from the panel, or an unrelated change would set the object upright.
    EXPECT_EQ(d->Copy()->Angle(), 0) << "the preview shows it upright";
    EXPECT_EQ(d->frmPosition->esRotate->Value(), 30);
  }));
  EXPECT_EQ(StreamBytes(qr), before) << "OK without a change";
  EXPECT_EQ(UndoList.Count(), 0);

  EXPECT_TRUE(Edit(TDialogExit::Ok, [](Q* d) { d->cbAutoMask->SetChecked(false); }));
  EXPECT_FALSE(qr->AutoMask());
  EXPECT_EQ(qr->Angle(), 30);
  EXPECT_EQ(qr->BlendRatio(), 60);
  ASSERT_EQ(UndoList.Count(), 1);
  UndoList.Undo();
  EXPECT_EQ(StreamBytes(qr), before);
}

TEST_F(QRCodeDialog, ATextNoVersionHoldsIsShownAndOKWaits) {
  Edit(TDialogExit::Cancel, [](Q* d) {
    EXPECT_TRUE(d->btnOK->Enabled());
    // The last choice of level is set before the text, then 3000 letters exceed what a QR code can
    // hold at it. The failure has to end in the error label and a disabled OK, not in an exception
    // out of SetText. A short text clears both again.
    d->cbLevelDocomo->SetItemIndex(3);
    d->LevelChange(d->cbLevelDocomo);
    EXPECT_NO_THROW(d->Edits[Q::fName]->SetText(AnsiString(3000, 'A')));
    EXPECT_FALSE(d->btnOK->Enabled());
    EXPECT_TRUE(d->lblQRError->Visible());
    d->Edits[Q::fName]->SetText("A");
    EXPECT_TRUE(d->btnOK->Enabled());
    EXPECT_FALSE(d->lblQRError->Visible());
  });
}

TEST_F(QRCodeDialog, ANewCodeTakesTheProfileAtOnce) {
  // Edit is not used here because the insertion opens the dialog itself; the answer is still
  // prepared before the call.
  AnswerModal(TDialogExit::Ok, [](TCustomForm* f) {
    auto* d = dynamic_cast<Q*>(f);
    EXPECT_EQ(d->Edits[Q::fName]->Text(), "山田 太郎"_sj);
    EXPECT_TRUE(d->Edits[Q::fName]->ReadOnly());
  });
  ASSERT_TRUE(InsertNewObject(&site.Site, new TLOProfileQR, true, false));
  ASSERT_EQ(UndoList.Count(), 1);
  EXPECT_EQ(UndoList.Actions(0)->Name(), "追加"_sj);
  TDOList objects;
  site.Site.GetObjects(objects, false);
  // The list starts with the topmost object, so item 0 is the new code and the fixture's own comes
  // after it. Both have the same type; the name ID of 1 is what tells them apart.
  auto* made = dynamic_cast<TLOProfileQR*>(objects.Items(0));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->QRNameID(), 1);
  EXPECT_EQ(made->QRName(), "山田 太郎"_sj);
  EXPECT_EQ(made->QRUrl(), "example.jp");
}

TEST_F(QRCodeDialog, ItsHelpPageShips) {
  Q d(nullptr);
  EXPECT_FALSE(HelpPageOf(d.HelpContext()).empty());
}

// A fixture name of its own makes the pictures a separate suite, which a test filter can select or
// leave out.
class QRCodePictures : public QRCodeDialog {};

TEST_F(QRCodePictures, BothPages) {
  Edit(TDialogExit::Cancel, [](Q* d) {
    SaveDialogPicture(d->Handle()->window(), "qr_code");
    // The notebook page and the tab are set separately so that the picture shows the tab that
    // belongs to the page.
    d->Notebook1->SetPageIndex(1);
    d->TabbedPanel1->SetTabIndex(1);
    SaveDialogPicture(d->Handle()->window(), "qr_code_position");
  });
}

}  // namespace
}  // namespace vn::test
