/*
 * Keeps one current printer with its device mode, and runs at most one open job on it. Changes to
 * the settings are refused while a job is open, and those that affect the geometry drop the
 * drawing context, which is built again on the next request. BeginDoc opens an output and a PDF
 * writer over its file, NewPage adds pages, and then either EndDoc completes the file and commits
 * it from a worker thread, or Abort discards it. The adjuster factories at the end are a separate,
 * mutex-guarded registry.
 */
#include "platform/printing/printer.h"

#include <QPainter>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/vcl/application.h"

namespace {

const AnsiString& SPrinting() { return "印刷中です"_sj; }
const AnsiString& SNotPrinting() { return "印刷していません"_sj; }
const AnsiString& SInvalidPrinter() { return "選択したプリンタは無効です"_sj; }
const AnsiString& SNoDefaultPrinter() { return "既定のプリンタが選択されていません"_sj; }

}  // namespace

// The printer as a drawing device: its capabilities from the current page
// geometry, and the job's painter while a job runs.
class TPrinter::Device : public vn::Device {
 public:
  // The painter is borrowed and is null between jobs. The geometry is a copy, so a change of
  // settings shows only in a newly made device.
  Device(QPainter* painter, const vn::printing::DeviceGeometry& g) : FPainter(painter), FGeometry(g) {}
  int Technology() const override { return DT_RASPRINTER; }
  int Width() const override { return FGeometry.HorzRes; }
  int Height() const override { return FGeometry.VertRes; }
  int LogPixelsX() const override { return FGeometry.ResX; }
  int LogPixelsY() const override { return FGeometry.ResY; }
  int BitsPixel() const override { return 24; }
  int PhysicalWidth() const override { return FGeometry.PhysicalWidth; }
  int PhysicalHeight() const override { return FGeometry.PhysicalHeight; }
  int PhysicalOffsetX() const override { return FGeometry.OffsetX; }
  int PhysicalOffsetY() const override { return FGeometry.OffsetY; }
  QPainter* Painter() override { return FPainter; }

 private:
  QPainter* FPainter;
  vn::printing::DeviceGeometry FGeometry;
};

// The canvas asks its printer for the context whenever it has none.
class TPrinter::PrinterCanvas : public TCanvas {
 public:
  explicit PrinterCanvas(TPrinter* printer) : FPrinter(printer) {}

 protected:
  // The result needs no storing: when the context is missing, MakeContext builds it and sets it on
  // this canvas.
  void CreateHandle() override { FPrinter->Handle(); }

 private:
  TPrinter* FPrinter;
};

TPrinter::TPrinter() : FCanvas(std::make_unique<PrinterCanvas>(this)) {}

// The canvas lets go of the context before it is destroyed, so it never holds a dangling handle.
void TPrinter::DropContext() {
  FCanvas->SetHandle(nullptr);
  FDC.reset();
}

// An unfinished job is thrown away: the writer closes the file first, then the output discards it.
TPrinter::~TPrinter() {
  FCanvas->SetHandle(nullptr);
  FWriter.reset();
  if (FOutput) FOutput->Discard();
}

// Value is the state the caller requires; the message names the opposite, actual state.
void TPrinter::CheckPrinting(bool Value) const {
  if (FPrinting != Value) throw EPrinter(Value ? SNotPrinting() : SPrinting());
}

void TPrinter::EnsurePrinters() {
  if (FPrinters) return;
  FPrinters = std::make_unique<TStringList>();
  for (const AnsiString& name : vn::printing::EnumPrinterNames()) FPrinters->Add(name);
}

TStrings* TPrinter::Printers() {
  EnsurePrinters();
  return FPrinters.get();
}

void TPrinter::Refresh() {
  CheckPrinting(false);
  // The current printer is remembered by name, since its index can shift when printers come or go.
  // If it is still listed, its driver and device mode are kept.
  const AnsiString current = FPrinterIndex >= 0 && FPrinters ? FPrinters->Strings(FPrinterIndex) : AnsiString();
  FPrinters.reset();
  EnsurePrinters();
  FPrinterIndex = -1;
  for (int i = 0; i < FPrinters->Count(); ++i)
    if (!current.empty() && FPrinters->Strings(i) == current) FPrinterIndex = i;
  // The printer is gone: without a driver, the next EnsureCurrent selects the default one.
  if (FPrinterIndex < 0) {
    FDriver.reset();
    FDevMode.clear();
  }
  DropContext();
}

