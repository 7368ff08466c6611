#pragma once
// The plug-in host: plug-in libraries in the plug-in folder are loaded by the
// program itself, asked for their server list, and their servers kept per
// category; the host object lets a plug-in ask for the program's name, its
// settings key, the active window and macro expansion.
#include <functional>
#include <vector>

#include "base/interface_base.h"
#include "platform/com/plugin_interfaces.h"

struct TServerInfo {
  GUID CLSID;
  GUID Category;
  WideString Name;
  WideString FileName;
};

// Loads FileName, creates CLSID as IPluginObject and initialises it with Host.
// CO_E_ERRORINDLL for a file that is no plug-in library; a failing factory
// result is returned; a failing Initialize raises EOleSysError.
HRESULT CreatePluginObject(const WideString& FileName, const GUID& CLSID, IUnknown* Host,
                           IPtr<IPluginObject>& Obj);
// The same, raising EOleSysError for every failure.
void CreatePluginObjectChecked(const WideString& FileName, const GUID& CLSID, IUnknown* Host,
                               IPtr<IPluginObject>& Obj);

class TPluginList : public TObject {
 public:
  explicit TPluginList(const GUID& Category) : FCategory(Category) {}
  const GUID& Category() const { return FCategory; }
  void Clear() { FServers.clear(); }
  int Count() const { return static_cast<int>(FServers.size()); }
  const TServerInfo& Servers(int Index) const;
  WideString GetName(int Index) const { return Servers(Index).Name; }
  void CreatePlugin(int Index, IUnknown* Host, IPtr<IPluginObject>& Plugin) const;
  // Raises when the library's server list fails; a file that is no plug-in
  // library is skipped silently.
  void LoadFile(const AnsiString& FileName, IUnknown* Host);
  // Every regular "*.so" file of Folder in name order. A plug-in that fails
  // is skipped and reported once (OnLoadError, else the application's
  // exception route); the others still load.
  void LoadFolder(const AnsiString& Folder, IUnknown* Host);
  void AddServers(const WideString& FileName, IPluginServerList* ServerList);

  std::function<void(const AnsiString& FileName, const Exception& E)> OnLoadError;

 private:
  std::vector<TServerInfo> FServers;
  GUID FCategory;
};

// The host object handed to plug-ins; works on the global application frame.
class TQXAppFrameClient : public TInterfacedObject, public IQXClientV1 {
 public:
  VN_IUNKNOWN_IMPL(TInterfacedObject)
  HRESULT GetAppName(WideString& Name) override;
  HRESULT GetRegistryKey(WideString& Key) override;
  HRESULT GetActiveWindow(uintptr_t& Wnd) override;
  HRESULT ExpandMacros(const WideString& Text, WideString& Result) override;

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;
};
