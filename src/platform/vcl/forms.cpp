/*
 * Implements forms as Qt windows driven by a model: TCustomForm keeps the bounds, styles, menu and
 * modal state and pushes them to its FormWindow, a widget with an optional menu bar above a client
 * area that hosts the controls. Window events travel back the other way, the close box into Close
 * and activation into Screen and Activate. Showing and hiding go through SetVisible, and ShowModal
 * wraps that in a nested event loop which SetModalResult or hiding ends. Several routines remember
 * forms while foreign code runs; they look a pointer up in Screen's list before using it, since
 * the form may have been freed.
 */
#include "platform/vcl/forms.h"

#include "platform/vcl/publish.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "platform/vcl/actions.h"
#include "platform/vcl/application.h"
#include "platform/vcl/menu_widgets.h"
#include "platform/vcl/placement.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/widget_link.h"

namespace vn::vcl {

// The names stand in the order of the enumerators of TFormBorderStyle, so bsSizeable, value 2, is
// the third. Keep both lists in step when one changes; the same goes for PositionInfo and
// TPosition.
const TEnumInfo FormBorderStyleInfo{"TFormBorderStyle",
                                    {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow",
                                     "bsSizeToolWin"}};
const TEnumInfo PositionInfo{"TPosition",
                             {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                              "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"}};

// Gives null for a control that is not a form, and for a null control.
TCustomForm* AsForm(TControl* control) { return dynamic_cast<TCustomForm*>(control); }

// The window of a form: its menu bar above a painted client area that
// holds the form's controls.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TCustomForm* form) : QWidget(nullptr), Form(form) {
    Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Client = new PaintHost(form, this);
    // Stretch 1 gives the client area the height that the menu bar leaves.
    Layout->addWidget(Client, 1);
    // Closing must not delete the widget: Close may do no more than hide the form, which can then
    // be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
  }
  // Creates the bar on first use and puts it at index 0, above the client. Until a menu is built
  // Bar stays null, so other code tests Bar before touching it.
  QMenuBar* MenuBar() {
    if (!Bar) {
      Bar = new QMenuBar(this);
      Layout->insertWidget(0, Bar);
    }
    return Bar;
  }
  // isVisibleTo asks whether the bar would show once the window does, so the height already counts
  // while the window is still hidden.
  int MenuHeight() const { return Bar && Bar->isVisibleTo(this) ? Bar->sizeHint().height() : 0; }

  TCustomForm* Form;
  QVBoxLayout* Layout;
  QMenuBar* Bar = nullptr;
  PaintHost* Client;
  // True while a rebuild of the bar is pending; further menu changes then need no rebuild of their
  // own.
  bool MenuDirty = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    // The form decides: Close runs CloseQuery and OnClose.
    e->ignore();
    if (Form) Form->Close();
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::WindowActivate && Form) {
      // The old form is deactivated while Screen still names it as active; the new one is recorded
      // before its OnActivate runs, so that handler already sees itself as the active form.
      TCustomForm* old = Screen->ActiveForm();
      if (old && old != Form) old->Deactivate();
      Screen->SetActiveForm(Form);
      Form->Activate();
    }
    return QWidget::event(e);
  }
};

// Forms that are already disabled are skipped and left out of the result, so EnableTaskWindows
// does not enable a form that somebody else had disabled. Hosted forms are skipped as well, being
// part of another window.
std::vector<TCustomForm*> DisableTaskWindows(TCustomForm* keep) {
  std::vector<TCustomForm*> out;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f == keep || f->Parent() || !f->Visible() || !f->Enabled()) continue;
    f->SetEnabled(false);
    out.push_back(f);
  }
  return out;
}

// A form may have been freed since it was disabled. Its pointer is therefore only compared with
// Screen's list, and used once it is found there.
void EnableTaskWindows(const std::vector<TCustomForm*>& forms) {
  for (TCustomForm* f : forms)
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (Screen->Forms(i) == f) f->SetEnabled(true);
}

