#include "base/resource_list.h"

#include <utility>

#include "base/path_utils.h"
#include "platform/rtl/durable_save.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/str_utils.h"

namespace {

using vn::base::resources::Key;

constexpr std::pair<uint32_t, const char*> kStandardTypes[] = {
    {1, "RT_CURSOR"},      {2, "RT_BITMAP"},   {3, "RT_ICON"},          {4, "RT_MENU"},
    {5, "RT_DIALOG"},      {6, "RT_STRING"},   {7, "RT_FONTDIR"},       {8, "RT_FONT"},
    {9, "RT_ACCELERATOR"}, {10, "RT_RCDATA"},  {11, "RT_MESSAGETABLE"}, {12, "RT_GROUP_CURSOR"},
    {14, "RT_GROUP_ICON"}, {16, "RT_VERSION"},
};

AnsiString NumberText(uint32_t n) { return "#" + std::to_string(n); }

// "#" and decimal digits that fit 32 bits give a number.
bool ParseNumber(const AnsiString& text, uint32_t& n) {
  if (text.size() < 2 || text.size() > 11 || text[0] != '#') return false;
  uint64_t v = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  if (v > UINT32_MAX) return false;
  n = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

struct TResourceList::TNameList {
  TStringList Names;
  std::vector<std::unique_ptr<TMemoryStream>> Data;
};

AnsiString ResourceTypeText(const Key& Type) {
  if (!Type.IsNumber) return Type.Text;
  for (const auto& [n, name] : kStandardTypes)
    if (n == Type.Number) return name;
  return NumberText(Type.Number);
}

AnsiString ResourceNameText(const Key& Name) { return Name.IsNumber ? NumberText(Name.Number) : Name.Text; }

Key ResourceTypeKey(const AnsiString& Text) {
  for (const auto& [n, name] : kStandardTypes)
    if (Text == name) return Key::Of(n);
  return ResourceNameKey(Text);
}

Key ResourceNameKey(const AnsiString& Text) {
  uint32_t n = 0;
  return ParseNumber(Text, n) ? Key::Of(n) : Key::Of(Text);
}

TResourceList::TResourceList() : FWorkFile(CreateTempFileName("RLT")) {}

TResourceList::~TResourceList() { DeleteFile(FWorkFile); }

void TResourceList::LoadFromFile(const AnsiString& FileName) {
  const AnsiString failure = Format("cannot loadLibrary(%s)", FileName);
  TMemoryStream file;
  vn::base::resources::Table table;
  try {
    if (const int err = vn::CopyFileReplacing(vn::SysPath(FileName), vn::SysPath(FWorkFile)); err != 0)
      throw EResourceList(failure);
    file.LoadFromFile(FWorkFile);
    vn::base::resources::ReadTable(static_cast<const uint8_t*>(file.Memory()), static_cast<uint64_t>(file.Size()),
                                   table);
  } catch (const std::exception&) {
    throw EResourceList(failure);
  }
  Clear();
  const auto* base = static_cast<const uint8_t*>(file.Memory());
  for (const auto& e : table.Entries) {
    TMemoryStream& data = Add(ResourceTypeText(e.Type), ResourceNameText(e.Name));
    data.WriteBuffer(base + e.Offset, static_cast<int32_t>(e.Size));
    data.SetPosition(0);
  }
  FImageSize = table.ImageSize;
}

void TResourceList::SaveToFile(const AnsiString& FileName) {
  std::vector<vn::base::resources::EntryData> entries;
  for (int t = 0; t < FTypes.Count(); ++t) {
    TNameList& list = Names(t);
    for (int n = 0; n < list.Names.Count(); ++n) {
      TMemoryStream& data = *list.Data[static_cast<std::size_t>(n)];
      entries.push_back({ResourceTypeKey(FTypes[t]), ResourceNameKey(list.Names[n]),
                         static_cast<const uint8_t*>(data.Memory()), static_cast<uint32_t>(data.Size())});
    }
  }
  try {
    const std::vector<uint8_t> table = vn::base::resources::EncodeTable(FImageSize, entries);
    vn::WriteFileReplacing(FileName, [&](TStream& out) {
      if (FImageSize > 0) {
        TFileStream image(FWorkFile, fmOpenRead | fmShareDenyWrite);
        out.CopyFrom(image, static_cast<int64_t>(FImageSize));
      }
      out.WriteBuffer(table.data(), static_cast<int32_t>(table.size()));
    });
  } catch (const std::exception&) {
    // Nothing reached FileName: the new file replaces it only when complete.
    throw EResourceList(Format("cannot start resource update session(%s)", FileName));
  }
}

TResourceList::TNameList& TResourceList::Names(int TypeIndex) {
  if (TypeIndex < 0 || TypeIndex >= FTypes.Count())
    throw EListError(Format("List index out of bounds (%d)", TypeIndex));
  return *FNameLists[static_cast<std::size_t>(TypeIndex)];
}

const TStrings& TResourceList::GetNames(int TypeIndex) { return Names(TypeIndex).Names; }

TMemoryStream& TResourceList::GetData(int TypeIndex, int NameIndex) {
  TNameList& list = Names(TypeIndex);
  if (NameIndex < 0 || NameIndex >= list.Names.Count())
    throw EListError(Format("List index out of bounds (%d)", NameIndex));
  return *list.Data[static_cast<std::size_t>(NameIndex)];
}

TMemoryStream& TResourceList::Add(const AnsiString& Type, const AnsiString& Name) {
  int t = FTypes.IndexOf(Type);
  if (t < 0) {
    t = FTypes.Add(Type);
    FNameLists.push_back(std::make_unique<TNameList>());
  }
  TNameList& list = Names(t);
  int n = list.Names.IndexOf(Name);
  if (n < 0) {
    n = list.Names.Add(Name);
    list.Data.push_back(std::make_unique<TMemoryStream>());
  }
  return *list.Data[static_cast<std::size_t>(n)];
}

void TResourceList::Clear() {
  FTypes.Clear();
  FNameLists.clear();
}