int TPrinter::PrinterIndex() {
  EnsurePrinters();
  if (FPrinterIndex < 0) SetPrinterIndex(-1);
  return FPrinterIndex;
}

void TPrinter::SetPrinterIndex(int Value) {
  CheckPrinting(false);
  EnsurePrinters();
  if (Value == -1) {
    const AnsiString def = vn::printing::DefaultPrinterName();
    // The search stops at the first match, as Value then is no longer negative. With no match the
    // first printer is taken, and only an empty list raises the error.
    for (int i = 0; i < FPrinters->Count() && Value < 0; ++i)
      if (FPrinters->Strings(i) == def) Value = i;
    if (Value < 0 && FPrinters->Count() > 0) Value = 0;
    if (Value < 0) throw EPrinter(SNoDefaultPrinter());
  }
  if (Value < 0 || Value >= FPrinters->Count()) throw EPrinter(SInvalidPrinter());
  // Opened before any member changes, so a printer that cannot be opened leaves the current one in
  // place.
  auto driver = vn::printing::OpenPrinter(FPrinters->Strings(Value));
  if (!driver) throw EPrinter(SInvalidPrinter());
  FPrinterIndex = Value;
  FDriver = std::move(driver);
  FDevMode = FDriver->DefaultDevMode();
  DropContext();
}

void TPrinter::EnsureCurrent() {
  // FDriver is empty just while FPrinterIndex is -1, so this asks for the default printer.
  if (!FDriver) SetPrinterIndex(FPrinterIndex);
}

std::shared_ptr<vn::printing::PrinterDriver> TPrinter::Driver() {
  EnsureCurrent();
  return FDriver;
}

void TPrinter::GetPrinter(AnsiString& Device, AnsiString& Driver, AnsiString& Port,
                          std::vector<uint8_t>& DeviceMode) {
  EnsureCurrent();
  Device = FDriver->Name();
  Driver = FDriver->DriverName();
  Port = FDriver->Port();
  DeviceMode = FDevMode;
}

// Only the device name selects the printer; the driver and port names are ignored.
void TPrinter::SetPrinter(const AnsiString& Device, const AnsiString&, const AnsiString&,
                          const std::vector<uint8_t>& DeviceMode) {
  CheckPrinting(false);
  EnsurePrinters();
  auto driver = vn::printing::OpenPrinter(Device);
  if (!driver) throw EPrinter(SInvalidPrinter());
  int index = -1;
  for (int i = 0; i < FPrinters->Count() && index < 0; ++i)
    if (FPrinters->Strings(i) == Device) index = i;
  // A printer that can be opened but is not in the list is added, so that the index always refers
  // to an entry.
  if (index < 0) index = FPrinters->Add(Device);
  FPrinterIndex = index;
  FDriver = std::move(driver);
  FDevMode = DeviceMode.empty() ? FDriver->DefaultDevMode() : DeviceMode;
  DropContext();
}

