/*
 * Builds the page's controls in code, fills them from a text object and writes each change by the
 * user straight back to it. LoadFrom has to run first: until it sets FText the handlers change no
 * text, and while it fills the controls FLoading keeps the events this raises from writing back. A
 * handler reads its controls, sets the text and ends in Changed, which passes the news on through
 * OnTextChanged. The distortion rests on FChosen and FKeepsUnknown, and UpdateTransformControls
 * and ShowPattern bring the controls in line with them.
 */
#include "dialogs/text/transform_property.h"

#include "base/app_frame.h"
#include "dialogs/text/cdd_file.h"
#include "dialogs/text/pack_button.h"
#include "dialogs/text/transform_chooser.h"
#include "graphics/font_choice.h"
#include "graphics/skin_resources.h"
#include "graphics/text_measure.h"
#include "layout/text/text_object.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/containers.h"

VN_PUBLISHED(TfrmTransformProperty) {}

namespace {

// Indexed by combo item. The two tables differ only in their first two entries, so a value must be
// looked up in the table of its own row.
const int kCharSpacing[5] = {-4, -2, 0, 10, 20};
const int kLineSpacing[5] = {-20, -10, 0, 10, 20};
// The first five captions follow the order of the spacing tables and the sixth sits at
// kSpacingCustom, so a new item means changing all of these together.
const AnsiString* SpacingItems() {
  static const AnsiString items[6] = {"もっと狭く"_sj, "狭く"_sj,       "普通"_sj,
                                      "広く"_sj,       "もっと広く"_sj, "詳細設定"_sj};
  return items;
}
const char* const kFontSizes[] = {"8",  "9",  "10", "11", "12", "14", "16", "18", "20",
                                  "22", "24", "26", "28", "32", "36", "48", "72"};
// The cells of the style pictures (the main window's style pack).
enum { kBold, kItalic, kUnderline, kStrikeOut, kLeft, kCentre, kRight, kJustify, kStyleCells = 22 };

// Only an exact match counts: a character spacing of -2 is item 1, while 5 is in no entry and
// gives kSpacingCustom.
int ItemOf(const int (&Table)[5], int Value) {
  for (int i = 0; i < 5; ++i)
    if (Table[i] == Value) return i;
  return kSpacingCustom;
}

// The parent is the owner too, so the label is freed with it and callers may drop the pointer.
TLabel* AddLabel(TWinControl* Parent, const AnsiString& Caption, int X, int Y, int W) {
  auto* l = new TLabel(Parent);
  l->SetCaption(Caption);
  l->SetParent(Parent);
  l->SetBounds(X, Y, W, 16);
  return l;
}

}  // namespace

// Items outside 0 to 4 give 0, and that includes kSpacingCustom, whose value has to come from the
// spin box instead.
int CharSpacingOfItem(int Item) { return Item >= 0 && Item < 5 ? kCharSpacing[Item] : 0; }
int LineSpacingOfItem(int Item) { return Item >= 0 && Item < 5 ? kLineSpacing[Item] : 0; }
int CharSpacingItem(int Value) { return ItemOf(kCharSpacing, Value); }
int LineSpacingItem(int Value) { return ItemOf(kLineSpacing, Value); }

