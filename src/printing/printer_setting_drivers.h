#pragma once
// The makers' driver extensions on one printer configuration: Epson's
// setting library (paper source with its borderless variants, media type
// and recommended quality, the printed page size) and Canon's extended
// device mode (cartridge, media type, print quality, borderless printing,
// margins). Each is available only where the printer's driver offers it
// (src/platform/devices); everywhere else callers skip their maker's work.
#include <memory>

#include "printing/printer_configuration.h"

namespace vn::devices {
class EpdmLibrary;
class BjdmFunction;
}  // namespace vn::devices

// Item 70: the recommended setting.
struct TEpdmRecommended {
  int16_t Mode = 0;  // 1: the recommended setting is in force
  int16_t Quality = 0;
  int16_t Media = 0;
  int16_t Reserved = 2;
};
// Items 204 and 205.
struct TEpdmFlags {
  int32_t Version = 1, Size = 12, Flags = 0;
};
// Item 30: width and height (0.1 mm), paper code, 0.
struct TEpdmPaperSize {
  int16_t Width = 0, Height = 0, Code = 0, Reserved = 0;
};

class IqEpsonEPDI : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{34802A54-1D05-4A2B-B74B-16CD8907F9C7}");
  virtual HRESULT GetConfiguration(IPtr<IqPrinterConfiguration>& Config) = 0;
  virtual HRESULT GetDriverKind(uint8_t& Kind) = 0;
  virtual HRESULT GetMediaName(int Code, AnsiString& Name) = 0;
  virtual HRESULT GetRecommendedSetting(TEpdmRecommended& Setting) = 0;
  virtual HRESULT SetRecommendedSetting(const TEpdmRecommended& Setting) = 0;
  virtual HRESULT GetPaperSource(int16_t& Source) = 0;
  virtual HRESULT SetPaperSource(int16_t Source) = 0;
  virtual HRESULT GetPaperSize(TEpdmPaperSize& Size) = 0;
  virtual HRESULT SetPaperSize(const TEpdmPaperSize& Size) = 0;
  virtual HRESULT GetItem205(TEpdmFlags& Flags) = 0;
  virtual HRESULT SetItem205(const TEpdmFlags& Flags) = 0;
  virtual HRESULT GetQualityLevels(int& Count) = 0;
  virtual HRESULT GetMediaRange(std::vector<int>& Values) = 0;
  virtual HRESULT GetPaperSourceRange(std::vector<int>& Values) = 0;
  virtual HRESULT IsOpen(bool& Open) = 0;
  virtual HRESULT CanPrintBorderless(bool& Can) = 0;
  virtual HRESULT SetBorderless(bool On) = 0;
  virtual HRESULT IsBorderlessSource(bool& Borderless) = 0;
  virtual HRESULT UpdateDevMode() = 0;
  virtual HRESULT Reopen() = 0;
  virtual HRESULT GetCommandLevel(int Item, int& Level) = 0;
};

// Never fails for a printer without the library: the object is then not open.
void CreateEPDI(IqPrinterConfiguration* Config, IPtr<IqEpsonEPDI>& EPDI);
// The roll's borderless source (257) wants the flag of bit value 4 in item 205.
void MarkEpsonRollBorderless(IqEpsonEPDI* EPDI);
// The built-in name of a media code, else "不明な用紙種類(%d)".
AnsiString EpsonBuiltInMediaName(int Code);
// The borderless variant of a paper source (0 when it has none).
int EpsonBorderlessPartner(int Source);

// What reaches Canon's extended device mode of one printer.
class TExtDDICaller {
 public:
  explicit TExtDDICaller(IPtr<IqPrinterConfiguration> Config) : FConfig(std::move(Config)) {}
  virtual ~TExtDDICaller() = default;
  IqPrinterConfiguration* Config() const { return FConfig.get(); }
  virtual int Call(int Function, int Item, void* Buffer, int Size) = 0;
  // Writes the driver's current settings into the working device mode.
  virtual void UpdateDevMode() = 0;

 private:
  IPtr<IqPrinterConfiguration> FConfig;
};

class IqCanonExtDDI : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{12830F12-A513-47E1-81D8-7BBFF0AB24B9}");
  virtual HRESULT GetConfiguration(IPtr<IqPrinterConfiguration>& Config) = 0;
  virtual HRESULT Call(int Function, int Item, void* Buffer, int Size, int& Result) = 0;
  virtual HRESULT GetItemType(int Item, int& Type) = 0;
  virtual HRESULT GetCount(int Item, int& Count) = 0;
  // One name a line, each ended by CR LF.
  virtual HRESULT GetNames(int Item, WideString& Text) = 0;
  virtual HRESULT GetValues(int Item, std::vector<int>& Values) = 0;
  virtual HRESULT GetQualityValues(std::vector<int>& Values) = 0;
  virtual HRESULT GetQualityNames(AnsiString& Text) = 0;
  virtual HRESULT GetResolution(int& Dpi) = 0;
  // Left, top, right, bottom in 0.01 mm.
  virtual HRESULT GetMargins(TRect& Rect) = 0;
  virtual HRESULT GetDefaultValue(int Item, int& Value) = 0;
  virtual HRESULT GetValue(int Item, int& Value) = 0;
  virtual HRESULT SetValue(int Item, int Value, bool Check, bool& OK) = 0;
  virtual HRESULT IndexOfValue(int Item, int& Index) = 0;
  virtual HRESULT SetValueByIndex(int Item, int Index, bool& OK) = 0;
  virtual HRESULT IsAvailable(bool& Available) = 0;
  virtual HRESULT Apply() = 0;
};

// Not available when the setting "EnableExtDDI" is off, when the printer's
// driver has no extension, or when the extension fails its version probe.
void CreateCanonExtDDI(IqPrinterConfiguration* Config, IPtr<IqCanonExtDDI>& Ext);
