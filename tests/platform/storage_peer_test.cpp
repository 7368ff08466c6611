// A real peer reads what the engine writes: python3-olefile lists every
// stream with its length and CRC-32, which must match what was written.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/storage/structured_storage.h"

namespace {

namespace fs = std::filesystem;

// The status is the one pclose gives, a wait status rather than a bare exit code, so only 0 can be
// read directly: the command ended normally with code 0. It is -1 if no pipe could be opened.
// Standard error is not captured unless the command redirects it.
std::string RunCommand(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = pclose(p);
  return out;
}

// The first interpreter that has olefile, or "".
std::string PythonWithOlefile() {
  // Each candidate has to import the module, since an interpreter can be there without olefile.
  for (const char* py : {"/usr/bin/python3", "python3"}) {
    int status = 0;
    RunCommand(std::string(py) + " -c 'import olefile' 2>/dev/null", &status);
    if (status == 0) return py;
  }
  return "";
}

TEST(StoragePeer, OlefileReadsEveryStream) {
  const std::string python = PythonWithOlefile();
  if (python.empty()) GTEST_SKIP() << "python3-olefile is not installed; the peer check did not run";

  const std::string name = (fs::temp_directory_path() / "peer.cfb").string();
  const uint32_t mode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
  std::map<std::string, std::pair<size_t, uint32_t>> expected;  // UTF-8 path -> length, crc
  // Conversion comes before the separator swap: in Shift-JIS the second byte of 表 is 0x5C, the
  // backslash, and swapping first would split that name in two.
  auto key = [](const AnsiString& path) {
    std::string k = vn::SjisToUtf8(path);
    for (auto& c : k)
      if (c == '\\') c = '/';
    return k;
  };
  auto put = [&](IStorage& root, const AnsiString& path, size_t size) {
    std::vector<uint8_t> data(size);
    // The start depends on the length, so a stream of 4096 bytes begins with 0 and one of 4097
    // with 1.
    for (size_t i = 0; i < size; ++i) data[i] = uint8_t(i * 7 + size);
    auto st = root.CreateStream(path, mode);
    if (size) st->Write(data.data(), uint32_t(size));
    expected[key(path)] = {size, uint32_t(crc32(0, data.data(), uInt(size)))};
  };
  const std::string scriptFile = (fs::temp_directory_path() / "peer.py").string();
  {
    FILE* f = fopen(scriptFile.c_str(), "w");
    ASSERT_TRUE(f);
    fputs(
        "import olefile, sys, zlib\n"
        "o = olefile.OleFileIO(sys.argv[1])\n"
        "for e in o.listdir(streams=True, storages=False):\n"
        "    d = o.openstream(e).read()\n"
        "    print('/'.join(e) + '\\t' + str(len(d)) + '\\t' + str(zlib.crc32(d) & 0xffffffff))\n",
        f);
    fclose(f);
  }
  auto check = [&](const char* what) {
    int status = 0;
    std::string out = RunCommand(python + " " + scriptFile + " " + name + " 2>&1", &status);
    ASSERT_EQ(status, 0) << what << "\n" << out;
    std::map<std::string, std::pair<size_t, uint32_t>> seen;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      // The first and the last tab frame the length: "Rec1\t97\t5" gives a = 4, b = 7 and the two
      // digits between. With no tab or a single one, a equals b and the line is refused.
      auto a = line.find('\t'), b = line.rfind('\t');
      ASSERT_NE(a, b) << line;
      seen[line.substr(0, a)] = {std::stoul(line.substr(a + 1, b - a - 1)),
                                 uint32_t(std::stoul(line.substr(b + 1)))};
    }
    // Comparing whole maps also catches a stream that is missing or one that should be gone.
    EXPECT_EQ(seen, expected) << what << "\n" << out;
  };
  {
    auto root = StgCreateDocfile(name, mode);
    root->CreateStorage("Sheets", mode);
    root->CreateStorage("Sheets\\" + "表面"_sj, mode);
    put(*root, "DataInfo", 0);
    put(*root, "Sheets\\NameList", 12);
    // The three sizes straddle 4096, the format's cutoff: shorter streams live in the mini stream,
    // the others in sectors of their own.
    put(*root, "Sheets\\" + "表面"_sj + "\\Preview", 4095);
    put(*root, "Sheets\\" + "表面"_sj + "\\Label0", 4096);
    put(*root, "Sheets\\" + "表面"_sj + "\\Label1", 4097);
    put(*root, "Big", 8 * 1024 * 1024);  // DIFAT sectors beyond the header
    for (int i = 0; i < 40; ++i) put(*root, "Rec" + std::to_string(i), size_t(i * 97));
  }
  check("new file");
  {
    // Edited in place: small and large streams change, some go away.
    auto root = StgOpenStorage(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    for (int i = 0; i < 40; i += 3) put(*root, "Rec" + std::to_string(i), size_t(i * 31 + 1));
    // Of the six records removed here, Rec15 and Rec36 were rewritten just above.
    for (int i = 1; i < 40; i += 7) {
      root->DestroyElement("Rec" + std::to_string(i));
      expected.erase("Rec" + std::to_string(i));
    }
    // From 4096 to 100 bytes, the stream crosses the cutoff downwards.
    put(*root, "Sheets\\" + "表面"_sj + "\\Label0", 100);
    root->Commit();
    // Written after the last Commit, so the next check also covers what reaches the file on
    // release.
    put(*root, "Later", 5000);
  }
  check("edited file");
  {
    // Many commits that add, rewrite and remove records: entries keep their
    // slots and the trees are changed in place.
    auto root = StgOpenStorage(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    for (int round = 0; round < 6; ++round) {
      for (int i = 0; i < 80; ++i) put(*root, "New" + std::to_string(round * 80 + i), size_t(i * 53 % 5000));
      // Later rounds meet names that are already gone, such as New10 in round 5, removed in round
      // 0. The erase count keeps DestroyElement to elements that still exist.
      for (int i = round; i < 40 + round * 80; i += 5) {
        const std::string n = "New" + std::to_string(i);
        if (expected.erase(n)) root->DestroyElement(n);
      }
      const std::string from = round ? "Later" + std::to_string(round - 1) : "Later";
      const std::string to = "Later" + std::to_string(round);
      root->RenameElement(from, to);
      // The entry is copied before the old key goes; afterwards the lookup would create an empty
      // one.
      expected[to] = expected[from];
      expected.erase(from);
      root->Commit();
    }
  }
  check("file changed in place many times");
}

}  // namespace
