// The PDF printer: it prints into a PDF file the user names when the job
// starts. The file is written beside its final place and renamed over it
// only when the job ends, so an aborted job leaves nothing behind and an
// older file of that name stays until the new one is complete.
#include <unistd.h>

#include <mutex>
#include <utility>

#include "platform/printing/printer_source.h"
#include "platform/rtl/durable_save.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/vcl/dialogs.h"

namespace vn::printing {

namespace {

PdfFileChooser& Chooser() {
  static PdfFileChooser chooser;
  return chooser;
}

bool AskPdfFile(const AnsiString& title, AnsiString& fileName) {
  if (Chooser()) return Chooser()(title, fileName);
  TSaveDialog dialog;
  dialog.SetFilter("PDF (*.pdf)|*.pdf");
  dialog.SetDefaultExt("pdf");
  // A title may hold characters a file name cannot.
  AnsiString name = title;
  for (char& c : name)
    if (c == '/' || (static_cast<unsigned char>(c) < 0x20)) c = '_';
  dialog.SetFileName(name);
  dialog.SetOptions({ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofEnableSizing});
  if (!dialog.Execute()) return false;
  fileName = dialog.FileName();
  return true;
}

class PdfFileOutput : public JobOutput {
 public:
  ~PdfFileOutput() override { Discard(); }
  bool Open(const AnsiString& title, std::string& sysPath) override {
    AnsiString fileName;
    if (!AskPdfFile(title, fileName) || fileName.empty()) return false;
    FTarget = SjisToUtf8(fileName);
    const int fd = CreateReplacementFile(FTarget, FTemp);
    if (fd < 0) throw EPrinter(Format("PDF ファイル「%s」を作成できません。"_sj, {fileName}));
    ::close(fd);
    sysPath = FTemp;
    return true;
  }
  void Commit(const AnsiString&, const PrinterOptions&) override {
    if (FTemp.empty()) return;
    const int err = CommitReplacement(FTemp, FTarget);
    if (err != 0) {
      Discard();
      throw EPrinter(Format("PDF ファイル「%s」を保存できません。"_sj, {Utf8ToSjis(FTarget)}));
    }
    FTemp.clear();
  }
  void Discard() override {
    if (!FTemp.empty()) ::unlink(FTemp.c_str());
    FTemp.clear();
  }
  bool TurnsLandscape() const override { return false; }

 private:
  std::string FTarget, FTemp;
};

class PdfPrinterDriver : public PrinterDriver {
 public:
  explicit PdfPrinterDriver(std::shared_ptr<PpdFile> ppd)
      : PrinterDriver(PdfPrinterName(), "FILE:", std::move(ppd)) {}
  std::unique_ptr<JobOutput> CreateOutput() const override { return std::make_unique<PdfFileOutput>(); }
};

}  // namespace

const AnsiString& PdfPrinterName() { return "PDFファイル"_sj; }

PdfFileChooser SetPdfFileChooser(PdfFileChooser chooser) { return std::exchange(Chooser(), std::move(chooser)); }

std::shared_ptr<PrinterDriver> CreatePdfPrinter() {
  static std::mutex lock;
  static std::shared_ptr<PpdFile> ppd;
  std::lock_guard guard(lock);
  if (!ppd) ppd = PpdFile::FromText(MakePpdText("Valdernest PDF", StandardPapers(), "A4", {300, 600, 1200}, 600));
  if (!ppd) return nullptr;
  return std::make_shared<PdfPrinterDriver>(ppd);
}

}  // namespace vn::printing
