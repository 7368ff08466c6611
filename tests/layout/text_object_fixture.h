#pragma once
// For the text object tests: a draw site in document units (254 per inch)
// painted into a white page where one unit is one pixel at 100%, and a
// writer of component-stream bytes by hand, so that streams are compared
// with tables rather than with what the stream writer makes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "layout/layout_init.h"
#include "layout/site/draw_site.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/filer.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text_api.h"
#include "platform/rtl/streams.h"
#include "support/ink_box.h"

namespace vn::test {

class TextSite {
 public:
  explicit TextSite(int w = 800, int h = 600) : FW(w), FH(h) {
    InitializeLayoutModule();
    vn::InstallCanvasText();
    Site.Scaler()->SetUnitDPI(254);
    Site.SetLogSize(w, h);
    Site.SetBorder(false);
  }
  template <class T>
  T& Add(std::unique_ptr<T> obj) {
    T* raw = obj.release();
    Site.InsertComponent(raw);
    Site.AddObject(raw);
    return *raw;
  }
  // The site's objects painted at Scale percent into a white page.
  const vn::Dib& Render(int scale = 100) {
    canvas.SetHandle(nullptr);
    bits = CreateBitmap(FW * scale / 100, FH * scale / 100, 32);
    bits->Fill(bits->ColorToValue(0xFFFFFF));
    dc = CreateBitmapDC(bits, 254);
    SetBkMode(dc.get(), TRANSPARENT);
    canvas.SetHandle(dc.get());
    Site.DrawTo(&canvas, TPoint{0, 0}, scale);
    return *bits;
  }
  ~TextSite() { canvas.SetHandle(nullptr); }
  TRect Ink() const { return InkBox(*bits); }
  uint32_t At(int x, int y) const { return bits->PixelColor(x, y); }

  TDrawSite Site;
  HBITMAP bits;
  std::unique_ptr<vn::DeviceContext> dc;
  TCanvas canvas;

 private:
  int FW, FH;
};

// Component-stream bytes: "TPF0", class, name, properties, end markers.
class StreamBytes {
 public:
  explicit StreamBytes(const std::string& cls) {
    b = "TPF0";
    Short(cls);
    Short("");
  }
  StreamBytes& Int(const std::string& name, int64_t v) {
    Short(name);
    if (v >= -128 && v <= 127) {
      b += char(2);
      b += char(int8_t(v));
    } else if (v >= -32768 && v <= 32767) {
      b += char(3);
      Le(uint64_t(v), 2);
    } else {
      b += char(4);
      Le(uint64_t(v), 4);
    }
    return *this;
  }
  StreamBytes& Bool(const std::string& name, bool v) {
    Short(name);
    b += char(v ? 9 : 8);
    return *this;
  }
  StreamBytes& Ident(const std::string& name, const std::string& v) {
    Short(name);
    b += char(7);
    Short(v);
    return *this;
  }
  StreamBytes& Str(const std::string& name, const std::string& v) {
    Short(name);
    b += char(6);
    Short(v);
    return *this;
  }
  StreamBytes& Strings(const std::string& name, std::initializer_list<std::string> lines) {
    Short(name);
    b += char(1);
    for (const std::string& l : lines) {
      b += char(6);
      Short(l);
    }
    b += char(0);
    return *this;
  }
  StreamBytes& Binary(const std::string& name, const std::string& data) {
    Short(name);
    b += char(0x0A);
    Le(data.size(), 4);
    b += data;
    return *this;
  }
  std::string End() const { return b + std::string(2, '\0'); }

  // 80-bit extended of a value with an exact binary form.
  static std::string Extended(long double v) {
    std::string out(10, '\0');
    if (v == 0) return out;
    int e = 0;
    const long double m = std::frexp(v, &e);  // v = m * 2^e, m in [0.5, 1)
    const uint64_t mant = uint64_t(std::ldexp(m, 64));
    for (int i = 0; i < 8; ++i) out[size_t(i)] = char(mant >> (8 * i));
    const unsigned ex = unsigned(e - 1 + 16383);
    out[8] = char(ex & 0xFF);
    out[9] = char(ex >> 8);
    return out;
  }
  static std::string Le32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
    return s;
  }

 private:
  void Short(const std::string& s) {
    b += char(uint8_t(s.size()));
    b += s;
  }
  void Le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b += char(v >> (8 * i));
  }
  std::string b;
};

inline std::string Written(TComponent* c) {
  TMemoryStream s;
  WriteComponentToStream(s, c);
  return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size()));
}

// A new object read from bytes; the caller owns it.
template <class T>
std::unique_ptr<T> ReadObject(const std::string& bytes) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), int(bytes.size()));
  s.SetPosition(0);
  std::unique_ptr<TComponent> c;
  if (GetClass(T::StaticClass().ClassName()) != &T::StaticClass()) {
    // The name is read as another class (an old name): read into a T.
    auto* made = new T;
    c.reset(made);
    ReadComponentFromStream(s, made);
  } else {
    c.reset(ReadComponentFromStream(s, nullptr));
  }
  auto* t = dynamic_cast<T*>(c.get());
  if (t) c.release();
  return std::unique_ptr<T>(t);
}

// Printable form of stream bytes for failure messages.
inline std::string Shown(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char b[8];
    if (c >= 32 && c < 127)
      std::snprintf(b, sizeof b, "%c", c);
    else
      std::snprintf(b, sizeof b, "<%02X>", c);
    out += b;
  }
  return out;
}

}  // namespace vn::test
