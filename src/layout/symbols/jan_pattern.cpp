#include "layout/symbols/jan_pattern.h"

#include <cstring>

namespace vn::layout::jan {

const char* const SetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                              "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const SetB[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                              "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const SetC[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                              "1001110", "1010000", "1000100", "1001000", "1110100"};
const char* const Parity[10] = {"OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO", "OEOOEE",
                                "OEEOOE", "OEEEOO", "OEOEOE", "OEOEEO", "OEEOEO"};

bool IsDrawableCode(const AnsiString& Code) {
  if (Code.size() != 13 && Code.size() != 8) return false;
  for (char c : Code)
    if (c < '0' || c > '9') return false;
  return true;
}

std::vector<Part> Parts(const AnsiString& Code) {
  if (!IsDrawableCode(Code)) return {};
  const size_t first = Code.size() == 13 ? 1 : 0, half = Code.size() / 2;
  const char* sets = Code.size() == 13 ? Parity[Code[0] - '0'] : "OOOO";
  std::vector<Part> parts;
  int m = 0;
  auto add = [&](const char* modules, char digit) {
    parts.push_back({m, modules, digit});
    m += static_cast<int>(std::strlen(modules));
  };
  add(StartGuard, 0);
  for (size_t i = 0; i < half; ++i) {
    const char c = Code[first + i];
    add((sets[i] == 'O' ? SetA : SetB)[c - '0'], c);
  }
  add(CentreGuard, 0);
  for (size_t i = first + half; i < Code.size(); ++i) add(SetC[Code[i] - '0'], Code[i]);
  add(EndGuard, 0);
  return parts;
}

AnsiString ModulePattern(const AnsiString& Code) {
  AnsiString s;
  for (const Part& p : Parts(Code)) s += p.Modules;
  return s;
}

int SymbolModuleCount(const AnsiString& Code) {
  const AnsiString modules = ModulePattern(Code);
  return modules.empty() ? 0 : static_cast<int>(modules.size()) + 2 * QuietZone;
}

}  // namespace vn::layout::jan
