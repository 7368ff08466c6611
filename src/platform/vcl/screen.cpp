/*
 * Holds the program-wide state of the user interface: the cursor, the registered cursor pictures,
 * the list of forms and what is active, and turns cursor numbers into Qt cursors. The free
 * functions report mouse, focus and lifetime changes of controls; they pass hint text to
 * Application and the active control to Screen. Forms and controls are kept as plain pointers that
 * this code does not own, so RemoveForm and ControlGoing have to run before such an object is
 * gone. Screen measures are asked for anew on each call, while the font list is built once and
 * kept.
 */
#include "platform/vcl/screen.h"

#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "platform/gdi/dib_qt.h"
#include "platform/gdi/text_api.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/hints.h"
#include "platform/vcl/placement.h"
#include "platform/vcl/control_state.h"

static TScreen gScreen;
TScreen* const Screen = &gScreen;

HCURSOR CreateCursorFromImage(const vn::Dib& image, int hotX, int hotY, const vn::Dib* mask) {
  auto c = std::make_shared<TCursorImage>();
  c->Image = image;
  if (mask) c->Mask = std::make_shared<vn::Dib>(*mask);
  c->HotX = hotX;
  c->HotY = hotY;
  return c;
}

namespace vn::vcl {

QCursor CursorForScreen(TCursor cursor) { return CursorForScreen(cursor, Screen->DevicePixelRatio()); }

// A registered picture is looked up before the built-in shapes, so registering one under a
// built-in number replaces that shape. A number that is neither registered nor listed, crDefault
// included, gives the arrow.
QCursor CursorForScreen(TCursor cursor, double ratio) {
  if (HCURSOR custom = Screen->Cursors(cursor)) {
    if (custom->Image2x && ratio >= 1.5) {
      // A pixmap of ratio 2 shows at the 1x size; its hot spot stays in
      // logical pixels, where Qt puts it on the doubled picture.
      QPixmap twice = QPixmap::fromImage(DibToImage(*custom->Image2x).convertToFormat(QImage::Format_ARGB32));
      twice.setDevicePixelRatio(2.0);
      return QCursor(twice, custom->HotX, custom->HotY);
    }
    QImage image = DibToImage(custom->Image).convertToFormat(QImage::Format_ARGB32);
    if (custom->Mask) {
      const QImage mask = DibToImage(*custom->Mask);
      // Mask and picture may differ in size, so only their common area is visited. A mask pixel
      // with a gray value above 127 sets the picture's pixel to 0, which in ARGB32 means fully
      // transparent.
      for (int y = 0; y < std::min(image.height(), mask.height()); ++y)
        for (int x = 0; x < std::min(image.width(), mask.width()); ++x)
          if (qGray(mask.pixel(x, y)) > 127) image.setPixel(x, y, 0);
    }
    return QCursor(QPixmap::fromImage(image), custom->HotX, custom->HotY);
  }
  switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

namespace {
TControl* gHintSource = nullptr;
bool gHintClearPending = false;

// The hint of the control or of the nearest parent that has one.
AnsiString HintOf(TControl* c) {
  for (; c; c = c->Parent())
    if (!c->Hint().empty()) return c->Hint();
  return AnsiString();
}
}  // namespace

void MouseEntered(TControl* control) {
  gHintSource = control;
  // Cancels the clearing that MouseLeft queued for the previous control, so its timer finds
  // nothing to do and the new hint stays.
  gHintClearPending = false;
  Application->SetHint(GetLongHint(HintOf(control)));
}

void MouseLeft(TControl* control) {
  // When the next control's enter arrives before this leave, the source is already the newer
  // control and its hint must not be touched.
  if (gHintSource != control) return;
  gHintSource = nullptr;
  CancelHint();
  // Leaving one control usually means entering the next: clear only when no
  // other takes over before the events waiting now are handled.
  gHintClearPending = true;
  if (!QCoreApplication::instance()) return;
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    if (gHintClearPending) Application->SetHint(AnsiString());
    gHintClearPending = false;
  });
}

// With a focused control, each form on its parent chain remembers it, nested forms included. With
// null the forms keep what they remembered and only the screen's active control is cleared.
void FocusMoved(TWinControl*, TWinControl* now) {
  if (now) {
    for (TControl* c = now; c; c = c->Parent())
      if (TCustomForm* f = AsForm(c)) f->SetActiveControlOnly(now);
  }
  Screen->SetActiveControl(now);
}

