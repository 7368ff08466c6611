// The life of a document in the main window, offscreen: new, open, save,
// save as and the compressed save through scripted file dialogs, the close
// question, the recent files, a dropped file, keys passed to the hosted
// window and the switch between the two views. A failed open or save
// leaves the open document, its name and its file as they were.
#include <QKeyEvent>
#include <QTest>

#include "editor/hosted_view.h"
#include "empty_view.h"
#include "editor/main_commands.h"
#include "editor_fixture.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/file_utils.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/shortcuts.h"

namespace vn::test {
// undo_probe.cpp
void RecordUndoStep();
int UndoSteps();

namespace {

class DocumentLife : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    previousHook = vn::vcl::SetDialogHook([this](TCommonDialog* dialog, AnsiString*) -> std::optional<bool> {
      ++dialogs;
      if (dialogAnswers.empty()) return false;
      const std::string answer = dialogAnswers.front();
      dialogAnswers.pop_front();
      if (answer.empty()) return false;  // the user cancelled
      if (auto* open = dynamic_cast<TOpenDialog*>(dialog)) open->SetFileName(vn::Utf8ToSjis(answer));
      return true;
    });
  }
  void TearDown() override {
    vn::vcl::SetDialogHook(previousHook);
    EditorTest::TearDown();
  }

  AnsiString Path(const std::string& name) const { return vn::Utf8ToSjis((root / name).string()); }
  std::string File(const std::string& name) const { return (root / name).string(); }

  // A saved document of two sheets, made by the program itself.
  std::string MakeDocument(TfrmMain& main, const std::string& name) {
    dialogAnswers.push_back(File(name));
    main.SaveAs();
    EXPECT_TRUE(std::filesystem::exists(File(name)));
    return File(name);
  }

  void Run(TfrmMain& main, const char* action) {
    TAction* a = main.FindAction(action);
    ASSERT_NE(a, nullptr) << action;
    a->Execute();
  }

  static std::string Title(TfrmMain& main) { return Utf8(main.Caption()); }
  std::vector<std::string> Recent(TfrmMain& main) {
    std::vector<std::string> out;
    TStringList& items = main.hmOpenFile->GetItems();
    for (int i = 0; i < items.Count(); ++i) out.push_back(Utf8(items[i]));
    return out;
  }

  vn::vcl::DialogHook previousHook;
  std::deque<std::string> dialogAnswers;
  int dialogs = 0;
};

TEST_F(DocumentLife, SaveAsNamesTheDocumentAndOpenBringsItBack) {
  TfrmMain& main = Start();
  EXPECT_EQ(Title(main), Utf8("ヴァルデルネストVer.6 - 新規作成"_sj));
  main.LabelData()->SetDataName("card");
  main.LabelData()->SetModified(true);
  const TDateTime before = Now();
  const std::string file = MakeDocument(main, "card.kd6");
  EXPECT_FALSE(main.LabelData()->Modified());
  EXPECT_GE(main.LabelData()->LastSave(), before);
  EXPECT_EQ(Title(main), Utf8("ヴァルデルネストVer.6 - card.kd6"_sj));
  EXPECT_EQ(Recent(main), std::vector<std::string>{file});
  EXPECT_EQ(Utf8(main.hmFileFolder->GetItems()[0]), root.string() + "/");

  // A new document, then the saved one again, opened through the dialog.
  Run(main, "actNew");
  EXPECT_EQ(Title(main), Utf8("ヴァルデルネストVer.6 - 新規作成"_sj));
  EXPECT_EQ(main.LabelData()->DataName(), AnsiString());
  // Opening resets the zoom each kind of view remembers, before and after the view is made.
  static int zoomResets = 0;
  static const bool registered = (AddRememberedZoomReset([] { ++zoomResets; }), true);
  (void)registered;
  const int resets = zoomResets;
  dialogAnswers.push_back(file);
  Run(main, "actOpen");
  EXPECT_EQ(zoomResets, resets + 2);
  EXPECT_EQ(main.LabelData()->DataName(), AnsiString("card"));
  EXPECT_EQ(Title(main), Utf8("ヴァルデルネストVer.6 - card.kd6"_sj));
  EXPECT_EQ(main.SaveDialog1->FileName(), vn::Utf8ToSjis(file));
  EXPECT_TRUE(shown.empty());

  // Save writes under the name it has, without asking for one.
  main.LabelData()->SetDataName("card 2");
  main.LabelData()->SetModified(true);
  const int asked = dialogs;
  Run(main, "actSave");
  EXPECT_EQ(dialogs, asked);
  TLabelData reread;
  reread.LoadFromFile(vn::Utf8ToSjis(file));
  EXPECT_EQ(reread.DataName(), AnsiString("card 2"));
}