TPrinterOrientation TPrinter::Orientation() {
  EnsureCurrent();
  vn::printing::DevModeA dm(FDevMode);
  return dm.Short(vn::printing::dmoOrientation) == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation Value) {
  CheckPrinting(false);
  EnsureCurrent();
  // The setters write at fixed offsets, so a mode that is too short is replaced by the defaults
  // first.
  if (FDevMode.size() < std::size_t(DEVMODEA_SIZE)) FDevMode = FDriver->DefaultDevMode();
  vn::printing::DevModeA dm(FDevMode);
  dm.SetShort(vn::printing::dmoOrientation, Value == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
  // The value counts only with its field marked: PrinterDriver::Resolve ignores an unmarked
  // orientation.
  dm.AddFields(DM_ORIENTATION);
  DropContext();
}

int TPrinter::Copies() {
  EnsureCurrent();
  vn::printing::DevModeA dm(FDevMode);
  return std::max<int>(1, dm.Short(vn::printing::dmoCopies));
}

// Values are brought into range, 0 becoming 1 and 20000 becoming 9999. The context is kept,
// because copies do not enter the page geometry.
void TPrinter::SetCopies(int Value) {
  CheckPrinting(false);
  EnsureCurrent();
  if (FDevMode.size() < std::size_t(DEVMODEA_SIZE)) FDevMode = FDriver->DefaultDevMode();
  vn::printing::DevModeA dm(FDevMode);
  dm.SetShort(vn::printing::dmoCopies, int16_t(std::clamp(Value, 1, 9999)));
  dm.AddFields(DM_COPIES);
}

void TPrinter::MakeContext(QPainter* painter, const vn::printing::DeviceGeometry& geometry) {
  FCanvas->SetHandle(nullptr);
  FDC = std::make_unique<vn::DeviceContext>(std::make_shared<Device>(painter, geometry));
  FCanvas->SetHandle(FDC.get());
  // Fonts of the canvas are sized at the printer's resolution.
  TFont& font = FCanvas->Font();
  // The point size is read before the resolution changes and set again afterwards, so the font
  // keeps its points while its pixels follow the printer: 10 points at 600 dpi are about 83
  // pixels.
  const int size = font.Size();
  font.SetPixelsPerInch(geometry.ResY);
  font.SetSize(size);
  FCanvas->Refresh();
}

// Without a painter the context can answer measurements but has nothing to draw on.
void TPrinter::UpdateInfoContext() {
  EnsureCurrent();
  MakeContext(nullptr, vn::printing::GeometryOf(FDriver->Setup(FDevMode)));
}

HDC TPrinter::Handle() {
  if (!FDC) UpdateInfoContext();
  return FDC.get();
}

TCanvas* TPrinter::Canvas() {
  Handle();
  return FCanvas.get();
}

int TPrinter::PageWidth() { return GetDeviceCaps(Handle(), HORZRES); }
int TPrinter::PageHeight() { return GetDeviceCaps(Handle(), VERTRES); }

// The members are set only after the output and the writer exist, so a declined prompt or a file
// that cannot be created leaves the printer idle.
void TPrinter::BeginDoc() {
  CheckPrinting(false);
  EnsureCurrent();
  std::unique_ptr<vn::printing::JobOutput> output = FDriver->CreateOutput();
  std::string path;
  if (!output->Open(FTitle, path)) throw EAbort();
  const vn::printing::PageSetup setup = FDriver->Setup(FDevMode);
  auto writer = std::make_unique<vn::printing::PdfJobWriter>(path, FTitle, setup, output->TurnsLandscape());
  // Fixed at the start of the job and used by Deliver at its end.
  FJobOptions = FDriver->JobOptions(FDevMode);
  FOutput = std::move(output);
  FWriter = std::move(writer);
  FPrinting = true;
  FAborted = false;
  FPageNumber = 1;
  MakeContext(FWriter->Painter(), FWriter->Geometry());
}

void TPrinter::NewPage() {
  CheckPrinting(true);
  FWriter->NewPage();
  // Counted only after the writer has added the page; a failure leaves the number unchanged.
  ++FPageNumber;
  FCanvas->Refresh();
}

void TPrinter::EndJob() {
  FPrinting = false;
  FPageNumber = 0;
  DropContext();
}

void TPrinter::EndDoc() {
  CheckPrinting(true);
  // The job moves into locals and the printer returns to idle before anything is written. A
  // failure below therefore leaves no half-open job, and event handlers run by Deliver see
  // Printing() as false.
  std::unique_ptr<vn::printing::JobOutput> output = std::move(FOutput);
  std::unique_ptr<vn::printing::PdfJobWriter> writer = std::move(FWriter);
  EndJob();
  FAborted = false;
  try {
    // The file must be complete on disk before the output commits it. A failure of either step
    // discards the output and passes the error on.
    writer->Finish();
    Deliver(*output);
  } catch (...) {
    output->Discard();
    throw;
  }
}

void TPrinter::Deliver(vn::printing::JobOutput& Output) {
  // A slow queue must not freeze the windows: the job goes out on a worker
  // while this thread handles events (the printing popup, its cancel).
  const AnsiString title = FTitle;
  // Copies, because an event handler run below can change the title or start another job that
  // overwrites the options.
  const vn::printing::PrinterOptions options = FJobOptions;
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::exception_ptr error;
  // The previous value is put back at the end, so a delivery started from an event handler inside
  // this one restores the outer one.
  vn::printing::JobOutput* outer = std::exchange(FDelivery, &Output);
  // The worker refers to this function's locals, so each way out has to join it first.
  std::thread worker([&] {
    try {
      Output.Commit(title, options);
    } catch (...) {
      // Carried to the calling thread, which reads it only after the join.
      error = std::current_exception();
    }
    std::lock_guard guard(lock);
    done = true;
    ended.notify_all();
  });
  auto finished = [&] {
    std::lock_guard guard(lock);
    return done;
  };
  try {
    // Events are handled at least once, then again after each wait of up to 10 ms; the end of the
    // worker cuts the wait short.
    do {
      Application->ProcessMessages();
      std::unique_lock wait(lock);
      ended.wait_for(wait, std::chrono::milliseconds(10), [&] { return done; });
    } while (!finished());
  } catch (...) {
    // An event handler failed: the job is taken back, the worker waited for.
    Output.Withdraw();
    // This wait handles no events. An error of the worker's own is dropped in favour of the
    // handler's.
    worker.join();
    FDelivery = outer;
    throw;
  }
  worker.join();
  FDelivery = outer;
  if (error) std::rethrow_exception(error);
}

// Does nothing when no delivery runs. Withdraw is called while Commit may still be at work on the
// other thread, so an output has to allow both at once.
void TPrinter::WithdrawDelivery() {
  if (FDelivery) FDelivery->Withdraw();
}

void TPrinter::Abort() {
  CheckPrinting(true);
  // The writer goes first, so that the file is closed when the output discards it.
  FWriter.reset();
  if (FOutput) FOutput->Discard();
  FOutput.reset();
  EndJob();
  FAborted = true;
}

namespace {
std::unique_ptr<TPrinter>& GlobalPrinter() {
  static std::unique_ptr<TPrinter> printer;
  return printer;
}
}  // namespace

TPrinter* Printer() {
  if (!GlobalPrinter()) GlobalPrinter() = std::make_unique<TPrinter>();
  return GlobalPrinter().get();
}

// The caller owns the printer handed back, which is null if none was made. After a null
// NewPrinter, the next Printer() call makes a fresh one.
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> NewPrinter) {
  return std::exchange(GlobalPrinter(), std::move(NewPrinter));
}

