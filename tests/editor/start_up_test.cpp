// The start sequence of the data module: its steps in order, the first
// start in an empty user folder, every condition that ends the program
// (each in a child process, since ending is for good), the first idle
// moment and the shut-down.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>

#include "base/single_instance.h"
#include "layout/profiles/profile_db.h"
#include "layout/faces/purposes.h"
#include "editor/hosted_view.h"
#include "editor_fixture.h"
#include "paper/extra_paper_info.h"
#include "graphics/resource_images.h"
#include "platform/rtl/file_utils.h"

extern char** environ;

namespace vn::test {
namespace {

const std::vector<std::string> kSteps = {"PluginHost",      "ImportPlugins", "PurposeValidator", "PictureFormats",
                                         "StartConditions", "OpenStores",    "MainWindow",       "ColorGrid"};

// "$(SystemPaperInfo)": the program's content folder is the test's.
std::string Shipped() { return vn::SysPath(vn::graphics::ModuleFolder()) + "Data/valdernest.ppr"; }

TEST_F(EditorTest, FirstStartCopiesThePapersMakesTheProfilesAndShowsANewDocument) {
  TfrmMain& main = Start();
  EXPECT_EQ(steps, kSteps);
  EXPECT_TRUE(shown.empty());
  // The working paper database is a copy of the shipped one, in the user folder.
  ASSERT_TRUE(std::filesystem::exists(UserFolder() + "valdernest.ppr"));
  EXPECT_EQ(ReadBytes(UserFolder() + "valdernest.ppr"), ReadBytes(Shipped()));
  EXPECT_TRUE(std::filesystem::exists(UserFolder() + "valdernest.vkp"));
  EXPECT_TRUE(std::filesystem::exists(UserFolder() + "ImageCache.ic"));
  EXPECT_EQ(ReadSettingString("ProfileDB", ""), UserFile("valdernest.vkp"));
  EXPECT_EQ(GlobalProfileDB().FileName(), UserFile("valdernest.vkp"));
  // The new document: two sheets on the first paper, untitled, unchanged.
  TLabelData& doc = *main.LabelData();
  EXPECT_EQ(doc.GetSheetCount(), 2);
  ASSERT_NE(doc.GetPaperInfo(), nullptr);
  EXPECT_EQ(doc.GetPaperInfo()->PaperName(), dataMain->Papers()->GetPaper(0)->PaperName());
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(Utf8(main.Caption()), Utf8("ヴァルデルネストVer.6 - 新規作成"_sj));
  ASSERT_NE(main.HostedView(), nullptr);
  EXPECT_TRUE(main.HostedView()->IsLayoutView());
  EXPECT_EQ(vn::paper::PaperDatabase(), dataMain->Papers());
  EXPECT_NE(PurposeValidator(), nullptr);
  EXPECT_NE(frmColorGrid, nullptr);
  EXPECT_NE(main.Splash(), nullptr);
  // The first idle acts once.
  TLabelData* first = main.LabelData();
  dataMain->GlobalNotify1Idle(nullptr);
  EXPECT_EQ(main.LabelData(), first);

  // The shut-down leaves no store behind.
  delete dataMain;
  EXPECT_EQ(dataMain, nullptr);
  EXPECT_EQ(frmMain, nullptr);
  EXPECT_EQ(PurposeValidator(), nullptr);
  EXPECT_EQ(vn::paper::PaperDatabase(), nullptr);
}

TEST_F(EditorTest, ASecondStartWorksOnTheUsersOwnPaperDatabase) {
  std::filesystem::create_directories(UserFolder());
  const std::filesystem::path working = UserFolder() + "valdernest.ppr";
  std::filesystem::copy_file(Shipped(), working);
  const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(working, stamp);
  Start();
  delete dataMain;
  EXPECT_TRUE(shown.empty());
  // Not copied again, and an unchanged database is not written back.
  EXPECT_EQ(std::filesystem::last_write_time(working), stamp);
}

TEST_F(EditorTest, LowColourAnsweredYesStartsAnyway) {
  TdataMain& data = MakeDataModule();
  data.AppFrame1->StartProbes().IsLowColorDisplay = [] { return true; };
  answers = {mrYes};
  EXPECT_TRUE(data.DataModule1Create());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(Utf8(shown[0].Text).find(Utf8("32,000色以上"_sj)), std::string::npos);
  EXPECT_EQ(shown[0].Buttons, (TBitBtnKinds{bkYes, bkNo}));
  EXPECT_NE(frmMain, nullptr);
}

// --- conditions that end the program ---------------------------------------------
//
// Each runs the whole program in a child process: the start, the message
// loop (which must return at once) and the shut-down. The child reports
// the messages it showed and whether a main window was made.

class StartFailure : public EditorTest {
 protected:
  void RunProgramAndReport(const std::function<void(TdataMain&)>& Prepare) {
    TdataMain& data = MakeDataModule();
    Prepare(data);
    const bool started = data.DataModule1Create();
    const bool window = frmMain != nullptr;
    if (started && frmMain) frmMain->Show();
    // A start that went on would keep the loop running: report it instead of hanging.
    QTimer::singleShot(10000, [] {
      std::fprintf(stderr, "the message loop ran\n");
      Application->Terminate();
    });
    Application->Run();  // ends at once when the start asked to end
    delete dataMain;
    for (const TShownMessage& m : shown) std::fprintf(stderr, "message: %s\n", Utf8(m.Text).c_str());
    std::fprintf(stderr, "terminated=%d window=%d\n", Application->Terminated() ? 1 : 0, window ? 1 : 0);
    std::fflush(stderr);
    std::_Exit(0);
  }
};

#define EXPECT_START_ENDS(prepare, pattern) \
  EXPECT_EXIT(RunProgramAndReport(prepare), ::testing::ExitedWithCode(0), pattern)

TEST_F(StartFailure, LowColourAnsweredNo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  answers = {mrNo};
  EXPECT_START_ENDS([](TdataMain& d) { d.AppFrame1->StartProbes().IsLowColorDisplay = [] { return true; }; },
                    Utf8("message: 「ヴァルデルネストVer.6」は、32,000色以上の.*terminated=1 window=0"_sj));
}

TEST_F(StartFailure, MissingPaperFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_START_ENDS(
      [this](TdataMain& d) {
        d.AppFrame1->Macro().SetValues("SystemPaperInfo", vn::Utf8ToSjis((root / "none.ppr").string()));
      },
      Utf8(
          "message: アプリケーションに必要なファイル「valdernest.ppr」が開けませんでした\nterminated=1 window=0"_sj));
}

TEST_F(StartFailure, ReadOnlyPaperFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::filesystem::create_directories(UserFolder());
  std::filesystem::copy_file(Shipped(), UserFolder() + "valdernest.ppr");
  ::chmod((UserFolder() + "valdernest.ppr").c_str(), 0444);
  EXPECT_START_ENDS(
      [](TdataMain&) {},
      Utf8(
          "message: 実行に必要なファイル「valdernest.ppr」が読み取り専用になっています\nterminated=1 window=0"_sj));
}

TEST_F(StartFailure, ImageCacheFolderThatCannotBeMade) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A plain file where the user's folder would go.
  { std::ofstream(root / "data" / "valdernest") << "in the way"; }
  EXPECT_START_ENDS(
      [](TdataMain&) {},
      Utf8(
          "message: アプリケーションに必要なファイル「ImageCache.ic」が開けませんでした\nterminated=1 window=0"_sj));
}

TEST_F(StartFailure, ProfileDatabaseThatCannotBeOpened) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::filesystem::path bad = root / "broken.vkp";
  { std::ofstream(bad) << "not a compound file"; }
  // The main window is made, says so and the program ends before its loop.
  EXPECT_START_ENDS(
      [&](TdataMain&) { WriteSettingString("ProfileDB", vn::Utf8ToSjis(bad.string())); },
      Utf8("message: ｱﾌﾟﾘｹｰｼｮﾝの実行に必要なﾌｧｲﾙ「broken.vkp」が開けませんでした\nterminated=1 window=1"_sj));
}

