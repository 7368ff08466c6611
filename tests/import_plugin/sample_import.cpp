// A plug-in that makes a picture: a 64 x 40 colour ramp, written as a BMP
// file. It has no dialog of its own. Variants answer "no picture", fail in
// Execute, or write a BMP that claims a huge size or is cut short.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/com/plugin_interfaces.h"

namespace {

// A GUID has no padding, so equal bytes mean equal values.
bool Same(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// The server list hands this ID out and the factory recognises it; both must use the same value.
constexpr GUID kRamp = vn::MakeGUID("{3C55E0A1-7F1B-4E51-9C3D-2B8F4A6D1E01}");
constexpr int kWidth = 64, kHeight = 40;

// Stores the low n bytes of v, lowest first, as BMP headers want them: 54 in four bytes becomes
// 54, 0, 0, 0. The buffer must already reach to at + n.
void Put(std::vector<uint8_t>& b, std::size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Pixel (x, y) from the top is red 4x, green 6y, blue 128.
std::vector<uint8_t> RampBmp(int32_t Width, int32_t Height) {
  // Rows are padded to a multiple of four bytes. 64 * 3 = 192 already is one, so the file has 54 +
  // 192 * 40 = 7734 bytes.
  const int stride = (kWidth * 3 + 3) & ~3;
  std::vector<uint8_t> b(54 + std::size_t(stride) * kHeight, 0);
  b[0] = 'B', b[1] = 'M';
  Put(b, 2, uint32_t(b.size()), 4), Put(b, 10, 54, 4), Put(b, 14, 40, 4);
  // Width and Height go into the header only; the pixels are kWidth by kHeight whatever is
  // claimed.
  Put(b, 18, uint32_t(Width), 4), Put(b, 22, uint32_t(Height), 4), Put(b, 26, 1, 2), Put(b, 28, 24, 2);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // A positive height means rows stored bottom up, so y = 0 goes to the last row, 39. Within a
      // pixel the order is blue, green, red.
      uint8_t* p = &b[54 + std::size_t(kHeight - 1 - y) * stride + 3 * x];
      p[0] = 128, p[1] = uint8_t(6 * y), p[2] = uint8_t(4 * x);
    }
  return b;
}

// The host creates it as IPluginObject and asks that for the importer: two
// interfaces of one object, as in any COM server.
class TRampPlugin : public IPluginObject, public IImageImportPlugin {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = nullptr;
    // The cast decides which base pointer the host receives. IUnknown has to come from one fixed
    // base, because COM tells objects apart by comparing that pointer.
    if (Same(iid, IUnknown::IID) || Same(iid, IPluginObject::IID))
      *obj = static_cast<IPluginObject*>(this);
    else if (Same(iid, IImageImportPlugin::IID))
      *obj = static_cast<IImageImportPlugin*>(this);
    else
      return E_NOINTERFACE;
    // The pointer handed out carries its own reference, which the receiver gives back with
    // _Release.
    _AddRef();
    return S_OK;
  }
  int32_t _AddRef() override { return ++FRefs; }
  int32_t _Release() override {
    // The count is kept in a local because FRefs no longer exists after the delete.
    const int32_t n = --FRefs;
    if (n == 0) delete this;
    return n;
  }
  // The host is only checked for null and not kept, so no reference to it is taken.
  HRESULT Initialize(IUnknown* Host) override { return Host ? S_OK : E_POINTER; }
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT Execute(int32_t& HasImage) override {
    // Set before the variants part ways, so the failing one leaves a defined answer too.
    HasImage = 0;
#if defined(VN_IMPORT_failing)
    return E_FAIL;
#elif defined(VN_IMPORT_none)
    return S_OK;
#else
    HasImage = 1;
    return S_OK;
#endif
  }
  // Never called by the host.
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT SaveImage(IPluginStream* Stream) override {
    if (!Stream) return E_POINTER;
#if defined(VN_IMPORT_huge)
    std::vector<uint8_t> bmp = RampBmp(100000, 100000);
#else
    std::vector<uint8_t> bmp = RampBmp(kWidth, kHeight);
#endif
#if defined(VN_IMPORT_truncated)
    // 7734 / 2 = 3867 bytes remain: the headers are whole and the rows break off part-way.
    bmp.resize(bmp.size() / 2);
#endif
    // In pieces, as a plug-in writing line by line would.
    for (std::size_t at = 0; at < bmp.size();) {
      // 7734 bytes make seven pieces of 1000 and one of 734.
      const uint32_t n = uint32_t(std::min<std::size_t>(1000, bmp.size() - at));
      uint32_t done = 0;
      const HRESULT hr = Stream->Write(bmp.data() + at, n, &done);
      if (hr < 0) return hr;
      // Write may take less than it was offered, and the loop goes on from there. Success with
      // nothing taken would repeat for ever.
      if (done == 0) return E_FAIL;
      at += done;
    }
    return S_OK;
  }

 private:
  // Starts at zero; whoever creates the object adds the first reference.
  std::atomic<int32_t> FRefs{0};
};

class TServerList : public IPluginServerList {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = nullptr;
    if (Same(iid, IUnknown::IID) || Same(iid, IPluginObject::IID) || Same(iid, IPluginServerList::IID)) {
      *obj = static_cast<IPluginServerList*>(this);
      _AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  int32_t _AddRef() override { return ++FRefs; }
  int32_t _Release() override {
    const int32_t n = --FRefs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT Initialize(IUnknown* Host) override { return Host ? S_OK : E_POINTER; }
  HRESULT Reserved() override { return S_OK; }
  HRESULT GetCount(int32_t& Count) override {
    Count = 1;
    return S_OK;
  }
  // Index 0 is the one valid index, in step with the count of 1. Other values leave the output
  // untouched, as in the two methods below.
  HRESULT GetServerCLSID(int32_t Index, GUID& Clsid) override {
    if (Index != 0) return E_INVALIDARG;
    Clsid = kRamp;
    return S_OK;
  }
  HRESULT GetServerCategory(int32_t Index, GUID& Category) override {
    if (Index != 0) return E_INVALIDARG;
    Category = vn::plugin::CATID_ImageImport;
    return S_OK;
  }
  HRESULT GetServerName(int32_t Index, WideString& Name) override {
    if (Index != 0) return E_INVALIDARG;
    Name = u"サンプル画像";
    return S_OK;
  }

 private:
  std::atomic<int32_t> FRefs{0};
};

class TFactory : public IClassFactory {
 public:
  explicit TFactory(const GUID& Clsid) : FClsid(Clsid) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = nullptr;
    if (Same(iid, IUnknown::IID) || Same(iid, IClassFactory::IID)) {
      *obj = static_cast<IClassFactory*>(this);
      _AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  int32_t _AddRef() override { return ++FRefs; }
  int32_t _Release() override {
    const int32_t n = --FRefs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT CreateInstance(IUnknown* Outer, const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = nullptr;
    if (Outer) return CLASS_E_NOAGGREGATION;
    // DllGetClassObject lets only two class IDs through, so anything but kRamp means the server
    // list.
    IUnknown* made = Same(FClsid, kRamp)
                         ? static_cast<IUnknown*>(static_cast<IPluginObject*>(new TRampPlugin))
                         : static_cast<IUnknown*>(static_cast<IPluginServerList*>(new TServerList));
    // A new object has a count of zero, and this reference holds it during the query. On success
    // the count goes 1, 2, 1 and the caller owns the rest; on failure the release brings it to 0
    // and deletes the object.
    made->_AddRef();
    const HRESULT hr = made->QueryInterface(iid, obj);
    made->_Release();
    return hr;
  }
  HRESULT LockServer(int32_t) override { return S_OK; }

 private:
  GUID FClsid;
  std::atomic<int32_t> FRefs{0};
};

}  // namespace

// C linkage and default visibility keep the entry point findable by its plain name, even in a
// library built with hidden symbols.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                            void** obj) {
  if (!obj) return E_POINTER;
  *obj = nullptr;
  // The server list has no class ID of its own here; its interface ID serves as one.
  if (!Same(clsid, IPluginServerList::IID) && !Same(clsid, kRamp)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new TFactory(clsid);
  // Held as in CreateInstance: if iid is refused, the release deletes the factory.
  factory->_AddRef();
  const HRESULT hr = factory->QueryInterface(iid, obj);
  factory->_Release();
  return hr;
}
