// Builds the preset image-quality styles from their readable source:
//   vn_effect_styles SOURCE OUTPUT
// SOURCE holds one style a line ("title | brightness | contrast | focus |
// RRGGBB or none"; "#" starts a comment); OUTPUT is the INI file the
// effect page reads, in Shift-JIS, one section a style. Same source, same bytes.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/ansi_string.h"

namespace {

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

int Number(const std::string& s, int lo, int hi, int line) {
  std::size_t used = 0;
  const int v = std::stoi(s, &used);
  if (used != s.size() || v < lo || v > hi)
    throw std::runtime_error("line " + std::to_string(line) + ": " + s + " is outside " + std::to_string(lo) +
                             ".." + std::to_string(hi));
  return v;
}

// RRGGBB as the decimal $00BBGGRR colour; empty for none.
std::string Tint(const std::string& s, int line) {
  if (s == "none") return {};
  if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw std::runtime_error("line " + std::to_string(line) + ": RRGGBB or none expected: " + s);
  const unsigned long rgb = std::stoul(s, nullptr, 16);
  const unsigned long color = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  return std::to_string(color);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE OUTPUT\n", argv[0]);
    return 2;
  }
  try {
    std::ifstream in(argv[1]);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    std::ostringstream out;
    std::string text;
    int line = 0, count = 0;
    while (std::getline(in, text)) {
      ++line;
      text = Trim(text.substr(0, text.find('#')));
      if (text.empty()) continue;
      std::vector<std::string> f;
      std::istringstream fields(text);
      for (std::string part; std::getline(fields, part, '|');) f.push_back(Trim(part));
      if (f.size() != 5 || f[0].empty())
        throw std::runtime_error("line " + std::to_string(line) + ": five fields expected");
      char section[16];
      std::snprintf(section, sizeof section, "Style%02d", ++count);
      out << '[' << section << "]\r\nTitle=" << f[0] << "\r\n";
      out << "Brightness=" << Number(f[1], -100, 100, line) << "\r\n";
      out << "Contrast=" << Number(f[2], -100, 100, line) << "\r\n";
      out << "Focus=" << Number(f[3], -10, 10, line) << "\r\n";
      const std::string tint = Tint(f[4], line);
      if (!tint.empty()) out << "Color=" << tint << "\r\n";
      out << "\r\n";
    }
    const AnsiString sj = vn::Utf8ToSjis(out.str());
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(sj.data(), std::streamsize(sj.size()));
    if (!file.flush()) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vn_effect_styles: %s\n", e.what());
    return 1;
  }
  return 0;
}
