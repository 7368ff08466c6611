// The extractor stub beside the program, run on packages built from it.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <tuple>

#include "base/packed_archive.h"
#include "base/path_utils.h"
#include "base/resource_list.h"
#include "base/self_extractor_builder.h"
#include "platform/rtl/file_utils.h"
#include "support/file_bytes.h"

extern char** environ;

namespace {

using vn::test::ReadFileBytes;
using vn::test::WriteFileBytes;

using namespace std::chrono_literals;

uint64_t Fnv1a(const AnsiString& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

bool IsEmptyFolder(const AnsiString& dir) {
  TSearchRec rec;
  bool empty = true;
  for (int rc = FindFirst(dir + "/*", faAnyFile, rec); rc == 0; rc = FindNext(rec))
    if (rec.Name != "." && rec.Name != "..") empty = false;
  FindClose(rec);
  return empty;
}

// What the probe wrote about itself.
struct Record {
  long Pid = 0;
  std::vector<std::string> Args;
  std::string Cwd;
  unsigned CwdMode = 0;
  struct File {
    unsigned Mode;
    long long Size;
    uint64_t Hash;
  };
  std::map<std::string, File> Files;
};

bool ReadRecord(const std::string& path, Record& r) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    if (kind == "pid") s >> r.Pid;
    if (kind == "arg") r.Args.push_back(line.substr(4));
    if (kind == "cwd") {
      const std::size_t last = line.rfind(' ');
      r.Cwd = line.substr(4, last - 4);
      r.CwdMode = static_cast<unsigned>(std::stoul(line.substr(last + 1), nullptr, 8));
    }
    if (kind == "file") {
      std::string mode, hash, name;
      Record::File f{};
      s >> mode >> f.Size >> hash;
      std::getline(s >> std::ws, name);
      f.Mode = static_cast<unsigned>(std::stoul(mode, nullptr, 8));
      f.Hash = std::stoull(hash, nullptr, 16);
      r.Files[name] = f;
    }
  }
  return true;
}

struct Outcome {
  int Status = 0;  // as waitpid gives it
  std::string Errors;
};

class PackageRun : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = CreateTempDir("pkg") + "/";
    FTmp = FDir + "tmp";
    ForceDirectories(FTmp);
    ForceDirectories(FDir + "src");
    WriteFileBytes(FDir + "src/VN6Pr", ReadFileBytes(VN_PACKAGE_PROBE));
    WriteFileBytes(FDir + "src/VN6Pr.kd6", "the reduced document");
    WriteFileBytes(FDir + "src/VN6Pr.ppr", AnsiString(70000, 'p'));
  }
  void TearDown() override { DeleteTree(FDir, true); }

  std::vector<AnsiString> Sources() const {
    return {FDir + "src/VN6Pr.kd6", FDir + "src/VN6Pr", FDir + "src/VN6Pr.ppr"};
  }
  AnsiString BuildPackage(const AnsiString& mainInfo = "VN6Pr") {
    TSelfExtructor builder;
    builder.SetStubFile(VN_EXTRACTOR_STUB);
    builder.SetMainInfo(mainInfo);
    for (const auto& f : Sources()) builder.Files().Add(f);
    builder.Build(FDir + "package.run");
    return FDir + "package.run";
  }
  // The packed archive of the sources, to be altered and put into a stub.
  AnsiString PackedArchive() const {
    TZLibFiles files;
    files.NewArchive();
    for (const auto& f : Sources()) files.AddFile(f);
    TMemoryStream packed;
    files.SaveToStream(packed);
    return AnsiString(static_cast<const char*>(packed.Memory()), static_cast<std::size_t>(packed.Size()));
  }
  AnsiString StubWith(const AnsiString& archive, const AnsiString& mainInfoBytes) {
    TResourceList stub;
    stub.LoadFromFile(VN_EXTRACTOR_STUB);
    for (const auto& [name, bytes] : {std::pair{SMainLZData, archive}, std::pair{SMainInfo, mainInfoBytes}}) {
      TMemoryStream& data = stub.Add("RT_RCDATA", name);
      data.Clear();
      data.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    const AnsiString path = FDir + "crafted.run";
    stub.SaveToFile(path);
    ::chmod(path.c_str(), 0755);
    return path;
  }

  // Runs program with its temporary folder and the probe's instructions;
  // during is called with its process id while it runs.
  Outcome Run(const AnsiString& program, const std::string& action,
              const std::function<void(pid_t)>& during = {}) {
    std::vector<std::string> env{"TMPDIR=" + FTmp, "VN_PROBE_RECORD=" + RecordPath(), "VN_PROBE_ACTION=" + action};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "TMPDIR=", 7) != 0 && std::strncmp(*e, "VN_PROBE_", 9) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string errors = FDir + "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Signals as a terminal would deliver them, whatever this runner ignores.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, path.c_str(), &actions, &attr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (during) during(pid);
    Outcome out;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (waitpid(pid, &out.Status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &out.Status, 0);
        ADD_FAILURE() << "the package did not end";
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
    out.Errors = ReadFileBytes(errors);
    return out;
  }
  std::string RecordPath() const { return FDir + "record"; }
  Record WaitForRecord() const {
    Record r;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!ReadRecord(RecordPath(), r) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    return r;
  }

  AnsiString FDir, FTmp;
};

