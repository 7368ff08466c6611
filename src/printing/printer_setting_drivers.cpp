/*
 * Implements two COM-style wrappers over one printer configuration and the lookup tables they
 * share. TEPDI keeps a library connection opened from the configuration's working device mode; a
 * change made on the connection reaches that mode through UpdateDevMode, and a change to the mode
 * reaches the connection through Reopen. TCanonExtDDI keeps no connection: its caller runs the
 * driver function on a copy of the working mode's bytes and stores them back when they changed.
 * Both can exist without driver support, and then many reads answer with an empty or fallback
 * value while calls that need the driver fail.
 */
#include "printing/printer_setting_drivers.h"

#include <algorithm>
#include <array>

#include "base/app_frame.h"
#include "platform/devices/canon_bjdm.h"
#include "platform/devices/epson_epdm.h"
#include "platform/printing/devmode.h"
#include "platform/rtl/format.h"
#include "platform/rtl/little_endian.h"
#include "printing/status.h"

using vn::printing::CheckStatus;
using vn::printing::DevModeA;
using vn::printing::SafeCall;

namespace {

// The configuration's opaque handle is taken to be a PrinterDriver. Null means no configuration or
// no handle, so callers must allow for it.
vn::printing::PrinterDriver* DriverOf(IqPrinterConfiguration* Config) {
  void* handle = nullptr;
  if (!Config || FAILED(Config->GetHandle(handle))) return nullptr;
  return static_cast<vn::printing::PrinterDriver*>(handle);
}

// The configuration's device mode, into which callers load changed bytes. Throws when it cannot be
// had, so the result needs no status check.
IPtr<IqDeviceMode> WorkingMode(IqPrinterConfiguration* Config) {
  IPtr<IqDeviceMode> mode;
  CheckStatus(Config->GetDeviceMode(mode));
  return mode;
}

// The names the driver need not know, in the order the Windows driver lists them.
const AnsiString& BuiltInMediaNames() {
  return "1=普通紙\r\n257=ﾌｧｲﾝ紙\r\n260=ｽｰﾊﾟｰﾌｧｲﾝ専用紙\r\n258=ﾌｫﾄﾌﾟﾘﾝﾄ紙(専用光沢紙)\r\n259=専用光沢ﾌｨﾙﾑ\r\n"_sj
         "2=専用OHPｼｰﾄ\r\n261=ﾊﾞｯｸﾗｲﾄﾌｨﾙﾑ\r\n262=ｷｬﾝﾊﾞｽｸﾛｽ\r\n266=ｱｲﾛﾝﾌﾟﾘﾝﾄﾍﾟｰﾊﾟｰ\r\n267=ﾏｯﾄ紙\r\n"_sj
         "268=半光沢ﾌｫﾄ紙\r\n271=PMﾏｯﾄ紙\r\n272=PM写真用紙\r\n273=MC光沢紙\r\n274=MCﾏｯﾄ紙\r\n"_sj
         "275=MC写真用紙<半光沢>\r\n276=MC画材用紙\r\n277=MCﾏｯﾄ合成紙\r\n278=MCﾏｯﾄ合成紙(のり付き)\r\n"_sj
         "279=MC厚手ﾏｯﾄ紙\r\n280=光沢ﾌｨﾙﾑ\r\n281=MC写真用紙<光沢>\r\n282=MCﾃﾞｻﾞｲﾝ光沢紙\r\n283=CD-R ﾚｰﾍﾞﾙ\r\n"_sj
         "285=ﾏｯﾄﾎﾞｰﾄﾞ紙\r\n286=MCﾊﾞｯｸﾗｲﾄﾌｨﾙﾑ\r\n287=MCﾏｯﾄ塩ﾋﾞ<のり付き>\r\n288=MC/PMｸﾛｽ<防炎>\r\n"_sj;
}

// Normal source and its borderless variant.
constexpr std::array<std::pair<int, int>, 4> kSourcePairs{{{4, 270}, {7, 259}, {256, 257}, {267, 268}}};
constexpr int kBorderlessFlag = 4;

// FOpen decides how a method behaves: getters with a natural fallback test it and still succeed,
// while the others go through Lib() or Require and fail when there is no connection.
class TEPDI : public TAutoFreeInterface, public IqEpsonEPDI {
 public:
  // With no library for the driver, Open returns early and the object simply stays closed; IsOpen
  // tells callers which case they have.
  explicit TEPDI(IqPrinterConfiguration* Config) : FConfig(Config) { Open(2); }
  ~TEPDI() override { Close(); }
  VN_IUNKNOWN_IMPL(TAutoFreeInterface)