void UpdateFormActions() {
  // A copy: an update may create or free forms.
  std::vector<TCustomForm*> forms;
  for (int i = 0; i < Screen->FormCount(); ++i) forms.push_back(Screen->Forms(i));
  // activeModalWidget belongs to QApplication. With a plain QCoreApplication, or no application
  // object, the cast gives null and no window counts as modal.
  QWidget* modal = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeModalWidget()
                                                                             : nullptr;
  for (TCustomForm* f : forms) {
    // Checked anew for each form, because the updates of an earlier one may have freed it.
    bool alive = false;
    for (int i = 0; i < Screen->FormCount() && !alive; ++i) alive = Screen->Forms(i) == f;
    // The alive test has to come first: the others dereference the pointer.
    if (!alive || f->Parent() || !f->IsShowing() || !f->Enabled()) continue;
    // Windows a modal form blocks count as disabled.
    if (modal && f->HandleAllocated() && f->Handle() != modal) continue;
    f->UpdateActions();
  }
}

}  // namespace vn::vcl

using vn::vcl::FormWindow;

// --- TCustomForm -------------------------------------------------------------------

VN_PUBLISHED(TCustomForm) {
  // The texts and colours the form set-up expands and replaces.
  vn::vcl::PublishControl(p, vn::vcl::pubCaption | vn::vcl::pubColor | vn::vcl::pubFont | vn::vcl::pubHelpContext |
                                 vn::vcl::pubHint | vn::vcl::pubShowHint);
  // The defaults declared here equal the initial values of the fields in the class: bsSizeable,
  // false and poDesigned. Change them together.
  p.Enum("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle, vn::vcl::FormBorderStyleInfo)
      .Default(bsSizeable);
  p.Bool("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
  p.Enum("Position", &TCustomForm::Position, &TCustomForm::SetPosition, vn::vcl::PositionInfo).Default(poDesigned);
}

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetColor(clBtnFace);
  // The base version is called directly, which skips this class's OnHide, observer and focus
  // handling.
  TWinControl::SetVisible(false);
  SetBounds(0, 0, 320, 240);
  Screen->AddForm(this);
  // The window must exist before ApplyWindowFlags, which returns at once without one. The bounds
  // are set by then, so a fixed border would find its size.
  AdoptWidget(new FormWindow(this));
  ApplyWindowFlags();
}

TCustomForm::~TCustomForm() {
  // Comes first so that RebuildMenuBar, which gives up on a form in csDestroying, does no work
  // when the menu is detached below.
  Destroying();
  if (FModalLoop) static_cast<QEventLoop*>(FModalLoop)->quit();
  if (Application->MainForm() == this) Application->SetMainForm(nullptr);
  Screen->RemoveForm(this);
  // Detaches the change hook, whose lambda holds this form; the menu may live longer than the
  // form.
  SetMenu(nullptr);
  // The controls go while the form is still a form.
  DestroyControls();
}

// The cast is unchecked. It holds because the constructor and CreateWidget both supply a
// FormWindow, and has to be kept in mind if either changes.
FormWindow* TCustomForm::Window() const { return static_cast<FormWindow*>(WidgetHandle()); }

void TCustomForm::CMTextChanged() {
  TWinControl::CMTextChanged();
  if (FormWindow* w = Window()) w->setWindowTitle(vn::vcl::CaptionToQt(Caption()));
}

QWidget* TCustomForm::CreateWidget() { return new FormWindow(this); }

// Child controls live in the inner client widget rather than in the window itself, which keeps
// them below the menu bar.
QWidget* TCustomForm::ClientWidget() {
  FormWindow* w = Window();
  return w ? static_cast<QWidget*>(w->Client) : nullptr;
}

// Computed from the model's size, not from the widget. The bar's height counts only for a form
// that is its own window: with Height 240 and a bar of 22 the client is 218 high. A form lower
// than its bar gets height 0 instead of a negative one.
TRect TCustomForm::ClientRect() const {
  const FormWindow* w = Window();
  const int menu = w && w->isWindow() ? w->MenuHeight() : 0;
  return Rect(0, 0, Width(), std::max(0, Height() - menu));
}

// Equal minimum and maximum sizes are the mark that setFixedSize leaves. Such a window would
// refuse a plain resize, so both limits are moved to the new size, which is at least 1 by 1.
void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A window of fixed size follows only the model.
  if (FormWindow* w = Window(); w && w->isWindow() && w->minimumSize() == w->maximumSize())
    w->setFixedSize(std::max(1, Width()), std::max(1, Height()));
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  // The pointer is cleared before the rebuild, which then takes its branch without a menu and
  // hides the bar instead of reading a menu that is being freed.
  if (component == FMenu) {
    FMenu = nullptr;
    RebuildMenuBar();
  }
  // Keeps SetVisible and SetFocus from using a freed control. SetActiveControlOnly asks for this
  // notification.
  if (component == FActiveControl) FActiveControl = nullptr;
}