TEST_F(PackageRun, UnpacksAndStartsTheProgramOnTheDocument) {
  const Outcome out = Run(BuildPackage(), "exit:7");
  ASSERT_TRUE(WIFEXITED(out.Status)) << out.Errors;
  EXPECT_EQ(WEXITSTATUS(out.Status), 7) << out.Errors;
  Record r;
  ASSERT_TRUE(ReadRecord(RecordPath(), r));
  EXPECT_EQ(ExtractFileDir(r.Cwd), FTmp);
  EXPECT_EQ(ExtractFileName(r.Cwd).substr(0, 6), "VN6Ex-");
  EXPECT_EQ(r.CwdMode, 0700u);
  EXPECT_EQ(r.Args, (std::vector<std::string>{r.Cwd + "/VN6Pr", r.Cwd + "/VN6Pr.kd6"}));
  ASSERT_EQ(r.Files.size(), 3u);
  for (const auto& source : Sources()) {
    const std::string name = ExtractFileName(source);
    SCOPED_TRACE(name);
    const AnsiString bytes = ReadFileBytes(source);
    const auto& f = r.Files[name];
    EXPECT_EQ(f.Mode, name == "VN6Pr" ? 0700u : 0600u);
    EXPECT_EQ(f.Size, static_cast<long long>(bytes.size()));
    EXPECT_EQ(f.Hash, Fnv1a(bytes));
  }
  EXPECT_FALSE(DirectoryExists(r.Cwd));
  EXPECT_TRUE(IsEmptyFolder(FTmp));
}

TEST_F(PackageRun, FolderIsRemovedHoweverTheRunEnds) {
  struct Case {
    const char* what;
    const char* action;
    std::function<void(pid_t stub, const Record&)> act;
    int exitCode;  // of the stub, or -1
    int killedBy;  // the signal that ended the stub, or 0
  };
  const Case cases[] = {
      {"the program crashes", "crash", {}, 128 + SIGABRT, 0},
      {"the program is killed", "wait", [](pid_t, const Record& r) { kill(static_cast<pid_t>(r.Pid), SIGKILL); },
       128 + SIGKILL, 0},
      {"the package is terminated", "wait", [](pid_t stub, const Record&) { kill(stub, SIGTERM); }, -1, SIGTERM},
      {"the package is interrupted", "wait", [](pid_t stub, const Record&) { kill(stub, SIGINT); }, -1, SIGINT},
      {"the package hangs up", "wait", [](pid_t stub, const Record&) { kill(stub, SIGHUP); }, -1, SIGHUP},
  };
  const AnsiString package = BuildPackage();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFile(RecordPath());
    Record r;
    const Outcome out = Run(package, c.action, [&](pid_t stub) {
      r = WaitForRecord();
      // Without a record there is no process to signal (0 would be our group).
      if (c.act && r.Pid > 0) c.act(stub, r);
    });
    if (c.killedBy) {
      ASSERT_TRUE(WIFSIGNALED(out.Status)) << out.Errors;
      EXPECT_EQ(WTERMSIG(out.Status), c.killedBy);
    } else {
      ASSERT_TRUE(WIFEXITED(out.Status)) << out.Errors;
      EXPECT_EQ(WEXITSTATUS(out.Status), c.exitCode);
    }
    ASSERT_FALSE(r.Cwd.empty());
    EXPECT_FALSE(DirectoryExists(r.Cwd));
    EXPECT_TRUE(IsEmptyFolder(FTmp));
    // The program went with the package.
    EXPECT_NE(kill(static_cast<pid_t>(r.Pid), 0), 0);
  }
}

