#pragma once
// Format as the run-time library does: %[index:][-][width][.precision]type
// with the types d u x X e f g n s p and "%%"; width and precision may be
// "*" (taken from the arguments). x gives upper-case digits like X.
// Errors raise EConvertError.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/sysutils.h"

// One argument of Format.
class TVarRec {
 public:
  enum TKind { vtInteger, vtInt64, vtUInt64, vtExtended, vtString, vtChar, vtPointer };
  TVarRec(int v) : FKind(vtInteger), FInt(v) {}
  TVarRec(unsigned v) : FKind(vtInt64), FInt(v) {}
  TVarRec(long v) : FKind(vtInt64), FInt(v) {}
  TVarRec(long long v) : FKind(vtInt64), FInt(v) {}
  TVarRec(unsigned long v) : FKind(vtUInt64), FInt(static_cast<int64_t>(v)) {}
  TVarRec(unsigned long long v) : FKind(vtUInt64), FInt(static_cast<int64_t>(v)) {}
  TVarRec(short v) : FKind(vtInteger), FInt(v) {}
  TVarRec(unsigned short v) : FKind(vtInteger), FInt(v) {}
  TVarRec(double v) : FKind(vtExtended), FFloat(v) {}
  TVarRec(float v) : FKind(vtExtended), FFloat(v) {}
  TVarRec(long double v) : FKind(vtExtended), FFloat(static_cast<double>(v)) {}
  TVarRec(char v) : FKind(vtChar), FStr(&FCharBuf, 1), FCharBuf(v) {}
  TVarRec(const char* v) : FKind(vtString), FStr(v ? v : "") {}
  TVarRec(const AnsiString& v) : FKind(vtString), FStr(v) {}
  TVarRec(std::string_view v) : FKind(vtString), FStr(v) {}
  TVarRec(const void* v) : FKind(vtPointer), FPtr(v) {}
  TVarRec(const TVarRec& o)
      : FKind(o.FKind), FInt(o.FInt), FFloat(o.FFloat), FStr(o.FStr), FPtr(o.FPtr), FCharBuf(o.FCharBuf) {
    if (FKind == vtChar) FStr = std::string_view(&FCharBuf, 1);
  }
  TVarRec& operator=(const TVarRec&) = delete;

  TKind Kind() const { return FKind; }
  bool IsInteger() const { return FKind == vtInteger || FKind == vtInt64 || FKind == vtUInt64; }
  int64_t AsInt64() const { return FInt; }
  double AsFloat() const {
    return FKind == vtExtended ? FFloat
           : FKind == vtUInt64 ? static_cast<double>(static_cast<uint64_t>(FInt))
                               : static_cast<double>(FInt);
  }
  std::string_view AsString() const { return FStr; }
  const void* AsPointer() const { return FPtr; }

 private:
  TKind FKind;
  int64_t FInt = 0;
  double FFloat = 0;
  std::string_view FStr;
  const void* FPtr = nullptr;
  char FCharBuf = 0;
};

AnsiString Format(const AnsiString& format, std::initializer_list<TVarRec> args);

template <class... Args>
AnsiString Format(const AnsiString& format, const Args&... args) {
  return Format(format, {TVarRec(args)...});
}