// --- window flags and placement ----------------------------------------------------

void TCustomForm::ApplyWindowFlags() {
  // Translates border style, icons and form style into window flags, then sets size limits and
  // geometry. A hosted form is a child widget without a frame and is left alone; SetParent calls
  // this again when the form leaves its host.
  FormWindow* w = Window();
  if (!w || Parent()) return;
  Qt::WindowFlags flags = Qt::Window;
  switch (FBorderStyle) {
    case bsNone: flags |= Qt::FramelessWindowHint; break;
    // Assigned, not added: Qt::Dialog and Qt::Tool already include the window bit.
    case bsDialog: flags = Qt::Dialog; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool; break;
    default: break;
  }
  if (FFormStyle == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  if (FBorderStyle != bsNone) {
    // CustomizeWindowHint switches off Qt's default title bar buttons, so only those added below
    // appear.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (FBorderIcons.Contains(biSystemMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // The buttons need both their icon and a fitting border. With the default icons a bsSizeable
    // form gets minimize and maximize, a bsSingle form only minimize, and a bsDialog form neither.
    if (FBorderIcons.Contains(biSystemMenu) && FBorderIcons.Contains(biMinimize) &&
        (FBorderStyle == bsSizeable || FBorderStyle == bsSingle))
      flags |= Qt::WindowMinimizeButtonHint;
    if (FBorderIcons.Contains(biSystemMenu) && FBorderIcons.Contains(biMaximize) && FBorderStyle == bsSizeable)
      flags |= Qt::WindowMaximizeButtonHint;
    if (FBorderIcons.Contains(biHelp)) flags |= Qt::WindowContextHelpButtonHint;
  }
  // setWindowFlags hides a visible window, so its state is read first and the window is shown
  // again at the end.
  const bool shown = w->isVisible();
  w->setWindowFlags(flags);
  const bool fixed = FBorderStyle == bsSingle || FBorderStyle == bsDialog || FBorderStyle == bsToolWindow ||
                     FBorderStyle == bsNone;
  if (fixed)
    w->setFixedSize(std::max(1, Width()), std::max(1, Height()));
  else {
    // Also lifts the fixed size that an earlier border style may have left. A constraint of 0
    // means no limit, which for the maximum becomes QWIDGETSIZE_MAX.
    w->setMinimumSize(std::max(0, Constraints()->MinWidth()), std::max(0, Constraints()->MinHeight()));
    w->setMaximumSize(Constraints()->MaxWidth() > 0 ? Constraints()->MaxWidth() : QWIDGETSIZE_MAX,
                      Constraints()->MaxHeight() > 0 ? Constraints()->MaxHeight() : QWIDGETSIZE_MAX);
  }
  vn::vcl::ApplyGeometry(this);
  if (shown) w->show();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  // An unchanged value must not get as far as ApplyWindowFlags, which hides and shows a visible
  // window again.
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (Value == FBorderIcons) return;
  FBorderIcons = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (Value == FFormStyle) return;
  FFormStyle = Value;
  ApplyWindowFlags();
}

TWindowState TCustomForm::WindowState() const {
  const FormWindow* w = Window();
  // A visible window is asked directly, since the user can minimize or maximize it without going
  // through SetWindowState. Otherwise the stored wish is the answer.
  if (!w || !w->isVisible()) return FWindowState;
  if (w->isMinimized()) return wsMinimized;
  if (w->isMaximized()) return wsMaximized;
  return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState Value) {
  // Stored in any case. For a window that is not visible yet, SetVisible applies the stored state
  // after showing it.
  FWindowState = Value;
  FormWindow* w = Window();
  if (!w || !w->isVisible() || Parent()) return;
  if (Value == wsMinimized)
    w->showMinimized();
  else if (Value == wsMaximized)
    w->showMaximized();
  else
    w->showNormal();
}

void TCustomForm::PlaceForShow() {
  // Runs once per form, so a form shown again stays where it was last. A hosted form leaves before
  // FPlaced is set and can still be placed later, as a window.
  if (FPlaced || Parent()) return;
  FPlaced = true;
  vn::vcl::TWindowRect around{};
  bool centre = false;
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
    case poDefault:
    case poDefaultPosOnly:
      // poDefault and poDefaultPosOnly are centred on the work area too. poDesigned and
      // poDefaultSizeOnly match no case and keep the bounds they have.
      around = vn::vcl::WorkArea();
      centre = true;
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* of = FPosition == poMainFormCenter ? Application->MainForm()
                                                      : dynamic_cast<TCustomForm*>(Owner());
      // Falls back to the work area if the reference form is missing, hidden or this form itself,
      // as when the main form uses poMainFormCenter.
      if (of && of != this && of->Visible())
        around = {of->Left(), of->Top(), of->Width(), of->Height()};
      else
        around = vn::vcl::WorkArea();
      centre = true;
      break;
    }
    default: break;
  }
  if (!centre) return;
  const vn::vcl::TWindowRect r = vn::vcl::CenterOn({Left(), Top(), Width(), Height()}, around);
  // Only the position is taken from the result; the size stays.
  SetBounds(r.Left, r.Top, Width(), Height());
}

