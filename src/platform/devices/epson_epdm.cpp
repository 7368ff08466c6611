/*
 * Serves a setting-library interface from a PPD. Opening a connection copies the media type and
 * page size out of a device mode; reads and sets then work on those copies, and a device mode
 * changes only when the connection's settings are asked back. A client therefore opens, queries
 * the ranges, sets the source and medium, and fetches the device mode last. Medium and quality
 * share one PPD choice, while the paper source is expressed through the page size, so each set
 * rewrites one of the two strings. A process-wide loader can replace the implementation.
 */
#include "platform/devices/epson_epdm.h"

#include <algorithm>
#include <cmath>

#include "platform/devices/driver_mapping.h"
#include "platform/printing/devmode.h"

namespace vn::devices {
namespace {

using printing::PpdFile;
using printing::PrinterDriver;
using printing::PrinterOption;
using printing::PrinterOptions;

constexpr int kAutoSource = 7, kAutoBorderless = 259;
constexpr int kFailed = -1;

// The ESC/P-R driver's PPD as the setting library: the connection holds the
// choices it manages (MediaType and PageSize) until they are written back.
class EscprLibrary : public EpdmLibrary {
 public:
  explicit EscprLibrary(PrinterDriver* driver) : FDriver(driver) {}

  int Open(const AnsiString& device, const AnsiString& port, int, const std::vector<uint8_t>& devMode) override {
    // Closing first means that a refused open also leaves the connection closed, not on its
    // earlier settings.
    Close();
    if (device != FDriver->Name()) return kFailed;
    if (port != FDriver->Port()) return -2;
    const PrinterOptions choices = FDriver->Choices(devMode);
    FMediaType = Choice(choices, "MediaType");
    FPageSize = Choice(choices, "PageSize");
    FPaperCode = 0;
    // The paper code is read from the merged record, while the two choices above come from the
    // record as it was passed.
    std::vector<uint8_t> merged = FDriver->Merge(devMode);
    FPaperCode = printing::DevModeA(merged).Short(printing::dmoPaperSize);
    FOpen = true;
    return 0;
  }
  // The strings stay behind, but the calls that use them test FOpen first, and the next successful
  // Open overwrites them.
  void Close() override { FOpen = false; }
  int DriverInfo() override { return FOpen ? 16 : kFailed; }

  int CommandLevel(int item) override {
    if (!FOpen) return 0;
    switch (item) {
      case EPDM_PAPERSIZE:
      case EPDM_PAPERSOURCE:
      case EPDM_MEDIARANGE:
      case EPDM_RECOMMENDED:
      case EPDM_MEDIANAME: return 1;
      default: return 0;
    }
  }

  int GetRange(int item, std::vector<int>& values) override {
    values.clear();
    if (!FOpen) return kFailed;
    if (item == EPDM_PAPERSOURCE) {
      values.push_back(kAutoSource);
      // The borderless source is listed both for a page with a partner and for one that is
      // borderless already.
      if (!EscprBorderlessPageSize(Ppd(), FPageSize).empty()) values.push_back(kAutoBorderless);
      return 0;
    }
    if (item == EPDM_MEDIARANGE) {
      // Only the media the current page takes (disc media go with the disc tray's page).
      for (const auto& [word, quality] : Media())
        if (int code = EscprMediaCode(word); code >= 0 &&
                                             std::find(values.begin(), values.end(), code) == values.end() &&
                                             Allowed(JoinEscprMediaType(word, quality)))
          values.push_back(code);
      return 0;
    }
    if (item == EPDM_RECOMMENDED) {
      // Higher numbers are coarser, so a PPD with only HIGH and NORMAL answers 2. A PPD with no
      // usable choice leaves 0, which is reported as a failure.
      int highest = 0;
      for (const auto& [word, quality] : Media()) highest = std::max(highest, quality);
      values.push_back(highest);
      return highest > 0 ? 0 : kFailed;
    }
    return kFailed;
  }

  int GetData(int item, std::vector<int32_t>& record) override {
    if (!FOpen) return kFailed;
    switch (item) {
      case EPDM_PAPERSIZE: {
        const printing::MediaSize* m = Ppd().FindMedia(FPageSize);
        if (!m) return kFailed;
        // Width and length come from the PPD's page; the paper code is the one kept since opening,
        // so changing the source does not alter it.
        record = {TenthsMm(m->Width), TenthsMm(m->Length), FPaperCode, 0};
        return 0;
      }
      case EPDM_PAPERSOURCE:
        record = {IsEscprBorderlessPageSize(Ppd(), FPageSize) ? kAutoBorderless : kAutoSource};
        return 0;
      case EPDM_RECOMMENDED: {
        std::string word;
        int quality = 0;
        // A choice the table cannot split is the driver's detailed setting.
        if (SplitEscprMediaType(FMediaType, word, quality) && EscprMediaCode(word) >= 0)
          record = {1, quality, EscprMediaCode(word), 2};
        else
          record = {0, 0, 0, 2};
        return 0;
      }
      default: return kFailed;
    }
  }