// The order matters in places: both picture packs must exist before the buttons that are given
// their pointers, and the group box before the controls placed in it. FText is still null here, so
// an event raised while building changes no text.
TfrmTransformProperty::TfrmTransformProperty(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmTransformProperty");
  SetBorderStyle(bsNone);
  SetClientSize(440, 272);
  FPresets = std::make_unique<TCDDFile>();
  try {
    FPresets->Open(AppExpandMacros("$(CoonsDistortionData)"));
  } catch (const Exception& e) {
    // The page still opens: no preset shows as chosen and none can be applied.
    AppShowMessage(e.Message());
  }
  FPictures = CreateTransformPatternPack(this);
  FStyles = new TMatrixImagePack(this);
  // The enum values kBold to kJustify are cell numbers within these columns.
  FStyles->SetCountCol(kStyleCells);
  FStyles->ImageLoader().SetResFile(vn::graphics::skin::ImagesResFile);
  FStyles->ImageLoader().SetResType("RT_BITMAP");
  FStyles->ImageLoader().SetResName(vn::graphics::skin::names::ILStyleOn);
  try {
    FStyles->Loaded();
  } catch (const Exception&) {
    // Without the pack the buttons show their captions only.
  }

  auto* fontLabel = AddLabel(this, "フォント(&F)"_sj, 8, 12, 72);
  cmbFontName = new TComboBox(this);
  cmbFontName->SetName("cmbFontName");
  cmbFontName->SetStyle(csDropDownList);
  cmbFontName->SetDropDownCount(16);
  cmbFontName->SetParent(this);
  cmbFontName->SetBounds(84, 8, 232, 24);
  // Lets the accelerator in the label's caption move the focus to the box.
  fontLabel->SetFocusControl(cmbFontName);
  cmbFontSize = new TComboBox(this);
  cmbFontSize->SetName("cmbFontSize");
  // Unlike the font name box this one also takes typed text, so FontSizeChanged has to parse
  // whatever stands in it.
  cmbFontSize->SetStyle(csDropDown);
  for (const char* s : kFontSizes) cmbFontSize->Items()->Add(s);
  // Room for all 17 entries of kFontSizes without scrolling.
  cmbFontSize->SetDropDownCount(17);
  cmbFontSize->SetParent(this);
  cmbFontSize->SetBounds(324, 8, 64, 24);
  AddLabel(this, "pt", 394, 12, 30);

  AddLabel(this, "スタイル"_sj, 8, 48, 72);
  auto styleButton = [&](const char* name, int cell, int x) {
    auto* b = new TPackSpeedButton(this, FStyles, cell);
    b->SetName(name);
    b->SetTag(cell);
    // Bold gets group 100, italic 101 and so on, clear of group 1 of the alignment buttons and
    // group 2 of the slant buttons.
    b->SetGroupIndex(100 + cell);  // each a toggle of its own
    // A button alone in its group could otherwise not be released by clicking it again.
    b->SetAllowAllUp(true);
    b->SetParent(this);
    b->SetBounds(x, 42, 28, 28);
    b->SetOnClick([this](TObject*) { StyleClicked(); });
    return b;
  };
  btnBold = styleButton("btnBold", kBold, 84);
  btnItalic = styleButton("btnItalic", kItalic, 112);
  btnUnderline = styleButton("btnUnderline", kUnderline, 140);
  btnStrikeOut = styleButton("btnStrikeOut", kStrikeOut, 168);
  AddLabel(this, "文字配置"_sj, 216, 48, 64);
  auto alignButton = [&](const char* name, int cell, int x, int align) {
    auto* b = new TPackSpeedButton(this, FStyles, cell);
    b->SetName(name);
    b->SetTag(cell);
    // One shared group without AllowAllUp: pressing one button releases the others, and the
    // pressed one cannot be clicked up.
    b->SetGroupIndex(1);
    b->SetParent(this);
    b->SetBounds(x, 42, 28, 28);
    // The number is captured by value because the handler outlives this call. It must match the
    // button's place in the align array of LoadFrom.
    b->SetOnClick([this, align](TObject*) { AlignClicked(align); });
    return b;
  };
  btnLeftAlign = alignButton("btnLeftAlign", kLeft, 284, 0);
  btnCentering = alignButton("btnCentering", kCentre, 312, 1);
  btnRightAlign = alignButton("btnRightAlign", kRight, 340, 2);
  btnEquality = alignButton("btnEquality", kJustify, 368, 3);
  // The slant buttons stay hidden, as the page has always had them.
  auto slantButton = [&](const char* name, int tag, int angle) {
    auto* b = new TSpeedButton(this);
    b->SetName(name);
    b->SetTag(tag);
    b->SetGroupIndex(2);
    b->SetVisible(false);
    b->SetParent(this);
    b->SetOnClick([this, angle](TObject*) { SlantClicked(angle); });
    return b;
  };
  btnFeedAngle0 = slantButton("btnFeedAngle0", 15, 0);
  btnFeedAngleCounter45 = slantButton("btnFeedAngleCounter45", 16, -45);
  btnFeedAngle45 = slantButton("btnFeedAngle45", 17, 45);

  // The last two parameters are references to the members, which this row creates and sets. The
  // line flag is captured by value, so one pair of handlers serves both rows.
  auto spacingRow = [&](const AnsiString& caption, const char* combo, const char* spin, int y, bool line,
                        TComboBox*& cmb, TExSpinEdit*& spn) {
    auto* l = AddLabel(this, caption, 8, y + 4, 72);
    cmb = new TComboBox(this);
    cmb->SetName(combo);
    cmb->SetStyle(csDropDownList);
    for (int i = 0; i < 6; ++i) cmb->Items()->Add(SpacingItems()[i]);
    cmb->SetParent(this);
    cmb->SetBounds(84, y, 128, 24);
    l->SetFocusControl(cmb);
    spn = new TExSpinEdit(this);
    spn->SetName(spin);
    spn->SetMinValue(-99);
    spn->SetMaxValue(99);
    spn->SetValueRatio(10);
    spn->SetDisplayFormat("%g");
    spn->SetValue(0);
    spn->SetParent(this);
    spn->SetBounds(220, y, 64, 24);
    AddLabel(this, "mm", 290, y + 4, 30);
    // Attached after the items and the starting value are in place, so setting those up runs no
    // handler.
    cmb->SetOnChange([this, line](TObject*) { SpacingChanged(line); });
    spn->SetOnChange([this, line](TObject*) { SpinChanged(line); });
  };
  spacingRow("文字間(&C)"_sj, "cmbCharSpace", "spnCharSpace", 80, false, cmbCharSpace, spnCharSpace);
  spacingRow("行間(&L)"_sj, "cmbLineSpace", "spnLineSpace", 110, true, cmbLineSpace, spnLineSpace);

  auto check = [&](const char* name, const AnsiString& caption, int y) {
    auto* c = new TCheckBox(this);
    c->SetName(name);
    c->SetCaption(caption);
    c->SetParent(this);
    c->SetBounds(8, y, 236, 22);
    c->SetOnClick([this](TObject*) { ConversionClicked(); });
    return c;
  };
  cbVertical = check("cbVertical", "縦書き(&V)"_sj, 146);
  cbHanToZen = check("cbHanToZen", "半角を全角に変換(&Z)"_sj, 172);
  cbNumToKnj = check("cbNumToKnj", "全角数字を漢数字に変換(&N)"_sj, 198);
  cbMinusExc = check("cbMinusExc", "マイナス記号を除く(&M)"_sj, 224);

  auto* group = new TGroupBox(this);
  group->SetName("gbTransform");
  group->SetCaption("文字変形(&T)"_sj);
  group->SetParent(this);
  group->SetBounds(252, 142, 180, 124);
  rbTransformOn = new TRadioButton(this);
  rbTransformOn->SetName("rbTransformOn");
  rbTransformOn->SetCaption("す  る"_sj);
  // Sharing the group box as parent is what makes the two radio buttons exclude each other.
  rbTransformOn->SetParent(group);
  rbTransformOn->SetBounds(10, 20, 70, 20);
  rbTransformOff = new TRadioButton(this);
  rbTransformOff->SetName("rbTransformOff");
  rbTransformOff->SetCaption("しない"_sj);
  rbTransformOff->SetParent(group);
  rbTransformOff->SetBounds(90, 20, 70, 20);
  lblPattern = AddLabel(group, "変形パターン"_sj, 10, 46, 60);
  lblPattern->SetName("lblPattern");
  // Starts with no cell; ShowPattern sets the real one once a text is loaded.
  btnTransform = new TPackSpeedButton(this, FPictures, -1);
  btnTransform->SetName("btnTransform");
  btnTransform->SetParent(group);
  btnTransform->SetBounds(72, 40, 100, 43);
  lblRatio = AddLabel(group, "変形量(&D)"_sj, 10, 94, 60);
  lblRatio->SetName("lblRatio");
  tbDistortionRatio = new TTrackBar(this);
  tbDistortionRatio->SetName("tbDistortionRatio");
  tbDistortionRatio->SetMin(0);
  tbDistortionRatio->SetMax(100);
  tbDistortionRatio->SetFrequency(10);
  tbDistortionRatio->SetParent(group);
  tbDistortionRatio->SetBounds(70, 88, 104, 30);
  rbTransformOn->SetOnClick([this](TObject*) { TransformClicked(); });
  rbTransformOff->SetOnClick([this](TObject*) { TransformClicked(); });
  btnTransform->SetOnClick([this](TObject*) { PatternClicked(); });
  tbDistortionRatio->SetOnChange([this](TObject*) { RatioChanged(); });
  cmbFontName->SetOnChange([this](TObject*) { FontNameChanged(); });
  cmbFontSize->SetOnChange([this](TObject*) { FontSizeChanged(); });
  // The chooser is destroyed when the lambda returns, so only the index leaves it. PatternClicked
  // takes -1 as no choice made.
  ChoosePattern = [this](int Start) {
    TfrmTransform chooser(this);
    chooser.StartIndex = Start;
    return chooser.ShowModal() == mrOk ? chooser.ResultIndex() : -1;
  };
}

