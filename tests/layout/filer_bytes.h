/*
 * Builds property bytes in the binary component-stream form and turns whole components into byte
 * strings and back. The value helpers put a type byte before the data and Prop puts a name before
 * such a value, so a test can splice a property into the result of StreamOf and load it with
 * ReadInto.
 */
#pragma once
// Hand-made bytes of component-stream properties, to check what an object
// writes, and the stream of a component.
#include <cstdint>
#include <string>

#include "platform/classes/filer.h"
#include "platform/rtl/streams.h"

namespace filer_bytes {

// One byte holds the length, so a name or string can have at most 255 bytes.
inline std::string Name(const std::string& s) { return std::string(1, char(s.size())) + s; }
// Picks the narrowest of three widths, low byte first: 300 becomes 03 2C 01.
inline std::string Int(int32_t v) {
  std::string r;
  auto le = [&](int n) {
    for (int i = 0; i < n; ++i) r += char(uint32_t(v) >> (8 * i));
  };
  if (v >= -128 && v <= 127) {
    r = "\x02";
    le(1);
  } else if (v >= -32768 && v <= 32767) {
    r = "\x03";
    le(2);
  } else {
    r = "\x04";
    le(4);
  }
  return r;
}
inline std::string Str(const std::string& s) { return "\x06" + Name(s); }
inline std::string Ident(const std::string& s) { return "\x07" + Name(s); }
inline std::string Bool(bool b) { return b ? "\x09" : "\x08"; }
inline std::string Binary(const std::string& bytes) {
  std::string r = "\x0A";
  for (int i = 0; i < 4; ++i) r += char(uint32_t(bytes.size()) >> (8 * i));
  return r + bytes;
}
inline std::string Prop(const std::string& name, const std::string& value) { return Name(name) + value; }

inline std::string StreamOf(TComponent& component) {
  TMemoryStream s;
  WriteComponentToStream(s, &component);
  return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size()));
}

inline void ReadInto(const std::string& bytes, TComponent& component) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  // Writing leaves the position at the end, so reading needs the rewind.
  s.SetPosition(0);
  ReadComponentFromStream(s, &component);
}

}  // namespace filer_bytes