// --- showing and closing --------------------------------------------------------------

namespace {
vn::vcl::TFormVisibilityObserver& VisibilityObserver() {
  // A local static is built on first use, so an observer can be set even while other globals are
  // still being initialized.
  static vn::vcl::TFormVisibilityObserver observer;
  return observer;
}
}  // namespace

void vn::vcl::SetFormVisibilityObserver(TFormVisibilityObserver observer) {
  VisibilityObserver() = std::move(observer);
}

void TCustomForm::SetVisible(bool Value) {
  // Showing a visible form only raises it; OnShow and the observer do not run again.
  if (Value == Visible()) {
    if (Value) BringToFront();
    return;
  }
  FormWindow* w = Window();
  // Called before hiding here and after SetVisible(true) below, so the observer finds the form
  // marked visible both times.
  if (!Value && VisibilityObserver()) VisibilityObserver()(this);
  if (Value) {
    // Placement and OnShow come before the window is shown, so it appears at its final place with
    // whatever the handler has set up.
    PlaceForShow();
    TWinControl::SetVisible(true);
    DoShow();
    if (VisibilityObserver()) VisibilityObserver()(this);
    if (w && (w->isWindow() || Parent())) {
      if (w->isWindow()) {
        vn::vcl::ApplyGeometry(this);
        w->show();
        // SetWindowState acts only on a visible window, so a state chosen earlier is applied now.
        if (FWindowState != wsNormal) SetWindowState(FWindowState);
        w->raise();
        w->activateWindow();
      }
    }
    // The remembered control gets the focus if it can take it. Failing that, a window picks its
    // first control, while a hosted form leaves the focus where it is.
    if (FActiveControl && FActiveControl->CanFocus())
      FActiveControl->SetFocus();
    else if (!Parent())
      SelectFirst();
  } else {
    // OnHide still sees a visible form. Afterwards Screen must not go on naming a hidden form as
    // the active one.
    DoHide();
    TWinControl::SetVisible(false);
    if (w && w->isWindow()) w->hide();
    if (Screen->ActiveForm() == this) Screen->SetActiveForm(nullptr);
    // A modal form that is hidden ends its modal state; nothing else could.
    if (FModalLoop) static_cast<QEventLoop*>(FModalLoop)->quit();
  }
}

