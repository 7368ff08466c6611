/*
 * Builds and inspects compound files for storage tests, at two levels. Put and Get move whole
 * streams through the storage interface, while ReadFile, WriteFile, Get32 and Set32 work on the
 * raw bytes of the file, so a test can alter a field and open the result again. ContentOf opens a
 * file for reading and lets Collect walk it recursively into one map, which makes two states
 * comparable with a single equality.
 */
#pragma once
// Helpers of the compound-file tests: stream contents, whole files as bytes,
// and the whole content of a file as a map to compare states with.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/storage/structured_storage.h"

namespace vn::test {

constexpr uint32_t kStgRW = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr uint32_t kStgR = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr uint32_t kStgCreate = STGM_CREATE | kStgRW;

inline std::string TempName(const std::string& base) {
  return (std::filesystem::temp_directory_path() / base).string();
}

// The same seed gives the same bytes, and a shorter pattern is a prefix of a longer one. The byte
// comes from bits 16 to 23 because the low bits of such a generator repeat after a few steps.
inline std::vector<uint8_t> Pattern(uint32_t seed, size_t size) {
  std::vector<uint8_t> v(size);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = uint8_t(x >> 16);
  }
  return v;
}

inline void Put(IStorage& s, const AnsiString& path, const std::vector<uint8_t>& data) {
  auto st = s.CreateStream(path, kStgCreate);
  if (!data.empty()) {
    ASSERT_EQ(st->Write(data.data(), uint32_t(data.size())), data.size());
  }
}

// A short read is reported but does not stop the test; the rest of the result stays zero.
inline std::vector<uint8_t> Get(IStorage& s, const AnsiString& path) {
  auto st = s.OpenStream(path, kStgR);
  std::vector<uint8_t> v(st->Stat().cbSize);
  if (!v.empty()) {
    EXPECT_EQ(st->Read(v.data(), uint32_t(v.size())), v.size());
  }
  return v;
}

inline std::vector<uint8_t> ReadFile(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

inline void WriteFile(const std::string& name, const std::vector<uint8_t>& data) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Copying avoids an unaligned access. The value is in the host's byte order, and at + 4 must not
// exceed the size.
inline uint32_t Get32(const std::vector<uint8_t>& v, size_t at) {
  uint32_t x;
  std::memcpy(&x, v.data() + at, 4);
  return x;
}
inline void Set32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }

// Every element below s by path; a storage maps to the marker "<storage>".
using Content = std::map<AnsiString, std::vector<uint8_t>>;
inline void Collect(IStorage& s, const AnsiString& prefix, Content& out) {
  for (const STATSTG& e : s.EnumElements()) {
    const AnsiString path = prefix.empty() ? e.pwcsName : prefix + "\\" + e.pwcsName;
    if (e.type == STGTY_STREAM) {
      out[path] = Get(s, e.pwcsName);
    } else {
      static const std::vector<uint8_t> marker = {'<', 's', 't', 'o', 'r', 'a', 'g', 'e', '>'};
      out[path] = marker;
      Collect(*s.OpenStorage(e.pwcsName, kStgR), path, out);
    }
  }
}
inline Content ContentOf(const std::string& fileName) {
  Content c;
  Collect(*StgOpenStorage(fileName, kStgR), "", c);
  return c;
}

}  // namespace vn::test
