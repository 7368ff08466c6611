/*
 * Turns the data of a label paper into changes of a printer configuration's working device mode.
 * Apply tries the Canon interface first and otherwise takes the Epson path, whose steps drop out
 * when the driver does not support them, so that other printers get just the paper size. PaperSize
 * picks, adds or describes a form, and ChooseMedia looks up the media type in the parsed settings
 * text. The order of the steps matters, since each one reads the device mode that the one before
 * it left.
 */
#include "printing/paper_print_setting.h"

#include <algorithm>

#include "paper/paper_info.h"
#include "platform/printing/devmode.h"
#include "platform/printing/printer_driver.h"
#include "platform/rtl/format.h"
#include "platform/rtl/str_utils.h"
#include "printing/printer_setting_drivers.h"
#include "printing/status.h"

using vn::printing::CheckStatus;
using vn::printing::DevModeA;
using vn::printing::SafeCall;

namespace {

// Canon items.
constexpr int kCartridge = 3, kMedia = 4, kQuality = 5, kBorderless = 21;
// Epson items.
constexpr int kSourceItem = 40, kRecommendedItem = 70;

// The keys are portrait sizes in 0.1 mm, the unit of TPrintSettingData.
const AnsiString& StandardSizes() {
  return "2970x4200=A3\r\n2100x2970=A4\r\n1480x2100=A5\r\n1050x1480=A6\r\n2570x3640=B4\r\n1820x2570=B5\r\n"
         "1280x1820=B6\r\n"_sj;
}

// Compares the key at the start of each line, with the "=" included so that a size cannot match
// the beginning of a longer one. 2100x2970 gives "A4"; the turned 2970x2100 matches no line and
// gives an empty name, as does any size not listed.
AnsiString StandardSizeName(int32_t Width, int32_t Height) {
  const AnsiString key = Format("%dx%d=", {Width, Height});
  const AnsiString& text = StandardSizes();
  for (std::size_t at = 0; at < text.size();) {
    // The min covers a last line without a line break, where find returns npos.
    const std::size_t end = std::min(text.find("\r\n", at), text.size());
    if (text.compare(at, key.size(), key) == 0) return text.substr(at + key.size(), end - at - key.size());
    at = end + 2;
  }
  return {};
}

// The result is a copy: changes to it reach the printer configuration only through
// SetWorkingBytes.
std::vector<uint8_t> WorkingBytes(IqPrinterConfiguration* Config) {
  IPtr<IqDeviceMode> mode;
  CheckStatus(Config->GetDeviceMode(mode));
  return DevModeBytes(mode.get());
}

void SetWorkingBytes(IqPrinterConfiguration* Config, const std::vector<uint8_t>& Bytes) {
  IPtr<IqDeviceMode> mode;
  CheckStatus(Config->GetDeviceMode(mode));
  LoadDevModeBytes(mode.get(), Bytes);
}

// Gives the form's ID, not its index in the list, since the ID is what goes into the device mode.
// -1 means that no form is near enough.
int32_t NearFormCode(IqPrinterConfiguration* Config, TPoint Size) {
  IPtr<IqPrinterForm> forms;
  CheckStatus(Config->GetForms(forms));
  int32_t index = -1;
  CheckStatus(forms->IndexOfNearSize(Size, index));
  if (index < 0) return -1;
  IPtr<IqFormInfo> form;
  CheckStatus(forms->GetForm(index, form));
  int32_t id = -1;
  CheckStatus(form->GetID(id));
  return id;
}

bool ListsUserSize(IqPrinterConfiguration* Config) {
  IPtr<IqPrinterForm> forms;
  CheckStatus(Config->GetForms(forms));
  int32_t index = -1;
  CheckStatus(forms->IndexOfID(DMPAPER_USER, index));
  return index != -1;
}

// A missing handle is no error here. The name is just a part of the section names in ChooseMedia,
// which can still find the rules that name no driver.
AnsiString DriverName(IqPrinterConfiguration* Config) {
  void* handle = nullptr;
  if (FAILED(Config->GetHandle(handle)) || !handle) return {};
  return static_cast<vn::printing::PrinterDriver*>(handle)->DriverName();
}

// Keeps only the parsed rules and the flags between calls and nothing of a printer, so one object
// can serve several configurations.
class TPaperPrintSetting : public TAutoFreeInterface, public IqPaperPrintSetting {
 public:
  TPaperPrintSetting(const TStrings& IniText, uint8_t Flags) : FIni(IniText), FFlags(Flags) {}
  VN_IUNKNOWN_IMPL(TAutoFreeInterface)

