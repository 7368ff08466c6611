/*
 * Puts a test in the place of a printer at two levels: a configuration object holding a form list
 * and a device mode, and the Canon and Epson driver interfaces answered from plain state structs.
 * ScopedDriverFakes installs loaders that build a function object over a shared state, so a test
 * sets answers beforehand and reads recorded calls afterwards through its own pointer. Canon's
 * settings stay in the shared state. Epson's source, media and quality live in the library object:
 * Open reads them from the device mode and GetDevMode writes them back, so Open has to come before
 * the data calls.
 */
#pragma once
// Printers for the paper print settings and the printer setting dialog: a
// configuration with forms of the test's choosing, and the makers' driver
// functions answering from tables the tests set.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/devices/canon_bjdm.h"
#include "platform/devices/epson_epdm.h"
#include "platform/printing/devmode.h"
#include "platform/rtl/little_endian.h"
#include "printing/printer_configuration.h"
#include "printing/status.h"

namespace vn::test {

// Forms as given; AddForm adds one (code 512 up) unless refused, as a
// printer without forms of its own refuses them.
class FakeConfiguration : public TInterfacedObjectEx, public IqPrinterConfiguration {
 public:
  VN_IUNKNOWN_IMPL(TInterfacedObjectEx)
  struct Form {
    AnsiString Name;
    TPoint Size;
    int32_t ID;
  };
  explicit FakeConfiguration(std::vector<Form> forms, bool addsForms = true,
                             vn::printing::PrinterDriver* driver = nullptr)
      : FormList(std::move(forms)), AddsForms(addsForms), Driver(driver) {
    FAutoFree = true;
    CreateDeviceMode(Mode);
    std::vector<uint8_t> bytes = vn::printing::EmptyDevModeA();
    vn::printing::DevModeA dm(bytes);
    // The field bits name exactly the three members written below; in a device mode record a
    // member counts as set only when its bit is on.
    dm.SetFields(DM_ORIENTATION | DM_PAPERSIZE | DM_DEFAULTSOURCE);
    dm.SetShort(vn::printing::dmoOrientation, DMORIENT_PORTRAIT);
    dm.SetShort(vn::printing::dmoPaperSize, 1);
    dm.SetShort(vn::printing::dmoDefaultSource, DMBIN_AUTO);
    LoadDevModeBytes(Mode.get(), bytes);
  }
  HRESULT GetDeviceName(AnsiString& Name) override {
    Name = "Fake";
    return S_OK;
  }
  HRESULT GetPort(AnsiString& P) override {
    P = Port;
    return S_OK;
  }
  HRESULT GetHandle(void*& Handle) override {
    // The handle is the driver pointer itself, null unless the test passed one to the constructor.
    Handle = Driver;
    return S_OK;
  }
  HRESULT GetDeviceMode(IPtr<IqDeviceMode>& M) override {
    M = Mode;
    return S_OK;
  }
  HRESULT GetForms(IPtr<IqPrinterForm>& Forms) override {
    // Builds a new list from FormList at each call, so a form accepted by AddForm appears in the
    // next list, not in one already handed out.
    IPtr<TPrinterForm> forms(new TPrinterForm);
    for (const Form& f : FormList) forms->Add(f.Name, f.Size, f.ID);
    Forms = forms;
    return S_OK;
  }
  HRESULT ResetDeviceMode() override { return S_OK; }
  HRESULT ShowProperties(void*, bool& OK) override {
    OK = false;
    return S_OK;
  }
  HRESULT ApplyToPrinter() override { return S_OK; }
  HRESULT ValidateDeviceMode() override {
    ++Validations;
    return S_OK;
  }
  HRESULT AddForm(const AnsiString& Name, TPoint Size, bool& OK) override {
    OK = AddsForms;
    // A refusal still returns S_OK; the answer is in OK. The code counts accepted additions, not
    // the forms given at construction, and is taken before Added grows: the first gets 512, the
    // second 513.
    if (OK) FormList.push_back({Name, Size, int32_t(512 + Added.size())}), Added.push_back(Name);
    return S_OK;
  }
  HRESULT ClearForms() override { return S_OK; }

