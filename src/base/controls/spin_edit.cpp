#include "base/controls/spin_edit.h"

#include <QApplication>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "platform/rtl/format.h"
#include "platform/rtl/numerics.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/input.h"
#include "platform/vcl/publish.h"
#include "platform/vcl/widget_link.h"

namespace {
constexpr char kDecimalSeparator = '.';
constexpr int kBorderHeight = 1;  // the system's thin border

// The text as a number of value units, none for anything else (empty text,
// words, infinities, or a result past the integer range).
std::optional<int> TextValue(const AnsiString& text, int ratio) {
  double v = 0;
  if (Trim(text).empty() || !TryStrToFloat(text, v) || !std::isfinite(v)) return std::nullopt;
  const double scaled = v * ratio;
  if (!(scaled >= std::numeric_limits<int32_t>::min() && scaled <= std::numeric_limits<int32_t>::max()))
    return std::nullopt;
  return int(Round(scaled));
}

int Saturate(int64_t v) {
  return int(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Keys by which the edit box would change its text without a typed character.
bool EditsWithoutCharacter(QKeyEvent* k) {
  for (QKeySequence::StandardKey s :
       {QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Delete,
        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine, QKeySequence::Backspace})
    if (k->matches(s)) return true;
  return false;
}
}  // namespace

// --- the button ------------------------------------------------------------------

class TSpinButton::View : public QWidget {
 public:
  explicit View(TSpinButton* owner) {
    setCursor(Qt::ArrowCursor);  // not the edit box's text cursor
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (bool up : {true, false}) {
      auto* b = new QToolButton(this);
      b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
      b->setAutoRepeat(true);
      b->setFocusPolicy(Qt::NoFocus);
      b->setMinimumSize(1, 1);  // the pair shares the field's height, however low
      b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      b->setObjectName(up ? "Up" : "Down");
      column->addWidget(b);
      connect(b, &QToolButton::pressed, this, [owner] { owner->Pressed(); });
      connect(b, &QToolButton::clicked, this, [owner, up] {
        if (const TNotifyEvent& e = up ? owner->OnUpClick : owner->OnDownClick) e(owner);
      });
    }
  }
};

VN_PUBLISHED(TSpinButton) {}

TSpinButton::TSpinButton(TComponent* Owner) : TWinControl(Owner) { AdoptWidget(new View(this)); }

TSpinButton::~TSpinButton() = default;

void TSpinButton::Pressed() {
  if (FFocusControl && !FFocusControl->Focused() && FFocusControl->CanFocus()) FFocusControl->SetFocus();
}

void TSpinButton::Notification(TComponent* Component, TOperation Operation) {
  TWinControl::Notification(Component, Operation);
  if (Operation == opRemove && Component == FFocusControl) FFocusControl = nullptr;
}

// --- the edit ----------------------------------------------------------------------

// Keeps the clipboard, the selection paste and drops away from text that may
// not be edited, and keys that edit from a disabled editor.
class TExSpinEdit::Guard : public QObject {
 public:
  Guard(TExSpinEdit* edit, QObject* parent) : QObject(parent), FEdit(edit) {}
  bool eventFilter(QObject*, QEvent* e) override {
    const bool locked = !FEdit->CanCutOrPaste();
    switch (e->type()) {
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Paste)) return locked;
        return !FEdit->EditorEnabled() && EditsWithoutCharacter(k);
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: return locked && static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton;
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        if (!locked) return false;
        static_cast<QDropEvent*>(e)->ignore();
        return true;
      case QEvent::ContextMenu:
        // The model's popup menu is shown by the widget layer; the edit box's
        // own menu would cut and paste.
        return locked && !FEdit->PopupMenu();
      default: return false;
    }
  }

 private:
  TExSpinEdit* FEdit;
};

VN_PUBLISHED(TExSpinEdit) {
  using T = TExSpinEdit;
  // The value is the stored state; the text only shows it.
  p.String("Text", &TControl::Text, &TControl::SetText).Stored(false);
  p.Bool("EditorEnabled", &T::EditorEnabled, &T::SetEditorEnabled).Default(true);
  p.Integer("Increment", &T::Increment, &T::SetIncrement).Default(1);
  p.Integer("MaxValue", &T::MaxValue, &T::SetMaxValue);
  p.Integer("MinValue", &T::MinValue, &T::SetMinValue);
  p.Integer("Value", &T::Value, &T::SetValue);
  p.Integer("ValueRatio", &T::ValueRatio, &T::SetValueRatio);
  p.String("DisplayFormat", &T::DisplayFormat, &T::SetDisplayFormat);
}

TExSpinEdit::TExSpinEdit(TComponent* Owner) : TCustomEdit(Owner) {
  SetControlStyle(ControlStyle() & ~csSetCaption);
  SetImeMode(imClose);
  SetText("0");
  QLineEdit* box = EditWidget();
  // The form's face even before a parent gives one, not Qt's default.
  box->setFont(vn::vcl::ToQFont(*Font()));
  FGuard = new Guard(this, box);
  box->installEventFilter(FGuard);
  FButton = new TSpinButton(this);
  FButton->SetBounds(0, 0, 15, 17);
  FButton->SetFocusControl(this);
  FButton->OnUpClick = [this](TObject*) { UpClick(); };
  FButton->OnDownClick = [this](TObject*) { DownClick(); };
  FButton->SetParent(this);
  SetBounds(Left(), Top(), Width(), Height());
}

TExSpinEdit::~TExSpinEdit() {
  // The edit box outlives this part of the control; its last events find no guard.
  delete FGuard;
  if (FButton) FButton->SetFocusControl(nullptr);
  FButton = nullptr;
}

