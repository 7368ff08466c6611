#pragma once
// JAN bar codes (EAN-13 and EAN-8) as modules: the number sets, the guards and
// the parts of a symbol from its digits. Pure computation, no drawing.
#include <vector>

#include "platform/rtl/ansi_string.h"

namespace vn::layout::jan {
// Seven-module patterns ("0" light, "1" dark) of the number sets A (odd
// parity), B (even parity) and C (right half), by digit.
extern const char* const SetA[10];
extern const char* const SetB[10];
extern const char* const SetC[10];
// The sets of the six left-half digits of an EAN-13, by leading digit: "O"
// set A, "E" set B.
extern const char* const Parity[10];
constexpr const char* StartGuard = "101";
constexpr const char* CentreGuard = "01010";
constexpr const char* EndGuard = "101";
// The light modules on either side of the symbol.
constexpr int QuietZone = 7;

// True for 13 or 8 characters, every one a digit: only such a code indexes
// the tables. The check digit is not examined.
bool IsDrawableCode(const AnsiString& Code);

// One guard or one digit's seven modules, left to right.
struct Part {
  // The first module, counted from the symbol's left guard.
  int First;
  const char* Modules;
  // The digit the part encodes; 0 for a guard.
  char Digit;
};
// The guards and digits of the symbol proper, in order; empty for a code
// that cannot be drawn. The leading digit of an EAN-13 has no part: it only
// chooses the sets of the left half.
std::vector<Part> Parts(const AnsiString& Code);
// The dark and light modules of the symbol proper (95 or 67), guards
// included; empty for a code that cannot be drawn.
AnsiString ModulePattern(const AnsiString& Code);
// The modules of the symbol with both quiet zones (109 or 81); 0 for a code
// that cannot be drawn.
int SymbolModuleCount(const AnsiString& Code);
}  // namespace vn::layout::jan
