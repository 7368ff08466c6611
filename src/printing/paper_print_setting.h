#pragma once
// The paper print settings: a label paper turned into printer settings on a
// printer configuration — the paper form (a form of the paper's size added
// when the printer has none), the orientation and, for Epson and Canon
// printers, the paper source, media type, print quality and borderless
// printing. Which media suits which paper on which printer comes from the
// settings text shipped in the paper database ("PrinterSetting").
#include <map>

#include "platform/rtl/string_list.h"
#include "printing/printer_configuration.h"

class TPaperInfo;

struct TPrintSettingData {
  int32_t Width = 0, Height = 0;  // portrait, 0.1 mm
  bool Landscape = false;
  AnsiString PaperName;
  AnsiString PaperClass;   // for the rule "@@" + class + "default"
  bool FullPaint = false;  // the labels reach the paper's edges
  bool RollPaper = false;
  bool Reserved1 = false, Reserved2 = false;
};

// Name, orientation and portrait size of the paper; the caller copies
// FullPaint and RollPaper from the document.
void PrintSettingDataFromPaper(TPrintSettingData& Data, const TPaperInfo& Paper);

class IqPaperPrintSetting : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{734E6C44-5ACB-498C-B614-5E8254112CCD}");
  virtual HRESULT ApplyPaper(IqPrinterConfiguration* Config, const TPaperInfo& Paper,
                             const AnsiString& PaperClass) = 0;
  // Changes only the configuration's working device mode (and may add a form).
  virtual HRESULT Apply(IqPrinterConfiguration* Config, const TPrintSettingData& Data) = 0;
};

// Flags bit 0 leaves Canon printers alone, bit 1 Epson printers.
constexpr uint8_t ppsSkipCanon = 1, ppsSkipEpson = 2;
void CreatePaperPrintSetting(const TStrings& IniText, uint8_t Flags, IPtr<IqPaperPrintSetting>& Setting);

// The settings text as it is read: sections and keys found ignoring case,
// values trimmed, the first of duplicate keys taken.
class TPrintSettingIni {
 public:
  explicit TPrintSettingIni(const TStrings& Lines);
  AnsiString ReadString(const AnsiString& Section, const AnsiString& Key, const AnsiString& Default) const;

 private:
  // By upper-cased section and key.
  std::map<std::pair<AnsiString, AnsiString>, AnsiString> FEntries;
};
