// The smallest plug-in library: a server list of three servers (two image
// importers, one of the second category) and their objects. Built in three
// variants: plain, one whose server list fails to initialise, and one
// without the entry point.
#include <atomic>
#include <cstring>

#include "platform/com/plugin_interfaces.h"

namespace {

// GUIDs compare by bytes: the plug-in links nothing of the program.
bool Same(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

constexpr GUID kScanner = vn::MakeGUID("{5B7C1E10-0000-4000-8000-000000000001}");
constexpr GUID kCamera = vn::MakeGUID("{5B7C1E10-0000-4000-8000-000000000002}");
constexpr GUID kOther = vn::MakeGUID("{5B7C1E10-0000-4000-8000-000000000003}");

// Shared body of the plug-in's objects: reference count, interface lookup and the check of the
// host. An object starts with a count of zero, so whoever creates it takes a reference first and
// lets _Release delete it.
template <class I>
class TObjectBase : public I {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    if (Same(iid, IUnknown::IID) || Same(iid, IPluginObject::IID) || Same(iid, I::IID)) {
      *obj = static_cast<I*>(this);
      this->_AddRef();
      return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  int32_t _AddRef() override { return ++FRefs; }
  int32_t _Release() override {
    // The new count is kept in a local because the member is gone once the object has deleted
    // itself.
    int32_t n = --FRefs;
    if (n == 0) delete this;
    return n;
  }
  // The host must hand over its client interface.
  HRESULT Initialize(IUnknown* Host) override {
    if (!Host) return E_POINTER;
    void* client = nullptr;
    // The reference QueryInterface gives is dropped at once: the call just proves that the host
    // has the client interface, and nothing of the host is kept.
    if (Host->QueryInterface(IQXClientV1::IID, &client) < 0 || !client) return E_NOINTERFACE;
    static_cast<IUnknown*>(client)->_Release();
    return S_OK;
  }
  HRESULT Reserved() override { return S_OK; }

 private:
  std::atomic<int32_t> FRefs{0};
};

class TServer : public TObjectBase<IPluginObject> {};

class TServerList : public TObjectBase<IPluginServerList> {
 public:
  HRESULT Initialize(IUnknown* Host) override {
#ifdef VN_PLUGIN_VARIANT_broken
    (void)Host;
    return E_FAIL;
#else
    return TObjectBase::Initialize(Host);
#endif
  }
  HRESULT GetCount(int32_t& Count) override {
    // Goes with the bound 0 to 2 and the tables below; a further server means changing all of
    // them.
    Count = 3;
    return S_OK;
  }
  HRESULT GetServerCLSID(int32_t Index, GUID& Clsid) override {
    // The category and name lookups follow this order: index 1 is kOther, the server of the second
    // category.
    static const GUID ids[] = {kScanner, kOther, kCamera};
    if (Index < 0 || Index > 2) return E_INVALIDARG;
    Clsid = ids[Index];
    return S_OK;
  }
  HRESULT GetServerCategory(int32_t Index, GUID& Category) override {
    if (Index < 0 || Index > 2) return E_INVALIDARG;
    Category = Index == 1 ? vn::plugin::CATID_Second : vn::plugin::CATID_ImageImport;
    return S_OK;
  }
  HRESULT GetServerName(int32_t Index, WideString& Name) override {
    static const char16_t* names[] = {u"Scanner", u"Other", u"Camera"};
    if (Index < 0 || Index > 2) return E_INVALIDARG;
    Name = names[Index];
    return S_OK;
  }
};

class TFactory : public IClassFactory {
 public:
  explicit TFactory(const GUID& clsid) : FClsid(clsid) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    if (Same(iid, IUnknown::IID) || Same(iid, IClassFactory::IID)) {
      *obj = static_cast<IClassFactory*>(this);
      _AddRef();
      return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  int32_t _AddRef() override { return ++FRefs; }
  int32_t _Release() override {
    int32_t n = --FRefs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The id given to the factory picks the class: the list for IPluginServerList, one and the
    // same TServer for each server id.
    IUnknown* made = Same(FClsid, IPluginServerList::IID) ? static_cast<IUnknown*>(new TServerList)
                                                          : static_cast<IUnknown*>(new TServer);
    // The object is held across the query. On success the count goes 0, 1, 2, 1 and the caller
    // owns the last reference; on failure it goes 0, 1, 0 and the object is deleted instead of
    // leaking.
    made->_AddRef();
    HRESULT hr = made->QueryInterface(iid, obj);
    made->_Release();
    return hr;
  }
  HRESULT LockServer(int32_t) override { return S_OK; }

 private:
  GUID FClsid;
  std::atomic<int32_t> FRefs{0};
};

}  // namespace

#ifndef VN_PLUGIN_VARIANT_noentry
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                            void** obj) {
  if (!obj) return E_POINTER;
  *obj = nullptr;
  // Unknown ids are refused here, so TFactory can take whatever is not the list for a server.
  if (!Same(clsid, IPluginServerList::IID) && !Same(clsid, kScanner) && !Same(clsid, kCamera) &&
      !Same(clsid, kOther))
    return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new TFactory(clsid);
  // The same hold as in CreateInstance: a factory asked for an interface it lacks frees itself at
  // the _Release below.
  factory->_AddRef();
  HRESULT hr = factory->QueryInterface(iid, obj);
  factory->_Release();
  return hr;
}
#endif