  int SetData(int item, const std::vector<int32_t>& record) override {
    if (!FOpen || record.empty()) return kFailed;
    if (item == EPDM_PAPERSOURCE) {
      std::string page;
      if (record[0] == kAutoSource) page = EscprBorderedPageSize(Ppd(), FPageSize);
      if (record[0] == kAutoBorderless) page = EscprBorderlessPageSize(Ppd(), FPageSize);
      // An unknown source and a page without a borderless partner both end here, before the held
      // page is touched.
      if (page.empty()) return kFailed;
      FPageSize = page;
      return 0;
    }
    if (item == EPDM_RECOMMENDED) {
      if (record.size() < 3 || record[0] != 1) return kFailed;
      const std::string word = EscprMediaWord(record[2]);
      if (word.empty()) return kFailed;
      // The asked level where the medium offers it, else the nearest finer one, else coarser.
      const int asked = record[1];
      // The distance grows by one each round, with the finer level tried first: for 3 the order is
      // 3, 2, 4, 1. Levels outside 1 to 4 are passed over.
      for (int step = 0; step < kEscprQualityLevels; ++step)
        for (int level : {asked - step, asked + step})
          if (level >= 1 && level <= kEscprQualityLevels && Offers(JoinEscprMediaType(word, level)) &&
              Allowed(JoinEscprMediaType(word, level))) {
            FMediaType = JoinEscprMediaType(word, level);
            return 0;
          }
      return kFailed;
    }
    return kFailed;
  }

  int GetMediaName(int code, AnsiString& name) override {
    name.clear();
    const PrinterOption* option = Ppd().FindOption("MediaType");
    const std::string word = EscprMediaWord(code);
    if (!FOpen || !option || word.empty()) return kFailed;
    for (const auto& c : option->Choices) {
      std::string w;
      int q = 0;
      // The first choice with this medium supplies the name, whatever its quality.
      if (SplitEscprMediaType(c.Key, w, q) && w == word) {
        // The choice's text names the quality after its last hyphen.
        const auto cut = c.Text.rfind('-');
        // A text like "Matte-High" is cut to "Matte"; one without a hyphen, or with its only
        // hyphen in front, is taken whole.
        name = cut == AnsiString::npos || cut == 0 ? c.Text : c.Text.substr(0, cut);
        return 0;
      }
    }
    return kFailed;
  }

  int GetDevMode(std::vector<uint8_t>& devMode) override {
    if (!FOpen) return kFailed;
    PrinterOptions set;
    // An empty string means the opened device mode had no such choice, so the option is left out
    // instead of being written as a blank.
    if (!FMediaType.empty()) set["MediaType"] = FMediaType;
    if (!FPageSize.empty()) set["PageSize"] = FPageSize;
    devMode = FDriver->WithChoices(devMode, set);
    return 0;
  }

 private:
  PpdFile& Ppd() const { return FDriver->Ppd(); }
  static std::string Choice(const PrinterOptions& choices, const char* key) {
    auto it = choices.find(key);
    return it == choices.end() ? std::string() : it->second;
  }
  // 72 points are 254 tenths of a millimetre; 595.28 points round to 2100.
  static int TenthsMm(double points) { return int(std::lround(points * 254.0 / 72.0)); }
  bool Offers(const std::string& choice) const {
    const PrinterOption* option = Ppd().FindOption("MediaType");
    return option && !choice.empty() && option->Offers(choice);
  }
  // The PPD's constraints keep the choice together with the current page.
  bool Allowed(const std::string& mediaType) const {
    // Resolve may replace one of the two choices to satisfy the constraints; only if both come
    // back unchanged do they fit together.
    PrinterOptions r = Ppd().Resolve({{"PageSize", FPageSize}, {"MediaType", mediaType}});
    return r["MediaType"] == mediaType && r["PageSize"] == FPageSize;
  }
  std::vector<std::pair<std::string, int>> Media() const {
    std::vector<std::pair<std::string, int>> out;
    if (const PrinterOption* option = Ppd().FindOption("MediaType"))
      for (const auto& c : option->Choices) {
        std::string word;
        int quality = 0;
        // Choices that do not split into medium and quality are dropped, so they count in neither
        // the media range nor the highest level.
        if (SplitEscprMediaType(c.Key, word, quality)) out.emplace_back(word, quality);
      }
    return out;
  }

  PrinterDriver* FDriver;  // the configuration holding it outlives the library
  bool FOpen = false;
  std::string FMediaType, FPageSize;
  int FPaperCode = 0;
};

EpdmLibraryLoader& Loader() {
  static EpdmLibraryLoader loader;
  return loader;
}

// One choice with a known medium is enough; without it no connection is offered, as there would be
// no media code to report or set.
bool HasEscprMedia(const PpdFile& ppd) {
  const PrinterOption* option = ppd.FindOption("MediaType");
  if (!option) return false;
  for (const auto& c : option->Choices) {
    std::string word;
    int quality = 0;
    if (SplitEscprMediaType(c.Key, word, quality) && EscprMediaCode(word) >= 0) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<EpdmLibrary> LoadEpdmLibrary(PrinterDriver* driver) {
  // An installed loader decides alone: it also receives a null driver, and its null result is
  // final.
  if (Loader()) return Loader()(driver);
  if (!driver || !IsEscprDriver(driver->DriverName()) || !HasEscprMedia(driver->Ppd())) return nullptr;
  return std::make_unique<EscprLibrary>(driver);
}

EpdmLibraryLoader SetEpdmLibraryLoader(EpdmLibraryLoader loader) {
  // The old loader is moved out before the new one takes its place, so handing the returned value
  // back later restores it.
  EpdmLibraryLoader old = std::move(Loader());
  Loader() = std::move(loader);
  return old;
}

}  // namespace vn::devices