// Drops the pointers to a control about to be destroyed; a later hint or focus change would
// otherwise work with a dead object.
void ControlGoing(TControl* control) {
  if (gHintSource == control) gHintSource = nullptr;
  Screen->ControlGoing(control);
  if (THintWindow* h = ActiveHintWindow(); h && h->HintSourceGoing(control)) CancelHint();
}

}  // namespace vn::vcl

// --- TScreen ------------------------------------------------------------------

VN_PUBLISHED(TScreen) {}

TScreen::TScreen(TComponent* owner)
    : TComponent(owner), FHintFont(std::make_unique<TFont>()), FMenuFont(std::make_unique<TFont>()) {}

TScreen::~TScreen() = default;

void TScreen::SetCursor(TCursor Value) {
  // An equal value returns early only if Qt's override agrees with it. If crHourGlass was set
  // before a QApplication existed, FCursor holds it but FOverride is false, so setting it again
  // later still reaches Qt.
  if (Value == FCursor && (Value == crDefault) == !FOverride) return;
  FCursor = Value;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (Value == crDefault) {
    if (FOverride) QApplication::restoreOverrideCursor();
    FOverride = false;
  } else if (FOverride) {
    // Qt keeps override cursors on a stack. Changing the top entry instead of pushing another
    // keeps this class at one entry, so one restore is enough for crDefault.
    QApplication::changeOverrideCursor(vn::vcl::CursorForScreen(Value));
  } else {
    QApplication::setOverrideCursor(vn::vcl::CursorForScreen(Value));
    FOverride = true;
  }
}

HCURSOR TScreen::Cursors(int index) const {
  auto it = FCursors.find(index);
  return it == FCursors.end() ? nullptr : it->second;
}

// A null cursor removes the entry, after which the number means its built-in shape again, or the
// arrow.
void TScreen::SetCursors(int index, HCURSOR cursor) {
  if (cursor)
    FCursors[index] = std::move(cursor);
  else
    FCursors.erase(index);
}

TCustomForm* TScreen::Forms(int index) const {
  if (index < 0 || index >= FormCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FForms[static_cast<size_t>(index)];
}

void TScreen::AddForm(TCustomForm* form) {
  if (std::find(FForms.begin(), FForms.end(), form) == FForms.end()) FForms.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) {
  // The form leaves the list before the active form changes, so a handler of that event no longer
  // finds it in Forms.
  std::erase(FForms, form);
  if (FActiveForm == form) SetActiveForm(nullptr);
}

void TScreen::SetActiveForm(TCustomForm* Value) {
  if (Value == FActiveForm) return;
  // Stored before the event is raised, so the handler already reads the new form from ActiveForm.
  FActiveForm = Value;
  if (FOnActiveFormChange) FOnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* Value) {
  if (Value == FActiveControl) return;
  FActiveControl = Value;
  if (FOnActiveControlChange) FOnActiveControlChange(this);
}

void TScreen::ControlGoing(TControl* control) {
  if (control == FActiveControl) SetActiveControl(nullptr);
}

namespace {
// The Qt application has to exist before screens can be asked for. The result can still be null,
// which DevicePixelRatio answers with 1.0.
QScreen* Primary() {
  vn::vcl::EnsureQtApplication();
  return QGuiApplication::primaryScreen();
}
}  // namespace

int TScreen::Width() const { return DesktopRect().Width(); }
int TScreen::Height() const { return DesktopRect().Height(); }

TRect TScreen::DesktopRect() const {
  const vn::vcl::TWindowRect r = vn::vcl::ScreenRect();
  return Bounds(r.Left, r.Top, r.Width, r.Height);
}

TRect TScreen::WorkAreaRect() const {
  const vn::vcl::TWindowRect r = vn::vcl::WorkArea();
  return Bounds(r.Left, r.Top, r.Width, r.Height);
}

int TScreen::PixelsPerInch() const { return vn::ScreenPixelsPerInch(); }

double TScreen::DevicePixelRatio() const {
  QScreen* s = Primary();
  return s ? s->devicePixelRatio() : 1.0;
}

// Adding 0.5 rounds to the nearest whole number: a ratio of 1.25 gives 120, and 1.1 gives 105.6,
// so 106.
int TScreen::DevicePixelsPerInch() const { return static_cast<int>(96 * DevicePixelRatio() + 0.5); }

int TScreen::ColorDepth() const { return vn::vcl::ScreenColorBits(); }

// Filled and sorted at the first call. Later calls return the same list, so fonts installed
// afterwards do not appear in it.
TStrings& TScreen::Fonts() {
  if (!FFonts) {
    FFonts = std::make_unique<TStringList>();
    for (const AnsiString& name : vn::ScreenFontNames()) FFonts->Add(name);
    FFonts->Sort();
  }
  return *FFonts;
}
