// The main window's template command on the real main window: the
// overwrite question, the orientation rule, the objects fitted to the
// label and filled from the document's profile.
#include "dialogs/content/template_command.h"

#include "dialogs/content/template_dialog.h"
#include "dialogs/dialog_test_support.h"
#include "dialogs/dialogs_init.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "editor/editor_fixture.h"
#include "editor/hosted_view.h"
#include "layout/objects/image_objects.h"
#include "layout/objects/rect_objects.h"
#include "layout/site/designers.h"
#include "layout/text/profile_text.h"
#include "paper/paper_info.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/std_controls.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/buttons.h"

namespace {

using namespace vn::test;

// The tests compare the whole text, line break included, so a change of wording in the command
// must be repeated here.
const AnsiString& Question() {
  return "このラベルのデータをすべて削除してからテンプレートを呼出します。\r\nよろしいですか？"_sj;
}
const AnsiString& TurnQuestion() {
  return "ラベルとテンプレートの方向が異なります。\r\n個別デザインの時はデータの位置関係が変わりますが、\r\nよろしいですか？"_sj;
}

// Template() writes a one-label document to disk, Run() picks it in the dialog, and Label() reads
// back what the command left in the document. Reset() goes before the command under test, as it
// clears both the label and the recorded messages.
class TemplateCommandTest : public EditorTest {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests use main and doc
  // without checking them.
  void SetUp() override {
    EditorTest::SetUp();
    InitializeDialogsModule();
    main = &Start();
    main->Show();
    Settle();
    doc = main->LabelData();
    ASSERT_NE(doc, nullptr);
    TFaceInfo face;
    doc->GetPaperInfo()->GetFaceInfo(doc->CurrentLabelNo(), face);
    // A face without a purpose asks for business-card templates.
    purpose = face.FacePurpose().empty() ? AnsiString("Vardel") : face.FacePurpose();
    // Kept so that Reset() can undo a turn of the paper made by an earlier run.
    landscape = doc->GetPaperInfo()->Landscape();
    doc->GetPaperInfo()->GetFaceBleedRect(doc->CurrentLabelNo(), target);
    // The orientation cases rest on this: swapping width and height must give a portrait template,
    // and a square of the shorter side must differ in shape from the label.
    ASSERT_GT(target.Width(), target.Height()) << "the default paper has landscape cards";
  }

  // A document of one label W x H of the current purpose, in a folder of
  // its own: a rectangle over the left half, a name bound to the profile
  // and a picture chosen from a gallery.
  std::string Template(const std::string& Name, int W, int H) {
    TMatrixPaperInfo paper;
    paper.SetPaperName("template");
    paper.SetWidth(2100);
    paper.SetHeight(2970);
    paper.SetFaceWidth(W);
    paper.SetFaceHeight(H);
    paper.SetFaceCountX(1);
    paper.SetFaceCountY(1);
    paper.SetFacePurpose(purpose);
    TLabelData t;
    t.SetPaperInfo(&paper);
    TOwnedDOList list;
    auto rect = std::make_unique<TLORect>();
    // Half the width but the full height, so the fitted result checks both axes separately.
    rect->SetObjectRect({0, 0, W / 2, H});
    list.Add(std::move(rect));
    auto name = std::make_unique<TLOTextVardelV3>();
    // The object's field number is one above the profile's index: the value set at index 3 appears
    // in field 4.
    name->SetFieldNo(kNameField + 1);
    // A base text unlike the profile's value, so a template that was placed but not filled is
    // noticed.
    name->SetBaseText("氏名"_sj);
    list.Add(std::move(name));
    auto image = std::make_unique<TLOImageV3>();
    // Both numbers are nonzero, so their reset to 0 by the command can be seen.
    image->SetSelectNo(5);
    image->SetFrameNo(3);
    list.Add(std::move(image));
    t.WriteLabelObjects(0, list.List());
    t.MakePreview(0);
    // With a folder for each name, the entry at index 0 of the files page can only be this
    // template.
    const std::filesystem::path folder = root / "templates" / Name;
    std::filesystem::create_directories(folder);
    t.SaveToFile(vn::Utf8ToSjis((folder / "t.kd6").string()));
    return folder.string();
  }

