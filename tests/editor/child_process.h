#pragma once
// Child processes of a test: started with an environment of the test's
// own, in their own process group, and ended with it when the test ends.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vn::test {

using namespace std::chrono_literals;

// This process's environment without the variables named (each "NAME="),
// with the given ones added.
inline std::vector<std::string> ChildEnvironment(const std::vector<std::string>& Replaced,
                                                 const std::vector<std::string>& Added) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& name : Replaced) replaced |= entry.rfind(name, 0) == 0;
    if (!replaced) out.push_back(entry);
  }
  out.insert(out.end(), Added.begin(), Added.end());
  return out;
}

inline bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  return false;
}

// A child process of the test's own, ended (if still running) when it goes.
class Child {
 public:
  Child(std::vector<std::string> argv, const std::vector<std::string>& env, int keepFd = -1) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> envStrings = env;
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    posix_spawn_file_actions_adddup2(&actions, devnull, 0);
    posix_spawn_file_actions_adddup2(&actions, devnull, 1);
    if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that what it starts ends with it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    if (posix_spawnp(&FPid, args[0], &actions, &attr, args.data(), envp.data()) != 0) FPid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(devnull);
  }
  ~Child() {
    if (FPid <= 0 || FStatus) return;
    ::kill(-FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
  }
  bool Started() const { return FPid > 0; }
  // The exit status once it ended within the time, else nothing.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!FStatus && std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(FPid, &status, WNOHANG) == FPid)
        FStatus = status;
      else
        std::this_thread::sleep_for(20ms);
    }
    return FStatus;
  }

 private:
  pid_t FPid = -1;
  std::optional<int> FStatus;
};

}  // namespace vn::test