TEST_F(PackageRun, RefusesPackagesThatDoNotHoldUp) {
  const AnsiString archive = PackedArchive();
  std::vector<std::size_t> records;  // offsets of the records in the archive
  const auto entries = vn::base::archive::ReadEntries(archive.size(), [&](uint64_t at, void* b, std::size_t n) {
    std::memcpy(b, archive.data() + at, n);
  });
  for (const auto& e : entries) records.push_back(e.DataPosition - vn::base::archive::kRecordSize);
  ASSERT_EQ(records.size(), 3u);
  // Halfway into the probe's deflate data.
  const std::size_t inProbe = entries[1].DataPosition + entries[1].Record.StoredSize / 2;
  TSelfExtructor info;
  info.SetMainInfo("VN6Pr");
  const AnsiString mainInfo = info.MainInfoBytes();
  auto named = [&](std::size_t entry, const AnsiString& name) {
    AnsiString a = archive;
    AnsiString field(256, '\0');
    field[0] = static_cast<char>(name.size());
    field.replace(1, name.size(), name);
    a.replace(records[entry] + 272, 256, field);
    return a;
  };
  auto patched = [&](std::size_t at, char value) {
    AnsiString a = archive;
    a[at] = value;
    return a;
  };
  auto mainInfoOf = [](const AnsiString& text) {
    TSelfExtructor b;
    b.SetMainInfo(text);
    return b.MainInfoBytes();
  };
  struct Case {
    const char* what;
    AnsiString archive;
    AnsiString mainInfo;
    const char* says;  // part of the message, nullptr when it runs
  };
  const Case cases[] = {
      {"a name with a folder", named(0, "sub/VN6Pr.kd6"), mainInfo, "a name with a folder"},
      {"a name with a backslash", named(0, "sub\\VN6Pr.kd6"), mainInfo, "a name with a folder"},
      {"a parent step", named(0, ".."), mainInfo, "a name with \"..\""},
      {"two dots inside a name", named(2, "VN6Pr..ppr"), mainInfo, "a name with \"..\""},
      {"an empty name", named(0, ""), mainInfo, "an empty name"},
      {"a zero byte in a name", named(0, AnsiString("VN6\0x", 5)), mainInfo, "a zero byte"},
      {"a name twice", named(2, "VN6Pr.kd6"), mainInfo, "twice"},
      {"a program that is not there", archive, mainInfoOf("VN6Pq"), "is not in the package"},
      {"a program given with a folder", archive, mainInfoOf("./VN6Pr"), "no program to start"},
      {"a program given as a path", archive, mainInfoOf("/bin/sh"), "no program to start"},
      {"no program", archive, mainInfoOf(""), "no program to start"},
      {"a size that disagrees", patched(records[1] + 264, static_cast<char>(archive[records[1] + 264] + 1)),
       mainInfo, "sizes"},
      {"a packed flag taken away", patched(records[2] + 560, 0), mainInfo, "sizes"},
      {"a packed flag of another kind", patched(records[2] + 560, 2), mainInfo, "sizes"},
      {"altered packed data", patched(inProbe, static_cast<char>(archive[inProbe] ^ 0x55)), mainInfo,
       "cannot be unpacked"},
      {"a damaged archive header", patched(1, 'X'), mainInfo, "no header"},
      {"an archive cut short", archive.substr(0, archive.size() - 10), mainInfo, "past the end"},
      {"a MAININFO of the wrong size", archive, mainInfo.substr(0, 200), "not 256 bytes"},
      // A trail byte of 0x5C is part of a character, not a backslash.
      {"a double-byte name", named(2, "表.ppr"_sj), mainInfo, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFile(RecordPath());
    const Outcome out = Run(StubWith(c.archive, c.mainInfo), "exit:0");
    ASSERT_TRUE(WIFEXITED(out.Status)) << out.Errors;
    if (!c.says) {
      EXPECT_EQ(WEXITSTATUS(out.Status), 0) << out.Errors;
      Record r;
      ASSERT_TRUE(ReadRecord(RecordPath(), r));
      EXPECT_EQ(r.Files.count("表.ppr"_sj), 1u);
    } else {
      EXPECT_EQ(WEXITSTATUS(out.Status), 1);
      EXPECT_EQ(out.Errors.substr(0, 7), "VN6Ex: ") << out.Errors;
      EXPECT_NE(out.Errors.find(c.says), std::string::npos) << out.Errors;
      EXPECT_FALSE(FileExists(RecordPath())) << "the program ran";
    }
    EXPECT_TRUE(IsEmptyFolder(FTmp));
  }

  // The package file itself cut or altered.
  const AnsiString package = ReadFileBytes(BuildPackage());
  const std::tuple<const char*, AnsiString, const char*> files[] = {
      {"cut short", package.substr(0, package.size() - 1000), "no contents"},
      {"an altered byte in its table",
       [&] {
         // The table's offset stands first in the trailer.
         uint64_t table = 0;
         for (int i = 7; i >= 0; --i) table = table << 8 | static_cast<uint8_t>(package[package.size() - 32 + i]);
         AnsiString p = package;
         p[(table + package.size()) / 2] ^= 0x01;
         return p;
       }(),
       "checksum"},
      {"the bare stub", ReadFileBytes(VN_EXTRACTOR_STUB), "no program to start"},
  };
  for (const auto& [what, bytes, says] : files) {
    SCOPED_TRACE(what);
    DeleteFile(RecordPath());
    WriteFileBytes(FDir + "damaged.run", bytes);
    ::chmod((FDir + "damaged.run").c_str(), 0755);
    const Outcome out = Run(FDir + "damaged.run", "exit:0");
    ASSERT_TRUE(WIFEXITED(out.Status)) << out.Errors;
    EXPECT_EQ(WEXITSTATUS(out.Status), 1);
    EXPECT_EQ(out.Errors.substr(0, 7), "VN6Ex: ") << out.Errors;
    EXPECT_NE(out.Errors.find(says), std::string::npos) << out.Errors;
    EXPECT_FALSE(FileExists(RecordPath()));
    EXPECT_TRUE(IsEmptyFolder(FTmp));
  }
}

TEST(ExtractorStub, BesideTheProgramStaticUnstrippedWithItsTwoResources) {
  // No install rules exist yet: this is the stub the build puts beside the
  // program.
  const AnsiString stub = VN_EXTRACTOR_STUB;
  struct stat st {};
  ASSERT_EQ(::stat(stub.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0111, 0111u);

  const AnsiString bytes = ReadFileBytes(stub);
  ASSERT_GT(bytes.size(), sizeof(Elf64_Ehdr));
  Elf64_Ehdr eh;
  std::memcpy(&eh, bytes.data(), sizeof eh);
  ASSERT_EQ(std::memcmp(eh.e_ident, ELFMAG, SELFMAG), 0);
  EXPECT_EQ(eh.e_machine, EM_X86_64);
  // No interpreter and no dynamic section: it needs nothing of the system.
  for (int i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph;
    ASSERT_LE(eh.e_phoff + (i + 1) * sizeof ph, bytes.size());
    std::memcpy(&ph, bytes.data() + eh.e_phoff + i * sizeof ph, sizeof ph);
    EXPECT_NE(ph.p_type, static_cast<uint32_t>(PT_INTERP));
    EXPECT_NE(ph.p_type, static_cast<uint32_t>(PT_DYNAMIC));
  }
  bool symbols = false;
  for (int i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh;
    ASSERT_LE(eh.e_shoff + (i + 1) * sizeof sh, bytes.size());
    std::memcpy(&sh, bytes.data() + eh.e_shoff + i * sizeof sh, sizeof sh);
    symbols = symbols || sh.sh_type == SHT_SYMTAB;
  }
  EXPECT_TRUE(symbols) << "stripped";

  TResourceList resources;
  resources.LoadFromFile(stub);
  ASSERT_EQ(resources.Types().Count(), 1);
  EXPECT_EQ(resources.Types()[0], "RT_RCDATA");
  const TStrings& names = resources.GetNames(0);
  ASSERT_EQ(names.Count(), 2);
  const int lz = names.IndexOf("MAINLZDATA"), info = names.IndexOf("MAININFO");
  ASSERT_GE(lz, 0);
  ASSERT_GE(info, 0);
  TMemoryStream& archive = resources.GetData(0, lz);
  ASSERT_EQ(archive.Size(), 266);
  EXPECT_EQ(AnsiString(static_cast<const char*>(archive.Memory()), 8), "\x07WinZLib");
  TMemoryStream& mainInfo = resources.GetData(0, info);
  EXPECT_EQ(AnsiString(static_cast<const char*>(mainInfo.Memory()), 256), AnsiString(256, '\0'));
}

}  // namespace
