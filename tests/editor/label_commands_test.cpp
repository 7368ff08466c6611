// The main window's label commands: picture export, orientation, one design
// or one per label, the profile backup and the home page.
#include "editor/label_commands.h"

#include <filesystem>
#include <optional>

#include "editor/editor_fixture.h"
#include "editor/main_commands.h"
#include "graphics/picture_files.h"
#include "layout/objects/rect_objects.h"
#include "layout/profiles/profile_db.h"
#include "layout/site/designers.h"
#include "paper/paper_info.h"
#include "platform/gdi/graphic.h"
#include "platform/shell/shell.h"
#include "platform/vcl/dialogs.h"

using namespace vn::test;

namespace {

// Runs the main window's label commands through their actions and checks the document, the written
// files and the questions asked. A dialog hook plays the user: a test sets answerFile and
// answerFilter before it executes an action, and reads dialogs, lastFilter and lastExt afterwards.
// Message boxes are answered from answers and recorded in shown. PutRect and RectsOf write and
// read labels through the document itself, past any window.
class LabelCommandsTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // Installed before Start, so a common dialog raised while the program starts is answered as
    // well.
    previousHook = vn::vcl::SetDialogHook([this](TCommonDialog* dialog, AnsiString*) -> std::optional<bool> {
      dialogs.push_back(dialog->Name());
      auto* save = dynamic_cast<TSaveDialog*>(dialog);
      // Anything but a save dialog, and a save dialog without a prepared file name, is answered as
      // cancelled.
      if (!save || answerFile.empty()) return false;
      lastFilter = save->Filter();
      lastExt = save->DefaultExt();
      save->SetFilterIndex(answerFilter);
      // The handler is called by hand after the filter index is set, as if the user had picked the
      // type; the extension is then read again to see what the handler made of it.
      if (save->OnTypeChange()) save->OnTypeChange()(save);
      lastExt = save->DefaultExt();
      save->SetFileName(vn::Utf8ToSjis(answerFile));
      return true;
    });
    main = &Start();
    doc = main->LabelData();
    ASSERT_NE(doc, nullptr);
    // The tests below write to labels other than the first, so a paper with a single label will
    // not do.
    ASSERT_GT(doc->GetPaperInfo()->GetFaceCount(), 1);
  }
  void TearDown() override {
    // The hook holds this fixture's pointer, so it goes before the fixture does.
    vn::vcl::SetDialogHook(previousHook);
    EditorTest::TearDown();
  }

  // One rectangle on the label, written as the layout window commits it.
  void PutRect(int LabelNo, const TRect& R) {
    // The rectangle passes into the list, which stays alive until the document has written it.
    TOwnedDOList list;
    auto rect = std::make_unique<TLORect>();
    rect->SetObjectRect(R);
    list.Add(std::move(rect));
    doc->WriteLabelObjects(LabelNo, list.List());
  }
  // The rectangles are copied out before the list goes. Objects of other kinds are skipped, and a
  // label without rectangles gives an empty vector.
  std::vector<TRect> RectsOf(int LabelNo) {
    TOwnedDOList list;
    doc->ReadLabelObjects(LabelNo, list.List());
    std::vector<TRect> out;
    for (TDrawObject* o : list.List())
      if (auto* r = dynamic_cast<TLORect*>(o)) out.push_back(r->ObjectRect());
    return out;
  }

  vn::vcl::DialogHook previousHook;
  std::vector<AnsiString> dialogs;
  std::string answerFile;
  // Counted from 1, as the dialog's filter index is.
  int answerFilter = 1;
  AnsiString lastFilter, lastExt;
  TfrmMain* main = nullptr;
  TLabelData* doc = nullptr;
};

TEST_F(LabelCommandsTest, ThePictureExportWritesEachFormatAtItsScale) {
  PutRect(doc->CurrentLabelNo(), {100, 100, 500, 300});
  TRect bleed;
  doc->GetPaperInfo()->GetFaceBleedRect(doc->CurrentLabelNo(), bleed);
  struct Case {
    int Filter;
    const char* Ext;
    int Scale;
  };
  for (const Case& c : {Case{1, "bmp", 100}, Case{2, "bmp", 187}, Case{3, "bmp", 375}, Case{4, "jpg", 100},
                        Case{5, "jpg", 187}, Case{6, "jpg", 375}}) {
    SCOPED_TRACE(c.Filter);
    // File types 1 to 3 are bitmaps and 4 to 6 JPEG, each run going through the same three scales;
    // 375 % of 96 dpi is 360 dpi.
    EXPECT_EQ(ExportScale(c.Filter), c.Scale);
    answerFile = (root / ("label" + std::to_string(c.Filter) + "." + c.Ext)).string();
    answerFilter = c.Filter;
    main->FindAction("actExport")->Execute();
    EXPECT_EQ(vn::SjisToUtf8(lastExt), c.Ext) << "the default extension follows the file type";
    ASSERT_TRUE(std::filesystem::exists(answerFile));
    TPicture picture;
    ASSERT_TRUE(LoadPictureFile(nullptr, &picture, vn::Utf8ToSjis(answerFile)));
    ASSERT_NE(picture.Graphic(), nullptr);
    // The first two bytes show the real format, which the file's name alone would not.
    EXPECT_EQ(ReadBytes(answerFile).substr(0, 2), c.Filter >= 4 ? std::string("\xFF\xD8") : std::string("BM"));
    // 0.1 mm at 96 dpi, times the scale.
    const double px = 96.0 / 254.0 * c.Scale / 100.0;
    // A bleed 1000 units wide at scale 375 gives 1000 * 96 / 254 * 3.75, about 1417 pixels; the 2
    // allows for rounding.
    EXPECT_NEAR(picture.Width(), bleed.Width() * px, 2);
    EXPECT_NEAR(picture.Height(), bleed.Height() * px, 2);
  }
  EXPECT_EQ(Utf8(dialogs.back()), "SavePictureDialog1");
  EXPECT_NE(Utf8(lastFilter).find(Utf8("JPEGイメージ 360dpi|*.jpg"_sj)), std::string::npos);
  // Cancelled: nothing is written.
  answerFile.clear();
  // The folder's entries are counted because a cancelled export has no name to look for.
  const auto before = std::distance(std::filesystem::directory_iterator(root), {});
  main->FindAction("actExport")->Execute();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), before);
}

