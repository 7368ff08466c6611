#pragma once
// The binary protocol between the program and its picture-import plug-ins:
// shared objects that export "DllGetClassObject" and hand out objects through
// IUnknown-style interfaces (this compiler's virtual-call layout). Header
// only, so that a plug-in needs nothing else of the program.
#include <cstdint>

#include "platform/com/unknown.h"
#include "platform/rtl/ansi_string.h"

class IClassFactory : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{00000001-0000-0000-C000-000000000046}");
  virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** obj) = 0;
  virtual HRESULT LockServer(int32_t lock) = 0;
};

// What every plug-in object is created as; Initialize hands it the host.
class IPluginObject : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{EDA01AB8-6659-4DD4-9480-0D52D0665DF5}");
  virtual HRESULT Initialize(IUnknown* Host) = 0;
  // The plug-ins' own second operation; the host never calls it.
  virtual HRESULT Reserved() = 0;
};

// The servers one plug-in library offers; its class has the same GUID.
class IPluginServerList : public IPluginObject {
 public:
  static constexpr GUID IID = vn::MakeGUID("{94EC3A94-13A1-4FB0-BC23-89325ADC7876}");
  virtual HRESULT GetCount(int32_t& Count) = 0;
  virtual HRESULT GetServerCLSID(int32_t Index, GUID& Clsid) = 0;
  virtual HRESULT GetServerCategory(int32_t Index, GUID& Category) = 0;
  virtual HRESULT GetServerName(int32_t Index, WideString& Name) = 0;
};

// The host as the plug-ins see it. Every operation answers S_OK or
// E_UNEXPECTED and never throws; out-parameters are cleared first. A window
// is an opaque number (0 for none), good as the owner of a plug-in's dialog.
class IQXClientV1 : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{7BF0723E-2701-437A-B4CE-F65649F6838F}");
  virtual HRESULT GetAppName(WideString& Name) = 0;
  virtual HRESULT GetRegistryKey(WideString& Key) = 0;
  virtual HRESULT GetActiveWindow(uintptr_t& Wnd) = 0;
  virtual HRESULT ExpandMacros(const WideString& Text, WideString& Result) = 0;
};

// A stream the host hands to a plug-in; what the plug-in writes lands in
// the host's memory. Origin: 0 from the start, 1 from the position, 2 from
// the end. A write past the host's limit fails (STG_E_MEDIUMFULL).
class IPluginStream : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{A204873A-431D-4D93-A380-8E3078C539B3}");
  virtual HRESULT Read(void* Data, uint32_t Count, uint32_t* Done) = 0;
  virtual HRESULT Write(const void* Data, uint32_t Count, uint32_t* Done) = 0;
  virtual HRESULT Seek(int64_t Offset, uint32_t Origin, uint64_t* Position) = 0;
};

// A plug-in that makes a picture, asked for on the IPluginObject it was
// created as. Its first operation is IPluginObject's; Execute runs the
// plug-in's own dialog and answers whether a picture was made; SaveImage
// writes it as a whole BMP file. The host calls no other.
class IImageImportPlugin : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{0D01349C-343D-490A-A363-64130FB91C83}");
  virtual HRESULT Initialize(IUnknown* Host) = 0;
  virtual HRESULT Execute(int32_t& HasImage) = 0;
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT SaveImage(IPluginStream* Stream) = 0;
};

namespace vn::plugin {
// Categories of plug-in servers.
constexpr GUID CATID_ImageImport = vn::MakeGUID("{0D01349C-343D-490A-A363-64130FB91C83}");
constexpr GUID CATID_Second = vn::MakeGUID("{07BEF9A3-18CD-4102-B55C-3228E2DC9123}");

// The entry point every plug-in library exports under this name.
using TDllGetClassObject = HRESULT (*)(const GUID& clsid, const GUID& iid, void** obj);
constexpr const char* kEntryPointName = "DllGetClassObject";
}  // namespace vn::plugin

constexpr HRESULT CO_E_ERRORINDLL = MakeHResult(0x800401F8);
