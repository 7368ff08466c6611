#pragma once
// Choosing and describing printers: a usable printer at start-up and after
// the printer list may have changed, the printers that can be used, the
// default one, a printer's driver and port, whether it is an Epson, and the
// current printer's printable area. Also the names of the printer's papers
// as the print dialog shows them.
#include "platform/gdi/types.h"
#include "platform/rtl/string_list.h"
#include "printing/printer_configuration.h"

class TPaperInfo;

bool CanOpenPrinter(const AnsiString& Name);
// Exact, case-sensitive comparison with the application printer's list.
bool IsPrinterListed(const AnsiString& Name);
AnsiString GetListedPrinterName(int Index);
// The first listed printer of that name becomes current with its driver's defaults.
void SelectPrinterByName(const AnsiString& Name);
AnsiString GetDefaultPrinterName();
// Appends the printers that can be opened, in the order of the list.
void GetUsablePrinterNames(TStrings* List);
// EOSError when the printer cannot be opened.
AnsiString GetPrinterDriverName(const AnsiString& Name);
AnsiString GetPrinterPortName(const AnsiString& Name);
bool IsEpsonPrinter(const AnsiString& Name);
// The current printer's printable area in 1/UnitsPerInch inch, each axis at
// its own resolution.
void GetPrintableRect(int UnitsPerInch, TRect& Rect);

bool SelectUsablePrinter();
// SelectUsablePrinter; false for any error.
bool TrySelectUsablePrinter();
// After the printer list may have changed: keeps the current printer with
// its device mode when it is still there (false), else chooses a usable one
// (true).
bool RefreshPrinterSelection();

// The printer's paper for the document's paper: empty without a form of the
// device mode's paper code; the document paper's size "%g x %gmm" when the
// two differ by more than 2 mm; the form's size for the user-defined code;
// else the form's name.
void GetPrintPaperSizeName(IqPrinterConfiguration* Config, const TPaperInfo& PaperInfo, AnsiString& Name);
// The form names one per line; the user-defined size reads
// "ユーザー定義(%g x %gmm)" with its current size.
void GetPaperFormNames(IqPrinterForm* Forms, TStrings* Names);
