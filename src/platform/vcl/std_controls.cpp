/*
 * Implements labels, buttons, check boxes, radio buttons and edits on top of Qt. The label paints
 * itself, while the others adopt a Qt widget and forward properties to it. Check and radio state
 * lives in the control, and the widget is made to follow it with its signals blocked; an edit's
 * text lives in the widget alone. Text crosses the border through ToQt and FromQt, and since
 * program text is counted in bytes and Qt text in UTF-16 units, edit positions are converted both
 * ways.
 */
#include "platform/vcl/std_controls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QValidator>

#include "platform/gdi/graphic.h"
#include "platform/gdi/text_api.h"
#include "platform/vcl/draw_text.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/publish.h"
#include "platform/vcl/widget_link.h"

using vn::vcl::FromQt;
using vn::vcl::ToQt;

namespace vn::vcl {
const TEnumInfo TextLayoutInfo{"TTextLayout", {"tlTop", "tlCenter", "tlBottom"}};
const TEnumInfo CheckBoxStateInfo{"TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"}};

// Encodes the text before the position and counts its bytes. Positions outside the text are
// clamped to its ends.
int ByteOffsetOf(const QString& text, int position) {
  position = std::clamp(position, 0, static_cast<int>(text.size()));
  return static_cast<int>(FromQt(text.left(position)).size());
}

// Walks character by character, adding up encoded bytes, and rounds an offset inside a character
// down to its start. For "aéb" with é taking two bytes, offset 2 gives position 1 and offset 3
// gives position 2. A surrogate pair is taken as one step so it is not split, and an offset past
// the end gives the text's length.
int PositionOfByte(const QString& text, int byteOffset) {
  if (byteOffset <= 0) return 0;
  int bytes = 0;
  for (int i = 0; i < text.size();) {
    const int step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const int n = static_cast<int>(FromQt(text.mid(i, step)).size());
    if (bytes + n > byteOffset) return i;
    bytes += n;
    i += step;
    if (bytes == byteOffset) return i;
  }
  return static_cast<int>(text.size());
}
}  // namespace vn::vcl

// --- TCustomLabel ------------------------------------------------------------------