// Defaulted here and not in the header, where TCDDFile is only declared: the unique_ptr needs the
// complete type to delete it.
TfrmTransformProperty::~TfrmTransformProperty() = default;

// Text must not be null, as it is read at once. The pointer is kept but not owned, so the text has
// to live as long as the page may still edit it, or until another LoadFrom replaces it.
void TfrmTransformProperty::LoadFrom(TLOText* Text) {
  FText = Text;
  // Set before the first control is touched. Otherwise a change of cbVertical could run
  // ConversionClicked, which would store the other three boxes as they stood for the previous
  // text.
  FLoading = true;
  TSpeedButton* align[4] = {btnLeftAlign, btnCentering, btnRightAlign, btnEquality};
  for (int i = 0; i < 4; ++i) align[i]->SetDown(Text->Align() == i);
  cbVertical->SetChecked(Text->Vertical());
  btnFeedAngle0->SetDown(Text->FeedAngle() == 0);
  btnFeedAngleCounter45->SetDown(Text->FeedAngle() == -45);
  btnFeedAngle45->SetDown(Text->FeedAngle() == 45);
  // A character spacing of 10 selects "広く" and locks the spin box at 10; a spacing of 7 has no
  // item, so "詳細設定" is selected and the spin box stays open at 7.
  cmbCharSpace->SetItemIndex(CharSpacingItem(Text->CharSpacing()));
  spnCharSpace->SetValue(Text->CharSpacing());
  spnCharSpace->SetEnabled(cmbCharSpace->ItemIndex() == kSpacingCustom);
  cmbLineSpace->SetItemIndex(LineSpacingItem(Text->LineSpacing()));
  spnLineSpace->SetValue(Text->LineSpacing());
  spnLineSpace->SetEnabled(cmbLineSpace->ItemIndex() == kSpacingCustom);
  TStringList names;
  GetUsableFontNames(names);
  names.Sort();
  cmbFontName->Items()->Assign(names);
  const int nameIndex = cmbFontName->Items()->IndexOf(Text->Font().Name());
  if (nameIndex < 0 && !Text->Font().Name().empty()) {
    // A face this system lacks still shows, and stays unless the user picks another.
    cmbFontName->Items()->Insert(0, Text->Font().Name());
    cmbFontName->SetItemIndex(0);
  } else {
    // The index is -1 here only for an empty face name, which leaves the box without a selection;
    // FontNameChanged ignores that state.
    cmbFontName->SetItemIndex(nameIndex);
  }
  cmbFontSize->SetText(IntToStr(Text->Font().Size()));
  const TFontStyles style = Text->Font().Style();
  btnBold->SetDown(style.Contains(fsBold));
  btnItalic->SetDown(style.Contains(fsItalic));
  btnUnderline->SetDown(style.Contains(fsUnderline));
  btnStrikeOut->SetDown(style.Contains(fsStrikeOut));
  FChosen = FPresets->IndexOf(Text->CoonsDistortion());
  // Three cases: a preset matches and FChosen is its index; none matches but the distortion does
  // something, so it is kept as unknown; or it is the identity and the transform shows as off.
  FKeepsUnknown = FChosen < 0 && !Text->CoonsDistortion().IsIdentity();
  const bool on = FChosen >= 0 || FKeepsUnknown;
  rbTransformOn->SetChecked(on);
  rbTransformOff->SetChecked(!on);
  tbDistortionRatio->SetPosition(Text->DistortionRatio());
  cbHanToZen->SetChecked(Text->HanToZen());
  cbNumToKnj->SetChecked(Text->NumToKnj());
  cbMinusExc->SetChecked(Text->MinusExc());
  FLoading = false;
  // Between them these read rbTransformOn, FChosen and FKeepsUnknown, so they come after all three
  // are set.
  UpdateTransformControls();
  ShowPattern();
}

