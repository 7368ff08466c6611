// The probe that package tests start from an unpacked package. It records
// its arguments, its working folder and the files there (mode, size, a
// hash) into $VN_PROBE_RECORD, then does what $VN_PROBE_ACTION says:
// "exit:N" ends with status N, "crash" aborts, "wait" waits to be killed.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

uint64_t Fnv1a(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint64_t h = 1469598103934665603ull;
  char c;
  while (in.get(c)) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("VN_PROBE_RECORD");
  const char* action = std::getenv("VN_PROBE_ACTION");
  if (!record) return 90;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return 91;
  const std::string temp = std::string(record) + ".part";
  std::FILE* out = std::fopen(temp.c_str(), "w");
  if (!out) return 92;
  std::fprintf(out, "pid %ld\n", static_cast<long>(getpid()));
  for (int i = 0; i < argc; ++i) std::fprintf(out, "arg %s\n", argv[i]);
  struct stat st {};
  stat(".", &st);
  std::fprintf(out, "cwd %s %o\n", cwd, static_cast<unsigned>(st.st_mode & 07777));
  std::vector<std::string> names;
  if (DIR* d = opendir(".")) {
    while (const dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    lstat(n.c_str(), &st);
    std::fprintf(out, "file %o %lld %016llx %s\n", static_cast<unsigned>(st.st_mode & 07777),
                 static_cast<long long>(st.st_size), static_cast<unsigned long long>(Fnv1a(n)), n.c_str());
  }
  std::fclose(out);
  // Complete before it is seen.
  std::rename(temp.c_str(), record);
  const std::string what = action ? action : "";
  if (what == "crash") std::abort();
  if (what == "wait")
    for (;;) pause();
  if (what.rfind("exit:", 0) == 0) return std::atoi(what.c_str() + 5);
  return 0;
}
