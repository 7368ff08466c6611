// The picture decoders (BMP with its header forms and run lengths, JPEG,
// PNG, Photo CD, icons and metafiles, by file extension) and the stored
// picture data of documents and caches (".pic": the class name, then the
// graphic's data; ".pex": the extended picture stream of previews). Every
// picture read is drawn, since some decoders work only then, and written
// back.
#include <memory>

#include "fuzz/replay.h"
#include "graphics/formats/bmp_format.h"
#include "graphics/formats/jpeg_image.h"
#include "graphics/picture_ex.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/formats/png_image.h"
#include "platform/gdi/picture_formats_extra.h"
#include "platform/pcd_test_file.h"
#include "platform/vcl/application.h"

namespace {

// Drawn at 24 bits first and converted after, so every depth starts from the same picture. The
// divisions truncate: at W = 13 the last column has red 12 * 255 / 13 = 235.
vn::Dib Gradient(int W, int H, int Bits) {
  vn::Dib d(W, H, 24, true);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) d.SetPixel(x, y, d.ColorToValue(RGB(x * 255 / W, y * 255 / H, (x + y) % 256)));
  return Bits == 24 ? d : d.Converted(Bits);
}

std::string BmpOf(const vn::Dib& D) {
  TStringStream s;
  vn::graphics::WriteBmp(D, s);
  return s.DataString();
}

// An 8-bit (or 4-bit) run-length file of 4 x 2 pixels.
std::string RunLengthBmp(int Bits) {
  // The lengths are given because the data holds zero bytes; without them the strings would end at
  // the first one.
  const std::string rle = Bits == 8 ? std::string("\x03\x09\x00\x00\x00\x03\x01\x02\x03\x00\x00\x01", 12)
                                    : std::string("\x05\x12\x00\x00\x00\x03\x12\x30\x00\x00\x01", 11);
  // The pixel data follows both headers and the palette: 54 + 4 * 256 = 1078 at 8 bits, 54 + 4 *
  // 16 = 118 at 4 bits.
  const uint32_t colors = Bits == 8 ? 256 : 16, offset = 14 + 40 + 4 * colors;
  std::string f(offset, '\0');
  // Writes the low n bytes of v, lowest first, so the file comes out the same on any host.
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f[at + size_t(i)] = char(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put(2, offset + uint32_t(rle.size()), 4);
  put(10, offset, 4);
  put(14, 40, 4), put(18, 4, 4), put(22, 2, 4), put(26, 1, 2), put(28, uint32_t(Bits), 2);
  put(30, Bits == 8 ? 1 : 2, 4), put(34, uint32_t(rle.size()), 4), put(46, colors, 4);
  // A grey ramp over the full range: the step is 1 for 256 colours and 17 for 16, so entry 3 of 16
  // becomes 0x333333 and entry 15 white.
  for (uint32_t i = 0; i < colors; ++i) put(54 + 4 * i, i * 0x010101u * (255 / (colors - 1)), 4);
  return f + rle;
}

void WriteSeeds(const std::string& Dir) {
  using vn::fuzz::WriteFileBytes;
  // Must come before CreateGraphicForExtension is used below, as in Read.
  vn::graphics::InitializePictureFormats();
  for (int bits : {1, 4, 8, 16, 24, 32})
    WriteFileBytes(Dir + "depth" + std::to_string(bits) + ".bmp", BmpOf(Gradient(13, 7, bits)));
  WriteFileBytes(Dir + "rle8.bmp", RunLengthBmp(8));
  WriteFileBytes(Dir + "rle4.bmp", RunLengthBmp(4));
  const std::vector<uint8_t> jpeg = vn::graphics::EncodeJPEG(Gradient(40, 24, 24), 80);
  WriteFileBytes(Dir + "colour.jpg", std::string(jpeg.begin(), jpeg.end()));
  // 17 x 9 is one more than a multiple of 8 both ways, so the outer JPEG blocks are only partly
  // filled.
  const std::vector<uint8_t> grey = vn::graphics::EncodeJPEG(Gradient(17, 9, 8), 60);
  WriteFileBytes(Dir + "grey.jpg", std::string(grey.begin(), grey.end()));
  for (bool alpha : {false, true}) {
    TStringStream s;
    vn::graphics::WritePNG(Gradient(21, 11, alpha ? 32 : 24), alpha, s);
    WriteFileBytes(Dir + (alpha ? "alpha.png" : "opaque.png"), s.DataString());
  }
  vn::test::WritePcdFile(Dir + "photo.pcd", PCD_BASE_16, 0, [](int x, int y, int, int) {
    return vn::test::Ycc{uint8_t(x), uint8_t(y), 128};
  });
  // Stored pictures of every class that documents hold.
  auto stored = [&](const char* Name, std::unique_ptr<TGraphic> G) {
    TPicture p;
    p.SetGraphicOwned(std::move(G));
    TStringStream data;
    WritePictureData(p, data);
    WriteFileBytes(Dir + Name + ".pic", data.DataString());
    TPictureEx ex;
    ex.Assign(&p);
    TStringStream exData;
    ex.SaveToStream(exData);
    WriteFileBytes(Dir + Name + ".pex", exData.DataString());
  };
  for (const char* ext : {"bmp", "jpg", "png"}) {
    std::unique_ptr<TGraphic> g = CreateGraphicForExtension(ext);
    // Loads files written earlier in this function, so this loop has to stay after them.
    g->LoadFromFile(Dir + (std::string(ext) == "bmp"   ? "depth8.bmp"
                           : std::string(ext) == "jpg" ? "colour.jpg"
                                                       : "alpha.png"));
    stored(ext, std::move(g));
  }
}

void Use(TGraphic* G) {
  // Read passes on whatever graphic the stream gave, which may be null or empty; neither is drawn
  // or written.
  if (!G || G->Empty()) return;
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(64, 64);
  // Scaling to a fixed 64 x 64 keeps the target small whatever size the picture claims.
  target.Canvas().StretchDraw({0, 0, 64, 64}, G);
  TMemoryStream back;
  G->SaveToStream(back);
}

void Read(const std::string& Path) {
  vn::graphics::InitializePictureFormats();
  // A path without a dot makes rfind return npos, and npos + 1 is 0, so the whole path is taken as
  // the extension.
  const std::string ext = Path.substr(Path.rfind('.') + 1);
  if (ext == "pic" || ext == "pex") {
    const std::string bytes = vn::fuzz::ReadFileBytes(Path);
    TStringStream s(bytes);
    // The extension alone chooses the reader; the bytes are not examined first.
    if (ext == "pic") {
      TPicture p;
      ReadPictureData(p, s);
      // Called inside the branch because the graphic belongs to p and is gone once p leaves scope.
      Use(p.Graphic());
    } else {
      TPictureEx p;
      p.LoadFromStream(s);
      Use(p.Graphic());
    }
    return;
  }
  std::unique_ptr<TGraphic> g = CreateGraphicForExtension(ext);
  // An extension with no graphic class ends the run here, before the file is opened.
  if (!g) return;
  g->LoadFromFile(Path);
  Use(g.get());
}

}  // namespace

int main(int argc, char** argv) {
  return vn::fuzz::Main(argc, argv, {"pictures", WriteSeeds, Read, nullptr, true});
}
