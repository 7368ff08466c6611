#pragma once
// The system's printer setup dialog: the printer to use, and its
// properties for the jobs that follow. OK makes the choice current.
#include <memory>
#include <vector>

#include "platform/rtl/ansi_string.h"

class TForm;
class TComboBox;

namespace vn::printing {

// The choice the dialog shows and changes.
class TPrinterSetup {
 public:
  // The application printer's list and current printer with its mode.
  TPrinterSetup();
  const std::vector<AnsiString>& Printers() const { return FPrinters; }
  int PrinterIndex() const { return FIndex; }
  // A new printer starts from its driver's defaults.
  void SetPrinterIndex(int Index);
  const std::vector<uint8_t>& DevMode() const { return FDevMode; }
  void SetDevMode(std::vector<uint8_t> Mode) { FDevMode = std::move(Mode); }
  // Puts the choice in place as the application's printer.
  void Apply() const;

 private:
  std::vector<AnsiString> FPrinters;
  int FIndex = -1;
  std::vector<uint8_t> FDevMode;
};

std::unique_ptr<TForm> CreatePrinterSetupForm(TPrinterSetup& Setup);
// Shows the dialog; true after OK.
bool ExecutePrinterSetup();

}  // namespace vn::printing