// A page just loaded is valid whatever its distortion, since LoadFrom checks rbTransformOn only
// when one of the other two terms holds.
bool TfrmTransformProperty::IsValid() const { return !rbTransformOn->Checked() || FChosen >= 0 || FKeepsUnknown; }

void TfrmTransformProperty::Changed() {
  // Calling an empty std::function throws, so the page can be used without a listener only through
  // this test.
  if (OnTextChanged) OnTextChanged();
}

// Changes a copy of the text's font and sets it back whole, so each handler alters its own
// attribute and leaves the rest as they were.
void TfrmTransformProperty::ApplyFont(const std::function<void(TFont&)>& Change) {
  if (!FText || FLoading) return;
  TFont font;
  font.Assign(&FText->Font());
  Change(font);
  FText->SetFont(font);
  Changed();
}

void TfrmTransformProperty::FontNameChanged() {
  const int i = cmbFontName->ItemIndex();
  if (i < 0) return;
  const AnsiString name = cmbFontName->Items()->Strings(i);
  ApplyFont([&](TFont& f) { SetFontNameAndCharset(name, &f); });
}

void TfrmTransformProperty::FontSizeChanged() {
  // Text that is not a whole number counts as 10: " 12 " gives 12, while "abc" or an empty box
  // gives 10.
  const int size = StrToIntDef(Trim(cmbFontSize->Text()), 10);
  ApplyFont([&](TFont& f) { f.SetSize(size); });
}

