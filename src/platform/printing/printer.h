#pragma once
// The application's printer object: the list of installed printers, the
// current one with its device mode, and the print job on it. Its canvas is
// a device context over the job's pages: device pixels of each axis at the
// job's resolution, the origin at the printable area, and the printer's
// device capabilities (resolution, physical size and offset, printable
// size) answered through GetDeviceCaps, so that a correction installed on
// that call for the length of a job reaches this context too. Between jobs
// the context answers the capabilities and draws nothing.
#include <functional>
#include <memory>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/gdi/canvas.h"
#include "platform/printing/print_job.h"
#include "platform/printing/printer_source.h"
#include "platform/rtl/string_list.h"

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinter : public TObject {
 public:
  TPrinter();
  ~TPrinter() override;
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // The installed printers' names, read when first asked for and by Refresh.
  TStrings* Printers();
  void Refresh();
  // -1 selects the default printer (or the first when there is no default).
  int PrinterIndex();
  void SetPrinterIndex(int Value);

  // The current printer: its name, driver, port and device mode.
  void GetPrinter(AnsiString& Device, AnsiString& Driver, AnsiString& Port, std::vector<uint8_t>& DeviceMode);
  // Makes Device current with DeviceMode (empty: the driver's defaults).
  // Raises EPrinter when no such printer can be opened.
  void SetPrinter(const AnsiString& Device, const AnsiString& Driver, const AnsiString& Port,
                  const std::vector<uint8_t>& DeviceMode);
  std::shared_ptr<vn::printing::PrinterDriver> Driver();

  TPrinterOrientation Orientation();
  void SetOrientation(TPrinterOrientation Value);
  int Copies();
  void SetCopies(int Value);
  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value) { FTitle = Value; }

  // The job. BeginDoc raises EAbort when the user declines (the PDF
  // printer's file prompt): nothing has started then. EndDoc delivers the
  // pages; Abort drops them, so that no part of the job is printed or kept.
  void BeginDoc();
  void NewPage();
  void EndDoc();
  void Abort();
  bool Printing() const { return FPrinting; }
  // EndDoc hands the pages to the printer on a worker thread and handles the
  // windows' events until it is done; meanwhile Delivering() is true and
  // WithdrawDelivery() takes the job back from the print queue.
  bool Delivering() const { return FDelivery != nullptr; }
  void WithdrawDelivery();
  bool Aborted() const { return FAborted; }
  int PageNumber() const { return FPageNumber; }

  HDC Handle();
  TCanvas* Canvas();
  // The printable area in device pixels.
  int PageWidth();
  int PageHeight();

 private:
  class Device;
  class PrinterCanvas;
  void CheckPrinting(bool Value) const;
  void EnsurePrinters();
  void EnsureCurrent();
  void MakeContext(QPainter* painter, const vn::printing::DeviceGeometry& geometry);
  void UpdateInfoContext();
  void EndJob();
  void Deliver(vn::printing::JobOutput& Output);
  // The context follows the printer's settings: it is made again when next needed.
  void DropContext();

  std::unique_ptr<TStringList> FPrinters;
  int FPrinterIndex = -1;
  std::shared_ptr<vn::printing::PrinterDriver> FDriver;
  std::vector<uint8_t> FDevMode;
  AnsiString FTitle;
  bool FPrinting = false, FAborted = false;
  int FPageNumber = 0;
  std::unique_ptr<vn::printing::JobOutput> FOutput;
  vn::printing::JobOutput* FDelivery = nullptr;
  std::unique_ptr<vn::printing::PdfJobWriter> FWriter;
  vn::printing::PrinterOptions FJobOptions;
  std::unique_ptr<vn::DeviceContext> FDC;
  std::unique_ptr<TCanvas> FCanvas;
};

// The application's printer, made on first use.
TPrinter* Printer();
// Puts NewPrinter in place and hands back the one it replaces.
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> NewPrinter);

namespace vn::printing {
// Objects that adjust a print job for its length (borderless printing):
// factories registered in order; a job creates them in that order and
// releases them in the reverse one, on every path.
using JobAdjusterFactory = std::function<IPtr<IUnknown>()>;
int AddJobAdjusterFactory(JobAdjusterFactory factory);
void RemoveJobAdjusterFactory(int id);

class TJobAdjusters {
 public:
  TJobAdjusters();
  ~TJobAdjusters();
  TJobAdjusters(const TJobAdjusters&) = delete;
  TJobAdjusters& operator=(const TJobAdjusters&) = delete;

 private:
  void ReleaseAll();
  std::vector<IPtr<IUnknown>> FAdjusters;
};
}  // namespace vn::printing
