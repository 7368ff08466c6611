#include "platform/storage/io_hook.h"

#include <cstring>

#include "platform/rtl/streams.h"

namespace vn::storage {
namespace {
IoHook* gHook = nullptr;
}

IoHook::IoHook(const AnsiString& fileName) : FFile(fileName.empty() ? std::string() : SysPath(fileName)) {
  gHook = this;
}

IoHook::~IoHook() {
  if (gHook == this) gHook = nullptr;
}

IoHook* IoHook::Current() { return gHook; }

void IoHook::Clear() {
  FEvents.clear();
  FWrites = 0;
  FCut = false;
}

bool IoHook::OnWrite(const std::string& sysPath, uint64_t offset, const void* data, size_t size) {
  if (FWrites++ == FCutAt) {
    FCut = true;
    return false;
  }
  IoEvent e;
  e.kind = IoEvent::Kind::Write;
  e.file = sysPath;
  e.offset = offset;
  e.bytes.resize(size);
  if (size) std::memcpy(e.bytes.data(), data, size);
  FEvents.push_back(std::move(e));
  return true;
}

void IoHook::OnFlush(const std::string& sysPath) {
  IoEvent e;
  e.kind = IoEvent::Kind::Flush;
  e.file = sysPath;
  FEvents.push_back(std::move(e));
}

void IoHook::OnResize(const std::string& sysPath, uint64_t size) {
  IoEvent e;
  e.kind = IoEvent::Kind::Resize;
  e.file = sysPath;
  e.offset = size;
  FEvents.push_back(std::move(e));
}

}  // namespace vn::storage
