#include "platform/vcl/application.h"

#include <cxxabi.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/gdi/text_api.h"
#include "platform/vcl/event_hooks.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/message_dialog.h"
#include "platform/vcl/widget_link.h"

namespace {

// Every event handler, timer and posted call runs inside notify: what it
// throws is routed to the application object instead of ending the program.
class TRoutedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      // Keys, the mouse of standard controls and hints pass the control
      // layer first, once per event (not again as Qt hands it to parents).
      if (vn::vcl::PreviewEvent(receiver, event)) return true;
      return QApplication::notify(receiver, event);
    } catch (...) {
      Application->HandleCurrentException();
      return false;
    }
  }
};

// The application counts as minimized while every shown window is.
bool AllShownWindowsMinimized() {
  bool any = false;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (!w->isMinimized()) return false;
    any = true;
  }
  return any;
}

// Qt tells the application object of its activation, and each window of
// its own state; the filter only watches.
class TApplicationStateWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ApplicationStateChange && watched == QCoreApplication::instance())
      Application->SetActive(static_cast<QApplicationStateChangeEvent*>(event)->applicationState() ==
                             Qt::ApplicationActive);
    else if (event->type() == QEvent::WindowStateChange && watched->isWidgetType() &&
             static_cast<QWidget*>(watched)->isWindow())
      Application->SetMinimized(AllShownWindowsMinimized());
    return false;
  }
};

int gArgc = 1;
char gArg0[] = "valdernest";
char* gArgv[] = {gArg0, nullptr};


}  // namespace

static TApplication gApplication;
TApplication* const Application = &gApplication;

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

namespace {
// The program speaks Japanese whatever the locale, so Qt's own texts (the
// file, colour and font dialogs, standard buttons) do too. Without Qt's
// translation installed they stay English, which is all that is lost.
void InstallQtTranslation() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    delete translator;
}
}  // namespace

void TApplication::Initialize(int& argc, char** argv) {
  if (!QCoreApplication::instance()) new TRoutedApplication(argc, argv);
  InstallQtTranslation();
  // Controls measure their captions through the canvas's text output.
  static const bool text = (vn::InstallCanvasText(), true);
  (void)text;
  vn::vcl::InstallEventHooks();
  ConnectIdle();
  ConnectWindowState();
}

void TApplication::ConnectWindowState() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (FStateConnected || !app) return;
  app->installEventFilter(new TApplicationStateWatch(app));
  FActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
  FStateConnected = true;
}

void TApplication::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  Notify(Value ? &TApplicationEvents::OnActivate : &TApplicationEvents::OnDeactivate);
}

void TApplication::SetMinimized(bool Value) {
  if (FMinimized == Value) return;
  FMinimized = Value;
  Notify(Value ? &TApplicationEvents::OnMinimize : &TApplicationEvents::OnRestore);
}

void TApplication::Notify(const TNotifyEvent& (TApplicationEvents::*Event)() const) {
  // A copy: handlers may create or free components while they run.
  auto events = FEvents;
  for (TApplicationEvents* e : events) {
    if (std::find(FEvents.begin(), FEvents.end(), e) == FEvents.end()) continue;
    TNotifyEvent handler = (e->*Event)();
    if (!handler) continue;
    try {
      handler(e);
    } catch (...) {
      HandleCurrentException();
    }
  }
}

void TApplication::ConnectIdle() {
  if (FIdleConnected || !QCoreApplication::instance()) return;
  auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
  if (!dispatcher) return;
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, QCoreApplication::instance(),
                   [this] { DoIdle(); });
  FIdleConnected = true;
}

void TApplication::Run() {
  vn::vcl::EnsureQtApplication();
  if (FTerminated) return;
  QCoreApplication::exec();
}

void TApplication::Terminate() {
  FTerminated = true;
  if (QCoreApplication::instance()) QCoreApplication::quit();
}

