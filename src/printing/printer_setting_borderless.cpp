/*
 * Corrects what GetDeviceCaps reports for the printer's own context during a borderless job, by
 * swapping the program's import of that function while an adjuster object lives. Each Create
 * function hands out the adjuster, asks the driver whether borderless is on and returns with
 * nothing installed if not; otherwise it fills the maker's static hook and only then installs the
 * replacement. The replacements read that static hook, because a plain function pointer carries no
 * object, and destroying the adjuster clears its pointers.
 */
#include "printing/printer_setting_borderless.h"

#include "base/api_replacer.h"
#include "platform/devices/borderless.h"
#include "platform/gdi/device_caps_import.h"
#include "platform/printing/devmode.h"
#include "platform/printing/printer.h"
#include "printing/printer_setting_drivers.h"
#include "printing/status.h"

using vn::printing::CheckStatus;
using vn::printing::DevModeA;

namespace {

// The one correction of each maker that may be active.
struct THook {
  IPtr<IQVAPIReplacer> Replacer;
  // The procedure found in the import when this hook went in. With both makers active the later
  // hook passes its calls on to the earlier one.
  TGetDeviceCapsProc* Previous = nullptr;
  vn::devices::BorderlessCaps Caps;
};
THook& CanonHook() {
  static THook hook;
  return hook;
}
THook& EpsonHook() {
  static THook hook;
  return hook;
}

// SystemGetDeviceCaps covers the short time in Install when the import is already replaced but
// Previous is not yet stored.
int CanonGetDeviceCaps(HDC dc, int index) {
  const THook& h = CanonHook();
  const int r = h.Previous ? h.Previous(dc, index) : SystemGetDeviceCaps(dc, index);
  if (dc != Printer()->Handle()) return r;
  switch (index) {
    case PHYSICALOFFSETX: return h.Caps.OffsetX;
    case PHYSICALOFFSETY: return h.Caps.OffsetY;
    case LOGPIXELSX:
    case LOGPIXELSY: return h.Caps.Resolution;
    case PHYSICALWIDTH: return h.Caps.PhysicalWidth;
    case PHYSICALHEIGHT: return h.Caps.PhysicalHeight;
    default: return r;
  }
}

// Only the offsets are corrected here; resolution and physical size stay as the chain reports
// them.
int EpsonGetDeviceCaps(HDC dc, int index) {
  const THook& h = EpsonHook();
  const int r = h.Previous ? h.Previous(dc, index) : SystemGetDeviceCaps(dc, index);
  if (dc != Printer()->Handle()) return r;
  if (index == PHYSICALOFFSETX) return h.Caps.OffsetX;
  if (index == PHYSICALOFFSETY) return h.Caps.OffsetY;
  return r;
}

void Install(THook& Hook, TGetDeviceCapsProc* Proc) {
  ReplaceAPI(&GetDeviceCapsImport(), reinterpret_cast<void*>(Proc), Hook.Replacer);
  void* previous = nullptr;
  Hook.Replacer->GetPreviousProc(&previous);
  Hook.Previous = reinterpret_cast<TGetDeviceCapsProc*>(previous);
}

// Holds its maker's correction while it lives.
class TEdgeToEdgeAdjuster : public TAutoFreeInterface {
 public:
  explicit TEdgeToEdgeAdjuster(THook& Hook) : FHook(Hook) {}
  ~TEdgeToEdgeAdjuster() override {
    // The replacer goes first, so that a call arriving during the removal still finds Previous.
    FHook.Replacer = nullptr;
    FHook.Previous = nullptr;
  }

 private:
  THook& FHook;
};

std::vector<uint8_t> WorkingBytes(IqPrinterConfiguration* Config) {
  IPtr<IqDeviceMode> mode;
  CheckStatus(Config->GetDeviceMode(mode));
  return DevModeBytes(mode.get());
}

}  // namespace

