/*
 * Binds the controls of a VCL-style model to Qt widgets and keeps the two sides in step. A link
 * per control, found through one shared table keyed by widget, lets Qt events reach the model,
 * while the Apply functions push the model's properties the other way. Controls without a standard
 * widget are drawn by a host that shows a back store painted through device contexts. Key and
 * mouse events pass through PreviewEvent, which hands them to the control and reports whether the
 * widget may still have them. AdoptWidget ties it together: it makes the link, applies the
 * properties, places the widget under its parent and then brings in the children.
 */
#include "platform/vcl/widget_link.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "platform/gdi/dib_qt.h"
#include "platform/gdi/font_faces.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/hints.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/scroll_box.h"
#include "platform/vcl/shortcuts.h"

namespace vn::vcl {

// --- conversions -------------------------------------------------------------

QString ToQt(const AnsiString& sjis) {
  const std::string u = SjisToUtf8(sjis);
  // The size is passed explicitly, so the text does not end at an embedded zero byte.
  return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

AnsiString FromQt(const QString& text) { return Utf8ToSjis(text.toStdString()); }

QString CaptionToQt(const AnsiString& caption) { return ToQt(caption); }

QColor ToQColor(TColor color) {
  const COLORREF c = ColorToRGB(color);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Builds the Qt font at 96 pixels per inch, whatever resolution the model's font was measured at.
// The sign of the height is dropped. A height of -24 at 144 ppi gives MulDiv(24, 96, 144) = 16
// pixels; a height of 0 becomes 1, because Qt refuses pixel sizes below one.
QFont ToQFont(const TFont& font) {
  QFont f;
  std::string family = MappedFamily(font.Name());
  // A name the font layer has no mapping for is used as it stands, converted to UTF-8.
  if (family.empty()) family = SjisToUtf8(font.Name());
  f.setFamily(QString::fromStdString(family));
  const int ppi = font.PixelsPerInch() > 0 ? font.PixelsPerInch() : 96;
  const int h = std::abs(font.Height());
  f.setPixelSize(std::max(1, MulDiv(h, 96, ppi)));
  const TFontStyles s = font.Style();
  f.setBold(s.Contains(fsBold));
  f.setItalic(s.Contains(fsItalic));
  f.setUnderline(s.Contains(fsUnderline));
  f.setStrikeOut(s.Contains(fsStrikeOut));
  return f;
}

QCursor CursorOf(TCursor cursor) { return CursorForScreen(cursor); }

// Folds Qt's separate modifier and button masks into one set. A double click is not visible in
// either mask, so PreviewEvent adds ssDouble itself.
TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TShiftState s;
  if (mods & Qt::ShiftModifier) s.Include(ssShift);
  if (mods & Qt::AltModifier) s.Include(ssAlt);
  if (mods & Qt::ControlModifier) s.Include(ssCtrl);
  if (buttons & Qt::LeftButton) s.Include(ssLeft);
  if (buttons & Qt::RightButton) s.Include(ssRight);
  if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}

// Returns false and leaves out untouched for buttons the model does not know, such as back and
// forward; callers must test the result before using out.
bool ButtonOf(Qt::MouseButton b, TMouseButton& out) {
  switch (b) {
    case Qt::LeftButton: out = mbLeft; return true;
    case Qt::RightButton: out = mbRight; return true;
    case Qt::MiddleButton: out = mbMiddle; return true;
    default: return false;
  }
}

namespace {
struct KeyPair {
  int Qt;
  uint16_t Vk;
};
// Searched from the top in both directions, so the order matters where a virtual key appears
// twice: VK_TAB turns back into Key_Tab, not Key_Backtab, and VK_RETURN into Key_Return, not
// Key_Enter. The first entry of such a pair must stay first.
const KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Asterisk, VK_MULTIPLY},
    {Qt::Key_Plus, VK_ADD},
    {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Slash, VK_DIVIDE},
};
}  // namespace

uint16_t VirtualKeyOf(int key) {
  for (const KeyPair& k : kKeys)
    if (k.Qt == key) return k.Vk;
  // Qt's codes for letters and digits equal the ASCII capitals and digits, and so do the virtual
  // keys, so a cast is enough. Function keys need an offset: F5 becomes VK_F1 + 4. Zero means that
  // the key has no virtual code.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>(key);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint16_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<uint16_t>(VK_F1 + (key - Qt::Key_F1));
  return 0;
}

int QtKeyOf(uint16_t vk) {
  for (const KeyPair& k : kKeys)
    if (k.Vk == vk) return k.Qt;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
  return 0;
}

// --- links -------------------------------------------------------------------

namespace {
// Several widgets may lead to the same link, because Watch enters inner widgets beside the main
// one. The table is built on first use.
QHash<const QObject*, WidgetLink*>& Links() {
  static QHash<const QObject*, WidgetLink*> links;
  return links;
}

// Once per program: the model follows the focus the window system gives,
// and widgets without a font of their own (menus, dialogs) take the
// program's form font through the font layer's table.
void ConnectFocusTracking() {
  static bool connected = false;
  // The flag is set only once an application object exists, so a call made too early does nothing
  // and a later link tries again.
  if (connected || !qApp) return;
  connected = true;
  QApplication::setFont(ToQFont(TFont()));
  QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
    // A null widget means that no widget of the program has the focus now; the model keeps its
    // focused control.
    if (!now) return;
    TWinControl* c = ControlOf(now);
    // When the model started the change itself, Qt reports a control that is already focused, and
    // the comparison stops the change from going round again.
    if (c && c != FocusedControl()) MoveFocusTo(c);
  });
}
}  // namespace

