/*
 * Runs a reader over many input files and reports those that make it crash, hang, leak or throw
 * something other than Exception. Main parses the command line and makes private folders; Generate
 * fills a folder with seeds and mutations, and Replay feeds a list of files to child processes. A
 * child is this same executable started again with the command "one", which lands in RunOne. Its
 * verdict travels back only as an exit code or signal, and its stderr goes to a log that the
 * parent prints on failure. The mutation functions at the end change bytes, component values or
 * whole compound-file streams, drawing on the random generator they are handed.
 */
#include "fuzz/replay.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <typeinfo>

#include "base/zlib_container.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/storage/structured_storage.h"
#include "platform/vcl/application.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro tested above, while Clang answers through __has_feature. The second test
// is nested because a compiler without __has_feature could not parse it in a combined condition.
#define VN_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VN_FUZZ_ASAN 1
#endif
#endif

// LeakSanitizer looks this hook up by its plain C name, so it must stay extern "C" and outside the
// namespace.
extern "C" const char* __lsan_default_suppressions() {
  // fontconfig keeps its caches for the life of the process.
  return "leak:libfontconfig\n";
}

namespace vn::fuzz {

namespace fs = std::filesystem;

namespace {

// Exit codes of a child besides the sanitizers' own (1, and 23 for a leak).
constexpr int kForeignException = 3;
constexpr int kOutOfMemory = 4;
// The only nonzero code that Replay does not count as a failure, so it must differ from the
// sanitizers' codes and from the 127 of a failed exec.
constexpr int kRefused = 5;

struct TLimits {
  // Passed to alarm(), for which 0 means no time limit at all.
  int TimeoutSeconds = 20;
  // Reaches the child only through ASAN_OPTIONS, so it has no effect in a build without the
  // address sanitizer.
  int MaxAllocationMb = 1024;
  // Resident memory under the sanitizer, but address space in other builds, where mapped and
  // untouched memory counts too.
  int RssMb = 2048;
  int Jobs = 1;
};

// Turns whatever the reader throws into an exit code, with the reason on stderr, which is the
// child's log. std::bad_alloc has to be caught before its base std::exception, or running out of
// memory would be reported as a foreign exception.
int RunOne(const TReader& Reader, const std::string& Path) {
  if (Reader.NeedsQt) vn::vcl::EnsureQtApplication();
  try {
    Reader.Read(Path);
  } catch (const Exception& e) {
    std::fprintf(stderr, "refused: %s\n", e.what());
    return kRefused;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "out of memory (std::bad_alloc)\n");
    return kOutOfMemory;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "foreign exception %s: %s\n", typeid(e).name(), e.what());
    return kForeignException;
  } catch (...) {
    std::fprintf(stderr, "foreign exception of unknown type\n");
    return kForeignException;
  }
  return 0;
}

// Puts a failed child's wait status into words. SIGALRM comes from the alarm set in StartChild,
// hence "timeout"; "exit 127" means that the exec itself failed.
std::string Describe(int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    if (sig == SIGALRM) return "timeout";
    return std::string("signal ") + strsignal(sig);
  }
  switch (WEXITSTATUS(status)) {
    case 1: return "sanitizer report";
    case 23: return "leak";
    case kForeignException: return "foreign exception";
    case kOutOfMemory: return "out of memory";
    default: return "exit " + std::to_string(WEXITSTATUS(status));
  }
}

// Appends the limits to the caller's own ASAN_OPTIONS. The sanitizer lets a later setting override
// an earlier one, so these win. With "verbosity=1" set and default limits the child gets
// "verbosity=1:allocator_may_return_null=1:max_allocation_size_mb=1024:hard_rss_limit_mb=2048:detect_leaks=1".
std::string ChildSanitizerOptions(const TLimits& L) {
  const char* old = std::getenv("ASAN_OPTIONS");
  std::string o = old && *old ? std::string(old) + ":" : std::string();
  o += "allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(L.MaxAllocationMb) +
       ":hard_rss_limit_mb=" + std::to_string(L.RssMb) + ":detect_leaks=1";
  return o;
}

struct TRunning {
  std::string File, Log;
  // A steady clock, so that setting the system time during a run cannot distort the durations.
  std::chrono::steady_clock::time_point Start;
};

