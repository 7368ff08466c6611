#pragma once
// Start-up of the printing module: the base library's printer questions
// (usable printer, printable area) are answered here, and each time the
// application becomes active the printer selection is refreshed, since the
// system announces no change of its printer list. Idempotent.
#include <functional>

void InitializePrintingModule();

// Called after a refresh had to choose another printer (the main window
// then sends the current paper to it); returns the previous handler.
std::function<void()> SetPrinterSelectionChangedHandler(std::function<void()> handler);

// The refresh the dialogs that show printers run when they open.
void RefreshPrinterSelectionNow();