  HRESULT GetConfiguration(IPtr<IqPrinterConfiguration>& Config) override {
    Config = FConfig;
    return S_OK;
  }
  // Kind 4 covers both an unlisted driver word and a missing connection, since -1 matches none of
  // the tests. A word of 32 gives 1.
  HRESULT GetDriverKind(uint8_t& Kind) override {
    return SafeCall([&] {
      const int word = FOpen ? FLibrary->DriverInfo() : -1;
      Kind = word == 48 ? 0 : word == 32 ? 1 : word == 40 ? 2 : word == 16 ? 3 : 4;
    });
  }
  // The driver's own name wins. Its return code is not consulted: an empty name is what sends the
  // lookup to the built-in table, which in turn has a text for unknown codes.
  HRESULT GetMediaName(int Code, AnsiString& Name) override {
    return SafeCall([&] {
      Name.clear();
      if (FOpen) FLibrary->GetMediaName(Code, Name);
      if (Name.empty()) Name = EpsonBuiltInMediaName(Code);
    });
  }
  // The four values arrive as 32-bit integers and are narrowed to 16 bits. A shorter answer counts
  // as a refusal, so Setting is not touched by it.
  HRESULT GetRecommendedSetting(TEpdmRecommended& Setting) override {
    return SafeCall([&] {
      std::vector<int32_t> r;
      Require(Lib().GetData(vn::devices::EPDM_RECOMMENDED, r) == 0 && r.size() >= 4);
      Setting = {int16_t(r[0]), int16_t(r[1]), int16_t(r[2]), int16_t(r[3])};
    });
  }
  HRESULT SetRecommendedSetting(const TEpdmRecommended& Setting) override {
    return SafeCall([&] {
      Require(Lib().SetData(vn::devices::EPDM_RECOMMENDED,
                            {Setting.Mode, Setting.Quality, Setting.Media, Setting.Reserved}) == 0);
    });
  }
  // Falls back to 7, a normal source in kSourcePairs, when there is no connection or no answer.
  // SetPaperSource has no such fallback and fails instead.
  HRESULT GetPaperSource(int16_t& Source) override {
    return SafeCall([&] {
      std::vector<int32_t> r;
      Source = FOpen && FLibrary->GetData(vn::devices::EPDM_PAPERSOURCE, r) == 0 && !r.empty() ? int16_t(r[0]) : 7;
    });
  }
  HRESULT SetPaperSource(int16_t Source) override {
    return SafeCall([&] { Require(Lib().SetData(vn::devices::EPDM_PAPERSOURCE, {Source}) == 0); });
  }
  // A size of all zeros means the driver gave none; the call itself still succeeds.
  HRESULT GetPaperSize(TEpdmPaperSize& Size) override {
    return SafeCall([&] {
      std::vector<int32_t> r;
      Size = {};
      if (FOpen && FLibrary->GetData(vn::devices::EPDM_PAPERSIZE, r) == 0 && r.size() >= 3)
        Size = {int16_t(r[0]), int16_t(r[1]), int16_t(r[2]), 0};
    });
  }
  HRESULT SetPaperSize(const TEpdmPaperSize& Size) override {
    return SafeCall([&] {
      Require(Lib().SetData(vn::devices::EPDM_PAPERSIZE, {Size.Width, Size.Height, Size.Code, 0}) == 0);
    });
  }
  HRESULT GetItem205(TEpdmFlags& Flags) override {
    return SafeCall([&] {
      Flags = {};
      // The vector goes in with the same version 1, size 12 and flags 0 as a default TEpdmFlags;
      // 12 is the byte size of its three 32-bit fields.
      std::vector<int32_t> r{1, 12, 0};
      Require(Lib().GetData(vn::devices::EPDM_ITEM205, r) == 0 && r.size() >= 3);
      Flags = {r[0], r[1], r[2]};
    });
  }
  HRESULT SetItem205(const TEpdmFlags& Flags) override {
    return SafeCall([&] {
      Require(Lib().SetData(vn::devices::EPDM_ITEM205, {Flags.Version, Flags.Size, Flags.Flags}) == 0);
    });
  }
  // Finds the highest quality level the driver really keeps, by setting levels from the top down
  // and reading each back. With a top of 5 and a driver that keeps 3 but not 5 or 4, Count becomes
  // 3. No connection or no range gives 0.
  HRESULT GetQualityLevels(int& Count) override {
    return SafeCall([&] {
      Count = 0;
      std::vector<int> range;
      if (!FOpen || FLibrary->GetRange(vn::devices::EPDM_RECOMMENDED, range) != 0 || range.empty()) return;
      const int highest = range[0];
      // The probe changes the connection: the working mode is put back after it.
      IPtr<IqDeviceMode> mode = WorkingMode(FConfig.get());
      std::vector<uint8_t> saved = DevModeBytes(mode.get());
      // Takes in what is set on the connection but not yet in the working mode, so that such
      // settings survive the reopening below.
      FLibrary->GetDevMode(saved);
      int level = highest;
      std::vector<int32_t> r;
      // If the recommended setting cannot be read there is nothing to probe with, and the top of
      // the range is reported untested.
      if (FLibrary->GetData(vn::devices::EPDM_RECOMMENDED, r) == 0 && r.size() >= 4) {
        // Level 1 is not probed: when no level from 2 up is read back unchanged, the loop runs out
        // at 1 and that is the answer.
        for (level = highest; level >= 2; --level) {
          r[0] = 1;
          r[1] = level;
          r[3] = 2;
          FLibrary->SetData(vn::devices::EPDM_RECOMMENDED, r);
          std::vector<int32_t> back;
          if (FLibrary->GetData(vn::devices::EPDM_RECOMMENDED, back) == 0 && back.size() >= 2 && back[1] == level)
            break;
        }
        level = std::max(level, std::min(highest, 1));
      }
      Count = level;
      // The order matters: Open reads the working mode, so the saved bytes must be loaded first
      // for the new connection to start without the last probed level.
      LoadDevModeBytes(mode.get(), saved);
      Open(2);
    });
  }
  HRESULT GetMediaRange(std::vector<int>& Values) override { return Range(vn::devices::EPDM_MEDIARANGE, Values); }
  HRESULT GetPaperSourceRange(std::vector<int>& Values) override {
    return Range(vn::devices::EPDM_PAPERSOURCE, Values);
  }
  HRESULT IsOpen(bool& Open) override {
    Open = FOpen;
    return S_OK;
  }
  // True when the borderless variant of the current source is among the sources the driver lists.
  // For source 4 that means 270 must be listed; a source without a variant gives false. When
  // closed, the source reads as 7 but the list is empty, so the answer is false.
  HRESULT CanPrintBorderless(bool& Can) override {
    return SafeCall([&] {
      Can = false;
      int16_t source = 7;
      CheckStatus(GetPaperSource(source));
      const int partner = EpsonBorderlessPartner(source);
      std::vector<int> bins;
      CheckStatus(GetPaperSourceRange(bins));
      Can = partner && std::find(bins.begin(), bins.end(), partner) != bins.end();
    });
  }
  // Moves the current source to the other half of its pair: 7 becomes 259 when turned on, and 259
  // becomes 7 when turned off.
  HRESULT SetBorderless(bool On) override {
    return SafeCall([&] {
      int16_t source = 7;
      CheckStatus(GetPaperSource(source));
      int target = 0;
      for (auto [normal, borderless] : kSourcePairs)
        if (source == normal || source == borderless) target = On ? borderless : normal;
      // A source outside the table has no counterpart, so nothing changes and the call still
      // succeeds.
      if (!target) return;
      if (target != source) {
        // The source lives in the driver's page: it reaches the working mode through the connection.
        CheckStatus(SetPaperSource(int16_t(target)));
        // The copy must come before validation, which works on the configuration's mode, and the
        // reopening last, so that the connection starts from the validated mode.
        CheckStatus(UpdateDevMode());
        CheckStatus(FConfig->ValidateDeviceMode());
        CheckStatus(Reopen());
      }
      // Outside the branch above on purpose of the roll source: 257 gets its flag even when it was
      // already selected. The level is -1 without a connection, which also skips the marking.
      int level = 0;
      GetCommandLevel(vn::devices::EPDM_ITEM205, level);
      if (target == 257 && level > 0) MarkEpsonRollBorderless(this);
    });
  }
  // These are the second members of kSourcePairs written out again; a pair added there needs its
  // borderless code here too.
  HRESULT IsBorderlessSource(bool& Borderless) override {
    return SafeCall([&] {
      int16_t source = 7;
      CheckStatus(GetPaperSource(source));
      Borderless = source == 257 || source == 259 || source == 268 || source == 270;
    });
  }
  // Carries the connection's settings into the working mode, passing that mode's current bytes as
  // the starting buffer. The configuration's forms are cleared afterwards because they may depend
  // on the mode just replaced.
  HRESULT UpdateDevMode() override {
    return SafeCall([&] {
      Require(FOpen);
      IPtr<IqDeviceMode> mode = WorkingMode(FConfig.get());
      std::vector<uint8_t> bytes = DevModeBytes(mode.get());
      Require(Lib().GetDevMode(bytes) == 0);
      LoadDevModeBytes(mode.get(), bytes);
      CheckStatus(FConfig->ClearForms());
    });
  }
  // Drops settings that were not copied out with UpdateDevMode first. A driver that refuses the
  // new connection does not make this fail; IsOpen shows it.
  HRESULT Reopen() override {
    return SafeCall([&] { Open(2); });
  }
  HRESULT GetCommandLevel(int Item, int& Level) override {
    Level = FOpen ? FLibrary->CommandLevel(Item) : -1;
    return S_OK;
  }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override {
    return Offer<IqEpsonEPDI>(this, iid, obj) || TAutoFreeInterface::GetInterface(iid, obj);
  }

