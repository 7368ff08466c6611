// Renders the artwork of data/skin into the resource packs the program
// reads: every entry of the skin table at its size and at twice its size,
// as entries of a 32-bit resource file (see graphics/skin_resources.h).
//   vn_skin_builder <data/skin folder> <output folder> [<generated folder>]
// An entry whose source is a ".bmp" file is a picture a content builder drew:
// it is taken from the generated folder as it stands ("<name>.bmp" and
// "<name>@2x.bmp"), keeping its pixel format.
// and renders one picture as a square PNG of the given size (the icons the
// desktop shows for the installed program):
//   vn_skin_builder --png <picture.svg> <size> <output.png>
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/zlib_container.h"
#include "graphics/skin_resources.h"
#include "platform/rtl/streams.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void Align4(Bytes& b) {
  while (b.size() % 4) b.push_back(0);
}

// A type or name field: a number as $FFFF + id, a text as UTF-16 + 0.
void PutId(Bytes& b, const std::string& text, int number) {
  if (number >= 0) {
    Put16(b, 0xFFFF);
    Put16(b, uint32_t(number));
    return;
  }
  for (QChar c : QString::fromStdString(text)) Put16(b, c.unicode());
  Put16(b, 0);
}

void PutEntry(Bytes& file, const std::string& type, int typeNumber, const std::string& name, const Bytes& data) {
  Bytes header;
  PutId(header, type, typeNumber);
  PutId(header, name, name.empty() ? 0 : -1);
  Align4(header);
  Put32(header, 0);       // data version
  Put16(header, 0x1030);  // memory flags: movable, pure, discardable
  Put16(header, 0x0411);  // language: Japanese
  Put32(header, 0);       // version
  Put32(header, 0);       // characteristics
  Put32(file, uint32_t(data.size()));
  Put32(file, uint32_t(header.size() + 8));
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), data.begin(), data.end());
  Align4(file);
}

// A 24-bit DIB without file header, bottom-up rows padded to 4 bytes.
Bytes Dib24(const QImage& source) {
  const QImage img = source.convertToFormat(QImage::Format_RGB888);
  const int w = img.width(), h = img.height(), stride = (w * 3 + 3) & ~3;
  Bytes b;
  Put32(b, 40);
  Put32(b, uint32_t(w));
  Put32(b, uint32_t(h));
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, uint32_t(stride * h));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = h - 1; y >= 0; --y) {
    const uchar* row = img.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      b.push_back(row[x * 3 + 2]);
      b.push_back(row[x * 3 + 1]);
      b.push_back(row[x * 3]);
    }
    for (int pad = w * 3; pad < stride; ++pad) b.push_back(0);
  }
  return b;
}

// A BMP file (file header and DIB) packed in the zlib container.
Bytes PackedBmp(const QImage& img) {
  const Bytes dib = Dib24(img);
  Bytes file;
  file.push_back('B');
  file.push_back('M');
  Put32(file, uint32_t(14 + dib.size()));
  Put32(file, 0);
  Put32(file, 14 + 40);
  file.insert(file.end(), dib.begin(), dib.end());
  TMemoryStream source, packed;
  source.WriteBuffer(file.data(), int(file.size()));
  source.SetPosition(0);
  ZLIBCompressStream(source, packed, 3);
  const auto* bytes = static_cast<const uint8_t*>(packed.Memory());
  return Bytes(bytes, bytes + packed.Size());
}

Bytes Png(const QImage& img) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return Bytes(out.begin(), out.end());
}

QImage Render(QSvgRenderer& svg, const vn::graphics::skin::SkinEntry& e, int scale) {
  const bool bitmap = vn::graphics::skin::IsOpaqueType(e);
  QImage img(e.Width * scale, e.Height * scale, QImage::Format_ARGB32_Premultiplied);
  img.fill(bitmap ? QColor(QRgb(0xFF000000 | e.Background)) : QColor(Qt::transparent));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  svg.render(&p, QRectF(0, 0, img.width(), img.height()));
  return img;
}

