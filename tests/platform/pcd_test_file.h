#pragma once
// Photo CD image packs written by the tests: the signature, the attribute
// byte and the YCC planes of the base images up to a resolution.
#include <functional>
#include <string>

#include "platform/devices/pcd_library.h"
#include "platform/rtl/streams.h"

namespace vn::test {

struct Ycc {
  uint8_t Y, C1, C2;
};

// Colour of pixel (x, y) of a w x h base image; the chroma of a 2 x 2 block
// is that of its top-left pixel.
using YccFill = std::function<Ycc(int x, int y, int w, int h)>;

inline void WritePcdFile(const AnsiString& name, int lastResolution, uint8_t attributes, const YccFill& fill) {
  using namespace vn::devices::pcd;
  std::string bytes(kBaseOffsets[lastResolution] + BaseBytes(lastResolution), '\0');
  bytes.replace(kSignatureOffset, 7, kSignature);
  bytes[kAttributeOffset] = char(attributes);
  for (int r = PCD_BASE_16; r <= lastResolution; ++r) {
    const int w = kBaseWidths[r], h = kBaseHeights[r];
    char* at = bytes.data() + kBaseOffsets[r];
    for (int y = 0; y < h; y += 2) {
      for (int x = 0; x < w; ++x) {
        at[x] = char(fill(x, y, w, h).Y);
        at[w + x] = char(fill(x, y + 1, w, h).Y);
      }
      for (int x = 0; x < w / 2; ++x) {
        const Ycc c = fill(2 * x, y, w, h);
        at[2 * w + x] = char(c.C1);
        at[2 * w + w / 2 + x] = char(c.C2);
      }
      at += 3 * w;
    }
  }
  TFileStream f(name, fmCreate);
  f.WriteBuffer(bytes.data(), int(bytes.size()));
}

}  // namespace vn::test
