// The paper-update wizard's window, offscreen: it shows the update's state,
// its buttons drive it, closing it ends a running request, and pictures of
// its pages go to build/test-output at 100 % (and 200 % in a second process).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "base/app_frame_fixture.h"
#include "support/paper_test_util.h"
#include "paper/proxy_settings.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"
#include "printing/update_paper_dialog.h"
#include "support/http_test_server.h"
#include "support/widget_test.h"

using vn::test::THttpAnswer;
using vn::test::THttpRequest;

namespace {

namespace fs = std::filesystem;

// A small paper file: three system papers and a user paper "mine"; as an
// update, release 42 with a fourth paper and a system paper "mine".
std::string MakePaperFile(const fs::path& path, bool update) {
  papertest::Register();
  {
    TPapersV2 db(path.string(), false);
    db.AddStandardExtraInfos();
    for (const char* name : {"A4 10", "A4 12", "A4 21"}) papertest::StoreGrid(db, name, true);
    papertest::StoreGrid(db, "mine", update);
    if (update) {
      papertest::StoreGrid(db, "A4 24", true);
      TPaperUpdate u;
      u.SetPPRNo(42);
      u.SetLastUpdate(EncodeDate(2004, 5, 20));
      db.WriteUpdateInfo(&u);
    }
    db.Save();
  }
  return papertest::FileBytes(path.string());
}

class UpdatePaperDialog : public AppFrameTest {
 protected:
  void SetUp() override {
    AppFrameTest::SetUp();
    update = MakePaperFile(root / "update.ppr", true);
    MakePaperFile(root / "papers.ppr", false);
    papers = std::make_unique<TPapersV2>((root / "papers.ppr").string(), false);
    papers->AddStandardExtraInfos();
    server = std::make_unique<vn::test::THttpServer>([this](const THttpRequest& r) {
      if (r.Path() == "/v/list.vup") return versionAnswer;
      if (r.Path() == "/v/upd.ppr") return updateAnswer;
      return THttpAnswer::Status_(404);
    });
    versionAnswer = THttpAnswer::Ok("KORVEDANT VERSION UP FILE\r\n42,2004/5/20\r\nupd.ppr\r\n");
    updateAnswer = THttpAnswer::Ok(QByteArray(update.data(), qsizetype(update.size())));
    WriteSettingString("PPRUpdaterURL", server->Url("/v/list.vup"));
    WriteSettingInteger("PPRUpdaterTimeout", 30);
    form = std::make_unique<TfrmUpdatePaper>(nullptr, *papers);
  }
  void TearDown() override {
    form.reset();
    papers.reset();
    server.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AppFrameTest::TearDown();
  }
  template <class T>
  T* Find(const char* name) {
    auto* c = dynamic_cast<T*>(form->FindComponent(name));
    EXPECT_TRUE(c) << name;
    return c;
  }
  void Click(const char* name) { Find<TButton>(name)->Click(); }
  void Picture(const std::string& name) {
    const QImage shot = vn::test::Grab(form->Handle());
    vn::test::SavePicture(shot, name + (shot.devicePixelRatio() > 1.5 ? "@2x" : ""));
  }
  std::string update;
  std::unique_ptr<TPapersV2> papers;
  std::unique_ptr<vn::test::THttpServer> server;
  THttpAnswer versionAnswer, updateAnswer;
  std::unique_ptr<TfrmUpdatePaper> form;
};

TEST_F(UpdatePaperDialog, ItsPagesFollowTheUpdate) {
  EXPECT_EQ(form->Caption(), "用紙情報のアップデート"_sj);
  auto* pages = Find<TNotebook>("nbInternet");
  auto* connect = Find<TButton>("btnConnect");
  auto* cancel = Find<TButton>("btnCancel");
  auto* abort = Find<TButton>("btnAbort");
  EXPECT_EQ(pages->ActivePage(), "QueryConnect");
  EXPECT_EQ(connect->Caption(), "接続"_sj);
  EXPECT_TRUE(connect->Enabled());
  EXPECT_EQ(Find<TLabel>("lblCurrentNo")->Caption(), "現在のパターン番号：0000"_sj);
  EXPECT_EQ(Find<TLabel>("lblLastUpdate")->Caption(), "最終更新日：未更新"_sj);
  form->Show();
  Picture("update_paper_query");

  // While the request runs the abort button stands in place of cancel.
  bool sawAbort = false;
  form->Updater().Downloader().SetOnConnect([&](TObject*) { sawAbort = abort->Visible() && !cancel->Visible(); });
  Click("btnConnect");
  EXPECT_TRUE(sawAbort);
  EXPECT_EQ(pages->ActivePage(), "QueryUpdate");
  EXPECT_EQ(Find<TLabel>("lblNewestNo")->Caption(), "最新のパターン番号：0042"_sj);
  EXPECT_EQ(Find<TLabel>("lblNewestDate")->Caption(), "最新のファイル日付：2004年5月20日"_sj);
  EXPECT_FALSE(Find<TLabel>("lblNoUpdate")->Visible());
  EXPECT_EQ(connect->Caption(), "更新"_sj);
  EXPECT_TRUE(cancel->Visible());
  EXPECT_FALSE(abort->Visible());
  Picture("update_paper_offer");

  bool pictured = false;
  form->Updater().OnChange = [&](TObject*) {
    form->UpdateControls();
    if (pictured || form->Updater().Page() != upDownLoading || form->Updater().Progress() == 0) return;
    pictured = true;
    EXPECT_EQ(pages->ActivePage(), "DownLoading");
    EXPECT_EQ(Find<TLabel>("lblStatus")->Caption(), "受信中..."_sj);
    Picture("update_paper_downloading");
  };
  Click("btnConnect");
  EXPECT_TRUE(pictured);
  EXPECT_EQ(pages->ActivePage(), "Finish");
  EXPECT_EQ(Find<TLabel>("lblFinish")->Caption(), "更新処理を終了しました"_sj);
  EXPECT_NE(Find<TLabel>("lblKept")->Caption().find("mine"), AnsiString::npos);
  EXPECT_EQ(cancel->Caption(), "閉じる"_sj);
  EXPECT_FALSE(connect->Enabled());
  EXPECT_EQ(Find<TProgressBar>("pbDownload")->Position(), static_cast<int>(update.size()));
  EXPECT_EQ(Find<TLabel>("lblBytes")->Caption(),
            std::to_string(update.size()) + "/" + std::to_string(update.size()));
  EXPECT_EQ(Find<TLabel>("lblCurrentNo")->Caption(), "現在のパターン番号：0042"_sj);
  EXPECT_EQ(papers->GetUpdateInfo().PPRNo(), 42);
  Picture("update_paper_finish");
}

TEST_F(UpdatePaperDialog, TheManualPage) {
  const fs::path file = root / "update.ppr";
  Find<TRadioButton>("rbManual")->SetChecked(true);
  EXPECT_EQ(Find<TNotebook>("nbMethod")->ActivePage(), "byManual");
  EXPECT_EQ(Find<TButton>("btnConnect")->Caption(), "更新"_sj);
  EXPECT_FALSE(Find<TButton>("btnConnect")->Enabled());
  EXPECT_EQ(Find<TButton>("btnBrowse")->Hint(),
            "更新ファイルはコルヴェダンのホームページからダウンロードできます"_sj);
  AnsiString filter;
  vn::vcl::DialogHook old = vn::vcl::SetDialogHook([&](TCommonDialog* d, AnsiString*) -> std::optional<bool> {
    auto* open = dynamic_cast<TOpenDialog*>(d);
    filter = open->Filter();
    open->SetFileName(file.string());
    return true;
  });
  Click("btnBrowse");
  vn::vcl::SetDialogHook(old);
  EXPECT_EQ(filter, "用紙情報更新ファイル(*.ppz)|*.ppz|すべてのファイル(*.*)|*.*"_sj);
  EXPECT_EQ(Find<TEdit>("edtFileName")->Text(), file.string());
  EXPECT_EQ(Find<TLabel>("lblFileNo")->Caption(), "更新ファイルのパターン番号：0042"_sj);
  EXPECT_EQ(Find<TLabel>("lblFileDate")->Caption(), "更新ファイルのファイル日付：2004年5月20日"_sj);
  EXPECT_TRUE(Find<TButton>("btnConnect")->Enabled());
  form->Show();
  Picture("update_paper_manual");
  answer = mrYes;
  Click("btnConnect");
  EXPECT_EQ(papers->GetUpdateInfo().PPRNo(), 42);
  EXPECT_EQ(Find<TLabel>("lblManualCurrentNo")->Caption(), "現在のパターン番号：0042"_sj);
}

TEST_F(UpdatePaperDialog, ShownModallyItClosesOnceInstalled) {
  vn::test::WhenModal([&] {
    Click("btnConnect");
    Click("btnConnect");
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_TRUE(form->Updater().Installed());
}

TEST_F(UpdatePaperDialog, ClosingItEndsARunningRequest) {
  versionAnswer.Kind = THttpAnswer::Silent;
  bool closed = false;
  vn::test::WhenModal([&] {
    form->Updater().Downloader().SetOnConnect([&](TObject*) {
      QTimer::singleShot(50, [&] {
        closed = true;
        form->Close();  // the close box
      });
    });
    Click("btnConnect");
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_TRUE(closed);
  // Ended by the close, not by the time-out of 30 s.
  EXPECT_EQ(form->Updater().Downloader().HTTP().LastError(), vn::net::TDownloadError::Aborted);
  form.reset();
  EXPECT_EQ(papers->GetUpdateInfo().PPRNo(), 0);
}

TEST_F(UpdatePaperDialog, TheSamePicturesAtTwiceTheSize) {
  if (std::getenv("QT_SCALE_FACTOR")) GTEST_SKIP() << "this process is the scaled one";
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string cmd =
      "QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=offscreen '" + self +
      "' --gtest_filter='UpdatePaperDialog.ItsPages*:UpdatePaperDialog.TheManualPage' >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