  // Takes a snapshot of Mode. The returned record works on FBytes, which is why the bytes are a
  // member; another call replaces the bytes under an earlier record, and writing to a record does
  // not reach Mode.
  vn::printing::DevModeA Record() {
    FBytes = DevModeBytes(Mode.get());
    return vn::printing::DevModeA(FBytes);
  }

  std::vector<Form> FormList;
  AnsiString Port = "FILE:";
  bool AddsForms;
  vn::printing::PrinterDriver* Driver;
  IPtr<IqDeviceMode> Mode;
  std::vector<AnsiString> Added;
  int Validations = 0;

 protected:
  bool GetInterface(const GUID& iid, void** obj) override {
    return Offer<IqPrinterConfiguration>(this, iid, obj) || TInterfacedObjectEx::GetInterface(iid, obj);
  }

 private:
  std::vector<uint8_t> FBytes;
};

// Canon's function answering from item tables; a value outside an item's
// list is refused.
struct FakeCanonState {
  std::map<int, std::vector<int>> Values;  // item -> values
  std::map<int, int> Current;
  std::vector<int> QualityDpi;  // per quality value
  int Version = 0x00010000;
  TRect Margins;  // left, top, width, height
  // Accepted settings as item and value, in call order; refused ones are not entered.
  std::vector<std::pair<int, int>> Sets;
};

class FakeCanonFunction : public vn::devices::BjdmFunction {
 public:
  explicit FakeCanonFunction(std::shared_ptr<FakeCanonState> s) : S(std::move(s)) {}
  // Returns 0 for an answer and 1 for a refusal. The device mode argument is ignored, so what is
  // current comes from the shared state alone.
  int DeviceMode(int function, int item, std::vector<uint8_t>&, uint8_t* buffer, int size) override {
    using namespace vn::devices;
    // Version, device mode and margins are answered before the table lookup because they need no
    // entry in Values; other items without one are refused.
    if (item == BJDM_VERSION) return Put(buffer, size, S->Version);
    if (item == BJDM_DEVMODE) return 0;
    if (item == BJDM_MARGINS && function == BJDM_GET) {
      if (size < 16) return 1;
      for (int i = 0; i < 4; ++i)
        vn::StoreLE32(buffer + 4 * i, uint32_t(i == 0   ? S->Margins.Left
                                               : i == 1 ? S->Margins.Top
                                               : i == 2 ? S->Margins.Right
                                                        : S->Margins.Bottom));
      return 0;
    }
    auto it = S->Values.find(item);
    if (it == S->Values.end()) return 1;
    const std::vector<int>& v = it->second;
    switch (function) {
      case BJDM_TYPE: return Put(buffer, size, BJDM_LIST);
      case BJDM_COUNT: return Put(buffer, size, int(v.size()));
      case BJDM_VALUES: {
        // A quality entry is a pair, the value and then its dpi. With values {1, 2} and QualityDpi
        // {600} the buffer needs 16 bytes and receives 1, 600, 2, 0.
        const int stride = item == BJDM_QUALITY ? 8 : 4;
        if (size < stride * int(v.size())) return 1;
        for (std::size_t i = 0; i < v.size(); ++i) {
          vn::StoreLE32(buffer + stride * i, uint32_t(v[i]));
          if (stride == 8)
            vn::StoreLE32(buffer + 8 * i + 4, uint32_t(i < S->QualityDpi.size() ? S->QualityDpi[i] : 0));
        }
        return 0;
      }
      case BJDM_NAMES: {
        if (size < BJDM_NAME_BYTES * int(v.size())) return 1;
        // Clearing the whole buffer first ends each two-letter name with zeros and leaves nothing
        // of the caller's old content behind it.
        std::fill(buffer, buffer + size, 0);
        for (std::size_t i = 0; i < v.size(); ++i) {
          // The name takes the last decimal digit of the value, so 5 gives "V5" and 283 gives
          // "V3"; values ten apart share a name.
          const std::u16string name = u"V" + std::u16string(1, char16_t(u'0' + v[i] % 10));
          for (std::size_t k = 0; k < name.size(); ++k)
            vn::StoreLE16(buffer + BJDM_NAME_BYTES * i + 2 * k, name[k]);
        }
        return 0;
      }
      // A listed item that has not been set yet reads as 0.
      case BJDM_GET: return Put(buffer, size, S->Current[item]);
      case BJDM_SET: {
        const int value = int(vn::LoadLE32(buffer));
        if (std::find(v.begin(), v.end(), value) == v.end()) return 1;
        S->Current[item] = value;
        S->Sets.emplace_back(item, value);
        return 0;
      }
      default: return 1;
    }
  }