  // The command, with the template of Folder chosen on the saved-files page.
  void Run(const std::string& Folder, TDialogExit How = TDialogExit::Ok) {
    bool dialogShown = false;
    // The handler is set before Execute(), because the dialog is modal and is worked from inside
    // that call.
    AnswerModal(How, [&](TCustomForm* Form) {
      dialogShown = true;
      auto* d = dynamic_cast<TfrmTemplate2*>(Form);
      // An ASSERT in the lambda leaves only the lambda; the dialog is still up and the code after
      // Execute() still runs.
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->HelpContext(), kTemplateHelpContext);
      d->SelectPage(1);
      d->frmLabelDataBrowser->edtPath->SetText(vn::Utf8ToSjis(Folder));
      d->frmLabelDataBrowser->Rescan();
      d->frmLabelDataBrowser->frmBrowser->SetSelectedIndex(0);
      // Enabled() shows the state of the last update, so the action is updated after the selection
      // and before the check.
      d->actOK->Update();
      EXPECT_TRUE(d->actOK->Enabled()) << "the template is listed";
      // Else OK would never close it.
      if (!d->actOK->Enabled()) d->SetModalResult(mrCancel);
    });
    TAction* a = main->FindAction("actTemplate");
    ASSERT_NE(a, nullptr);
    a->Update();
    ASSERT_TRUE(a->Enabled());
    a->Execute();
    EXPECT_TRUE(dialogShown);
  }

  // The label as the document holds it.
  struct TLabelState {
    int Rects = 0, Texts = 0, Images = 0;
    TRect Rect{};
    AnsiString Text;
    // -1 means that no picture was found, which differs from a picture whose numbers were reset to
    // 0.
    int SelectNo = -1, FrameNo = -1;
  };
  // The commit comes before the read, because the label is read from the document and not from the
  // editor. With several objects of one type the counts grow, but the values are those of the last
  // one.
  TLabelState Label() {
    main->CommitLayout();
    TOwnedDOList list;
    doc->ReadLabelObjects(doc->CurrentLabelNo(), list.List());
    TLabelState s;
    for (TDrawObject* o : list.List()) {
      if (auto* r = dynamic_cast<TLORect*>(o)) ++s.Rects, s.Rect = r->ObjectRect();
      if (auto* t = dynamic_cast<TLOTextVardelV3*>(o)) ++s.Texts, s.Text = t->BaseText();
      if (auto* i = dynamic_cast<TLOImageV3*>(o)) ++s.Images, s.SelectNo = i->SelectNo(), s.FrameNo = i->FrameNo();
    }
    return s;
  }
  void PutObject() {
    TOwnedDOList list;
    auto rect = std::make_unique<TLORect>();
    rect->SetObjectRect({10, 10, 20, 20});
    list.Add(std::move(rect));
    doc->WriteLabelObjects(doc->CurrentLabelNo(), list.List());
    // The object was written past the editor; without the reload the editor would still hold the
    // old label when Label() commits it.
    main->ReloadLayout();
  }
  void Reset(bool Separately) {
    doc->GetPaperInfo()->SetLandscape(landscape);
    doc->SetSeparatelyDesign(Separately);
    doc->DeleteLabelData(doc->CurrentLabelNo());
    // Cleared after the paper and label were changed, so that a later Modified() tells of the
    // command and not of this preparation.
    doc->SetModified(false);
    main->ReloadLayout();
    shown.clear();
  }

  static constexpr int kNameField = 3;
  TfrmMain* main = nullptr;
  TLabelData* doc = nullptr;
  AnsiString purpose;
  bool landscape = false;
  // The label's bleed rectangle as it was in SetUp. It is not renewed when a run turns the paper.
  TRect target{};
};

