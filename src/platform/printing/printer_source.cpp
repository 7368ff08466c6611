/*
 * Lists the print queues with the PDF printer kept last, opens either kind by name, and holds the
 * source in use in one static pointer. That source is made on first use, and replacing it hands
 * the old one to the caller.
 */
#include "platform/printing/printer_source.h"

#include <algorithm>
#include <utility>

namespace vn::printing {

namespace {

class SystemPrinterSource : public PrinterSource {
 public:
  std::vector<AnsiString> Names() override {
    std::vector<AnsiString> names = CupsPrinterNames();
    // A queue of the same name is dropped, since Open gives that name to the PDF printer.
    std::erase(names, PdfPrinterName());
    names.push_back(PdfPrinterName());
    return names;
  }
  AnsiString DefaultName() override {
    const AnsiString cups = CupsDefaultPrinterName();
    return cups.empty() || cups == PdfPrinterName() ? PdfPrinterName() : cups;
  }
  std::shared_ptr<PrinterDriver> Open(const AnsiString& name) override {
    if (name == PdfPrinterName()) return CreatePdfPrinter();
    return name.empty() ? nullptr : OpenCupsPrinter(name);
  }
};

std::unique_ptr<PrinterSource>& Current() {
  static std::unique_ptr<PrinterSource> source;
  return source;
}

}  // namespace

std::unique_ptr<PrinterSource> CreateSystemPrinterSource() { return std::make_unique<SystemPrinterSource>(); }

PrinterSource& CurrentPrinterSource() {
  if (!Current()) Current() = CreateSystemPrinterSource();
  return *Current();
}

// After a null source the next CurrentPrinterSource call makes a system source again.
std::unique_ptr<PrinterSource> SetPrinterSource(std::unique_ptr<PrinterSource> source) {
  return std::exchange(Current(), std::move(source));
}

}  // namespace vn::printing