// The link is a QObject child of the widget, so destroying the widget destroys the link too.
WidgetLink::WidgetLink(TWinControl* control, QWidget* widget) : QObject(widget), Control(control), Widget(widget) {
  Links().insert(widget, this);
  widget->installEventFilter(this);
  ConnectFocusTracking();
}

// Removes every table entry that points here, including those made by Watch. Erasing invalidates
// the iterator, so the loop goes on from the one erase returns. The control's pointer is cleared
// only if it still names this link, since the control may have been given another one.
WidgetLink::~WidgetLink() {
  for (auto it = Links().begin(); it != Links().end();)
    it = it.value() == this ? Links().erase(it) : std::next(it);
  if (Control && Control->FLink == this) Control->FLink = nullptr;
}

// Makes events of an inner widget count as the control's own: ControlOf finds the link through it,
// and the event filter sees it as well. On its destruction the entry goes only if it still belongs
// to this link.
void WidgetLink::Watch(QWidget* inner) {
  if (!inner) return;
  Links().insert(inner, this);
  inner->installEventFilter(this);
  QObject::connect(inner, &QObject::destroyed, this, [this, inner] {
    if (Links().value(inner) == this) Links().remove(inner);
  });
}

// Puts a control inside a foreign Qt widget, creating its widget if there is none yet. Clearing
// OwnsWidget makes ReleaseWidget delete just the link and leave the widget to its Qt parent. A
// control that already has a widget is moved only if a different, non-null parent is given.
QWidget* WidgetLink::Host(TWinControl* control, QWidget* parent) {
  if (!control->HandleAllocated()) {
    EnsureQtApplication();
    control->AdoptWidget(control->CreateWidget(), parent);
    Slot(control)->OwnsWidget = false;
  } else if (parent && control->WidgetHandle()->parentWidget() != parent) {
    control->WidgetHandle()->setParent(parent);
  }
  return control->WidgetHandle();
}

// Climbs the QObject parents to the nearest linked widget. The climb ends at a window without a
// link, so a plain dialog opened over a form is not taken for part of that form's control.
TWinControl* ControlOf(const QObject* object) {
  for (const QObject* o = object; o; o = o->parent()) {
    if (WidgetLink* link = Links().value(o)) return link->Control;
    if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow() && !Links().contains(o)) return nullptr;
  }
  return nullptr;
}

WidgetLink* LinkOf(const TWinControl* control) { return control ? WidgetLink::Slot(control) : nullptr; }

// Returns false for almost everything, so the widget still handles the event itself; only a
// context menu taken over by the model is swallowed. Control is null once ReleaseWidget has let go
// of the link.
bool WidgetLink::eventFilter(QObject* watched, QEvent* event) {
  if (!Control) return false;
  QWidget* w = Widget;
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
      // Someone else moved the widget (a tab widget its pages, the user a window).
      if (watched == w && !Syncing && (w->isWindow() || event->type() == QEvent::Resize)) {
        // While this is set, ApplyGeometry returns at once, so the new bounds are not written back
        // to the widget that reported them. It must be reset on an exception too, or the control's
        // geometry would stay cut off from the widget.
        Syncing = true;
        try {
          // For a window, pos() includes the frame while size() does not, which matches the move
          // and resize pair in ApplyGeometry. A widget inside another gives only its size to the
          // model, and the model's Left and Top stay as they are.
          const QRect g = w->isWindow() ? QRect(w->pos(), w->size()) : w->geometry();
          if (w->isWindow())
            Control->SetBounds(g.x(), g.y(), g.width(), g.height());
          else
            Control->SetBounds(Control->Left(), Control->Top(), g.width(), g.height());
        } catch (...) {
          Syncing = false;
          throw;
        }
        Syncing = false;
      }
      break;
    case QEvent::ContextMenu: {
      // Standard controls: the model's popup menu replaces the widget's own.
      if (dynamic_cast<PaintHost*>(watched)) break;
      auto* ce = static_cast<QContextMenuEvent*>(event);
      bool has = false;
      // A menu or handler on any enclosing control counts as well. If none is found, the widget
      // shows its own menu.
      for (TControl* c = Control; c && !has; c = c->Parent()) has = c->PopupMenu() || c->OnContextPopup();
      if (!has) break;
      // The event may come from a watched inner widget, so the point is moved into the coordinates
      // of the linked widget first.
      const QPoint p = static_cast<QWidget*>(watched)->mapTo(w, ce->pos());
      Control->ContextPopup(p.x(), p.y());
      FreeDeviceContexts();
      return true;
    }
    case QEvent::Enter:
      if (!dynamic_cast<PaintHost*>(watched) && watched == w) MouseReaches(Control);
      break;
    case QEvent::Leave:
      // Acts only while the model still places the pointer in this control, so a late leave event
      // does not undo an entry into another one.
      if (!dynamic_cast<PaintHost*>(watched) && watched == w && MouseInsideControl() == Control) MouseLeftWindow();
      break;
    default: break;
  }
  return false;
}

// --- the key pipeline ----------------------------------------------------------

namespace {
// The event a handler changed goes to the widget without the pipeline.
const QEvent* gRedelivered = nullptr;

bool IsModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr;
}
}  // namespace

