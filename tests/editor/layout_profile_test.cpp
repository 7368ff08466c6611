// The layout window's profile command: the registration dialog answered
// by the test, and what the answer does to the document and its objects.
#include <QTest>

#include "bound_text_probe.h"
#include "editor/layout_window.h"
#include "editor/profile_form.h"
#include "editor_fixture.h"
#include "label/document.h"
#include "layout/profiles/profile_db.h"
#include "layout/profiles/profile_fields.h"
#include "base/interface_base.h"
#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/site/lo_interfaces.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/std_controls.h"

namespace vn::test {
namespace {

class LayoutProfileTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    main = &Start();
    main->Show();
    Settle();
    w = dynamic_cast<TfrmLayout*>(main->HostedView());
    ASSERT_NE(w, nullptr);
    doc = main->LabelData();
  }
  void TearDown() override {
    GlobalProfileDB().Clear();
    EditorTest::TearDown();
  }
  TfrmMain* main = nullptr;
  TfrmLayout* w = nullptr;
  TLabelData* doc = nullptr;
};

// The profile command over a database of p0 and p1, the document on p0 (or
// on a profile the database lacks), a bound name text linked to p1.
TEST_F(LayoutProfileTest, ProfileCommandTakesTheDialogsAnswerIntoTheDocument) {
  constexpr int kName = 1;
  enum Answer { Yes, No, Cancel };
  struct Case {
    Answer answer;
    bool documentInDB;
    const char* profile;  // the document's name afterwards
    const char* text;     // the bound text afterwards
    bool linkedToDocument;
  };
  const Case cases[] = {
      {Yes, true, "p1", "p1", true},   // chosen: bound, refilled
      {No, true, "p0", "old", false},  // kept
      {Cancel, true, "p0", "old", false},
      {No, false, "p1", "old", true},  // the shown profile replaces a lost one: bound only
  };
  EXPECT_EQ(profileDialogs, 1) << "the first start asks for a profile";
  ProfileDialogHook() = nullptr;
  TProfileDB2& db = GlobalProfileDB();
  TDrawObject* text = NewBoundText(kName + 1, "old");
  ASSERT_NE(text, nullptr);
  IPtr<IDOProfileLink> link;
  ASSERT_TRUE(QueryObjectInterface(text, link));
  w->DrawSite1->InsertComponent(text);
  IPtr<IDOPosition> pos;
  ASSERT_TRUE(QueryObjectInterface(text, pos));
  pos->SetLeft(100);
  pos->SetTop(100);
  pos->SetWidth(500);
  pos->SetHeight(100);
  w->DrawSite1->AddObject(text);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(&c - cases));
    db.Clear();
    GUID ids[2];
    for (int i = 0; i < 2; ++i) {
      TProfileInfo2 r;
      r.GetValues().Clear();
      for (int f = 0; f < kProfileFieldCount; ++f) r.GetValues().Add(AnsiString());
      r.SetValue(kName, "p" + std::to_string(i));
      r.SetGuid(CreateGUID());
      ids[i] = r.Guid();
      db.Write(i, r);
    }
    TProfileInfo2 document;
    db.ReadText(0, document);
    if (!c.documentInDB) document.SetGuid(CreateGUID());
    doc->SetProfileInfo(document);
    SetBoundBaseText(text, "old");
    link->SetProfileGuid(ids[1]);

    WhenModal([&] {
      TfrmProduct* form = nullptr;
      for (int i = Screen->FormCount() - 1; i >= 0 && !form; --i)
        if (auto* f = dynamic_cast<TfrmProduct*>(Screen->Forms(i)); f && f->Visible()) form = f;
      ASSERT_NE(form, nullptr);
      // Told the linked profile: it shows p1, not the document's p0.
      EXPECT_EQ(Utf8(form->FieldEdit(kName)->Text()), "p1");
      if (c.answer == Yes) form->btnSelect->Click();
      if (c.answer == No) form->btnClose->Click();
      if (c.answer == Cancel) form->Close();
    });
    TCustomAction* act = w->FindAction("actProduct");
    act->Update();
    ASSERT_TRUE(act->Enabled());
    act->Execute();

    EXPECT_EQ(Utf8(doc->Profile().GetValue(kName)), c.profile);
    EXPECT_EQ(Utf8(BoundBaseText(text)), c.text);
    GUID linked{};
    link->GetProfileGuid(linked);
    EXPECT_EQ(linked == doc->Profile().Guid(), c.linkedToDocument);
    EXPECT_EQ(w->cmbProfile->Items()->Count(), 2);
    EXPECT_EQ(w->cmbProfile->ItemIndex(), db.IndexOf(doc->Profile()));
  }
}

}  // namespace
}  // namespace vn::test
