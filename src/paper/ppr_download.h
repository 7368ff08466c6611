#pragma once
// The paper update's fetching side: the version file on the update server,
// and the update file it names, delivered unpacked into a temporary file.
#include <cstdint>
#include <memory>

#include "platform/net/http_download.h"
#include "platform/rtl/date_time.h"

namespace vn::paper {

// What a version file announces.
struct TVersionInfo {
  int Version = 0;
  TDateTime Date = 0;
  AnsiString FileName;  // the update file, beside the version file
};

// Exactly three lines: "KORVEDANT VERSION UP FILE" in any case, the comma
// text "number,date", the file name. False for anything else.
bool ParseVersionFile(const AnsiString& Body, TVersionInfo& Info);
// The release date of a version file, tolerant of separators and full-width
// characters; 0 when it is no valid date and time.
TDateTime ParseReleaseDate(const AnsiString& Text);
// UpdaterURL up to its last "/", then "/", then FileName.
AnsiString UpdateFileURL(const AnsiString& UpdaterURL, const AnsiString& FileName);

// The most a version file may have; more is a failure.
constexpr int64_t kVersionFileLimit = 64 * 1024;

}  // namespace vn::paper

class TPPRDownload : public TComponent {
  VN_CLASS(TPPRDownload, TComponent)
 public:
  explicit TPPRDownload(TComponent* Owner = nullptr);
  // Deletes the temporary file of a packed download that did not happen.
  ~TPPRDownload() override;

  int Port() const { return FHTTP->Port(); }
  void SetPort(int Value) { FHTTP->SetPort(Value); }
  AnsiString Proxy() const { return FHTTP->Proxy(); }
  void SetProxy(const AnsiString& Value) { FHTTP->SetProxy(Value); }
  int ProxyPort() const { return FHTTP->ProxyPort(); }
  void SetProxyPort(int Value) { FHTTP->SetProxyPort(Value); }
  AnsiString ProxyUserName() const { return FHTTP->ProxyUserName(); }
  void SetProxyUserName(const AnsiString& Value) { FHTTP->SetProxyUserName(Value); }
  AnsiString ProxyUserPass() const { return FHTTP->ProxyUserPass(); }
  void SetProxyUserPass(const AnsiString& Value) { FHTTP->SetProxyUserPass(Value); }
  const AnsiString& UpdaterURL() const { return FUpdaterURL; }
  void SetUpdaterURL(const AnsiString& Value) { FUpdaterURL = Value; }

  void SetOnConnect(TNotifyEvent Value) { FHTTP->OnConnect = std::move(Value); }
  void SetOnConnectionFailed(TNotifyEvent Value) { FHTTP->OnConnectionFailed = std::move(Value); }
  void SetOnPacketRecieved(TNotifyEvent Value) { FHTTP->OnPacketRecieved = std::move(Value); }
  void SetOnFailure(TNotifyEvent Value) { FHTTP->OnFailure = std::move(Value); }
  void SetOnSuccess(TNotifyEvent Value) { FHTTP->OnSuccess = std::move(Value); }

  // The local file the update is delivered to ("PPR" in the temporary folder).
  const AnsiString& DownloadFileName() const { return FDownloadFileName; }
  int Version() const { return FVersion; }
  TDateTime Date() const { return FDate; }
  int BytesTotal() const { return FHTTP->BytesTotal(); }
  int BytesRecieved() const { return FHTTP->BytesRecieved(); }
  int BytesPercent() const { return FHTTP->BytesPercent(); }

  // Milliseconds without progress before a request fails.
  void SetTransferTimeout(int Value) { FHTTP->SetTransferTimeout(Value); }
  // The largest update file, packed or unpacked.
  int64_t MaxUpdateSize() const { return FMaxUpdateSize; }
  void SetMaxUpdateSize(int64_t Value) { FMaxUpdateSize = Value; }

  // Fetches and reads the version file; the update file's URL and the
  // temporary files follow from it.
  bool CheckVersion();
  // Fetches the update file announced by the last CheckVersion and leaves it
  // unpacked in DownloadFileName; the file is gone when it was not delivered.
  bool Download();
  void Abort();
  // Deletes DownloadFileName and the packed download's file.
  void DeleteTempFiles();

  bool Aborted() const { return FAborted; }
  const AnsiString& UpdateURL() const { return FUpdateURL; }
  bool NetworkAvailable() const { return FHTTP->NetworkAvailable(); }
  THTTPDownload& HTTP() const { return *FHTTP; }

 private:
  THTTPDownload* FHTTP;
  AnsiString FUpdaterURL;
  AnsiString FUpdateURL;
  AnsiString FDownloadFileName;
  AnsiString FPackedFileName;
  int FVersion = 0;
  TDateTime FDate = 0;
  bool FAborted = false;
  int64_t FMaxUpdateSize = int64_t(256) << 20;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

namespace vn::paper {
// Unpacks Source into Dest when it is a zlib container, else copies it; a
// declared or actual size above MaxBytes fails. On any failure Dest is
// removed and an exception raised.
void UnpackUpdateFile(const AnsiString& Source, const AnsiString& Dest, int64_t MaxBytes, bool RequirePacked);
}  // namespace vn::paper
