// The paper update end to end, against an HTTP server (and a proxy) inside
// the test: the version file, the update file made from the shipped papers,
// plain and packed, the installation into a paper database, and every bad
// answer leaving the database and the temporary folder as they were.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/app_frame_fixture.h"
#include "base/zlib_container.h"
#include "paper/paper_updater.h"
#include "paper/proxy_settings.h"
#include "support/paper_test_util.h"
#include "platform/rtl/numerics.h"
#include "platform/secrets/secret_backends.h"
#include "support/http_test_server.h"
#include "support/no_session_bus.h"

using vn::test::THttpAnswer;
using vn::test::THttpRequest;
using vn::test::THttpServer;

namespace {

namespace fs = std::filesystem;

// The name of a paper that is in the update and not in the shipped papers, so finding it in a
// database proves that a merge took place.
const AnsiString& NewPaper() {
  static const AnsiString name = "更新で届く用紙 6面"_sj;
  return name;
}
// A system paper of the update that has the name of one of the user's papers.
const AnsiString& ClashPaper() {
  static const AnsiString name = "わたしの名刺"_sj;
  return name;
}

std::string Bytes(const fs::path& p) { return papertest::FileBytes(p.string()); }

// An update file as the maker would publish it: the shipped papers, one new
// paper with its record, the clashing paper, and release 42.
const std::string& UpdateFile() {
  // Built at the first call and kept for the whole run, so all tests share the same bytes and must
  // copy them before changing any.
  static const std::string bytes = [] {
    papertest::Register();
    const fs::path path = fs::path(papertest::TempDir()) / "update.ppr";
    fs::copy_file(VN_SHIPPED_PAPERS, path);
    {
      // The inner block closes the database before Bytes reads the file, so the file is complete
      // by then.
      TPapersV2 db(path.string(), false);
      db.AddStandardExtraInfos();
      TPaperUpdate update;
      update.SetPPRNo(42);
      // This date is what the update file says of itself. The merge does not copy it: it puts the
      // time of the installation in its place.
      update.SetLastUpdate(EncodeDate(2004, 5, 20));
      db.WriteUpdateInfo(&update);
      for (const AnsiString& name : {NewPaper(), ClashPaper()}) {
        auto paper = papertest::Grid(name);
        // Read-only marks a system paper, the kind a merge takes over. A user's paper has the flag
        // off.
        paper->SetReadOnly(true);
        db.StorePaper(paper.get());
      }
      TExPaperInfo ex;
      ex.SetPaperName(NewPaper());
      ex.SetCompany("更新紙工"_sj);
      ex.SetPurpose("名刺"_sj);
      db.StoreExtraPaperInfo("ExtraInfos", &ex);
      db.Save();
    }
    return Bytes(path);
  }();
  return bytes;
}

// The same update in packed form, also built once. Tests compare download sizes with this size,
// not with the unpacked one.
const std::string& PackedUpdateFile() {
  static const std::string bytes = [] {
    TMemoryStream plain, packed;
    plain.WriteBuffer(UpdateFile().data(), static_cast<int32_t>(UpdateFile().size()));
    // Writing has left the position at the end, so it goes back to the start for the compression
    // to read from the first byte.
    plain.SetPosition(0);
    ZLIBCompressStream(plain, packed, 3);
    return std::string(static_cast<const char*>(packed.Memory()), static_cast<size_t>(packed.Size()));
  }();
  return bytes;
}

// Passes the length along because the update files are binary: without it the array would end at
// the first zero byte.
QByteArray Q(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// Builds the three lines of a version file: the title, "number,date" and the name of the update
// file, each ended by CR LF. The title is in lower case, so the tests that use it also show that
// case does not matter there.
QByteArray VersionFile(const char* fileName, const char* release = "42,2004/5/20") {
  return QByteArray("korvedant version up file\r\n") + release + "\r\n" + fileName + "\r\n";
}

// Takes the bare names in one folder, without going into subfolders. A set makes the comparison
// independent of the order in which the folder is read.
std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

class PaperUpdate : public AppFrameTest {
 protected:
  void SetUp() override {
    AppFrameTest::SetUp();
    papertest::Register();
    // Both update files are built before TMPDIR is changed, so that nothing made on the way can
    // land in the folder whose listing the tests compare.
    UpdateFile();
    PackedUpdateFile();
    const char* old = std::getenv("TMPDIR");
    savedTmp = old ? old : "";
    tmp = root / "tmp";
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    dbFile = root / "valdernest.ppr";
    fs::copy_file(VN_SHIPPED_PAPERS, dbFile);
    {
      TPapersV2 db(dbFile.string(), false);
      // The user's own paper with the same name as a system paper of the update. The merge has to
      // leave it alone and name it in the list of kept papers.
      auto mine = papertest::Grid(ClashPaper());
      mine->SetReadOnly(false);
      db.StorePaper(mine.get());
      db.Save();
    }
    // Taken after the user's paper is saved, so these bytes are what the file must still hold when
    // an update has failed.
    dbBytes = Bytes(dbFile);
    OpenDatabase();
    // The handler calls Serve for each request and so sees the answers as they are at that moment.
    // Tests can change version and update without a new server.
    server = std::make_unique<THttpServer>([this](const THttpRequest& r) { return Serve(r); });
    WriteSettingString("PPRUpdaterURL", server->Url("/updater/vardel5/list.vup"));
    // Kept short because several cases wait until it runs out. Cases that must end in another way
    // raise it to 30.
    WriteSettingInteger("PPRUpdaterTimeout", 1);
  }
  void TearDown() override {
    // The updater was made with a reference to the database, so it has to go before papers.
    updater.reset();
    papers.reset();
    server.reset();
    // Takes off the probe that NoNetworkOffersNothing sets. It is not part of the fixture, so it
    // would otherwise stay for the tests that follow.
    vn::net::SetNetworkProbe(nullptr);
    // Objects given to deleteLater wait for an event loop, and none runs here, so their deletion
    // is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ::setenv("TMPDIR", savedTmp.c_str(), 1);
    AppFrameTest::TearDown();
  }
  void OpenDatabase() {
    papers = std::make_unique<TPapersV2>(dbFile.string(), false, true);
    papers->AddStandardExtraInfos();
    // Listed after opening, so a temporary file that the open database itself may have counts as
    // one that was there before.
    tmpBefore = Listing(tmp);
  }
  void MakeUpdater() {
    // When a test calls this a second time, the new updater is built while the old one still
    // exists; the old one goes with the assignment. Its handlers are set afterwards, so the page
    // it starts on is not recorded in pages.
    updater = std::make_unique<TPaperUpdater>(*papers);
    updater->OnChange = [this](TObject*) {
      pages.push_back(updater->Page());
      // The maximum is 0 until the size is known, and values reported before that would say
      // nothing.
      if (updater->Page() == upDownLoading && updater->ProgressMax() > 0) progress.push_back(updater->Progress());
      if (updater->Page() == upMerging && updater->MergeCount() > 0) merged = updater->MergePosition();
      // Called last, so a test's own hook finds the page and the progress of this change already
      // recorded.
      if (onChange) onChange();
    };
    updater->OnClose = [this](TObject*) { closed = true; };
  }
  // Answers by path, and gives the same update for the plain and the packed name, so a test has to
  // set version and update to match. Other paths get 404, which is how the case with missing.ppr
  // fails.
  THttpAnswer Serve(const THttpRequest& r) {
    const QByteArray path = r.Path();
    if (path == "/updater/vardel5/list.vup") return version;
    if (path == "/updater/vardel5/upd.ppr" || path == "/updater/vardel5/upd.ppz") return update;
    return THttpAnswer::Status_(404);
  }
  // What the database shows of itself.
  std::string Fingerprint() {
    // Like State in the merge test, with the time of the last update added. The change flag is
    // part of it, so an update that fails may not even mark the database as changed.
    std::string s = std::to_string(papers->GetUpdateInfo().PPRNo()) + "|" +
                    std::to_string(papers->GetUpdateInfo().LastUpdate()) + "|" +
                    std::to_string(papers->HasChanged());
    for (int i = 0; i < papers->GetCount(); ++i)
      s += "|" + papers->GetStreamName(i) + papers->GetPaper(i)->PaperName() +
           (papers->GetPaper(i)->ReadOnly() ? "r" : "w");
    for (int i = 0; i < papers->GetCompanyList().Count(); ++i) s += "|" + papers->GetCompanyList()[i];
    return s;
  }
  // The database as it was, in memory, in the temporary folder once the
  // updater went, and in its file after close.
  void ExpectUnchanged(const std::string& before) {
    // Goes from memory to disk and closes both the updater and the database on the way. A test
    // that loops has to call OpenDatabase again before its next round.
    EXPECT_EQ(Fingerprint(), before);
    EXPECT_EQ(papers->IndexOfPaper(NewPaper()), -1);
    // The updater deletes its temporary files when it goes, so the folder is listed after this.
    updater.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Listing(tmp), tmpBefore);
    // A changed database is written when it closes, so the bytes are compared after closing.
    papers.reset();
    EXPECT_EQ(Bytes(dbFile), dbBytes);
  }
  // The proxy settings as the environment dialog stores them.
  static void UseProxy(const char* host, quint16 port, const char* account, const char* password) {
    // The tests that call this expect their requests to arrive at the proxy with ProxyUse stored
    // as false, so do not turn it to true to switch the proxy on.
    WriteSettingBool("ProxyUse", false);
    WriteSettingString("ProxyAddress", host);
    WriteSettingString("ProxyPort", std::to_string(port));
    WriteSettingBool("ProxyUseAccount", true);
    WriteSettingString("ProxyAccount", account);
    vn::paper::WriteProxyPassword(password);
  }
  // Looks for a message box with exactly this text among those recorded so far. Tests that loop
  // clear the record first, or a box from an earlier round would count.
  bool Shown(const AnsiString& text) const {
    for (const TShownBox& b : shown)
      if (b.Text == text) return true;
    return false;
  }


 public:
  fs::path tmp, dbFile;
  std::string savedTmp, dbBytes;
  std::set<std::string> tmpBefore;
  std::unique_ptr<TPapersV2> papers;
  std::unique_ptr<THttpServer> server;
  std::unique_ptr<TPaperUpdater> updater;
  // By default a test gets a good version file for release 42 and the plain update, so it sets
  // just the answers it wants to be different.
  THttpAnswer version = THttpAnswer::Ok(VersionFile("upd.ppr"));
  THttpAnswer update = THttpAnswer::Ok(Q(UpdateFile()));
  std::vector<TUpdatePaperPage> pages;
  std::vector<int> progress;
  int merged = 0;
  bool closed = false;
  std::function<void()> onChange;
};

TEST_F(PaperUpdate, OnlineUpdateFindsDownloadsUnpacksAndMerges) {
  // The second round runs on the database that the first has updated, which is why the current
  // number starts at 0042 there and not at 0000.
  for (const bool packed : {false, true}) {
    SCOPED_TRACE(packed ? "packed" : "plain");
    version = THttpAnswer::Ok(VersionFile(packed ? "upd.ppz" : "upd.ppr"));
    update = THttpAnswer::Ok(Q(packed ? PackedUpdateFile() : UpdateFile()));
    pages.clear();
    progress.clear();
    shown.clear();
    closed = false;
    server->Requests.clear();
    // The merge stamps the database with the time of installation, which is compared with this
    // value below.
    const TDateTime start = Now();
    MakeUpdater();
    EXPECT_EQ(updater->Page(), upQueryConnect);
    EXPECT_EQ(updater->CurrentNumberText(),
              packed ? "現在のパターン番号：0042"_sj : "現在のパターン番号：0000"_sj);
    // After the first round the text holds the time of that installation, so the fixed text for
    // "never updated" applies to the plain round alone.
    if (!packed) {
      EXPECT_EQ(updater->LastUpdateText(), "最終更新日：未更新"_sj);
    }
    EXPECT_EQ(updater->ConnectCaption(), "接続"_sj);
    ASSERT_TRUE(updater->ConnectEnabled());

    // One button does both steps: this call fetches the version file, and the call after it
    // downloads, unpacks and merges.
    updater->Connect();
    ASSERT_EQ(updater->Page(), upQueryUpdate);
    EXPECT_TRUE(updater->NewestVisible());
    EXPECT_EQ(updater->NewestNumberText(), "最新のパターン番号：0042"_sj);
    EXPECT_EQ(updater->NewestDateText(), "最新のファイル日付：2004年5月20日"_sj);
    EXPECT_EQ(updater->ConnectCaption(), "更新"_sj);
    EXPECT_EQ(updater->Downloader().UpdateURL(),
              server->Url(packed ? "/updater/vardel5/upd.ppz" : "/updater/vardel5/upd.ppr"));

    updater->Connect();
    EXPECT_EQ(updater->Page(), upFinish);
    EXPECT_TRUE(updater->Installed());
    EXPECT_EQ(updater->FinishText(), "更新処理を終了しました"_sj);
    EXPECT_EQ(updater->CancelCaption(), "閉じる"_sj);
    EXPECT_TRUE(Shown("用紙情報のアップデートが正常に終了しました。"_sj));
    EXPECT_TRUE(closed);
    const std::vector<TUpdatePaperPage> expected = {upConnecting, upQueryUpdate, upDownLoading, upMerging,
                                                    upFinish};
    // OnChange also fires for progress within a page, so repeats in a row are folded into one:
    // connecting, connecting, query becomes connecting, query.
    std::vector<TUpdatePaperPage> seen;
    for (TUpdatePaperPage p : pages)
      if (seen.empty() || seen.back() != p) seen.push_back(p);
    EXPECT_EQ(seen, expected);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Progress counts the bytes received, so for the packed file it ends at the packed size and
    // not at the size after unpacking.
    EXPECT_EQ(progress.back(), static_cast<int>(packed ? PackedUpdateFile().size() : UpdateFile().size()));
    EXPECT_EQ(updater->StatusText(), "受信終了"_sj);
    // The update adds two papers to the shipped ones, so a position above 30 shows that the merge
    // went through the shipped papers as well.
    EXPECT_GT(merged, 30);
    // The merge as decided: the new paper with its record, the release
    // number and time, the user's paper kept and named.
    EXPECT_EQ(papers->GetUpdateInfo().PPRNo(), 42);
    // A TDateTime counts in days, so 1.0 / 86400 is one second, which allows for a stored time
    // that has lost its fraction of a second. The update's own date in 2004 would fail here.
    EXPECT_GE(papers->GetUpdateInfo().LastUpdate(), start - 1.0 / 86400);
    EXPECT_GE(papers->IndexOfPaper(NewPaper()), 0);
    EXPECT_TRUE(papers->GetExtraPaperInfo("ExtraInfos", NewPaper()));
    const int mine = papers->IndexOfPaper(ClashPaper());
    ASSERT_GE(mine, 0);
    // The update's paper of this name is read-only, so the flag tells which of the two is in the
    // database now.
    EXPECT_FALSE(papers->GetPaper(mine)->ReadOnly());
    ASSERT_EQ(updater->KeptUserPapers().Count(), 1);
    EXPECT_EQ(updater->KeptUserPapers()[0], ClashPaper());
    EXPECT_NE(updater->KeptUserPapersText().find(ClashPaper()), AnsiString::npos);
    for (const THttpRequest& r : server->Requests) EXPECT_EQ(r.Header("Accept-Encoding"), "identity");
    updater.reset();
    // The check needs the updater gone, because its temporary files may stay for as long as it
    // exists.
    EXPECT_EQ(Listing(tmp), tmpBefore) << "no temporary file stays";
  }
  // The file written at close holds the update.
  papers.reset();
  TPapersV2 reopened(dbFile.string(), true);
  EXPECT_EQ(reopened.GetUpdateInfo().PPRNo(), 42);
  EXPECT_GE(reopened.IndexOfPaper(NewPaper()), 0);
}

TEST_F(PaperUpdate, ThroughAProxyThatAsksForAnAccount) {
  vn::test::TProxyServer proxy(*server, "tanaka", "kagi");
  vn::test::NoSessionBus noBus;
  // The wrong password comes first, so that the same updater can then be tried again with the
  // right one.
  UseProxy("127.0.0.1", proxy.Port(), "tanaka", "wrong");
  const std::string before = Fingerprint();
  MakeUpdater();
  updater->Connect();
  EXPECT_EQ(updater->Page(), upConnectionFailure) << "a wrong password is refused";
  EXPECT_EQ(updater->ConnectCaption(), "再接続"_sj);
  EXPECT_EQ(updater->Downloader().HTTP().LastError(), vn::net::TDownloadError::ProxyAuthentication);
  EXPECT_EQ(Fingerprint(), before);

  // The updater is not made anew, so this works only if the password is read again for the new
  // attempt.
  vn::paper::WriteProxyPassword("kagi");
  // Drops the refused requests, so that the count below covers the successful run alone.
  proxy.Requests.clear();
  updater->Connect();
  ASSERT_EQ(updater->Page(), upQueryUpdate);
  updater->Connect();
  EXPECT_TRUE(updater->Installed());
  // One request for the version file and one for the update. As both carry the account, it is sent
  // at once and not after a first refusal.
  ASSERT_EQ(proxy.Requests.size(), 2u);
  for (const THttpRequest& r : proxy.Requests)
    EXPECT_EQ(r.Header("Proxy-Authorization"), "Basic " + QByteArray("tanaka:kagi").toBase64());
  EXPECT_EQ(papers->GetUpdateInfo().PPRNo(), 42);

  // A password that cannot be read now is said so, and the proxy refuses.
  std::filesystem::remove(vn::secrets::box::KeyFile());
  shown.clear();
  MakeUpdater();
  updater->Connect();
  EXPECT_EQ(updater->Page(), upConnectionFailure);
  EXPECT_TRUE(Shown(vn::paper::ReadProxyPassword().Message));
}

TEST_F(PaperUpdate, HttpsThroughAProxyNeverShowsTheAccountToTheServer) {
  QString cert, key;
  std::string why;
  // Without a certificate that the client accepts there is nothing to test, so the test is skipped
  // with the reason and does not fail.
  if (!vn::test::MakeTrustedCertificate(root, cert, key, why)) GTEST_SKIP() << why;
  // A second server, with TLS, that gives the same answers through Serve. The setting below points
  // to it, so the fixture's own server takes no part here.
  THttpServer origin([this](const THttpRequest& r) { return Serve(r); }, cert, key);
  vn::test::TProxyServer proxy(origin, "tanaka", "kagi");
  WriteSettingString("PPRUpdaterURL", origin.Url("/updater/vardel5/list.vup"));
  WriteSettingInteger("PPRUpdaterTimeout", 5);
  vn::test::NoSessionBus noBus;
  UseProxy("localhost", proxy.Port(), "tanaka", "kagi");
  MakeUpdater();
  updater->Connect();
  ASSERT_EQ(updater->Page(), upQueryUpdate) << int(updater->Downloader().HTTP().LastError());
  updater->Connect();
  EXPECT_TRUE(updater->Installed());
  EXPECT_EQ(origin.Requests.size(), 2u);
  for (const THttpRequest& r : origin.Requests) EXPECT_FALSE(r.Has("Proxy-Authorization"));
  // For HTTPS the client asks the proxy for a tunnel with CONNECT and speaks TLS with the server
  // inside it. The account belongs to the CONNECT request, so neither the server's requests nor
  // the tunnelled bytes may show it.
  for (const THttpRequest& r : proxy.Requests) EXPECT_EQ(r.Method, "CONNECT");
  EXPECT_FALSE(proxy.Tunnelled.contains("tanaka"));
}

// Every bad answer shows its page and changes nothing.
TEST_F(PaperUpdate, BadAnswersLeaveTheDatabaseAsItWas) {
  THttpAnswer silent;
  silent.Kind = THttpAnswer::Silent;
  THttpAnswer truncated = THttpAnswer::Ok(Q(UpdateFile()));
  truncated.Kind = THttpAnswer::Truncated;
  THttpAnswer html = THttpAnswer::Ok("<html><body>Service temporarily unavailable</body></html>");
  html.ContentType = "text/html";
  std::string damaged = UpdateFile();
  // Flips bits in one byte of each 1024, at 512, 1536 and so on. The first 512 bytes, the header
  // of a compound file, stay whole, so the damage is met further inside and not at the signature.
  for (size_t i = 512; i < damaged.size(); i += 1024) damaged[i] ^= 0x5A;
  const std::string half = UpdateFile().substr(0, UpdateFile().size() / 2);
  const std::string notCompound(8192, 'x');
  // Check means that the first Connect fails, Install that the first succeeds and the second
  // fails.
  enum Step { Check, Install };
  const struct Case {
    const char* name;
    THttpAnswer version, update;
    Step step;  // where it fails
    // A transfer or an unpacking that fails leads to upConnectionFailure, where a retry is
    // offered. A plain file that arrives whole but cannot be used as a database leads to upFinish
    // with an error text.
    TUpdatePaperPage page;
    std::function<void(PaperUpdate&)> setup = nullptr;
  } cases[] = {
      {"connection refused", silent, silent, Check, upConnectionFailure,
       [](PaperUpdate&) {
         // Nothing listens on this port, so the connection is refused at once and the prepared
         // answers are not used.
         WriteSettingString("PPRUpdaterURL",
                            "http://localhost:" + std::to_string(vn::test::ClosedPort()) + "/v.vup");
       }},
      {"the default URL, refused before any lookup", silent, silent, Check, upConnectionFailure,
       [](PaperUpdate&) { WriteSettingString("PPRUpdaterURL", vn::paper::kDefaultUpdaterURL); }},
      {"no answer, aborted", silent, silent, Check, upConnectionFailure,
       [](PaperUpdate& t) {
         // Long enough that the abort after 50 ms ends the request, and not the timeout.
         WriteSettingInteger("PPRUpdaterTimeout", 30);
         // OnChange fires more than once while the request runs. The flag, kept in the mutable
         // lambda, sees to it that the question is asked a single time.
         t.onChange = [&t, asked = false]() mutable {
           if (asked || !t.updater->Busy()) return;
           asked = true;
           QTimer::singleShot(50, [&t] { t.updater->AskAbort(); });
         };
       }},
      {"no answer, timed out", silent, silent, Check, upConnectionFailure},
      {"version file 404", THttpAnswer::Status_(404), silent, Check, upConnectionFailure},
      {"version file 500", THttpAnswer::Status_(500), silent, Check, upConnectionFailure},
      {"HTML page for the version file", html, silent, Check, upConnectionFailure},
      {"version file too large", THttpAnswer::Ok(QByteArray(70 * 1024, 'v')), silent, Check, upConnectionFailure},
      {"blank fourth line", THttpAnswer::Ok(VersionFile("upd.ppr") + "\r\n"), silent, Check, upConnectionFailure},
      {"second line without a date", THttpAnswer::Ok(VersionFile("upd.ppr", "42")), silent, Check,
       upConnectionFailure},
      {"update file 404", THttpAnswer::Ok(VersionFile("missing.ppr")), silent, Install, upConnectionFailure},
      {"update file 500", THttpAnswer::Ok(VersionFile("upd.ppr")), THttpAnswer::Status_(500), Install,
       upConnectionFailure},
      {"update file cut short", THttpAnswer::Ok(VersionFile("upd.ppr")), truncated, Install, upConnectionFailure},
      {"update file times out", THttpAnswer::Ok(VersionFile("upd.ppr")), silent, Install, upConnectionFailure},
      {"update file too large", THttpAnswer::Ok(VersionFile("upd.ppr")),
       THttpAnswer::Ok(QByteArray(1536 * 1024, 'b')), Install, upConnectionFailure,
       [](PaperUpdate&) { WriteSettingInteger("PPRUpdaterMaxSize", 1); }},
      {"HTML page for the packed file", THttpAnswer::Ok(VersionFile("upd.ppz")), html, Install,
       upConnectionFailure},
      {"packed file damaged", THttpAnswer::Ok(VersionFile("upd.ppz")),
       THttpAnswer::Ok(Q(PackedUpdateFile().substr(0, PackedUpdateFile().size() - 100))), Install,
       upConnectionFailure},
      {"HTML page for the plain file", THttpAnswer::Ok(VersionFile("upd.ppr")), html, Install, upFinish},
      {"not a compound file", THttpAnswer::Ok(VersionFile("upd.ppr")), THttpAnswer::Ok(Q(notCompound)), Install,
       upFinish},
      {"compound file cut in half", THttpAnswer::Ok(VersionFile("upd.ppr")), THttpAnswer::Ok(Q(half)), Install,
       upFinish},
      {"compound file damaged", THttpAnswer::Ok(VersionFile("upd.ppr")), THttpAnswer::Ok(Q(damaged)), Install,
       upFinish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ExpectUnchanged has closed the database in the round before. It has also shown the file to
    // be unchanged, so opening it again gives the same start.
    if (!papers) OpenDatabase();
    // Set again in each round, because the setup of an earlier case may have changed any of the
    // three settings.
    WriteSettingString("PPRUpdaterURL", server->Url("/updater/vardel5/list.vup"));
    WriteSettingInteger("PPRUpdaterTimeout", 1);
    WriteSettingInteger("PPRUpdaterMaxSize", 256);
    version = c.version;
    update = c.update;
    shown.clear();
    // The hook of the abort case would otherwise stay and abort the cases after it.
    onChange = nullptr;
    closed = false;
    // Runs after the defaults, so that it can override them, and before the updater is made.
    if (c.setup) c.setup(*this);
    const std::string before = Fingerprint();
    MakeUpdater();
    updater->Connect();
    if (c.step == Install) {
      // An Install case needs a good first step. Without this check a failure there could pass for
      // the one the case is about.
      ASSERT_EQ(updater->Page(), upQueryUpdate);
      updater->Connect();
    }
    EXPECT_EQ(updater->Page(), c.page);
    EXPECT_FALSE(updater->Installed());
    EXPECT_FALSE(closed);
    EXPECT_FALSE(updater->Busy());
    if (c.page == upConnectionFailure) {
      EXPECT_EQ(updater->ConnectCaption(), "再接続"_sj);
      EXPECT_TRUE(updater->ConnectEnabled());
    } else {
      EXPECT_EQ(updater->FinishText(), "更新の途中でエラーが発生しました"_sj);
      EXPECT_FALSE(Shown("用紙情報のアップデートが正常に終了しました。"_sj));
    }
    if (std::string(c.name) == "no answer, aborted") {
      EXPECT_TRUE(Shown("中断しますか？"_sj));
    }
    if (std::string(c.name).starts_with("the default URL")) {
      // The page is the same as for a refused connection, so the error code is what shows that the
      // host was turned down beforehand.
      EXPECT_EQ(updater->Downloader().HTTP().LastError(), vn::net::TDownloadError::RefusedHost);
    }
    ExpectUnchanged(before);
  }
}

// This version file ends its lines with LF alone, which is accepted like CR LF. Its number 7 is
// shown with four digits, as 0007.
TEST_F(PaperUpdate, ThreeLinesEndingInALineBreakAndAReleaseOfNone) {
  // The version file's last line may end in a line break.
  version = THttpAnswer::Ok("KORVEDANT VERSION UP FILE\n7,2005/1/2\nupd.ppr\n");
  MakeUpdater();
  updater->Connect();
  ASSERT_EQ(updater->Page(), upQueryUpdate);
  EXPECT_EQ(updater->NewestNumberText(), "最新のパターン番号：0007"_sj);
  EXPECT_TRUE(updater->ConnectEnabled());
  // A number or date of 0 offers nothing.
  version = THttpAnswer::Ok(VersionFile("upd.ppr", "0,2005/1/2"));
  MakeUpdater();
  updater->Connect();
  // A release of 0 is a valid answer and no failure: the page is the usual one, with the button
  // disabled and a note in place of the newest release.
  ASSERT_EQ(updater->Page(), upQueryUpdate);
  EXPECT_TRUE(updater->NoUpdateVisible());
  EXPECT_FALSE(updater->NewestVisible());
  EXPECT_FALSE(updater->ConnectEnabled());
}

TEST_F(PaperUpdate, ALowerReleaseIsStillOfferedAndInstalled) {
  TPaperUpdate installed;
  // Higher than the 42 on the server. The updater does not compare the two, so a user can go back
  // to an older release.
  installed.SetPPRNo(50);
  papers->WriteUpdateInfo(&installed);
  MakeUpdater();
  EXPECT_EQ(updater->CurrentNumberText(), "現在のパターン番号：0050"_sj);
  updater->Connect();
  ASSERT_EQ(updater->Page(), upQueryUpdate);
  EXPECT_TRUE(updater->ConnectEnabled());
  updater->Connect();
  EXPECT_TRUE(updater->Installed());
  EXPECT_EQ(papers->GetUpdateInfo().PPRNo(), 42);
}

TEST_F(PaperUpdate, NoNetworkOffersNothing) {
  // The probe is in place before the updater is made, because the first page already depends on
  // it.
  vn::net::SetNetworkProbe([] { return false; });
  const std::string before = Fingerprint();
  MakeUpdater();
  EXPECT_EQ(updater->Page(), upDisableConnect);
  EXPECT_FALSE(updater->ConnectEnabled());
  // Called although the button is disabled: Connect itself has to do nothing in this state, and
  // the server must not see a request.
  updater->Connect();
  EXPECT_EQ(updater->Page(), upDisableConnect);
  EXPECT_TRUE(server->Requests.empty());
  ExpectUnchanged(before);
}

TEST_F(PaperUpdate, ClosedWhileARequestRuns) {
  // Step 0 closes the updater while the version file is awaited, step 1 while the update file is.
  for (const int step : {0, 1}) {
    SCOPED_TRACE(step);
    if (!papers) OpenDatabase();
    THttpAnswer silent;
    silent.Kind = THttpAnswer::Silent;
    version = step == 0 ? silent : THttpAnswer::Ok(VersionFile("upd.ppz"));
    update = silent;
    // Long enough that the request is still open when the timer closes the updater.
    WriteSettingInteger("PPRUpdaterTimeout", 30);
    const std::string before = Fingerprint();
    MakeUpdater();
    bool gone = false, scheduled = false;
    onChange = [&] {
      // In step 1 the first Connect is busy as well, on upConnecting, so the page decides which
      // request is the one to interrupt.
      if (scheduled || !updater->Busy() || updater->Page() != (step == 0 ? upConnecting : upDownLoading)) return;
      scheduled = true;
      // Destroying the updater here directly would do it inside its own OnChange. The timer does
      // it from the event loop that runs while Connect waits.
      QTimer::singleShot(50, [&] {
        updater->Close();
        updater.reset();
        gone = true;
      });
    };
    // The updater may be destroyed before this call returns, so Connect must be able to come back
    // without its object.
    updater->Connect();
    if (step == 1) {
      ASSERT_TRUE(updater);
      updater->Connect();
    }
    // Without this the round would also pass if the request had ended by itself and nothing had
    // been closed.
    EXPECT_TRUE(gone);
    ExpectUnchanged(before);
  }
}

TEST_F(PaperUpdate, TemporaryFilesGoWhenNothingWasInstalled) {
  version = THttpAnswer::Ok(VersionFile("upd.ppz"));
  MakeUpdater();
  updater->Connect();
  ASSERT_EQ(updater->Page(), upQueryUpdate);
  const AnsiString ppr = updater->Downloader().DownloadFileName();
  EXPECT_TRUE(fs::exists(ppr));
  EXPECT_EQ(fs::path(ppr).parent_path(), tmp);
  EXPECT_EQ(fs::path(ppr).filename().string().substr(0, 3), "PPR");
  // Both files are there after the version check, before anything has been downloaded.
  EXPECT_EQ(Listing(tmp).size(), tmpBefore.size() + 2) << "the PPR and the PPZ file";
  // A second check leaves no files of the first behind.
  ASSERT_TRUE(updater->Downloader().CheckVersion());
  // The count is the same as before, so the two files of the first check were removed or used
  // again.
  EXPECT_EQ(Listing(tmp).size(), tmpBefore.size() + 2);
  updater->Close();
  // Close alone removes the files; the updater still exists at this point.
  EXPECT_EQ(Listing(tmp), tmpBefore);
}

TEST_F(PaperUpdate, ManualUpdateFromAFilePlainOrPacked) {
  for (const bool packed : {false, true}) {
    SCOPED_TRACE(packed ? "packed" : "plain");
    if (!papers) {
      // The round before has written the update into the file at close, so the saved bytes are put
      // back to start from release 0 again.
      std::ofstream(dbFile, std::ios::binary | std::ios::trunc) << dbBytes;
      OpenDatabase();
    }
    const fs::path file = root / (packed ? "update.ppz" : "update.ppr");
    // The stream is a temporary that ends with this statement, so the file is complete before it
    // is chosen.
    std::ofstream(file, std::ios::binary) << (packed ? PackedUpdateFile() : UpdateFile());
    shown.clear();
    closed = false;
    MakeUpdater();
    updater->SetManual(true);
    EXPECT_EQ(updater->ConnectCaption(), "更新"_sj);
    // In manual mode there is nothing to install until a file has been chosen.
    EXPECT_FALSE(updater->ConnectEnabled());
    ASSERT_TRUE(updater->ChooseFile(file.string()));
    EXPECT_EQ(updater->ManualNumberText(), "更新ファイルのパターン番号：0042"_sj);
    EXPECT_EQ(updater->ManualDateText(), "更新ファイルのファイル日付：2004年5月20日"_sj);
    EXPECT_TRUE(updater->ConnectEnabled());
    // The answer given to the question that Connect asks next. No must leave the release at 0.
    answer = mrNo;
    updater->Connect();
    EXPECT_TRUE(Shown("用紙情報を更新します。よろしいですか？"_sj));
    EXPECT_EQ(papers->GetUpdateInfo().PPRNo(), 0) << "No changes nothing";
    answer = mrYes;
    // The file is not chosen again, so the choice has to outlast the No.
    updater->Connect();
    EXPECT_TRUE(updater->Installed());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Shown("用紙情報のアップデートが正常に終了しました。"_sj));
    EXPECT_EQ(papers->GetUpdateInfo().PPRNo(), 42);
    EXPECT_EQ(updater->CurrentNumberText(), "現在のパターン番号：0042"_sj);
    EXPECT_FALSE(updater->ConnectEnabled());
    // Checked while the updater still exists, so a manual update cleans up as soon as it is done.
    EXPECT_EQ(Listing(tmp), tmpBefore);
    EXPECT_EQ(Bytes(file), packed ? PackedUpdateFile() : UpdateFile()) << "the chosen file stays as it was";
    updater.reset();
    // Closing writes the update into the file, and the empty pointer tells the next round to
    // restore it.
    papers.reset();
  }
}

TEST_F(PaperUpdate, ManualUpdateRefusesAFileThatIsNoPaperDatabase) {
  const fs::path file = root / "update.ppz";
  // The name says packed and the content is neither packed nor a database. The refusal shows one
  // box and leaves the button disabled.
  std::ofstream(file, std::ios::binary) << "<html>no paper file</html>";
  const std::string before = Fingerprint();
  MakeUpdater();
  updater->SetManual(true);
  EXPECT_FALSE(updater->ChooseFile(file.string()));
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_FALSE(updater->ConnectEnabled());
  // With no accepted file Connect has nothing to install, and the check below shows that it
  // changed nothing.
  updater->Connect();
  ExpectUnchanged(before);
}

// ---- the version file on its own ----

TEST(VersionFile, ItsRules) {
  // A wrong title, a missing comma, too few lines or a blank line after the third make the file
  // invalid. A number or date that cannot be read does not: "x" gives version 0 and month 13 gives
  // date 0, which the updater then treats as no update.
  const struct {
    const char* text;
    bool ok;
    int version;
    TDateTime date;
    const char* file;
  } cases[] = {
      {"KORVEDANT VERSION UP FILE\r\n12,2004/5/20\r\nupd.ppz", true, 12, EncodeDate(2004, 5, 20), "upd.ppz"},
      {"Korvedant Version Up File\n12,2004/5/20\nupd.ppz\n", true, 12, EncodeDate(2004, 5, 20), "upd.ppz"},
      {"KORVEDANT VERSION UP FILE\r\nx,2004/5/20\r\nupd.ppr", true, 0, EncodeDate(2004, 5, 20), "upd.ppr"},
      {"KORVEDANT VERSION UP FILE\r\n12,2004/13/20\r\nupd.ppr", true, 12, 0, "upd.ppr"},
      {"KORVEDANT VERSION UP FILE\r\n12,2004/5/20\r\nupd.ppz\r\n\r\n", false, 0, 0, ""},
      {"KORVEDANT VERSION UP FILE\r\n12,2004/5/20", false, 0, 0, ""},
      {"KORVEDANT VERSION UP\r\n12,2004/5/20\r\nupd.ppz", false, 0, 0, ""},
      {"KORVEDANT VERSION UP FILE\r\n12\r\nupd.ppz", false, 0, 0, ""},
      {"", false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    vn::paper::TVersionInfo info;
    ASSERT_EQ(vn::paper::ParseVersionFile(c.text, info), c.ok);
    // For a refused file the content of info is not checked, so callers cannot count on it.
    if (!c.ok) continue;
    EXPECT_EQ(info.Version, c.version);
    EXPECT_EQ(info.Date, c.date);
    EXPECT_EQ(info.FileName, c.file);
  }
}

TEST(VersionFile, ReleaseDates) {
  // The time of day as a fraction of a day, to be added to the whole number that EncodeDate gives.
  TDateTime t = 0;
  TryEncodeTime(13, 30, 5, 0, t);
  // Anything that is no real date gives 0: 30 February, hour 25, a missing day, a year too large
  // for the number. In "2004/05/20 13:30:05" the tokens are 2004, /, 05, /, 20 and 13, so the hour
  // is the sixth; with a T in that place the time is left out and the date still counts.
  const struct {
    std::string text;
    TDateTime value;
  } cases[] = {
      {"2004/5/20", EncodeDate(2004, 5, 20)},
      {"2004/05/20 13:30:05", EncodeDate(2004, 5, 20) + t},
      {"2004年5月20日"_sj, EncodeDate(2004, 5, 20)},
      {"　2004　年 5 月 20 日"_sj, EncodeDate(2004, 5, 20)},
      // The sixth token is the hour, whatever it is.
      {"2004-5-20T13:30:05", EncodeDate(2004, 5, 20)},
      {"2004/2/30", 0},
      {"2004/5/20 25:00:00", 0},
      {"2004/5", 0},
      {"99999999999/5/20", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    // The texts are in Shift-JIS and are turned into UTF-8 for the trace alone; the parser gets
    // them as they are.
    SCOPED_TRACE(vn::SjisToUtf8(c.text));
    EXPECT_DOUBLE_EQ(vn::paper::ParseReleaseDate(c.text), c.value);
  }
}

TEST(VersionFile, TheUpdateFileLiesBesideIt) {
  // The last part of the path is replaced, while host, port and folders stay.
  EXPECT_EQ(vn::paper::UpdateFileURL("http://h:81/a/b/list.vup", "upd.ppz"), "http://h:81/a/b/upd.ppz");
  EXPECT_EQ(vn::paper::UpdateFileURL(vn::paper::kDefaultUpdaterURL, "x.ppr"),
            "http://update.valdernest.invalid/updater/vardel5/ppr/x.ppr");
}

}  // namespace