 private:
  void Require(bool ok) const {
    if (!ok) throw Exception("Epson driver extension: the driver refused the call"_sj);
  }
  // A call that needs the connection fails without one.
  vn::devices::EpdmLibrary& Lib() const {
    Require(FOpen && FLibrary);
    return *FLibrary;
  }
  // An empty list stands for a closed connection, a refusal or a truly empty range; callers cannot
  // tell these apart from the status.
  HRESULT Range(int Item, std::vector<int>& Values) {
    return SafeCall([&] {
      Values.clear();
      if (FOpen && FLibrary->GetRange(Item, Values) != 0) Values.clear();
    });
  }
  void Close() {
    if (FLibrary && FOpen) FLibrary->Close();
    FOpen = false;
  }
  // Loads the library once and keeps it for later calls, but replaces the connection every time.
  // The old one is closed before anything else is read, so an exception on the way leaves FOpen
  // false.
  void Open(int Mode) {
    if (!FLibrary) FLibrary = vn::devices::LoadEpdmLibrary(DriverOf(FConfig.get()));
    if (!FLibrary) return;
    Close();
    AnsiString device, port;
    FConfig->GetDeviceName(device);
    FConfig->GetPort(port);
    const std::vector<uint8_t> mode = DevModeBytes(WorkingMode(FConfig.get()).get());
    int r = FLibrary->Open(device, port, Mode, mode);
    // Configurations made by name carry no port: the spooler's is tried once.
    if (r == -2) {
      const vn::printing::PrinterDriver* driver = DriverOf(FConfig.get());
      r = FLibrary->Open(device, driver ? driver->Port() : AnsiString(), Mode, mode);
    }
    // Results other than 0 leave the object closed without an exception; of these, only -2 earned
    // a second try.
    FOpen = r == 0;
  }

