#pragma once
// A bitmap with a memory device context on it, for tests of the drawing
// calls, and its pixels as text rows to compare with a picture in the test.
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/gdi/dc.h"

namespace vn::test {

struct DcCanvas {
  HBITMAP bits;
  std::unique_ptr<vn::DeviceContext> dc;
  DcCanvas(int w, int h, int bitCount = 24, COLORREF fill = 0xFFFFFF) : bits(CreateBitmap(w, h, bitCount)) {
    bits->Fill(bits->ColorToValue(fill));
    dc = CreateCompatibleDC(nullptr);
    SelectObject(dc.get(), bits);
  }
  HDC operator*() const { return dc.get(); }
  // One character per pixel: '#' black, '.' white, 'o' anything else.
  std::string Rows() const {
    std::string out;
    for (int y = 0; y < bits->Height(); ++y) {
      for (int x = 0; x < bits->Width(); ++x) {
        const COLORREF c = bits->PixelColor(x, y);
        out += c == 0 ? '#' : c == 0xFFFFFF ? '.' : 'o';
      }
      out += '\n';
    }
    return out;
  }
};

// Rows of a picture, each ended by a line break as Rows() ends them.
inline std::string Join(std::initializer_list<const char*> rows) {
  std::string s;
  for (const char* r : rows) s += std::string(r) + "\n";
  return s;
}

}  // namespace vn::test
