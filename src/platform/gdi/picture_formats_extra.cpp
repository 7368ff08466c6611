#include "platform/gdi/picture_formats_extra.h"

#include <algorithm>
#include <mutex>

namespace {

struct Registry {
  std::mutex Lock;
  std::vector<TPictureFileFormat> Files;
  std::vector<std::pair<uint16_t, const TClassInfo*>> Clipboard;
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

AnsiString Key(AnsiString ext) {
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return ext;
}

}  // namespace

void RegisterFileFormat(const AnsiString& Extension, const AnsiString& Description,
                        const TClassInfo& GraphicClass) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.Lock);
  const AnsiString key = Key(Extension);
  auto it = std::find_if(r.Files.begin(), r.Files.end(),
                         [&](const TPictureFileFormat& f) { return Key(f.Extension) == key; });
  if (it != r.Files.end())
    *it = {Key(Extension), Description, &GraphicClass};
  else
    r.Files.push_back({key, Description, &GraphicClass});
}

void RegisterClipboardFormat(uint16_t Format, const TClassInfo& GraphicClass) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.Lock);
  auto it = std::find_if(r.Clipboard.begin(), r.Clipboard.end(), [&](const auto& f) { return f.first == Format; });
  if (it != r.Clipboard.end())
    it->second = &GraphicClass;
  else
    r.Clipboard.emplace_back(Format, &GraphicClass);
}

const TClassInfo* FindFileFormat(const AnsiString& Extension) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.Lock);
  const AnsiString key = Key(Extension);
  for (const TPictureFileFormat& f : r.Files)
    if (f.Extension == key) return f.GraphicClass;
  return nullptr;
}

const TClassInfo* FindClipboardFormat(uint16_t Format) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.Lock);
  for (const auto& f : r.Clipboard)
    if (f.first == Format) return f.second;
  return nullptr;
}

std::vector<TPictureFileFormat> FileFormats() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.Lock);
  return r.Files;
}

std::unique_ptr<TGraphic> CreateGraphicForExtension(const AnsiString& Extension) {
  const TClassInfo* cls = FindFileFormat(Extension);
  if (!cls || !cls->CanCreate()) return nullptr;
  std::unique_ptr<TPersistent> made(cls->Create());
  if (auto* g = dynamic_cast<TGraphic*>(made.get())) {
    made.release();
    return std::unique_ptr<TGraphic>(g);
  }
  return nullptr;
}