namespace vn::printing {

namespace {
std::mutex gAdjusterLock;
int gNextAdjuster = 1;
// A static inside a function exists from its first use, so factories can be registered during
// static initialisation elsewhere.
std::vector<std::pair<int, JobAdjusterFactory>>& Factories() {
  static std::vector<std::pair<int, JobAdjusterFactory>> list;
  return list;
}
}  // namespace

int AddJobAdjusterFactory(JobAdjusterFactory factory) {
  std::lock_guard lock(gAdjusterLock);
  Factories().emplace_back(gNextAdjuster, std::move(factory));
  // Ids start at 1 and are not reused after a removal.
  return gNextAdjuster++;
}

void RemoveJobAdjusterFactory(int id) {
  std::lock_guard lock(gAdjusterLock);
  std::erase_if(Factories(), [id](const auto& f) { return f.first == id; });
}

TJobAdjusters::TJobAdjusters() {
  // The factories are copied under the lock and called without it, so one of them may register or
  // remove factories without a deadlock.
  std::vector<JobAdjusterFactory> factories;
  {
    std::lock_guard lock(gAdjusterLock);
    for (const auto& f : Factories()) factories.push_back(f.second);
  }
  try {
    for (const JobAdjusterFactory& make : factories) FAdjusters.push_back(make());
  } catch (...) {
    // A constructor that throws does not get its destructor run, so the adjusters already made are
    // released here, in reverse order.
    ReleaseAll();
    throw;
  }
}

TJobAdjusters::~TJobAdjusters() { ReleaseAll(); }

// Popping from the back gives the reverse order explicitly, rather than leaving it to the vector's
// destructor.
void TJobAdjusters::ReleaseAll() {
  while (!FAdjusters.empty()) FAdjusters.pop_back();
}

}  // namespace vn::printing
