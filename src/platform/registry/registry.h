#pragma once
// The user's registry: keys with sub-keys and string values, kept in one
// settings file under $XDG_CONFIG_HOME/valdernest/. Key paths use "\" and, like
// value names, compare without case (ASCII letters). Every TRegistry of the
// process sees the same store; a change is saved at once (new file, renamed
// over the old one). Reads never create a key and never write the file.
#include <cstdint>
#include <string>

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/sysutils.h"

VN_DECLARE_EXCEPTION(ERegistryException, Exception)

enum HKEY : uint32_t {
  HKEY_CLASSES_ROOT = 0x80000000u,
  HKEY_CURRENT_USER = 0x80000001u,
  HKEY_LOCAL_MACHINE = 0x80000002u,
};

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry : public TObject {
 public:
  TRegistry() = default;
  ~TRegistry() override = default;

  HKEY RootKey() const { return FRootKey; }
  void SetRootKey(HKEY Value);
  // The open key's path without leading "\"; empty when none is open.
  const AnsiString& CurrentPath() const { return FCurrentPath; }
  bool HasCurrentKey() const { return FOpen; }

  // key starting with "\" (or with no key open) is taken from the root,
  // otherwise below the open key. False when it is missing and !canCreate.
  bool OpenKey(const AnsiString& key, bool canCreate);
  bool OpenKeyReadOnly(const AnsiString& key);
  void CloseKey();
  bool KeyExists(const AnsiString& key) const;
  // Removes the key with its values and sub-keys; false when it was missing.
  bool DeleteKey(const AnsiString& key);

  bool ValueExists(const AnsiString& name) const;
  TRegDataType GetDataType(const AnsiString& name) const;
  // Empty when the value is missing.
  AnsiString ReadString(const AnsiString& name) const;
  void WriteString(const AnsiString& name, const AnsiString& value);
  bool DeleteValue(const AnsiString& name);
  // Value names of the open key in the order they were created.
  void GetValueNames(TStrings& names) const;
  void GetKeyNames(TStrings& names) const;

 private:
  AnsiString Resolve(const AnsiString& key) const;
  void CheckOpen() const;
  void CheckWritable() const;

  HKEY FRootKey = HKEY_CURRENT_USER;
  AnsiString FCurrentPath;
  bool FOpen = false;
  bool FReadOnly = false;
};

namespace vn::registry {
// The settings file in use (UTF-8 path).
std::string StoreFile();
// Points the store at another file and forgets what was loaded (tests, and a
// program that wants its own file). An empty name returns to the default.
void SetStoreFile(const std::string& fileName);
}  // namespace vn::registry