// Alt with a letter or digit goes to the first shown control that takes it
// as its accelerator, anywhere in the window (hosted forms included).
bool DeliverDialogChar(TWinControl* container, char key) {
  for (int i = 0; i < container->ControlCount(); ++i) {
    TControl* c = container->Controls(i);
    // Skipping a hidden or disabled container skips everything inside it as well.
    if (!c->Visible() || !c->Enabled()) continue;
    if (c->CMDialogChar(key)) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c); w && DeliverDialogChar(w, key)) return true;
  }
  return false;
}

// Offers a key press to the model in a fixed order: shortcuts, Alt accelerators, Return and Escape
// for the form, KeyDown, then KeyPress for the text. True means that the key is used up and the
// widget must not see it. KeyDown takes the key by reference, and a handler swallows it by setting
// it to zero.
bool DeliverKeyPress(TWinControl* control, QWidget* receiver, QKeyEvent* e) {
  // The window system moves the focus on Tab itself.
  if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return false;
  uint16_t key = VirtualKeyOf(e->key());
  const TShiftState shift = ShiftOf(e->modifiers());
  TCustomForm* form = GetParentForm(control);
  // Frees the device contexts on each return below, and also when a handler throws.
  struct Cleanup {
    ~Cleanup() { FreeDeviceContexts(); }
  } cleanup;
  if (key && !IsModifierKey(e->key())) {
    const TShortCut sc = ShortCut(key, shift);
    if (form && form->IsShortCut(sc)) return true;
    if (Application->IsShortCut(sc)) return true;
    const bool letter = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    // Alt together with Ctrl is left out, because AltGr is commonly reported as that pair and
    // types ordinary characters.
    if (letter && shift.Contains(ssAlt) && !shift.Contains(ssCtrl)) {
      // A form may be hosted inside another, so the search starts from the outermost form the
      // parents lead to.
      TCustomForm* top = form;
      while (top && top->Parent())
        if (TCustomForm* outer = GetParentForm(top->Parent()))
          top = outer;
        else
          break;
      if (top && DeliverDialogChar(top, static_cast<char>(key))) return true;
    }
  }
  // Auto-repeat is excluded, so holding Return or Escape triggers the form's action once and not
  // over and over. A control that wants the key for itself, or a held Shift, Ctrl or Alt, sends it
  // on to KeyDown instead.
  if (form && !e->isAutoRepeat() &&
      ((key == VK_RETURN && !control->WantsReturn()) || (key == VK_ESCAPE && !control->WantsEscape())) &&
      !(shift & TShiftState{ssShift, ssCtrl, ssAlt}).Bits()) {
    if (form->CMDialogKey(key, shift)) return true;
  }
  if (key) {
    // With KeyPreview the form sees the key before the control and can keep it from getting there.
    // If the form itself is the receiver, this step is skipped so that it does not get the key
    // twice.
    if (form && form->KeyPreview() && form != control) {
      form->KeyDown(key, shift);
      if (!key) return true;
    }
    control->KeyDown(key, shift);
    if (!key) return true;
  }
  const QString text = e->text();
  if (text.isEmpty()) return false;
  const AnsiString bytes = FromQt(text);
  AnsiString out;
  // KeyPress works on single Shift-JIS bytes, so a double-byte character arrives in two calls: あ
  // comes as 0x82 and then 0xA0. A byte that a handler sets to zero is dropped from the result.
  for (char ch : bytes) {
    char c = ch;
    if (form && form->KeyPreview() && form != control) form->KeyPress(c);
    if (c) control->KeyPress(c);
    if (c) out += c;
  }
  // Unchanged text lets the original event go on to the widget; text that was swallowed whole ends
  // here.
  if (out == bytes) return false;
  if (out.empty()) return true;
  // A handler changed the character: the widget gets the new one.
  QKeyEvent changed(e->type(), e->key(), e->modifiers(), ToQt(out), e->isAutoRepeat(), e->count());
  // The previous value is kept and put back, because delivering one replacement may lead to
  // another inside it. PreviewEvent recognises the replacement by its address, which stays valid
  // since sendEvent returns only after delivery.
  const QEvent* outer = gRedelivered;
  gRedelivered = &changed;
  QCoreApplication::sendEvent(receiver, &changed);
  gRedelivered = outer;
  return true;
}

// Has no text stage: the result is true only when KeyUp, on the previewing form or on the control,
// has set the key to zero. Keys without a virtual code pass by the model.
bool DeliverKeyRelease(TWinControl* control, QKeyEvent* e) {
  uint16_t key = VirtualKeyOf(e->key());
  if (!key) return false;
  const TShiftState shift = ShiftOf(e->modifiers());
  TCustomForm* form = GetParentForm(control);
  if (form && form->KeyPreview() && form != control) {
    form->KeyUp(key, shift);
    if (!key) return true;
  }
  control->KeyUp(key, shift);
  FreeDeviceContexts();
  return !key;
}