  IPtr<IqPrinterConfiguration> FConfig;
  std::unique_ptr<vn::devices::EpdmLibrary> FLibrary;
  bool FOpen = false;
};

// The extension through the printer driver's own function.
class TCanonDriverCaller : public TExtDDICaller {
 public:
  TCanonDriverCaller(IqPrinterConfiguration* Config, std::unique_ptr<vn::devices::BjdmFunction> Function)
      : TExtDDICaller(Config), FFunction(std::move(Function)) {}
  // The driver works on a copy of the mode's bytes. Comparing with the state before means a plain
  // read does not rewrite the working mode, while a set is stored at once. The driver's own result
  // is returned, 0 being success to the callers here.
  int Call(int Function, int Item, void* Buffer, int Size) override {
    IPtr<IqDeviceMode> mode = WorkingMode(Config());
    std::vector<uint8_t> bytes = DevModeBytes(mode.get());
    const std::vector<uint8_t> before = bytes;
    const int r = FFunction->DeviceMode(Function, Item, bytes, static_cast<uint8_t*>(Buffer), Size);
    if (bytes != before) LoadDevModeBytes(mode.get(), bytes);
    return r;
  }
  // No buffer is passed: the answer is the mode bytes themselves, which are loaded back without
  // the comparison made in Call.
  void UpdateDevMode() override {
    IPtr<IqDeviceMode> mode = WorkingMode(Config());
    std::vector<uint8_t> bytes = DevModeBytes(mode.get());
    FFunction->DeviceMode(vn::devices::BJDM_DEFAULT, vn::devices::BJDM_DEVMODE, bytes, nullptr, 0);
    LoadDevModeBytes(mode.get(), bytes);
  }

