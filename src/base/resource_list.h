#pragma once
// The resources of an executable: every entry of its resource table
// (resource_table.h) read into memory, and written back behind the same
// executable bytes into another file.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/resource_table.h"
#include "platform/rtl/object.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"

VN_DECLARE_EXCEPTION(EResourceList, Exception)

constexpr uint32_t RT_RCDATA = 10;

// Texts of types and names: a string stays itself, a number becomes "#"
// and its decimal digits; a standard type number takes its "RT_..." name.
AnsiString ResourceTypeText(const vn::base::resources::Key& Type);
AnsiString ResourceNameText(const vn::base::resources::Key& Name);
vn::base::resources::Key ResourceTypeKey(const AnsiString& Text);
vn::base::resources::Key ResourceNameKey(const AnsiString& Text);

class TResourceList : public TObject {
 public:
  // Makes the working file, a new temporary file "RLT...".
  TResourceList();
  ~TResourceList() override;
  TResourceList(const TResourceList&) = delete;
  TResourceList& operator=(const TResourceList&) = delete;

  // Copies FileName over the working file and reads its resources;
  // EResourceList "cannot loadLibrary(%s)" when it cannot be read or its
  // table is damaged. A file without a table has no resources.
  void LoadFromFile(const AnsiString& FileName);
  // Writes the working file's executable bytes and every resource into
  // FileName (a new file renamed over it); EResourceList "cannot start
  // resource update session(%s)" when that fails, and FileName stays as it
  // was.
  void SaveToFile(const AnsiString& FileName);

  // The type texts, in the order read; Add changes them.
  const TStrings& Types() const { return FTypes; }
  const TStrings& GetNames(int TypeIndex);
  TMemoryStream& GetData(int TypeIndex, int NameIndex);
  // The resource under these texts; a new one is empty.
  TMemoryStream& Add(const AnsiString& Type, const AnsiString& Name);
  void Clear();
  const AnsiString& WorkFileName() const { return FWorkFile; }

 private:
  struct TNameList;
  TNameList& Names(int TypeIndex);
  AnsiString FWorkFile;
  uint64_t FImageSize = 0;
  TStringList FTypes;
  std::vector<std::unique_ptr<TNameList>> FNameLists;
};