// True means that the model has dealt with the event and the receiver should not get it. Mouse
// events return false even after the control's handlers have run, so standard widgets keep their
// normal behaviour.
bool PreviewEvent(QObject* receiver, QEvent* event) {
  if (!receiver->isWidgetType() || event == gRedelivered) return false;
  auto* widget = static_cast<QWidget*>(receiver);
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      TWinControl* control = ControlOf(widget);
      if (!control || !control->Enabled()) return false;
      auto* ke = static_cast<QKeyEvent*>(event);
      return event->type() == QEvent::KeyPress ? DeliverKeyPress(control, widget, ke)
                                               : DeliverKeyRelease(control, ke);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      // Painted hosts route the mouse into the model themselves.
      if (dynamic_cast<PaintHost*>(widget)) return false;
      TWinControl* control = ControlOf(widget);
      WidgetLink* link = LinkOf(control);
      if (!control || !link || !link->Widget || !control->Enabled()) return false;
      auto* me = static_cast<QMouseEvent*>(event);
      // Handlers expect coordinates of the control, not of an inner widget: a click at (10, 5) in
      // a viewport placed at (2, 2) is reported as (12, 7).
      const QPoint p = widget->mapTo(link->Widget, me->position().toPoint());
      const TShiftState shift = ShiftOf(me->modifiers(), me->buttons());
      TMouseButton b = mbLeft;
      switch (event->type()) {
        case QEvent::MouseButtonPress:
          if (ButtonOf(me->button(), b)) control->MouseDown(b, shift, p.x(), p.y());
          break;
        case QEvent::MouseButtonDblClick:
          // Qt sends a double-click event in place of the second press, so both DblClick and the
          // MouseDown marked ssDouble have to be raised from here.
          if (me->button() == Qt::LeftButton && (control->ControlStyle() & csDoubleClicks)) control->DblClick();
          if (ButtonOf(me->button(), b)) control->MouseDown(b, shift | TShiftState{ssDouble}, p.x(), p.y());
          break;
        case QEvent::MouseButtonRelease:
          if (ButtonOf(me->button(), b)) control->MouseUp(b, shift, p.x(), p.y());
          break;
        default: control->MouseMove(shift, p.x(), p.y()); break;
      }
      FreeDeviceContexts();
      return false;
    }
    case QEvent::ToolTip: {
      TWinControl* control = ControlOf(widget);
      if (!control) return false;
      auto* he = static_cast<QHelpEvent*>(event);
      TControl* target = control;
      if (auto* host = dynamic_cast<PaintHost*>(widget)) {
        (void)host;
        // A painted host may show child controls that have no widget of their own; the hint then
        // belongs to the one under the pointer.
        if (TControl* under = control->MouseControl()) target = under;
      }
      ShowHintFor(target, Point(he->globalPos().x(), he->globalPos().y()));
      return true;
    }
    default: return false;
  }
}

// --- the painted host ----------------------------------------------------------

// The control's surface: a back store the size of the widget in device
// pixels. Drawing outside paint goes into it and the widget shows it at the
// next paint; the overlays are painted over a copy at every paint. The
// contexts scale logical pixels to device pixels by the ratio of the screen.
class PaintHost::Surface : public ControlSurface {
 public:
  Surface(TWinControl* control, PaintHost* widget) : Control(control), Widget(widget) {}
  // Fits the store first, because drawing may be asked for before the first paint or just after a
  // resize.
  std::unique_ptr<DeviceContext> CreateContext() override {
    Fit();
    // Whatever is drawn now shows at the next paint.
    if (Widget) Widget->update();
    return ContextOn(Back);
  }
  void InvalidateRect(const TRect& rect) override {
    // Kept in logical pixels as one bounding rectangle, which PaintInvalid later repaints in a
    // single call.
    UnionRect(Invalid, Invalid, rect);
    if (Widget) Widget->update(rect.Left, rect.Top, rect.Width(), rect.Height());
  }
  // Leaves Invalid alone: the back store does not hold the overlays, so a new paint event is
  // enough to redraw them.
  void InvalidateOverlay(const TRect& rect) override {
    if (Widget) Widget->update(rect.Left, rect.Top, rect.Width(), rect.Height());
  }
  void Update() override {
    Fit();
    // The back store is brought up to date at once, as a synchronous paint
    // would; the widget shows it when Qt next paints.
    PaintInvalid();
    if (Widget) Widget->update();
  }
  bool Showing() const override { return Widget && Widget->isVisible(); }

  // Device pixels per logical pixel, in hundredths.
  int Scale() const {
    const double r = Widget ? Widget->devicePixelRatioF() : 1.0;
    // Rounded to the nearest hundredth and never below 100: a ratio of 1.25 gives 125.
    return std::max(100, static_cast<int>(r * 100 + 0.5));
  }
  // Brings the back store to the widget's size; true when it was remade.
  bool Fit() {
    const int w = std::max(1, Widget ? Widget->width() : Control->Width());
    const int h = std::max(1, Widget ? Widget->height() : Control->Height());
    const int scale = Scale();
    // Rounded up so that the last logical pixel is fully covered: 101 pixels at 125 give 12625 /
    // 100, that is 127 and not 126.
    const int dw = (w * scale + 99) / 100, dh = (h * scale + 99) / 100;
    if (Back && Back->Width() == dw && Back->Height() == dh && FScale == scale) return false;
    FScale = scale;
    Back = CreateBitmap(dw, dh, 24);
    // The new bitmap holds none of the old picture, so the whole area is marked for repainting,
    // replacing any smaller rectangle.
    Invalid = Rect(0, 0, w, h);
    return true;
  }
  // Maps 100 logical units to FScale device pixels, so at 125 the logical x of 80 lands on pixel
  // 100. The mapping mode must be set before the extents, which have no effect in the default
  // mode.
  std::unique_ptr<DeviceContext> ContextOn(const HBITMAP& bits) const {
    auto dc = CreateBitmapDC(bits, ScreenPixelsPerInch());
    if (FScale != 100) {
      SetMapMode(dc.get(), MM_ANISOTROPIC);
      SetWindowExtEx(dc.get(), 100, 100, nullptr);
      SetViewportExtEx(dc.get(), FScale, FScale, nullptr);
    }
    return dc;
  }
  void PaintInvalid() {
    if (IsRectEmpty(Invalid)) return;
    const TRect r = Invalid;
    // Cleared before painting, so areas invalidated by the paint handlers themselves are kept for
    // the next pass.
    Invalid = {};
    auto dc = ContextOn(Back);
    auto& g = Globals();
    // Counts the window paints in progress; the count has to come down on an exception as well.
    ++g.WindowPaints;
    try {
      Control->PaintTo(dc.get(), r);
    } catch (...) {
      --g.WindowPaints;
      throw;
    }
    --g.WindowPaints;
  }
  // The device rectangle of a logical one.
  QRect DeviceRect(const QRect& r) const {
    // Rounds outward so that no partly covered pixel is missed. At 125, a rectangle with left 1
    // and width 2 spans 1.25 to 3.75 and becomes pixels 1 up to 4. QRect's right() is the last
    // column inside, hence the + 1.
    const int x0 = r.left() * FScale / 100, y0 = r.top() * FScale / 100;
    const int x1 = ((r.right() + 1) * FScale + 99) / 100, y1 = ((r.bottom() + 1) * FScale + 99) / 100;
    return QRect(x0, y0, x1 - x0, y1 - y0);
  }