void CreateCanonEdgeToEdgeAdjuster(IPtr<IUnknown>& Adjuster) {
  // Made before any query, so the caller already owns the cleanup whichever way the function
  // leaves.
  Adjuster = new TEdgeToEdgeAdjuster(CanonHook());
  IPtr<IqPrinterConfiguration> config;
  GetPrinterConfiguration(config);
  IPtr<IqCanonExtDDI> ext;
  CreateCanonExtDDI(config.get(), ext);
  bool available = false;
  int borderless = 0;
  CheckStatus(ext->IsAvailable(available));
  if (!available || FAILED(ext->GetValue(21, borderless)) || borderless != 1) return;
  // Read before Install, so Canon's corrected resolution does not feed back into its own
  // calculation.
  const int dpi = GetDeviceCaps(Printer()->Handle(), LOGPIXELSX);
  int resolution = 0;
  TRect margins;
  CheckStatus(ext->GetResolution(resolution));
  CheckStatus(ext->GetMargins(margins));
  std::vector<uint8_t> bytes = WorkingBytes(config.get());
  const DevModeA dm(bytes);
  CanonHook().Caps = vn::devices::CanonBorderlessCaps(margins, dm.Short(vn::printing::dmoPaperWidth),
                                                      dm.Short(vn::printing::dmoPaperLength), resolution, dpi,
                                                      Printer()->Orientation() == poLandscape);
  Install(CanonHook(), &CanonGetDeviceCaps);
}

void CreateEpsonEdgeToEdgeAdjuster(IPtr<IUnknown>& Adjuster) {
  Adjuster = new TEdgeToEdgeAdjuster(EpsonHook());
  IPtr<IqPrinterConfiguration> config;
  GetPrinterConfiguration(config);
  IPtr<IqEpsonEPDI> epson;
  CreateEPDI(config.get(), epson);
  bool open = false;
  int16_t source = 0;
  CheckStatus(epson->IsOpen(open));
  // Only 257, the borderless roll source, is corrected; the other borderless source, 259, returns
  // here.
  if (!open || FAILED(epson->GetPaperSource(source)) || source != 257) return;
  std::vector<uint8_t> bytes = WorkingBytes(config.get());
  const DevModeA dm(bytes);
  const int quality = dm.Short(vn::printing::dmoPrintQuality);
  // A DEVMODE may hold a negative quality grade instead of dots per inch: 720 is used as it is, -4
  // falls back to the context's resolution.
  const int dpi = quality > 0 ? quality : GetDeviceCaps(Printer()->Handle(), LOGPIXELSX);
  const bool landscape = dm.Short(vn::printing::dmoOrientation) == DMORIENT_LANDSCAPE;
  TPoint diff{0, 0};
  IPtr<IqEpsonEPDI> sized;
  CreateEPDI(config.get(), sized);
  CheckStatus(sized->IsOpen(open));
  IPtr<IqPrinterForm> forms;
  int32_t index = -1;
  if (open && SUCCEEDED(config->GetForms(forms)) &&
      SUCCEEDED(forms->IndexOfID(dm.Short(vn::printing::dmoPaperSize), index)) && index != -1) {
    TEpdmPaperSize page;
    CheckStatus(sized->GetPaperSize(page));
    IPtr<IqFormInfo> form;
    TPoint size;
    CheckStatus(forms->GetForm(index, form));
    CheckStatus(form->GetSize(size));
    // Form sizes are portrait, so landscape swaps the differences, not the operands. A page of
    // 1050 x 1580 on a form of 1000 x 1500 gives (50, 80) upright and (80, 50) in landscape.
    diff = landscape ? TPoint{page.Height - size.Y, page.Width - size.X}
                     : TPoint{page.Width - size.X, page.Height - size.Y};
  }
  const TPoint offset = vn::devices::EpsonBorderlessOffsets(diff, dpi);
  EpsonHook().Caps.OffsetX = offset.X;
  EpsonHook().Caps.OffsetY = offset.Y;
  Install(EpsonHook(), &EpsonGetDeviceCaps);
}

void RegisterEdgeToEdgeAdjusters() {
  // A local static is initialised once, so later calls add no second pair of factories.
  static const bool registered = [] {
    vn::printing::AddJobAdjusterFactory([] {
      IPtr<IUnknown> adjuster;
      CreateCanonEdgeToEdgeAdjuster(adjuster);
      return adjuster;
    });
    vn::printing::AddJobAdjusterFactory([] {
      IPtr<IUnknown> adjuster;
      CreateEpsonEdgeToEdgeAdjuster(adjuster);
      return adjuster;
    });
    return true;
  }();
  (void)registered;
}