void TApplication::ProcessMessages() {
  if (!QCoreApplication::instance()) return;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Not Qt's display name: Qt would append it to every window's own title.
void TApplication::SetTitle(const AnsiString& Value) { FTitle = Value; }

AnsiString TApplication::ExeName() const {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return AnsiString();
  return vn::Utf8ToSjis(std::string(buf, static_cast<std::size_t>(n)));
}

QWidget* TApplication::ActiveWindow() const {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return QApplication::activeWindow();
}

void TApplication::BringToFront() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QWidget* w = QApplication::activeWindow();
  if (!w) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible()) {
        w = top;
        break;
      }
  }
  if (w) {
    w->raise();
    w->activateWindow();
  }
}

int TApplication::AddIdleHandler(TIdleEvent handler) {
  ConnectIdle();
  int id = FNextIdleId++;
  FIdleHandlers.emplace_back(id, std::move(handler));
  return id;
}

void TApplication::RemoveIdleHandler(int id) {
  std::erase_if(FIdleHandlers, [id](const auto& h) { return h.first == id; });
}

void TApplication::DoIdle() {
  if (FInIdle) return;  // a modal loop inside an idle handler
  FInIdle = true;
  bool done = true;
  // A copy: handlers may subscribe or leave while they run.
  auto handlers = FIdleHandlers;
  for (auto& [id, handler] : handlers) {
    bool stillThere = std::any_of(FIdleHandlers.begin(), FIdleHandlers.end(),
                                  [id = id](const auto& h) { return h.first == id; });
    if (!stillThere || !handler) continue;
    bool handlerDone = true;
    try {
      handler(this, handlerDone);
    } catch (...) {
      HandleCurrentException();
    }
    done = done && handlerDone;
  }
  // The actions that visible controls show follow their state once the
  // idle handlers are done.
  if (done) {
    try {
      vn::vcl::UpdateFormActions();
    } catch (...) {
      HandleCurrentException();
    }
  }
  FInIdle = false;
  if (!done && !FIdleAgainQueued && QCoreApplication::instance()) {
    FIdleAgainQueued = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [this] { FIdleAgainQueued = false; });
  }
}

void TApplication::HandleCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    HandleException(Exception("Unknown exception"));
  }
}

void TApplication::HandleException(const std::exception& E) {
  if (dynamic_cast<const EAbort*>(&E)) return;
  std::unique_ptr<Exception> wrapped;
  const Exception* ex = dynamic_cast<const Exception*>(&E);
  if (!ex) {
    wrapped = std::make_unique<Exception>(E.what());
    ex = wrapped.get();
  }
  try {
    bool handled = false;
    auto events = FEvents;
    for (TApplicationEvents* e : events) {
      if (std::find(FEvents.begin(), FEvents.end(), e) == FEvents.end() || !e->OnException()) continue;
      e->OnException()(e, *ex);
      handled = true;
    }
    if (handled) return;
    if (FOnException) {
      FOnException(this, *ex);
      return;
    }
    ShowException(*ex);
  } catch (const EAbort&) {
  } catch (...) {
    // A failing handler must not take the program down; report what it threw.
    try {
      throw;
    } catch (const std::exception& second) {
      MessageDlg(second.what(), mtError, {mbOK}, 0);
    } catch (...) {
    }
  }
}

void TApplication::ShowException(const Exception& E) { MessageDlg(E.Message(), mtError, {mbOK}, 0); }

void TApplication::AddEvents(TApplicationEvents* events) { FEvents.push_back(events); }

void TApplication::RemoveEvents(TApplicationEvents* events) { std::erase(FEvents, events); }

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner) {
  Application->AddEvents(this);
  FIdleId = Application->AddIdleHandler([this](TObject*, bool& done) {
    if (FOnIdle) FOnIdle(this, done);
  });
}

TApplicationEvents::~TApplicationEvents() {
  Application->RemoveIdleHandler(FIdleId);
  Application->RemoveEvents(this);
}

namespace vn::vcl {

AnsiString ExceptionClassName(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  std::size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

void EnsureQtApplication() { Application->Initialize(gArgc, gArgv); }

}  // namespace vn::vcl
