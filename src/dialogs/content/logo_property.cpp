/*
 * Runs the dialog that edits a logo, one text and one figure in a box, and draws a finished logo
 * to a bitmap. LoadFrom copies the object into a working logo held by the large preview; the
 * controls change only that copy, and SaveTo writes it back to the object. LayoutPreviews then
 * redraws, copies the working logo to the small preview and decides whether OK is enabled. Places
 * and figure sizes are per mille of the box, so a new box size has to convert them to keep the
 * parts where they were. FLoading mutes most handlers while code fills the controls.
 */
#include "dialogs/content/logo_property.h"

#include <algorithm>

#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/panels.h"
#include "base/controls/spin_edit.h"
#include "base/controls/tabbed_panel.h"
#include "base/picture_utils.h"
#include "dialogs/content/logo_style_browser.h"
#include "dialogs/content/shade_window.h"
#include "dialogs/dialogs_init.h"
#include "dialogs/fill/color_select.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/frame/editor_protocol.h"
#include "dialogs/frame/object_preview.h"
#include "dialogs/frame/position_panel.h"
#include "dialogs/frame/remembered_page.h"
#include "dialogs/pictures/select_face.h"
#include "dialogs/text/text_shadow_outline.h"
#include "dialogs/text/text_transform.h"
#include "graphics/canvas_helpers.h"
#include "graphics/font_choice.h"
#include "graphics/picture_ex.h"
#include "graphics/text_measure.h"
#include "label/document.h"
#include "layout/objects/logo_object.h"
#include "layout/site/draw_site.h"
#include "paper/paper_info.h"
#include "platform/rtl/numerics.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;
using vn::dialogs::TTrackPairRange;

namespace {

constexpr int kLogoHelp = 8018;
const char* const kFontSizes[] = {"8",  "9",  "10", "11", "12", "14", "16", "18", "20",
                                  "22", "24", "26", "28", "32", "36", "48", "72"};

// Kept for the run: the pages shown last and the text of the style page.
int gOuterPage = 0, gInnerPage = 0;
// The string is built at the first call and shared by all instances of the dialog. The destructor
// writes it, and ShowParts reads it when a text has no first line.
AnsiString& StyleText() {
  static AnsiString text;
  return text;
}

// A place is the centre of a part in per mille of the box side, counted from the middle of the
// box: -500 is the left or top edge, 0 the middle, 500 the right or bottom edge.
constexpr TTrackPairRange kPlace{-500, 500, 10, 100, 10};
// Per mille of the box side as well: 1000 makes the figure as wide or as high as the box.
constexpr TTrackPairRange kFigureSize{100, 1000, 10, 100, 10};
constexpr TTrackPairRange kLogoSize{70, 300, 10, 10, 10};

TNotebook* PlaceNotebook(TWinControl* Parent, TComponent* Owner, const AnsiString& Name, int L, int T, int W,
                         int H, std::initializer_list<const char*> Pages) {
  auto* book = Place<TNotebook>(Parent, Owner, Name, L, T, W, H);
  TStringList pages;
  for (const char* p : Pages) pages.Add(p);
  book->SetPages(&pages);
  return book;
}

// Book is taken by reference because the notebook does not exist yet when its tabs are made. The
// handler looks it up at each tab change, so the argument must be a variable that lives as long as
// the tabs, such as a member of the form, and must be assigned before the first change.
TTabbedPanel* PlaceTabs(TWinControl* Parent, TComponent* Owner, const AnsiString& Name, int L, int T, int W,
                        std::initializer_list<AnsiString> Tabs, TNotebook*& Book) {
  auto* tabs = Place<TTabbedPanel>(Parent, Owner, Name, L, T, W, 28);
  TStringList list;
  for (const AnsiString& t : Tabs) list.Add(t);
  tabs->SetTabs(list);
  tabs->OnChange = [tabs, &Book](TObject*) { Book->SetPageIndex(tabs->TabIndex()); };
  return tabs;
}

// The centre of a rectangle as the integer mean of its edges.
int MidOf(int A, int B) { return (A + B) / 2; }

}  // namespace

// Turns the old place into a distance from the left edge and that distance into a place in the new
// width. With W0 = 500 and Pos = 0 the distance is 250; at W = 1000 that is 250 per mille from the
// edge, so the result is -250. The result is not clamped here: going from 1000 to 500 with Pos =
// 250 gives 1000. A width of zero or less has no per mille, and Pos comes back unchanged.
int KeepLogoPlace(int W0, int Pos, int W) {
  if (W <= 0) return Pos;
  return MulDiv(MulDiv(W0, Pos + 500, 1000), 1000, W) - 500;
}

// The inverse direction, from a coordinate on the face to a place: Centre = 300 on a side of 400
// lies 100 past the middle, which gives 250. A side of zero or less gives 0, the middle, instead
// of a division by zero.
int LogoPerMille(int Centre, int A) {
  if (A <= 0) return 0;
  return int(Round((Centre - A / 2.0) * 1000.0 / A));
}

