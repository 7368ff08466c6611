// The HTTP client against a server and a proxy inside the test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "platform/net/http_download.h"
#include "platform/vcl/application.h"
#include "support/http_test_server.h"

using vn::net::TDownloadError;
using vn::test::THttpAnswer;
using vn::test::THttpRequest;
using vn::test::THttpServer;

namespace {

// Gives each test a directory named after it and one event log. The log is not cleared between
// requests, so tests that loop over cases clear it themselves.
class HttpDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    vn::vcl::EnsureQtApplication();
    dir = std::filesystem::path(std::getenv("TMPDIR")) /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an interrupted earlier run may have left, since a stale file would upset the
    // checks for missing files.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // The probe outlives the test that sets it, so it is reset here or later tests would find no
    // network.
    vn::net::SetNetworkProbe(nullptr);
    // Objects released with deleteLater wait for an event loop; none is running here, so their
    // deletion is forced before the directory goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::filesystem::remove_all(dir);
  }
  // Records the events in order.
  void Watch(THTTPDownload& d) {
    // Only the events that can be followed by another one end in a space. The last word can then
    // be matched with ends_with, and "connection-failed" is never taken for "failure".
    d.OnConnect = [this](TObject*) { events += "connect "; };
    d.OnPacketRecieved = [this](TObject*) { events += "packet "; };
    d.OnSuccess = [this](TObject*) { events += "success"; };
    d.OnFailure = [this](TObject*) { events += "failure"; };
    d.OnConnectionFailed = [this](TObject*) { events += "connection-failed"; };
  }
  std::filesystem::path dir;
  std::string events;
};

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(HttpDownload, FetchesIntoMemoryWithTheHeadersAskedFor) {
  const QByteArray body(3000, 'v');
  THttpServer server([&](const THttpRequest&) { return THttpAnswer::Ok(body); });
  THTTPDownload d;
  Watch(d);
  EXPECT_EQ(d.Port(), 80);
  d.SetURL(server.Url("/list.vup"));
  EXPECT_EQ(d.BytesPercent(), 0);
  // Get returns only when the request is over, so the results can be checked on the next line.
  d.Get();
  EXPECT_TRUE(d.Delivered());
  EXPECT_EQ(d.DownloadFileStr(), body.toStdString());
  EXPECT_EQ(d.BytesTotal(), 3000);
  EXPECT_EQ(d.BytesRecieved(), 3000);
  EXPECT_EQ(d.BytesPercent(), 100);
  EXPECT_EQ(d.StatusCode(), 200);
  // How many packet events arrive depends on how the body is split up on the way, so only the
  // start and the end of the log are fixed.
  EXPECT_EQ(events.rfind("connect packet ", 0), 0u) << events;
  EXPECT_TRUE(events.ends_with("success")) << events;
  ASSERT_EQ(server.Requests.size(), 1u);
  const THttpRequest& r = server.Requests[0];
  EXPECT_EQ(r.Method, "GET");
  EXPECT_EQ(r.Path(), "/list.vup");
  // Identity asks for an uncompressed body, which keeps the byte counts comparable with the
  // announced length.
  EXPECT_EQ(r.Header("Accept-Encoding"), "identity");
  EXPECT_EQ(r.Header("User-Agent"), "test_platform");
  EXPECT_FALSE(r.Has("Proxy-Authorization"));
}

TEST_F(HttpDownload, FetchesIntoAFileAndKeepsNothingInMemory) {
  QByteArray body;
  // Since 7 is odd, every run of 256 bytes holds each byte value once, including zero, CR and LF.
  // A text-mode write or a stop at a zero byte would therefore change the file.
  for (int i = 0; i < 200000; ++i) body.append(char(i * 7));
  THttpServer server([&](const THttpRequest&) { return THttpAnswer::Ok(body); });
  THTTPDownload d;
  const auto file = dir / "update.ppr";
  d.SetDownloadFileName(file.string());
  EXPECT_TRUE(d.DownloadMode());
  d.SetURL(server.Url("/upd.ppr"));
  d.Get();
  EXPECT_TRUE(d.Delivered());
  // With a file name set the body goes to disk only, and the string stays empty.
  EXPECT_EQ(d.DownloadFileStr(), "");
  EXPECT_EQ(ReadFile(file), body.toStdString());
}

