#include "platform/rtl/ansi_string.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <memory>
#include <vector>

#include "platform/rtl/little_endian.h"

namespace vn {
namespace {

// Length of the input character at p, so an unmappable one is skipped whole.
std::size_t Utf8CharLen(const char* p, std::size_t left) {
  auto c = static_cast<unsigned char>(*p);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  return n > left ? left : n;
}

std::size_t SjisCharLen(const char* p, std::size_t left) {
  auto c = static_cast<unsigned char>(*p);
  bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  return lead && left >= 2 ? 2 : 1;
}

std::size_t Utf16CharLen(const char* p, std::size_t left) {
  if (left < 4) return left < 2 ? left : 2;
  auto hi = static_cast<unsigned char>(p[1]);  // little-endian unit
  return (hi >= 0xD8 && hi <= 0xDB) ? 4 : 2;
}

using CharLen = std::size_t (*)(const char*, std::size_t);

// Set once a thread's converters are gone: objects destroyed after them
// (statics at exit) still convert, with a converter of their own.
thread_local bool tConvertersGone = false;

// One converter per direction and thread: opening one costs far more than
// most conversions.
class TConverters {
 public:
  ~TConverters() {
    tConvertersGone = true;
    for (auto& e : FEntries) iconv_close(e.cd);
  }
  iconv_t Get(const char* to, const char* from) {
    for (auto& e : FEntries)
      if (std::strcmp(e.to, to) == 0 && std::strcmp(e.from, from) == 0) {
        iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
        return e.cd;
      }
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert text");
    FEntries.push_back({to, from, cd});
    return cd;
  }

 private:
  struct Entry {
    const char* to;  // string literals of the callers
    const char* from;
    iconv_t cd;
  };
  std::vector<Entry> FEntries;
};

// iconv with "?" for what the target cannot hold; never throws on bad input.
std::string Convert(const char* to, const char* from, const char* in, std::size_t len, CharLen charLen,
                    const std::string& replacement) {
  static thread_local TConverters converters;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  std::unique_ptr<void, int (*)(iconv_t)> own(nullptr, iconv_close);
  if (tConvertersGone) {
    cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert text");
    own.reset(cd);
  } else {
    cd = converters.Get(to, from);
  }
  std::string out;
  out.resize(len * 4 + 8);
  char* src = const_cast<char*>(in);
  std::size_t srcLeft = len;
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  while (srcLeft > 0) {
    std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      std::size_t used = dst - out.data();
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL: replace one input character.
    std::size_t skip = charLen(src, srcLeft);
    src += skip;
    srcLeft -= skip;
    if (dstLeft < replacement.size() + 8) {
      std::size_t used = dst - out.data();
      out.resize(out.size() * 2 + replacement.size());
      dst = out.data() + used;
      dstLeft = out.size() - used;
    }
    std::copy(replacement.begin(), replacement.end(), dst);
    dst += replacement.size();
    dstLeft -= replacement.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(dst - out.data());
  return out;
}

}  // namespace

AnsiString Utf8ToSjis(const char* utf8, std::size_t len) {
  return Convert("CP932", "UTF-8", utf8, len, Utf8CharLen, "?");
}

std::string SjisToUtf8(const AnsiString& sjis) {
  return Convert("UTF-8", "CP932", sjis.data(), sjis.size(), SjisCharLen, "?");
}

WideString SjisToWide(const AnsiString& sjis) {
  std::string bytes = Convert("UTF-16LE", "CP932", sjis.data(), sjis.size(), SjisCharLen, std::string("?\0", 2));
  WideString w(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = static_cast<char16_t>(LoadLE16(bytes.data() + 2 * i));
  return w;
}

AnsiString WideToSjis(const WideString& wide) {
  std::string bytes(wide.size() * 2, '\0');
  for (std::size_t i = 0; i < wide.size(); ++i) StoreLE16(bytes.data() + 2 * i, wide[i]);
  return Convert("CP932", "UTF-16LE", bytes.data(), bytes.size(), Utf16CharLen, "?");
}

}  // namespace vn