VN_PUBLISHED(TfrmVardelLogoProperty) {}

TfrmVardelLogoProperty::TfrmVardelLogoProperty(TComponent* Owner) : TForm(Owner) {
  SetName("frmVardelLogoProperty");
  SetCaption("ロゴの設定"_sj);
  SetBorderStyle(bsDialog);
  SetHelpContext(kLogoHelp);
  SetKeyPreview(true);
  SetShowHint(true);
  constexpr int page = 448, pageH = 412, side = 248;
  const int right = 8 + page + 8;
  // The width is 464 + 248 + 8 = 720 and the height 8 + 28 + 412 + 8 = 456; the 28 is the tab
  // height fixed in PlaceTabs, which the tops of both notebooks count on too.
  SetClientSize(right + side + 8, 8 + 28 + pageH + 8);
  Constraints()->SetMinWidth(700);
  Constraints()->SetMinHeight(450);

  TabbedPanel1 =
      PlaceTabs(this, this, "TabbedPanel1", 8, 8, page, {"スタイル"_sj, "詳細設定"_sj, "位置"_sj}, Notebook1);
  Notebook1 = PlaceNotebook(this, this, "Notebook1", 8, 36, page, pageH, {"Style", "Detail", "Position"});

  // "スタイル"
  TWinControl* style = Notebook1->Page(0);
  TLabel* styleLabel = PlaceLabel(style, "lblStyleText", 10, 12, "テキスト"_sj);
  edtStyleText = Place<TEdit>(style, this, "edtStyleText", 72, 8, 366, 24);
  styleLabel->SetFocusControl(edtStyleText);
  fpnlStyle = Place<TFormPanel>(style, this, "fpnlStyle", 6, 40, page - 12, pageH - 46);
  frmStyle = new TfrmLogoStyleBrowser(this);
  fpnlStyle->SetForm(frmStyle);

  // "詳細設定": "文字", "図形", "大きさ" beside the small preview.
  TWinControl* detail = Notebook1->Page(1);
  constexpr int inner = 308;
  TabbedPanel2 =
      PlaceTabs(detail, this, "TabbedPanel2", 6, 6, inner, {"文字"_sj, "図形"_sj, "大きさ"_sj}, Notebook2);
  Notebook2 = PlaceNotebook(detail, this, "Notebook2", 6, 34, inner, pageH - 40, {"Text", "Figure", "Size"});
  PlaceLabel(detail, "lblPrev", inner + 14, 12, "プレビュー"_sj);
  PrevSmall = new TframeObjectPreview(this);
  PrevSmall->SetName("framePrev");
  PrevSmall->SetParent(detail);
  PrevSmall->SetBounds(inner + 10, 30, page - inner - 16, 150);
  PrevSmall->chkShowTrueSize->SetVisible(false);
  PrevSmall->dsPreview->SetName("dsPrev");
  // 254 units to the inch make one unit a tenth of a millimetre.
  PrevSmall->dsPreview->Scaler()->SetUnitDPI(254);

  TWinControl* text = Notebook2->Page(0);
  constexpr int col = 76, trackW = 150;
  TLabel* textLabel = PlaceLabel(text, "lblText", 8, 12, "テキスト"_sj);
  edtText = Place<TEdit>(text, this, "edtText", col, 8, 224, 24);
  textLabel->SetFocusControl(edtText);
  PlaceLabel(text, "lblFontName", 8, 44, "フォント"_sj);
  cmbFontName = Place<TComboBox>(text, this, "cmbFontName", col, 40, 224, 24);
  cmbFontName->SetStyle(csDropDownList);
  cmbFontName->SetDropDownCount(16);
  PlaceLabel(text, "lblFontSize", 8, 76, "サイズ"_sj);
  cmbFontSize = Place<TComboBox>(text, this, "cmbFontSize", col, 72, 72, 24);
  cmbFontSize->SetStyle(csDropDown);
  for (const char* s : kFontSizes) cmbFontSize->Items()->Add(s);
  cmbFontSize->SetDropDownCount(17);
  cbBold = Place<TCheckBox>(text, this, "cbBold", 8, 104, 66, 22, "強調"_sj);
  cbItalic = Place<TCheckBox>(text, this, "cbItalic", 76, 104, 66, 22, "斜体"_sj);
  cbUnderline = Place<TCheckBox>(text, this, "cbUnderline", 144, 104, 66, 22, "下線"_sj);
  cbStrikeOut = Place<TCheckBox>(text, this, "cbStrikeOut", 212, 104, 92, 22, "打消し線"_sj);
  PlaceLabel(text, "lblHorz", 8, 142, "左右位置"_sj);
  Horz.Build(text, this, "tbHorz", "esHorz", col - 6, 136, trackW, kPlace);
  PlaceLabel(text, "lblVert", 8, 178, "上下位置"_sj);
  Vert.Build(text, this, "tbVert", "esVert", col - 6, 172, trackW, kPlace);
  btnTextColor = Place<TButton>(text, this, "btnTextColor", 8, 216, 70, 28, "塗り色..."_sj);
  btnOutline = Place<TButton>(text, this, "btnOutline", 82, 216, 70, 28, "縁取り..."_sj);
  btnShadow = Place<TButton>(text, this, "btnShadow", 156, 216, 70, 28, "影..."_sj);
  btnTransform = Place<TButton>(text, this, "btnTransform", 230, 216, 70, 28, "変形..."_sj);

  TWinControl* figure = Notebook2->Page(1);
  PlaceLabel(figure, "lblShadeWidth", 8, 14, "図形の幅"_sj);
  ShadeWidth.Build(figure, this, "tbShadeWidth", "esShadeWidth", col - 6, 8, trackW, kFigureSize);
  PlaceLabel(figure, "lblShadeHeight", 8, 50, "図形の高さ"_sj);
  ShadeHeight.Build(figure, this, "tbShadeHeight", "esShadeHeight", col - 6, 44, trackW, kFigureSize);
  PlaceLabel(figure, "lblShadeHorz", 8, 86, "左右位置"_sj);
  ShadeHorz.Build(figure, this, "tbShadeHorz", "esShadeHorz", col - 6, 80, trackW, kPlace);
  PlaceLabel(figure, "lblShadeVert", 8, 122, "上下位置"_sj);
  ShadeVert.Build(figure, this, "tbShadeVert", "esShadeVert", col - 6, 116, trackW, kPlace);
  btnShadeSelect = Place<TButton>(figure, this, "btnShadeSelect", 8, 160, 100, 28, "図形選択..."_sj);
  btnShadeColor = Place<TButton>(figure, this, "btnShadeColor", 8, 196, 100, 28, "塗り色..."_sj);
  imgPanel = Place<TImagePanel>(figure, this, "imgPanel", 120, 160, 100, 100);
  imgPanel->SetBorder(true);

  TWinControl* size = Notebook2->Page(2);
  auto* box = Place<TGroupBox>(size, this, "gbSize", 6, 6, inner - 12, 104, "ロゴ全体の大きさ"_sj);
  PlaceLabel(box, "lblWidth", 10, 30, "横幅"_sj);
  LogoWidth.Build(box, this, "tbWidth", "esWidth", 50, 24, trackW, kLogoSize);
  PlaceLabel(box, "lblWidthUnit", 50 + trackW + 80, 30, "mm");
  PlaceLabel(box, "lblHeight", 10, 66, "高さ"_sj);
  LogoHeight.Build(box, this, "tbHeight", "esHeight", 50, 60, trackW, kLogoSize);
  PlaceLabel(box, "lblHeightUnit", 50 + trackW + 80, 66, "mm");

  fpnlPosition = Place<TFormPanel>(Notebook1->Page(2), this, "fpnlPosition", 6, 8, 292, 132);
  frmPosition = new TfrmPosition(this);
  fpnlPosition->SetForm(frmPosition);

  const vn::dialogs::TDialogButtons b = vn::dialogs::PlaceOkCancel(this, right + side - 92, 8);
  btnOK = b.Ok;
  btnCancel = b.Cancel;
  Preview = new TframeObjectPreview(this);
  Preview->SetParent(this);
  Preview->SetBounds(right, 80, side, 28 + pageH - 72);

  // Work() and Display() fetch these two logos through the previews, so both must be set before a
  // handler or LayoutPreviews runs.
  Preview->SetObject(new TLOVardelLogo(nullptr));
  PrevSmall->SetObject(new TLOVardelLogo(nullptr));
  TStringList names;
  GetUsableFontNames(names);
  names.Sort();
  cmbFontName->Items()->Assign(names);
  InitializeForm(this);

  auto* actStyle = new TAction(this);
  actStyle->SetName("actStyle");
  actStyle->SetOnExecute([this](TObject*) { ApplySelectedStyle(); });
  // A double click runs an action with an empty body; the style is applied by the click action
  // alone.
  auto* actNothing = new TAction(this);
  actNothing->SetName("actStyleDblClick");
  actNothing->SetOnExecute([](TObject*) {});
  frmStyle->SetClickAction(actStyle);
  frmStyle->SetDblClickAction(actNothing);
  TFaceInfo face;
  face.SetFacePurpose("Logo");
  frmStyle->Load(face);

  // The handlers are connected after the controls are built and filled, so that work does not
  // reach the logo. The two text edits mirror each other through TextEdited and do not look at
  // FLoading.
  edtText->SetOnChange([this](TObject*) { TextEdited(edtText, edtStyleText); });
  edtStyleText->SetOnChange([this](TObject*) { TextEdited(edtStyleText, edtText); });
  cmbFontName->SetOnChange([this](TObject*) { ApplyFontName(); });
  cmbFontSize->SetOnChange([this](TObject*) { ApplyFontSize(); });
  for (TCheckBox* c : {cbBold, cbItalic, cbUnderline, cbStrikeOut})
    c->SetOnClick([this](TObject*) { ApplyFontStyle(); });
  // Makes the handler for one place or figure size from its setter and getter. A value the logo
  // already has ends there, so showing a value read from the logo causes no redraw. Set and Get
  // are captured by value because the handlers outlive this constructor.
  auto place = [this](void (TLOVardelLogo::*Set)(int32_t), int32_t (TLOVardelLogo::*Get)() const) {
    return [this, Set, Get](int Value) {
      if (FLoading || (Work()->*Get)() == Value) return;
      (Work()->*Set)(Value);
      LayoutPreviews();
    };
  };
  Horz.OnChange = place(&TLOVardelLogo::SetTextHorzPos, &TLOVardelLogo::TextHorzPos);
  Vert.OnChange = place(&TLOVardelLogo::SetTextVertPos, &TLOVardelLogo::TextVertPos);
  ShadeWidth.OnChange = place(&TLOVardelLogo::SetShadeWidth, &TLOVardelLogo::ShadeWidth);
  ShadeHeight.OnChange = place(&TLOVardelLogo::SetShadeHeight, &TLOVardelLogo::ShadeHeight);
  ShadeHorz.OnChange = place(&TLOVardelLogo::SetShadeHorzPos, &TLOVardelLogo::ShadeHorzPos);
  ShadeVert.OnChange = place(&TLOVardelLogo::SetShadeVertPos, &TLOVardelLogo::ShadeVertPos);
  // The -1 leaves the other side alone; SizeChange brings the parts and the position panel in
  // step.
  LogoWidth.OnChange = [this](int Value) {
    if (!FLoading) SizeChange(Value, -1);
  };
  LogoHeight.OnChange = [this](int Value) {
    if (!FLoading) SizeChange(-1, Value);
  };
  // Both sides are passed, and SizeChange skips the one that has not changed. Only the size
  // matters while editing; the rest of the panel's data is read in SaveTo.
  frmPosition->OnChange = [this](TObject*) {
    if (FLoading) return;
    TPositionData d;
    frmPosition->GetData(d);
    SizeChange(d.Width, d.Height);
  };
  btnTextColor->SetOnClick([this](TObject*) { btnTextColorClick(); });
  btnOutline->SetOnClick([this](TObject*) { btnOutlineClick(); });
  btnShadow->SetOnClick([this](TObject*) { btnShadowClick(); });
  btnTransform->SetOnClick([this](TObject*) { btnTransformClick(); });
  btnShadeSelect->SetOnClick([this](TObject*) { btnShadeSelectClick(); });
  btnShadeColor->SetOnClick([this](TObject*) { btnShadeColorClick(); });
  LayoutPreviews();
}

