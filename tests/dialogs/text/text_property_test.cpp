// The text property dialog through the designer list, as the layout
// window's property command and double click reach it.
#include "dialogs/text/text_property.h"

#include "dialogs/fill/color_spec_panel.h"
#include "dialogs/frame/object_preview.h"
#include "dialogs/frame/position_panel.h"
#include "dialogs/text/cdd_file.h"
#include "dialogs/text/shadow_sample.h"
#include "dialogs/text/text_dialog_test.h"

#include <QTest>
#include "dialogs/text/text_pages.h"
#include "dialogs/text/transform_property.h"
#include "layout/profiles/profile_fields.h"
#include "layout/site/undo.h"

namespace {

using namespace vn::test;

// Runs the whole text dialog on a text placed in a layout. As in the program, the dialog works on
// a copy, and the text in the layout changes when OK is accepted.
class TextPropertyTest : public TextDialogTest {
 protected:
  void SetUp() override {
    TextDialogTest::SetUp();
    text = &site.Add(SampleText());
    // Cleared after the text is in place, so the counts in the tests start from 0.
    UndoList.Clear();
  }
  // The dialog's answer to an edit, from inside its modal loop.
  bool Edit(TDrawObject* Obj, TDialogExit How, std::function<void(TfrmTextProperty*)> Step = {}) {
    // The answer is prepared before EditObject, which blocks until the dialog closes. Step runs
    // inside the modal loop and How then ends it, so a Step that has tried OK in vain can correct
    // its input and still leave by the final OK.
    AnswerModal(How, [Step](TCustomForm* f) {
      auto* dialog = dynamic_cast<TfrmTextProperty*>(f);
      ASSERT_NE(dialog, nullptr);
      if (Step) Step(dialog);
    });
    return DODesignerList().EditObject(Obj);
  }
  // Reads preset i from the same file the dialog uses, so a chosen pattern can be compared by its
  // GUID.
  std::unique_ptr<TCoonsDistortion> Preset(int i) {
    TCDDFile file;
    file.Open(AppExpandMacros("$(CoonsDistortionData)"));
    auto d = std::make_unique<TCoonsDistortion>();
    file.LoadPattern(*d, i);
    return d;
  }
  ShapeSite site{2000, 2000};
  TLOTextVardelV3* text = nullptr;
};

TEST_F(TextPropertyTest, EveryPageShowsTheTextsValues) {
  text->SetAngle(30);
  text->SetBulge(0);
  EXPECT_FALSE(Edit(text, TDialogExit::Cancel, [&](TfrmTextProperty* d) {
    EXPECT_EQ(d->Caption(), "文字の編集・設定"_sj);
    ASSERT_NE(d->TextPage(), nullptr);
    EXPECT_EQ(d->TextPage()->Memo1->Lines()->Text(), text->Text().Text());
    EXPECT_TRUE(d->rbOutlineOn->Checked());
    EXPECT_EQ(d->spnOutlineWidth->Text(), "1.5");
    EXPECT_TRUE(d->rbShadowOn->Checked());
    EXPECT_TRUE(d->frmShadow->Button(3)->Down());  // (20, -12): right-top at 20
    EXPECT_EQ(d->frmShadow->Distance(), 20);
    EXPECT_EQ(d->frmShadowColor->CurrentColorSpec()->Color(), text->ShadowColor().Color());
    EXPECT_EQ(d->frmTextColor->CurrentColorSpec()->Color(), text->TextColor().Color());
    // The sample text's spacing of 5 is none of the list's fixed choices, so the box shows the
    // custom entry.
    EXPECT_EQ(d->frmTransform->cmbCharSpace->ItemIndex(), kSpacingCustom);
    EXPECT_EQ(d->frmPosition->esRotate->Text(), "30");
    // Positions are stored in tenths of a millimetre: 100 shows as 10.0.
    EXPECT_EQ(d->frmPosition->esLeft->Text(), "10.0");
    // The preview's copy is upright and opaque.
    EXPECT_EQ(d->WorkingCopy()->Angle(), 0);
    EXPECT_EQ(d->WorkingCopy()->BlendRatio(), 100);
    EXPECT_EQ(d->Preview->Object(), d->WorkingCopy());
    EXPECT_TRUE(d->Preview->Visible());
  }));
}

TEST_F(TextPropertyTest, LeavingWithoutOkChangesNothingAndOkWithoutAChangeRecordsNothing) {
  // This comes to 90 + 360 = 450. The dialog shows it reduced, as 90, but OK must not write the
  // reduced value back when the user has changed nothing.
  text->SetAngle(450 % 360 + 360);  // shown reduced, stored as it was
  text->SetBulge(40);
  const AnsiString before = StreamBytes(text);
  for (TDialogExit how : kLeaveWays) {
    // The changes touch three pages, so the comparison below would show a leak from the memo, the
    // outline or the shadow.
    EXPECT_FALSE(Edit(text, how, [](TfrmTextProperty* d) {
      d->TextPage()->Memo1->SetText("changed");
      d->rbOutlineOff->SetChecked(true);
      Press(d->frmShadow->Button(1));
    })) << ExitName(how);
    EXPECT_EQ(StreamBytes(text), before) << ExitName(how);
  }
  EXPECT_TRUE(Edit(text, TDialogExit::Ok));
  EXPECT_EQ(StreamBytes(text), before) << "OK without a change";
  EXPECT_EQ(UndoList.Count(), 0);
}

TEST_F(TextPropertyTest, AChangeOnEveryPageIsOneStepThatUndoesExactly) {
  // The arc has no control in this dialog. It is set so that the test can see it survive an OK
  // that changes almost everything else.
  text->SetBulge(40);
  const AnsiString before = StreamBytes(text);
  TColorSpec green;
  green.SetColor(clGreen);
  EXPECT_TRUE(Edit(text, TDialogExit::Ok, [&](TfrmTextProperty* d) {
    d->TextPage()->Memo1->SetText("Zwei\r\nZeilen");
    EXPECT_EQ(d->WorkingCopy()->Text().Count(), 2) << "the copy follows the memo";
    d->frmTextColor->SetColorSpec(&green);
    EXPECT_EQ(d->WorkingCopy()->TextColor().Color(), clGreen);
    d->frmTransform->cbVertical->SetChecked(true);
    d->frmTransform->cmbLineSpace->SetItemIndex(3);
    // The handler is called by hand after the index is set, as in the user's choice from the list.
    // Entry 3 is expected to store a line spacing of 10.
    d->frmTransform->SpacingChanged(true);
    d->spnOutlineWidth->SetText("3.2");
    EXPECT_EQ(d->WorkingCopy()->OutLineWidth(), 32);
    // Button 6 is left-bottom. With the bar at 10 the offsets become (-10, 10), and the shadow is
    // stored as 9, the free direction, not as 6.
    Press(d->frmShadow->Button(6));
    d->frmShadow->tbDistance->SetPosition(10);
    EXPECT_EQ(d->WorkingCopy()->ShadowOffsetX(), -10);
    d->frmPosition->cbDontPrint->SetChecked(true);
  }));
  // The text of a string list ends with a line break after its last line, hence the extra one
  // here.
  EXPECT_EQ(text->Text().Text(), "Zwei\r\nZeilen\r\n");
  EXPECT_EQ(text->TextColor().Color(), clGreen);
  EXPECT_TRUE(text->Vertical());
  EXPECT_EQ(text->LineSpacing(), 10);
  EXPECT_EQ(text->OutLineWidth(), 32);
  EXPECT_EQ(text->Shadow(), 9);
  EXPECT_EQ(text->ShadowOffsetX(), -10);
  EXPECT_EQ(text->ShadowOffsetY(), 10);
  EXPECT_TRUE(text->DontPrint());
  EXPECT_EQ(text->Bulge(), 40) << "the arc is the grip's";
  ASSERT_EQ(UndoList.Count(), 1);
  EXPECT_EQ(UndoList.Actions(0)->Name(), "設定変更"_sj);
  // One Undo has to take back the changes of all pages together, down to the same bytes.
  UndoList.Undo();
  EXPECT_EQ(StreamBytes(text), before);
}

TEST_F(TextPropertyTest, ShadowAndOutlineSwitchedOffStoreNone) {
  EXPECT_TRUE(Edit(text, TDialogExit::Ok, [](TfrmTextProperty* d) {
    d->rbShadowOff->SetChecked(true);
    EXPECT_FALSE(d->fpnlShadow->Visible());
    EXPECT_FALSE(d->frmShadowColor->Enabled());
    EXPECT_EQ(d->WorkingCopy()->Shadow(), 0);
    d->rbOutlineOff->SetChecked(true);
    EXPECT_FALSE(d->spnOutlineWidth->Visible());
    EXPECT_FALSE(d->frmOutlineColor->Enabled());
  }));
  EXPECT_EQ(text->Shadow(), 0);
  // The offsets go to 0 together with the shadow, so no distance remains in the stored text.
  EXPECT_EQ(text->ShadowOffsetX(), 0);
  EXPECT_EQ(text->ShadowOffsetY(), 0);
  EXPECT_FALSE(text->Outline());
}

TEST_F(TextPropertyTest, AnEmptyMemoKeepsTheDialogOpenOnTheTextPage) {
  EXPECT_TRUE(Edit(text, TDialogExit::Ok, [this](TfrmTextProperty* d) {
    // Starts from another page, so that the jump to the text page can be seen. The refused OK
    // leaves ModalResult at mrNone and gives one message.
    d->ShowPage(tpShadow);
    d->TextPage()->Memo1->SetText("");
    d->OkClicked();
    EXPECT_EQ(d->ModalResult(), mrNone);
    EXPECT_EQ(d->Notebook1->PageIndex(), tpText);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Msg, "文字が入力されていません"_sj);
    // A lone line break passes where an empty memo does not. The fixture's own OK then closes the
    // dialog, which is why Edit answers true in the end.
    d->TextPage()->Memo1->SetText("\r\n");  // line breaks are text
  }));
  EXPECT_GE(text->Text().Count(), 1) << "stored as the lines it had";
}