 private:
  static int Put(uint8_t* buffer, int size, int value) {
    if (size < 4) return 1;
    vn::StoreLE32(buffer, uint32_t(value));
    return 0;
  }
  std::shared_ptr<FakeCanonState> S;
};

// Epson's library: the source and media ride in the device mode
// (dmDefaultSource, dmMediaType; dmPrintQuality the quality level), as the
// driver keeps them there.
struct FakeEpsonState {
  std::vector<int> Sources{7};
  std::vector<int> Media{1, 283};
  int QualityMax = 3;
  std::map<int, std::vector<int>> Accepted;  // media -> quality levels it takes; absent: all
  int Mode = 1;
  TPoint PaperSize{2100, 2970};
  int Flags205 = 0;
  int Opens = 0;
  // What the last GetDevMode wrote. They are kept here because a library object's own settings end
  // with it, and a later Open may need them.
  int LastMedia = 0, LastQuality = 0;
  std::vector<AnsiString> OpenPorts;
};

class FakeEpsonLibrary : public vn::devices::EpdmLibrary {
 public:
  explicit FakeEpsonLibrary(std::shared_ptr<FakeEpsonState> s) : S(std::move(s)) {}
  int Open(const AnsiString&, const AnsiString& port, int, const std::vector<uint8_t>& devMode) override {
    // The port is recorded before the check, so refused attempts appear in OpenPorts while Opens
    // counts only the successful ones.
    S->OpenPorts.push_back(port);
    if (port.empty()) return -2;
    std::vector<uint8_t> bytes = devMode;
    vn::printing::DevModeA dm(bytes);
    Source = dm.Short(vn::printing::dmoDefaultSource);
    // A mode the driver checked has lost the fields it does not know: the settings stay the driver's.
    Media = dm.Short(vn::printing::dmoMediaType) ? dm.Short(vn::printing::dmoMediaType) : S->LastMedia;
    // Quality follows the media field, not its own: with media 0 both come from the last settings,
    // and with media set a quality of 0 is taken as it is.
    Quality = dm.Short(vn::printing::dmoMediaType) ? dm.Short(vn::printing::dmoPrintQuality) : S->LastQuality;
    PaperCode = dm.Short(vn::printing::dmoPaperSize);
    ++S->Opens;
    return 0;
  }
  void Close() override {}
  int DriverInfo() override { return 48; }
  int CommandLevel(int item) override {
    return item == vn::devices::EPDM_ITEM205 || item == 40 || item == 60 || item == 70 || item == 30 ? 1 : 0;
  }
  int GetRange(int item, std::vector<int>& values) override {
    if (item == vn::devices::EPDM_PAPERSOURCE)
      values = S->Sources;
    else if (item == vn::devices::EPDM_MEDIARANGE)
      values = S->Media;
    else if (item == vn::devices::EPDM_RECOMMENDED)
      values = {S->QualityMax};
    else
      return -1;
    return 0;
  }
  int GetData(int item, std::vector<int32_t>& r) override {
    switch (item) {
      case vn::devices::EPDM_PAPERSOURCE: r = {Source}; return 0;
      // SetData reads the same layout: quality at index 1 and media at index 2. It ignores the
      // other two.
      case vn::devices::EPDM_RECOMMENDED: r = {S->Mode, Quality, Media, 2}; return 0;
      case vn::devices::EPDM_PAPERSIZE: r = {S->PaperSize.X, S->PaperSize.Y, PaperCode, 0}; return 0;
      case vn::devices::EPDM_ITEM205: r = {1, 12, S->Flags205}; return 0;
      default: return -1;
    }
  }
  int SetData(int item, const std::vector<int32_t>& r) override {
    switch (item) {
      case vn::devices::EPDM_PAPERSOURCE:
        if (std::find(S->Sources.begin(), S->Sources.end(), r[0]) == S->Sources.end()) return -1;
        Source = r[0];
        return 0;
      // A quality the media does not take is dropped without an error. With Accepted[283] = {1}
      // and quality 1 current, setting quality 3 with media 283 returns 0, changes the media and
      // leaves quality 1, so a caller learns the result only by reading back.
      case vn::devices::EPDM_RECOMMENDED: {
        if (std::find(S->Media.begin(), S->Media.end(), r[2]) == S->Media.end()) return -1;
        Media = r[2];
        auto a = S->Accepted.find(Media);
        if (a == S->Accepted.end() || std::find(a->second.begin(), a->second.end(), r[1]) != a->second.end())
          Quality = r[1];
        return 0;
      }
      // Stored in the shared state, so unlike the source and media it outlasts this library object
      // without GetDevMode.
      case vn::devices::EPDM_ITEM205: S->Flags205 = r[2]; return 0;
      default: return -1;
    }
  }
  int GetMediaName(int, AnsiString& name) override {
    name.clear();
    return -1;
  }
  // Changes three members of the caller's record in place and remembers media and quality for an
  // Open whose record has lost them.
  int GetDevMode(std::vector<uint8_t>& devMode) override {
    vn::printing::DevModeA dm(devMode);
    dm.SetShort(vn::printing::dmoDefaultSource, int16_t(Source));
    dm.SetShort(vn::printing::dmoMediaType, int16_t(Media));
    dm.SetShort(vn::printing::dmoPrintQuality, int16_t(Quality));
    S->LastMedia = Media;
    S->LastQuality = Quality;
    return 0;
  }