TfrmVardelLogoProperty::~TfrmVardelLogoProperty() {
  // FStored is set by LoadFrom, so a dialog that never showed a logo leaves the kept values alone.
  // How the dialog was closed makes no difference: a cancelled one is remembered too. The controls
  // still exist here, as the base class destroys them after this body.
  if (FStored) {
    StorePage(Notebook1, gOuterPage);
    StorePage(Notebook2, gInnerPage);
    StyleText() = edtStyleText->Text();
  }
}

// Looked up at each call, so there is no second pointer to keep in step with the preview. The
// casts rely on the constructor having put a TLOVardelLogo into both previews.
TLOVardelLogo* TfrmVardelLogoProperty::Work() const { return static_cast<TLOVardelLogo*>(Preview->Object()); }
TLOVardelLogo* TfrmVardelLogoProperty::Display() const { return static_cast<TLOVardelLogo*>(PrevSmall->Object()); }

// Fills the dialog from Obj; an object that is not a logo is ignored. Call it before ShowModal,
// and SaveTo after it.
void TfrmVardelLogoProperty::LoadFrom(TDrawObject* Obj) {
  auto* logo = dynamic_cast<TLOVardelLogo*>(Obj);
  if (!logo) return;
  // Filling the position panel may run its OnChange, which would otherwise pass the new data to
  // SizeChange as if the user had typed it.
  FLoading = true;
  Work()->Assign(logo);
  // The logo is edited upright. SaveTo copies the parts one by one and does not take the angle
  // from the working logo, so this zero stays in the dialog.
  Work()->SetAngle(0);
  Display()->Assign(logo);
  Display()->SetAngle(0);
  TPositionData d;
  ReadObjectPosition(Obj, d);
  d.HasAutoSize = false;
  frmPosition->SetData(d);
  FLoading = false;
  SetLogoSize(logo->GetWidth(), logo->GetHeight());
  // A logo without a parent, such as the one from MakeLogoPicture, opens on the first pages; one
  // that has a parent opens on the pages shown last.
  const bool placed = Obj->Parent() != nullptr;
  RestorePage(Notebook1, TabbedPanel1, placed ? gOuterPage : 0);
  RestorePage(Notebook2, TabbedPanel2, placed ? gInnerPage : 0);
  FStored = true;
  ShowParts(Work()->aText(), Work()->aShade());
  TLOVardelLogo* w = Work();
  Horz.Show(w->TextHorzPos());
  Vert.Show(w->TextVertPos());
  ShadeWidth.Show(w->ShadeWidth());
  ShadeHeight.Show(w->ShadeHeight());
  ShadeHorz.Show(w->ShadeHorzPos());
  ShadeVert.Show(w->ShadeVertPos());
  LayoutPreviews();
}

