#pragma once
// An HTTP server and an HTTP proxy inside the test, on free loopback ports,
// served by the event loop that a request under test runs. The server
// answers from a handler and can misbehave (never answer, stop halfway,
// close at once); with a certificate it speaks TLS. The proxy asks for Basic
// authorization, passes plain requests to its origin's handler and tunnels
// CONNECT to the origin's port.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vn::test {

struct THttpRequest {
  QByteArray Method, Target;
  QMap<QByteArray, QByteArray> Headers;  // names in lower case
  QByteArray Header(const char* name) const { return Headers.value(QByteArray(name).toLower()); }
  bool Has(const char* name) const { return Headers.contains(QByteArray(name).toLower()); }
  // The path of an origin-form or absolute-form target.
  QByteArray Path() const {
    const int scheme = Target.indexOf("://");
    if (scheme < 0) return Target;
    const int slash = Target.indexOf('/', scheme + 3);
    return slash < 0 ? QByteArray("/") : Target.mid(slash);
  }
};

struct THttpAnswer {
  enum TKind { Normal, Silent, Truncated, Close };
  TKind Kind = Normal;
  int Status = 200;
  QByteArray Body;
  bool SendLength = true;
  QByteArray ContentType = "application/octet-stream";
  QList<QPair<QByteArray, QByteArray>> Headers;
  static THttpAnswer Ok(QByteArray body) {
    THttpAnswer a;
    a.Body = std::move(body);
    return a;
  }
  static THttpAnswer Status_(int status) {
    THttpAnswer a;
    a.Status = status;
    a.ContentType = "text/html";
    a.Body = "<html><body><h1>" + QByteArray::number(status) + "</h1></body></html>";
    return a;
  }
};

using THttpHandler = std::function<THttpAnswer(const THttpRequest&)>;

namespace detail {
// Reads one request head from socket's buffer; false until it is whole.
inline bool TakeRequest(QByteArray& buffer, THttpRequest& request) {
  const int end = buffer.indexOf("\r\n\r\n");
  if (end < 0) return false;
  const QList<QByteArray> lines = buffer.left(end).split('\n');
  buffer.remove(0, end + 4);
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  request.Method = first.value(0);
  request.Target = first.value(1);
  for (int i = 1; i < lines.size(); ++i) {
    const int colon = lines[i].indexOf(':');
    if (colon > 0)
      request.Headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  return true;
}

inline QByteArray Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

inline void Answer(QTcpSocket* s, const THttpAnswer& a) {
  if (a.Kind == THttpAnswer::Silent) return;
  if (a.Kind == THttpAnswer::Close) {
    s->disconnectFromHost();
    return;
  }
  QByteArray head = "HTTP/1.1 " + QByteArray::number(a.Status) + " " + Reason(a.Status) + "\r\n";
  head += "Content-Type: " + a.ContentType + "\r\n";
  if (a.SendLength) head += "Content-Length: " + QByteArray::number(a.Body.size()) + "\r\n";
  for (const auto& [name, value] : a.Headers) head += name + ": " + value + "\r\n";
  head += "Connection: close\r\n\r\n";
  s->write(head);
  s->write(a.Kind == THttpAnswer::Truncated ? a.Body.left(a.Body.size() / 2) : a.Body);
  s->disconnectFromHost();
}
}  // namespace detail

class THttpServer : public QTcpServer {
 public:
  // With a certificate and key (PEM files) it speaks TLS.
  explicit THttpServer(THttpHandler handler, const QString& certFile = QString(),
                       const QString& keyFile = QString())
      : FHandler(std::move(handler)) {
    if (!certFile.isEmpty()) {
      QFile c(certFile), k(keyFile);
      EXPECT_TRUE(c.open(QIODevice::ReadOnly) && k.open(QIODevice::ReadOnly));
      FCert = QSslCertificate(&c, QSsl::Pem);
      FKey = QSslKey(&k, QSsl::Ec, QSsl::Pem);
      FTls = true;
    }
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = nextPendingConnection()) Serve(s);
    });
    EXPECT_TRUE(listen(QHostAddress::LocalHost, 0));
  }
  quint16 Port() const { return serverPort(); }
  std::string Url(const std::string& path) const {
    return std::string(FTls ? "https" : "http") + "://localhost:" + std::to_string(Port()) + path;
  }
  // What a proxy passes on is answered the same way.
  THttpAnswer Handle(const THttpRequest& r) {
    Requests.push_back(r);
    return FHandler(r);
  }
  std::vector<THttpRequest> Requests;

 protected:
  void incomingConnection(qintptr fd) override {
    if (!FTls) return QTcpServer::incomingConnection(fd);
    auto* s = new QSslSocket(this);
    if (!s->setSocketDescriptor(fd)) {
      delete s;
      return;
    }
    s->setLocalCertificate(FCert);
    s->setPrivateKey(FKey);
    s->startServerEncryption();
    addPendingConnection(s);
  }

 private:
  void Serve(QTcpSocket* s) {
    // The socket is the server's child: what it holds goes with it.
    auto buffer = std::make_shared<QByteArray>();
    connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
      buffer->append(s->readAll());
      THttpRequest r;
      if (detail::TakeRequest(*buffer, r)) detail::Answer(s, Handle(r));
    });
    connect(s, &QTcpSocket::disconnected, s, [s] { s->deleteLater(); });
  }
  THttpHandler FHandler;
  bool FTls = false;
  QSslCertificate FCert;
  QSslKey FKey;
};