// The single-instance lock, held by another process.
class LockHolder {
 public:
  explicit LockHolder(const std::string& name) {
    int toChild[2], fromChild[2];
    // Close-on-exec: the child keeps only the ends it gets as its input and output.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string env = "VN_HOLD_LOCK=" + name;
    std::vector<char*> argv = {exe.data(), nullptr};
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(env.data());
    envp.push_back(nullptr);
    if (posix_spawn(&FPid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    FToChild = toChild[1];
    // The child says "locked" once it holds the name.
    std::string got;
    char c;
    while (got.find("locked") == std::string::npos && ::read(fromChild[0], &c, 1) == 1) got += c;
    ::close(fromChild[0]);
    FLocked = got.find("locked") != std::string::npos;
  }
  ~LockHolder() {
    if (FToChild >= 0) ::close(FToChild);  // the child ends at the end of its input
    if (FPid > 0) ::waitpid(FPid, nullptr, 0);
  }
  bool Locked() const { return FLocked; }

 private:
  pid_t FPid = -1;
  int FToChild = -1;
  bool FLocked = false;
};

// The same binary, started by LockHolder with VN_HOLD_LOCK set, holds the
// lock before any test runs, says so and keeps it until its input ends.
const bool kRunAsLockHolder = [] {
  const char* name = std::getenv("VN_HOLD_LOCK");
  if (!name) return false;
  IPtr<IUnknown> blocker;
  CreateExecuteBlocker(name, blocker);
  std::printf("%s\n", blocker ? "locked" : "failed");
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  std::_Exit(0);
}();

TEST_F(StartFailure, AnotherProgramHoldsTheLock) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string name = "valdernest-test." + TestName();
  // Both processes keep their locks in one folder.
  std::filesystem::create_directories(root / "run");
  ::chmod((root / "run").c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
  LockHolder holder(name);
  ASSERT_TRUE(holder.Locked());
  EXPECT_START_ENDS([](TdataMain&) {},
                    Utf8("message: ヴァルデルネストVer.6は、すでに実行中です\nterminated=1 window=0"_sj));
}

// --- the first idle moment ---------------------------------------------------------

TEST_F(EditorTest, ACommandLineFileThatIsMissingStartsANewDocumentSilently) {
  TfrmMain& main = Start({vn::Utf8ToSjis((root / "missing.kd6").string())});
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(Utf8(main.Caption()), Utf8("ヴァルデルネストVer.6 - 新規作成"_sj));
  EXPECT_NE(main.HostedView(), nullptr);
}

TEST_F(EditorTest, ACommandLineFileThatIsNoDocumentSaysSoAndStartsANewOne) {
  const std::filesystem::path junk = root / "junk.kd6";
  { std::ofstream(junk) << "no document"; }
  TfrmMain& main = Start({vn::Utf8ToSjis(junk.string())});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Utf8(shown[0].Text), Utf8("指定されたファイルは「ヴァルデルネストVer.6」のデータではありません"_sj));
  EXPECT_EQ(Utf8(main.Caption()), Utf8("ヴァルデルネストVer.6 - 新規作成"_sj));
  EXPECT_NE(main.HostedView(), nullptr);
}

TEST_F(EditorTest, NoIdleWorkBeforeTheStartEnded) {
  TdataMain& data = MakeDataModule();
  data.GlobalNotify1Idle(nullptr);
  EXPECT_FALSE(data.IdleDone());
  EXPECT_EQ(frmMain, nullptr);
}

}  // namespace
}  // namespace vn::test