 private:
  std::unique_ptr<vn::devices::BjdmFunction> FFunction;
};

// A null FCaller means the extension is not available. Read32 and List then answer 0 and an empty
// list, whereas methods that use Caller() throw.
class TCanonExtDDI : public TAutoFreeInterface, public IqCanonExtDDI {
 public:
  explicit TCanonExtDDI(std::unique_ptr<TExtDDICaller> Caller) : FCaller(std::move(Caller)) {}
  VN_IUNKNOWN_IMPL(TAutoFreeInterface)

  HRESULT GetConfiguration(IPtr<IqPrinterConfiguration>& Config) override {
    return SafeCall([&] { Config = Caller().Config(); });
  }
  // Without the extension the result is 1, which reads as a refusal, since 0 is success.
  HRESULT Call(int Function, int Item, void* Buffer, int Size, int& Result) override {
    return SafeCall([&] { Result = FCaller ? FCaller->Call(Function, Item, Buffer, Size) : 1; });
  }
  HRESULT GetItemType(int Item, int& Type) override {
    return SafeCall([&] { Type = Read32(vn::devices::BJDM_TYPE, Item); });
  }
  HRESULT GetCount(int Item, int& Count) override {
    return SafeCall([&] { Count = Read32(vn::devices::BJDM_COUNT, Item); });
  }
  // Names come as fixed-size records of little-endian UTF-16, as many as the item's count. A bad
  // count or a refusal leaves the text empty.
  HRESULT GetNames(int Item, WideString& Text) override {
    return SafeCall([&] {
      Text.clear();
      const int count = Read32(vn::devices::BJDM_COUNT, Item);
      if (count <= 0 || count > kMaxCount) return;
      std::vector<uint8_t> buf(std::size_t(count) * vn::devices::BJDM_NAME_BYTES, 0);
      if (Caller().Call(vn::devices::BJDM_NAMES, Item, buf.data(), int(buf.size())) != 0) return;
      for (int i = 0; i < count; ++i) {
        const uint8_t* entry = buf.data() + std::size_t(i) * vn::devices::BJDM_NAME_BYTES;
        // An entry without its zero ends at the entry's end.
        for (int k = 0; k < vn::devices::BJDM_NAME_BYTES / 2; ++k) {
          const char16_t c = char16_t(vn::LoadLE16(entry + 2 * k));
          if (!c) break;
          Text += c;
        }
        // Added for an empty name as well, so the line number stays equal to the entry's index.
        Text += u"\r\n";
      }
    });
  }
  HRESULT GetValues(int Item, std::vector<int>& Values) override {
    return SafeCall([&] { Values = Item == vn::devices::BJDM_QUALITY ? Qualities() : List(Item, 4); });
  }
  HRESULT GetQualityValues(std::vector<int>& Values) override {
    return SafeCall([&] { Values = Qualities(); });
  }
  // Builds one line for each code of GetQualityValues in the same order, so a line's index can be
  // used with SetValueByIndex. Codes 1, 2, 5 give three lines, the last with the custom name.
  HRESULT GetQualityNames(AnsiString& Text) override {
    return SafeCall([&] {
      Text.clear();
      std::vector<int> values;
      CheckStatus(GetQualityValues(values));
      for (int v : values)
        Text += AnsiString(v == 1   ? "きれい"_sj
                           : v == 2 ? "標準"_sj
                           : v == 3 ? "はやい"_sj
                                    : "カスタム"_sj) +
                "\r\n";
    });
  }
  // Looks the current quality code up in the code and resolution pairs. With the list 1, 600, 2,
  // 300 and a current code of 2 the result is 300; an unlisted code gives 0.
  HRESULT GetResolution(int& Dpi) override {
    return SafeCall([&] {
      Dpi = 0;
      const std::vector<int> pairs = List(vn::devices::BJDM_QUALITY, 8);
      const int current = Read32(vn::devices::BJDM_GET, vn::devices::BJDM_QUALITY);
      for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs[i] == current) {
          Dpi = pairs[i + 1];
          return;
        }
    });
  }
  HRESULT GetMargins(TRect& Rect) override {
    return SafeCall([&] {
      Rect = {};
      std::array<uint8_t, 16> buf{};
      if (!FCaller || FCaller->Call(vn::devices::BJDM_GET, vn::devices::BJDM_MARGINS, buf.data(), 16) != 0) return;
      // The driver's third and fourth numbers are extents, not corners. Left 300 and width 20000
      // give right 20300. A refusal leaves the rectangle all zero.
      const int left = int(vn::LoadLE32(&buf[0])), top = int(vn::LoadLE32(&buf[4]));
      Rect = {left, top, left + int(vn::LoadLE32(&buf[8])), top + int(vn::LoadLE32(&buf[12]))};
    });
  }
  // Eight bytes are offered to the driver but just the first four are read. A refusal gives 0,
  // while a missing extension makes the call fail.
  HRESULT GetDefaultValue(int Item, int& Value) override {
    return SafeCall([&] {
      std::array<uint8_t, 8> buf{};
      Value = Caller().Call(vn::devices::BJDM_DEFAULT, Item, buf.data(), 8) == 0 ? int(vn::LoadLE32(buf.data()))
                                                                                 : 0;
    });
  }
  HRESULT GetValue(int Item, int& Value) override {
    return SafeCall([&] { Value = Read32(vn::devices::BJDM_GET, Item); });
  }
  // OK tells whether the driver took the value; a value that is not listed is no error status,
  // just OK false. With Check off, the value goes to the driver unexamined, and a missing
  // extension then fails the call.
  HRESULT SetValue(int Item, int Value, bool Check, bool& OK) override {
    return SafeCall([&] {
      OK = false;
      if (Check) {
        const std::vector<int> values = Item == vn::devices::BJDM_QUALITY ? Qualities() : List(Item, 4);
        if (std::find(values.begin(), values.end(), Value) == values.end()) return;
      }
      std::array<uint8_t, 4> buf{};
      vn::StoreLE32(buf.data(), uint32_t(Value));
      OK = Caller().Call(vn::devices::BJDM_SET, Item, buf.data(), 4) == 0;
    });
  }
  // The position is in the same list that GetValues returns, and -1 means the current value is not
  // in it.
  HRESULT IndexOfValue(int Item, int& Index) override {
    return SafeCall([&] {
      const std::vector<int> values = Item == vn::devices::BJDM_QUALITY ? Qualities() : List(Item, 4);
      const int current = Read32(vn::devices::BJDM_GET, Item);
      auto it = std::find(values.begin(), values.end(), current);
      Index = it == values.end() ? -1 : int(it - values.begin());
    });
  }
  // An index out of range, such as the -1 of IndexOfValue, leaves OK false and the driver
  // untouched.
  HRESULT SetValueByIndex(int Item, int Index, bool& OK) override {
    return SafeCall([&] {
      OK = false;
      const std::vector<int> values = Item == vn::devices::BJDM_QUALITY ? Qualities() : List(Item, 4);
      if (Index >= 0 && Index < int(values.size()))
        CheckStatus(SetValue(Item, values[std::size_t(Index)], true, OK));
    });
  }
  HRESULT IsAvailable(bool& Available) override {
    Available = FCaller != nullptr;
    return S_OK;
  }
  // The driver's settings must be in the working mode before the forms are cleared, so that forms
  // read later match them.
  HRESULT Apply() override {
    return SafeCall([&] {
      Caller().UpdateDevMode();
      CheckStatus(Caller().Config()->ClearForms());
    });
  }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override {
    return Offer<IqCanonExtDDI>(this, iid, obj) || TAutoFreeInterface::GetInterface(iid, obj);
  }

