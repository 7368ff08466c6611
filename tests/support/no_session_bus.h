#pragma once
// No session bus can be found while this lives: no address, no display to
// start one for, no runtime folder holding one. So no developer's keyring
// is ever touched, and secrets go to the sealed store.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace vn::test {

class NoSessionBus {
 public:
  NoSessionBus() {
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) {
      const char* v = std::getenv(name);
      FSaved[name] = v ? std::optional<std::string>(v) : std::nullopt;
      ::unsetenv(name);
    }
    const std::filesystem::path runtime = std::filesystem::temp_directory_path() / "no-bus-runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  ~NoSessionBus() {
    for (const auto& [name, value] : FSaved)
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
  }
  NoSessionBus(const NoSessionBus&) = delete;
  NoSessionBus& operator=(const NoSessionBus&) = delete;

 private:
  std::map<std::string, std::optional<std::string>> FSaved;
};

}  // namespace vn::test