TEST_F(TextPropertyTest, DistortionPresetsFromTheFileApplyAndTheirLackIsReported) {
  EXPECT_TRUE(Edit(text, TDialogExit::Ok, [this](TfrmTextProperty* d) {
    // Distortion is switched on without a pattern chosen, so OK is refused and the page with the
    // missing choice comes up.
    d->frmTransform->rbTransformOn->SetChecked(true);
    d->OkClicked();
    EXPECT_EQ(d->ModalResult(), mrNone);
    EXPECT_EQ(d->Notebook1->PageIndex(), tpTransform);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Msg, "変形パターンが指定されていません"_sj);
    // The hook takes the place of the pattern picker, which would otherwise open a modal window of
    // its own; it answers with preset 12.
    d->frmTransform->ChoosePattern = [](int) { return 12; };
    d->frmTransform->PatternClicked();
    EXPECT_TRUE(d->WorkingCopy()->CoonsDistortion().SameGUID(*Preset(12)));
  }));
  EXPECT_TRUE(text->CoonsDistortion().SameGUID(*Preset(12)));
  EXPECT_FALSE(text->CoonsDistortion().IsIdentity());
}

TEST_F(TextPropertyTest, AnUnknownDistortionSurvivesOk) {
  // Builds a distortion whose GUID is not among the presets, with two points a side: 4 * 2 = 8
  // points of 21 bytes. One byte is set so that the points are not all zero.
  TMemoryStream m;
  uint8_t head[32] = {0x5A, 0xA5};
  head[16] = head[20] = head[24] = head[28] = 2;
  m.WriteBuffer(head, 32);
  std::vector<uint8_t> points(8 * 21, 0);
  points[10] = 0x3F;
  m.WriteBuffer(points.data(), int(points.size()));
  m.SetPosition(0);
  text->CoonsDistortion().ReadData(m);
  // The text's own output is kept as the reference, so the comparison is between two writes by the
  // same code and not with the bytes built above.
  TMemoryStream kept;
  text->CoonsDistortion().WriteData(kept);
  EXPECT_TRUE(Edit(text, TDialogExit::Ok, [](TfrmTextProperty* d) { d->rbOutlineOff->SetChecked(true); }));
  EXPECT_FALSE(text->Outline());
  TMemoryStream after;
  text->CoonsDistortion().WriteData(after);
  // The sizes are asserted first, because memcmp reads as many bytes as the reference has from
  // both buffers.
  ASSERT_EQ(after.Size(), kept.Size());
  EXPECT_EQ(std::memcmp(after.Memory(), kept.Memory(), size_t(kept.Size())), 0);
}

