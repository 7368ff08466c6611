#include "base/controls/spin_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "platform/rtl/format.h"
#include "platform/rtl/numerics.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/widget_link.h"

namespace {
constexpr char kDecimalSeparator = '.';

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
}  // namespace

// The edit box with its arrow buttons; it forwards everything to the spin edit.
class TExSpinEdit::View : public QWidget {
 public:
  View(TExSpinEdit* owner, QWidget* parent) : QWidget(parent), FOwner(owner) {
    // The form's face, as every other field has it, not Qt's default.
    setFont(vn::vcl::ToQFont(TFont()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Edit = new QLineEdit(this);
    Edit->setAttribute(Qt::WA_InputMethodEnabled, false);  // numbers only: the input method stays closed
    Edit->setContextMenuPolicy(Qt::NoContextMenu);
    Edit->installEventFilter(this);
    Edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    Up = new QToolButton(this);
    Down = new QToolButton(this);
    for (QToolButton* b : {Up, Down}) {
      b->setFixedWidth(owner->ButtonWidth());
      b->setMinimumHeight(1);  // the pair shares the field's height, however low
      b->setAutoRepeat(true);
      b->setFocusPolicy(Qt::NoFocus);
      b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
      buttons->addWidget(b);
    }
    Up->setArrowType(Qt::UpArrow);
    Down->setArrowType(Qt::DownArrow);
    row->addWidget(Edit);
    row->addLayout(buttons);
    connect(Up, &QToolButton::clicked, this, [this] { FOwner->UpClick(); });
    connect(Down, &QToolButton::clicked, this, [this] { FOwner->DownClick(); });
    connect(Edit, &QLineEdit::textEdited, this,
            [this](const QString& t) { FOwner->SetText(vn::Utf8ToSjis(t.toStdString())); });
    Show();
  }
  ~View() override {
    if (FOwner) FOwner->FView = nullptr;
  }
  void Show() {
    const QString text = QString::fromStdString(vn::SjisToUtf8(FOwner->Text()));
    if (Edit->text() != text) Edit->setText(text);
    Edit->setReadOnly(FOwner->ReadOnly());
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != Edit) return false;
    if (e->type() == QEvent::KeyPress) return Key(static_cast<QKeyEvent*>(e));
    if (e->type() == QEvent::FocusIn && FOwner->AutoSelect() &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::MouseFocusReason)
      QMetaObject::invokeMethod(Edit, &QLineEdit::selectAll, Qt::QueuedConnection);
    if (e->type() == QEvent::FocusOut) FOwner->DoExit();
    return false;
  }
  TExSpinEdit* FOwner;
  QLineEdit* Edit;
  QToolButton *Up, *Down;

 private:
  bool Key(QKeyEvent* k) {
    if (k->key() == Qt::Key_Up) {
      FOwner->UpClick();
      return true;
    }
    if (k->key() == Qt::Key_Down) {
      FOwner->DownClick();
      return true;
    }
    if (k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut)) return !FOwner->CanCutOrPaste();
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) {
      char code = k->key() == Qt::Key_Backspace ? 8 : 46;
      return !FOwner->KeyPress(code);
    }
    const QString text = k->text();
    if (text.size() != 1 || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    const QChar ch = text[0];
    char key = ch.unicode() < 128 ? char(ch.unicode()) : '\x7F';
    return !FOwner->KeyPress(key);
  }
};

VN_PUBLISHED(TExSpinEdit) {
  using T = TExSpinEdit;
  p.Bool("AutoSelect", &T::AutoSelect, &T::SetAutoSelect).Default(true);
  p.Bool("EditorEnabled", &T::EditorEnabled, &T::SetEditorEnabled).Default(true);
  p.Integer("Increment", &T::Increment, &T::SetIncrement).Default(1);
  p.Integer("MaxValue", &T::MaxValue, &T::SetMaxValue);
  p.Integer("MinValue", &T::MinValue, &T::SetMinValue);
  p.Bool("ReadOnly", &T::ReadOnly, &T::SetReadOnly).Default(false);
  p.Integer("Value", &T::Value, &T::SetValue);
  p.Integer("ValueRatio", &T::ValueRatio, &T::SetValueRatio);
  p.String("DisplayFormat", &T::DisplayFormat, &T::SetDisplayFormat);
}

TExSpinEdit::TExSpinEdit(TComponent* Owner) : TComponent(Owner) {}

TExSpinEdit::~TExSpinEdit() {
  if (FView) {
    FView->FOwner = nullptr;
    delete FView;
  }
}

void TExSpinEdit::SetEditorEnabled(bool Value) { FEditorEnabled = Value; }

void TExSpinEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (FView) FView->Show();
}

void TExSpinEdit::SetText(const AnsiString& Value) {
  if (Value == FText) return;
  FText = Value;
  if (FView) FView->Show();
  if (OnChange) OnChange(this);
}

int TExSpinEdit::Value() const { return TextValue(FText, std::max(1, FValueRatio)).value_or(FMinValue); }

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

void TExSpinEdit::SetDisplayFormat(const AnsiString& V) {
  if (V == FDisplayFormat) return;
  FDisplayFormat = V;
  if (!IsSpinEditValueInvalid(this)) SetValue(Value());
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

bool TExSpinEdit::KeyPress(char& Key) {
  if (IsValidChar(Key)) return true;
  Key = 0;
  Beep();
  return false;
}

void TExSpinEdit::Beep() {
  if (OnBeep)
    OnBeep();
  else if (QApplication::instance())
    QApplication::beep();
}

void TExSpinEdit::UpClick() {
  if (FReadOnly) {
    Beep();
    return;
  }
  SetValue(Saturate(int64_t(Value()) + FIncrement));
}

void TExSpinEdit::DownClick() {
  if (FReadOnly) {
    Beep();
    return;
  }
  SetValue(Saturate(int64_t(Value()) - FIncrement));
}

void TExSpinEdit::DoExit() {
  const int v = Value();
  if (CheckValue(v) != v) SetValue(v);
}

QWidget* TExSpinEdit::Widget(QWidget* Parent) {
  if (!FView) {
    FView = new View(this, Parent);
    FView->setObjectName(QString::fromStdString(vn::SjisToUtf8(Name())));
  }
  return FView;
}

QLineEdit* TExSpinEdit::EditBox() const { return FView ? FView->Edit : nullptr; }

bool IsSpinEditValueInvalid(const TExSpinEdit* Edit) {
  const std::optional<int> v = TextValue(Edit->Text(), std::max(1, Edit->ValueRatio()));
  return !v || Edit->CheckValue(*v) != *v;
}
