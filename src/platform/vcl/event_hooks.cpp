#include "platform/vcl/event_hooks.h"

#include <QApplication>
#include <QDropEvent>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include "platform/rtl/ansi_string.h"
#include "platform/vcl/application.h"

namespace vn::vcl {

HWND HandleOf(const void* qwidget) { return reinterpret_cast<HWND>(const_cast<void*>(qwidget)); }
void* WidgetOf(HWND handle) { return reinterpret_cast<void*>(handle); }

namespace {

struct TDropFiles {
  std::vector<std::string> Names;  // Shift-JIS
};

LPARAM PackPoint(const QPoint& p) {
  return static_cast<LPARAM>((static_cast<uint32_t>(p.y() & 0xFFFF) << 16) |
                             static_cast<uint32_t>(p.x() & 0xFFFF));
}

TMessageSink gPosted;
TMessageSink gSent;

class TEventHookFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (!gPosted && !gSent)) return false;
    TMsg msg;
    msg.hwnd = HandleOf(widget);
    TDropFiles drop;
    switch (event->type()) {
      case QEvent::Enter: msg.message = CM_MOUSEENTER; break;
      case QEvent::Leave: msg.message = CM_MOUSELEAVE; break;
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        const bool right = me->button() == Qt::RightButton;
        msg.message = event->type() == QEvent::MouseMove            ? WM_MOUSEMOVE
                      : event->type() == QEvent::MouseButtonPress   ? (right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN)
                      : event->type() == QEvent::MouseButtonRelease ? (right ? WM_RBUTTONUP : WM_LBUTTONUP)
                                                                    : WM_LBUTTONDBLCLK;
        msg.lParam = PackPoint(me->position().toPoint());
        msg.pt = {static_cast<int>(me->globalPosition().x()), static_cast<int>(me->globalPosition().y())};
        break;
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        msg.message = event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
        msg.wParam = static_cast<WPARAM>(ke->key());
        break;
      }
      case QEvent::WhatsThis:
      case QEvent::QueryWhatsThis: msg.message = WM_HELP; break;
      case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(event);
        if (!de->mimeData() || !de->mimeData()->hasUrls()) return false;
        for (const QUrl& url : de->mimeData()->urls())
          if (url.isLocalFile()) drop.Names.push_back(vn::Utf8ToSjis(url.toLocalFile().toStdString()));
        if (drop.Names.empty()) return false;
        msg.message = WM_DROPFILES;
        msg.wParam = reinterpret_cast<WPARAM>(&drop);
        msg.pt = {de->position().toPoint().x(), de->position().toPoint().y()};
        break;
      }
      default: return false;
    }
    const TMessageSink& sink = event->spontaneous() ? gPosted : gSent;
    if (sink) {
      try {
        sink(msg);
      } catch (...) {
        Application->HandleCurrentException();
      }
    }
    return false;
  }
};

TEventHookFilter* gFilter = nullptr;

}  // namespace

// The filter joins the Qt application when there is one; a sink set before
// that waits for the application object's Initialize.
void InstallEventHooks() {
  if (gFilter || !qApp || (!gPosted && !gSent)) return;
  gFilter = new TEventHookFilter;
  gFilter->setParent(qApp);
  qApp->installEventFilter(gFilter);
  QObject::connect(gFilter, &QObject::destroyed, [] { gFilter = nullptr; });
}

void SetPostedMessageSink(TMessageSink sink) {
  gPosted = std::move(sink);
  InstallEventHooks();
}

void SetSentMessageSink(TMessageSink sink) {
  gSent = std::move(sink);
  InstallEventHooks();
}

const std::vector<std::string>* DroppedFilesOf(const TMsg& msg) {
  if (msg.message != WM_DROPFILES || !msg.wParam) return nullptr;
  return &reinterpret_cast<const TDropFiles*>(msg.wParam)->Names;
}

}  // namespace vn::vcl
