#pragma once
// A printer's description (PPD) as our drivers use it, read with libcups:
// its make, its papers with their sizes and printable areas, custom sizes,
// and its options with their choices and defaults; and the constraints
// between choices, resolved the way the print system resolves them.
#include <memory>
#include <string>
#include <vector>

#include "platform/printing/devmode.h"
#include "platform/rtl/ansi_string.h"

namespace vn::printing {

// One paper the printer takes, portrait, in points; the printable area is
// measured from the bottom-left corner, as PPDs give it.
struct MediaSize {
  std::string Key;  // the PageSize choice
  AnsiString Text;
  double Width = 0, Length = 0;
  double Left = 0, Bottom = 0, Right = 0, Top = 0;
};

struct OptionChoice {
  std::string Key;
  AnsiString Text;
};

struct PrinterOption {
  std::string Key;
  AnsiString Text;
  AnsiString Group;
  std::vector<OptionChoice> Choices;
  std::string Default;
  bool Offers(const std::string& choice) const;
};

struct CustomSizeRange {
  bool Supported = false;
  double MinWidth = 0, MinLength = 0, MaxWidth = 0, MaxLength = 0;  // points
  double Left = 0, Bottom = 0, Right = 0, Top = 0;                  // margins, points
};

class PpdFile {
 public:
  // Null when the file cannot be read as a PPD.
  static std::shared_ptr<PpdFile> Open(const std::string& sysPath);
  static std::shared_ptr<PpdFile> FromText(const std::string& text);
  ~PpdFile();
  PpdFile(const PpdFile&) = delete;
  PpdFile& operator=(const PpdFile&) = delete;

  const AnsiString& NickName() const { return FNickName; }
  const AnsiString& Manufacturer() const { return FManufacturer; }
  bool ColorDevice() const { return FColorDevice; }
  // "DefaultResolution" ("600dpi", "600x1200dpi"), also where no option offers others.
  const std::string& DefaultResolution() const { return FDefaultResolution; }
  const std::vector<MediaSize>& Media() const { return FMedia; }
  const MediaSize* FindMedia(const std::string& key) const;
  const CustomSizeRange& Custom() const { return FCustom; }
  // The options a user chooses among (PageSize, InputSlot, Resolution and
  // the rest), in the PPD's order; PageRegion follows PageSize and is left out.
  const std::vector<PrinterOption>& Options() const { return FOptions; }
  const PrinterOption* FindOption(const std::string& key) const;
  // Every option's default choice.
  PrinterOptions Defaults() const;

  // The complete set of choices that follows from wanted: each option keeps
  // a wanted choice it offers (PageSize also "Custom.WxHpt" within the
  // custom range), takes its default otherwise, and the constraints between
  // them are resolved. When they cannot be, the defaults are the answer.
  PrinterOptions Resolve(const PrinterOptions& wanted);

 private:
  PpdFile() = default;
  bool Load(void* ppd);
  bool AcceptsCustom(const std::string& choice) const;
  void* FPpd = nullptr;
  AnsiString FNickName, FManufacturer;
  bool FColorDevice = false;
  std::string FDefaultResolution;
  std::vector<MediaSize> FMedia;
  CustomSizeRange FCustom;
  std::vector<PrinterOption> FOptions;
};

// "Custom.WxH" in points (three decimals) and back; false for anything else.
std::string CustomPageSizeChoice(double widthPt, double lengthPt);
bool ParseCustomPageSize(const std::string& choice, double& widthPt, double& lengthPt);

}  // namespace vn::printing