// Writes the edited values into Obj. The box size is not taken from the working logo but travels
// in the position data, which SetLogoSize keeps equal to it. A property added to the dialog needs
// its own line here, or it is lost on OK.
void TfrmVardelLogoProperty::SaveTo(TDrawObject* Obj) {
  auto* logo = dynamic_cast<TLOVardelLogo*>(Obj);
  if (!logo) return;
  TPositionData d;
  frmPosition->GetData(d);
  WriteObjectPosition(Obj, d);
  TLOVardelLogo* w = Work();
  logo->SetBlendRatio(w->BlendRatio());
  logo->SetaText(w->aText());
  logo->SetaShade(w->aShade());
  logo->SetTextHorzPos(w->TextHorzPos());
  logo->SetTextVertPos(w->TextVertPos());
  logo->SetShadeHorzPos(w->ShadeHorzPos());
  logo->SetShadeVertPos(w->ShadeVertPos());
  logo->SetShadeWidth(w->ShadeWidth());
  logo->SetShadeHeight(w->ShadeHeight());
}

// Shows the parts that are not null. Figure only tells whether to refresh the picture, since
// ShowFigure reads the working logo. Text is expected to be the working logo's own text, because
// TextEdited changes that one. FLoading is false on return whatever it was before, so this must
// not be called in the middle of a guarded fill.
void TfrmVardelLogoProperty::ShowParts(TLOText* Text, TLOAlphaMask* Figure) {
  if (Text) {
    AnsiString first = Text->Text().Count() > 0 ? Text->Text()[0] : AnsiString();
    if (first.empty()) first = StyleText();
    edtText->SetText(first);
    // The edits are linked to the text: it keeps its first line only.
    TextEdited(edtText, edtStyleText);
    // Without the guard, setting the first check box would run ApplyFontStyle, which would write
    // back a style read from boxes that are not all set yet.
    FLoading = true;
    const TFont& font = Text->Font();
    const int at = cmbFontName->Items()->IndexOf(font.Name());
    if (at < 0 && !font.Name().empty()) {
      // A face this system lacks still shows, and stays unless another is picked.
      cmbFontName->Items()->Insert(0, font.Name());
      cmbFontName->SetItemIndex(0);
    } else {
      // An empty font name that is not in the list gives -1: nothing is selected, and
      // ApplyFontName ignores that.
      cmbFontName->SetItemIndex(at);
    }
    cmbFontSize->SetText(IntToStr(font.Size()));
    const TFontStyles s = font.Style();
    cbBold->SetChecked(s.Contains(fsBold));
    cbItalic->SetChecked(s.Contains(fsItalic));
    cbUnderline->SetChecked(s.Contains(fsUnderline));
    cbStrikeOut->SetChecked(s.Contains(fsStrikeOut));
    FLoading = false;
  }
  if (Figure) ShowFigure();
}

