#pragma once
// A whole file as bytes, and bytes as a new file.
#include "platform/rtl/streams.h"

namespace vn::test {

inline AnsiString ReadFileBytes(const AnsiString& path) {
  TMemoryStream s;
  s.LoadFromFile(path);
  return AnsiString(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

inline void WriteFileBytes(const AnsiString& path, const AnsiString& bytes) {
  TFileStream f(path, fmCreate);
  f.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

}  // namespace vn::test