void TfrmTransformProperty::StyleClicked() {
  // Starts from the empty set and reads all four buttons, so a released button takes its style
  // away.
  TFontStyles style;
  if (btnBold->Down()) style.Include(fsBold);
  if (btnItalic->Down()) style.Include(fsItalic);
  if (btnUnderline->Down()) style.Include(fsUnderline);
  if (btnStrikeOut->Down()) style.Include(fsStrikeOut);
  ApplyFont([&](TFont& f) { f.SetStyle(style); });
}

void TfrmTransformProperty::AlignClicked(int Align) {
  if (!FText || FLoading) return;
  FText->SetAlign(Align);
  Changed();
}

void TfrmTransformProperty::SlantClicked(int FeedAngle) {
  if (!FText || FLoading) return;
  FText->SetFeedAngle(FeedAngle);
  Changed();
}

void TfrmTransformProperty::SpacingChanged(bool Line) {
  TComboBox* cmb = Line ? cmbLineSpace : cmbCharSpace;
  TExSpinEdit* spn = Line ? spnLineSpace : spnCharSpace;
  const int item = cmb->ItemIndex();
  // Done before the early return, so the spin box follows the item even while loading or without a
  // text.
  spn->SetEnabled(item == kSpacingCustom);
  if (!FText || FLoading || item < 0) return;
  // Item 1 gives -10 for lines but -2 for characters. "詳細設定" has no value of its own and takes
  // what the spin box holds at that moment.
  const int value = item == kSpacingCustom ? spn->Value()
                    : Line                 ? LineSpacingOfItem(item)
                                           : CharSpacingOfItem(item);
  if (Line)
    FText->SetLineSpacing(value);
  else
    FText->SetCharSpacing(value);
  Changed();
}

void TfrmTransformProperty::SpinChanged(bool Line) {
  TExSpinEdit* spn = Line ? spnLineSpace : spnCharSpace;
  // A disabled spin box means that a fixed item rules the spacing, so its value is not written;
  // nor is an entry reported as invalid.
  if (!FText || FLoading || !spn->Enabled() || IsSpinEditValueInvalid(spn)) return;
  if (Line)
    FText->SetLineSpacing(spn->Value());
  else
    FText->SetCharSpacing(spn->Value());
  Changed();
}