// A drawn BMP file of the entry's size at one scale, as its DIB.
bool ReadDrawnDib(const QString& file, const vn::graphics::skin::SkinEntry& e, int scale, Bytes& dib) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "%s: cannot read\n", qPrintable(file));
    return false;
  }
  const QByteArray bytes = in.readAll();
  const QImage img = QImage::fromData(bytes, "BMP");
  if (bytes.size() < 14 + 40 || !bytes.startsWith("BM") || img.width() != e.Width * scale ||
      img.height() != e.Height * scale) {
    std::fprintf(stderr, "%s: not a BMP picture of %d x %d\n", qPrintable(file), e.Width * scale,
                 e.Height * scale);
    return false;
  }
  dib.assign(bytes.begin() + 14, bytes.end());
  return true;
}

bool PutDrawnBitmap(Bytes& file, const vn::graphics::skin::SkinEntry& e, const QString& generated) {
  const QString stem = generated + QString(e.Svg).chopped(4);
  for (int scale = 1; scale <= 2; ++scale) {
    Bytes dib;
    if (!ReadDrawnDib(scale == 1 ? stem + ".bmp" : stem + "@2x.bmp", e, scale, dib)) return false;
    PutEntry(file, "", 2, scale == 1 ? std::string(e.Name) : vn::graphics::skin::DoubleSizeName(e.Name), dib);
  }
  return true;
}

}  // namespace

int RenderPng(const char* svgFile, int size, const char* pngFile) {
  QSvgRenderer svg{QString::fromLocal8Bit(svgFile)};
  if (!svg.isValid() || size <= 0 || size > 4096) {
    std::fprintf(stderr, "%s: not a readable SVG picture or a bad size\n", svgFile);
    return 1;
  }
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, size, size));
  }
  QSaveFile out(QString::fromLocal8Bit(pngFile));
  if (!out.open(QIODevice::WriteOnly) || !img.save(&out, "PNG") || !out.commit()) {
    std::fprintf(stderr, "%s: cannot write\n", pngFile);
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--png") {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RenderPng(argv[2], std::atoi(argv[3]), argv[4]);
  }
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <skin source folder> <output folder> [<generated folder>]\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString source = QString::fromLocal8Bit(argv[1]) + "/";
  const QString output = QString::fromLocal8Bit(argv[2]) + "/";
  const QString generated = argc == 4 ? QString::fromLocal8Bit(argv[3]) + "/" : QString();

  std::map<std::string, Bytes> files;
  for (const auto& e : vn::graphics::skin::SkinTable()) {
    Bytes& file = files[e.File];
    if (file.empty()) PutEntry(file, "", 0, "", {});  // the customary empty first entry
    if (QString(e.Svg).endsWith(".bmp")) {
      if (!PutDrawnBitmap(file, e, generated)) return 1;
      continue;
    }
    QSvgRenderer svg(source + e.Svg);
    if (!svg.isValid()) {
      std::fprintf(stderr, "%s: not a readable SVG picture\n", qPrintable(source + e.Svg));
      return 1;
    }
    for (int scale = 1; scale <= 2; ++scale) {
      const QImage img = Render(svg, e, scale);
      const std::string name = scale == 1 ? std::string(e.Name) : vn::graphics::skin::DoubleSizeName(e.Name);
      if (vn::graphics::skin::IsBitmapType(e))
        PutEntry(file, "", 2, name, Dib24(img));
      else if (vn::graphics::skin::IsOpaqueType(e))
        PutEntry(file, e.Type, -1, name, PackedBmp(img));
      else
        PutEntry(file, e.Type, -1, name, Png(img));
    }
  }
  for (const auto& [name, bytes] : files) {
    QSaveFile out(output + QString::fromStdString(name));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()) ||
        !out.commit()) {
      std::fprintf(stderr, "%s: cannot write\n", qPrintable(out.fileName()));
      return 1;
    }
  }
  return 0;
}
