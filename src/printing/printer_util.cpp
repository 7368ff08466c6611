#include "printing/printer_util.h"

#include "base/misc_utils.h"
#include "paper/paper_info.h"
#include "platform/printing/devmode.h"
#include "platform/printing/printer.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numerics.h"
#include "platform/rtl/str_utils.h"
#include "printing/status.h"

using vn::printing::CheckStatus;

namespace {

std::shared_ptr<vn::printing::PrinterDriver> OpenOrRaise(const AnsiString& Name) {
  auto driver = vn::printing::OpenPrinter(Name);
  if (!driver) throw EOSError(Format("プリンタ「%s」を開けません。"_sj, {Name}));
  return driver;
}

AnsiString MillimetreSize(int width, int height) { return Format("%g x %gmm", {width / 10.0, height / 10.0}); }

}  // namespace

bool CanOpenPrinter(const AnsiString& Name) { return vn::printing::OpenPrinter(Name) != nullptr; }

bool IsPrinterListed(const AnsiString& Name) {
  TStrings* list = Printer()->Printers();
  for (int i = 0; i < list->Count(); ++i)
    if (list->Strings(i) == Name) return true;
  return false;
}

AnsiString GetListedPrinterName(int Index) { return Printer()->Printers()->Strings(Index); }

void SelectPrinterByName(const AnsiString& Name) {
  if (IsPrinterListed(Name)) Printer()->SetPrinter(Name, "", "", {});
}

AnsiString GetDefaultPrinterName() { return vn::printing::DefaultPrinterName(); }

void GetUsablePrinterNames(TStrings* List) {
  for (const AnsiString& name : vn::printing::EnumPrinterNames())
    if (CanOpenPrinter(name)) List->Add(name);
}

AnsiString GetPrinterDriverName(const AnsiString& Name) { return OpenOrRaise(Name)->DriverName(); }

AnsiString GetPrinterPortName(const AnsiString& Name) { return OpenOrRaise(Name)->Port(); }

bool IsEpsonPrinter(const AnsiString& Name) {
  return AnsiPos("EPSON", AnsiUpperCase(GetPrinterDriverName(Name))) > 0;
}

void GetPrintableRect(int UnitsPerInch, TRect& Rect) {
  HDC dc = Printer()->Handle();
  const int left = GetDeviceCaps(dc, PHYSICALOFFSETX), top = GetDeviceCaps(dc, PHYSICALOFFSETY);
  const int resX = GetDeviceCaps(dc, LOGPIXELSX), resY = GetDeviceCaps(dc, LOGPIXELSY);
  Rect.Left = MulDiv(left, UnitsPerInch, resX);
  Rect.Top = MulDiv(top, UnitsPerInch, resY);
  Rect.Right = MulDiv(left + GetDeviceCaps(dc, HORZRES), UnitsPerInch, resX);
  Rect.Bottom = MulDiv(top + GetDeviceCaps(dc, VERTRES), UnitsPerInch, resY);
}

bool SelectUsablePrinter() {
  const AnsiString name = GetDefaultPrinterName();
  if (!name.empty() && IsPrinterListed(name) && CanOpenPrinter(name)) {
    SelectPrinterByName(name);
    return true;
  }
  TStrings* list = Printer()->Printers();
  for (int i = 0; i < list->Count(); ++i) {
    const AnsiString candidate = list->Strings(i);
    if (CanOpenPrinter(candidate)) {
      SelectPrinterByName(candidate);
      return true;
    }
  }
  return false;
}

bool TrySelectUsablePrinter() {
  try {
    return SelectUsablePrinter();
  } catch (...) {
    return false;
  }
}

bool RefreshPrinterSelection() {
  // The printer object is the running job's: it stays until the job ends.
  if (Printer()->Printing()) return false;
  AnsiString device, driver, port;
  std::vector<uint8_t> mode;
  bool had = true;
  try {
    Printer()->GetPrinter(device, driver, port, mode);
  } catch (const EPrinter&) {
    had = false;
  }
  // A printer object that reads the list anew.
  SetPrinter(std::make_unique<TPrinter>());
  if (had && IsPrinterListed(device) && CanOpenPrinter(device)) {
    Printer()->SetPrinter(device, driver, port, mode);
    return false;
  }
  SelectUsablePrinter();
  return true;
}

void GetPrintPaperSizeName(IqPrinterConfiguration* Config, const TPaperInfo& PaperInfo, AnsiString& Name) {
  Name.clear();
  IPtr<IqDeviceMode> mode;
  CheckStatus(Config->GetDeviceMode(mode));
  std::vector<uint8_t> record = DevModeBytes(mode.get());
  const int code = vn::printing::DevModeA(record).Short(vn::printing::dmoPaperSize);
  IPtr<IqPrinterForm> forms;
  CheckStatus(Config->GetForms(forms));
  int32_t index = -1;
  CheckStatus(forms->IndexOfID(code, index));
  if (index < 0) return;
  IPtr<IqFormInfo> form;
  CheckStatus(forms->GetForm(index, form));
  TPoint size;
  CheckStatus(form->GetSize(size));
  TPoint paper;
  GetOrientedPaperSize(PaperInfo, paper);
  if (!SameSizeWithin2mm(size, paper))
    Name = MillimetreSize(paper.X, paper.Y);
  else if (code == DMPAPER_USER)
    Name = MillimetreSize(size.X, size.Y);
  else
    CheckStatus(form->GetName(Name));
}

void GetPaperFormNames(IqPrinterForm* Forms, TStrings* Names) {
  AnsiString text;
  CheckStatus(Forms->GetNames(text));
  Names->SetText(text);
  int32_t index = -1;
  CheckStatus(Forms->IndexOfID(DMPAPER_USER, index));
  if (index < 0 || index >= Names->Count()) return;
  IPtr<IqFormInfo> form;
  CheckStatus(Forms->GetForm(index, form));
  TPoint size;
  CheckStatus(form->GetSize(size));
  Names->SetStrings(index, Format("ユーザー定義(%g x %gmm)"_sj, {size.X / 10.0, size.Y / 10.0}));
}
