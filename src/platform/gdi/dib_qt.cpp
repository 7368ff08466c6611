#include "platform/gdi/dib_qt.h"

#include <cstring>

namespace vn {

QImage DibView(Dib& dib) {
  if (dib.Empty() || !dib.TopDown()) return QImage();
  QImage::Format format;
  switch (dib.BitCount()) {
    case 1: format = QImage::Format_Mono; break;
    case 8: format = QImage::Format_Indexed8; break;
    case 15: format = QImage::Format_RGB555; break;
    case 16:
      if (!dib.Is565()) return QImage();
      format = QImage::Format_RGB16;
      break;
    case 24: format = QImage::Format_BGR888; break;
    case 32: format = QImage::Format_RGB32; break;
    default: return QImage();
  }
  if (dib.BitCount() == 15 && !dib.Is555()) return QImage();
  QImage view(dib.Bits(), dib.Width(), dib.Height(), dib.Stride(), format);
  if (dib.BitCount() <= 8) {
    QList<QRgb> table;
    for (const RGBQUAD& q : dib.ColorTable()) table.append(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
    while (table.size() < (1 << dib.BitCount())) table.append(qRgb(0, 0, 0));
    view.setColorTable(table);
  }
  return view;
}

QImage DibToImage(const Dib& dib) {
  QImage out(dib.Width(), dib.Height(), QImage::Format_RGB32);
  // Direct colours of bytes in blue, green, red order: row by row, no look-up.
  if (dib.BitCount() == 24 || dib.BitCount() == 32) {
    const int step = dib.BitCount() / 8;
    for (int y = 0; y < dib.Height(); ++y) {
      const uint8_t* src = dib.ScanLine(y);
      auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < dib.Width(); ++x, src += step) row[x] = qRgb(src[2], src[1], src[0]);
    }
    return out;
  }
  for (int y = 0; y < dib.Height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < dib.Width(); ++x) {
      const COLORREF c = dib.PixelColor(x, y);
      row[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }
  }
  return out;
}

Dib DibFromImage(const QImage& image) {
  const bool alpha = image.hasAlphaChannel();
  const QImage src = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  Dib out(src.width(), src.height(), alpha ? 32 : 24);
  for (int y = 0; y < src.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    uint8_t* dst = out.ScanLine(y);
    for (int x = 0; x < src.width(); ++x) {
      if (alpha) {
        std::memcpy(dst + 4 * x, &row[x], 4);
      } else {
        dst[3 * x] = uint8_t(qBlue(row[x]));
        dst[3 * x + 1] = uint8_t(qGreen(row[x]));
        dst[3 * x + 2] = uint8_t(qRed(row[x]));
      }
    }
  }
  return out;
}

}  // namespace vn
