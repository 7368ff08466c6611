// VN6Ex, the extractor stub of the print-only package. The package is this
// program with a resource table behind it (base/resource_table.h): the
// RT_RCDATA entry "MAINLZDATA" holds the packed-file archive
// (base/packed_archive_format.h) and "MAININFO" the name of the program to
// start. Run, it checks all of it against its own size, unpacks the files
// into a private new folder, starts the program there on the document (the
// first other file), waits for it and removes the folder, also when it is
// interrupted by a signal or the program crashes.
//
// It is linked statically with libc and zlib, so it starts on any x86-64
// Linux; it carries no code page table, so names are written as their bytes.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/packed_archive_format.h"
#include "base/resource_table.h"
#include "platform/rtl/little_endian.h"
#include "platform/rtl/mbcs.h"

namespace {

namespace archive = vn::base::archive;

constexpr uint32_t kRcData = 10;
constexpr std::size_t kMainInfoSize = 256;
constexpr char kContainerSignature[13] = {'Z', 'L', 'I', 'B', 'C', 'o', 'm', 'p', 'r', 'e', 's', 's', '\x1A'};
constexpr std::size_t kContainerHeader = 17;
constexpr int kHandledSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

volatile sig_atomic_t gSignal = 0;
volatile sig_atomic_t gChild = 0;

void OnSignal(int sig) {
  gSignal = sig;
  if (gChild > 0) kill(gChild, sig);
}

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Interrupted {};

void CheckSignal() {
  if (gSignal) throw Interrupted{};
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// This program's own file, mapped read-only.
class SelfImage {
 public:
  SelfImage() {
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Failure(SystemError("cannot read the package"));
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size <= 0) {
      close(fd);
      throw Failure(SystemError("cannot read the package"));
    }
    FSize = static_cast<uint64_t>(st.st_size);
    void* p = mmap(nullptr, FSize, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (p == MAP_FAILED) throw Failure(SystemError("cannot read the package"));
    FData = static_cast<const uint8_t*>(p);
  }
  ~SelfImage() { munmap(const_cast<uint8_t*>(FData), FSize); }
  SelfImage(const SelfImage&) = delete;
  SelfImage& operator=(const SelfImage&) = delete;
  const uint8_t* Data() const { return FData; }
  uint64_t Size() const { return FSize; }

 private:
  const uint8_t* FData = nullptr;
  uint64_t FSize = 0;
};

struct Member {
  archive::EntryRecord Record;
  const uint8_t* Data = nullptr;
};

struct Package {
  std::vector<Member> Members;
  std::size_t Program = 0;       // index of the program to start
  std::ptrdiff_t Document = -1;  // index of the file it opens, -1 for none
};

bool SameText(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != b[i]) return false;
  }
  return true;
}

const vn::base::resources::EntryPlace& FindEntry(const vn::base::resources::Table& table, const char* name) {
  for (const auto& e : table.Entries)
    if (e.Type.IsNumber && e.Type.Number == kRcData && !e.Name.IsNumber && SameText(e.Name.Text, name)) return e;
  throw Failure(std::string("the package has no resource ") + name);
}

// Why a name cannot be a file of the folder, or nothing when it can. A
// trail byte of a double-byte character is no backslash.
const char* RefuseName(const std::string& name) {
  if (name.empty()) return "an empty name";
  if (name == "." || name.find("..") != std::string::npos) return "a name with \"..\"";
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '\0') return "a name with a zero byte";
    if (c == '/' || c == '\\') return "a name with a folder";
    if (IsLeadByte(c) && i + 1 < name.size()) ++i;
  }
  return nullptr;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The size a zlib container announces; it must match the file's size.
uint32_t ContainerSize(const Member& m) {
  const auto& r = m.Record;
  if (r.StoredSize < kContainerHeader || std::memcmp(m.Data, kContainerSignature, sizeof kContainerSignature) != 0)
    return UINT32_MAX;
  return vn::LoadLE32(m.Data + 13);
}

