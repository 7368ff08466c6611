// 80-bit extended values as the component stream stores them: 64-bit
// significand with an explicit integer bit, 15-bit exponent biased by 16383.
#include <cmath>
#include <cstring>

#include "platform/classes/filer.h"
#include "platform/rtl/little_endian.h"

namespace vn {

double ExtendedToDouble(const uint8_t bytes[10]) {
  const uint64_t mantissa = LoadLE64(bytes);
  const uint16_t signAndExponent = LoadLE16(bytes + 8);
  const int exponent = signAndExponent & 0x7FFF;
  const bool negative = (signAndExponent & 0x8000) != 0;
  double value;
  if (exponent == 0x7FFF) {
    value = (mantissa << 1) == 0 ? INFINITY : NAN;
  } else if (mantissa == 0) {
    value = 0.0;
  } else {
    // One rounding (to 53 bits) in the conversion, then an exact scaling in the
    // normal range; ldexp gives infinity on overflow.
    value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  }
  return negative ? -value : value;
}

void DoubleToExtended(double value, uint8_t bytes[10]) {
  uint64_t mantissa = 0;
  int exponent = 0;
  const bool negative = std::signbit(value);
  if (std::isnan(value)) {
    exponent = 0x7FFF;
    mantissa = 0xC000000000000000ull;
  } else if (std::isinf(value)) {
    exponent = 0x7FFF;
    mantissa = 0x8000000000000000ull;
  } else if (value != 0.0) {
    int e = 0;
    double m = std::frexp(std::fabs(value), &e);  // m in [0.5, 1), exact
    mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
    exponent = e - 1 + 16383;
  }
  StoreLE64(bytes, mantissa);
  StoreLE16(bytes + 8, static_cast<uint16_t>((exponent & 0x7FFF) | (negative ? 0x8000 : 0)));
}

}  // namespace vn
