#pragma once
// The real main window with its layout window, the dialogs module installed.
// First: the draw-site commands name the undo list TActionList.
#include "editor/draw_site_operations.h"
#include "dialogs/dialog_test_support.h"
#include "dialogs/dialogs_init.h"
#include "editor/editor_fixture.h"
#include "editor/layout_window.h"
#include "layout/site/draw_site.h"

namespace vn::test {

class LayoutDialogTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    InitializeDialogsModule();
    main = &Start();
    main->Show();
    Settle();
    w = dynamic_cast<TfrmLayout*>(main->HostedView());
    ASSERT_NE(w, nullptr);
    site = w->DrawSite1;
    doc = main->LabelData();
  }
  TDrawObject* AddRect(TRect R) {
    auto* o = dynamic_cast<TDrawObject*>(DODesignerList().CreateComponent("TLORect"));
    site->InsertComponent(o);
    o->SetBounds(0, 0, 1, 1);
    IPtr<IDOPosition> p;
    EXPECT_TRUE(QueryObjectInterface(o, p));
    p->SetLeft(R.Left);
    p->SetTop(R.Top);
    p->SetWidth(R.Width());
    p->SetHeight(R.Height());
    site->AddObject(o);
    return o;
  }
  void Select(std::initializer_list<TDrawObject*> Objects) {
    site->SelectAll(false);
    for (TDrawObject* o : Objects) o->SetSelected(true);
  }
  // Runs a command of the layout window whose dialog Step answers.
  void Run(const char* Command, TDialogExit How, std::function<void(TCustomForm*)> Step = {}) {
    bool shown = false;
    AnswerModal(How, [&](TCustomForm* f) {
      shown = true;
      if (Step) Step(f);
    });
    auto* a = w->FindAction(Command);
    ASSERT_TRUE(a) << Command;
    a->Update();
    ASSERT_TRUE(a->Enabled()) << Command;
    a->Execute();
    EXPECT_TRUE(shown) << Command;
  }

  TfrmMain* main = nullptr;
  TfrmLayout* w = nullptr;
  TDrawSite* site = nullptr;
  TLabelData* doc = nullptr;
};

}  // namespace vn::test