  TWinControl* Control;
  // Set to null when the host is destroyed; the surface can outlive it, so each use tests the
  // pointer first.
  PaintHost* Widget;
  // Both are in device pixels. Composite is created only once there are overlays to show.
  HBITMAP Back, Composite;
  TRect Invalid{};
  int FScale = 100;
};

// The host does not keep the surface alive by itself: FSurface is locked at each use, and the host
// does nothing once the surface is gone.
PaintHost::PaintHost(TWinControl* control, QWidget* parent) : QWidget(parent) {
  auto surface = std::make_shared<Surface>(control, this);
  FSurface = surface;
  control->SetSurface(surface);
  setFocusPolicy(control->TabStop() ? Qt::TabFocus : Qt::NoFocus);
  setMouseTracking(true);
  // paintEvent covers its whole rectangle from the store, so Qt need not clear the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  surface->Fit();
}

PaintHost::~PaintHost() {
  if (auto s = FSurface.lock()) {
    s->Widget = nullptr;
    // The control may have been given a newer surface in the meantime, and that one must stay.
    if (s->Control->Surface() == s.get()) s->Control->SetSurface(nullptr);
  }
}

TWinControl* PaintHost::HostedControl() const {
  auto s = FSurface.lock();
  return s ? s->Control : nullptr;
}

