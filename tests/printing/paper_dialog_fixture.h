#pragma once
// A small paper database for the paper dialogs: card papers of three makers
// (one of them with no maker record), a CD paper of another group, a user
// paper, and a back-side paper that names its front paper; the purposes
// "Vardel" (any shape) and "Round" (round labels only). Message boxes are
// recorded; pictures of the dialogs go to build/test-output/printing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "base/app_frame_fixture.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/screen.h"
#include "printing/print_fixture.h"
#include "support/paper_test_util.h"
#include "support/widget_test.h"

namespace papertest {

inline std::vector<AnsiString> Lines(const TStrings& s) {
  std::vector<AnsiString> v;
  for (int i = 0; i < s.Count(); ++i) v.push_back(s[i]);
  return v;
}

inline void StoreMaker(TPapersV2& db, const AnsiString& name, const AnsiString& maker,
                       const AnsiString& purpose = "") {
  TExPaperInfo ex;
  ex.SetPaperName(name);
  ex.SetCompany(maker);
  ex.SetPurpose(purpose);
  db.StoreExtraPaperInfo("ExtraInfos", &ex);
}

// A2 grid of w x h faces: countX x countY, at (100, 100) with gaps 20.
inline void StorePaper(TPapers& db, const AnsiString& name, const AnsiString& group, bool system, int countX = 2,
                       int countY = 5) {
  auto p = Grid(name);
  p->SetWidth(2100);
  p->SetHeight(2970);
  p->SetLeftOffset(100);
  p->SetTopOffset(100);
  p->SetRightMargin(20);
  p->SetBottomMargin(20);
  p->SetFaceWidth(900);
  p->SetFaceHeight(500);
  p->SetFaceCountX(countX);
  p->SetFaceCountY(countY);
  p->SetGroupName(group);
  p->SetReadOnly(system);
  db.StorePaper(p.get());
}

}  // namespace papertest

class PaperDialogTest : public AppFrameTest {
 protected:
  void SetUp() override {
    AppFrameTest::SetUp();
    vn::test::InitPrintTests();
    papertest::Register();
    path = (root / "papers.ppr").string();
    papers = std::make_unique<TPapersV2>(path, false);
    papers->AddStandardExtraInfos();
    using papertest::StoreMaker;
    using papertest::StorePaper;
    const AnsiString card = "名刺"_sj;
    StorePaper(*papers, "A-101", card, true);
    StoreMaker(*papers, "A-101", "エーワン"_sj, "名刺"_sj);
    StorePaper(*papers, "H-201", card, true, 2, 4);
    StoreMaker(*papers, "H-201", "ヒサゴ"_sj);
    StorePaper(*papers, "X-301", card, true, 1, 1);
    StorePaper(*papers, "CD-1", "CD", true);
    StoreMaker(*papers, "CD-1", "エーワン"_sj);
    StorePaper(*papers, "mine", card, false);
    StorePaper(*papers, "A-101B", card, true);
    TExVardelInfo back;
    back.SetPaperName("A-101B");
    back.SetFrontPaper("A-101");
    papers->StoreExtraPaperInfo("ExtraVardelInfo", &back);
    TExVardelInfo memo;
    memo.SetPaperName("A-101");
    memo.SetPaperMemo("マット紙"_sj);
    papers->StoreExtraPaperInfo("ExtraVardelInfo", &memo);
    papers->GetCompanyList().Add("ヒサゴ"_sj);
    TPurposeList purposes;
    auto* vardel = static_cast<TPurposeInfo*>(purposes.Add());
    vardel->SetID("Vardel");
    vardel->SetDisplayName("名刺"_sj);
    auto* round = static_cast<TPurposeInfo*>(purposes.Add());
    round->SetID("Round");
    round->SetDisplayName("丸"_sj);
    round->SetShapeMask({fsEllipse});
    papers->SetPurposeList(&purposes);
  }
  void TearDown() override {
    papers.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AppFrameTest::TearDown();
  }
  // The window as a picture under test-output/printing, @2x in the scaled run.
  static void Picture(TCustomForm* Form, const std::string& Name) {
    std::filesystem::create_directories(std::filesystem::path(VN_TEST_OUTPUT_DIR) / "printing");
    const QImage shot = vn::test::Grab(Form->Handle());
    vn::test::SavePicture(shot, "printing/" + Name + (shot.devicePixelRatio() > 1.5 ? "@2x" : ""));
  }
  template <class T>
  static T* Find(TComponent* Owner, const char* Name) {
    auto* c = dynamic_cast<T*>(Owner->FindComponent(Name));
    EXPECT_TRUE(c) << Name;
    return c;
  }
  // The shown modal dialog of class T (inside WhenModal).
  template <class T>
  static T* Dialog() {
    if (auto* d = dynamic_cast<T*>(Screen->ActiveForm())) return d;
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (auto* d = dynamic_cast<T*>(Screen->Forms(i)); d && d->Visible()) return d;
    ADD_FAILURE() << "no dialog shown";
    return nullptr;
  }
  // A speed button pressed as the mouse presses it.
  static void Press(TSpeedButton* Button) {
    Button->SetDown(true);
    Button->Click();
  }
  std::vector<AnsiString> Texts() const {
    std::vector<AnsiString> t;
    for (const TShownBox& b : shown) t.push_back(b.Text);
    return t;
  }
  std::string path;
  std::unique_ptr<TPapersV2> papers;
};