void TCustomForm::SetParent(TWinControl* Value) {
  // Read before the base call, which replaces the parent.
  const bool wasHosted = Parent() != nullptr;
  TWinControl::SetParent(Value);
  FormWindow* w = Window();
  if (!w) return;
  if (Value) {
    // A hosted form has no bar of its own; RebuildMenuBar likewise keeps it hidden while there is
    // a parent.
    if (w->Bar) w->Bar->hide();
    // A hosted form follows the host's layout, also one whose border fixed its size.
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    vn::vcl::ApplyGeometry(this);
  } else if (wasHosted) {
    // A form taken out of its host becomes a window again.
    w->setParent(nullptr);
    // Works only because the parent is already cleared here; it restores the frame and the size
    // limits that hosting removed. The menu bar then follows.
    ApplyWindowFlags();
    RebuildMenuBar();
    if (!Visible()) w->hide();
  }
}

void TCustomForm::DoShow() {
  if (FOnShow) FOnShow(this);
}

void TCustomForm::DoHide() {
  if (FOnHide) FOnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (FOnClose) FOnClose(this, action);
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (FOnCloseQuery) FOnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  // A modal form only gets its result here. ShowModal wakes up and runs CloseQuery and OnClose
  // through CloseModal, so they are not asked twice.
  if (FFormState & fsModal) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  // The action that applies if no OnClose handler changes it.
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // For the main form any action except caNone ends the program, caMinimize included.
  if (Application->MainForm() == this)
    Application->Terminate();
  else if (action == caHide)
    Hide();
  else if (action == caMinimize)
    SetWindowState(wsMinimized);
  else
    Release();
}

void TCustomForm::Release() {
  // Release may be called from a handler of the form or of one of its controls. Deleting at once
  // would destroy objects whose code is still running, so the deletion waits for the event loop.
  QWidget* w = WidgetHandle();
  if (!w) return;
  // Queued on the window: a form freed before then takes the call with it.
  QTimer::singleShot(0, w, [this] { delete this; });
}

// The loop is left only for a real result. A result set before the loop starts, say in OnShow, is
// just stored, and ShowModal finds it.
void TCustomForm::SetModalResult(TModalResult Value) {
  FModalResult = Value;
  if (Value != mrNone && FModalLoop) static_cast<QEventLoop*>(FModalLoop)->quit();
}

void TCustomForm::CloseModal() {
  // A refusal by CloseQuery leaves caNone, the same as a handler choosing caNone: the result goes
  // back to mrNone and ShowModal keeps waiting. Any other action lets the result stand. An
  // exception clears the result as well before it travels on.
  TCloseAction action = caNone;
  try {
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
  } catch (...) {
    FModalResult = mrNone;
    throw;
  }
  if (action == caNone) FModalResult = mrNone;
}