  HRESULT ApplyPaper(IqPrinterConfiguration* Config, const TPaperInfo& Paper,
                     const AnsiString& PaperClass) override {
    TPrintSettingData data;
    PrintSettingDataFromPaper(data, Paper);
    // Has to follow PrintSettingDataFromPaper, which resets the whole structure. FullPaint and
    // RollPaper stay false on this way in; a caller that needs them fills the data itself and
    // calls Apply.
    data.PaperClass = PaperClass;
    return Apply(Config, data);
  }

  HRESULT Apply(IqPrinterConfiguration* Config, const TPrintSettingData& Data) override {
    return SafeCall([&] {
      // The skip flags leave out the maker's own steps, not the paper size: with both set,
      // PaperSize still runs below.
      if (!(FFlags & ppsSkipCanon)) {
        IPtr<IqCanonExtDDI> canon;
        CreateCanonExtDDI(Config, canon);
        bool available = false;
        CheckStatus(canon->IsAvailable(available));
        if (available) {
          // The driver's own settings come in; the cartridge stays the user's.
          int cartridge = 0;
          bool ok = false;
          CheckStatus(canon->GetValue(kCartridge, cartridge));
          CheckStatus(canon->Apply());
          CheckStatus(canon->SetValue(kCartridge, cartridge, true, ok));
          PaperSize(Config, Data);
          CanonSettings(Config, canon.get(), Data);
          // Ends the lambda, so a printer that answers as Canon never reaches the Epson steps.
          return;
        }
      }
      // The source is set before the size and checked again after it, because PaperSize writes the
      // device mode anew. 0 means that none was chosen, so there is nothing to keep.
      const int source = EpsonSource(Config, Data);
      PaperSize(Config, Data);
      // The Epson driver keeps borderless printing in its page: the size step chose the bordered one.
      if (source > 0) KeepEpsonSource(Config, source);
      EpsonMedia(Config, Data);
    });
  }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override {
    return Offer<IqPaperPrintSetting>(this, iid, obj) || TAutoFreeInterface::GetInterface(iid, obj);
  }

 private:
  // Looks for a form in three steps: the size as given, the size turned, and a newly added form.
  // If none gives a usable code, the size is written as a user-defined one where the printer lists
  // that.
  void PaperSize(IqPrinterConfiguration* Config, const TPrintSettingData& Data) {
    std::vector<uint8_t> t = WorkingBytes(Config);
    // dm works on the bytes of t, so t must outlive it and is what gets written back at the end.
    DevModeA dm(t);
    // Starts the field mask afresh; the fields set further down are added to it. The driver heeds
    // just the fields marked there.
    dm.SetFields(DM_ORIENTATION);
    int16_t orientation = Data.Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    const TPoint size{Data.Width, Data.Height};
    int32_t code = NearFormCode(Config, size);
    if (code == -1) {
      // A form lying the other way round serves as well if the orientation is flipped. For a
      // portrait paper of 1000 x 1480 with only a 1480 x 1000 form, that form is taken and printed
      // in landscape.
      code = NearFormCode(Config, TPoint{Data.Height, Data.Width});
      if (code != -1) orientation = orientation == DMORIENT_LANDSCAPE ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
    }
    if (code == -1) {
      // The form name is in millimetres, so 2100 x 2970 becomes "A4(210 x 297mm)" and 1000 x 1485
      // becomes "100 x 148.5mm".
      const AnsiString standard = StandardSizeName(Data.Width, Data.Height);
      const double w = Data.Width / 10.0, h = Data.Height / 10.0;
      const AnsiString name = standard.empty() ? Format("%g x %gmm", {w, h})
                                               : Format("%s(%g x %gmm)", {standard, w, h});
      bool added = false;
      CheckStatus(Config->AddForm(name, size, added));
      // AddForm reports only whether it added the form, so its code has to be looked up again. If
      // it added none, code stays -1 and the user size is tried.
      if (added) code = NearFormCode(Config, size);
    }
    dm.SetShort(vn::printing::dmoOrientation, orientation);
    // Marks the source already held in the bytes as valid, which carries the one set by
    // EpsonSource through this step.
    dm.AddFields(DM_DEFAULTSOURCE);
    // A near form can itself be the user-defined size. Its code says nothing about the dimensions,
    // so that case goes to the branch that writes width and length too.
    if (code != -1 && code != DMPAPER_USER) {
      dm.SetShort(vn::printing::dmoPaperSize, int16_t(code));
      dm.AddFields(DM_PAPERSIZE);
    } else if (ListsUserSize(Config)) {
      dm.SetShort(vn::printing::dmoPaperSize, DMPAPER_USER);
      dm.SetShort(vn::printing::dmoPaperWidth, int16_t(Data.Width));
      dm.SetShort(vn::printing::dmoPaperLength, int16_t(Data.Height));
      dm.AddFields(DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH);
    } else {
      // Nothing has been written back yet, so the configuration keeps its old size and its old
      // orientation.
      return;
    }
    SetWorkingBytes(Config, t);
    CheckStatus(Config->ValidateDeviceMode());
  }