// Without a picture the empty TPicture is handed over, which clears what the panel showed before.
void TfrmVardelLogoProperty::ShowFigure() {
  const TPicture& picture = Work()->aShade()->Picture();
  TPicture shown;
  if (!IsPictureEmpty(&picture)) {
    // Inverted: the mask's white (where the fill shows) appears dark.
    const vn::Dib pixels = vn::layout::GraphicPixels(*picture.Graphic());
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(pixels.Width(), pixels.Height());
    vn::layout::StretchPixels(bitmap.Canvas(), {0, 0, pixels.Width(), pixels.Height()}, pixels, NOTSRCCOPY);
    shown.Assign(&bitmap);
  }
  imgPanel->SetPicture(shown);
}

// Makes Source's words the whole text of the logo and copies them to the other edit. An empty edit
// gives a text without lines, not one empty line, and CanOK relies on that count.
void TfrmVardelLogoProperty::TextEdited(TEdit* Source, TEdit* Other) {
  const AnsiString s = Source->Text();
  TLOText* t = Work()->aText();
  TStringList lines;
  if (!s.empty()) lines.Add(s);
  if (t->Text().Count() != lines.Count() || (lines.Count() == 1 && t->Text()[0] != s)) {
    t->SetText(lines);
    ChildChanged();
  }
  // The test ends the exchange: setting Other runs this function with the edits swapped, which
  // then finds equal words on both sides and stops.
  if (Other->Text() != s) Other->SetText(s);
}

