#pragma once
// The HTTP GET client of the paper update: one URL into memory or into a
// file, progress and outcome through events, abort, and a proxy with Basic
// authentication. A request runs in a nested event loop, so the windows stay
// alive and may abort it meanwhile; nothing escapes Get or Abort.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/classes/component.h"
#include "platform/rtl/object.h"

namespace vn::net {

class THttpSession;

// Why the last request did not deliver.
enum class TDownloadError {
  None,
  NoNetwork,
  BadUrl,       // not an http or https URL with a host
  RefusedHost,  // a host under ".invalid", refused before any lookup
  Connection,   // the server or proxy could not be reached
  Timeout,      // nothing moved for the transfer time-out
  Aborted,
  ProxyAuthentication,
  HttpStatus,  // an answer other than 2xx
  Truncated,   // fewer bytes than the announced Content-Length
  TooLarge,    // more than MaxSize
  File,        // the target file could not be written
  Failed,      // any other failure of the transfer
};

// Whether a TCP socket can be made at all; tests put in their own answer
// (a null function restores the real probe).
void SetNetworkProbe(std::function<bool()> Probe);
bool ProbeNetwork();

}  // namespace vn::net

class THTTPDownload : public TComponent {
  VN_CLASS(THTTPDownload, TComponent)
 public:
  // Decides once whether the network is available.
  explicit THTTPDownload(TComponent* Owner = nullptr);
  ~THTTPDownload() override;

  // True: the body goes to DownloadFileName; False: it is kept in memory.
  bool DownloadMode() const { return FDownloadMode; }
  void SetDownloadMode(bool Value);
  // Reads empty in memory mode; setting it switches file mode on.
  AnsiString DownloadFileName() const;
  void SetDownloadFileName(const AnsiString& Value);
  // The body of the last request in memory mode; empty in file mode.
  AnsiString DownloadFileStr() const;

  // The port of an http URL that names none (https takes 443).
  int Port() const { return FAvailable ? FPort : 0; }
  void SetPort(int Value);
  // An empty host means no proxy.
  AnsiString Proxy() const { return FAvailable ? FProxy : AnsiString(); }
  void SetProxy(const AnsiString& Value);
  int ProxyPort() const { return FAvailable ? FProxyPort : 0; }
  void SetProxyPort(int Value);
  // An empty name sends no proxy authorization.
  AnsiString ProxyUserName() const { return FAvailable ? FProxyUserName : AnsiString(); }
  void SetProxyUserName(const AnsiString& Value);
  AnsiString ProxyUserPass() const { return FAvailable ? FProxyUserPass : AnsiString(); }
  void SetProxyUserPass(const AnsiString& Value);
  AnsiString URL() const { return FAvailable ? FURL : AnsiString(); }
  void SetURL(const AnsiString& Value);

  int BytesTotal() const { return FBytesTotal; }
  int BytesRecieved() const { return FBytesRecieved; }
  // Per cent of the announced size, 0 while it is not known.
  int BytesPercent() const;

  // Milliseconds without any progress after which a request fails (0: none).
  int TransferTimeout() const { return FTransferTimeout; }
  void SetTransferTimeout(int Value) { FTransferTimeout = Value < 0 ? 0 : Value; }
  // The most bytes a body may have (0: no bound); more is a failure.
  int64_t MaxSize() const { return FMaxSize; }
  void SetMaxSize(int64_t Value) { FMaxSize = Value < 0 ? 0 : Value; }

  TNotifyEvent OnConnect, OnConnectionFailed, OnPacketRecieved, OnFailure, OnSuccess;

  // Runs the request to its end; the outcome shows in the events and below.
  virtual void Get();
  virtual void Abort();

  bool NetworkAvailable() const { return FAvailable; }
  bool Running() const { return FRunning; }
  // The last request ended with a 2xx answer and every announced byte.
  bool Delivered() const { return FError == vn::net::TDownloadError::None && FDone; }
  vn::net::TDownloadError LastError() const { return FError; }
  // The HTTP status of the last answer, 0 when none came.
  int StatusCode() const { return FStatusCode; }

 private:
  friend class vn::net::THttpSession;
  void Fail(vn::net::TDownloadError Error);
  void Fire(const TNotifyEvent& Event);

  bool FAvailable;
  bool FDownloadMode = false;
  AnsiString FDownloadFileName;
  AnsiString FBody;
  int FPort = 80;
  AnsiString FProxy;
  int FProxyPort = 0;
  AnsiString FProxyUserName, FProxyUserPass;
  AnsiString FURL;
  int FBytesTotal = 0;
  int FBytesRecieved = 0;
  int FTransferTimeout = 30000;
  int64_t FMaxSize = 0;
  bool FRunning = false;
  bool FDone = false;
  int FStatusCode = 0;
  vn::net::TDownloadError FError = vn::net::TDownloadError::None;
  // Cleared when the object goes, so a request loop on the stack sees it.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  std::unique_ptr<vn::net::THttpSession> FSession;
};
