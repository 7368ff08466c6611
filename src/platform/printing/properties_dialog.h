#pragma once
// The printer's property dialog: one list of choices per option of the
// printer's PPD, for a working device mode. The choices live in
// TPrinterProperties, which the form only shows and forwards to.
#include <vector>

#include "platform/printing/printer_driver.h"

class TForm;

namespace vn::printing {

class TPrinterProperties {
 public:
  TPrinterProperties(const PrinterDriver& driver, const std::vector<uint8_t>& devMode);
  const std::vector<PrinterOption>& Options() const { return FDriver.Ppd().Options(); }
  // The chosen choice's index in the option's list (-1 for an unknown option).
  int ChoiceIndex(const std::string& option) const;
  void Choose(const std::string& option, int choiceIndex);
  // The working mode with the choices made; constraints between them are
  // resolved by the driver.
  std::vector<uint8_t> Result() const;

 private:
  const PrinterDriver& FDriver;
  std::vector<uint8_t> FDevMode;
  PrinterOptions FChoices;
};

// The dialog as a form (owned by the caller), built on the widget layer.
std::unique_ptr<TForm> CreatePrinterPropertiesForm(TPrinterProperties& properties, const AnsiString& printer);

// Shows the dialog; on OK devMode takes the result and the answer is true.
bool ShowPrinterProperties(const PrinterDriver& driver, void* owner, std::vector<uint8_t>& devMode);

}  // namespace vn::printing
