/*
 * Picks the text of a control's hint, measures it, shows it in one shared pop-up window and takes
 * it down again. ShowHintFor drives the sequence: it finds the text, lets the application alter or
 * refuse it, sizes the rectangle with CalcHintRect, then calls ActivateHint, which places the
 * window for Paint to draw. CalcHintRect and Paint split the text with the same Lines function and
 * use the same margins, so they must change together. The window and its hide timer are created at
 * first need and reused; CancelHint hides the window without destroying it.
 */
#include "platform/vcl/hints.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "platform/gdi/graphic.h"
#include "platform/vcl/application.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/widget_link.h"

// "Open|Opens a file" gives "Open". Without a bar the short and the long hint are both the whole
// text; "|Opens a file" gives an empty short hint.
AnsiString GetShortHint(const AnsiString& Hint) {
  const size_t bar = Hint.find('|');
  return bar == AnsiString::npos ? Hint : Hint.substr(0, bar);
}

AnsiString GetLongHint(const AnsiString& Hint) {
  const size_t bar = Hint.find('|');
  return bar == AnsiString::npos ? Hint : Hint.substr(bar + 1);
}

namespace {
// Splits at CR, LF or a CR LF pair counted as one break, so "a\r\nb" gives "a" and "b". The loop
// runs one step past the last character to push the final piece, so empty text still yields one
// empty line.
std::vector<AnsiString> Lines(const AnsiString& text) {
  std::vector<AnsiString> out;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      out.push_back(text.substr(start, i - start));
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  return out;
}
}  // namespace

// --- THintWindow -------------------------------------------------------------------

VN_PUBLISHED(THintWindow) {}

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  SetColor(clInfoBk);
  Font()->Assign(Screen->HintFont());
  Font()->SetColor(clInfoText);
  SetVisible(false);
}

THintWindow::~THintWindow() = default;

QWidget* THintWindow::CreateWidget() {
  auto* w = new vn::vcl::PaintHost(this, nullptr);
  w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  return w;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const AnsiString& AHint) {
  // A one-pixel bitmap supplies a canvas to measure on, so the size is known before the window has
  // a handle.
  TBitmap probe;
  probe.SetSize(1, 1);
  TCanvas& c = probe.Canvas();
  c.Font().Assign(Font());
  int w = 0, h = 0;
  for (const AnsiString& line : Lines(AHint)) {
    // An empty line is measured as a space, which gives it a height; Paint steps down by the same
    // rule.
    const TSize s = c.TextExtent(line.empty() ? AnsiString(" ") : line);
    w = std::max(w, s.cx);
    h += s.cy;
  }
  if (MaxWidth > 0) w = std::min(w, MaxWidth);
  return Rect(0, 0, w + 8, h + 4);
}

void THintWindow::ActivateHint(const TRect& R, const AnsiString& AHint) {
  SetCaption(AHint);
  TRect r = R;
  // Kept on the screen.
  const TRect screen = Screen->DesktopRect();
  // Right and bottom are corrected before left and top, so a hint larger than the screen ends with
  // its top left corner in view. With a right edge of 1920, a hint from 1900 to 2000 moves to 1820
  // to 1920.
  if (r.Right > screen.Right) OffsetRect(r, screen.Right - r.Right, 0);
  if (r.Bottom > screen.Bottom) OffsetRect(r, 0, screen.Bottom - r.Bottom);
  if (r.Left < screen.Left) OffsetRect(r, screen.Left - r.Left, 0);
  if (r.Top < screen.Top) OffsetRect(r, 0, screen.Top - r.Top);
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  QWidget* w = Handle();
  w->move(r.Left, r.Top);
  w->resize(r.Width(), r.Height());
  Invalidate();
  FActive = true;
  SetVisible(true);
  w->show();
  w->raise();
}

void THintWindow::ReleaseHandle() {
  FActive = false;
  FHintControl = nullptr;
  SetVisible(false);
  // Testing first avoids creating a window only to hide it.
  if (HandleAllocated()) Handle()->hide();
}

void THintWindow::Paint() {
  TCanvas* c = Canvas();
  c->Brush().SetColor(Color());
  c->FillRect(ClientRect());
  c->Brush().SetColor(clInfoText);
  c->FrameRect(ClientRect());
  c->Brush().SetStyle(bsClear);
  c->Font().Assign(Font());
  int y = 2;
  for (const AnsiString& line : Lines(Caption())) {
    c->TextOut(4, y, line);
    y += c->TextHeight(line.empty() ? AnsiString(" ") : line);
  }
}

namespace vn::vcl {

namespace {
THintWindow* gHint = nullptr;
QPointer<QTimer> gHideTimer;

// The nearest control upwards with a hint of its own supplies the text, so a child without one
// shows its parent's.
AnsiString HintOf(TControl* c) {
  for (; c; c = c->Parent())
    if (!c->Hint().empty()) return c->Hint();
  return AnsiString();
}
}  // namespace

THintWindow* ActiveHintWindow() { return gHint && gHint->Active() ? gHint : nullptr; }

void CancelHint() {
  if (gHint) gHint->ReleaseHandle();
}

void ShowHintFor(TControl* control, TPoint screenPos) {
  if (!control || !Application->ShowHint() || !control->ShowHint()) {
    CancelHint();
    return;
  }
  THintInfo info;
  info.HintControl = control;
  info.HintStr = GetShortHint(HintOf(control));
  info.HintPos = Point(screenPos.X, screenPos.Y + 20);
  info.HintMaxWidth = Screen->Width();
  info.HintColor = Application->HintColor();
  info.CursorRect = control->ClientRect();
  info.CursorPos = control->ScreenToClient(screenPos);
  info.HideTimeout = Application->HintHidePause();
  AnsiString text = info.HintStr;
  bool canShow = true;
  // The handler's changes count from here on: text is what gets drawn, not info.HintStr, and the
  // colour, position, width limit and timeout are read back from info.
  Application->DoShowHint(text, canShow, info);
  if (!canShow || text.empty()) {
    CancelHint();
    return;
  }
  if (!gHint) gHint = new THintWindow(nullptr);
  gHint->SetColor(info.HintColor);
  TRect r = gHint->CalcHintRect(info.HintMaxWidth, text);
  OffsetRect(r, info.HintPos.X, info.HintPos.Y);
  gHint->SetHintControl(control);
  gHint->ActivateHint(r, text);
  if (!gHideTimer && QCoreApplication::instance()) {
    gHideTimer = new QTimer(QCoreApplication::instance());
    gHideTimer->setSingleShot(true);
    QObject::connect(gHideTimer, &QTimer::timeout, [] { CancelHint(); });
  }
  // Starting a running timer begins its count again, so a new hint gets its full time. A timeout
  // of zero or less starts no count.
  if (gHideTimer && info.HideTimeout > 0) gHideTimer->start(info.HideTimeout);
}

}  // namespace vn::vcl
