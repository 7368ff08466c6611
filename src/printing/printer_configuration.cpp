/*
 * Holds one open printer with two device modes, the driver's default and a working copy that
 * callers edit. The working mode is turned into a byte record whenever the driver or the
 * application's printer needs it, and loaded back when the driver returns a changed one. The form
 * list is a cache that depends on the printer and the working mode, so methods here drop it when
 * it may be out of date.
 */
#include "printing/printer_configuration.h"

#include "platform/printing/devmode.h"
#include "platform/printing/printer.h"
#include "platform/printing/properties_dialog.h"
#include "platform/rtl/format.h"
#include "printing/status.h"

using vn::printing::CheckStatus;
using vn::printing::SafeCall;

TPrinterConfiguration::TPrinterConfiguration(const AnsiString& Device, const AnsiString& Port)
    : FDeviceName(Device), FPort(Port) {
  FAutoFree = true;
  FPrinter = vn::printing::OpenPrinter(Device);
  if (!FPrinter) throw EOSError(Format("プリンタ「%s」を開けません。"_sj, {Device}));
  // The driver's default mode, read once.
  CreateDeviceMode(FDefaultMode);
  LoadDevModeBytes(FDefaultMode.get(), FPrinter->DefaultDevMode());
  CreateDeviceMode(FDeviceMode);
  // The contents are copied into a separate object, so edits to the working mode leave the default
  // intact for ResetDeviceMode.
  CheckStatus(FDeviceMode->Assign(FDefaultMode.get()));
}

bool TPrinterConfiguration::GetInterface(const GUID& iid, void** obj) {
  return Offer<IqPrinterConfiguration>(this, iid, obj) || TInterfacedObjectEx::GetInterface(iid, obj);
}

HRESULT TPrinterConfiguration::GetDeviceName(AnsiString& Name) {
  Name = FDeviceName;
  return S_OK;
}

HRESULT TPrinterConfiguration::GetPort(AnsiString& Port) {
  Port = FPort;
  return S_OK;
}

HRESULT TPrinterConfiguration::GetHandle(void*& Handle) {
  Handle = FPrinter.get();
  return S_OK;
}

HRESULT TPrinterConfiguration::GetDeviceMode(IPtr<IqDeviceMode>& Mode) {
  Mode = FDeviceMode;
  return S_OK;
}

HRESULT TPrinterConfiguration::GetForms(IPtr<IqPrinterForm>& Forms) {
  return SafeCall([&] {
    // An existing list is handed out again even if the working mode has changed since;
    // ValidateDeviceMode, ClearForms or a successful AddForm makes the next call build a new one.
    if (!FForms) CreatePrinterForm(FDeviceName, FPort, FDeviceMode.get(), FForms);
    Forms = FForms;
  });
}

HRESULT TPrinterConfiguration::ResetDeviceMode() {
  return SafeCall([&] { CheckStatus(FDeviceMode->Assign(FDefaultMode.get())); });
}

HRESULT TPrinterConfiguration::ShowProperties(void* Wnd, bool& OK) {
  return SafeCall([&] {
    // The dialog works on a copy of the bytes, so cancelling it leaves the working mode as it was.
    std::vector<uint8_t> record = DevModeBytes(FDeviceMode.get());
    OK = vn::printing::ShowPrinterProperties(*FPrinter, Wnd, record);
    if (OK) LoadDevModeBytes(FDeviceMode.get(), record);
  });
}

HRESULT TPrinterConfiguration::ApplyToPrinter() {
  return SafeCall([&] { Printer()->SetPrinter(FDeviceName, "", FPort, DevModeBytes(FDeviceMode.get())); });
}

HRESULT TPrinterConfiguration::ValidateDeviceMode() {
  return SafeCall([&] {
    std::vector<uint8_t> temp = DevModeBytes(FDeviceMode.get());
    const std::vector<uint8_t> def = DevModeBytes(FDefaultMode.get());
    // Changes made through t have to land in temp, because temp is what Merge receives below.
    vn::printing::DevModeA t(temp);
    std::vector<uint8_t> defCopy = def;
    const vn::printing::DevModeA d(defCopy);
    // Only what the driver supports by default (and a custom size) and the
    // working record marks as set is passed on.
    t.SetFields((d.Fields() | DM_PAPERLENGTH | DM_PAPERWIDTH) & t.Fields());
    LoadDevModeBytes(FDeviceMode.get(), FPrinter->Merge(temp));
    // The forms were read with the mode from before the merge.
    FForms = nullptr;
  });
}

HRESULT TPrinterConfiguration::AddForm(const AnsiString& Name, TPoint Size, bool& OK) {
  return SafeCall([&] {
    OK = FPrinter->AddForm(Name, Size);
    if (OK) FForms = nullptr;
  });
}

HRESULT TPrinterConfiguration::ClearForms() {
  FForms = nullptr;
  return S_OK;
}

void GetPrinterConfiguration(IPtr<IqPrinterConfiguration>& Config) {
  AnsiString device, driver, port;
  std::vector<uint8_t> mode;
  Printer()->GetPrinter(device, driver, port, mode);
  // The constructor fills both modes with the driver's default; the next step replaces only the
  // working one, so a reset goes back to the driver's default and not to the printer object's
  // mode.
  IPtr<TPrinterConfiguration> config(new TPrinterConfiguration(device, port));
  // A copy of the printer object's mode; the printer keeps its own.
  LoadDevModeBytes(config->FDeviceMode.get(), mode);
  Config = config;
}

void OpenPrinterConfiguration(const AnsiString& Device, const AnsiString&, IPtr<IqPrinterConfiguration>& Config) {
  // The port is not kept: a printer is found by its name alone.
  Config = IPtr<IqPrinterConfiguration>(new TPrinterConfiguration(Device, ""));
}
