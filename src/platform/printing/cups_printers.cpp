// The print system's queues: listed through Qt, described by their PPDs
// (fetched with libcups), and printed to by handing the finished PDF to the
// queue with the job's options. Nothing reaches the queue before the job
// has ended, so an aborted job never prints in part.
#include <QPrinterInfo>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/printing/printer_source.h"
#include "platform/rtl/format.h"
#include "platform/vcl/application.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace vn::printing {

namespace {

QString Q(const AnsiString& s) { return QString::fromStdString(SjisToUtf8(s)); }
AnsiString A(const QString& s) { return Utf8ToSjis(s.toStdString()); }

class CupsSpoolOutput : public JobOutput {
 public:
  explicit CupsSpoolOutput(AnsiString queue) : FQueue(std::move(queue)) {}
  ~CupsSpoolOutput() override { Discard(); }
  bool Open(const AnsiString&, std::string& sysPath) override {
    std::string path = (std::filesystem::temp_directory_path() / "vn-job-XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) throw EPrinter(Format("プリンタ「%s」の印刷データを作成できません。"_sj, {FQueue}));
    ::close(fd);
    FTemp = sysPath = path;
    return true;
  }
  void Commit(const AnsiString& title, const PrinterOptions& options) override {
    cups_option_t* list = nullptr;
    int count = 0;
    for (const auto& [key, value] : options) count = cupsAddOption(key.c_str(), value.c_str(), count, &list);
    const std::string title8 = SjisToUtf8(title.empty() ? AnsiString("Valdernest") : title);
    AnsiString reason;
    const bool sent = Send(title8, count, list, reason);
    cupsFreeOptions(count, list);
    Discard();
    if (!sent) throw EPrinter(Format("プリンタ「%s」に印刷できませんでした。\n%s"_sj, {FQueue, reason}));
  }
  void Discard() override {
    if (!FTemp.empty()) ::unlink(FTemp.c_str());
    FTemp.clear();
  }

 private:
  AnsiString FQueue;
  std::string FTemp;

  // A connection of this thread's own to the server the settings name.
  static http_t* Connect() {
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
  }

  // The job in pieces, so that a withdrawal stops it between two of them; a
  // job that was made but not completely sent is cancelled, so nothing of a
  // failed or withdrawn delivery stays queued. False with the reason on failure.
  bool Send(const std::string& title8, int count, cups_option_t* list, AnsiString& reason) {
    if (Withdrawn()) return true;
    const std::string queue = SjisToUtf8(FQueue);
    auto failed = [&reason] {
      reason = Utf8ToSjis(std::string(cupsLastErrorString()));
      return false;
    };
    FILE* file = std::fopen(FTemp.c_str(), "rb");
    if (!file) {
      reason = Utf8ToSjis(std::string(std::strerror(errno)));
      return false;
    }
    http_t* http = Connect();
    if (!http) {
      std::fclose(file);
      return failed();
    }
    const int job = cupsCreateJob(http, queue.c_str(), title8.c_str(), count, list);
    bool ok = job > 0;
    if (!ok) failed();
    bool complete = false;
    if (ok &&
        cupsStartDocument(http, queue.c_str(), job, title8.c_str(), CUPS_FORMAT_AUTO, 1) != HTTP_STATUS_CONTINUE)
      ok = failed();
    if (ok) {
      std::vector<char> buffer(64 * 1024);
      size_t n = 0;
      while (ok && !Withdrawn() && (n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
        if (cupsWriteRequestData(http, buffer.data(), n) != HTTP_STATUS_CONTINUE) ok = failed();
      if (ok && std::ferror(file)) {
        reason = Utf8ToSjis(std::string(std::strerror(errno)));
        ok = false;
      }
      if (ok && !Withdrawn()) complete = cupsFinishDocument(http, queue.c_str()) == IPP_STATUS_OK;
      if (ok && !Withdrawn() && !complete) ok = failed();
    }
    std::fclose(file);
    // A request broken off mid-document leaves the connection unusable.
    httpClose(http);
    if (job > 0 && (!ok || Withdrawn())) {
      if (http_t* again = Connect()) {
        cupsCancelJob2(again, queue.c_str(), job, 0);
        httpClose(again);
      }
    }
    return ok;
  }
};

class CupsPrinterDriver : public PrinterDriver {
 public:
  CupsPrinterDriver(AnsiString name, AnsiString port, std::shared_ptr<PpdFile> ppd, AnsiString makeAndModel)
      : PrinterDriver(std::move(name), std::move(port), std::move(ppd)), FMakeAndModel(std::move(makeAndModel)) {}
  AnsiString DriverName() const override {
    const AnsiString nick = PrinterDriver::DriverName();
    return nick.empty() ? FMakeAndModel : nick;
  }
  std::unique_ptr<JobOutput> CreateOutput() const override { return std::make_unique<CupsSpoolOutput>(Name()); }

 private:
  AnsiString FMakeAndModel;
};

// A queue without a PPD (a raw or driverless one the server cannot describe)
// gets one made from what Qt knows of its papers and resolutions.
std::shared_ptr<PpdFile> PpdFromQt(const QPrinterInfo& info) {
  std::vector<GeneratedPaper> papers;
  for (const QPageSize& size : info.supportedPageSizes()) {
    const QSizeF pt = size.sizePoints();
    if (pt.width() <= 0 || pt.height() <= 0) continue;
    papers.push_back({size.key().toStdString(), A(size.name()), pt.width(), pt.height()});
  }
  if (papers.empty()) papers = StandardPapers();
  std::vector<int> resolutions;
  for (int r : info.supportedResolutions())
    if (r >= 72 && r <= 4800) resolutions.push_back(r);
  const int def = resolutions.empty() ? 300 : resolutions.front();
  return PpdFile::FromText(
      MakePpdText(A(info.makeAndModel()), papers, info.defaultPageSize().key().toStdString(), resolutions, def));
}

AnsiString DeviceUri(const std::string& queue) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
  if (!dest) return {};
  const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options);
  AnsiString port = uri ? Utf8ToSjis(std::string(uri)) : AnsiString();
  cupsFreeDests(1, dest);
  return port;
}

}  // namespace

std::vector<AnsiString> CupsPrinterNames() {
  vn::vcl::EnsureQtApplication();
  std::vector<AnsiString> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(A(name));
  return names;
}

AnsiString CupsDefaultPrinterName() {
  vn::vcl::EnsureQtApplication();
  return A(QPrinterInfo::defaultPrinterName());
}

std::shared_ptr<PrinterDriver> OpenCupsPrinter(const AnsiString& name) {
  vn::vcl::EnsureQtApplication();
  const QPrinterInfo info = QPrinterInfo::printerInfo(Q(name));
  if (info.isNull()) return nullptr;
  const std::string queue = SjisToUtf8(name);
  // A file of our own: given an empty name, libcups answers a local
  // server's own PPD file, which must not be removed afterwards.
  std::string own = (std::filesystem::temp_directory_path() / "vn-ppd-XXXXXX").string();
  const int fd = mkstemp(own.data());
  std::shared_ptr<PpdFile> ppd;
  if (fd >= 0 && own.size() < 1024) {
    ::close(fd);
    char path[1024];
    std::snprintf(path, sizeof path, "%s", own.c_str());
    time_t modified = 0;
    if (cupsGetPPD3(CUPS_HTTP_DEFAULT, queue.c_str(), &modified, path, sizeof path) == HTTP_STATUS_OK &&
        own == path)
      ppd = PpdFile::Open(path);
    ::unlink(own.c_str());
  } else if (fd >= 0) {
    ::close(fd);
    ::unlink(own.c_str());
  }
  if (!ppd) ppd = PpdFromQt(info);
  if (!ppd) return nullptr;
  return std::make_shared<CupsPrinterDriver>(name, DeviceUri(queue), ppd, A(info.makeAndModel()));
}

}  // namespace vn::printing
