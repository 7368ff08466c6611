/*
 * Answers numbered device-mode requests from a PPD's option lists. A request is first checked for
 * its buffer, then the items with no option behind them are served, and the rest go through one
 * lookup that builds a table of values, choice keys and names for the item. Listing, reading and
 * setting all work on that table, so a value that was listed can be handed back to a set. Nothing
 * is cached between calls: the settings live in the caller's device mode, and the table is rebuilt
 * each time. A process-wide loader can replace the whole implementation.
 */
#include "platform/devices/canon_bjdm.h"

#include <cmath>
#include <cstring>

#include "platform/devices/driver_mapping.h"
#include "platform/rtl/little_endian.h"

namespace vn::devices {
namespace {

using printing::PrinterDriver;
using printing::PrinterOption;
using printing::PrinterOptions;

constexpr int kOK = 0, kRefused = 1;

// One driver item: its PPD option and how a choice becomes a value.
struct Item {
  const PrinterOption* Option = nullptr;
  // The three vectors run in parallel: index i is the same choice in each, so they must grow
  // together.
  std::vector<int> Values;        // in the option's order, one per listed choice
  std::vector<std::string> Keys;  // the choice of each value
  std::vector<AnsiString> Names;
};

class GutenprintCanon : public BjdmFunction {
 public:
  explicit GutenprintCanon(PrinterDriver* driver) : FDriver(driver) {}

  // Only a set and the default of the whole device mode replace devMode; the other requests just
  // read it. A null buffer is accepted with size 0, and each branch that writes checks the size it
  // needs first.
  int DeviceMode(int function, int item, std::vector<uint8_t>& devMode, uint8_t* buffer, int size) override {
    if (size < 0 || (size > 0 && !buffer)) return kRefused;
    if (item == BJDM_VERSION) return function == BJDM_GET ? Put32(buffer, size, 0x00010000) : kRefused;
    if (item == BJDM_DEVMODE && function == BJDM_DEFAULT) {
      // The record holds every setting already; the driver keeps what it supports.
      devMode = FDriver->Merge(devMode);
      return kOK;
    }
    if (item == BJDM_MARGINS) return function == BJDM_GET ? Margins(devMode, buffer, size) : kRefused;
    const Item it = Describe(item);
    // A null Option covers both an unknown item and a printer whose PPD lacks the option, so the
    // switch below can use it unchecked.
    if (!it.Option) return kRefused;
    switch (function) {
      case BJDM_TYPE: return Put32(buffer, size, BJDM_LIST);
      case BJDM_COUNT: return Put32(buffer, size, int(it.Values.size()));
      case BJDM_VALUES: {
        // Quality entries are pairs of code and resolution, so five qualities need 40 bytes where
        // five media need 20.
        const int stride = item == BJDM_QUALITY ? 8 : 4;
        if (size < stride * int(it.Values.size())) return kRefused;
        for (std::size_t i = 0; i < it.Values.size(); ++i) {
          Store32(buffer + stride * i, it.Values[i]);
          // The resolution is taken from the device mode, not from the listed choice, so it is the
          // same in each entry.
          if (stride == 8) Store32(buffer + 8 * i + 4, Resolution(devMode));
        }
        return kOK;
      }
      case BJDM_NAMES: {
        if (size < BJDM_NAME_BYTES * int(it.Names.size())) return kRefused;
        std::memset(buffer, 0, std::size_t(BJDM_NAME_BYTES) * it.Names.size());
        for (std::size_t i = 0; i < it.Names.size(); ++i) {
          const std::u16string text = SjisToWide(it.Names[i]);
          // At most 63 UTF-16 units are copied, so the zeros set above leave a terminator even
          // after a cut name.
          const std::size_t n = std::min<std::size_t>(text.size(), BJDM_NAME_BYTES / 2 - 1);
          for (std::size_t k = 0; k < n; ++k) {
            buffer[BJDM_NAME_BYTES * i + 2 * k] = uint8_t(text[k] & 0xFF);
            buffer[BJDM_NAME_BYTES * i + 2 * k + 1] = uint8_t(text[k] >> 8);
          }
        }
        return kOK;
      }
      case BJDM_GET:
      case BJDM_DEFAULT: {
        if (item == BJDM_BORDERLESSMEDIA) return kRefused;
        const PrinterOptions choices = FDriver->Choices(devMode);
        auto c = choices.find(it.Option->Key);
        // A device mode without this choice reads as the PPD's default, the same answer a default
        // request gets.
        const std::string choice = function == BJDM_DEFAULT || c == choices.end() ? it.Option->Default : c->second;
        for (std::size_t i = 0; i < it.Keys.size(); ++i)
          if (it.Keys[i] == choice) return Put32(buffer, size, it.Values[i]);
        // Reached when the choice in force was left out of the table, for example a media key with
        // no code.
        return kRefused;
      }
      case BJDM_SET: {
        if (size < 4 || item == BJDM_BORDERLESSMEDIA) return kRefused;
        const int value = int(Load32(buffer));
        // Several quality choices can share one code; the first in the PPD's order is the one set.
        for (std::size_t i = 0; i < it.Values.size(); ++i)
          if (it.Values[i] == value) {
            PrinterOptions set{{it.Option->Key, it.Keys[i]}};
            // The tray change joins the same option set, so medium and tray are handed to the
            // driver in one step.
            if (item == BJDM_MEDIA) DiscTray(devMode, value, set);
            devMode = FDriver->WithChoices(devMode, set);
            return kOK;
          }
        return kRefused;
      }
      default: return kRefused;
    }
  }

