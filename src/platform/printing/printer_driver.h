#pragma once
// One printer as the system sees a printer driver: its name, port and make,
// its paper forms and bins, its default device mode, the merge of a device
// mode into what it supports, the page a device mode gives a job, and the
// print-system options of a job. Every printer is described by a PPD (the
// PDF printer by one of its own), so all of this works the same way for all.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/types.h"
#include "platform/printing/devmode.h"
#include "platform/printing/ppd.h"
#include "platform/rtl/sysutils.h"

class EPrinter : public Exception {
 public:
  using Exception::Exception;
};

namespace vn::printing {

struct PaperForm {
  AnsiString Name;  // at most 63 bytes
  int16_t Code = 0;
  TPoint Size;           // 0.1 mm, portrait
  std::string PageSize;  // the PPD's choice, or "Custom.WxH"
};

struct PaperBin {
  AnsiString Name;
  int16_t Code = 0;
  std::string Key;  // the InputSlot choice
};

// The page a job prints on: the paper (portrait, points), its printable
// area as margins (points, portrait edges), the orientation and the
// resolution of each axis in the job's orientation.
struct PageSetup {
  double PaperWidth = 0, PaperLength = 0;
  double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
  bool Landscape = false;
  int ResX = 300, ResY = 300;
};

// Where a finished job goes.
class JobOutput {
 public:
  virtual ~JobOutput() = default;
  // The file the job's PDF is written to (created, empty); false when the
  // user declined (nothing is left behind then).
  virtual bool Open(const AnsiString& title, std::string& sysPath) = 0;
  // The PDF is complete and flushed: deliver it. Raises EPrinter when it
  // cannot be delivered (the file is removed then). Runs on a worker thread
  // while the windows go on; it asks Withdrawn() where it can stop.
  virtual void Commit(const AnsiString& title, const PrinterOptions& options) = 0;
  // From the window's thread during Commit: the user takes the job back.
  // What the output cannot stop any more is delivered.
  void Withdraw() { FWithdrawn = true; }
  bool Withdrawn() const { return FWithdrawn; }
  // Drops the file.
  virtual void Discard() = 0;
  // Landscape pages are written on portrait paper with the content turned,
  // so that the print system need not turn them (true for real printers).
  virtual bool TurnsLandscape() const { return true; }

 private:
  std::atomic<bool> FWithdrawn{false};
};

// The codes of papers that are no standard size, and of added forms.
constexpr int16_t kFirstPpdPaperCode = 300, kFirstAddedFormCode = 512;

class PrinterDriver {
 public:
  PrinterDriver(AnsiString name, AnsiString port, std::shared_ptr<PpdFile> ppd);
  virtual ~PrinterDriver() = default;

  const AnsiString& Name() const { return FName; }
  const AnsiString& Port() const { return FPort; }
  // The driver's name: the PPD's NickName.
  virtual AnsiString DriverName() const { return FPpd->NickName(); }
  PpdFile& Ppd() const { return *FPpd; }

  std::vector<uint8_t> DefaultDevMode() const;
  // What the driver makes of a device mode: the fields dmFields marks are
  // taken where the printer offers them (others keep the driver's default),
  // the printer options of the private bytes likewise, the constraints are
  // resolved, and every field the driver supports is set in the answer.
  std::vector<uint8_t> Merge(const std::vector<uint8_t>& devMode) const;

  // Every option's choice for a device mode (merged first), PageSize,
  // InputSlot and Resolution among them.
  PrinterOptions Choices(const std::vector<uint8_t>& devMode) const;
  // The device mode with these choices made (the public fields for PageSize,
  // InputSlot and Resolution, the private bytes for the rest), merged.
  std::vector<uint8_t> WithChoices(const std::vector<uint8_t>& devMode, const PrinterOptions& choices) const;

  // The printer's forms for a device mode (the user-defined size shows the
  // mode's custom size), in the PPD's order, then the added forms.
  std::vector<PaperForm> Forms(const std::vector<uint8_t>& devMode) const;
  std::vector<PaperBin> Bins() const;
  // Adds a form of a custom size; false when the printer takes no custom
  // sizes, the size is outside its range or the name is taken.
  bool AddForm(const AnsiString& name, TPoint size);

  // The page and the options of a job with this device mode (merged first).
  PageSetup Setup(const std::vector<uint8_t>& devMode) const;
  PrinterOptions JobOptions(const std::vector<uint8_t>& devMode) const;

  // Where a job goes; the PDF printer asks for a file, a print queue spools.
  virtual std::unique_ptr<JobOutput> CreateOutput() const = 0;

 private:
  struct Resolved;
  Resolved Resolve(const std::vector<uint8_t>& devMode) const;
  std::vector<PaperForm> BaseForms() const;

  AnsiString FName, FPort;
  std::shared_ptr<PpdFile> FPpd;
};

// The forms added to a printer (by name) in this run.
std::vector<PaperForm> AddedForms(const AnsiString& printer);

// PPD text for a printer of our own: the given papers (no printable-area
// margins), custom sizes from 1 mm up to the PDF limit, the resolutions.
struct GeneratedPaper {
  std::string Key;
  AnsiString Text;
  double Width = 0, Length = 0;  // points
};
std::string MakePpdText(const AnsiString& nickName, const std::vector<GeneratedPaper>& papers,
                        const std::string& defaultPaper, const std::vector<int>& resolutions,
                        int defaultResolution);
// The standard papers our own printers offer (A3 ... postcards).
std::vector<GeneratedPaper> StandardPapers();

// The platform's code of a paper size in points (0 when it is no standard size).
int16_t StandardPaperCode(double widthPt, double lengthPt);

}  // namespace vn::printing
