/*
 * Performs one HTTP GET at a time and reports the outcome through an error value and events. Get
 * checks the URL, opens the output, builds the request and hands it to the session, whose nested
 * event loop serves the reply's signals and the time-out until the reply ends. The session writes
 * the counters, error and body straight into the owner; Get then closes the file, cleans up and
 * fires the final event. Handlers run inside that loop and may delete the owner, so Get asks the
 * alive flag before it touches a member again.
 */
#include "platform/net/http_download.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "platform/rtl/numerics.h"
#include "platform/vcl/application.h"

VN_PUBLISHED(THTTPDownload) {
  p.Bool("DownloadMode", &THTTPDownload::DownloadMode, &THTTPDownload::SetDownloadMode);
  p.String("DownloadFileName", &THTTPDownload::DownloadFileName, &THTTPDownload::SetDownloadFileName);
  p.Integer("Port", &THTTPDownload::Port, &THTTPDownload::SetPort);
  p.String("Proxy", &THTTPDownload::Proxy, &THTTPDownload::SetProxy);
  p.Integer("ProxyPort", &THTTPDownload::ProxyPort, &THTTPDownload::SetProxyPort);
  p.String("URL", &THTTPDownload::URL, &THTTPDownload::SetURL);
}

namespace vn::net {

namespace {
// Hands out a reference to the one stored function, so a replacement put in through it is seen by
// later probes.
std::function<bool()>& NetworkProbe() {
  static std::function<bool()> probe;
  return probe;
}

QString ToQt(const AnsiString& s) { return QString::fromStdString(vn::SjisToUtf8(s)); }

// Opening truncates, so an existing file loses its content here, before the first byte arrives. An
// empty name counts as a failed open.
bool OpenOutput(QFile& file, const AnsiString& name) {
  file.setFileName(ToQt(name));
  return !name.empty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

// Case and trailing dots are levelled first: "a.Invalid." becomes "a.invalid" and matches, while
// "notinvalid" does not, since a suffix needs its dot.
bool IsInvalidHost(const QString& host) {
  QString h = host.toLower();
  while (h.endsWith('.')) h.chop(1);
  return h == QLatin1String("invalid") || h.endsWith(QLatin1String(".invalid"));
}

// The program's file name without its extension, as the request names it.
QByteArray ProgramName() {
  std::string path = vn::SjisToUtf8(Application->ExeName());
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) path.erase(0, slash + 1);
  // Only the last extension goes: "app.v1.bin" gives "app.v1". A dot in first place is part of the
  // name, so ".tool" stays whole.
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && dot > 0) path.erase(dot);
  return QByteArray::fromStdString(path.empty() ? std::string("valdernest") : path);
}
}  // namespace

void SetNetworkProbe(std::function<bool()> Probe) { NetworkProbe() = std::move(Probe); }

bool ProbeNetwork() {
  if (NetworkProbe()) return NetworkProbe()();
  // Creating the socket is the whole test; nothing is sent, so true does not mean that a server
  // can be reached.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The Qt side of one download object: the manager and the running request.
class THttpSession : public QObject {
 public:
  explicit THttpSession(THTTPDownload* owner) : FOwner(owner) {
    FManager = new QNetworkAccessManager(this);
    // Each sign of progress starts this single-shot timer again, so it measures silence and not
    // the length of the transfer.
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { TimedOut(); });
  }

  // Runs one request to its end; false when the owner went away meanwhile.
  bool Run(const QNetworkRequest& request, const QNetworkProxy& proxy);
  // Whether a redirect may be followed: never to a refused host, and a
  // request that carries the proxy account as a header never into a tunnel.
  bool RedirectAllowed(const QUrl& to, bool accountHeader) const {
    return !IsInvalidHost(to.host()) && !(accountHeader && to.scheme().toLower() == QLatin1String("https"));
  }
  void Abort() {
    if (FReply) FReply->abort();
  }
  // The owner goes: no more calls into it, the loop ends at once.
  void Detach() {
    // The owner is cleared before the abort, so a slot that still runs finds null and leaves. With
    // the reply disconnected, its finished signal no longer ends the loop, hence the explicit quit
    // below.
    FOwner = nullptr;
    if (FReply) {
      FReply->disconnect(this);
      FReply->abort();
    }
    FTimer.stop();
    if (FLoop) FLoop->quit();
  }
  bool Running() const { return FLoop != nullptr; }
  QFile& Output() { return FOutput; }

 private:
  void Restart() {
    if (FOwner && FOwner->FTransferTimeout > 0) FTimer.start(FOwner->FTransferTimeout);
  }
  void TimedOut() {
    if (!FOwner || !FReply) return;
    // The reason is recorded before the abort: the cancelled reply would otherwise be reported as
    // Aborted, and Fail keeps the first error only.
    FOwner->Fail(TDownloadError::Timeout);
    FReply->abort();
  }
  void MetaData();
  void ReadBody();

  THTTPDownload* FOwner;
  QNetworkAccessManager* FManager;
  QPointer<QNetworkReply> FReply;
  // Points to a loop on Run's stack, and is set only while that loop is being served; Running and
  // the owner's destructor rely on it.
  QEventLoop* FLoop = nullptr;
  QTimer FTimer;
  QFile FOutput;
  // Kept apart from the total because an announced length of 0 is a known length too.
  bool FHaveLength = false;
};

