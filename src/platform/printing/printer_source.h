#pragma once
// The installed printers: the print system's queues (CUPS, listed through
// Qt) followed by the PDF printer, which is always there and is the default
// when the print system names none. Tests put a source of their own in place.
#include <functional>
#include <memory>
#include <vector>

#include "platform/printing/printer_driver.h"

namespace vn::printing {

class PrinterSource {
 public:
  virtual ~PrinterSource() = default;
  virtual std::vector<AnsiString> Names() = 0;
  // "" when there is none.
  virtual AnsiString DefaultName() = 0;
  // Null when the printer cannot be opened.
  virtual std::shared_ptr<PrinterDriver> Open(const AnsiString& name) = 0;
};

// The source in use (the system's unless replaced); returns the previous one.
PrinterSource& CurrentPrinterSource();
std::unique_ptr<PrinterSource> SetPrinterSource(std::unique_ptr<PrinterSource> source);
std::unique_ptr<PrinterSource> CreateSystemPrinterSource();

inline std::vector<AnsiString> EnumPrinterNames() { return CurrentPrinterSource().Names(); }
inline AnsiString DefaultPrinterName() { return CurrentPrinterSource().DefaultName(); }
inline std::shared_ptr<PrinterDriver> OpenPrinter(const AnsiString& name) {
  return CurrentPrinterSource().Open(name);
}

// The PDF printer.
const AnsiString& PdfPrinterName();
std::shared_ptr<PrinterDriver> CreatePdfPrinter();
// Asks for the file a PDF job writes to, with the job title as the proposed
// name; false when the user cancels. The default shows a save dialog
// "PDF (*.pdf)"; tests answer with a file of their own.
using PdfFileChooser = std::function<bool(const AnsiString& title, AnsiString& fileName)>;
PdfFileChooser SetPdfFileChooser(PdfFileChooser chooser);

// The print system's queues.
std::vector<AnsiString> CupsPrinterNames();
AnsiString CupsDefaultPrinterName();
std::shared_ptr<PrinterDriver> OpenCupsPrinter(const AnsiString& name);

}  // namespace vn::printing