class TProxyServer : public QTcpServer {
 public:
  TProxyServer(THttpServer& origin, QByteArray user, QByteArray password)
      : FOrigin(origin), FAccount("Basic " + (user + ":" + password).toBase64()) {
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = nextPendingConnection()) Serve(s);
    });
    EXPECT_TRUE(listen(QHostAddress::LocalHost, 0));
  }
  quint16 Port() const { return serverPort(); }
  std::vector<THttpRequest> Requests;
  // Bytes sent through tunnels towards the origin.
  QByteArray Tunnelled;

 private:
  void Serve(QTcpSocket* s) {
    auto buffer = std::make_shared<QByteArray>();
    connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
      buffer->append(s->readAll());
      THttpRequest r;
      if (!detail::TakeRequest(*buffer, r)) return;
      Requests.push_back(r);
      if (r.Header("Proxy-Authorization") != FAccount) {
        THttpAnswer a = THttpAnswer::Status_(407);
        a.Headers.append(qMakePair(QByteArray("Proxy-Authenticate"), QByteArray("Basic realm=\"test\"")));
        detail::Answer(s, a);
        return;
      }
      if (r.Method == "CONNECT") {
        disconnect(s, &QTcpSocket::readyRead, s, nullptr);
        Tunnel(s, *buffer);
        return;
      }
      detail::Answer(s, FOrigin.Handle(r));
    });
    connect(s, &QTcpSocket::disconnected, s, [s] { s->deleteLater(); });
  }
  void Tunnel(QTcpSocket* client, QByteArray early) {
    // Each connection lives only as long as both sockets it touches.
    auto* up = new QTcpSocket(this);
    connect(up, &QTcpSocket::connected, client, [this, client, up, early] {
      client->write("HTTP/1.1 200 Connection established\r\n\r\n");
      if (!early.isEmpty()) {
        Tunnelled += early;
        up->write(early);
      }
    });
    connect(client, &QTcpSocket::readyRead, up, [this, client, up] {
      const QByteArray data = client->readAll();
      Tunnelled += data;
      up->write(data);
    });
    connect(up, &QTcpSocket::readyRead, client, [client, up] { client->write(up->readAll()); });
    connect(up, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    connect(up, &QTcpSocket::disconnected, up, [up] { up->deleteLater(); });
    connect(client, &QTcpSocket::disconnected, up, [up] { up->disconnectFromHost(); });
    up->connectToHost(QHostAddress::LocalHost, FOrigin.Port());
  }
  THttpServer& FOrigin;
  QByteArray FAccount;
};

// A certificate for "localhost" made now with openssl, trusted by every
// request of this process from here on. False (with a reason) without openssl.
inline bool MakeTrustedCertificate(const std::filesystem::path& dir, QString& cert, QString& key,
                                   std::string& why) {
  cert = QString::fromStdString((dir / "cert.pem").string());
  key = QString::fromStdString((dir / "key.pem").string());
  // A process of its own without QProcess, which a threaded sanitizer
  // build refuses to fork.
  const std::string log = (dir / "openssl.log").string();
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" + key.toStdString() +
      "' -out '" + cert.toStdString() + "' -days 2 -subj /CN=localhost -addext subjectAltName=DNS:localhost >'" +
      log + "' 2>&1";
  if (std::system("command -v openssl >/dev/null 2>&1") != 0) {
    why = "openssl is not installed";
    return false;
  }
  if (std::system(command.c_str()) != 0) {
    std::ifstream in(log);
    why = "openssl made no certificate: " + std::string(std::istreambuf_iterator<char>(in), {});
    return false;
  }
  QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
  conf.addCaCertificates(cert, QSsl::Pem);
  QSslConfiguration::setDefaultConfiguration(conf);
  return true;
}

// A loopback port on which nothing listens.
inline quint16 ClosedPort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  const quint16 port = s.serverPort();
  s.close();
  return port;
}

}  // namespace vn::test