TEST_F(DocumentLife, TheCloseQuestion) {
  TfrmMain& main = Start();
  const std::string file = MakeDocument(main, "kept.kd6");
  struct Case {
    const char* what;
    TModalResult answer;
    bool replaced;  // a new document came
    bool saved;     // the file was written
  };
  for (const Case& c :
       {Case{"cancel", mrCancel, false, false}, Case{"no", mrNo, true, false}, Case{"yes", mrYes, true, true}}) {
    SCOPED_TRACE(c.what);
    if (main.SaveDialog1->FileName().empty()) {
      dialogAnswers.push_back(file);
      main.SaveAs();
    }
    main.LabelData()->SetDataName(c.what);
    main.LabelData()->SetModified(true);
    TLabelData* doc = main.LabelData();
    shown.clear();
    answers = {c.answer};
    main.NewDocument();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "データが修正されています\r\n保存しますか？"_sj);
    EXPECT_EQ(shown[0].Buttons, (TBitBtnKinds{bkYes, bkNo, bkCancel}));
    EXPECT_EQ(shown[0].Default, 0);
    EXPECT_EQ(shown[0].Cancel, 2);
    EXPECT_EQ(main.LabelData() != doc, c.replaced);
    TLabelData reread;
    reread.LoadFromFile(vn::Utf8ToSjis(file));
    EXPECT_EQ(reread.DataName() == AnsiString(c.what), c.saved);
  }
  // Yes on an untitled document, then a cancelled save dialog: the window stays.
  main.LabelData()->SetModified(true);
  answers = {mrYes};
  dialogAnswers.push_back("");
  EXPECT_FALSE(main.CanCloseDocument());
  EXPECT_FALSE(main.CloseQuery());
  // An unchanged document goes without a question.
  main.LabelData()->SetModified(false);
  shown.clear();
  EXPECT_TRUE(main.CanCloseDocument());
  EXPECT_TRUE(shown.empty());
}

TEST_F(DocumentLife, AFailedOpenLeavesEverythingAsItWas) {
  TfrmMain& main = Start();
  const std::string file = MakeDocument(main, "open.kd6");
  main.LabelData()->SetDataName("unsaved edit");
  main.LabelData()->SetModified(true);
  const std::string junk = File("junk.kd6");
  { std::ofstream(junk) << "no document at all"; }
  main.hmOpenFile->Add(vn::Utf8ToSjis(junk));
  TLabelData* doc = main.LabelData();
  THostedView* view = main.HostedView();
  answers = {mrNo};  // the close question: the edit may go
  EXPECT_FALSE(main.OpenDocument(vn::Utf8ToSjis(junk)));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].Text, "指定されたファイルは「ヴァルデルネストVer.6」のデータではありません"_sj);
  EXPECT_EQ(main.LabelData(), doc);
  EXPECT_EQ(main.LabelData()->DataName(), AnsiString("unsaved edit"));
  EXPECT_TRUE(main.LabelData()->Modified());
  EXPECT_EQ(main.SaveDialog1->FileName(), vn::Utf8ToSjis(file));
  EXPECT_EQ(Title(main), Utf8("ヴァルデルネストVer.6 - open.kd6"_sj));
  EXPECT_EQ(main.HostedView(), view);
  // The file that is no document leaves the recent files.
  EXPECT_EQ(Recent(main), std::vector<std::string>{file});
}

