#pragma once
// Facts about the platform the program runs on, and the few services of
// higher layers (screen, printers) that base code asks for through hooks.
#include <cstdint>
#include <functional>

#include "platform/gdi/types.h"
#include "platform/rtl/ansi_string.h"

// The platform behaves as the NT family throughout.
constexpr bool IsWinNT() { return true; }
constexpr bool IsWow64() { return false; }
// No separate rights are needed to install or change the program's data.
constexpr bool IsPowerUser() { return true; }
// There are no drive letters, so no letter names a floppy-disk drive.
constexpr bool IsFloppyDrive(char) { return false; }
constexpr uint32_t CtlCode(uint32_t DeviceType, uint32_t Function, uint32_t Method, uint32_t Access) {
  return DeviceType << 16 | Access << 14 | Function << 2 | Method;
}
// The start of the loaded module that holds Address, or nil.
void* GetAllocationBase(const void* Address);

// Bits per pixel of the screen, as the window layer reports it (24 until it
// installs its source).
int GetScreenColorBits();
inline bool IsLowColorDisplay() { return GetScreenColorBits() < 9; }

// The special folder CSIDL (5 documents, 26 application data, 39 pictures),
// without a final delimiter. Unknown folders give "" or, with RaiseOnError,
// EOleSysError.
AnsiString GetSpecialFolderPath(int CSIDL, bool RaiseOnError);

// The printer subsystem's answers; without it there is no usable printer.
bool HasDefaultPrinter();
// The current printer's printable area in 1/DPI inch; false without a printer.
bool PrinterPrintableRect(int DPI, TRect& R);

// Opens an http or https URL in the desktop's browser; anything else is
// refused. The window is not needed here.
void OpenURL(void* Wnd, const AnsiString& URL);

namespace vn::base {
struct TBaseHooks {
  std::function<int()> ScreenColorBits;
  std::function<bool()> TrySelectUsablePrinter;
  std::function<bool(int dpi, TRect& r)> GetPrintableRect;
};
// Installed by the window and printer layers at start-up; returns the old set.
TBaseHooks SetBaseHooks(TBaseHooks hooks);
}  // namespace vn::base
