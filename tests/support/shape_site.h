#pragma once
// A headless draw site for shape tests: one logical unit is one pixel at
// 100%, objects are painted into a white 24-bit bitmap through DrawTo, and
// component streams are written and read back.
#include <gtest/gtest.h>

#include <memory>

#include "layout/layout_init.h"
#include "layout/site/draw_site.h"
#include "platform/classes/filer.h"
#include "platform/gdi/graphic.h"
#include "platform/rtl/streams.h"

namespace vn::test {

class ShapeSite {
 public:
  explicit ShapeSite(int logWidth = 200, int logHeight = 150) {
    InitializeLayoutModule();
    Site.Scaler()->SetUnitDPI(96);
    Site.SetBorder(false);
    Site.SetLogSize(logWidth, logHeight);
  }
  // The site owns what it holds.
  template <class T>
  T& Add(std::unique_ptr<T> obj) {
    T* raw = obj.release();
    Site.InsertComponent(raw);
    Site.AddObject(raw);
    return *raw;
  }
  // The site's objects painted at Scale percent.
  TBitmap& Render(int scale, TPixelFormat format = pf24bit) {
    Bitmap.SetPixelFormat(format);
    Bitmap.SetSize(0, 0);
    Bitmap.SetSize(Site.LogWidth() * scale / 100, Site.LogHeight() * scale / 100);
    Site.DrawTo(&Bitmap.Canvas(), TPoint{0, 0}, scale);
    return Bitmap;
  }
  TColor At(int x, int y) { return Bitmap.Canvas().Pixels(x, y); }

  TDrawSite Site;
  TBitmap Bitmap;
};

inline AnsiString StreamBytes(TComponent* c) {
  InitializeLayoutModule();
  TMemoryStream s;
  WriteComponentToStream(s, c);
  return AnsiString(static_cast<const char*>(s.Memory()), size_t(s.Size()));
}

// A new instance read from bytes; the caller owns it.
template <class T>
std::unique_ptr<T> ReadBack(const AnsiString& bytes) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), int(bytes.size()));
  s.SetPosition(0);
  std::unique_ptr<TComponent> c(ReadComponentFromStream(s, nullptr));
  auto* t = dynamic_cast<T*>(c.get());
  if (t) c.release();
  return std::unique_ptr<T>(t);
}

}  // namespace vn::test