VN_PUBLISHED(TCustomLabel) {
  vn::vcl::PublishControl(p, vn::vcl::pubControl | vn::vcl::pubAutoSize);
  p.Enum("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment, vn::vcl::AlignmentInfo)
      .Default(taLeftJustify);
  p.String("Caption", &TCustomLabel::Caption, &TCustomLabel::SetCaption);
  // A component that is not a window control cannot take the focus; the cast turns it into null.
  p.Component("FocusControl", &TCustomLabel::FocusControl,
              [](TCustomLabel& l, TComponent* c) { l.SetFocusControl(dynamic_cast<TWinControl*>(c)); });
  p.Enum("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout, vn::vcl::TextLayoutInfo).Default(tlTop);
  p.Bool("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Default(true);
  p.Bool("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(false);
  p.Bool("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(false);
}
VN_PUBLISHED(TLabel) {}

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  SetControlStyle(ControlStyle() | csReplicatable);
  SetBounds(0, 0, 65, 17);
  SetParentColor(true);
  SetAutoSize(true);
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (Value == FLayout) return;
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  AdjustSize();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (Value == FShowAccelChar) return;
  FShowAccelChar = Value;
  AdjustSize();
  Invalidate();
}

// The free notification makes the other control report its destruction to Notification, which then
// clears the pointer. The old control is released first so it no longer reports here.
void TCustomLabel::SetFocusControl(TWinControl* Value) {
  if (Value == FFocusControl) return;
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::CMTextChanged() {
  Invalidate();
  AdjustSize();
}

void TCustomLabel::CMFontChanged() {
  TGraphicControl::CMFontChanged();
  AdjustSize();
}

// Moves the focus to the linked control when the typed character matches the label's accelerator;
// true tells the caller that the key was used. The key is made upper case before the comparison,
// and the cast to unsigned char is needed because toupper is undefined for negative values.
bool TCustomLabel::CMDialogChar(char key) {
  if (!FShowAccelChar || !FFocusControl || !FFocusControl->CanFocus()) return false;
  const char hot = vn::vcl::GetHotkey(GetLabelText());
  if (!hot || hot != static_cast<char>(std::toupper(static_cast<unsigned char>(key)))) return false;
  FFocusControl->SetFocus();
  return true;
}

void TCustomLabel::DoDrawText(TRect& rect, uint32_t flags) {
  TCanvas* c = Canvas();
  AnsiString text = GetLabelText();
  // An empty text, or a lone "&" that would draw nothing, is measured as a space so that the
  // result still has the height of a line.
  if ((flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text == "&"))) text = " ";
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  c->Font().Assign(Font());
  HDC dc = c->Handle();
  SelectObject(dc, c->Font().Handle());
  SetBkMode(dc, TRANSPARENT);
  if (!Enabled() && !(flags & DT_CALCRECT)) {
    // Disabled text: light under dark, one pixel apart.
    TRect r = rect;
    OffsetRect(r, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawText(dc, text, r, flags);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
    DrawText(dc, text, rect, flags);
    return;
  }
  SetTextColor(dc, ColorToRGB(c->Font().Color()));
  DrawText(dc, text, rect, flags);
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  if (!FTransparent) {
    c->Brush().SetColor(Color());
    c->Brush().SetStyle(bsSolid);
    c->FillRect(ClientRect());
  }
  c->Brush().SetStyle(bsClear);
  TRect r = ClientRect();
  uint32_t flags = (FWordWrap ? DT_WORDBREAK : 0) | DT_EXPANDTABS;
  if (FAlignment == taCenter)
    flags |= DT_CENTER;
  else if (FAlignment == taRightJustify)
    flags |= DT_RIGHT;
  // Text that is not at the top is measured first on a copy of the rectangle, then the real one is
  // moved down. With a height of 40 and text of 16, the centre layout moves it by 12 and the
  // bottom layout by 24.
  if (FLayout != tlTop) {
    TRect calc = r;
    DoDrawText(calc, flags | DT_CALCRECT);
    const int dy = FLayout == tlBottom ? r.Height() - calc.Height() : (r.Height() - calc.Height()) / 2;
    OffsetRect(r, 0, dy);
  }
  DoDrawText(r, flags);
}

// Without word wrap both sizes come from the text. With it the given width stays and only the
// height follows, the width being held to at least 1 so there is something to wrap in.
bool TCustomLabel::CanAutoSize(int& newWidth, int& newHeight) {
  // Measured on a context of the screen when the label has nowhere to draw yet.
  TBitmap probe;
  probe.SetSize(1, 1);
  TCanvas& c = probe.Canvas();
  c.Font().Assign(Font());
  AnsiString text = GetLabelText();
  if (text.empty()) text = " ";
  TRect r = Rect(0, 0, FWordWrap ? std::max(1, newWidth) : 0, 0);
  uint32_t flags = DT_CALCRECT | DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) |
                   (FShowAccelChar ? 0 : DT_NOPREFIX);
  HDC dc = c.Handle();
  SelectObject(dc, c.Font().Handle());
  DrawText(dc, text, r, flags);
  if (!FWordWrap) newWidth = r.Width();
  newHeight = r.Height();
  return true;
}

// --- TButtonControl ---------------------------------------------------------------

VN_PUBLISHED(TButtonControl) {}

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
  // The Qt widgets bring the clicks of these controls, so the general click handling is turned
  // off; with both, one press could count twice.
  SetControlStyle((ControlStyle() & ~csClickEvents) | csSetCaption);
  SetTabStop(true);
}
TButtonControl::~TButtonControl() = default;

QAbstractButton* TButtonControl::ButtonWidget() const { return qobject_cast<QAbstractButton*>(WidgetHandle()); }

// The widget's text is the one that counts while there is a widget; without one the stored text is
// returned.
AnsiString TButtonControl::GetText() const {
  if (QAbstractButton* b = ButtonWidget()) return FromQt(b->text());
  return TWinControl::GetText();
}

void TButtonControl::SetTextValue(const AnsiString& Value) {
  TWinControl::SetTextValue(Value);
  if (QAbstractButton* b = ButtonWidget()) b->setText(ToQt(Value));
}

// --- TButton ----------------------------------------------------------------------

VN_PUBLISHED(TButton) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Bool("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
  p.String("Caption", &TButton::Caption, &TButton::SetCaption);
  p.Bool("Default", &TButton::Default, &TButton::SetDefault).Default(false);
  p.Integer("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 75, 25);
  auto* b = new QPushButton;
  // Qt would otherwise let buttons in a dialog become the default by themselves, while here
  // CMDialogKey decides which button Enter presses.
  b->setAutoDefault(false);
  AdoptWidget(b);
  // The widget is also the context of the connection, so the connection ends with it. Device
  // contexts are released after the click handler has run, when its drawing is done.
  QObject::connect(b, &QPushButton::clicked, b, [this] {
    Click();
    vn::vcl::FreeDeviceContexts();
  });
}

TButton::~TButton() = default;

QPushButton* TButton::PushButton() const { return qobject_cast<QPushButton*>(WidgetHandle()); }

void TButton::SetDefault(bool Value) {
  FDefault = Value;
  // Shown with the desktop's mark of the default button.
  if (QPushButton* b = PushButton()) b->setDefault(Value);
}

void TButton::Click() {
  // The result is set before the click event, so a handler can still replace it, for example to
  // keep a dialog open.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TButtonControl::Click();
}

// Enter goes to this button if it has the focus, or if it is the default and no other TButton has
// the focus: with focus in an edit the default button is pressed, with focus on another button
// that one is. Escape goes to the Cancel button. Held modifiers or a button that cannot take the
// focus refuse both.
bool TButton::CMDialogKey(uint16_t key, TShiftState shift) {
  if (!shift.Empty() || !CanFocus()) return false;
  bool active = false;
  if (key == VK_RETURN) {
    TWinControl* focused = FocusedControl();
    active = focused == this || (FDefault && !dynamic_cast<TButton*>(focused));
  } else if (key == VK_ESCAPE) {
    active = FCancel;
  }
  if (!active) return false;
  Click();
  return true;
}

// --- TCustomCheckBox --------------------------------------------------------------

namespace {
// Check boxes and radio buttons whose next state the model decides.
class VclCheckBox : public QCheckBox {
 public:
  explicit VclCheckBox(TCustomCheckBox* owner) : FOwner(owner) {}

 protected:
  // Qt calls this when the user clicks. The base version is not called, so the state changes only
  // through the owner, which then writes it back to the widget.
  void nextCheckState() override { FOwner->Toggle(); }

 private:
  TCustomCheckBox* FOwner;
};

class VclRadioButton : public QRadioButton {
 public:
  // Qt's own exclusivity would switch sibling widgets off without their controls knowing, so
  // SetChecked does that job instead.
  explicit VclRadioButton(TRadioButton* owner) : FOwner(owner) { setAutoExclusive(false); }

 protected:
  // Clicking a button that is already on ends in SetChecked's early return, so it raises no
  // further click.
  void nextCheckState() override { FOwner->SetChecked(true); }

 private:
  TRadioButton* FOwner;
};

// The alignment names the side of the text. Text on the left means the mark is on the right, which
// Qt draws when the direction is right to left.
Qt::LayoutDirection DirectionOf(TAlignment a) { return a == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight; }
}  // namespace

VN_PUBLISHED(TCustomCheckBox) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Enum("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment, vn::vcl::AlignmentInfo)
      .Default(taRightJustify);
  p.Bool("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).Default(false);
  p.String("Caption", &TCustomCheckBox::Caption, &TCustomCheckBox::SetCaption);
  p.Bool("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).Default(false);
  p.Enum("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState, vn::vcl::CheckBoxStateInfo)
      .Default(cbUnchecked);
}
VN_PUBLISHED(TCheckBox) {}

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 97, 17);
  auto* b = new VclCheckBox(this);
  // Lets the widget show the grayed state even when AllowGrayed is off, since the program may
  // still set it. Which states a user can reach is decided in Toggle.
  b->setTristate(true);
  AdoptWidget(b);
}

// Setting the state from the program raises a click just as a user's click does, unless clicks are
// disabled. The field is stored and the widget updated first, so the handler sees the new state in
// both.
void TCustomCheckBox::SetState(TCheckBoxState Value) {
  if (Value == FState) return;
  FState = Value;
  if (auto* b = qobject_cast<QCheckBox*>(ButtonWidget())) {
    const QSignalBlocker block(b);
    b->setCheckState(Value == cbChecked ? Qt::Checked : Value == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
  }
  if (!ClicksDisabled()) Click();
}

// With AllowGrayed the cycle runs unchecked, grayed, checked and back to unchecked. Without it a
// grayed box goes to checked and then alternates between the two others.
void TCustomCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  if (QAbstractButton* b = ButtonWidget()) b->setLayoutDirection(DirectionOf(Value));
}

// --- TRadioButton --------------------------------------------------------------------

VN_PUBLISHED(TRadioButton) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Enum("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment, vn::vcl::AlignmentInfo)
      .Default(taRightJustify);
  p.String("Caption", &TRadioButton::Caption, &TRadioButton::SetCaption);
  p.Bool("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 113, 17);
  AdoptWidget(new VclRadioButton(this));
}

void TRadioButton::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  // Only the checked button is a tab stop, so Tab enters a group at its current choice.
  SetTabStop(Value);
  if (QAbstractButton* b = ButtonWidget()) {
    const QSignalBlocker block(b);
    b->setChecked(Value);
  }
  if (!Value) return;
  // The others of the same parent go off.
  if (TWinControl* p = Parent())
    for (int i = 0; i < p->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(p->Controls(i)); r && r != this) r->SetChecked(false);
  if (!ClicksDisabled()) Click();
}

void TRadioButton::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  if (QAbstractButton* b = ButtonWidget()) b->setLayoutDirection(DirectionOf(Value));
}

// --- TCustomEdit ---------------------------------------------------------------------

namespace {
// Refuses input beyond the byte limit and applies the character case.
class ByteLimitValidator : public QValidator {
 public:
  ByteLimitValidator(TCustomEdit* edit, QObject* parent) : QValidator(parent), FEdit(edit) {}
  State validate(QString& input, int&) const override {
    // The case is applied before measuring, because changing it can change the number of bytes.
    if (FEdit->CharCase() == ecUpperCase)
      input = input.toUpper();
    else if (FEdit->CharCase() == ecLowerCase)
      input = input.toLower();
    const int max = FEdit->MaxLength();
    // The limit counts bytes, not characters: with a limit of 4, three characters of two bytes
    // make 6 and the input is refused. A limit of 0 means none.
    if (max > 0 && static_cast<int>(FromQt(input).size()) > max) return Invalid;
    return Acceptable;
  }

 private:
  TCustomEdit* FEdit;
};
}  // namespace

VN_PUBLISHED(TCustomEdit) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Bool("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(true);
  p.Integer("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  p.Char("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default(0);
  p.Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false);
  p.String("Text", &TCustomEdit::Text, &TCustomEdit::SetText);
}
VN_PUBLISHED(TEdit) {}

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 25);
  SetTabStop(true);
  SetControlStyle((ControlStyle() & ~csClickEvents) | csSetCaption | csDoubleClicks);
  auto* e = new QLineEdit;
  // The validator is a child of the widget and is destroyed with it.
  e->setValidator(new ByteLimitValidator(this, e));
  AdoptWidget(e);
  // This signal comes for text set by the program as well as for typing, so OnChange is raised in
  // both cases.
  QObject::connect(e, &QLineEdit::textChanged, e, [this] {
    Change();
    vn::vcl::FreeDeviceContexts();
  });
}

TCustomEdit::~TCustomEdit() = default;

QLineEdit* TCustomEdit::EditWidget() const { return qobject_cast<QLineEdit*>(WidgetHandle()); }

void TCustomEdit::Change() {
  if (FOnChange) FOnChange(this);
}

AnsiString TCustomEdit::GetText() const { return EditWidget() ? FromQt(EditWidget()->text()) : AnsiString(); }

void TCustomEdit::SetTextValue(const AnsiString& Value) {
  QLineEdit* e = EditWidget();
  if (!e) return;
  // The program may set any text; only typing is limited.
  const QValidator* v = e->validator();
  e->setValidator(nullptr);
  e->setText(ToQt(Value));
  e->setValidator(v);
  // Text set by the program does not count as a user's edit, so Modified starts again at false.
  e->setModified(false);
}

// Applies to later input; text already in the edit is not shortened. Negative values become 0, no
// limit.
void TCustomEdit::SetMaxLength(int Value) { FMaxLength = std::max(0, Value); }

bool TCustomEdit::ReadOnly() const { return EditWidget() && EditWidget()->isReadOnly(); }

void TCustomEdit::SetReadOnly(bool Value) {
  if (QLineEdit* e = EditWidget()) e->setReadOnly(Value);
}

// The character acts as a switch only: a nonzero one turns on Qt's password display, which uses
// its own masking character, and 0 shows plain text.
void TCustomEdit::SetPasswordChar(char Value) {
  FPasswordChar = Value;
  if (QLineEdit* e = EditWidget()) e->setEchoMode(Value ? QLineEdit::Password : QLineEdit::Normal);
}

void TCustomEdit::SetImeMode(TImeMode Value) {
  FImeMode = Value;
  if (QLineEdit* e = EditWidget()) {
    // These modes stand for direct typing, so the input method is switched off and Latin input is
    // hinted. The other modes leave the input method available.
    const bool off = Value == imClose || Value == imDisable || Value == imSAlpha || Value == imAlpha;
    e->setAttribute(Qt::WA_InputMethodEnabled, !off);
    e->setInputMethodHints(off ? Qt::ImhLatinOnly | Qt::ImhNoPredictiveText : Qt::ImhNone);
  }
}

// Converts the text already present; later typing is converted by the validator. Going through
// QString changes letters of more than one byte correctly. Other values leave the present text as
// it is.
void TCustomEdit::SetCharCase(TEditCharCase Value) {
  FCharCase = Value;
  if (Value == ecUpperCase)
    SetText(vn::vcl::FromQt(ToQt(Text()).toUpper()));
  else if (Value == ecLowerCase)
    SetText(vn::vcl::FromQt(ToQt(Text()).toLower()));
}

void TCustomEdit::SetBorderStyleSingle(bool Value) {
  FBorder = Value;
  if (QLineEdit* e = EditWidget()) e->setFrame(Value);
}

bool TCustomEdit::Modified() const { return EditWidget() && EditWidget()->isModified(); }
void TCustomEdit::SetModified(bool Value) {
  if (QLineEdit* e = EditWidget()) e->setModified(Value);
}

int TCustomEdit::SelStart() const {
  QLineEdit* e = EditWidget();
  if (!e) return 0;
  // The cursor may stand at either end of a selection, so the selection's own start is used when
  // there is one.
  const int pos = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  return vn::vcl::ByteOffsetOf(e->text(), pos);
}

// Moving the cursor drops a selection in Qt, so set the start before the length.
void TCustomEdit::SetSelStart(int Value) {
  if (QLineEdit* e = EditWidget()) e->setCursorPosition(vn::vcl::PositionOfByte(e->text(), Value));
}

int TCustomEdit::SelLength() const {
  QLineEdit* e = EditWidget();
  if (!e || !e->hasSelectedText()) return 0;
  return static_cast<int>(FromQt(e->selectedText()).size());
}

void TCustomEdit::SetSelLength(int Value) {
  QLineEdit* e = EditWidget();
  if (!e) return;
  // The end is found in bytes and both ends are then converted. In "aéb" with a two-byte é, start
  // 1 and length 2 give positions 1 and 2, one character. A length that ends inside a character
  // leaves that character out.
  const int startByte = SelStart();
  const int from = vn::vcl::PositionOfByte(e->text(), startByte);
  const int to = vn::vcl::PositionOfByte(e->text(), startByte + std::max(0, Value));
  e->setSelection(from, to - from);
}

AnsiString TCustomEdit::SelText() const {
  return EditWidget() ? FromQt(EditWidget()->selectedText()) : AnsiString();
}

// Qt replaces the selection and validates the result, so unlike SetTextValue this respects the
// byte limit and the character case.
void TCustomEdit::SetSelText(const AnsiString& Value) {
  if (QLineEdit* e = EditWidget()) e->insert(ToQt(Value));
}

void TCustomEdit::SelectAll() {
  if (QLineEdit* e = EditWidget()) e->selectAll();
}

void TCustomEdit::ClearSelection() {
  // Without a selection del would remove the character after the cursor, hence the check.
  if (QLineEdit* e = EditWidget(); e && e->hasSelectedText()) e->del();
}

// Qt copies and cuts only in normal display, so with a password character set neither puts the
// text on the clipboard.
void TCustomEdit::CopyToClipboard() {
  if (QLineEdit* e = EditWidget()) e->copy();
}
void TCustomEdit::CutToClipboard() {
  if (QLineEdit* e = EditWidget()) e->cut();
}
void TCustomEdit::PasteFromClipboard() {
  if (QLineEdit* e = EditWidget()) e->paste();
}
bool TCustomEdit::CanUndo() const { return EditWidget() && EditWidget()->isUndoAvailable(); }
void TCustomEdit::Undo() {
  if (QLineEdit* e = EditWidget()) e->undo();
}

void TCustomEdit::DoEnter() {
  if (FAutoSelect && EditWidget()) {
    // Entering by the keyboard selects everything, as the desktop's edits do.
    QLineEdit* e = EditWidget();
    // Queued so that it runs after the event that brought the focus, whose own cursor handling
    // could undo the selection. With the widget as context, the call is dropped if the widget is
    // destroyed first.
    QMetaObject::invokeMethod(
        e, [e] { e->selectAll(); }, Qt::QueuedConnection);
  }
  TWinControl::DoEnter();
}