TEST_F(DocumentLife, AFailedSaveLeavesTheNameTheFileAndTheChange) {
  TfrmMain& main = Start();
  const std::string file = MakeDocument(main, "safe.kd6");
  const std::string bytes = ReadBytes(file);
  main.LabelData()->SetDataName("changed");
  main.LabelData()->SetModified(true);
  // A folder where the new file would go.
  std::filesystem::create_directories(root / "taken.kd6" / "inside");
  for (const char* action : {"actSaveAs", "actSaveCompress"}) {
    SCOPED_TRACE(action);
    shown.clear();
    dialogAnswers.push_back(File("taken.kd6"));
    Run(main, action);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, std::string(action) == "actSaveAs" ? "データの保存に失敗しました"_sj
                                                                : "データの圧縮保存に失敗しました"_sj);
    EXPECT_EQ(main.SaveDialog1->FileName(), vn::Utf8ToSjis(file));
    EXPECT_TRUE(main.LabelData()->Modified());
    EXPECT_EQ(Title(main), Utf8("ヴァルデルネストVer.6 - safe.kd6"_sj));
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(Recent(main), std::vector<std::string>{file});
  }
}

TEST_F(DocumentLife, CompressedSaveWritesALoadableDocumentUnderTheNewName) {
  TfrmMain& main = Start();
  main.LabelData()->SetDataName("packed");
  const bool compress = main.LabelData()->Profile().CompressPictures();
  dialogAnswers.push_back(File("packed.kd6"));
  Run(main, "actSaveCompress");
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(main.LabelData()->Profile().CompressPictures(), compress);
  EXPECT_EQ(Title(main), Utf8("ヴァルデルネストVer.6 - packed.kd6"_sj));
  TLabelData reread;
  reread.LoadFromFile(Path("packed.kd6"));
  EXPECT_EQ(reread.DataName(), AnsiString("packed"));
  // A cancelled dialog saves nothing.
  dialogAnswers.push_back("");
  Run(main, "actSaveCompress");
  EXPECT_EQ(main.SaveDialog1->FileName(), Path("packed.kd6"));
}

TEST_F(DocumentLife, AnOlderKindOfDocumentOpensUntitledAndChanged) {
  TfrmMain& main = Start();
  const std::string file = MakeDocument(main, "old.kd6");
  std::filesystem::copy_file(file, File("old.kd5"));
  ASSERT_TRUE(main.OpenDocument(Path("old.kd5")));
  EXPECT_EQ(Title(main), Utf8("ヴァルデルネストVer.6 - 新規作成"_sj));
  EXPECT_TRUE(main.LabelData()->Modified());
  // Saving asks for a name.
  dialogAnswers.push_back("");
  const int asked = dialogs;
  Run(main, "actSave");
  EXPECT_EQ(dialogs, asked + 1);
}

TEST_F(DocumentLife, RecentFilesAndADroppedFileOpenDocuments) {
  TfrmMain& main = Start();
  const std::string first = MakeDocument(main, "first.kd6");
  main.LabelData()->SetDataName("second");
  const std::string second = MakeDocument(main, "second.kd6");
  EXPECT_EQ(Recent(main), (std::vector<std::string>{second, first}));
  // The recent-file menu lists them, newest first; choosing one opens it.
  TMenuItem* recent = main.menuRecent;
  std::vector<std::string> captions;
  for (int i = 0; i < recent->Count(); ++i)
    if (recent->Items(i)->Visible()) captions.push_back(Utf8(recent->Items(i)->Caption()));
  EXPECT_EQ(captions, (std::vector<std::string>{"&0 " + second, "&1 " + first, "-", Utf8("履歴の消去"_sj)}));
  recent->Items(2)->Click();
  EXPECT_EQ(main.SaveDialog1->FileName(), vn::Utf8ToSjis(first));
  EXPECT_EQ(Recent(main), (std::vector<std::string>{first, second}));
  // A dropped document the empty view does not take is opened.
  main.DropFile1->DropFiles({vn::Utf8ToSjis(second)});
  EXPECT_EQ(main.SaveDialog1->FileName(), vn::Utf8ToSjis(second));
  EXPECT_EQ(main.LabelData()->DataName(), AnsiString("second"));
  EXPECT_TRUE(shown.empty());
}

