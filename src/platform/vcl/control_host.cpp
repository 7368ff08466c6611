#include "platform/vcl/control_host.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <memory>

#include "platform/gdi/dib_qt.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/menus.h"

namespace vn::vcl {
namespace {

class HostWidget;

// The control's surface: a back store the size of the widget. Drawing
// outside paint goes into it and the widget shows it at the next paint.
class HostSurface : public ControlSurface {
 public:
  HostSurface(TWinControl* control, HostWidget* widget) : Control(control), Widget(widget) {}
  std::unique_ptr<DeviceContext> CreateContext() override;
  void InvalidateRect(const TRect& rect) override;
  void Update() override;
  bool Showing() const override;

  // Brings the back store to the control's size; true when it was remade.
  bool Fit();
  // Paints the invalid part into the back store.
  void PaintInvalid();

  TWinControl* Control;
  HostWidget* Widget;
  HBITMAP Back;
  TRect Invalid{};
};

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

bool ButtonOf(Qt::MouseButton b, TMouseButton& out) {
  switch (b) {
    case Qt::LeftButton: out = mbLeft; return true;
    case Qt::RightButton: out = mbRight; return true;
    case Qt::MiddleButton: out = mbMiddle; return true;
    default: return false;
  }
}

Qt::CursorShape ShapeOf(TCursor cursor) {
  switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: case crSQLWait: return Qt::WaitCursor;
    case crDrag: case crMultiDrag: return Qt::DragMoveCursor;
    case crNoDrop: case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

uint16_t VirtualKeyOf(int key) {
  switch (key) {
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    default: break;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>(key);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint16_t>(key);
  return 0;
}

class HostWidget : public QWidget {
 public:
  HostWidget(TWinControl* control, QWidget* parent) : QWidget(parent) {
    auto surface = std::make_shared<HostSurface>(control, this);
    FSurface = surface;
    control->SetSurface(surface);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface->Fit();
  }
  ~HostWidget() override {
    if (auto s = FSurface.lock()) {
      s->Widget = nullptr;
      s->Control->SetSurface(nullptr);
    }
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    auto s = FSurface.lock();
    if (!s) return;
    s->Fit();
    s->PaintInvalid();
    QPainter p(this);
    QImage view = DibView(*s->Back);
    p.drawImage(e->rect(), view, e->rect());
    FreeDeviceContexts();
  }
  void mousePressEvent(QMouseEvent* e) override { Press(e, false); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { Press(e, true); }
  void leaveEvent(QEvent* e) override {
    MouseLeftWindow();
    QWidget::leaveEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (auto s = FSurface.lock()) {
      const QPoint p = e->position().toPoint();
      s->Control->DispatchMouseMove(ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
      // The move may have changed what lies under the pointer.
      if (auto alive = FSurface.lock()) setCursor(ShapeOf(alive->Control->CursorAt(p.x(), p.y())));
    }
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    TMouseButton b;
    auto s = FSurface.lock();
    if (!s || !ButtonOf(e->button(), b)) return;
    const QPoint p = e->position().toPoint();
    s->Control->DispatchMouseUp(b, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
  }
  void keyPressEvent(QKeyEvent* e) override {
    auto s = FSurface.lock();
    if (!s) return;
    s->Control->DispatchKeyDown(VirtualKeyOf(e->key()), ShiftOf(e->modifiers(), {}));
    // Typed text arrives as its Shift-JIS bytes, one call a byte.
    for (char c : Utf8ToSjis(e->text().toStdString()))
      if (auto alive = FSurface.lock()) alive->Control->DispatchKeyPress(c);
    FreeDeviceContexts();
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    auto s = FSurface.lock();
    if (!s) return;
    s->Control->DispatchKeyUp(VirtualKeyOf(e->key()), ShiftOf(e->modifiers(), {}));
    FreeDeviceContexts();
  }
  void focusInEvent(QFocusEvent* e) override {
    if (auto s = FSurface.lock(); s && !FocusedControl() && s->Control->CanFocus()) s->Control->SetFocus();
    QWidget::focusInEvent(e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    // Losing the focus ends a drag that was under way.
    if (TControl* c = GetCaptureControl()) {
      SetCaptureControl(nullptr);
      c->CMCancelMode(nullptr);
    }
    if (TWinControl* f = FocusedControl()) f->CMCancelMode(nullptr);
    FreeDeviceContexts();
    QWidget::focusOutEvent(e);
  }

 private:
  void Press(QMouseEvent* e, bool doubleClick) {
    TMouseButton b;
    auto s = FSurface.lock();
    if (!s || !ButtonOf(e->button(), b)) return;
    const QPoint p = e->position().toPoint();
    s->Control->DispatchMouseDown(b, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y(), doubleClick);
  }
  std::weak_ptr<HostSurface> FSurface;
};

bool HostSurface::Fit() {
  const int w = std::max(1, Control->Width()), h = std::max(1, Control->Height());
  if (Widget && (Widget->width() != w || Widget->height() != h)) Widget->resize(w, h);
  if (Back && Back->Width() == w && Back->Height() == h) return false;
  Back = CreateBitmap(w, h, 24);
  Invalid = Rect(0, 0, w, h);
  return true;
}

void HostSurface::PaintInvalid() {
  if (IsRectEmpty(Invalid)) return;
  const TRect r = Invalid;
  Invalid = {};
  auto dc = CreateBitmapDC(Back, ScreenPixelsPerInch());
  Control->PaintTo(dc.get(), r);
}

std::unique_ptr<DeviceContext> HostSurface::CreateContext() {
  Fit();
  // Whatever is drawn now shows at the next paint.
  if (Widget) Widget->update();
  return CreateBitmapDC(Back, ScreenPixelsPerInch());
}

void HostSurface::InvalidateRect(const TRect& rect) {
  UnionRect(Invalid, Invalid, rect);
  if (Widget) Widget->update(rect.Left, rect.Top, rect.Width(), rect.Height());
}

void HostSurface::Update() {
  Fit();
  // The back store is brought up to date at once, as a synchronous paint
  // would; the widget shows it when Qt next paints.
  PaintInvalid();
  if (Widget) Widget->update();
}

bool HostSurface::Showing() const { return Widget && Widget->isVisible(); }

// The items of a menu as Qt actions; the action's data is the item.
void FillMenu(QMenu& menu, TMenuItem* items) {
  for (int i = 0; i < items->Count(); ++i) {
    TMenuItem* item = items->Items(i);
    if (!item->Visible()) continue;
    if (item->IsLine()) {
      menu.addSeparator();
      continue;
    }
    const QString caption = QString::fromStdString(SjisToUtf8(item->Caption()));
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(caption);
      sub->setEnabled(item->Enabled());
      FillMenu(*sub, item);
      continue;
    }
    QAction* action = menu.addAction(caption);
    action->setEnabled(item->Enabled());
    action->setData(QVariant::fromValue(static_cast<void*>(item)));
  }
}

void PresentPopup(TPopupMenu* popup, int x, int y) {
  auto* control = dynamic_cast<TControl*>(popup->PopupComponent());
  if (!control) return;
  TControl* top = control;
  while (top->Parent()) top = top->Parent();
  auto* root = dynamic_cast<TWinControl*>(top);
  auto* surface = root ? dynamic_cast<HostSurface*>(root->Surface()) : nullptr;
  if (!surface || !surface->Widget) return;
  QMenu menu(surface->Widget);
  FillMenu(menu, popup->Items());
  QAction* chosen = menu.exec(surface->Widget->mapToGlobal(QPoint(x, y)));
  // The click runs after the menu has closed.
  if (chosen) static_cast<TMenuItem*>(chosen->data().value<void*>())->Click();
}

}  // namespace

QWidget* CreateControlHost(TWinControl* control, QWidget* parent) {
  SetPopupPresenter(&PresentPopup);
  return new HostWidget(control, parent);
}

}  // namespace vn::vcl
