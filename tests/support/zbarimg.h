#pragma once
// Reading symbols back with zbarimg, the real decoder the tests check against.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline bool HaveZbarimg() {
  static const bool found = std::system("command -v zbarimg >/dev/null 2>&1") == 0;
  return found;
}

// What zbarimg reads (UTF-8) from a grey picture of w x h bytes, without its
// closing newline; empty when it finds nothing.
inline std::string ZbarDecode(const std::string& grey, int w, int h, const std::string& name) {
  std::string path = (std::filesystem::temp_directory_path() / (name + ".pgm")).string();
  {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << w << " " << h << "\n255\n" << grey;
  }
  std::string command = "zbarimg --raw -q '" + path + "' 2>/dev/null";
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, got);
    pclose(pipe);
  }
  std::filesystem::remove(path);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}