 private:
  // No item has more values than this; a larger count is a broken answer.
  static constexpr int kMaxCount = 4096;
  TExtDDICaller& Caller() const {
    if (!FCaller) throw Exception("Canon driver extension: not available"_sj);
    return *FCaller;
  }
  // A refusal and a real value of 0 look the same here. The count checks rely on this: a failed
  // count reads as no entries.
  int Read32(int Function, int Item) const {
    std::array<uint8_t, 4> buf{};
    if (!FCaller || FCaller->Call(Function, Item, buf.data(), 4) != 0) return 0;
    return int(vn::LoadLE32(buf.data()));
  }
  // The quality codes: the driver answers the quality item in pairs with
  // their resolutions, so its buffer is twice that of other items.
  std::vector<int> Qualities() const {
    std::vector<int> out;
    const std::vector<int> pairs = List(vn::devices::BJDM_QUALITY, 8);
    // Keeps the first of each pair: 1, 600, 2, 300 becomes 1, 2. The bound skips a last code that
    // has no partner.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) out.push_back(pairs[i]);
    return out;
  }
  // The values of a list item; Stride 8 for the quality pairs.
  std::vector<int> List(int Item, int Stride) const {
    if (!FCaller) return {};
    const int count = Read32(vn::devices::BJDM_COUNT, Item);
    // The count is checked before it sizes the buffer, and an item of another type than a list is
    // not asked for values.
    if (count <= 0 || count > kMaxCount || Read32(vn::devices::BJDM_TYPE, Item) != vn::devices::BJDM_LIST)
      return {};
    // Three qualities at stride 8 make 24 bytes, read below as six integers; at stride 4 the same
    // count makes three.
    std::vector<uint8_t> buf(std::size_t(count) * std::size_t(Stride), 0);
    if (FCaller->Call(vn::devices::BJDM_VALUES, Item, buf.data(), int(buf.size())) != 0) return {};
    std::vector<int> out;
    for (std::size_t i = 0; i < buf.size(); i += 4) out.push_back(int(vn::LoadLE32(&buf[i])));
    return out;
  }