TEST_F(TextPropertyTest, APlainTextLosesItsFieldRemnants) {
  // Gives a plain text an added text, which belongs to field texts. OK on a plain text clears it
  // along with the field number and the base text.
  text->SetAddedText("Tel. ");
  EXPECT_TRUE(Edit(text, TDialogExit::Ok, [](TfrmTextProperty* d) { d->TextPage()->Memo1->SetText("plain"); }));
  EXPECT_EQ(text->FieldNo(), 0);
  EXPECT_EQ(text->AddedText(), "");
  EXPECT_EQ(text->BaseText(), "");
  EXPECT_EQ(text->Text().Text(), "plain\r\n");
}

TEST_F(TextPropertyTest, AFieldTextEditsItsFieldOnTheFieldPage) {
  TStringList names;
  GetPersonalFieldNames(names);
  const int first = ProfileFieldNumberOf(names, 0), second = ProfileFieldNumberOf(names, 1);
  // A FieldNo other than 0 makes the text a field text, and the dialog builds the field page
  // instead of the text page. The stored number is one above the profile's, so 0 can stand for no
  // field.
  text->SetFieldNo(first + 1);
  EXPECT_TRUE(Edit(text, TDialogExit::Ok, [&](TfrmTextProperty* d) {
    EXPECT_EQ(d->Caption(), "プロフィールの編集・設定"_sj);
    ASSERT_NE(d->FieldPage(), nullptr);
    EXPECT_EQ(d->TextPage(), nullptr);
    EXPECT_FALSE(d->FieldPage()->rgSelect->Visible()) << "never for an existing text";
    EXPECT_EQ(d->FieldPage()->rgFieldType->ItemIndex(), 1);
    EXPECT_EQ(d->FieldPage()->cmbFieldName->ItemIndex(), 0);
    EXPECT_EQ(d->HelpContext(), kFieldTextHelpContext);
    EXPECT_FALSE(d->Preview->Visible());
    EXPECT_EQ(d->ClientWidth(), 561);
    d->FieldPage()->cmbFieldName->SetItemIndex(1);
    // The new index takes effect through the handler, called here by hand. The result below is
    // again the profile's number plus one.
    d->FieldPage()->FieldNameChanged();
    d->FieldPage()->edtAddedText->SetText("Tel. ");
  }));
  EXPECT_EQ(text->FieldNo(), second + 1);
  EXPECT_EQ(text->AddedText(), "Tel. ");
}

