#pragma once
// File types as the desktop knows them: the type name of a file (by its
// name, the file need not exist) and its icon as an index into one shared
// image list.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/rtl/ansi_string.h"

namespace vn::shell {

constexpr uint32_t SHGFI_SMALLICON = 0x1;
constexpr uint32_t SHGFI_TYPENAME = 0x400;
constexpr uint32_t SHGFI_SYSICONINDEX = 0x4000;

// A file's information: icon index and type name (Shift-JIS, cut at a
// character boundary to fit).
struct SHFILEINFOA {
  uint32_t hIcon = 0;  // icons are handed out through the image list only
  int32_t iIcon = 0;
  uint32_t dwAttributes = 0;
  char szDisplayName[260] = {};
  char szTypeName[80] = {};
};
static_assert(sizeof(SHFILEINFOA) == 352);

// The icons handed out so far, one per file type, by index.
class SystemImageList {
 public:
  int Count() const;
  // The icon drawn at size x size pixels (32 bits with alpha); empty for a
  // bad index or without a Qt application.
  vn::Dib Icon(int index, int size) const;
  // The index of the icon of a MIME type, added when new.
  int IndexOf(const std::string& mimeType);

 private:
  mutable std::mutex FLock;
  std::vector<std::string> FTypes;
};

SystemImageList& SystemSmallImages();

// Fills what flags ask for (SHGFI_TYPENAME, SHGFI_SYSICONINDEX) from the
// file's name; answers 0 when size is not that of the record, else non-zero.
uintptr_t SHGetFileInfo(const AnsiString& path, uint32_t attributes, SHFILEINFOA& info, uint32_t size,
                        uint32_t flags);

// The list-view image-list kind of small icons.
constexpr int LVSIL_SMALL = 1;
// What a list view offers to take an image list.
using TImageListReceiver = std::function<void(int kind, SystemImageList& list)>;

}  // namespace vn::shell
