#pragma once
// One installed printer, open for the configuration's life, with the
// working device mode the system edits and the driver's default one: its
// forms, the driver's property dialog, the driver's check of the working
// mode, added forms, and finally making it the application's printer.
// Nothing reaches the printer before ApplyToPrinter.
#include <memory>

#include "printing/device_mode.h"
#include "printing/printer_form.h"

class IqPrinterConfiguration : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{D9B8E0EB-2891-4E31-96F1-E93802234D24}");
  virtual HRESULT GetDeviceName(AnsiString& Name) = 0;
  virtual HRESULT GetPort(AnsiString& Port) = 0;
  // The open printer (the driver object of the printing layer).
  virtual HRESULT GetHandle(void*& Handle) = 0;
  // The working device mode itself: changes to it change the configuration.
  virtual HRESULT GetDeviceMode(IPtr<IqDeviceMode>& Mode) = 0;
  // Built on first request from the working mode of that moment.
  virtual HRESULT GetForms(IPtr<IqPrinterForm>& Forms) = 0;
  virtual HRESULT ResetDeviceMode() = 0;
  // The driver's options for the working mode; OK when the user confirmed.
  virtual HRESULT ShowProperties(void* Wnd, bool& OK) = 0;
  virtual HRESULT ApplyToPrinter() = 0;
  // The driver keeps what it supports of the working mode, then the forms are dropped.
  virtual HRESULT ValidateDeviceMode() = 0;
  // A user form of Size (0.1 mm); OK when it was added.
  virtual HRESULT AddForm(const AnsiString& Name, TPoint Size, bool& OK) = 0;
  virtual HRESULT ClearForms() = 0;
};

namespace vn::printing {
class PrinterDriver;
}

class TPrinterConfiguration : public TInterfacedObjectEx, public IqPrinterConfiguration {
 public:
  // Opens the printer; EOSError when it cannot be opened.
  TPrinterConfiguration(const AnsiString& Device, const AnsiString& Port);
  VN_IUNKNOWN_IMPL(TInterfacedObjectEx)

  HRESULT GetDeviceName(AnsiString& Name) override;
  HRESULT GetPort(AnsiString& Port) override;
  HRESULT GetHandle(void*& Handle) override;
  HRESULT GetDeviceMode(IPtr<IqDeviceMode>& Mode) override;
  HRESULT GetForms(IPtr<IqPrinterForm>& Forms) override;
  HRESULT ResetDeviceMode() override;
  HRESULT ShowProperties(void* Wnd, bool& OK) override;
  HRESULT ApplyToPrinter() override;
  HRESULT ValidateDeviceMode() override;
  HRESULT AddForm(const AnsiString& Name, TPoint Size, bool& OK) override;
  HRESULT ClearForms() override;

  IqDeviceMode* DefaultMode() const { return FDefaultMode.get(); }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;

 private:
  friend void GetPrinterConfiguration(IPtr<IqPrinterConfiguration>& Config);
  std::shared_ptr<vn::printing::PrinterDriver> FPrinter;
  AnsiString FDeviceName, FPort;
  IPtr<IqDeviceMode> FDeviceMode, FDefaultMode;
  IPtr<IqPrinterForm> FForms;
};

// The application printer's current printer and device mode.
void GetPrinterConfiguration(IPtr<IqPrinterConfiguration>& Config);
// A printer by name, with a copy of the driver's default mode.
void OpenPrinterConfiguration(const AnsiString& Device, const AnsiString& Port,
                              IPtr<IqPrinterConfiguration>& Config);
