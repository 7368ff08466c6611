/*
 * Gives a test a blank page to draw a code on and reads the code back from the finished pixels. At
 * 254 pixels per inch one pixel is a tenth of a millimetre.
 */
#pragma once
// A page at 254 pixels per inch (logical units are document units and
// pixels) for drawing codes, and what zbarimg reads from it.
#include <memory>
#include <string>

#include "platform/gdi/canvas.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/text_api.h"
#include "support/zbarimg.h"

struct CodePage {
  HBITMAP bits;
  std::unique_ptr<vn::DeviceContext> dc;
  TCanvas canvas;
  CodePage(int w, int h, COLORREF paper = 0xFFFFFF) : bits(CreateBitmap(w, h, 32)) {
    vn::InstallCanvasText();
    bits->Fill(bits->ColorToValue(paper));
    dc = CreateBitmapDC(bits, 254);
    canvas.SetHandle(dc.get());
    canvas.Font().SetPixelsPerInch(254);
    canvas.Font().SetName("ＭＳ ゴシック"_sj);
    // A negative height sets the character height, without the internal leading.
    canvas.Font().SetHeight(-40);
    canvas.Font().SetColor(clBlack);
  }
  // Detaches the canvas while the device context it draws on still exists.
  ~CodePage() { canvas.SetHandle(nullptr); }
  COLORREF Color(int x, int y) const { return bits->PixelColor(x, y); }
  bool Dark(int x, int y) const { return (Color(x, y) & 0xFF) < 128; }
  std::string Decode(const std::string& name) const {
    const int w = bits->Width(), h = bits->Height();
    // One byte per pixel, taken from the red channel, row after row without padding.
    std::string grey(size_t(w) * h, '\0');
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) grey[size_t(y) * w + x] = char(Color(x, y) & 0xFF);
    return ZbarDecode(grey, w, h, name);
  }
};