TEST_F(LabelCommandsTest, TheOrientationAsksWhenALabelHoldsObjects) {
  const bool was = doc->GetPaperInfo()->Landscape();
  SetPaperLandscape(*main, was);
  EXPECT_TRUE(shown.empty()) << "the same orientation asks nothing";
  // No objects: no question.
  doc->SetModified(false);
  // The action for the opposite orientation is taken, so this is a real change whichever way the
  // paper started.
  main->FindAction(was ? "actPaperLandscapeFalse" : "actPaperLandscapeTrue")->Execute();
  EXPECT_EQ(doc->GetPaperInfo()->Landscape(), !was);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(doc->Modified());
  EXPECT_TRUE(main->FindAction("actPaperLandscapeTrue")->Enabled());

  PutRect(1, {10, 10, 100, 100});
  answers = {mrNo};
  // The paper now lies the other way, so asking for the first orientation is a change again; with
  // an object on label 1 it needs a Yes.
  SetPaperLandscape(*main, was);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Utf8(shown[0].Text),
            Utf8("用紙の方向を変更すると\r\nデータの位置関係が変わります\r\nよろしいですか？"_sj));
  EXPECT_EQ(doc->GetPaperInfo()->Landscape(), !was);
  answers = {mrYes};
  SetPaperLandscape(*main, was);
  EXPECT_EQ(doc->GetPaperInfo()->Landscape(), was);
}

TEST_F(LabelCommandsTest, OneDesignKeepsTheCurrentLabelAndOnePerLabelCopiesIt) {
  main->ShowSheet();
  ASSERT_FALSE(main->HostedView()->IsLayoutView());
  doc->SetSeparatelyDesign(true);
  // Labels 2 and 4 get different rectangles, so the one that survives shows which label was taken.
  doc->SetCurrentLabelNo(2);
  PutRect(2, {10, 10, 100, 100});
  PutRect(4, {50, 50, 90, 90});
  answers = {mrNo};
  main->FindAction("actPaperSeparatelyDesignFalse")->Execute();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Utf8(shown[0].Text),
            Utf8("現在選択中のラベルで用紙の全てのラベルを同一デザインにします\r\nよろしいですか？"_sj));
  EXPECT_TRUE(doc->SeparatelyDesign());

  answers = {mrYes};
  main->FindAction("actPaperSeparatelyDesignFalse")->Execute();
  EXPECT_FALSE(doc->SeparatelyDesign());
  // The design of label 2 has moved to position 0, which is now the current label.
  EXPECT_EQ(doc->CurrentLabelNo(), 0);
  EXPECT_EQ(RectsOf(0), (std::vector<TRect>{{10, 10, 100, 100}}));
  // Each label now shows position 0; the others' own data is gone.
  doc->SetSeparatelyDesign(true);
  EXPECT_TRUE(RectsOf(4).empty());
  doc->SetSeparatelyDesign(false);

  // The two earlier questions are dropped, so the count below is of the new one alone.
  shown.clear();
  answers = {mrYes};
  main->FindAction("actPaperSeparatelyDesignTrue")->Execute();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Utf8(shown[0].Text), Utf8("現在表示中の用紙を個別デザイン可能にします\r\nよろしいですか？"_sj));
  EXPECT_TRUE(doc->SeparatelyDesign());
  for (int i = 0; i < doc->GetPaperInfo()->GetFaceCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RectsOf(i), (std::vector<TRect>{{10, 10, 100, 100}}));
  }
}

TEST_F(LabelCommandsTest, TheBackupCopiesTheDatabaseOrSaysWhyNot) {
  answerFile = (root / "backup.vpd").string();
  main->FindAction("actSaveProfileFile")->Execute();
  EXPECT_EQ(Utf8(dialogs.back()), "SaveDialog2");
  ASSERT_TRUE(std::filesystem::exists(answerFile));
  EXPECT_EQ(std::filesystem::file_size(answerFile),
            std::filesystem::file_size(vn::SjisToUtf8(main->GetProfileDBFileName())));
  EXPECT_TRUE(shown.empty());
  EXPECT_GE(GlobalProfileDB().GetCount(), 0) << "the database is open again";

  // A folder that does not exist makes the copy fail.
  answerFile = (root / "no-such-folder" / "backup.vpd").string();
  main->FindAction("actSaveProfileFile")->Execute();
  ASSERT_EQ(shown.size(), 1u);
  // Finding the text at position 0 makes this a prefix test; what follows the blank line is left
  // open.
  EXPECT_EQ(Utf8(shown[0].Text).rfind(Utf8("プロフィールデータのバックアップに失敗しました\r\n\r\n"_sj), 0), 0u);
  EXPECT_GE(GlobalProfileDB().GetCount(), 0);
}

TEST_F(LabelCommandsTest, TheHomePageIsOurOwnHelpPage) {
  std::vector<std::string> opened;
  auto previous = vn::shell::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  main->FindAction("actHomepage")->Execute();
  vn::shell::SetUrlOpener(previous);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].rfind("file://", 0), 0u);
  EXPECT_NE(opened[0].find("/Data/help/homepage.html"), std::string::npos);
}

}  // namespace