void TExSpinEdit::SetEditorEnabled(bool Value) { FEditorEnabled = Value; }

int TExSpinEdit::Value() const { return TextValue(Text(), std::max(1, FValueRatio)).value_or(FMinValue); }

int TExSpinEdit::CheckValue(int V) const {
  if (FMinValue == 0 && FMaxValue == 0) return V;
  if (V < FMinValue) return FMinValue;
  if (V > FMaxValue) return FMaxValue;
  return V;
}

void TExSpinEdit::SetValue(int Value) {
  Value = CheckValue(Value);
  // A ratio below 1 would divide by nothing; the format comes from form data
  // and is used only with its one number.
  const double shown = double(Value) / std::max(1, FValueRatio);
  AnsiString text;
  try {
    text = Format(FDisplayFormat, {TVarRec(shown)});
  } catch (const Exception&) {
    text = Format("%g", {TVarRec(shown)});
  }
  SetText(text);
}

void TExSpinEdit::SetDisplayFormat(const AnsiString& Value) {
  if (Value == FDisplayFormat) return;
  FDisplayFormat = Value;
  if (!IsSpinEditValueInvalid(this)) SetValue(this->Value());
}

bool TExSpinEdit::IsValidChar(char Ch) const {
  const bool noRange = FMinValue == 0 && FMaxValue == 0;
  const auto code = static_cast<unsigned char>(Ch);
  bool ok;
  if (Ch == '+')
    ok = noRange || FMaxValue > 0;
  else if (Ch == '-')
    ok = noRange || FMinValue < 0;
  else if (Ch >= '0' && Ch <= '9')
    ok = true;
  else if (Ch == kDecimalSeparator)
    ok = FValueRatio > 1;
  else
    ok = code < 32 && code != 13;
  if (ok && !FEditorEnabled && (code >= 32 || code == 8 || code == 46)) ok = false;
  return ok;
}

void TExSpinEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  FDeleteKey = Key == VK_DELETE;
  FCommandKey = (Shift & TShiftState{ssCtrl, ssAlt}).Bits() != 0;
  if (FDeleteKey && !FEditorEnabled) {
    Key = 0;
    Beep();
    return;
  }
  const bool step = Key == VK_UP || Key == VK_DOWN;
  if (Key == VK_UP) UpClick();
  if (Key == VK_DOWN) DownClick();
  TCustomEdit::KeyDown(Key, Shift);
  // The step was the whole answer; the edit box has no use for the arrow.
  if (step) Key = 0;
}

void TExSpinEdit::KeyPress(char& Key) {
  // The Delete key's character; the editor may delete (KeyDown refused it otherwise).
  const bool deleting = FDeleteKey && Key == '\x7F';
  // A command (Ctrl+V ...) is no typed character, whatever text it carries.
  const bool command = FCommandKey;
  FDeleteKey = FCommandKey = false;
  if (!deleting && !command && !IsValidChar(Key)) {
    Key = 0;
    Beep();
    return;
  }
  TCustomEdit::KeyPress(Key);
}

void TExSpinEdit::CutToClipboard() {
  if (CanCutOrPaste()) TCustomEdit::CutToClipboard();
}

void TExSpinEdit::PasteFromClipboard() {
  if (CanCutOrPaste()) TCustomEdit::PasteFromClipboard();
}

void TExSpinEdit::Beep() {
  if (OnBeep)
    OnBeep();
  else if (QApplication::instance())
    QApplication::beep();
}

void TExSpinEdit::UpClick() {
  if (ReadOnly()) {
    Beep();
    return;
  }
  SetValue(Saturate(int64_t(Value()) + FIncrement));
}

void TExSpinEdit::DownClick() {
  if (ReadOnly()) {
    Beep();
    return;
  }
  SetValue(Saturate(int64_t(Value()) - FIncrement));
}

void TExSpinEdit::DoEnter() {
  // Not the edit's own entry: a click places the caret where it lands.
  if (AutoSelect() && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
    QLineEdit* box = EditWidget();
    QMetaObject::invokeMethod(
        box, [box] { box->selectAll(); }, Qt::QueuedConnection);
  }
  TWinControl::DoEnter();
}

void TExSpinEdit::DoExit() {
  TCustomEdit::DoExit();
  const int v = Value();
  if (CheckValue(v) != v) SetValue(v);
}

int TExSpinEdit::MinHeight() const {
  const int screen = QFontMetrics(vn::vcl::ToQFont(TFont())).height();
  const int own = QFontMetrics(vn::vcl::ToQFont(*Font())).height();
  return own + std::min(screen, own) / 4 + 4 * kBorderHeight + 2;
}

void TExSpinEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomEdit::SetBounds(ALeft, ATop, AWidth, std::max(AHeight, MinHeight()));
  PlaceButton();
}

void TExSpinEdit::PlaceButton() {
  if (!FButton) return;
  FButton->SetBounds(Width() - FButton->Width(), 0, FButton->Width(), Height());
  // The text stops short of the button.
  EditWidget()->setTextMargins(0, 0, FButton->Width(), 0);
}

void TExSpinEdit::SetEnabled(bool Value) {
  TCustomEdit::SetEnabled(Value);
  if (FButton) FButton->SetEnabled(Value);
}

void TExSpinEdit::CMFontChanged() {
  TCustomEdit::CMFontChanged();
  SetBounds(Left(), Top(), Width(), Height());
}

bool IsSpinEditValueInvalid(const TExSpinEdit* Edit) {
  const std::optional<int> v = TextValue(Edit->Text(), std::max(1, Edit->ValueRatio()));
  return !v || Edit->CheckValue(*v) != *v;
}