// Any of the four boxes writes all four, so each must already show the text's state.
void TfrmTransformProperty::ConversionClicked() {
  if (!FText || FLoading) return;
  FText->SetVertical(cbVertical->Checked());
  FText->SetHanToZen(cbHanToZen->Checked());
  FText->SetNumToKnj(cbNumToKnj->Checked());
  FText->SetMinusExc(cbMinusExc->Checked());
  Changed();
}

// Touches controls only and never the text, so it can be called whenever the state or AutoFontSize
// has changed.
void TfrmTransformProperty::UpdateTransformControls() {
  const bool on = rbTransformOn->Checked();
  btnTransform->SetVisible(on);
  lblPattern->SetEnabled(on);
  // With the transform switched on but no pattern chosen yet, the pattern button shows while the
  // ratio stays hidden.
  const bool pattern = on && (FChosen >= 0 || FKeepsUnknown);
  tbDistortionRatio->SetVisible(pattern);
  lblRatio->SetEnabled(pattern);
  cmbFontSize->SetEnabled(!on && !AutoFontSize);
  // Bold and italic are left out of this list and stay usable on a transformed text.
  for (TSpeedButton* b : {btnUnderline, btnStrikeOut, btnLeftAlign, btnCentering, btnRightAlign, btnEquality})
    b->SetEnabled(!on);
}

void TfrmTransformProperty::TransformClicked() {
  if (FLoading) return;
  // Runs before the test of FText so the controls follow the click even without a text, and again
  // below because dropping FKeepsUnknown can hide the ratio.
  UpdateTransformControls();
  if (!FText) return;
  // The user changed the transform: an unknown distortion is let go.
  FKeepsUnknown = false;
  // FChosen survives switching off: with preset 12 chosen, off clears the distortion and on loads
  // preset 12 again.
  if (!rbTransformOn->Checked() || FChosen < 0) {
    FText->CoonsDistortion().Clear();
  } else {
    try {
      FPresets->LoadPattern(FText->CoonsDistortion(), FChosen);
    } catch (const Exception&) {
      // A load that throws may have filled part of the distortion, so it goes back to none.
      FText->CoonsDistortion().Clear();
    }
  }
  // The distortion was edited in place through the reference, so it is handed to the setter
  // afterwards, as the other properties are.
  FText->SetCoonsDistortion(FText->CoonsDistortion());
  UpdateTransformControls();
  ShowPattern();
  Changed();
}

void TfrmTransformProperty::PatternClicked() {
  const int chosen = ChoosePattern ? ChoosePattern(FChosen) : -1;
  // A negative answer leaves the distortion, FChosen and FKeepsUnknown as they were.
  if (chosen >= 0 && FText) {
    FChosen = chosen;
    FKeepsUnknown = false;
    try {
      FPresets->LoadPattern(FText->CoonsDistortion(), FChosen);
    } catch (const Exception& e) {
      AppShowMessage(e.Message());
    }
    FText->SetCoonsDistortion(FText->CoonsDistortion());
    UpdateTransformControls();
    ShowPattern();
  }
  Changed();
}

void TfrmTransformProperty::RatioChanged() {
  if (!FText || FLoading) return;
  // The range given to the track bar in the constructor keeps this within 0 to 100.
  FText->SetDistortionRatio(tbDistortionRatio->Position());
  Changed();
}

void TfrmTransformProperty::ShowPattern() {
  // A preset file of more than 64 entries has no picture for the rest.
  const int cell = FChosen >= 0 && FChosen < TfrmTransform::kCells ? FChosen : -1;
  // The cast holds because the constructor creates btnTransform as a TPackSpeedButton, though its
  // member is declared with the base type.
  static_cast<TPackSpeedButton*>(btnTransform)->SetCell(cell);
  // The caption stands in for a missing picture: index 63 shows its cell, index 64 the words.
  btnTransform->SetCaption(cell < 0 ? "変形パターン"_sj : AnsiString());
}