void PaintHost::paintEvent(QPaintEvent* e) {
  auto s = FSurface.lock();
  if (!s) return;
  // The order matters: the store gets its size, then its stale part is repainted, and only then is
  // it copied to the screen or overlaid.
  s->Fit();
  s->PaintInvalid();
  const QRect r = e->rect();
  const QRect dr = s->DeviceRect(r);
  QPainter p(this);
  const HBITMAP* shown = &s->Back;
  if (s->Control->HasOverlays()) {
    const int w = s->Back->Width(), h = s->Back->Height();
    if (!s->Composite || s->Composite->Width() != w || s->Composite->Height() != h)
      s->Composite = CreateBitmap(w, h, 24);
    QImage back = DibView(*s->Back), comp = DibView(*s->Composite);
    {
      // The inner scope ends this painter before a device context starts drawing into the same
      // bitmap. Copying the back store over the exposed part also wipes the overlays of the
      // previous paint.
      QPainter copy(&comp);
      copy.setCompositionMode(QPainter::CompositionMode_Source);
      copy.drawImage(dr, back, dr);
    }
    auto dc = s->ContextOn(s->Composite);
    // Only the exposed part was refreshed, so overlays are held to it; elsewhere they would be
    // drawn over their own earlier image.
    IntersectClipRect(dc.get(), r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    s->Control->PaintOverlays(dc.get());
    shown = &s->Composite;
  }
  p.drawImage(QRectF(r), DibView(**shown), QRectF(dr));
  FreeDeviceContexts();
}

void PaintHost::resizeEvent(QResizeEvent* e) {
  if (auto s = FSurface.lock()) s->Fit();
  QWidget::resizeEvent(e);
}

void PaintHost::UpdateCursor(QPoint p) {
  auto s = FSurface.lock();
  if (!s) return;
  setCursor(CursorOf(s->Control->CursorAt(p.x(), p.y())));
}

void PaintHost::Press(QMouseEvent* e, bool doubleClick) {
  TMouseButton b;
  auto s = FSurface.lock();
  if (!s || !ButtonOf(e->button(), b)) return;
  const QPoint p = e->position().toPoint();
  // The locked pointer keeps the surface alive while handlers run, even if one of them replaces
  // it.
  s->Control->DispatchMouseDown(b, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y(), doubleClick);
}

void PaintHost::mousePressEvent(QMouseEvent* e) { Press(e, false); }
void PaintHost::mouseDoubleClickEvent(QMouseEvent* e) { Press(e, true); }

void PaintHost::mouseMoveEvent(QMouseEvent* e) {
  auto s = FSurface.lock();
  if (!s) return;
  const QPoint p = e->position().toPoint();
  s->Control->DispatchMouseMove(ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
  // The move may have changed what lies under the pointer.
  UpdateCursor(p);
}

void PaintHost::mouseReleaseEvent(QMouseEvent* e) {
  TMouseButton b;
  auto s = FSurface.lock();
  if (!s || !ButtonOf(e->button(), b)) return;
  const QPoint p = e->position().toPoint();
  s->Control->DispatchMouseUp(b, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void PaintHost::wheelEvent(QWheelEvent* e) {
  auto s = FSurface.lock();
  if (!s) return QWidget::wheelEvent(e);
  // A control that scrolls by itself takes the wheel first.
  const QPoint at = e->position().toPoint();
  TPoint local{at.x(), at.y()};
  for (TControl* c = s->Control; c; c = c->Parent())
    if (c->DoMouseWheel(ShiftOf(e->modifiers(), e->buttons()), e->angleDelta().y(), local)) {
      e->accept();
      FreeDeviceContexts();
      return;
    }
  // The nearest scroll box scrolls, three lines a notch.
  for (TControl* c = s->Control; c; c = c->Parent())
    if (auto* box = dynamic_cast<TScrollBox*>(c)) {
      // Qt reports 120 units a notch, positive when the wheel turns away from the user. A delta of
      // 240 with an Increment of 8 is 2 notches and lowers the position by 2 * 3 * 8 = 48.
      const int notches = e->angleDelta().y() / 120;
      TControlScrollBar* bar = e->modifiers() & Qt::ShiftModifier ? box->HorzScrollBar() : box->VertScrollBar();
      if (notches) bar->SetPosition(bar->Position() - notches * 3 * bar->Increment());
      e->accept();
      FreeDeviceContexts();
      return;
    }
  QWidget::wheelEvent(e);
}

void PaintHost::enterEvent(QEnterEvent* e) {
  if (auto s = FSurface.lock()) {
    const QPoint p = e->position().toPoint();
    // Child controls without a widget get no enter event from Qt, so the one under the pointer is
    // looked up here, with the host's own control as the fallback.
    TControl* under = s->Control->ControlAtPos(Point(p.x(), p.y()), false, false);
    MouseReaches(under ? under : s->Control);
  }
  QWidget::enterEvent(e);
}

void PaintHost::leaveEvent(QEvent* e) {
  MouseLeftWindow();
  FreeDeviceContexts();
  QWidget::leaveEvent(e);
}

void PaintHost::focusOutEvent(QFocusEvent* e) {
  // Losing the focus ends a drag that was under way.
  if (TControl* c = GetCaptureControl()) {
    // The capture is given up before the control is told, so its handler already finds no capture
    // in force.
    SetCaptureControl(nullptr);
    c->CMCancelMode(nullptr);
  }
  if (TWinControl* f = FocusedControl()) f->CMCancelMode(nullptr);
  FreeDeviceContexts();
  QWidget::focusOutEvent(e);
}

void PaintThroughContext(QPainter* painter, const QRect& rect, TColor fill,
                         const std::function<void(HDC dc)>& paint) {
  // The callback draws with (0, 0) at the top left of rect, since the bitmap covers only that
  // area. The bitmap has no transparency, so the whole of it is filled with the given colour
  // first.
  if (rect.width() <= 0 || rect.height() <= 0) return;
  const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  const int scale = std::max(100, static_cast<int>(ratio * 100 + 0.5));
  HBITMAP bits = CreateBitmap((rect.width() * scale + 99) / 100, (rect.height() * scale + 99) / 100, 24);
  bits->Fill(bits->ColorToValue(ColorToRGB(fill)));
  auto dc = CreateBitmapDC(bits, ScreenPixelsPerInch());
  if (scale != 100) {
    SetMapMode(dc.get(), MM_ANISOTROPIC);
    SetWindowExtEx(dc.get(), 100, 100, nullptr);
    SetViewportExtEx(dc.get(), scale, scale, nullptr);
  }
  paint(dc.get());
  // The context is let go before the bitmap is read for drawing.
  dc.reset();
  painter->drawImage(QRectF(rect), DibView(*bits));
}

// --- model -> widget ---------------------------------------------------------------

namespace {
bool IsTopLevel(TWinControl* c) { return !c->Parent(); }
}  // namespace

void ReleaseWidget(TWinControl* control) {
  WidgetLink* link = LinkOf(control);
  if (!link) return;
  // Both pointers are cut before anything is deleted, so events and destructors that run during
  // the deletion no longer reach the control through the link. Deleting an owned widget takes the
  // link with it, as its child.
  WidgetLink::Slot(control) = nullptr;
  link->Control = nullptr;
  if (link->OwnsWidget)
    delete link->Widget.data();
  else
    delete link;
}

void ApplyGeometry(TWinControl* c) {
  WidgetLink* link = LinkOf(c);
  // Syncing means that the widget itself reported the new bounds, so there is nothing to send
  // back.
  if (!link || !link->Widget || link->Syncing) return;
  QWidget* w = link->Widget;
  link->Syncing = true;
  if (w->isWindow()) {
    // Only forms set the position of a window; other windows just get their size.
    if (AsForm(c)) w->move(c->Left(), c->Top());
    w->resize(std::max(1, c->Width()), std::max(1, c->Height()));
  } else if (IsTopLevel(c)) {
    // No parent in the model but not a window either: the control sits in a foreign widget, which
    // decides the position.
    w->resize(std::max(0, c->Width()), std::max(0, c->Height()));
  } else {
    w->setGeometry(c->Left(), c->Top(), c->Width(), c->Height());
  }
  link->Syncing = false;
}

void ApplyVisible(TWinControl* c) {
  WidgetLink* link = LinkOf(c);
  if (!link || !link->Widget) return;
  // Windows show and hide through their own calls (forms: Show, Hide).
  if (link->Widget->isWindow()) return;
  // A control hosted in a foreign widget is shown and hidden from that side.
  if (IsTopLevel(c)) return;
  link->Widget->setVisible(c->Visible());
}

void ApplyEnabled(TWinControl* c) {
  if (WidgetLink* link = LinkOf(c); link && link->Widget) link->Widget->setEnabled(c->Enabled());
}

void ApplyFont(TWinControl* c) {
  if (WidgetLink* link = LinkOf(c); link && link->Widget) {
    link->Widget->setFont(ToQFont(*c->Font()));
    if (c->Font()->Color() != clWindowText && c->Font()->Color() != clBtnText) {
      QPalette pal = link->Widget->palette();
      const QColor col = ToQColor(c->Font()->Color());
      // Different widgets take their text colour from different roles, so all three are set.
      for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) pal.setColor(role, col);
      link->Widget->setPalette(pal);
    }
  }
}

void ApplyColor(TWinControl* c) {
  WidgetLink* link = LinkOf(c);
  if (!link || !link->Widget || dynamic_cast<PaintHost*>(link->Widget.data())) return;
  // Standard controls keep the desktop's look unless a colour of their own is set.
  if (c->Color() == clWindow || c->Color() == clBtnFace || c->Color() == clDefault) return;
  QPalette pal = link->Widget->palette();
  const QColor col = ToQColor(c->Color());
  pal.setColor(QPalette::Base, col);
  pal.setColor(QPalette::Window, col);
  pal.setColor(QPalette::Button, col);
  link->Widget->setPalette(pal);
}

void ApplyZOrder(TWinControl* control) {
  TWinControl* parent = control->Parent();
  if (!parent) return;
  // Restacks all siblings, not only the given control. Each raise puts a widget on top, so going
  // through A, B, C in order leaves C uppermost, as in the model.
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i)))
      if (WidgetLink* link = LinkOf(w); link && link->Widget) link->Widget->raise();
}

