/*
 * Cuts one cell out of a PNG strip in the program's resources and returns it as an opaque bitmap.
 * LoadFillArtwork tries the double-size strip first on a dense screen, falls back to the plain
 * one, and flattens the chosen cell onto the background colour.
 */
#include "dialogs/fill/fill_artwork.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <memory>

#include "graphics/resource_images.h"
#include "graphics/skin_resources.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/dib_qt.h"

namespace {

QImage SkinPng(const AnsiString& Name) {
  try {
    TResStream stream("", Name, TResId(AnsiString("PNG")));
    std::string bytes(size_t(stream.Size()), '\0');
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), int(bytes.size()));
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "PNG");
  } catch (const Exception&) {
    // A resource that cannot be read becomes a null image, which is what the caller's fallback
    // tests for.
    return QImage();
  }
}

}  // namespace

double ScreenPixelRatio() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->devicePixelRatio() : 1.0;
}

bool LoadFillArtwork(const char* Name, int Index, int CellW, int CellH, double Ratio, TColor Background,
                     TBitmap& Picture) {
  const bool doubled = Ratio >= vn::graphics::skin::DoubleSizeRatio;
  QImage strip = doubled ? SkinPng(vn::graphics::skin::DoubleSizeName(Name)) : QImage();
  if (strip.isNull()) {
    strip = SkinPng(Name);
    if (strip.isNull()) return false;
  }
  // The scale comes from the strip's real height, not from the name that was loaded. With 48 x 48
  // cells, a strip 96 high gives k = 2, so cell 3 starts at x = 288 and measures 96 x 96.
  const int k = strip.height() / CellH >= 2 ? 2 : 1;
  const QRect cell(Index * CellW * k, 0, CellW * k, CellH * k);
  if (!strip.rect().contains(cell)) return false;
  const uint32_t rgb = uint32_t(ColorToRGB(Background));
  QImage flat(cell.size(), QImage::Format_RGB32);
  flat.fill(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
  QPainter(&flat).drawImage(QPoint(0, 0), strip, cell);
  Picture.SetHandle(std::make_shared<vn::Dib>(vn::DibFromImage(flat)));
  return true;
}