 private:
  std::shared_ptr<FakeEpsonState> S;
  int Source = 7, Media = 0, Quality = 0, PaperCode = 0;
};

// The makers' functions of the fakes in place for a test's length; null state: none.
class ScopedDriverFakes {
 public:
  // Each setter returns the loader it replaces, which is kept for the destructor. The lambdas hold
  // the states by shared pointer, so these live as long as the loaders do.
  ScopedDriverFakes(std::shared_ptr<FakeCanonState> canon, std::shared_ptr<FakeEpsonState> epson)
      : FOldCanon(vn::devices::SetBjdmLoader(
            [canon](vn::printing::PrinterDriver*) -> std::unique_ptr<vn::devices::BjdmFunction> {
              if (!canon) return nullptr;
              return std::make_unique<FakeCanonFunction>(canon);
            })),
        FOldEpson(vn::devices::SetEpdmLibraryLoader(
            [epson](vn::printing::PrinterDriver*) -> std::unique_ptr<vn::devices::EpdmLibrary> {
              if (!epson) return nullptr;
              return std::make_unique<FakeEpsonLibrary>(epson);
            })) {}
  // Puts back the loaders found at construction. Nested objects must end in reverse order, as
  // scopes do, or an inner set of fakes would be installed again.
  ~ScopedDriverFakes() {
    vn::devices::SetBjdmLoader(std::move(FOldCanon));
    vn::devices::SetEpdmLibraryLoader(std::move(FOldEpson));
  }

 private:
  vn::devices::BjdmLoader FOldCanon;
  vn::devices::EpdmLibraryLoader FOldEpson;
};

}  // namespace vn::test
