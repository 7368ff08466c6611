#include "base/plugin_host.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "base/app_frame.h"
#include "platform/com/plugin_library.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/vcl/application.h"

HRESULT CreatePluginObject(const WideString& FileName, const GUID& CLSID, IUnknown* Host,
                           IPtr<IPluginObject>& Obj) {
  Obj = nullptr;
  IPtr<IClassFactory> factory;
  HRESULT hr = vn::plugin::GetClassObject(vn::WideToSjis(FileName), CLSID, IClassFactory::IID, factory.put());
  if (FAILED(hr)) return hr;
  if (!factory) return CO_E_ERRORINDLL;
  hr = factory->CreateInstance(nullptr, IPluginObject::IID, Obj.put());
  if (FAILED(hr)) {
    Obj = nullptr;
    return hr;
  }
  if (!Obj) return E_NOINTERFACE;
  HRESULT init = Obj->Initialize(Host);
  if (FAILED(init)) {
    Obj = nullptr;
    OleCheck(init);
  }
  return hr;
}

void CreatePluginObjectChecked(const WideString& FileName, const GUID& CLSID, IUnknown* Host,
                               IPtr<IPluginObject>& Obj) {
  OleCheck(CreatePluginObject(FileName, CLSID, Host, Obj));
}

const TServerInfo& TPluginList::Servers(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
  return FServers[Index];
}

void TPluginList::CreatePlugin(int Index, IUnknown* Host, IPtr<IPluginObject>& Plugin) const {
  const TServerInfo& s = Servers(Index);
  CreatePluginObjectChecked(s.FileName, s.CLSID, Host, Plugin);
}

void TPluginList::LoadFile(const AnsiString& FileName, IUnknown* Host) {
  IPtr<IPluginObject> obj;
  WideString wide = vn::SjisToWide(FileName);
  if (FAILED(CreatePluginObject(wide, IPluginServerList::IID, Host, obj))) return;
  if (auto list = obj.As<IPluginServerList>()) AddServers(wide, list.get());
}

void TPluginList::LoadFolder(const AnsiString& Folder, IUnknown* Host) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  std::string dir = vn::SysPath(Folder);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code ec2;
    // Only plain files: a link could lead to code outside the folder.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0 &&
        fs::is_regular_file(it->symlink_status(ec2)))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    AnsiString file = vn::Utf8ToSjis((fs::path(dir) / name).string());
    std::size_t before = FServers.size();
    try {
      LoadFile(file, Host);
    } catch (const Exception& e) {
      FServers.resize(before);  // none of a failing library's servers stay
      Exception report(file + ": " + e.Message());
      if (OnLoadError)
        OnLoadError(file, report);
      else
        Application->HandleException(report);
    }
  }
}

void TPluginList::AddServers(const WideString& FileName, IPluginServerList* ServerList) {
  int32_t count = 0;
  OleCheck(ServerList->GetCount(count));
  for (int32_t i = 0; i < count; ++i) {
    TServerInfo info{};
    OleCheck(ServerList->GetServerCategory(i, info.Category));
    if (!(info.Category == FCategory)) continue;
    OleCheck(ServerList->GetServerCLSID(i, info.CLSID));
    OleCheck(ServerList->GetServerName(i, info.Name));
    info.FileName = FileName;
    FServers.push_back(std::move(info));
  }
}

bool TQXAppFrameClient::GetInterface(const GUID& iid, void** obj) {
  return Offer<IQXClientV1>(this, iid, obj) || TInterfacedObject::GetInterface(iid, obj);
}

namespace {
HRESULT Guarded(WideString& out, const std::function<WideString()>& make) {
  out.clear();
  try {
    out = make();
    return S_OK;
  } catch (...) {
    out.clear();
    return E_UNEXPECTED;
  }
}
}  // namespace

HRESULT TQXAppFrameClient::GetAppName(WideString& Name) {
  return Guarded(Name, [] { return vn::SjisToWide(AppExpandMacros("$(AppName)")); });
}

HRESULT TQXAppFrameClient::GetRegistryKey(WideString& Key) {
  return Guarded(Key, [] { return vn::SjisToWide(AppExpandMacros("$(SysRegistryKey)")); });
}

HRESULT TQXAppFrameClient::GetActiveWindow(uintptr_t& Wnd) {
  Wnd = 0;
  try {
    Wnd = reinterpret_cast<uintptr_t>(Application->ActiveWindow());
  } catch (...) {
    Wnd = 0;
  }
  return Wnd ? S_OK : E_UNEXPECTED;
}

HRESULT TQXAppFrameClient::ExpandMacros(const WideString& Text, WideString& Result) {
  WideString text = Text;  // Result may be the same string as Text
  return Guarded(Result, [&] { return vn::SjisToWide(AppExpandMacros(vn::WideToSjis(text))); });
}