// Returns in the parent only, with the child's pid or a negative value when fork fails. The child
// either becomes a fresh process through execl or ends in _exit.
pid_t StartChild(const std::string& File, const std::string& Log, const TLimits& L) {
  // Buffered output is written out before the fork, so the child does not start with a second copy
  // of it.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int log = open(Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int null = open("/dev/null", O_WRONLY);
  // RunOne's messages and the sanitizer reports go to stderr, so that is what the log keeps;
  // stdout is dropped. If the log cannot be opened, the child keeps the parent's stderr.
  if (log >= 0) dup2(log, 2);
  if (null >= 0) dup2(null, 1);
  // The sanitizer runtime reads these variables when a process starts, so they must be set before
  // the exec. The last argument lets this one replace the inherited value, while UBSAN_OPTIONS
  // yields to the caller's.
  setenv("ASAN_OPTIONS", ChildSanitizerOptions(L).c_str(), 1);
  setenv("UBSAN_OPTIONS", "print_stacktrace=1", 0);
#ifndef VN_FUZZ_ASAN
  // Without the sanitizer's allocator the address space is the bound.
  rlimit as{rlim_t(L.RssMb) << 20, rlim_t(L.RssMb) << 20};
  // Resource limits survive the exec. The shift turns megabytes into bytes: 2048 << 20 is
  // 2147483648.
  setrlimit(RLIMIT_AS, &as);
#endif
  // The alarm outlives the exec: the fresh process has the sanitizer's
  // background thread that enforces the memory limit, which a fork lacks.
  alarm(unsigned(L.TimeoutSeconds));
  // Main recognises "one" followed by exactly one path, so the argument list here and the test
  // there have to change together.
  execl("/proc/self/exe", "fuzz-child", "one", File.c_str(), static_cast<char*>(nullptr));
  // Reached only if execl fails. _exit skips the atexit handlers, which belong to the parent and
  // must not run in its forked copy.
  _exit(127);
}

void PrintHead(const std::string& Log, int Lines) {
  std::ifstream in(Log);
  std::string line;
  for (int i = 0; i < Lines && std::getline(in, line); ++i) std::fprintf(stderr, "    %s\n", line.c_str());
}

// Every finished input lands in exactly one of Read, Refused and Failures, so the three add up to
// the number of files. RefusedFiles keeps the names for the selftest, which must tell seeds from
// mutations.
struct TOutcome {
  size_t Read = 0, Refused = 0;
  std::vector<std::string> RefusedFiles;
  std::vector<std::pair<std::string, std::string>> Failures;
};

// Every input in a child of its own.
TOutcome Replay(const TReader& Reader, const std::vector<std::string>& Files, const TLimits& L,
                const fs::path& LogDir) {
  fs::create_directories(LogDir);
  std::map<pid_t, TRunning> running;
  TOutcome outcome;
  size_t next = 0, done = 0;
  double slowest = 0;
  std::string slowestFile;
  // next counts the children started and done those collected, so running holds next - done
  // entries. While done is short of the total there is a child to wait for, since the inner loop
  // has just filled the free places. With no files nothing runs and the summary shows zeros.
  while (done < Files.size()) {
    // Jobs below 1 counts as 1; otherwise no child would start and waitpid would fail.
    while (next < Files.size() && int(running.size()) < std::max(1, L.Jobs)) {
      // Logs are named by position, not by input, because files from different folders may share a
      // name.
      const std::string log = (LogDir / (std::to_string(next) + ".log")).string();
      const pid_t pid = StartChild(Files[next], log, L);
      if (pid < 0) throw Exception("fork failed");
      // A child that has already ended keeps its pid until waitpid collects it, so recording it
      // after the fork loses nothing.
      running[pid] = {Files[next], log, std::chrono::steady_clock::now()};
      ++next;
    }
    int status = 0;
    // Takes whichever child ends first, so with several jobs the failures are listed in order of
    // completion, not of input.
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) throw Exception("waitpid failed");
    auto it = running.find(pid);
    // A child not started here is collected but not counted.
    if (it == running.end()) continue;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - it->second.Start).count();
    if (seconds > slowest) slowest = seconds, slowestFile = it->second.File;
    // A child killed by a signal has no exit code; -1 matches neither success nor refusal, so it
    // falls to the failures.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0 || code == kRefused) {
      ++(code == 0 ? outcome.Read : outcome.Refused);
      if (code == kRefused) outcome.RefusedFiles.push_back(it->second.File);
      std::error_code ec;
      // Only logs of failures are kept, and these go when the private folders are removed. The
      // error_code form ignores a log that cannot be deleted.
      fs::remove(it->second.Log, ec);
    } else {
      outcome.Failures.emplace_back(it->second.File, Describe(status));
      std::fprintf(stderr, "FAILED %s: %s\n", it->second.File.c_str(), Describe(status).c_str());
      PrintHead(it->second.Log, 40);
    }
    running.erase(it);
    ++done;
  }
  std::printf("%s: %zu inputs: %zu read, %zu refused, %zu failed; slowest %.2f s (%s)\n", Reader.Name,
              Files.size(), outcome.Read, outcome.Refused, outcome.Failures.size(), slowest, slowestFile.c_str());
  for (const auto& [file, why] : outcome.Failures) std::printf("  %s: %s\n", file.c_str(), why.c_str());
  return outcome;
}

