#include "printing/printing_init.h"

#include <memory>

#include "base/system_info.h"
#include "platform/vcl/application.h"
#include "printing/printer_util.h"

namespace {

std::function<void()>& ChangedHandler() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

std::function<void()> SetPrinterSelectionChangedHandler(std::function<void()> handler) {
  return std::exchange(ChangedHandler(), std::move(handler));
}

void RefreshPrinterSelectionNow() {
  if (RefreshPrinterSelection() && ChangedHandler()) ChangedHandler()();
}

void InitializePrintingModule() {
  static bool done = false;
  if (done) return;
  done = true;
  vn::base::TBaseHooks hooks = vn::base::SetBaseHooks({});
  hooks.TrySelectUsablePrinter = [] { return TrySelectUsablePrinter(); };
  hooks.GetPrintableRect = [](int dpi, TRect& r) {
    try {
      GetPrintableRect(dpi, r);
      return true;
    } catch (...) {
      return false;
    }
  };
  vn::base::SetBaseHooks(std::move(hooks));
  static TApplicationEvents* events = new TApplicationEvents(nullptr);
  events->SetOnActivate([](TObject*) {
    try {
      RefreshPrinterSelectionNow();
    } catch (...) {
      Application->HandleCurrentException();
    }
  });
}
