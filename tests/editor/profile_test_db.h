#pragma once
// A profile database of the test's own in a fresh file under the test's
// temporary folder.
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "layout/profiles/profile_db.h"
#include "layout/profiles/profile_fields.h"

namespace vn::test {

inline std::filesystem::path TestFolder(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("vn-profiles-" + std::to_string(::getpid())) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// An empty record: every field empty, a new GUID.
inline void EmptyRecord(TProfileInfo2& r) {
  r.GetValues().Clear();
  for (int i = 0; i < kProfileFieldCount; ++i) r.GetValues().Add(AnsiString());
}

struct TestProfileDB {
  explicit TestProfileDB(const std::string& name) {
    Folder = TestFolder(name);
    Reopen();
  }
  // Closes the file and opens it again: what was committed is what it shows.
  TProfileDB2& Reopen() {
    Owned.reset();
    Owned = std::make_unique<TProfileDB2>();
    Owned->SetFileName((Folder / "profiles.vkp").string());
    Owned->Open();
    return *Owned;
  }
  TProfileDB2& db() { return *Owned; }
  // Appends a record with the given values (field, value).
  void Add(std::initializer_list<std::pair<int, AnsiString>> values) {
    TProfileInfo2 r;
    EmptyRecord(r);
    for (const auto& [f, v] : values) r.SetValue(f, v);
    Owned->Write(Owned->GetCount(), r);
  }
  AnsiString Value(int index, int field) {
    TProfileInfo2 r;
    Owned->ReadText(index, r);
    return r.GetValue(field);
  }
  std::filesystem::path Folder;
  std::unique_ptr<TProfileDB2> Owned;
};

}  // namespace vn::test