// Folders are listed one level deep; other paths pass through without a check that they exist.
// Directory order is unspecified, so the sort is what keeps the order of inputs, and with it the
// random draws in Generate, the same from run to run.
std::vector<std::string> InputFiles(const std::vector<std::string>& Paths) {
  std::vector<std::string> files;
  for (const std::string& p : Paths) {
    if (fs::is_directory(p)) {
      for (const auto& e : fs::directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path().string());
    } else {
      files.push_back(p);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// "card.vnd" -> "card" and ".vnd"; mutations are "card.m00012.vnd".
void SplitName(const std::string& Name, std::string& Stem, std::string& Ext) {
  // The last dot counts, so "card.m00012.vnd" gives "card.m00012" and ".vnd". IsMutation relies on
  // finding the number in the stem.
  const size_t dot = Name.rfind('.');
  Stem = dot == std::string::npos ? Name : Name.substr(0, dot);
  Ext = dot == std::string::npos ? std::string() : Name.substr(dot);
}

// For "card.m00012.vnd" the ".m" is at 4 and the digits start at 6. The length test rejects
// "card.m.vnd", because all_of on an empty range would answer true.
bool IsMutation(const std::string& Name) {
  std::string stem, ext;
  SplitName(Name, stem, ext);
  const size_t m = stem.rfind(".m");
  return m != std::string::npos && m + 2 < stem.size() &&
         std::all_of(stem.begin() + long(m) + 2, stem.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Seeds, then Mutations mutations of each (of at most MaxSeeds seeds when
// not 0); answers the files written.
std::vector<std::string> Generate(const TReader& Reader, const fs::path& Dir, int Mutations, unsigned Seed,
                                  size_t MaxSeeds = 0) {
  fs::create_directories(Dir);
  Reader.WriteSeeds(Dir.string() + "/");
  std::vector<std::string> seeds;
  // The seeds are found by listing the folder, so a file that was already there and is not named
  // like a mutation is used as a seed too.
  for (const std::string& f : InputFiles({Dir.string()}))
    if (!IsMutation(fs::path(f).filename().string())) seeds.push_back(f);
  if (MaxSeeds && seeds.size() > MaxSeeds) {
    std::vector<std::string> picked;
    // Spreads the picks evenly over the sorted list: 6 of 10 seeds gives indices 0, 1, 3, 5, 6 and
    // 8. They cannot repeat, since there are more seeds than picks.
    for (size_t i = 0; i < MaxSeeds; ++i) picked.push_back(seeds[i * seeds.size() / MaxSeeds]);
    // The seeds left out are deleted from the folder. Only the selftest sets MaxSeeds, and its
    // folder is a private one.
    for (const std::string& s : seeds)
      if (std::find(picked.begin(), picked.end(), s) == picked.end()) fs::remove(s);
    seeds = picked;
  }
  std::vector<std::string> bytes;
  // All seeds are loaded up front because MutateBytes may splice the tail of any of them onto
  // another.
  for (const std::string& s : seeds) bytes.push_back(ReadFileBytes(s));
  std::vector<std::string> written = seeds;
  std::mt19937 rng(Seed);
  // Runs on across the seeds: with two mutations each, the first seed gets m00000 and m00001, the
  // second m00002 and m00003.
  int counter = 0;
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::string stem, ext;
    SplitName(fs::path(seeds[i]).filename().string(), stem, ext);
    for (int k = 0; k < Mutations; ++k) {
      char number[16];
      std::snprintf(number, sizeof number, ".m%05d", counter++);
      const std::string out = (Dir / (stem + number + ext)).string();
      bool made = false;
      // About half of the mutations try the structure first. Without a MutateStructure no number
      // is drawn here, so the random sequence differs between the two kinds of reader.
      if (Reader.MutateStructure && rng() % 2 == 0) {
        try {
          made = Reader.MutateStructure(seeds[i], rng, out);
        } catch (const Exception&) {
          // An Exception only means that this seed could not be changed by structure; other
          // exceptions end the run in Main.
          made = false;
        }
      }
      // Truncates the file, so nothing remains of an output that MutateStructure left half
      // written.
      if (!made) WriteFileBytes(out, MutateBytes(bytes[i], rng, bytes));
      written.push_back(out);
    }
  }
  return written;
}

// Home, settings, data and temporary folders of the run's own, like the
// tests', so that no reader touches the real ones; removed at the end.
class TPrivateFolders {
 public:
  // Changes the environment of this process, which the children inherit through fork and exec. It
  // must therefore run before seeds are written or children are started.
  TPrivateFolders() {
    std::string tmpl = (fs::temp_directory_path() / "vn-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, which is why the template is a writable string and
    // becomes the root afterwards.
    if (!mkdtemp(tmpl.data())) throw Exception("cannot make a temporary folder");
    FRoot = tmpl;
    for (const char* sub : {"home", "config", "data", "cache", "tmp", "runtime"})
      fs::create_directories(FRoot / sub);
    // The XDG rules want the runtime folder open to its owner alone, whatever the umask gave it.
    fs::permissions(FRoot / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", (FRoot / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (FRoot / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (FRoot / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (FRoot / "cache").c_str(), 1);
    setenv("TMPDIR", (FRoot / "tmp").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (FRoot / "runtime").c_str(), 1);
    // Lets Qt start on a machine without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // Uses the error_code form so that a failed removal cannot throw out of a destructor.
  ~TPrivateFolders() {
    std::error_code ec;
    fs::remove_all(FRoot, ec);
  }
  const fs::path& Root() const { return FRoot; }

 private:
  fs::path FRoot;
};

// Answers 2, as Main does for a thrown error, which leaves 1 to mean that inputs failed. The
// internal command "one" is left out of the text.
int Usage(const char* Name) {
  std::fprintf(stderr,
               "usage: %s generate DIR [--mutations N] [--seed S]\n"
               "       %s replay DIR|FILE... [--timeout S] [--max-alloc-mb M] [--rss-mb M] [--jobs J]\n"
               "       %s selftest\n",
               Name, Name, Name);
  return 2;
}

}  // namespace

int Main(int argc, char** argv, const TReader& Reader) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage(argv[0]);
  const std::string command = args[0];
  // Handled before the private folders are made: the child already has the parent's through its
  // environment. Being outside the try block also keeps RunOne's exit codes apart from the 2
  // returned there.
  if (command == "one" && args.size() == 2) return RunOne(Reader, args[1]);
  try {
    TLimits limits;
    int mutations = 20;
    unsigned seed = 1;
    std::vector<std::string> paths;
    for (size_t i = 1; i < args.size(); ++i) {
      // Steps i onto the value, so that the loop does not take it for a path. A missing value or
      // one that std::stoi rejects throws, and the run ends with 2.
      auto value = [&] {
        if (i + 1 >= args.size()) throw Exception("missing value for " + args[i]);
        return std::stoi(args[++i]);
      };
      if (args[i] == "--mutations")
        mutations = value();
      else if (args[i] == "--seed")
        seed = unsigned(value());
      else if (args[i] == "--timeout")
        limits.TimeoutSeconds = value();
      else if (args[i] == "--max-alloc-mb")
        limits.MaxAllocationMb = value();
      else if (args[i] == "--rss-mb")
        limits.RssMb = value();
      else if (args[i] == "--jobs")
        limits.Jobs = value();
      else
        paths.push_back(fs::absolute(args[i]).string());
    }
    // Lives until the try block is left, after the return value has been worked out, so logs and
    // selftest inputs exist as long as Replay needs them.
    TPrivateFolders folders;
    if (command == "generate" && paths.size() == 1) {
      const auto files = Generate(Reader, paths[0], mutations, seed);
      std::printf("%s: %zu inputs written to %s\n", Reader.Name, files.size(), paths[0].c_str());
      return 0;
    }
    if (command == "replay" && !paths.empty())
      return Replay(Reader, InputFiles(paths), limits, folders.Root() / "logs").Failures.empty() ? 0 : 1;
    if (command == "selftest") {
      // A handful: up to six seeds and one mutation of each. The seeds are
      // valid files, so the reader must read them, not refuse them.
      const auto files = Generate(Reader, folders.Root() / "inputs", 1, seed, 6);
      const TOutcome outcome = Replay(Reader, files, limits, folders.Root() / "logs");
      bool seedRefused = false;
      for (const std::string& f : outcome.RefusedFiles)
        if (!IsMutation(fs::path(f).filename().string())) {
          std::fprintf(stderr, "a valid input was refused: %s\n", f.c_str());
          seedRefused = true;
        }
      return outcome.Failures.empty() && !seedRefused ? 0 : 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  return Usage(argv[0]);
}

// ---- mutations ----

std::string MutateBytes(const std::string& Input, std::mt19937& Rng, const std::vector<std::string>& Others) {
  std::string b = Input;
  // An empty range answers 0 without drawing a number, which avoids a division by zero.
  auto below = [&](size_t n) { return n == 0 ? size_t(0) : size_t(Rng() % n); };
  // Half of the changes go to the first kilobyte.
  auto at = [&] { return Rng() % 2 ? below(std::min<size_t>(b.size(), 1024)) : below(b.size()); };
  static const uint8_t bytes[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFE, 0x20, '"', ',', '\n', '\r', '\\', 0x81, 0x5C};
  static const uint32_t ints[] = {0,         1,       2,          0xFFFFFFFF, 0x7FFF,     0x8000,
                                  0xFFFF,    0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0x100000,
                                  0x1000000, 512,     4096,       64,         63};
  // Mostly one change, so that most inputs get past the first checks.
  const int changes = Rng() % 3 ? 1 : 2 + int(Rng() % 5);
  // A change that needs more bytes than there are does nothing, so the result may equal the input.
  for (int c = 0; c < changes; ++c) {
    switch (Rng() % 8) {
      case 0:
        if (!b.empty()) b[at()] ^= char(1 << (Rng() % 8));
        break;
      case 1:
        if (!b.empty()) b[at()] = char(bytes[below(sizeof bytes)]);
        break;
      case 2: {
        if (b.size() < 4) break;
        uint32_t v = ints[below(std::size(ints))];
        // One time in four the value is one, two or three times the length of the data: 100, 200
        // or 300 for 100 bytes, which a reader may take for a plausible size or offset.
        if (Rng() % 4 == 0) v = uint32_t(b.size() * (1 + Rng() % 3));
        // Pulled back to leave four bytes, so the copy below stays inside the string at either
        // width.
        const size_t p = std::min(at(), b.size() - 4);
        const int width = Rng() % 3 == 0 ? 2 : 4;
        std::memcpy(&b[p], &v, size_t(width));
        break;
      }
      case 3: {
        if (b.empty()) break;
        const size_t p = at(), n = std::min(b.size() - p, 1 + below(64));
        b.erase(p, n);
        break;
      }
      case 4: {
        if (b.empty()) break;
        const size_t p = at(), n = std::min(b.size() - p, 1 + below(256));
        // substr makes a copy first, so the string is not inserted from itself while it grows. The
        // range then stands twice in a row.
        b.insert(p, b.substr(p, n));
        break;
      }
      case 5:
        // The new length is drawn from 0 to size - 1, so this always shortens.
        if (b.size() > 1) b.resize(below(b.size()));
        break;
      case 6: {
        if (b.size() < 2) break;
        const size_t from = below(b.size()), to = below(b.size());
        // Limited by the room left at both places, so the overall length stays the same.
        const size_t n = std::min({b.size() - from, b.size() - to, 1 + below(128)});
        b.replace(to, n, b.substr(from, n));
        break;
      }
      case 7: {
        if (Others.empty()) break;
        const std::string& o = Others[below(Others.size())];
        // The + 1 lets the head be the whole input and the tail be empty. MutateCompoundStream
        // passes no others, so this case does nothing there.
        b = b.substr(0, below(b.size() + 1)) + o.substr(below(o.size() + 1));
        break;
      }
    }
  }
  return b;
}

namespace {

// A property value found in a component stream: where its type byte is.
struct TValueAt {
  // Index of the type byte; the value itself starts at the next one.
  size_t Tag;
  uint8_t Type;
};

bool IsIdentChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// A value follows a property name: a length byte, then that many
// identifier characters (dots for nested properties).
std::vector<TValueAt> FindValues(const std::string& B) {
  std::vector<TValueAt> found;
  // Tries every offset instead of parsing, so chance matches are possible. The bytes 4, "Left", 3
  // at offset 0 give n = 4, the type byte at 5 and type 3.
  for (size_t i = 0; i + 2 < B.size(); ++i) {
    const size_t n = uint8_t(B[i]);
    if (n == 0 || n > 63 || i + 1 + n >= B.size()) continue;
    if (!std::all_of(B.begin() + long(i) + 1, B.begin() + long(i + 1 + n), IsIdentChar)) continue;
    const uint8_t type = uint8_t(B[i + 1 + n]);
    // These are the types that the switch in MutateComponentValue can alter; a type added here
    // without a case there is treated as one with a four-byte length.
    if ((type >= 2 && type <= 6) || type == 10 || type == 12 || (type >= 15 && type <= 20))
      found.push_back({i + 1 + n, type});
  }
  return found;
}

}  // namespace

bool MutateComponentValue(std::string& B, std::mt19937& Rng) {
  const std::vector<TValueAt> values = FindValues(B);
  if (values.empty()) return false;
  const TValueAt v = values[Rng() % values.size()];
  const size_t at = v.Tag + 1;
  // Writes the low byte first and stops at the end of the data, so a value cut short is changed
  // only as far as it goes and the stream never grows.
  auto put = [&](uint64_t x, size_t width) {
    for (size_t k = 0; k < width && at + k < B.size(); ++k) B[at + k] = char(x >> (8 * k));
  };
  static const int64_t ints[] = {0,     -1,    1,      0x7F,    -0x80,   0x7FFF,     -0x8000,        20000,
                                 30000, 65535, 100000, -100000, 1000000, 0x7FFFFFFF, -0x7FFFFFFF - 1};
  const int64_t i = ints[Rng() % std::size(ints)];
  switch (v.Type) {
    // Only the low byte is kept, so 20000 (0x4E20) is stored as 0x20.
    case 2: put(uint64_t(i), 1); break;
    case 3: put(uint64_t(i), 2); break;
    case 4: put(uint64_t(i), 4); break;
    // Half of the time the value moves to the upper 32 bits, so 1 becomes 0x100000000.
    case 19: put(uint64_t(i) * (Rng() % 2 ? 1 : 0x100000000ull), 8); break;
    case 5:  // 80-bit real: infinity, NaN, the largest and the smallest exponents
      put(0x8000000000000000ull, 8);
      // Sign and exponent are in the last two of the ten bytes; if these are cut off, only the
      // mantissa changes.
      if (at + 9 < B.size()) {
        const uint16_t exps[] = {0x7FFF, 0xFFFF, 0x7FFE, 0x0001, 0x403E};
        const uint16_t e = exps[Rng() % std::size(exps)];
        B[at + 8] = char(e), B[at + 9] = char(e >> 8);
      }
      break;
    case 15: {
      const uint32_t f[] = {0x7F800000, 0x7FC00000, 0xFF800000, 0x7F7FFFFF, 0x4F000000};
      put(f[Rng() % std::size(f)], 4);
      break;
    }
    case 16:
    case 17: {
      const uint64_t d[] = {0x7FF0000000000000ull, 0x7FF8000000000000ull, 0xFFF0000000000000ull,
                            0x7FEFFFFFFFFFFFFFull, 0x41E0000000000000ull, 0xC1E0000000000000ull};
      put(d[Rng() % std::size(d)], 8);
      break;
    }
    case 6:  // a short string: its length, or its text as lead bytes
      if (Rng() % 2) {
        put(Rng() % 2 ? 0xFF : uint64_t(1 + Rng() % 254), 1);
      } else if (at < B.size()) {
        const size_t n = uint8_t(B[at]);
        // Each byte of the text has one chance in three of becoming 0x81 to 0x9F. The length byte
        // stays, and the loop also stops at the end of the data.
        for (size_t k = 1; k <= n && at + k < B.size(); ++k)
          if (Rng() % 3 == 0) B[at + k] = char(0x81 + Rng() % 0x1F);
      }
      break;
    default: {  // a long string, a binary: a length beyond what follows
      // The last entry counts the four length bytes as well: with 100 bytes and the value at 90 it
      // is 10, though only 6 bytes follow the length.
      const uint32_t lengths[] = {0x7FFFFFFF, 0xFFFFFFFF, 0x10000000, uint32_t(B.size()), uint32_t(B.size() - at)};
      put(lengths[Rng() % std::size(lengths)], 4);
      break;
    }
  }
  return true;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFileBytes(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteFileBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream f(Path, std::ios::binary | std::ios::trunc);
  f.write(Bytes.data(), std::streamsize(Bytes.size()));
}

namespace {

// Walks depth first. A stream at the top keeps its bare name, and one called Data in a storage
// Page becomes "Page\Data".
void CollectStreams(IStorage& Storage, const std::string& Prefix, std::vector<std::string>& Out) {
  for (const STATSTG& e : Storage.EnumElements()) {
    if (e.type == STGTY_STREAM) {
      Out.push_back(Prefix + e.pwcsName);
    } else if (e.type == STGTY_STORAGE) {
      // Structured storage requires exclusive sharing for nested storages, even for reading.
      IStoragePtr sub = Storage.OpenStorage(e.pwcsName, STGM_READ | STGM_SHARE_EXCLUSIVE);
      CollectStreams(*sub, Prefix + e.pwcsName + "\\", Out);
    }
  }
}

}  // namespace

std::vector<std::string> CompoundStreamPaths(const std::string& Path) {
  IStoragePtr root = StgOpenStorage(Path, STGM_READ | STGM_SHARE_DENY_WRITE);
  std::vector<std::string> out;
  CollectStreams(*root, "", out);
  return out;
}

void ReplaceCompoundStream(const std::string& Seed, const std::string& StreamPath, const std::string& Bytes,
                           const std::string& Out) {
  // The change is made in a copy, so the seed stays as it was for the next mutation.
  fs::copy_file(Seed, Out, fs::copy_options::overwrite_existing);
  IStoragePtr root = StgOpenStorage(Out, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
  {
    // STGM_CREATE replaces the old stream, so a shorter content leaves no old tail behind. The
    // block ends the stream's use before the commit.
    IStreamPtr s = root->CreateStream(StreamPath, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    if (!Bytes.empty()) s->Write(Bytes.data(), uint32_t(Bytes.size()));
  }
  root->Commit();
}

// Has the signature of TReader::MutateStructure. A file without streams answers false, and
// Generate falls back to byte mutations.
bool MutateCompoundStream(const std::string& Seed, std::mt19937& Rng, const std::string& Out) {
  const std::vector<std::string> streams = CompoundStreamPaths(Seed);
  if (streams.empty()) return false;
  const std::string path = streams[Rng() % streams.size()];
  std::string bytes;
  {
    IStoragePtr root = StgOpenStorage(Seed, STGM_READ | STGM_SHARE_DENY_WRITE);
    IStreamPtr s = root->OpenStream(path, STGM_READ | STGM_SHARE_EXCLUSIVE);
    bytes.resize(size_t(s->Stat().cbSize));
    // Cut to what was really read, which may be less than the size reported.
    if (!bytes.empty()) bytes.resize(s->Read(bytes.data(), uint32_t(bytes.size())));
  }
  // Behind a packing the bytes are what the inner reader sees.
  TStringStream packed(bytes);
  int32_t size = 0;
  if (ReadZLIBHeader(packed, size)) {
    TMemoryStream plain;
    ZLIBDecompressStream(packed, plain, size);
    // From here on bytes holds the unpacked content, and it is written back that way, without
    // being packed again.
    bytes.assign(static_cast<const char*>(plain.Memory()), size_t(plain.Size()));
  }
  // Most streams inside documents and databases are component streams.
  if (Rng() % 2 == 0 && MutateComponentValue(bytes, Rng))
    ReplaceCompoundStream(Seed, path, bytes, Out);
  else
    ReplaceCompoundStream(Seed, path, MutateBytes(bytes, Rng, {}), Out);
  return true;
}

}  // namespace vn::fuzz