void TfrmVardelLogoProperty::ApplyFontName() {
  const int i = cmbFontName->ItemIndex();
  if (FLoading || i < 0) return;
  const AnsiString name = cmbFontName->Items()->Strings(i);
  TLOText* t = Work()->aText();
  if (t->Font().Name() == name) return;
  // Name and character set change together on a copy of the font, which then replaces the text's
  // font in one step; size and style are carried over.
  TFont font;
  font.Assign(&t->Font());
  SetFontNameAndCharset(name, &font);
  t->SetFont(font);
  ChildChanged();
}

void TfrmVardelLogoProperty::ApplyFontSize() {
  // Runs at each keystroke, and text that is not a number counts as 0 and is passed over. On the
  // way to 12 the 1 is ignored, while on the way to 72 the 7 is already applied.
  const int size = StrToIntDef(Trim(cmbFontSize->Text()), 0);
  TLOText* t = Work()->aText();
  if (FLoading || size <= 5 || size >= 999 || t->Font().Size() == size) return;
  TFont font;
  font.Assign(&t->Font());
  font.SetSize(size);
  t->SetFont(font);
  ChildChanged();
}

// The style is rebuilt from all four boxes rather than toggled, so the logo cannot drift from what
// the boxes show.
void TfrmVardelLogoProperty::ApplyFontStyle() {
  if (FLoading) return;
  TFontStyles style;
  if (cbBold->Checked()) style.Include(fsBold);
  if (cbItalic->Checked()) style.Include(fsItalic);
  if (cbUnderline->Checked()) style.Include(fsUnderline);
  if (cbStrikeOut->Checked()) style.Include(fsStrikeOut);
  TLOText* t = Work()->aText();
  if (t->Font().Style() == style) return;
  TFont font;
  font.Assign(&t->Font());
  font.SetStyle(style);
  t->SetFont(font);
  ChildChanged();
}

// For changes to the content of the text or the figure. The working logo is laid out first,
// because LayoutPreviews draws it and copies it to the small preview as it stands.
void TfrmVardelLogoProperty::ChildChanged() {
  Work()->Relayout();
  LayoutPreviews();
}

// Resizes the box around its content: the centres keep their distance from the left and top edges,
// and the figure keeps its absolute size. From 500 to 1000 wide, a figure of 800 per mille
// measures 400 and becomes 400 per mille. A side that is zero, negative or unchanged is skipped.
void TfrmVardelLogoProperty::SizeChange(int W, int H) {
  TLOVardelLogo* w = Work();
  if (W > 0 && W != w->GetWidth()) {
    const int W0 = w->GetWidth();
    // All old places are converted before SetWidth, as they mean something only together with W0.
    // The new values are handed to the track pairs, whose OnChange handlers store them in the
    // logo.
    const int shadeW = MulDiv(W0, w->ShadeWidth(), 1000);
    const int text = KeepLogoPlace(W0, w->TextHorzPos(), W), shade = KeepLogoPlace(W0, w->ShadeHorzPos(), W);
    w->SetWidth(W);
    Horz.Set(text);
    ShadeWidth.Set(MulDiv(shadeW, 1000, W));
    ShadeHorz.Set(shade);
  }
  if (H > 0 && H != w->GetHeight()) {
    const int H0 = w->GetHeight();
    const int shadeH = MulDiv(H0, w->ShadeHeight(), 1000);
    const int text = KeepLogoPlace(H0, w->TextVertPos(), H), shade = KeepLogoPlace(H0, w->ShadeVertPos(), H);
    w->SetHeight(H);
    Vert.Set(text);
    ShadeHeight.Set(MulDiv(shadeH, 1000, H));
    ShadeVert.Set(shade);
  }
  SetLogoSize(w->GetWidth(), w->GetHeight());
}

// Brings the working logo, the size controls and the position panel to one size. Unlike SizeChange
// it leaves the per-mille values alone, so the parts move and scale with the box.
void TfrmVardelLogoProperty::SetLogoSize(int W, int H) {
  TLOVardelLogo* w = Work();
  if (w->GetWidth() != W) w->SetWidth(W);
  if (w->GetHeight() != H) w->SetHeight(H);
  LogoWidth.Show(W);
  LogoHeight.Show(H);
  TPositionData d;
  frmPosition->GetData(d);
  // The panel is written only when it differs, so a change that began in the panel is not written
  // back over it. FLoading returns to its previous value, as the caller may be loading itself.
  if (d.Width != W || d.Height != H) {
    d.Width = W;
    d.Height = H;
    const bool loading = FLoading;
    FLoading = true;
    frmPosition->SetData(d);
    FLoading = loading;
  }
  LayoutPreviews();
}

