/*
 * Answers questions about the screen and the printers through one replaceable set of functions,
 * and passes folder, module and browser requests to the platform; where no function is installed
 * the answer is fixed, 24 bits or false.
 */
#include "base/system_info.h"

#include <dlfcn.h>

#include "platform/com/hresult.h"
#include "platform/shell/shell.h"

namespace {
vn::base::TBaseHooks& Hooks() {
  static vn::base::TBaseHooks hooks;
  return hooks;
}
}  // namespace

// After the swap Value holds the set installed before, so a caller can keep it and put it back
// later.
vn::base::TBaseHooks vn::base::SetBaseHooks(TBaseHooks Value) {
  std::swap(Value, Hooks());
  return Value;
}

void* GetAllocationBase(const void* Address) {
  Dl_info info{};
  if (!Address || ::dladdr(Address, &info) == 0) return nullptr;
  return info.dli_fbase;
}

int GetScreenColorBits() { return Hooks().ScreenColorBits ? Hooks().ScreenColorBits() : 24; }

AnsiString GetSpecialFolderPath(int CSIDL, bool RaiseOnError) {
  AnsiString path = vn::shell::SpecialFolderPath(CSIDL);
  if (path.empty() && RaiseOnError) throw EOleSysError("Unknown special folder", E_INVALIDARG);
  return path;
}

bool HasDefaultPrinter() { return Hooks().TrySelectUsablePrinter && Hooks().TrySelectUsablePrinter(); }

bool PrinterPrintableRect(int DPI, TRect& R) {
  R = {};
  return Hooks().GetPrintableRect && Hooks().GetPrintableRect(DPI, R);
}

void OpenURL(void*, const AnsiString& URL) { vn::shell::OpenURL(URL); }