void ApplyTabStop(TWinControl* c) {
  WidgetLink* link = LinkOf(c);
  if (!link || !link->Widget) return;
  QWidget* w = link->Widget;
  if (dynamic_cast<PaintHost*>(w)) {
    // Neither policy includes clicks, so Qt does not move the focus to a painted host by itself
    // when it is clicked.
    w->setFocusPolicy(c->TabStop() ? Qt::TabFocus : Qt::NoFocus);
    return;
  }
  // Standard controls keep their click focus; only Tab follows TabStop.
  if (w->focusPolicy() == Qt::NoFocus) return;
  w->setFocusPolicy(c->TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
}

void FocusWidget(TWinControl* c) {
  if (WidgetLink* link = LinkOf(c); link && link->Widget) link->Widget->setFocus(Qt::OtherFocusReason);
}

void InvalidateWidget(TWinControl* c, const TRect& r) {
  if (WidgetLink* link = LinkOf(c); link && link->Widget)
    link->Widget->update(r.Left, r.Top, r.Width(), r.Height());
}

void ApplyName(TWinControl* c) {
  if (WidgetLink* link = LinkOf(c); link && link->Widget) link->Widget->setObjectName(ToQt(c->Name()));
}

void CursorChanged(TControl* control) {
  auto* w = dynamic_cast<TWinControl*>(control);
  WidgetLink* link = LinkOf(w);
  // Controls without a widget have no link and end here. Painted hosts choose their cursor in
  // UpdateCursor, from the control under the pointer.
  if (!link || !link->Widget || dynamic_cast<PaintHost*>(link->Widget.data())) return;
  if (control->Cursor() == crDefault)
    link->Widget->unsetCursor();
  else
    link->Widget->setCursor(CursorOf(control->Cursor()));
}

int ScrollBarExtent() {
  // The style can be asked only once there is an application; until then a fixed extent is used.
  if (!qApp) return 16;
  return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// Brings the Qt bars in line with the model. The bars are created on first use and found again by
// object name among the direct children, so repeated calls reuse them.
void UpdateScrollBoxBars(TScrollBox* box) {
  WidgetLink* link = LinkOf(box);
  if (!link || !link->Widget) return;
  QWidget* host = box->ClientWidget();
  auto bar = [&](TControlScrollBar* model) {
    const char* name = model->Horizontal() ? "vnHorzScrollBar" : "vnVertScrollBar";
    auto* b = host->findChild<QScrollBar*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!b) {
      b = new QScrollBar(model->Horizontal() ? Qt::Horizontal : Qt::Vertical, host);
      b->setObjectName(QLatin1String(name));
      QObject::connect(b, &QScrollBar::valueChanged, b, [model](int v) {
        // The comparison keeps a value that came from the model from being set there again.
        if (v != model->Position()) model->SetPosition(v);
      });
    }
    return b;
  };
  const int extent = ScrollBarExtent();
  const TRect client = box->ClientRect();
  for (TControlScrollBar* model : {box->HorzScrollBar(), box->VertScrollBar()}) {
    QScrollBar* b = bar(model);
    const bool show = model->IsScrollBarVisible();
    if (show) {
      // Changing the range can clamp the bar's old value and emit valueChanged, which would
      // overwrite the model's position before it is copied below.
      const QSignalBlocker block(b);
      // The value is the offset of the visible part: a Range of 500 with a ClientSize of 200
      // scrolls from 0 to 300. Content that fits gives an empty range instead of a negative one.
      b->setRange(0, std::max(0, model->Range() - model->ClientSize()));
      b->setPageStep(std::max(1, model->ClientSize()));
      b->setSingleStep(std::max(1, model->Increment()));
      b->setValue(model->Position());
      if (model->Horizontal())
        b->setGeometry(0, client.Bottom, client.Width(), extent);
      else
        b->setGeometry(client.Right, 0, extent, client.Height());
      b->raise();
    }
    b->setVisible(show);
  }
  // Where both bars meet, the box's face: the children stop at the bars.
  auto* corner = host->findChild<QWidget*>(QLatin1String("vnScrollCorner"), Qt::FindDirectChildrenOnly);
  if (!corner) {
    corner = new QWidget(host);
    corner->setObjectName(QLatin1String("vnScrollCorner"));
    corner->setAutoFillBackground(true);
    QPalette pal = corner->palette();
    pal.setColor(QPalette::Window, ToQColor(clBtnFace));
    corner->setPalette(pal);
  }
  const bool both = box->HorzScrollBar()->IsScrollBarVisible() && box->VertScrollBar()->IsScrollBarVisible();
  if (both) {
    corner->setGeometry(client.Right, client.Bottom, extent, extent);
    corner->raise();
  }
  corner->setVisible(both);
}

}  // namespace vn::vcl

