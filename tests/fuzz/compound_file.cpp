// The compound-file engine: documents, paper databases, profile databases,
// caches. Each input is walked read-only, then changed and committed in
// place on a copy (profile databases and caches are edited in place), and
// walked again.
#include <cstring>
#include <filesystem>

#include "fuzz/replay.h"
#include "platform/storage/structured_storage.h"

namespace {

// STGM_CREATE lets a create call replace an element of the same name, so Put also works where an
// input already holds an "Added" or "Tiny".
constexpr uint32_t kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// Fills Size bytes from a linear congruential sequence. The same Seed and Size give the same
// bytes, so seed files repeat from run to run; the unsigned arithmetic wraps by definition.
std::string Pattern(uint32_t Seed, size_t Size) {
  std::string v(Size, '\0');
  uint32_t x = Seed * 2654435761u + 1;
  for (char& b : v) {
    x = x * 1103515245u + 12345u;
    // Bits 16 to 23 are taken because the lowest bits of such a sequence repeat after a few steps.
    b = char(x >> 16);
  }
  return v;
}

// An empty Data still creates the stream and leaves it at length zero, as the "Empty" seed needs.
void Put(IStorage& S, const AnsiString& Path, const std::string& Data) {
  IStreamPtr s = S.CreateStream(Path, kCreate);
  if (!Data.empty()) s->Write(Data.data(), uint32_t(Data.size()));
}

// A file of 4096-byte sectors (the engine reads them and writes them back):
// header, FAT, directory, one stream of 5000 bytes in two sectors.
std::string VersionFour() {
  const size_t ss = 4096;
  // The header fills the first 4096 bytes, so sector n starts at (n + 1) * 4096: FAT 0 at 4096,
  // directory 1 at 8192, data 2 and 3 at 12288 and 16384.
  std::string f(ss * 5, '\0');
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  std::memcpy(&f[0], "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  put16(0x18, 0x3E), put16(0x1A, 4), put16(0x1C, 0xFFFE), put16(0x1E, 12), put16(0x20, 6);
  // The cutoff of 4096 keeps the 5000-byte stream in ordinary sectors, so the mini FAT chain can
  // be marked as absent.
  put32(0x28, 1), put32(0x2C, 1), put32(0x30, 1), put32(0x38, 4096), put32(0x3C, 0xFFFFFFFE),
      put32(0x44, 0xFFFFFFFE);
  for (size_t i = 0; i < 109; ++i) put32(0x4C + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
  for (size_t i = 0; i < 1024; ++i) put32(ss + 4 * i, 0xFFFFFFFF);
  // Entry n tells what follows sector n: 0 is the FAT itself, 1 ends the directory chain, 2 leads
  // to 3, and 3 ends the stream.
  put32(ss, 0xFFFFFFFD), put32(ss + 4, 0xFFFFFFFE), put32(ss + 8, 3), put32(ss + 12, 0xFFFFFFFE);
  auto entry = [&](size_t id, const char* name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    const size_t e = 2 * ss + 128 * id, n = std::strlen(name);
    for (size_t k = 0; k < n; ++k) f[e + 2 * k] = name[k];
    // The length counts bytes of UTF-16 with the terminator: "Data" gives 2 * 4 + 2 = 10, an
    // unused entry 0.
    put16(e + 0x40, uint16_t(n ? 2 * n + 2 : 0));
    f[e + 0x42] = char(type);
    f[e + 0x43] = 1;
    put32(e + 0x44, 0xFFFFFFFF), put32(e + 0x48, 0xFFFFFFFF), put32(e + 0x4C, child);
    put32(e + 0x74, start), put32(e + 0x78, size);
  };
  entry(0, "Root Entry", 5, 1, 0xFFFFFFFE, 0);
  entry(1, "Data", 2, 0xFFFFFFFF, 2, 5000);
  // A directory sector holds 4096 / 128 = 32 entries, so the unused ones are written too, with no
  // sibling or child links.
  for (size_t id = 2; id < 32; ++id) entry(id, "", 0, 0xFFFFFFFF, 0, 0);
  f.replace(3 * ss, 5000, Pattern(8, 5000));
  return f;
}

void WriteSeeds(const std::string& Dir) {
  { IStoragePtr root = StgCreateDocfile(Dir + "empty.cfb", kCreate); }
  {
    IStoragePtr root = StgCreateDocfile(Dir + "mixed.cfb", kCreate);
    // Sizes fall on both sides of the format's 4096-byte cutoff: 9000 and 5000 take ordinary
    // sectors, 100 and 700 the mini stream.
    Put(*root, "Big", Pattern(1, 9000));
    Put(*root, "Small", Pattern(2, 100));
    Put(*root, "Empty", "");
    IStoragePtr sub = root->CreateStorage("Sub", kCreate);
    Put(*sub, "Inner", Pattern(3, 700));
    IStoragePtr deep = sub->CreateStorage("Deeper", kCreate);
    Put(*deep, "Leaf", Pattern(4, 5000));
  }
  {
    // Enough elements for a directory of several sectors and a tree of depth.
    IStoragePtr root = StgCreateDocfile(Dir + "many.cfb", kCreate);
    // 7919 and 1000 share no factor, so the 60 names differ, and they come unsorted: S0, S919,
    // S838. Sizes run from 0 to 59 * 37 = 2183.
    for (int i = 0; i < 60; ++i)
      Put(*root, "S" + std::to_string(i * 7919 % 1000), Pattern(uint32_t(i), size_t(i * 37)));
  }
  vn::fuzz::WriteFileBytes(Dir + "sectors4096.cfb", VersionFour());
}

void Walk(IStorage& S, int Depth) {
  // Bounds the recursion whatever the storage tree of the input looks like; the root counts as
  // depth 0.
  if (Depth > 64) return;
  std::string buffer(65536, '\0');
  for (const STATSTG& e : S.EnumElements()) {
    if (e.type == STGTY_STREAM) {
      IStreamPtr s = S.OpenStream(e.pwcsName, STGM_READ | STGM_SHARE_EXCLUSIVE);
      while (s->Read(buffer.data(), uint32_t(buffer.size())) > 0) {
      }
      s->Seek(0, 2);
      (void)s->Stat();
    } else if (e.type == STGTY_STORAGE) {
      IStoragePtr sub = S.OpenStorage(e.pwcsName, STGM_READ | STGM_SHARE_EXCLUSIVE);
      Walk(*sub, Depth + 1);
    }
  }
}

void Read(const std::string& Path) {
  {
    IStoragePtr root = StgOpenStorage(Path, STGM_READ | STGM_SHARE_DENY_WRITE);
    Walk(*root, 0);
  }
  // In the run's private temporary folder, so that nothing stays among the inputs.
  const std::string copy =
      (std::filesystem::temp_directory_path() / (std::filesystem::path(Path).filename().string() + ".edit"))
          .string();
  std::filesystem::copy_file(Path, copy, std::filesystem::copy_options::overwrite_existing);
  // Declared before the storages opened on the copy, so it is destroyed after them and the file is
  // closed when it is removed, also when an exception leaves Read.
  struct TRemove {
    std::string Name;
    ~TRemove() { std::filesystem::remove(Name); }
  } remove{copy};
  {
    IStoragePtr root = StgOpenStorage(copy, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    // The list is taken before the change. An input without elements skips the deletion and only
    // gets the two new streams, one above the cutoff and one below.
    const std::vector<STATSTG> elements = root->EnumElements();
    if (!elements.empty()) root->DestroyElement(elements.front().pwcsName);
    Put(*root, "Added", Pattern(5, 6000));
    Put(*root, "Tiny", Pattern(6, 30));
    root->Commit();
  }
  // The editing storage was closed by its scope, so this walk reads what was committed to the
  // file.
  IStoragePtr root = StgOpenStorage(copy, STGM_READ | STGM_SHARE_DENY_WRITE);
  Walk(*root, 0);
}

}  // namespace

int main(int argc, char** argv) {
  return vn::fuzz::Main(argc, argv, {"compound_file", WriteSeeds, Read, nullptr, false});
}
