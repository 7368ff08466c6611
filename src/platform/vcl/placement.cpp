#include "platform/vcl/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace vn::vcl {

namespace {
TWindowRect FromQt(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Distance between two rectangles along one axis (0 when they overlap).
long long Gap(int a0, int a1, int b0, int b1) {
  if (a1 <= b0) return static_cast<long long>(b0) - a1 + 1;
  if (b1 <= a0) return static_cast<long long>(a0) - b1 + 1;
  return 0;
}

int Clamp(int pos, int size, int lo, int hi) {
  if (pos + size > hi) pos = hi - size;
  if (pos < lo) pos = lo;
  return pos;
}
}  // namespace

TWindowRect NormalRect(const QWidget* window) {
  if (window->isMaximized() || window->isMinimized() || window->isFullScreen()) {
    QRect normal = window->normalGeometry();
    if (normal.isValid()) return FromQt(normal);
  }
  return FromQt(window->geometry());
}

void SetNormalRect(QWidget* window, const TWindowRect& rect) {
  window->setGeometry(rect.Left, rect.Top, rect.Width, rect.Height);
}

TWindowRect ScreenRect() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? FromQt(s->geometry()) : TWindowRect{0, 0, 1024, 768};
}

TWindowRect WorkArea() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? FromQt(s->availableGeometry()) : ScreenRect();
}

std::vector<TWindowRect> ScreenRects() {
  std::vector<TWindowRect> out;
  for (QScreen* s : QGuiApplication::screens()) out.push_back(FromQt(s->geometry()));
  if (out.empty()) out.push_back(ScreenRect());
  return out;
}

TWindowRect KeepOnScreens(const TWindowRect& rect, const std::vector<TWindowRect>& screens) {
  const TWindowRect* nearest = nullptr;
  long long best = LLONG_MAX;
  for (const TWindowRect& s : screens) {
    long long dx = Gap(rect.Left, rect.Right(), s.Left, s.Right());
    long long dy = Gap(rect.Top, rect.Bottom(), s.Top, s.Bottom());
    if (dx == 0 && dy == 0) return rect;
    long long d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      nearest = &s;
    }
  }
  if (!nearest) return rect;
  TWindowRect out = rect;
  out.Left = Clamp(rect.Left, rect.Width, nearest->Left, nearest->Right());
  out.Top = Clamp(rect.Top, rect.Height, nearest->Top, nearest->Bottom());
  return out;
}

TWindowRect CenterOn(const TWindowRect& rect, const TWindowRect& around) {
  TWindowRect out = rect;
  out.Left = around.Left + (around.Width - rect.Width) / 2;
  out.Top = around.Top + (around.Height - rect.Height) / 2;
  return out;
}

int ScreenColorBits() {
  QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                            : nullptr;
  return s ? s->depth() : 24;
}

AnsiString WindowName(const QWidget* window) { return vn::Utf8ToSjis(window->objectName().toStdString()); }

}  // namespace vn::vcl