// --- the windowed control's widget -------------------------------------------------

using namespace vn::vcl;

QWidget* TWinControl::WidgetHandle() const { return FLink ? FLink->Widget.data() : nullptr; }

QWidget* TWinControl::Handle() {
  HandleNeeded();
  return WidgetHandle();
}

// Creates the parent's widget first. Its AdoptWidget also creates the widgets of its children, so
// this control may have one by the time the call returns.
void TWinControl::HandleNeeded() {
  if (FLink) return;
  EnsureQtApplication();
  if (Parent()) {
    Parent()->HandleNeeded();
    // The parent's widget made ours along with it.
    if (FLink) return;
  }
  AdoptWidget(CreateWidget());
}

// No parent is passed, because AdoptWidget places the widget afterwards.
QWidget* TWinControl::CreateWidget() { return new PaintHost(this, nullptr); }

QWidget* TWinControl::ClientWidget() { return WidgetHandle(); }

// The link comes first, since the Apply functions do nothing without it. The model's parent, if it
// has a widget, takes precedence over the parent argument. Any earlier link is released before the
// new one is made.
void TWinControl::AdoptWidget(QWidget* widget, QWidget* parent) {
  if (!widget) return;
  EnsureQtApplication();
  if (FLink) ReleaseWidget(this);
  FLink = new WidgetLink(this, widget);
  ApplyName(this);
  widget->setEnabled(Enabled());
  // A control without a parent that follows its parent's font is left with the application font
  // set in ConnectFocusTracking.
  if (!ParentFont() || Parent()) ApplyFont(this);
  ApplyColor(this);
  CursorChanged(this);
  ApplyTabStop(this);
  if (Parent() && Parent()->HandleAllocated()) {
    Parent()->InsertChildWidget(this);
  } else if (parent) {
    widget->setParent(parent);
    ApplyGeometry(this);
  } else {
    ApplyGeometry(this);
  }
  InitWidget();
  // Works on a copy, so the loop stays valid if creating a child's widget changes the list.
  // Children that already have a widget are moved in; the others create one and insert themselves
  // through their own AdoptWidget.
  for (TControl* c : std::vector<TControl*>(FControls)) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w) continue;
    if (w->HandleAllocated())
      InsertChildWidget(w);
    else
      w->HandleNeeded();
  }
  UpdateTabOrder();
}

void TWinControl::InsertChildWidget(TWinControl* child) {
  QWidget* w = child->WidgetHandle();
  QWidget* client = ClientWidget();
  if (!w || !client) return;
  // setParent hides the widget, so the visibility has to be applied last.
  if (w->parentWidget() != client) w->setParent(client);
  ApplyGeometry(child);
  ApplyZOrder(child);
  ApplyVisible(child);
}

void TWinControl::RemoveChildWidget(TWinControl* child) {
  QWidget* w = child->WidgetHandle();
  // A control being destroyed takes care of its own widget. Otherwise the widget and its link live
  // on, ready to be inserted elsewhere; it is hidden first because without a parent it would count
  // as a window.
  if (!w || (child->ComponentState() & csDestroying)) return;
  w->hide();
  w->setParent(nullptr);
}

void TWinControl::UpdateTabOrder() {
  QWidget* prev = nullptr;
  for (TWinControl* c : FTabList) {
    QWidget* w = c->WidgetHandle();
    if (!w) continue;
    // Chains the widgets in pairs. A control without one is stepped over, so A, B without a
    // widget, C gives A followed by C.
    if (prev) QWidget::setTabOrder(prev, w);
    prev = w;
  }
}

void TWinControl::CMTextChanged() { TControl::CMTextChanged(); }

TPoint TWinControl::ClientToScreen(TPoint p) const {
  // ClientWidget is not const, though nothing is changed here. The point is measured from the
  // client widget, whose origin can differ from that of the outer widget.
  auto* self = const_cast<TWinControl*>(this);
  if (QWidget* w = FLink ? self->ClientWidget() : nullptr) {
    const QPoint g = w->mapToGlobal(QPoint(p.X, p.Y));
    return Point(g.x(), g.y());
  }
  return TControl::ClientToScreen(p);
}