TModalResult TCustomForm::ShowModal() {
  // The form must be hidden, enabled, not modal yet and not hosted; the one message covers these
  // four cases.
  if (Visible() || !Enabled() || (FFormState & fsModal) || Parent())
    throw EInvalidOperation("Cannot make a visible window modal");
  // A control in the middle of a mouse drag would keep receiving the mouse that the modal form
  // needs. The capture is released first, then the control is told to cancel.
  if (TControl* c = GetCaptureControl()) {
    SetCaptureControl(nullptr);
    c->CMCancelMode(nullptr);
  }
  FormWindow* w = Window();
  TCustomForm* before = Screen->ActiveForm();
  FFormState |= fsModal;
  FModalResult = mrNone;
  if (QWidget* active = QApplication::activeWindow(); active && active != w) {
    // winId forces the native window into being; without it windowHandle could be null and no
    // transient parent could be set. That link keeps the form above the window that was active.
    w->winId();
    if (w->windowHandle() && active->windowHandle()) w->windowHandle()->setTransientParent(active->windowHandle());
  }
  // Set before Show, because Qt ignores a change of modality on a visible window.
  w->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  // The loop lives on this stack frame, so FModalLoop must not point to it after the function is
  // left.
  struct Restore {
    TCustomForm* Form;
    QEventLoop* Loop;
    ~Restore() {
      if (Form->FModalLoop == Loop) Form->FModalLoop = nullptr;
    }
  } restore{this, &loop};
  try {
    Show();
    FModalLoop = &loop;
    // Each turn waits for a result and then asks whether the form may close. For example, the
    // close box sets mrCancel and ends exec; if OnCloseQuery refuses, CloseModal resets the result
    // to mrNone and the next turn waits again. Once the result survives, the loop ends.
    for (;;) {
      if (Application->Terminated()) FModalResult = mrCancel;
      // Skipped if a result is there already or OnShow has hidden the form; nothing would end the
      // wait then.
      if (FModalResult == mrNone && Visible()) loop.exec(QEventLoop::DialogExec);
      if (Application->Terminated()) FModalResult = mrCancel;
      // A form hidden without a result counts as cancelled.
      if (!Visible() && FModalResult == mrNone) FModalResult = mrCancel;
      if (FModalResult != mrNone) {
        CloseModal();
        if (FModalResult != mrNone) break;
      }
    }
  } catch (...) {
    FFormState &= ~fsModal;
    FModalLoop = nullptr;
    w->setWindowModality(Qt::NonModal);
    Hide();
    throw;
  }
  // Cleared before Hide, so SetVisible finds no loop to quit.
  FModalLoop = nullptr;
  Hide();
  FFormState &= ~fsModal;
  w->setWindowModality(Qt::NonModal);
  if (before && before != this) before->BringToFront();
  return FModalResult;
}

void TCustomForm::BringToFront() {
  FormWindow* w = Window();
  // Does nothing for a hosted or hidden form, which has no window on the screen to raise.
  if (!w || !w->isWindow() || !w->isVisible()) return;
  w->raise();
  w->activateWindow();
}

void TCustomForm::SetFocus() {
  BringToFront();
  if (FActiveControl && FActiveControl->CanFocus()) FActiveControl->SetFocus();
}

void TCustomForm::Activate() {
  FActive = true;
  // Deactivate does not clear this flag: it records that the form has been active at some time,
  // while FActive tells whether it is now.
  FFormState |= fsActivated;
  if (FOnActivate) FOnActivate(this);
}

void TCustomForm::Deactivate() {
  FActive = false;
  if (FOnDeactivate) FOnDeactivate(this);
}

// --- focus and keys --------------------------------------------------------------------

void TCustomForm::SetActiveControl(TWinControl* Value) {
  // The form itself counts as no control; a control outside the form is an error. On a hidden form
  // the control is only remembered and gets the focus when the form shows.
  if (Value == this) Value = nullptr;
  if (Value && !ContainsControl(Value)) throw EInvalidOperation("Invalid active control");
  SetActiveControlOnly(Value);
  if (Value && Visible() && Value->CanFocus()) Value->SetFocus();
}