  std::unique_ptr<TExtDDICaller> FCaller;
};

}  // namespace

// Walks the table line by line and compares at the line start with the equals sign included, so
// code 2 matches "2=" but not "257=" or "272=". For 257 the first line is skipped and the second
// yields its name.
AnsiString EpsonBuiltInMediaName(int Code) {
  const AnsiString& text = BuiltInMediaNames();
  const AnsiString key = std::to_string(Code) + "=";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find("\r\n", at), text.size());
    if (text.compare(at, key.size(), key) == 0) return text.substr(at + key.size(), end - at - key.size());
    // Steps over the CR LF. After the last line this reaches or passes the end of the text, which
    // ends the loop.
    at = end + 2;
  }
  return Format("不明な用紙種類(%d)"_sj, {Code});
}

// Either half of a pair leads to the borderless code: 267 and 268 both give 268, and 5 gives 0.
int EpsonBorderlessPartner(int Source) {
  for (auto [normal, borderless] : kSourcePairs)
    if (Source == normal || Source == borderless) return borderless;
  return 0;
}

// Reads the flags first so that the other bits are kept: 1 becomes 5. When the bit is already
// there, neither the driver nor the working mode is written. A refusal by the driver throws.
void MarkEpsonRollBorderless(IqEpsonEPDI* EPDI) {
  TEpdmFlags flags;
  CheckStatus(EPDI->GetItem205(flags));
  if (flags.Flags & kBorderlessFlag) return;
  flags.Flags |= kBorderlessFlag;
  CheckStatus(EPDI->SetItem205(flags));
  CheckStatus(EPDI->UpdateDevMode());
}

void CreateEPDI(IqPrinterConfiguration* Config, IPtr<IqEpsonEPDI>& EPDI) { EPDI = new TEPDI(Config); }

void CreateCanonExtDDI(IqPrinterConfiguration* Config, IPtr<IqCanonExtDDI>& Ext) {
  std::unique_ptr<TExtDDICaller> caller;
  if (ReadSettingBool("EnableExtDDI", true))
    if (auto function = vn::devices::LoadBjdmFunction(DriverOf(Config)))
      caller = std::make_unique<TCanonDriverCaller>(Config, std::move(function));
  // The probe: version 1 in the high word.
  if (caller) {
    // The low word is ignored: 0x00010203 passes, 0x00020000 does not. Dropping the caller is
    // enough to make the object report itself as not available.
    std::array<uint8_t, 4> buf{};
    if (caller->Call(vn::devices::BJDM_GET, vn::devices::BJDM_VERSION, buf.data(), 4) != 0 ||
        (vn::LoadLE32(buf.data()) >> 16) != 1)
      caller.reset();
  }
  // The object is made even with a null caller, so Ext can be used without a null check and asked
  // through IsAvailable.
  Ext = new TCanonExtDDI(std::move(caller));
}