Package ReadPackage(const SelfImage& self) {
  vn::base::resources::Table table;
  try {
    if (!vn::base::resources::ReadTable(self.Data(), self.Size(), table))
      throw Failure("the package carries no contents");
  } catch (const vn::base::resources::FormatError& e) {
    throw Failure(std::string("the package is damaged: ") + e.what());
  }
  const auto& lz = FindEntry(table, "MAINLZDATA");
  const auto& info = FindEntry(table, "MAININFO");
  if (info.Size != kMainInfoSize) throw Failure("the package is damaged: MAININFO is not 256 bytes");
  const uint8_t* infoData = self.Data() + info.Offset;
  const std::string program(reinterpret_cast<const char*>(infoData + 1), infoData[0]);

  const uint8_t* data = self.Data() + lz.Offset;
  const uint64_t size = lz.Size;
  int16_t version = 0;
  std::string comment;
  if (size < archive::kHeaderSize || !archive::DecodeHeader(data, version, comment))
    throw Failure("the package is damaged: its archive has no header");
  Package package;
  try {
    const auto places = archive::ReadEntries(size, [&](uint64_t offset, void* buffer, std::size_t count) {
      std::memcpy(buffer, data + offset, count);
    });
    for (const auto& place : places) package.Members.push_back({place.Record, data + place.DataPosition});
  } catch (const archive::FormatError& e) {
    throw Failure(std::string("the package is damaged: ") + e.what());
  }

  bool found = false;
  for (std::size_t i = 0; i < package.Members.size(); ++i) {
    const auto& r = package.Members[i].Record;
    if (const char* why = RefuseName(r.Name))
      throw Failure(std::string("the package holds ") + why + ": " + Quoted(r.Name));
    for (std::size_t j = 0; j < i; ++j)
      if (package.Members[j].Record.Name == r.Name)
        throw Failure("the package holds " + Quoted(r.Name) + " twice");
    const bool sizesAgree = r.Packed == 0   ? r.StoredSize == r.Size
                            : r.Packed == 1 ? r.Size <= INT32_MAX && ContainerSize(package.Members[i]) == r.Size
                                            : false;
    if (!sizesAgree) throw Failure("the package is damaged: the sizes of " + Quoted(r.Name) + " do not agree");
    if (r.Name == program) {
      package.Program = i;
      found = true;
    } else if (package.Document < 0) {
      package.Document = static_cast<std::ptrdiff_t>(i);
    }
  }
  if (RefuseName(program)) throw Failure("the package names no program to start: " + Quoted(program));
  if (!found) throw Failure("the program " + Quoted(program) + " is not in the package");
  return package;
}

void WriteAll(int fd, const uint8_t* p, std::size_t n, const std::string& name) {
  while (n > 0) {
    const ssize_t done = write(fd, p, n);
    if (done < 0) {
      if (errno == EINTR) {
        CheckSignal();
        continue;
      }
      throw Failure(SystemError("cannot write " + Quoted(name)));
    }
    p += done;
    n -= static_cast<std::size_t>(done);
  }
}

// Unpacks a zlib container (its header checked by ReadPackage) that takes
// exactly the stored bytes and gives exactly the file's size.
void WriteUnpacked(int fd, const Member& m) {
  const auto& r = m.Record;
  const std::string damaged = "the package is damaged: " + Quoted(r.Name) + " cannot be unpacked";
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw Failure(damaged);
  z.next_in = const_cast<uint8_t*>(m.Data + kContainerHeader);
  z.avail_in = r.StoredSize - kContainerHeader;
  std::vector<uint8_t> out(1 << 16);
  uint64_t produced = 0;
  int rc = Z_OK;
  try {
    while (rc != Z_STREAM_END) {
      CheckSignal();
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      rc = inflate(&z, Z_NO_FLUSH);
      const std::size_t got = out.size() - z.avail_out;
      if ((rc != Z_OK && rc != Z_STREAM_END) || produced + got > r.Size) throw Failure(damaged);
      WriteAll(fd, out.data(), got, r.Name);
      produced += got;
    }
    if (produced != r.Size || z.avail_in != 0) throw Failure(damaged);
  } catch (...) {
    inflateEnd(&z);
    throw;
  }
  inflateEnd(&z);
}