void TCustomForm::SetActiveControlOnly(TWinControl* Value) {
  if (Value == FActiveControl) return;
  // Registration moves along with the pointer, so that Notification can clear it when the control
  // is freed.
  if (FActiveControl) FActiveControl->RemoveFreeNotification(this);
  FActiveControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomForm::SelectFirst() {
  if (TWinControl* c = FindNextControl(nullptr, true, true, false)) c->SetFocus();
}

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (Value == FMenu) return;
  if (FMenu) {
    // The old menu must stop calling this form before the new one takes its place.
    FMenu->SetChangeHook(nullptr);
    FMenu->RemoveFreeNotification(this);
  }
  FMenu = Value;
  if (Value) {
    Value->FreeNotification(this);
    Value->SetChangeHook([this](TMenu*) { RebuildMenuBar(); });
  }
  RebuildMenuBar();
}

void TCustomForm::RebuildMenuBar() {
  FormWindow* w = Window();
  if (!w || (ComponentState() & csDestroying)) return;
  if (!FMenu) {
    if (w->Bar && w->Bar->isVisible()) {
      // Without its bar the client area would grow. Its height is measured first and restored, so
      // the form shrinks by the height of the bar instead.
      const int clientBefore = ClientHeight();
      w->Bar->hide();
      SetClientHeight(clientBefore);
    }
  } else if (!w->MenuDirty) {
    // Menus are built item by item: the bar follows once they are done.
    w->MenuDirty = true;
    // The build may run later from the timer, when the window could be gone; the guarded pointer
    // turns null in that case.
    QPointer<FormWindow> guard(w);
    auto build = [this, guard] {
      if (!guard) return;
      // Cleared before the bar is filled, so a menu change from here on asks for a new build.
      guard->MenuDirty = false;
      // The menu may have been removed while the build was waiting.
      if (!FMenu) return;
      // With a client 240 high and a new bar of 22, the client would drop to 218; restoring 240
      // makes the form 262 high.
      const int clientBefore = ClientHeight();
      QMenuBar* bar = guard->MenuBar();
      vn::vcl::FillMenuBar(bar, FMenu);
      bar->setVisible(!Parent());
      // The bar takes room above the client area, which keeps its size.
      if (ClientHeight() != clientBefore)
        SetClientHeight(clientBefore);
      else
        Realign();
    };
    // A hidden window is built at once, so its bar is in place before it shows. A visible one
    // waits for the event loop, and changes made until then share one build.
    if (!w->isVisible())
      build();
    else
      QTimer::singleShot(0, w, build);
  }
}

bool TCustomForm::IsShortCut(TShortCut shortCut) {
  bool handled = false;
  if (FOnShortCut) {
    // The handler gets the shortcut as a key message. Unless it sets handled, the menu and the
    // action lists are still asked.
    TWMKey msg = KeyMessageOf(shortCut);
    FOnShortCut(msg, handled);
  }
  if (handled) return true;
  if (FMenu && FMenu->IsShortCut(shortCut)) return true;
  std::function<bool(TComponent*)> dispatch = [&](TComponent* owner) {
    // Only action lists that the form owns directly are found; lists owned by its components are
    // not searched. The first that accepts ends the search.
    for (int i = 0; i < owner->ComponentCount(); ++i) {
      TComponent* c = owner->Components(i);
      if (auto* list = dynamic_cast<TCustomActionList*>(c); list && list->IsShortCut(shortCut)) return true;
    }
    return false;
  };
  return dispatch(this);
}

bool TCustomForm::CMDialogKey(uint16_t key, TShiftState shift) { return TWinControl::CMDialogKey(key, shift); }

// --- actions ---------------------------------------------------------------------------