  // The media rules: the first listed media name whose code the printer offers is applied.
  template <class ApplyCode>
  bool ChooseMedia(IqPrinterConfiguration* Config, const AnsiString& Maker, const std::vector<int>& Codes,
                   const TPrintSettingData& Data, ApplyCode&& ApplyIt) const {
    const AnsiString driver = DriverName(Config);
    const AnsiString group = FIni.ReadString(Maker + ".PrinterGroup", driver, "");
    // Runs from the narrowest rule to the widest: this driver, its printer group, the maker, the
    // default of the paper class, the general default. For the class "Label" the fourth key is
    // "@@Labeldefault".
    const std::pair<AnsiString, AnsiString> attempts[] = {
        {Maker + "." + driver + ".Paper.", Data.PaperName},
        {Maker + "." + group + ".Paper.", Data.PaperName},
        {Maker + ".Paper.", Data.PaperName},
        {Maker + ".Paper.", "@@" + Data.PaperClass + "default"},
        {Maker + ".Paper.", "@@default"},
    };
    for (const auto& [prefix, key] : attempts)
      for (int n = 0; n <= 9; ++n) {
        const AnsiString name = FIni.ReadString(prefix + std::to_string(n), key, "");
        // The sections are numbered from 0 and the first one without the key ends the attempt, so
        // a gap hides the later ones. A name that has no ID, or whose code the printer does not
        // offer, only moves on to the next number. If section "Canon.Paper.0" gives "Matte" and
        // "Canon.Paper.ID" gives Matte=28, 28 is applied if it is among Codes; otherwise
        // "Canon.Paper.1" is read.
        if (name.empty()) break;
        const int code = StrToIntDef(FIni.ReadString(Maker + ".Paper.ID", name, ""), -1);
        if (code != -1 && std::find(Codes.begin(), Codes.end(), code) != Codes.end()) {
          ApplyIt(code);
          return true;
        }
      }
    return false;
  }

  void CanonSettings(IqPrinterConfiguration* Config, IqCanonExtDDI* Canon, const TPrintSettingData& Data) {
    std::vector<int> media;
    CheckStatus(Canon->GetValues(kMedia, media));
    // The result is not used: without a fitting rule the media type stays as the driver has it.
    ChooseMedia(Config, "Canon", media, Data, [&](int code) {
      bool ok = false;
      CheckStatus(Canon->SetValue(kMedia, code, true, ok));
    });
    bool ok = false;
    // Stops at the first quality that the driver accepts; if it accepts none of the three, the
    // quality stays as it was.
    for (int quality = 1; quality <= 3 && !ok; ++quality)
      CheckStatus(Canon->SetValue(kQuality, quality, true, ok));
    int count = 0;
    CheckStatus(Canon->GetCount(kBorderless, count));
    // Set only where the driver offers exactly two choices. Roll paper gets 0 even when FullPaint
    // is set.
    if (count == 2) CheckStatus(Canon->SetValue(kBorderless, Data.FullPaint && !Data.RollPaper ? 1 : 0, true, ok));
  }