// Opens the document behind the gallery entry and takes the size of its label face, then its
// figure and text. Nothing in the dialog changes until all checks have passed. Objects of other
// kinds are passed over, and if the label holds several texts or figures, the last one read
// decides.
bool TfrmVardelLogoProperty::ApplySelectedStyle() {
  const TTemplateInfo* entry = frmStyle->GetSelectedEntry();
  if (!entry || entry->WholeFile) return false;
  TLabelData doc(nullptr);
  doc.LoadFromFile(entry->FileName);
  if (!doc.GetPaperInfo() || entry->SheetNo < 0) return false;
  doc.SetCurrentSheetNo(entry->SheetNo);
  TFaceInfo face;
  doc.GetPaperInfo()->GetFaceInfo(entry->LabelNo, face);
  const int a = face.Rect().Right - face.Rect().Left, b = face.Rect().Bottom - face.Rect().Top;
  // A style on a face without area has no places to take.
  if (a <= 0 || b <= 0) return false;
  // The logo takes the size of the face first, so per-mille values measured on the face hold for
  // the logo without conversion.
  SetLogoSize(a, b);
  TDOList objects;
  doc.ReadLabelObjects(entry->LabelNo, objects);
  for (TDrawObject* obj : objects) {
    if (auto* figure = dynamic_cast<TLOAlphaMask*>(obj))
      ApplyStyleFigure(*figure, a, b);
    else if (auto* text = dynamic_cast<TLOText*>(obj))
      ApplyStyleText(*text, a, b);
  }
  // The objects read from the label belong to this function. They are gone after this loop, so the
  // Apply functions must not leave a pointer to them behind.
  for (TDrawObject* obj : objects) delete obj;
  LayoutPreviews();
  return true;
}

void TfrmVardelLogoProperty::ApplyStyleText(const TLOText& Text, int A, int B) {
  // Read first, because ShowParts puts the style's own words into both edits.
  const AnsiString kept = edtStyleText->Text();
  Work()->SetaText(&Text);
  ShowParts(Work()->aText(), nullptr);
  const TRect r = Text.ObjectRect();
  Horz.Set(LogoPerMille(MidOf(r.Left, r.Right), A));
  Vert.Set(LogoPerMille(MidOf(r.Top, r.Bottom), B));
  // The user's words in the style's look.
  if (!kept.empty()) edtStyleText->SetText(kept);
}

// On a face 400 wide, a figure from 200 to 400 gets the width 500 and, with its centre at 300, the
// place 250.
void TfrmVardelLogoProperty::ApplyStyleFigure(const TLOAlphaMask& Figure, int A, int B) {
  Work()->SetaShade(&Figure);
  ShowFigure();
  const TRect r = Figure.ObjectRect();
  ShadeWidth.Set(MulDiv(r.Right - r.Left, 1000, A));
  ShadeHeight.Set(MulDiv(r.Bottom - r.Top, 1000, B));
  ShadeHorz.Set(LogoPerMille(MidOf(r.Left, r.Right), A));
  ShadeVert.Set(LogoPerMille(MidOf(r.Top, r.Bottom), B));
}

// The common end of a change: the small preview is overwritten from the working logo, so nothing
// should be edited on Display() alone.
void TfrmVardelLogoProperty::LayoutPreviews() {
  Preview->UpdatePreview();
  if (Display() && Work()) {
    Display()->Assign(Work());
    PrevSmall->UpdatePreview();
  }
  btnOK->SetEnabled(CanOK());
}

// OK needs both parts: a text that is not empty and a figure with a picture.
bool TfrmVardelLogoProperty::CanOK() const {
  TLOVardelLogo* w = Work();
  return w && w->aText()->Text().Count() > 0 && !w->aText()->Text().Text().empty() &&
         !IsPictureEmpty(&w->aShade()->Picture());
}

void TfrmVardelLogoProperty::btnShadeSelectClick() {
  TLOAlphaMask* figure = Work()->aShade();
  // The chooser works on a copy, so leaving it without a choice keeps the figure as it was.
  TPictureEx picture;
  picture.Assign(&figure->Picture());
  if (!ChooseShadeFigure(this, true, picture, "ロゴ図形の選択"_sj, 8011)) return;
  figure->SetPicture(&picture);
  // A figure at or below the lowest setting on both sides would hardly be seen, so the new one
  // fills the box. One of 100 by 500 keeps its size.
  if (Work()->ShadeWidth() <= 100 && Work()->ShadeHeight() <= 100) {
    ShadeWidth.Set(1000);
    ShadeHeight.Set(1000);
  }
  ShowFigure();
  ChildChanged();
}