void TCustomForm::UpdateActions() {
  if (!IsShowing()) return;
  InitiateAction();
  // Only the items at the top level of the menu are updated here, not those in their submenus.
  if (FMenu)
    for (int i = 0; i < FMenu->Items()->Count(); ++i)
      if (TMenuItem* item = FMenu->Items()->Items(i); item->Visible() && item->Action()) item->Action()->Update();
  // Walks the controls depth first. A container that is not showing ends its branch, so actions on
  // hidden pages cost nothing.
  std::function<void(TWinControl*)> traverse = [&](TWinControl* container) {
    if (!container->IsShowing()) return;
    for (int i = 0; i < container->ControlCount(); ++i) {
      TControl* c = container->Controls(i);
      if (c->Visible()) c->InitiateAction();
      if (auto* w = dynamic_cast<TWinControl*>(c); w && w->ControlCount() > 0) traverse(w);
    }
  };
  traverse(this);
}

bool TCustomForm::DispatchAction(bool execute, TBasicAction* action) {
  if (!IsShowing()) return false;
  if (vn::vcl::OfferTarget(action, FActiveControl, execute)) return true;
  if (vn::vcl::OfferTarget(action, this, execute)) return true;
  // Depth first, a container before its own controls, until one accepts. An active control that
  // declined above can be offered the action a second time here.
  std::function<bool(TWinControl*)> traverse = [&](TWinControl* container) {
    if (!container->IsShowing()) return false;
    for (int i = 0; i < container->ControlCount(); ++i) {
      TControl* c = container->Controls(i);
      if (c->Visible() && vn::vcl::OfferTarget(action, c, execute)) return true;
      if (auto* w = dynamic_cast<TWinControl*>(c); w && traverse(w)) return true;
    }
    return false;
  };
  return traverse(this);
}

// --- painting ------------------------------------------------------------------------------

void TCustomForm::PaintWindow(HDC dc) {
  CreateCanvas();
  static_cast<TControlCanvas*>(Canvas())->PaintOn(dc, [this] { Paint(); });
}

void TCustomForm::Paint() {
  // The background is painted first, so OnPaint draws on top of it.
  Canvas()->Brush().SetColor(Color());
  Canvas()->Brush().SetStyle(bsSolid);
  Canvas()->FillRect(ClientRect());
  if (FOnPaint) FOnPaint(this);
}

// --- TForm -------------------------------------------------------------------------------------

VN_PUBLISHED(TForm) {}

TForm::TForm(TComponent* owner) : TCustomForm(owner) {}
TForm::~TForm() = default;

// --- TModalPopup ------------------------------------------------------------------------------

TModalPopup::TModalPopup(const std::function<TCustomForm*(TComponent* owner)>& make, TCursor cursor,
                         TComponent* owner)
    : FSavedCursor(Screen->Cursor()), FActiveBefore(Screen->ActiveForm()) {
  // The old cursor and the active form were saved in the initializer list, before this call
  // replaces the cursor.
  Screen->SetCursor(cursor);
  // Must run before make: the new form is then not in the list and stays enabled.
  FDisabled = vn::vcl::DisableTaskWindows(nullptr);
  try {
    FForm = make(owner);
    if (!FForm) throw EInvalidOperation("No form for the popup");
    FForm->Show();
    // The caller goes on working without returning to the event loop, so the form is painted now
    // rather than by a later paint event.
    FForm->Repaint();
    if (QWidget* w = FForm->Handle()) w->repaint();
  } catch (...) {
    // A destructor does not run for an object whose constructor throws, so windows and cursor are
    // restored here.
    vn::vcl::EnableTaskWindows(FDisabled);
    Screen->SetCursor(FSavedCursor);
    throw;
  }
}

TModalPopup::~TModalPopup() {
  // The other windows are enabled before the form goes, so that activation can pass to one of
  // them.
  vn::vcl::EnableTaskWindows(FDisabled);
  // The form may have gone with its owner already.
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i) == FForm) {
      delete FForm;
      break;
    }
  FForm = nullptr;
  // The form that was active may have been freed meanwhile, so it too is looked up before use.
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i) == FActiveBefore) {
      FActiveBefore->BringToFront();
      break;
    }
  Screen->SetCursor(FSavedCursor);
}