// Removes the folder below parent and everything in it; links are removed,
// never followed.
void RemoveTree(int parent, const std::string& name) {
  const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    fchmod(fd, S_IRWXU);
    if (DIR* dir = fdopendir(fd)) {
      std::vector<std::string> names;
      while (const dirent* e = readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
      for (const auto& n : names)
        if (unlinkat(dirfd(dir), n.c_str(), 0) != 0 && (errno == EISDIR || errno == EPERM))
          RemoveTree(dirfd(dir), n);
      closedir(dir);
    } else {
      close(fd);
    }
  }
  unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// A new folder of mode 0700 in the temporary folder, removed with this object.
class Folder {
 public:
  Folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = base + "/VN6Ex-XXXXXX";
    if (!mkdtemp(pattern.data())) throw Failure(SystemError("cannot make a folder in " + base));
    FPath = pattern;
    FFd = open(FPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFd < 0) {
      rmdir(FPath.c_str());
      throw Failure(SystemError("cannot open " + FPath));
    }
  }
  ~Folder() {
    close(FFd);
    const std::size_t slash = FPath.rfind('/');
    const int parent = open(slash == 0 ? "/" : FPath.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent >= 0) {
      RemoveTree(parent, FPath.substr(slash + 1));
      close(parent);
    }
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::string& Path() const { return FPath; }
  int Fd() const { return FFd; }

 private:
  std::string FPath;
  int FFd = -1;
};

void Unpack(const Package& package, const Folder& folder) {
  for (std::size_t i = 0; i < package.Members.size(); ++i) {
    CheckSignal();
    const Member& m = package.Members[i];
    const std::string& name = m.Record.Name;
    const int fd = openat(folder.Fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw Failure(SystemError("cannot create " + Quoted(name)));
    try {
      if (m.Record.Packed)
        WriteUnpacked(fd, m);
      else
        WriteAll(fd, m.Data, m.Record.Size, name);
      if (fchmod(fd, i == package.Program ? 0700 : 0600) != 0)
        throw Failure(SystemError("cannot set the mode of " + Quoted(name)));
    } catch (...) {
      close(fd);
      throw;
    }
    if (close(fd) != 0) throw Failure(SystemError("cannot write " + Quoted(name)));
  }
}

// What the signals were set to when the stub started; the program gets them
// back. A signal the starter ignored (a background job, nohup) stays ignored.
struct sigaction gInherited[std::size(kHandledSignals) + 1];

void CatchSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
    sigaction(kHandledSignals[i], nullptr, &gInherited[i]);
    if (gInherited[i].sa_handler != SIG_IGN) sigaction(kHandledSignals[i], &sa, nullptr);
  }
  // A closed standard error must not end the stub before it has cleaned up.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &gInherited[std::size(kHandledSignals)]);
}

void RestoreSignals() {
  for (std::size_t i = 0; i < std::size(kHandledSignals); ++i)
    sigaction(kHandledSignals[i], &gInherited[i], nullptr);
  sigaction(SIGPIPE, &gInherited[std::size(kHandledSignals)], nullptr);
}

sigset_t HandledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kHandledSignals) sigaddset(&set, sig);
  return set;
}

// Starts the program in the folder on the document and gives its exit
// status (128 + the signal that ended it).
int Run(const Package& package, const Folder& folder) {
  const std::string program = folder.Path() + "/" + package.Members[package.Program].Record.Name;
  std::string document;
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  if (package.Document >= 0) {
    document = folder.Path() + "/" + package.Members[static_cast<std::size_t>(package.Document)].Record.Name;
    argv.push_back(document.data());
  }
  argv.push_back(nullptr);

  const sigset_t handled = HandledSet();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &handled, &previous);
  const pid_t pid = fork();
  if (pid == 0) {
    RestoreSignals();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (fchdir(folder.Fd()) == 0) execv(program.c_str(), argv.data());
    const std::string message = SystemError("VN6Ex: cannot start " + Quoted(program)) + "\n";
    (void)!write(STDERR_FILENO, message.data(), message.size());
    _exit(127);
  }
  if (pid < 0) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    throw Failure(SystemError("cannot start " + Quoted(program)));
  }
  gChild = pid;
  // A signal that came while blocked is delivered here and reaches the child.
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      gChild = 0;
      throw Failure(SystemError("cannot wait for " + Quoted(program)));
    }
  }
  gChild = 0;
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "VN6Ex: %s ended by signal %d\n", Quoted(program).c_str(), WTERMSIG(status));
    return 128 + WTERMSIG(status);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main() {
  CatchSignals();
  int rc = 1;
  try {
    const SelfImage self;
    const Package package = ReadPackage(self);
    const Folder folder;
    Unpack(package, folder);
    CheckSignal();
    rc = Run(package, folder);
  } catch (const Failure& e) {
    std::fprintf(stderr, "VN6Ex: %s\n", e.what());
  } catch (const Interrupted&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "VN6Ex: %s\n", e.what());
  }
  // The folder is gone by now; end the way the signal would have.
  if (const int sig = gSignal) {
    signal(sig, SIG_DFL);
    raise(sig);
  }
  return rc;
}