  // The source chosen (0 when none was).
  int EpsonSource(IqPrinterConfiguration* Config, const TPrintSettingData& Data) {
    if (FFlags & ppsSkipEpson) return 0;
    IPtr<IqEpsonEPDI> epson;
    CreateEPDI(Config, epson);
    int level = -1;
    CheckStatus(epson->GetCommandLevel(kSourceItem, level));
    if (level < 1) return 0;
    // A paper printed to its edges takes the borderless variants first.
    const std::vector<int> candidates =
        Data.RollPaper ? (Data.FullPaint ? std::vector<int>{257, 256} : std::vector<int>{256})
                       : (Data.FullPaint ? std::vector<int>{259, 258, 7} : std::vector<int>{7});
    std::vector<int> range;
    CheckStatus(epson->GetPaperSourceRange(range));
    int source = 0;
    // The order of the candidates decides, not that of the driver's range: for a full-paint sheet
    // and the range {7, 258}, 258 is chosen.
    for (int c : candidates)
      if (!source && std::find(range.begin(), range.end(), c) != range.end()) source = c;
    if (!source) return 0;
    CheckStatus(epson->SetPaperSource(int16_t(source)));
    CheckStatus(epson->UpdateDevMode());
    CheckStatus(Config->ValidateDeviceMode());
    if (source == 257) {
      CheckStatus(epson->Reopen());
      MarkEpsonRollBorderless(epson.get());
    }
    return source;
  }

  // Puts the source back after PaperSize. It returns early when the source survived, and also when
  // the new size no longer offers it, in which case the driver's choice stands.
  void KeepEpsonSource(IqPrinterConfiguration* Config, int Source) {
    IPtr<IqEpsonEPDI> epson;
    CreateEPDI(Config, epson);
    int16_t now = 0;
    CheckStatus(epson->GetPaperSource(now));
    if (now == Source) return;
    std::vector<int> range;
    CheckStatus(epson->GetPaperSourceRange(range));
    if (std::find(range.begin(), range.end(), Source) == range.end()) return;
    CheckStatus(epson->SetPaperSource(int16_t(Source)));
    CheckStatus(epson->UpdateDevMode());
    CheckStatus(Config->ValidateDeviceMode());
  }

  void EpsonMedia(IqPrinterConfiguration* Config, const TPrintSettingData& Data) {
    if (FFlags & ppsSkipEpson) return;
    IPtr<IqEpsonEPDI> epson;
    CreateEPDI(Config, epson);
    int level = -1;
    CheckStatus(epson->GetCommandLevel(kRecommendedItem, level));
    if (level < 1) return;
    std::vector<int> media;
    CheckStatus(epson->GetMediaRange(media));
    auto applyIt = [&](int code) {
      CheckStatus(epson->SetRecommendedSetting(TEpdmRecommended{1, 1, int16_t(code), 2}));
      CheckStatus(epson->UpdateDevMode());
    };
    // An empty range has no first media to fall back on.
    if (!ChooseMedia(Config, "Epson", media, Data, applyIt) && !media.empty()) applyIt(media.front());
  }

  TPrintSettingIni FIni;
  uint8_t FFlags;
};

}  // namespace

void PrintSettingDataFromPaper(TPrintSettingData& Data, const TPaperInfo& Paper) {
  // Clears FullPaint and RollPaper as well, so a caller must set them after this call, not before.
  Data = {};
  Data.PaperName = Paper.PaperName();
  Data.Landscape = Paper.Landscape();
  Data.Width = Paper.PortraitWidth();
  Data.Height = Paper.PortraitHeight();
}

void CreatePaperPrintSetting(const TStrings& IniText, uint8_t Flags, IPtr<IqPaperPrintSetting>& Setting) {
  Setting = new TPaperPrintSetting(IniText, Flags);
}

// Lines before the first section, and lines without "=" or with an empty key, are dropped. Only
// the first "=" separates, so "a = b=c" is stored as key "A" with the value "b=c".
TPrintSettingIni::TPrintSettingIni(const TStrings& Lines) {
  AnsiString section;
  bool inSection = false;
  for (int i = 0; i < Lines.Count(); ++i) {
    const AnsiString line = Trim(Lines[i]);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = AnsiUpperCase(Trim(line.substr(1, line.size() - 2)));
      inSection = true;
      continue;
    }
    const auto eq = line.find('=');
    if (!inSection || eq == AnsiString::npos) continue;
    const AnsiString key = AnsiUpperCase(Trim(line.substr(0, eq)));
    if (key.empty()) continue;
    // emplace leaves an existing entry untouched, which is what makes the first duplicate win,
    // even when a section appears twice.
    FEntries.emplace(std::make_pair(section, key), Trim(line.substr(eq + 1)));
  }
}

// Default stands in for a missing key only; a key with nothing after its "=" gives an empty
// string.
AnsiString TPrintSettingIni::ReadString(const AnsiString& Section, const AnsiString& Key,
                                        const AnsiString& Default) const {
  auto it = FEntries.find({AnsiUpperCase(Section), AnsiUpperCase(Key)});
  return it == FEntries.end() ? Default : it->second;
}
