#include "platform/shell/file_types.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QIcon>
#include <QMimeDatabase>

#include <algorithm>
#include <cstring>

#include "platform/gdi/dib_qt.h"
#include "platform/rtl/mbcs.h"

namespace vn::shell {

int SystemImageList::Count() const {
  std::lock_guard<std::mutex> hold(FLock);
  return int(FTypes.size());
}

int SystemImageList::IndexOf(const std::string& mimeType) {
  std::lock_guard<std::mutex> hold(FLock);
  auto it = std::find(FTypes.begin(), FTypes.end(), mimeType);
  if (it != FTypes.end()) return int(it - FTypes.begin());
  FTypes.push_back(mimeType);
  return int(FTypes.size()) - 1;
}

vn::Dib SystemImageList::Icon(int index, int size) const {
  std::string type;
  {
    std::lock_guard<std::mutex> hold(FLock);
    if (index < 0 || index >= int(FTypes.size())) return {};
    type = FTypes[size_t(index)];
  }
  // Pixmaps need the application, and its style supplies the fallback.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || size <= 0) return {};
  const QMimeType mime = QMimeDatabase().mimeTypeForName(QString::fromStdString(type));
  QIcon icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
  if (icon.isNull()) icon = QFileIconProvider().icon(QAbstractFileIconProvider::File);
  const QImage image = icon.pixmap(size, size).toImage().scaled(size, size);
  if (image.isNull()) return {};
  return vn::DibFromImage(image.convertToFormat(QImage::Format_ARGB32));
}

SystemImageList& SystemSmallImages() {
  static SystemImageList list;
  return list;
}

uintptr_t SHGetFileInfo(const AnsiString& path, uint32_t attributes, SHFILEINFOA& info, uint32_t size,
                        uint32_t flags) {
  if (size != sizeof(SHFILEINFOA)) return 0;
  info.dwAttributes = attributes;
  const QMimeType mime =
      QMimeDatabase().mimeTypeForFile(QString::fromStdString(SjisToUtf8(path)), QMimeDatabase::MatchExtension);
  if (flags & SHGFI_TYPENAME) {
    const AnsiString name = Utf8ToSjis(mime.comment().toStdString());
    size_t n = 0;
    // Whole characters only, one byte left for the terminating zero.
    while (n < name.size()) {
      const size_t len = n + 1 < name.size() && IsLeadByte(name[n]) ? 2 : 1;
      if (n + len >= sizeof info.szTypeName) break;
      n += len;
    }
    std::memset(info.szTypeName, 0, sizeof info.szTypeName);
    std::memcpy(info.szTypeName, name.data(), n);
  }
  if (flags & SHGFI_SYSICONINDEX) {
    info.iIcon = SystemSmallImages().IndexOf(mime.name().toStdString());
    return reinterpret_cast<uintptr_t>(&SystemSmallImages());
  }
  return 1;
}

}  // namespace vn::shell