// A hosted view that records what reaches it.
class RecordingView;
RecordingView* Recorder(TfrmMain& Main, std::vector<std::string>& Log);
class RecordingView : public TfrmEmptyView {
 public:
  RecordingView(TfrmMain& Main, std::vector<std::string>& Log) : TfrmEmptyView(Main, true), FLog(Log) {
    SetOnKeyDown([this](TObject*, uint16_t& Key, TShiftState) { FLog.push_back("down " + std::to_string(Key)); });
    SetOnKeyUp([this](TObject*, uint16_t& Key, TShiftState) { FLog.push_back("up " + std::to_string(Key)); });
    SetOnKeyPress([this](TObject*, char& Key) { FLog.push_back(std::string("press ") + Key); });
    SetOnShortCut([this](TWMKey& Msg, bool& Handled) {
      Handled = ShortCutFromMessage(Msg) == (scCtrl | 'N');
      if (Handled) FLog.push_back("shortcut new");
    });
  }
  bool DropFile(const AnsiString& FileName) override {
    FLog.push_back("drop " + Utf8(ExtractFileName(FileName)));
    return ExtractFileExt(FileName) == ".png";
  }
  void CommitLayout() override { FLog.push_back("commit"); }
  void ReloadLayout() override { FLog.push_back("reload"); }

 private:
  std::vector<std::string>& FLog;
};

// In place of the hosted window, which gives up its name as the main window's view switch does.
RecordingView* Recorder(TfrmMain& Main, std::vector<std::string>& Log) {
  if (THostedView* old = Main.HostedView()) old->SetName("");
  return new RecordingView(Main, Log);
}

TEST_F(DocumentLife, KeysAndDropsReachTheHostedWindowFirst) {
  TfrmMain& main = Start();
  std::vector<std::string> log;
  main.HostForm(Recorder(main, log));
  log.clear();
  main.Show();
  Settle();
  // A control inside the hosted window has the focus.
  QWidget* target = static_cast<TfrmEmptyView*>(main.HostedView())->pnlPage->Handle();
  QTest::keyClick(target, Qt::Key_A);
  EXPECT_EQ(log, (std::vector<std::string>{"down 65", "press a", "up 65"}));
  // The hosted window's own shortcut wins over the main window's command.
  log.clear();
  TLabelData* doc = main.LabelData();
  QTest::keyClick(target, Qt::Key_N, Qt::ControlModifier);
  EXPECT_NE(std::find(log.begin(), log.end(), "shortcut new"), log.end());
  EXPECT_EQ(main.LabelData(), doc);
  // One it leaves alone runs the main window's command.
  QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(dialogs, 1);
  // A picture is the layout window's; anything else is opened as a document.
  const std::string file = MakeDocument(main, "dropped.kd6");
  main.HostForm(Recorder(main, log));
  log.clear();
  main.DropFile1->DropFiles({Path("photo.png")});
  EXPECT_EQ(log, std::vector<std::string>{"drop photo.png"});
  main.NewDocument();
  main.HostForm(Recorder(main, log));
  log.clear();
  main.DropFile1->DropFiles({vn::Utf8ToSjis(file)});
  EXPECT_EQ(log.front(), "drop dropped.kd6");
  EXPECT_EQ(main.SaveDialog1->FileName(), vn::Utf8ToSjis(file));
}

TEST_F(DocumentLife, ViewSwitchingRebuildsTheHostedWindowAndEmptiesTheUndoList) {
  TfrmMain& main = Start();
  ASSERT_TRUE(main.HostedView()->IsLayoutView());
  std::vector<std::string> log;
  main.HostForm(Recorder(main, log));
  log.clear();
  struct Step {
    const char* action;
    bool layout;
  };
  for (const Step& s :
       {Step{"actSheet", false}, Step{"actSheet", false}, Step{"actLayout", true}, Step{"actLayout", true}}) {
    SCOPED_TRACE(s.action);
    RecordUndoStep();
    ASSERT_GT(UndoSteps(), 0);
    THostedView* before = main.HostedView();
    Run(main, s.action);
    EXPECT_NE(main.HostedView(), before);
    EXPECT_EQ(main.HostedView()->IsLayoutView(), s.layout);
    EXPECT_EQ(main.LabelData()->SheetMode(), !s.layout);
    EXPECT_EQ(UndoSteps(), 0);
  }
  // The layout window wrote its objects back before it was replaced.
  EXPECT_EQ(log.front(), "commit");
  // A document keeps the view it was saved in.
  Run(main, "actSheet");
  const std::string file = MakeDocument(main, "sheet.kd6");
  main.NewDocument();
  EXPECT_TRUE(main.HostedView()->IsLayoutView());
  ASSERT_TRUE(main.OpenDocument(vn::Utf8ToSjis(file)));
  EXPECT_FALSE(main.HostedView()->IsLayoutView());
}

}  // namespace
}  // namespace vn::test