TEST_F(TextPropertyTest, ANewTextOpensOnTheTextPageAndGetsNoStep) {
  // This text is not in a layout, which is the case of an object still being created. The dialog
  // shows another caption and leaves the undo list alone.
  TLOTextVardelV3 fresh;
  TStringList lines;
  lines.Add("x");
  fresh.SetText(lines);
  // Last time the dialog was left on the position page.
  EXPECT_FALSE(Edit(text, TDialogExit::Cancel, [](TfrmTextProperty* d) { d->ShowPage(tpPosition); }));
  // The page is remembered even though the dialog is cancelled. An existing text opens there
  // again, while a new one starts on the text page regardless.
  EXPECT_FALSE(Edit(text, TDialogExit::Cancel, [](TfrmTextProperty* d) {
    EXPECT_EQ(d->Notebook1->PageIndex(), tpPosition) << "the page of the last time";
  }));
  EXPECT_TRUE(Edit(&fresh, TDialogExit::Ok, [](TfrmTextProperty* d) {
    EXPECT_EQ(d->Caption(), "文字の追加"_sj);
    EXPECT_EQ(d->Notebook1->PageIndex(), tpText);
    d->TextPage()->Memo1->SetText("new");
  }));
  EXPECT_EQ(fresh.Text().Text(), "new\r\n");
  EXPECT_EQ(UndoList.Count(), 0) << "the creator records its own step";
}

class TextPropertyPictures : public TextPropertyTest {};

TEST_F(TextPropertyPictures, EveryPageAsTheUserSeesIt) {
  const char* names[] = {"text", "text_color", "transform", "shadow", "outline", "position"};
  // The names have to stay in the order of the dialog's pages, as the loop index serves for both.
  for (int page = 0; page < 6; ++page) {
    Edit(text, TDialogExit::Cancel, [&](TfrmTextProperty* d) {
      d->ShowPage(page);
      SaveDialogPicture(d->Handle(), std::string("frmTextProperty_") + names[page]);
    });
  }
  // Turns the same text into a field text, so the first page is pictured once more with the field
  // controls. No cleanup is needed, as the fixture builds a new text for the next test.
  text->SetFieldNo(3);
  Edit(text, TDialogExit::Cancel, [](TfrmTextProperty* d) {
    d->ShowPage(tpText);
    SaveDialogPicture(d->Handle(), "frmTextProperty_field");
  });
}

}  // namespace

namespace {

TEST_F(TextPropertyTest, EnterInTheMemoIsALineBreak) {
  EXPECT_TRUE(Edit(text, TDialogExit::Ok, [](TfrmTextProperty* d) {
    d->ShowPage(tpText);
    TMemo* memo = d->TextPage()->Memo1;
    // The keys are sent to the memo itself; focus and Settle come first so that the window has
    // finished reacting before they arrive.
    memo->SetFocus();
    vn::test::Settle();
    const int lines = memo->Lines()->Count();
    // Control and End put the caret behind the last character, so Return adds a line at the end
    // instead of splitting one.
    QTest::keyClick(memo->Handle(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo->Handle(), Qt::Key_Return);
    EXPECT_EQ(d->ModalResult(), mrNone) << "the memo takes the key";
    EXPECT_EQ(memo->Lines()->Count(), lines + 1);
  }));
  // The sample text has two lines; the added one, though empty, is stored as the third.
  EXPECT_EQ(text->Text().Count(), 3);
}

}  // namespace