 private:
  static int Put32(uint8_t* buffer, int size, int value) {
    if (size < 4) return kRefused;
    Store32(buffer, value);
    return kOK;
  }
  static void Store32(uint8_t* p, int value) { vn::StoreLE32(p, uint32_t(value)); }
  static uint32_t Load32(const uint8_t* p) { return vn::LoadLE32(p); }

  // Gutenprint prints a disc medium only from the disc tray, and paper never from it.
  void DiscTray(const std::vector<uint8_t>& devMode, int media, PrinterOptions& set) const {
    const PrinterOption* slot = FDriver->Ppd().FindOption("InputSlot");
    if (!slot || !slot->Offers(kDiscTray)) return;
    if (GutenprintMediaIsDisc(media)) {
      set["InputSlot"] = kDiscTray;
    } else {
      // Only a disc tray left over from an earlier disc medium is reset; another tray already
      // chosen stays as it is.
      const PrinterOptions now = FDriver->Choices(devMode);
      if (auto c = now.find("InputSlot"); c != now.end() && c->second == kDiscTray)
        set["InputSlot"] = slot->Default;
    }
  }
  static constexpr const char* kDiscTray = "CD";

  int Resolution(const std::vector<uint8_t>& devMode) const { return FDriver->Setup(devMode).ResX; }

  // The printed page's area in 0.01 mm: where the driver puts the job's origin.
  int Margins(const std::vector<uint8_t>& devMode, uint8_t* buffer, int size) const {
    if (size < 16) return kRefused;
    const printing::PageSetup s = FDriver->Setup(devMode);
    // 72 points are 2540 hundredths of a millimetre, so a margin of 18 points becomes 635.
    auto hundredths = [](double points) { return int(std::lround(points * 2540.0 / 72.0)); };
    Store32(buffer, hundredths(s.MarginLeft));
    Store32(buffer + 4, hundredths(s.MarginTop));
    // The last two words are the width and height between the margins, not the right and bottom
    // margins themselves.
    Store32(buffer + 8, hundredths(s.PaperWidth - s.MarginLeft - s.MarginRight));
    Store32(buffer + 12, hundredths(s.PaperLength - s.MarginTop - s.MarginBottom));
    return kOK;
  }

  Item Describe(int item) const {
    Item it;
    const char* key = item == BJDM_CARTRIDGE                               ? "StpInkType"
                      : item == BJDM_MEDIA || item == BJDM_BORDERLESSMEDIA ? "MediaType"
                      : item == BJDM_QUALITY                               ? "StpQuality"
                      : item == BJDM_BORDERLESS                            ? "StpFullBleed"
                                                                           : nullptr;
    if (!key || !(it.Option = FDriver->Ppd().FindOption(key))) return {};
    // The list of borderless media exists only where the PPD can switch borderless printing at
    // all.
    if (item == BJDM_BORDERLESSMEDIA && !FDriver->Ppd().FindOption("StpFullBleed")) return {};
    int next = 1;
    for (const auto& c : it.Option->Choices) {
      int value = 0;
      switch (item) {
        // Cartridges are numbered by position from 1, so a number has meaning only with the PPD it
        // was listed from.
        case BJDM_CARTRIDGE: value = next++; break;
        case BJDM_MEDIA:
        case BJDM_BORDERLESSMEDIA:
          value = GutenprintMediaCode(c.Key);
          // Here continue leaves the switch and moves to the next choice, so a skipped one adds to
          // none of the three vectors.
          if (value < 0 || (item == BJDM_BORDERLESSMEDIA && !GutenprintMediaAllowsBorderless(value))) continue;
          break;
        case BJDM_QUALITY: value = GutenprintQualityCode(c.Key); break;
        case BJDM_BORDERLESS:
          if (c.Key != "True" && c.Key != "False") continue;
          value = c.Key == "True" ? 1 : 0;
          break;
      }
      it.Values.push_back(value);
      it.Keys.push_back(c.Key);
      it.Names.push_back(c.Text);
    }
    return it;
  }

  PrinterDriver* FDriver;  // the configuration holding it outlives the library
};

BjdmLoader& Loader() {
  // Built on first use, which keeps it independent of the order in which static objects are
  // initialised.
  static BjdmLoader loader;
  return loader;
}

}  // namespace

std::unique_ptr<BjdmFunction> LoadBjdmFunction(PrinterDriver* driver) {
  // An installed loader gets the driver as it came, null included, before any of the checks below.
  if (Loader()) return Loader()(driver);
  if (!driver || !IsGutenprintCanonDriver(driver->DriverName()) || !driver->Ppd().FindOption("MediaType"))
    return nullptr;
  return std::make_unique<GutenprintCanon>(driver);
}

BjdmLoader SetBjdmLoader(BjdmLoader loader) {
  BjdmLoader old = std::move(Loader());
  Loader() = std::move(loader);
  return old;
}

}  // namespace vn::devices