TEST_F(HttpDownload, PortOfTheUrlOrThePortPropertyForHttp) {
  THttpServer server([](const THttpRequest&) { return THttpAnswer::Ok("x"); });
  THTTPDownload d;
  d.SetPort(server.Port());
  d.SetURL("http://localhost/a");
  d.Get();
  EXPECT_TRUE(d.Delivered()) << "the Port property serves a URL without one";
  // Nothing listens on this port, so the request can succeed only if the port in the URL is used.
  d.SetPort(vn::test::ClosedPort());
  d.SetURL(server.Url("/b"));
  d.Get();
  EXPECT_TRUE(d.Delivered()) << "a port in the URL wins";
}

// Each way a request can fail: not delivered, the reason, the right event,
// and no file left behind.
TEST_F(HttpDownload, BadAnswersAreFailuresAndLeaveNoFile) {
  struct Case {
    const char* name;
    THttpAnswer answer;
    TDownloadError error;
    const char* event;
    // Zero sets no limit: the truncated 5000-byte body is reported as Truncated, not as TooLarge.
    int64_t maxSize = 0;
  };
  THttpAnswer truncated = THttpAnswer::Ok(QByteArray(5000, 't'));
  truncated.Kind = THttpAnswer::Truncated;
  THttpAnswer closed;
  closed.Kind = THttpAnswer::Close;
  THttpAnswer silent;
  silent.Kind = THttpAnswer::Silent;
  THttpAnswer unannounced = THttpAnswer::Ok(QByteArray(5000, 'u'));
  // Without a length the client cannot refuse at the headers; it has to count and stop once the
  // body passes 4096 bytes.
  unannounced.SendLength = false;
  const Case cases[] = {
      {"404", THttpAnswer::Status_(404), TDownloadError::HttpStatus, "failure"},
      {"500", THttpAnswer::Status_(500), TDownloadError::HttpStatus, "failure"},
      {"truncated body", truncated, TDownloadError::Truncated, "failure"},
      {"closed without answer", closed, TDownloadError::Connection, "connection-failed"},
      {"silent until the time-out", silent, TDownloadError::Timeout, "failure"},
      {"announced too large", THttpAnswer::Ok(QByteArray(5000, 'l')), TDownloadError::TooLarge, "failure", 4096},
      {"unannounced too large", unannounced, TDownloadError::TooLarge, "failure", 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THttpServer server([&](const THttpRequest&) { return c.answer; });
    THTTPDownload d;
    Watch(d);
    events.clear();
    // Ends the silent case after one second; that server never answers, so Get would otherwise
    // keep waiting.
    d.SetTransferTimeout(1000);
    d.SetMaxSize(c.maxSize);
    const auto file = dir / "target";
    // The target exists before the request, so a failure must remove an older file of that name as
    // well as a partial download.
    std::ofstream(file) << "old";
    d.SetDownloadFileName(file.string());
    d.SetURL(server.Url("/f"));
    d.Get();
    EXPECT_FALSE(d.Delivered());
    EXPECT_EQ(d.LastError(), c.error);
    EXPECT_TRUE(events.ends_with(c.event)) << events;
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

TEST_F(HttpDownload, RefusedBeforeAnyConnection) {
  // The .invalid names are refused by host, whatever the letter case and even with the trailing
  // root dot. Schemes other than http and https count as bad URLs, as does text that is no URL.
  // The closed port is the one case that gets as far as trying to connect.
  const struct {
    std::string url;
    TDownloadError error;
  } cases[] = {
      {"http://localhost:" + std::to_string(vn::test::ClosedPort()) + "/x", TDownloadError::Connection},
      {"http://update.valdernest.invalid/updater/x.vup", TDownloadError::RefusedHost},
      {"https://INVALID./x", TDownloadError::RefusedHost},
      {"ftp://localhost/x", TDownloadError::BadUrl},
      {"file:///etc/passwd", TDownloadError::BadUrl},
      {"not a url", TDownloadError::BadUrl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    THTTPDownload d;
    Watch(d);
    events.clear();
    d.SetURL(c.url);
    d.Get();
    EXPECT_FALSE(d.Delivered());
    EXPECT_EQ(d.LastError(), c.error);
    // The whole log is compared, so a connect event before the refusal would fail the test.
    EXPECT_EQ(events, "connection-failed");
  }
}

TEST_F(HttpDownload, AbortEndsARequestThatNeverAnswers) {
  THttpAnswer silent;
  silent.Kind = THttpAnswer::Silent;
  THttpServer server([&](const THttpRequest&) { return silent; });
  THTTPDownload d;
  Watch(d);
  // Zero turns the time-out off, leaving Abort as the only thing that can end this request.
  d.SetTransferTimeout(0);
  d.SetURL(server.Url("/x"));
  // Replaces the handler set by Watch, so "connect " is missing from the log below. The timer
  // fires inside the event loop that Get runs while it waits, which is how Abort can be called
  // during a blocking call.
  d.OnConnect = [&](TObject*) { QTimer::singleShot(50, [&] { d.Abort(); }); };
  d.Get();
  EXPECT_FALSE(d.Delivered());
  EXPECT_EQ(d.LastError(), TDownloadError::Aborted);
  EXPECT_EQ(events, "failure");
}

TEST_F(HttpDownload, DestroyedWhileItsRequestRuns) {
  THttpAnswer silent;
  silent.Kind = THttpAnswer::Silent;
  THttpServer server([&](const THttpRequest&) { return silent; });
  // On the heap because the timer below deletes it while its own Get is still on the stack.
  auto* d = new THTTPDownload;
  const auto file = dir / "partial";
  d->SetDownloadFileName(file.string());
  d->SetURL(server.Url("/x"));
  bool after = false;
  // After this delete Get must return without touching a member or raising an event, since its
  // object is gone. The destructor also has to end the request and remove the partial file.
  d->OnConnect = [&](TObject*) { QTimer::singleShot(20, [&] { delete d; }); };
  // Both handlers set a local flag that outlives the object, so a late event can still be seen.
  d->OnFailure = d->OnSuccess = [&](TObject*) { after = true; };
  d->Get();
  EXPECT_FALSE(after) << "no event after the object went";
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(HttpDownload, WithoutANetworkNothingHappens) {
  // Set before the object is made and its properties are assigned, so the whole life of the client
  // is spent without a network.
  vn::net::SetNetworkProbe([] { return false; });
  THttpServer server([](const THttpRequest&) { return THttpAnswer::Ok("x"); });
  THTTPDownload d;
  Watch(d);
  d.SetURL(server.Url("/x"));
  d.SetPort(8080);
  d.SetProxy("proxy");
  EXPECT_FALSE(d.NetworkAvailable());
  // The values assigned above read back as empty or zero; even the port does not fall back to its
  // usual 80.
  EXPECT_EQ(d.URL(), "");
  EXPECT_EQ(d.Port(), 0);
  EXPECT_EQ(d.Proxy(), "");
  d.Get();
  EXPECT_FALSE(d.Delivered());
  // A missing network is silent: Get raises no failure event, so callers have to ask
  // NetworkAvailable or Delivered.
  EXPECT_EQ(events, "");
  EXPECT_TRUE(server.Requests.empty());
}

// ---- through a proxy ----

TEST_F(HttpDownload, HttpThroughAProxySendsTheAccountAsAHeader) {
  THttpServer origin([](const THttpRequest&) { return THttpAnswer::Ok("version"); });
  // The account goes out in the program's own encoding.
  vn::test::TProxyServer proxy(origin, "user", QByteArray::fromStdString("合言葉"_sj));
  const struct {
    const char* name;
    AnsiString user, pass;
  } cases[] = {
      {"right account", "user", "合言葉"_sj},
      {"wrong password", "user", "wrong"},
      {"no account", "", "secret"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One proxy serves all the cases, and Requests[0] below must belong to the current one.
    proxy.Requests.clear();
    THTTPDownload d;
    d.SetProxy("127.0.0.1");
    d.SetProxyPort(proxy.Port());
    d.SetProxyUserName(c.user);
    d.SetProxyUserPass(c.pass);
    d.SetURL(origin.Url("/list.vup"));
    d.Get();
    ASSERT_FALSE(proxy.Requests.empty());
    const THttpRequest& r = proxy.Requests[0];
    EXPECT_EQ(r.Method, "GET");
    EXPECT_EQ(r.Path(), "/list.vup");
    // The user name decides: without one no header is sent, even though a password is set.
    if (c.user.empty()) {
      EXPECT_FALSE(r.Has("Proxy-Authorization"));
    } else {
      // The very first request must carry the account, without waiting for a challenge. It is the
      // Base64 form of the raw bytes, so "user:wrong" goes out as "Basic dXNlcjp3cm9uZw==".
      const QByteArray account = QByteArray::fromStdString(c.user + ":" + c.pass);
      EXPECT_EQ(r.Header("Proxy-Authorization"), "Basic " + account.toBase64());
    }
    const bool right = c.user == "user" && c.pass == "合言葉"_sj;
    EXPECT_EQ(d.Delivered(), right);
    if (!right) {
      EXPECT_EQ(d.LastError(), TDownloadError::ProxyAuthentication);
    }
  }
}

TEST_F(HttpDownload, HttpsThroughAProxyAnswersItsChallengeOnly) {
  QString cert, key;
  std::string why;
  // Without a certificate the client trusts, the TLS handshake cannot succeed, so the test is
  // skipped with the reason.
  if (!vn::test::MakeTrustedCertificate(dir, cert, key, why)) GTEST_SKIP() << why;
  THttpServer origin([](const THttpRequest&) { return THttpAnswer::Ok("over tls"); }, cert, key);
  vn::test::TProxyServer proxy(origin, "user", "secret");
  for (const char* pass : {"secret", "wrong"}) {
    SCOPED_TRACE(pass);
    proxy.Requests.clear();
    proxy.Tunnelled.clear();
    origin.Requests.clear();
    THTTPDownload d;
    d.SetProxy("127.0.0.1");
    d.SetProxyPort(proxy.Port());
    d.SetProxyUserName("user");
    d.SetProxyUserPass(pass);
    d.SetTransferTimeout(5000);
    d.SetURL(origin.Url("/list.vup"));
    d.Get();
    ASSERT_FALSE(proxy.Requests.empty());
    // For https the proxy is only asked to open a tunnel; the real request travels inside it.
    for (const THttpRequest& r : proxy.Requests) EXPECT_EQ(r.Method, "CONNECT");
    EXPECT_FALSE(proxy.Tunnelled.contains("Proxy-Authorization"));
    // The origin sees requests after decryption, so this catches a header that TLS would hide from
    // a search of the tunnelled bytes.
    for (const THttpRequest& r : origin.Requests) EXPECT_FALSE(r.Has("Proxy-Authorization"));
    if (std::string(pass) == "secret") {
      EXPECT_TRUE(d.Delivered()) << int(d.LastError());
      EXPECT_EQ(d.DownloadFileStr(), "over tls");
      ASSERT_EQ(origin.Requests.size(), 1u);
    } else {
      EXPECT_FALSE(d.Delivered());
      EXPECT_EQ(d.LastError(), TDownloadError::ProxyAuthentication);
      // A rejected account means no tunnel, so nothing may reach the origin.
      EXPECT_TRUE(origin.Requests.empty());
    }
  }
}

}  // namespace

namespace {

TEST_F(HttpDownload, RedirectsAreFollowedButNeverCarryTheAccountIntoATunnel) {
  const quint16 tlsPort = vn::test::ClosedPort();
  // Answers by path: three paths redirect, and any other, such as the "/here" that "/moved" points
  // to, delivers the body.
  THttpServer origin([&](const THttpRequest& r) {
    THttpAnswer a = THttpAnswer::Status_(302);
    if (r.Path() == "/moved") {
      a.Headers.append(qMakePair(QByteArray("Location"), QByteArray("/here")));
    } else if (r.Path() == "/to-tls") {
      a.Headers.append(
          qMakePair(QByteArray("Location"), "https://localhost:" + QByteArray::number(tlsPort) + "/x"));
    } else if (r.Path() == "/to-invalid") {
      // The host rule must hold for redirect targets too, not just for the URL that was set.
      a.Headers.append(qMakePair(QByteArray("Location"), QByteArray("http://elsewhere.invalid/x")));
    } else {
      a = THttpAnswer::Ok("arrived");
    }
    return a;
  });
  vn::test::TProxyServer proxy(origin, "user", "pw");
  const struct {
    const char* path;
    bool delivered;
  } cases[] = {{"/moved", true}, {"/to-tls", false}, {"/to-invalid", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    proxy.Requests.clear();
    THTTPDownload d;
    d.SetProxy("127.0.0.1");
    d.SetProxyPort(proxy.Port());
    d.SetProxyUserName("user");
    d.SetProxyUserPass("pw");
    d.SetURL(origin.Url(c.path));
    d.Get();
    EXPECT_EQ(d.Delivered(), c.delivered);
    if (c.delivered) {
      EXPECT_EQ(d.DownloadFileStr(), "arrived");
    }
    // Failing to deliver is not enough for "/to-tls": the client must stop at the redirect and not
    // even ask the proxy for a tunnel, because that request could carry the account.
    for (const THttpRequest& r : proxy.Requests) EXPECT_NE(r.Method, "CONNECT");
  }
}

}  // namespace