// The template's rectangle is as wide as the target, half of a doubled label; fitted at one half
// it must end up half the target's width and its full height.
TEST_F(TemplateCommandTest, TheTemplateIsFittedToTheLabelAndFilledFromTheProfile) {
  doc->Profile().SetValue(kNameField, "山田太郎"_sj);
  Reset(true);
  // Twice the label's size: everything halves.
  const std::string folder = Template("big", target.Width() * 2, target.Height() * 2);
  Run(folder);
  EXPECT_TRUE(shown.empty()) << "an empty label asks nothing";
  const TLabelState s = Label();
  ASSERT_EQ(s.Rects, 1);
  // Within the rectangle's pen.
  EXPECT_NEAR(s.Rect.Width(), target.Width() / 2, target.Width() / 50);
  // The tolerance is a fiftieth: a height of 550 may be off by 11.
  EXPECT_NEAR(s.Rect.Height(), target.Height(), target.Height() / 50);
  EXPECT_EQ(s.Text, "山田太郎"_sj);
  EXPECT_EQ(s.SelectNo, 0) << "gallery numbers mean nothing on the new label";
  EXPECT_EQ(s.FrameNo, 0);
  EXPECT_TRUE(doc->Modified());
  EXPECT_EQ(doc->GetPaperInfo()->Landscape(), landscape);
}

TEST_F(TemplateCommandTest, ALabelWithObjectsIsReplacedOnlyAfterYes) {
  const std::string folder = Template("same", target.Width(), target.Height());
  Reset(true);
  PutObject();
  // No: the dialog never shows.
  answers = {mrNo};
  // Executed directly, since Run() expects the dialog to appear and would fail here.
  main->FindAction("actTemplate")->Execute();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, Question());
  EXPECT_EQ(Label().Rects, 1);
  EXPECT_EQ(Label().Texts, 0);

  // Yes, then Cancel in the dialog: nothing changes either.
  answers = {mrYes};
  // Yes alone must not clear the label; the old objects go only once the dialog ends with OK. Each
  // run on a filled label asks again, so an answer is supplied each time.
  Run(folder, TDialogExit::Cancel);
  EXPECT_EQ(Label().Texts, 0);
  EXPECT_EQ(Label().Rect, (TRect{10, 10, 20, 20}));

  answers = {mrYes};
  Run(folder);
  // The number of rectangles is 1 before and after, so it is the text that tells the template from
  // the old content.
  EXPECT_EQ(Label().Texts, 1);
  EXPECT_EQ(Label().Rects, 1) << "the label's own rectangle went";
}

// With one design for all labels the paper turns without a question. With a design per label the
// paper stays, and the user decides whether the template is fitted to the unturned label.
TEST_F(TemplateCommandTest, AnotherOrientationTurnsAOneDesignPaperAndIsAskedForPerLabel) {
  struct Case {
    const char* Name;
    bool Separately;
    bool Portrait;        // else square
    TModalResult Answer;  // to the orientation question, mrNone: none asked
    bool Turned, Applied;
  } cases[] = {
      {"portrait, one design", false, true, mrNone, true, true},
      {"square, one design", false, false, mrNone, true, true},
      {"portrait, one per label, yes", true, true, mrYes, false, true},
      {"square, one per label, no", true, false, mrNo, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The shorter side makes a square that fits within the label; like a portrait template, it
    // counts as another orientation than the landscape label.
    const int side = std::min(target.Width(), target.Height());
    const std::string folder = c.Portrait ? Template("portrait", target.Height(), target.Width())
                                          : Template("square", side, side);
    // Also turns the paper back after the previous case, as each case starts from the landscape
    // label.
    Reset(c.Separately);
    if (c.Answer != mrNone) answers = {c.Answer};
    Run(folder);
    ASSERT_EQ(shown.size(), c.Answer != mrNone ? 1u : 0u);
    if (c.Answer != mrNone) {
      EXPECT_EQ(shown[0].Text, TurnQuestion());
    }
    EXPECT_EQ(doc->GetPaperInfo()->Landscape(), c.Turned ? !landscape : landscape);
    const TLabelState s = Label();
    EXPECT_EQ(s.Texts, c.Applied ? 1 : 0);
    EXPECT_EQ(doc->Modified(), c.Applied);
    // After No the label stays empty, so there is no rectangle to measure.
    if (!c.Applied) continue;
    // Read anew because a turn swaps the label's sides, while target still holds those from
    // before.
    TRect now;
    doc->GetPaperInfo()->GetFaceBleedRect(doc->CurrentLabelNo(), now);
    EXPECT_EQ(now.Width() > now.Height(), !c.Turned);
    // The rectangle spans the label's height, fitted to the label as it is now.
    EXPECT_NEAR(s.Rect.Height(), now.Height(), now.Height() / 50);
  }
}

}  // namespace