bool THttpSession::Run(const QNetworkRequest& request, const QNetworkProxy& proxy) {
  // Credentials and connections of an earlier request (another proxy
  // account, perhaps) must not answer for this one.
  FManager->clearAccessCache();
  FManager->clearConnectionCache();
  FManager->setProxy(proxy);
  FHaveLength = false;
  QNetworkReply* reply = FManager->get(request);
  FReply = reply;
  QObject::connect(reply, &QNetworkReply::requestSent, this, [this] {
    Restart();
    if (FOwner) FOwner->Fire(FOwner->OnConnect);
  });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this] { MetaData(); });
  QObject::connect(reply, &QNetworkReply::readyRead, this, [this] { ReadBody(); });
  const bool accountHeader = request.hasRawHeader("Proxy-Authorization");
  // Under the user-verified policy Qt follows a redirect only after redirectAllowed is emitted, so
  // each hop passes the check here. A refused one ends the request as Failed.
  QObject::connect(reply, &QNetworkReply::redirected, this, [this, reply, accountHeader](const QUrl& to) {
    if (RedirectAllowed(to, accountHeader)) {
      Restart();
      emit reply->redirectAllowed();
    } else if (FOwner) {
      FOwner->Fail(TDownloadError::Failed);
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, this, [this] {
    if (FLoop) FLoop->quit();
  });
  QEventLoop loop;
  FLoop = &loop;
  Restart();
  // A reply that has already finished would send no further signal to end the loop.
  if (!reply->isFinished()) loop.exec();
  FLoop = nullptr;
  FTimer.stop();
  // Takes the bytes still buffered when the reply finished; without them the length comparison
  // below could report Truncated for a complete body.
  if (FOwner && FReply) ReadBody();
  if (!FOwner) {
    reply->deleteLater();
    return false;
  }
  THTTPDownload& d = *FOwner;
  // Reads as 0 when no answer arrived, which the mapping below uses to tell a failed connection
  // from a broken transfer.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  d.FStatusCode = status;
  using E = TDownloadError;
  // An error recorded during the loop is the real cause; the reply's own code is consulted only
  // when there is none. With 500 bytes announced and 400 received, a reply without error becomes
  // Truncated.
  if (d.FError == E::None) {
    switch (reply->error()) {
      case QNetworkReply::NoError:
        if (status < 200 || status > 299)
          d.Fail(E::HttpStatus);
        else if (FHaveLength && d.FBytesRecieved != d.FBytesTotal)
          d.Fail(E::Truncated);
        break;
      case QNetworkReply::OperationCanceledError: d.Fail(E::Aborted); break;
      case QNetworkReply::ConnectionRefusedError:
      case QNetworkReply::HostNotFoundError:
      case QNetworkReply::TimeoutError:
      case QNetworkReply::SslHandshakeFailedError:
      case QNetworkReply::TemporaryNetworkFailureError:
      case QNetworkReply::NetworkSessionFailedError:
      case QNetworkReply::UnknownNetworkError:
      case QNetworkReply::ProxyConnectionRefusedError:
      case QNetworkReply::ProxyConnectionClosedError:
      case QNetworkReply::ProxyNotFoundError:
      case QNetworkReply::ProxyTimeoutError: d.Fail(E::Connection); break;
      case QNetworkReply::ProxyAuthenticationRequiredError: d.Fail(E::ProxyAuthentication); break;
      // Once a status is known the server had begun to answer, so the close cut the body short;
      // without one it counts as a connection failure.
      case QNetworkReply::RemoteHostClosedError: d.Fail(status ? E::Truncated : E::Connection); break;
      // Qt reports answers such as 404 as errors of their own; the status turns them into
      // HttpStatus, while a failure under a 2xx status stays Failed.
      default: d.Fail(status >= 300 ? E::HttpStatus : E::Failed); break;
    }
  }
  reply->deleteLater();
  FReply = nullptr;
  return true;
}

void THttpSession::MetaData() {
  if (!FOwner || !FReply) return;
  Restart();
  const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
  const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A redirect's own length says nothing about the body that follows.
  if (!length.isValid() || (status >= 300 && status < 400)) return;
  const qint64 n = length.toLongLong();
  if (n < 0) return;
  // An announced size over the bound ends the request before the body is fetched.
  if (FOwner->FMaxSize > 0 && n > FOwner->FMaxSize) {
    FOwner->Fail(TDownloadError::TooLarge);
    FReply->abort();
    return;
  }
  FHaveLength = true;
  // The counter is an int, so a length of 3000000000 shows as 2147483647; ReadBody fails such a
  // body once its count would pass that value.
  FOwner->FBytesTotal = n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

void THttpSession::ReadBody() {
  if (!FOwner || !FReply || !FReply->isOpen()) return;
  THTTPDownload& d = *FOwner;
  // The data is taken out of the reply before the checks, so the bytes of an error page are
  // dropped and do not pile up in its buffer.
  const QByteArray data = FReply->readAll();
  if (data.isEmpty() || d.FError != TDownloadError::None) return;
  Restart();
  const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // An error page is no body of ours.
  if (status < 200 || status > 299) return;
  // Added in 64 bits, and checked before anything is stored: with a bound of 1000 and 900
  // received, a block of 200 makes 1100 and is not kept.
  const int64_t received = int64_t(d.FBytesRecieved) + data.size();
  if ((d.FMaxSize > 0 && received > d.FMaxSize) || received > INT32_MAX) {
    d.Fail(TDownloadError::TooLarge);
    FReply->abort();
    return;
  }
  if (d.FDownloadMode) {
    if (FOutput.write(data) != data.size()) {
      d.Fail(TDownloadError::File);
      FReply->abort();
      return;
    }
  } else {
    d.FBody.append(data.constData(), static_cast<size_t>(data.size()));
  }
  // Counted only after the block is stored, so a handler of the event sees a number that matches
  // the body.
  d.FBytesRecieved = static_cast<int>(received);
  d.Fire(d.OnPacketRecieved);
}

}  // namespace vn::net

using vn::net::OpenOutput;
using vn::net::TDownloadError;

// Availability is fixed here for the object's life. Without it there is no session, the setters
// change nothing and Get returns without firing an event.
THTTPDownload::THTTPDownload(TComponent* Owner) : TComponent(Owner), FAvailable(vn::net::ProbeNetwork()) {
  if (FAvailable) FSession = std::make_unique<vn::net::THttpSession>(this);
}

THTTPDownload::~THTTPDownload() {
  OnConnect = OnConnectionFailed = OnPacketRecieved = OnFailure = OnSuccess = nullptr;
  *FAlive = false;
  if (!FSession) return;
  const bool running = FSession->Running();
  FSession->Detach();
  // Get closes the file when a request ends, so an open one here belongs to an unfinished request
  // and is removed as incomplete.
  if (FSession->Output().isOpen()) {
    FSession->Output().close();
    FSession->Output().remove();
  }
  // A request loop still on the stack returns into the session; it goes
  // once that loop has ended.
  if (running) FSession.release()->deleteLater();
}

void THTTPDownload::SetDownloadMode(bool Value) {
  if (FAvailable) FDownloadMode = Value;
}

AnsiString THTTPDownload::DownloadFileName() const {
  return FAvailable && FDownloadMode ? FDownloadFileName : AnsiString();
}

// An empty name switches file mode on as well; Get then ends with a File error.
void THTTPDownload::SetDownloadFileName(const AnsiString& Value) {
  if (!FAvailable) return;
  FDownloadFileName = Value;
  FDownloadMode = true;
}

AnsiString THTTPDownload::DownloadFileStr() const { return FAvailable && !FDownloadMode ? FBody : AnsiString(); }

void THTTPDownload::SetPort(int Value) {
  if (FAvailable) FPort = Value;
}
void THTTPDownload::SetProxy(const AnsiString& Value) {
  if (FAvailable) FProxy = Value;
}
void THTTPDownload::SetProxyPort(int Value) {
  if (FAvailable) FProxyPort = Value;
}
void THTTPDownload::SetProxyUserName(const AnsiString& Value) {
  if (FAvailable) FProxyUserName = Value;
}
void THTTPDownload::SetProxyUserPass(const AnsiString& Value) {
  if (FAvailable) FProxyUserPass = Value;
}
void THTTPDownload::SetURL(const AnsiString& Value) {
  if (FAvailable) FURL = Value;
}

int THTTPDownload::BytesPercent() const {
  if (FBytesTotal <= 0) return 0;
  // Works in tenths of a per cent and rounds to the nearest whole: 1 of 8 bytes gives 125, plus 5
  // is 130, so 13.
  return (MulDiv(FBytesRecieved, 1000, FBytesTotal) + 5) / 10;
}

// The first error wins. Callers can therefore record a reason and then abort, and the cancellation
// that follows does not replace it.
void THTTPDownload::Fail(TDownloadError Error) {
  if (FError == TDownloadError::None) FError = Error;
}

void THTTPDownload::Fire(const TNotifyEvent& Event) {
  if (!Event) return;
  try {
    // Handlers are also called from slots under the event loop, and an exception must not travel
    // through Qt's signal delivery.
    Event(this);
  } catch (...) {
    // A handler's error is reported as any other; the request goes on.
    Application->HandleCurrentException();
  }
}

void THTTPDownload::Get() {
  // Handlers run while the request is under way, so a nested Get from one of them is turned away
  // here.
  if (!FAvailable || FRunning) return;
  FBody.clear();
  FBytesTotal = FBytesRecieved = 0;
  FStatusCode = 0;
  FError = TDownloadError::None;
  FDone = false;
  const std::shared_ptr<bool> alive = FAlive;
  // Mode and name are copied because a handler may set them during the loop, while the clean-up
  // must concern the file opened here.
  const bool fileMode = FDownloadMode;
  const AnsiString fileName = FDownloadFileName;
  bool opened = false;
  try {
    QUrl url(vn::net::ToQt(FURL), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool https = scheme == QLatin1String("https");
    // The output is opened last, as that truncates it: a bad URL or a refused host leaves an
    // existing file untouched.
    if (!url.isValid() || (!https && scheme != QLatin1String("http")) || url.host().isEmpty()) {
      Fail(TDownloadError::BadUrl);
    } else if (vn::net::IsInvalidHost(url.host())) {
      Fail(TDownloadError::RefusedHost);
    } else if (fileMode && !(opened = OpenOutput(FSession->Output(), fileName))) {
      Fail(TDownloadError::File);
    } else {
      if (url.port() < 0) url.setPort(https ? 443 : FPort);
      QNetworkRequest request(url);
      // Asks for the body uncompressed and, being set by hand, switches off Qt's own
      // decompression, so the received count can be compared with Content-Length.
      request.setRawHeader("Accept-Encoding", "identity");
      request.setHeader(QNetworkRequest::UserAgentHeader, vn::net::ProgramName());
      request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
      request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
      request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
      // Set explicitly, so that a proxy configured for the whole application does not apply when
      // Proxy is empty.
      QNetworkProxy proxy(QNetworkProxy::NoProxy);
      if (!FProxy.empty()) {
        const int port = FProxyPort > 0 && FProxyPort <= 65535 ? FProxyPort : 80;
        proxy = QNetworkProxy(QNetworkProxy::HttpProxy, vn::net::ToQt(FProxy), static_cast<quint16>(port));
        if (!FProxyUserName.empty()) {
          if (https) {
            // Inside the tunnel a header would reach the update server; the
            // account answers the proxy's own challenge instead.
            proxy.setUser(vn::net::ToQt(FProxyUserName));
            proxy.setPassword(vn::net::ToQt(FProxyUserPass));
          } else {
            // Plain http sends the account with the first request, without waiting for a
            // challenge; name "u" and password "p" are encoded as "u:p".
            const AnsiString account = FProxyUserName + ":" + FProxyUserPass;
            request.setRawHeader(
                "Proxy-Authorization",
                "Basic " + QByteArray(account.data(), static_cast<qsizetype>(account.size())).toBase64());
          }
        }
      }
      FRunning = true;
      const bool kept = FSession->Run(request, proxy);
      // If the owner is gone, its members are too: the flag is a local copy of the shared pointer
      // and is tested first.
      if (!*alive || !kept) return;
      FRunning = false;
    }
  } catch (...) {
    if (!*alive) return;
    FRunning = false;
    Fail(TDownloadError::Failed);
  }
  if (fileMode && FSession->Output().isOpen()) {
    // Buffered bytes may fail to reach the disk only now, which still turns the request into a
    // failure; closing comes before the removal below.
    if (!FSession->Output().flush()) Fail(TDownloadError::File);
    FSession->Output().close();
  }
  // Set before the event, so Delivered already answers true inside OnSuccess.
  FDone = true;
  if (FError == TDownloadError::None) {
    Fire(OnSuccess);
    return;
  }
  // Only a file this request wrote into is taken away.
  if (opened) QFile::remove(vn::net::ToQt(fileName));
  // A partial body must not be readable through DownloadFileStr after a failure.
  FBody.clear();
  switch (FError) {
    case TDownloadError::BadUrl:
    case TDownloadError::RefusedHost:
    case TDownloadError::Connection: Fire(OnConnectionFailed); break;
    default: Fire(OnFailure); break;
  }
}

void THTTPDownload::Abort() {
  if (!FSession || !FRunning) return;
  try {
    // Only marks and cancels; the clean-up and the final event follow in Get once the loop has
    // ended.
    Fail(TDownloadError::Aborted);
    FSession->Abort();
  } catch (...) {
  }
}
