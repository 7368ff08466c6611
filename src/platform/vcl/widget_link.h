#pragma once
// The window side of the control layer: the link between a windowed control
// and its Qt widget, the host widget of painted controls, and the
// conversions between the model's values and Qt's. Only src/platform/vcl
// and the program's own controls include this.
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/vcl/control_state.h"
#include "platform/vcl/controls.h"

class QKeyEvent;
class QPainter;
class QMouseEvent;

namespace vn::vcl {

QString ToQt(const AnsiString& sjis);
AnsiString FromQt(const QString& text);
// A caption's "&" accelerators as Qt writes them ("&&" stays a literal "&").
QString CaptionToQt(const AnsiString& caption);
QColor ToQColor(TColor color);
// The face through the font layer's table (Windows Japanese faces become
// the IPA ones), the size in logical pixels.
QFont ToQFont(const TFont& font);
QCursor CursorOf(TCursor cursor);
TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = {});
bool ButtonOf(Qt::MouseButton b, TMouseButton& out);
uint16_t VirtualKeyOf(int qtKey);
int QtKeyOf(uint16_t virtualKey);

// What a windowed control's widget keeps: the back pointer, and the event
// filter that turns the widget's own events into the model's.
class WidgetLink : public QObject {
 public:
  WidgetLink(TWinControl* control, QWidget* widget);
  ~WidgetLink() override;
  TWinControl* Control;
  QPointer<QWidget> Widget;
  // Set while the model moves the widget, so the widget's echo is ignored.
  bool Syncing = false;
  // The control frees its widget with it (not one CreateControlHost handed out).
  bool OwnsWidget = true;
  // Also watch an inner widget (a viewport) for mouse and hint events.
  void Watch(QWidget* inner);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The widget of a control that has no parent control, inside parent.
  static QWidget* Host(TWinControl* control, QWidget* parent);
  // The control's link field.
  static WidgetLink*& Slot(const TWinControl* control) { return const_cast<TWinControl*>(control)->FLink; }
};

// The control of a widget, or of its nearest linked parent; null when none.
TWinControl* ControlOf(const QObject* widget);
WidgetLink* LinkOf(const TWinControl* control);

// Runs before Qt delivers an event: keys go through the control layer's
// pipeline (shortcuts, dialog keys, KeyPreview, OnKeyDown, OnKeyPress),
// mouse events of standard controls raise the model's mouse events, hints
// show. True when the event is taken and Qt must not deliver it.
bool PreviewEvent(QObject* receiver, QEvent* event);

// The host widget of a painted control: shows what the control paints
// (from a back store, with the overlays on top), forwards mouse, key and
// focus events, and shows the cursor of the control under the mouse.
class PaintHost : public QWidget {
 public:
  PaintHost(TWinControl* control, QWidget* parent);
  ~PaintHost() override;
  TWinControl* HostedControl() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void Press(QMouseEvent* e, bool doubleClick);
  void UpdateCursor(QPoint p);
  class Surface;
  std::weak_ptr<Surface> FSurface;
};

// Draws with our context into a Qt painter: paint gets a context whose
// logical pixels cover rect (its origin at rect's top-left), at the
// painter's device resolution, on a background of fill.
void PaintThroughContext(QPainter* painter, const QRect& rect, TColor fill,
                         const std::function<void(HDC dc)>& paint);

// The text of a key event a pipeline handler changed: delivered instead.
bool DeliverKeyPress(TWinControl* control, QWidget* receiver, QKeyEvent* e);
bool DeliverKeyRelease(TWinControl* control, QKeyEvent* e);

}  // namespace vn::vcl