void TfrmVardelLogoProperty::btnShadeColorClick() {
  TfrmColorSelect dialog(this);
  dialog.SetCaption("図形の塗り色の選択"_sj);
  dialog.SetHelpContext(8012);
  // The dialog gets the address of the working figure's colour, and nothing is copied back here.
  // The result of ShowModal is not asked for; laying out again after a cancel only costs a redraw.
  dialog.SetColorSpec(&Work()->aShade()->FillColor());
  dialog.ShowModal();
  ChildChanged();
}

void TfrmVardelLogoProperty::btnTextColorClick() {
  TfrmColorSelect dialog(this);
  dialog.SetCaption("文字の塗り色の選択"_sj);
  dialog.SetHelpContext(5004);
  dialog.SetColorSpec(&Work()->aText()->TextColor());
  dialog.ShowModal();
  ChildChanged();
}

void TfrmVardelLogoProperty::btnOutlineClick() {
  TfrmTextOutline dialog(this);
  // The dialog is given the working text itself, as are those for shadow and transformation, and
  // the layout is renewed however it was closed.
  dialog.LoadFrom(Work()->aText());
  dialog.ShowModal();
  ChildChanged();
}

void TfrmVardelLogoProperty::btnShadowClick() {
  TfrmTextShadow dialog(this);
  dialog.LoadFrom(Work()->aText());
  dialog.ShowModal();
  ChildChanged();
}

void TfrmVardelLogoProperty::btnTransformClick() {
  TfrmTextTransform dialog(this);
  dialog.LoadFrom(Work()->aText());
  dialog.ShowModal();
  ChildChanged();
}

namespace {

class TDOVardelLogoEditor : public TDOPropertyEditor<TLOVardelLogo, TfrmVardelLogoProperty> {};

}  // namespace

void RegisterVardelLogoEditor() { RegisterPropertyEditor<TDOVardelLogoEditor>(); }

void RenderLogoBitmap(TLOVardelLogo& Logo, int Dpi, TBitmap& Bitmap) {
  // Held until the function returns, so it covers all the drawing on Bitmap below.
  IPtr<IUnknown> protect = ProtectBitmapCanvases();
  auto site = std::make_unique<TDrawSite>(nullptr);
  site->SetBorder(false);
  TScaler scaler;
  // 0.1 mm units: the picture has the logo's true size at Dpi.
  scaler.SetUnitDPI(254);
  // The scale is a percentage of the screen resolution: 180 dpi on a 96 dpi screen gives 188. The
  // lower bound of 1 keeps it from becoming zero.
  scaler.SetScale(std::max(1, MulDiv(100, Dpi, TScaler::GetScreenDPI())));
  site->SetScaler(&scaler);
  auto* copy = new TLOVardelLogo(site.get());
  copy->Assign(&Logo);
  // The copy is moved to the corner of a site just as large as the logo, so the bitmap holds the
  // logo alone; the place of the caller's logo stays as it is.
  copy->SetLeft(0);
  copy->SetTop(0);
  site->SetLogSize(std::max(1, copy->GetWidth()), std::max(1, copy->GetHeight()));
  site->AddObject(copy);
  Bitmap.SetPixelFormat(pf24bit);
  // Tenths of a millimetre to pixels: a width of 300 at 180 dpi gives 213. At least one pixel
  // remains on each side.
  Bitmap.SetSize(std::max(1, MulDiv(copy->GetWidth(), Dpi, 254)),
                 std::max(1, MulDiv(copy->GetHeight(), Dpi, 254)));
  // What the logo does not cover stays white, since the bitmap is painted before the drawing.
  Bitmap.Canvas().Brush().SetColor(clWhite);
  Bitmap.Canvas().FillRect({0, 0, Bitmap.Width(), Bitmap.Height()});
  site->DrawTo(&Bitmap.Canvas(), TPoint{0, 0}, scaler.Scale());
}

bool MakeLogoPicture(TComponent* Owner, int Dpi, TPicture& Picture) {
  std::unique_ptr<TLOVardelLogo> logo(new TLOVardelLogo(nullptr));
  // Must come before LoadFrom, which takes the size of the box from the logo.
  SetNewLogoSize(logo.get());
  TfrmVardelLogoProperty dialog(Owner);
  dialog.LoadFrom(logo.get());
  // Picture is assigned only after OK, so a cancelled dialog leaves the caller's picture as it
  // was.
  if (dialog.ShowModal() != mrOk) return false;
  dialog.SaveTo(logo.get());
  TBitmap bitmap;
  RenderLogoBitmap(*logo, Dpi, bitmap);
  Picture.Assign(&bitmap);
  return true;
}

void InstallLogoPictureMaker() { SetLogoPictureMaker(MakeLogoPicture); }
