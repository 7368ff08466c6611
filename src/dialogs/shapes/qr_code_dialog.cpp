/*
 * Edits a profile QR code through FCopy, a working copy that the preview shows. LoadFrom makes the
 * copy and fills the controls, the handlers write user input into it, and its OnModify calls
 * CopyChanged, which refreshes the preview and the state of the controls. SaveTo assigns the copy
 * back and then restores what the preview had altered. FUpdating is true while code sets controls,
 * so that their handlers do not take this for user input. Until LoadFrom has run, the handlers
 * find no copy and return.
 */
#include "dialogs/shapes/qr_code_dialog.h"

#include <climits>

#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/dialogs_init.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/frame/object_preview.h"
#include "dialogs/frame/position_panel.h"
#include "layout/insertion_creator.h"
#include "layout/site/undo.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/std_controls.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

constexpr int kQRHelp = 8023;
constexpr TColor kReadOnlyColor = TColor(0xE6E6E6);

// The field table of the menus: caption and profile field number.
struct TFieldLine {
  // A reference, so the string it is bound to must outlive the static table; a temporary would
  // leave it dangling.
  const AnsiString& Caption;
  int Field;
};
// The caption is the key that links a menu item to its field, so the texts in MenuItemsOf must
// match these exactly. "TEL-個人情報" gives 8, for example, and -1 marks a text typed by hand.
const std::vector<TFieldLine>& FieldTable() {
  static const std::vector<TFieldLine> table = {
      {"手入力"_sj, -1},
      {"氏名-基本情報"_sj, 1},
      {"ふりがな-基本情報"_sj, 2},
      {"TEL-個人情報"_sj, 8},
      {"FAX-個人情報"_sj, 9},
      {"携帯電話-個人情報"_sj, 10},
      {"E-Mail(パソコン)-個人情報"_sj, 12},
      {"URL(パソコン)-個人情報"_sj, 13},
      {"E-Mail(携帯)-個人情報"_sj, 21},
      {"URL(携帯)-個人情報"_sj, 22},
      {"TEL-個人英語情報"_sj, 17},
      {"FAX-個人英語情報"_sj, 18},
      {"MOBILE-個人英語情報"_sj, 19},
      {"TEL1-会社情報"_sj, 30},
      {"TEL2-会社情報"_sj, 31},
      {"FAX-会社情報"_sj, 32},
      {"携帯電話-会社情報"_sj, 33},
      {"TEL1-会社英語情報"_sj, 44},
      {"TEL2-会社英語情報"_sj, 45},
      {"FAX-会社英語情報"_sj, 46},
      {"MOBILE-会社英語情報"_sj, 47},
      {"ローマ字-基本情報"_sj, 3},
      {"会社名-会社情報"_sj, 23},
      {"COMPANY NAME-会社英語情報"_sj, 37},
      {"E-Mail(パソコン)-会社情報"_sj, 35},
      {"URL(パソコン)-会社情報"_sj, 36},
      {"E-Mail(携帯)-会社情報"_sj, 49},
      {"URL(携帯)-会社情報"_sj, 50},
  };
  return table;
}

int FieldOfCaption(const AnsiString& Caption) {
  for (const TFieldLine& l : FieldTable())
    if (l.Caption == Caption) return l.Field;
  // Returned for captions outside the table, such as the separator "-". It cannot be -1, which
  // already means typed by hand.
  return INT_MAX;
}

// The menu items after "手入力" and its separator; "-" separates.
std::vector<AnsiString> MenuItemsOf(int Index) {
  using F = TfrmQRCodeProperty;
  switch (Index) {
    case F::fName: return {"氏名-基本情報"_sj};
    case F::fKana: return {"ふりがな-基本情報"_sj};
    case F::fTel1:
    case F::fTel2:
      return {"TEL-個人情報"_sj,
              "FAX-個人情報"_sj,
              "携帯電話-個人情報"_sj,
              "-",
              "TEL-個人英語情報"_sj,
              "FAX-個人英語情報"_sj,
              "MOBILE-個人英語情報"_sj,
              "-",
              "TEL1-会社情報"_sj,
              "TEL2-会社情報"_sj,
              "FAX-会社情報"_sj,
              "携帯電話-会社情報"_sj,
              "-",
              "TEL1-会社英語情報"_sj,
              "TEL2-会社英語情報"_sj,
              "FAX-会社英語情報"_sj,
              "MOBILE-会社英語情報"_sj};
    case F::fMail1:
    case F::fMail2:
      return {"E-Mail(パソコン)-個人情報"_sj, "E-Mail(携帯)-個人情報"_sj, "E-Mail(パソコン)-会社情報"_sj,
              "E-Mail(携帯)-会社情報"_sj};
    // Serves fURL, the one index without a case of its own.
    default:
      return {"URL(パソコン)-個人情報"_sj, "URL(携帯)-個人情報"_sj, "URL(パソコン)-会社情報"_sj,
              "URL(携帯)-会社情報"_sj};
  }
}

void Lines(TStringList& Into, std::initializer_list<AnsiString> Items) {
  Into.Clear();
  for (const AnsiString& s : Items) Into.Add(s);
}

}  // namespace

VN_PUBLISHED(TfrmQRCodeProperty) {}

TfrmQRCodeProperty::TfrmQRCodeProperty(TComponent* Owner) : TForm(Owner) { Build(); }

TfrmQRCodeProperty::~TfrmQRCodeProperty() = default;

void TfrmQRCodeProperty::Build() {
  SetName("frmQRCodeProperty");
  SetCaption("QRコードの設定"_sj);
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poOwnerFormCenter);
  SetHelpContext(kQRHelp);
  SetKeyPreview(true);
  SetShowHint(true);
  constexpr int pageW = 448, pageH = 332, right = 8 + 240 + 8 + pageW + 12;
  SetClientSize(right + 92 + 8, 8 + 28 + pageH + 8);

  frameObjectPreview = new TframeObjectPreview(this);
  frameObjectPreview->SetParent(this);
  frameObjectPreview->SetBounds(8, 8, 240, 300);
  lblQRError = Place<TLabel>(this, this, "lblQRError", 8, 314, 240, 50);
  lblQRError->SetAutoSize(false);
  lblQRError->SetBounds(8, 314, 240, 50);
  lblQRError->SetWordWrap(true);
  lblQRError->SetTransparent(true);
  lblQRError->Font()->SetColor(TColor(0x0000C0));
  lblQRError->SetVisible(false);

  TabbedPanel1 = Place<TTabbedPanel>(this, this, "TabbedPanel1", 256, 8, pageW, 28);
  TStringList tabs;
  Lines(tabs, {"QRコード"_sj, "位置"_sj});
  TabbedPanel1->SetTabs(tabs);
  TabbedPanel1->SetUnSelectedColor(TColor(0xE6E6E6));
  TabbedPanel1->OnChange = [this](TObject*) { Notebook1->SetPageIndex(TabbedPanel1->TabIndex()); };
  Notebook1 = Place<TNotebook>(this, this, "Notebook1", 256, 36, pageW, pageH);
  TStringList pages;
  Lines(pages, {"QRCode", "Position"});
  Notebook1->SetPages(&pages);
  Notebook1->SetColor(clWindow);
  BuildQRPage(Notebook1->Page(0));

  fpnlPosition = Place<TFormPanel>(Notebook1->Page(1), this, "fpnlPosition", 12, 12, 292, 132);
  frmPosition = new TfrmPosition(this);
  fpnlPosition->SetForm(frmPosition);
  frmPosition->OnChange = [this](TObject*) { PositionChange(); };

  auto buttons = vn::dialogs::PlaceOkCancel(this, right, 36);
  btnOK = buttons.Ok;
  auto* help = Place<TSpeedButton>(this, this, "btnHelp", right, 36 + 68, 92, 28, "ヘルプ"_sj);
  help->SetHint("この項目のヘルプを呼び出します"_sj);
  InitializeForm(this);
  Notebook1->SetPageIndex(0);
  TabbedPanel1->SetTabIndex(0);
}

void TfrmQRCodeProperty::BuildQRPage(TWinControl* Page) {
  gbItem = Place<TGroupBox>(Page, this, "gbItem", 8, 8, 140, 72, "項目"_sj);
  rbFieldTel = Place<TRadioButton>(gbItem, this, "rbFieldTel", 12, 22, 120, 20, "電話帳"_sj);
  rbFieldUrl = Place<TRadioButton>(gbItem, this, "rbFieldUrl", 12, 46, 120, 20, "URL");
  gbType = Place<TGroupBox>(Page, this, "gbType", 156, 8, 284, 72, "機種"_sj);
  rbTypeDocomo = Place<TRadioButton>(gbType, this, "rbTypeDocomo", 12, 22, 260, 20, "ドコモ(au)"_sj);
  rbTypeVodafone = Place<TRadioButton>(gbType, this, "rbTypeVodafone", 12, 46, 260, 20, "SoftBank(au)");
  for (TRadioButton* rb : {rbFieldTel, rbFieldUrl}) {
    rb->SetHint("QRコードにする項目を選択します"_sj);
    rb->SetOnClick([this](TObject*) {
      if (!FUpdating) ItemClick();
    });
  }
  for (TRadioButton* rb : {rbTypeDocomo, rbTypeVodafone}) {
    rb->SetHint("QRコードの対象キャリアを選択します"_sj);
    rb->SetOnClick([this](TObject*) {
      if (!FUpdating) TypeClick();
    });
  }

  nbField = Place<TNotebook>(Page, this, "nbField", 8, 86, 432, 112);
  TStringList fieldPages;
  Lines(fieldPages, {"pgTel", "pgURL"});
  nbField->SetPages(&fieldPages);
  auto* gbTel = Place<TGroupBox>(nbField->Page(0), this, "gbTel", 0, 0, 432, 110, "電話帳項目"_sj);
  auto* gbURL = Place<TGroupBox>(nbField->Page(1), this, "gbURL", 0, 0, 432, 110, "URL項目"_sj);
  // The names and texts of one field row; the strings are held by pointer or reference, not
  // copied.
  struct TEditText {
    const char* Edit;
    const char* Button;
    const AnsiString& Label;
    const AnsiString& Hint;
  };
  // The rows must follow the field index, because i picks the row here and is also what the
  // handlers pass to FieldID and FieldText.
  const TEditText texts[FieldCount] = {
      {"edName", "btnFieldName", "名前："_sj, "電話帳の名前項目を指定します"_sj},
      {"edKana", "btnFieldKana", "フリガナ："_sj, "電話帳のフリガナ項目を指定します"_sj},
      {"edTel1", "btnFieldTel1", "電話1："_sj, "電話帳の電話番号項目を指定します"_sj},
      {"edTel2", "btnFieldTel2", "電話2："_sj, "電話帳の電話番号項目を指定します"_sj},
      {"edMail1", "btnFieldMail1", "E-Mail1："_sj, "電話帳のメールアドレス項目を指定します"_sj},
      {"edMail2", "btnFieldMail2", "E-Mail2："_sj, "電話帳のメールアドレス項目を指定します"_sj},
      {"edURL", "btnFieldURL", "URL："_sj, "WEBページのアドレスを指定します"_sj},
  };
  for (int i = 0; i < FieldCount; ++i) {
    TGroupBox* box = i == fURL ? gbURL : gbTel;
    // The phone book fields fill two columns row by row, and the URL stands alone on its page. For
    // i = 3 the column and row are both 1, which puts the label at x = 222 and its row at y = 50.
    const int col = i == fURL ? 0 : i % 2, row = i == fURL ? 0 : i / 2;
    const int x = 10 + col * 212, y = 22 + row * 28, editW = i == fURL ? 316 : 112;
    // Skipping two characters drops the "ed" of the edit's name: "edTel1" gives "lblTel1" here and
    // "pmTel1" for the menu.
    PlaceLabel(box, AnsiString("lbl") + (texts[i].Edit + 2), x, y + 4, texts[i].Label);
    TEdit* e = Place<TEdit>(box, this, texts[i].Edit, x + 64, y, editW, 22);
    e->SetHint(texts[i].Hint);
    e->SetOnChange([this, i](TObject*) { EditChange(i); });
    Edits[i] = e;
    TSpeedButton* b = Place<TSpeedButton>(box, this, texts[i].Button, x + 64 + editW + 2, y, 20, 22, "▼"_sj);
    b->SetHint("手入力またはプロフィール情報の項目を指定します"_sj);
    FieldButtons[i] = b;
    auto* menu = new TPopupMenu(this);
    menu->SetName(AnsiString("pm") + (texts[i].Edit + 2));
    auto add = [&](const AnsiString& caption) {
      auto* item = new TMenuItem(this);
      item->SetCaption(caption);
      // The Tag carries the profile field number that FieldMenuPopup compares and FieldMenuClick
      // stores.
      item->SetTag(FieldOfCaption(caption));
      if (caption != "-") {
        // Radio items of one group exclude each other: checking one unchecks the rest.
        // FieldMenuClick relies on this to find the new choice.
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        item->SetOnClick([this, i, item](TObject*) { FieldMenuClick(i, item); });
      }
      menu->Items()->Add(item);
    };
    add("手入力"_sj);
    add("-");
    for (const AnsiString& c : MenuItemsOf(i)) add(c);
    menu->SetOnPopup([this, i](TObject*) { FieldMenuPopup(i); });
    FMenus[i] = menu;
    b->SetOnClick([this, b, menu](TObject*) {
      // The menu opens at the button's upper right corner; Popup expects screen coordinates.
      const TPoint p = b->ClientToScreen(Point(b->Width(), 0));
      menu->Popup(p.X, p.Y);
    });
  }

  gbSettings = Place<TGroupBox>(Page, this, "gbSettings", 8, 204, 432, 122, "設定"_sj);
  PlaceLabel(gbSettings, "lblLevel", 12, 24, "誤り訂正レベル"_sj);
  cbLevelDocomo = Place<TComboBox>(gbSettings, this, "cbLevelDocomo", 140, 20, 110, 22);
  // Lies exactly over cbLevelDocomo, and CopyChanged shows one of the two. This list has no L, so
  // the same index means another level in each box.
  cbLevelVodafone = Place<TComboBox>(gbSettings, this, "cbLevelVodafone", 140, 20, 110, 22);
  TStringList docomo, vodafone;
  Lines(docomo, {"L(7%)", "M(15%)", "Q(25%)", "H(30%)"});
  Lines(vodafone, {"M(15%)", "Q(25%)", "H(30%)"});
  cbLevelDocomo->SetStyle(csDropDownList);
  cbLevelDocomo->SetItems(&docomo);
  cbLevelVodafone->SetStyle(csDropDownList);
  cbLevelVodafone->SetItems(&vodafone);
  for (TComboBox* c : {cbLevelDocomo, cbLevelVodafone}) {
    c->SetHint("通常はM(15%)を選択します"_sj);
    c->SetOnChange([this, c](TObject*) {
      if (!FUpdating) LevelChange(c);
    });
  }
  PlaceLabel(gbSettings, "lblMask", 12, 50, "マスキングパターン"_sj);
  cbAutoMask = Place<TCheckBox>(gbSettings, this, "cbAutoMask", 140, 48, 100, 20, "自動選択"_sj);
  cbMasking = Place<TComboBox>(gbSettings, this, "cbMasking", 248, 46, 56, 22);
  TStringList masks;
  Lines(masks, {"0", "1", "2", "3", "4", "5", "6", "7"});
  cbMasking->SetStyle(csDropDownList);
  cbMasking->SetItems(&masks);
  cbMasking->SetItemIndex(0);
  for (TControl* c : {static_cast<TControl*>(cbAutoMask), static_cast<TControl*>(cbMasking)})
    c->SetHint("通常は自動選択を推奨します"_sj);
  cbAutoMask->SetOnClick([this](TObject*) {
    if (FUpdating || !FCopy) return;
    // A mask can be picked by hand only while automatic selection is off.
    cbMasking->SetEnabled(!cbAutoMask->Checked());
    FCopy->SetAutoMask(cbAutoMask->Checked());
  });
  cbMasking->SetOnChange([this](TObject*) {
    // In automatic mode the box merely displays the copy's mask, so its index must not be written
    // back.
    if (FUpdating || !FCopy || FCopy->AutoMask()) return;
    FCopy->SetMaskNo(cbMasking->ItemIndex());
  });
  lblAutoDivide = PlaceLabel(gbSettings, "lblAutoDivide", 12, 74, "名前欄とフリガナ欄"_sj);
  cbAutoDivide = Place<TCheckBox>(gbSettings, this, "cbAutoDivide", 140, 72, 240, 20, "空白で自動分割"_sj);
  cbAutoDivide->SetHint("対象機種では姓・名を別々に読み取ることができます"_sj);
  cbAutoDivide->SetOnClick([this](TObject*) {
    if (!FUpdating && FCopy) FCopy->SetQRNameCommaDevide(cbAutoDivide->Checked());
  });
  lblFurikana = PlaceLabel(gbSettings, "lblFurikana", 12, 98, "フリガナ欄"_sj);
  cbFurikana = Place<TCheckBox>(gbSettings, this, "cbFurikana", 140, 96, 240, 20, "半角カタカナに変換"_sj);
  cbFurikana->SetHint("フリガナを半角カタカナに統一します"_sj);
  cbFurikana->SetOnClick([this](TObject*) {
    if (!FUpdating && FCopy) FCopy->SetQRFuriganaHankaku(cbFurikana->Checked());
  });
}

// --- loading and saving -------------------------------------------------------------

void TfrmQRCodeProperty::LoadFrom(TDrawObject* Obj) {
  auto* qr = dynamic_cast<TLOProfileQR*>(Obj);
  if (!qr) return;
  // Held by a smart pointer until it is complete, so a failing Assign does not leak the copy.
  auto copy = std::make_unique<TLOProfileQR>();
  copy->Assign(qr);
  // A new code takes its texts from the profile at once.
  if (!qr->Parent()) copy->SetDefaultFieldIDs();
  const TProfileQRKind kind = copy->QRKind();
  // A URL code is handled as qrptVodafone throughout the dialog; ItemClick makes the same change
  // when the user selects URL.
  if (copy->QRType() == prqtDoCoMo && kind == prqkURL) copy->SetQRType(qrptVodafone);
  FCopy = copy.release();
  // The carrier that ItemClick returns to when the phone book item is selected.
  FRememberedType = FCopy->QRType();
  // Taken from the original object, because the copy is made opaque further down.
  FStoredBlend = qr->BlendRatio();

  // Setting the buttons and boxes would otherwise run their handlers while the others still show
  // old values.
  FUpdating = true;
  rbTypeDocomo->SetChecked(FCopy->QRType() == prqtDoCoMo && kind == prqkTel);
  rbTypeVodafone->SetChecked(!rbTypeDocomo->Checked());
  cbMasking->SetItemIndex(FCopy->MaskNo());
  cbAutoMask->SetChecked(FCopy->AutoMask());
  cbMasking->SetEnabled(!FCopy->AutoMask());
  cbAutoDivide->SetChecked(FCopy->QRNameCommaDevide());
  cbFurikana->SetChecked(FCopy->QRFuriganaHankaku());
  // A free-text code keeps its kind (and carrier) until the user picks an item.
  rbFieldTel->SetChecked(kind == prqkTel);
  rbFieldUrl->SetChecked(kind == prqkURL);
  FUpdating = false;
  if (kind != prqkTEXT) {
    // As the buttons' own handlers would have: the carrier first, then the item.
    TypeClick();
    ItemClick();
  } else {
    // Free text belongs to neither the phone book page nor the URL page, so both stay hidden and
    // the error correction level is still shown.
    nbField->SetVisible(false);
    ShowLevel();
  }
  UpdateFields();

  // The position is read before the copy is turned upright. Done later, the panel would receive
  // angle 0 and SaveTo would write that into the object.
  TPositionData d;
  ReadObjectPosition(FCopy, d);
  frmPosition->SetData(d);
  frameObjectPreview->SetObject(FCopy);
  // Upright and opaque in the preview; the object gets the panel's values.
  FCopy->SetAngle(0);
  FCopy->SetBlendRatio(100);
  // Attached after the setup, so that the setters above do not each refresh the preview; the call
  // below does it once.
  FCopy->SetOnModify([this](TObject*) { CopyChanged(); });
  CopyChanged();
}

void TfrmQRCodeProperty::SaveTo(TDrawObject* Obj) {
  auto* qr = dynamic_cast<TLOProfileQR*>(Obj);
  if (!qr || !FCopy) return;
  // Assign also brings over the preview's angle and blend, so the blend and the panel's position
  // have to be written after it.
  qr->Assign(FCopy);
  // The preview's opaque copy must not take the blend along (the code
  // offers no blend to the position panel).
  qr->SetBlendRatio(FStoredBlend);
  TPositionData d;
  frmPosition->GetData(d);
  WriteObjectPosition(qr, d);
}

void TfrmQRCodeProperty::DoShow() {
  TForm::DoShow();
  // The first showing repeats the refresh, since LoadFrom may have run before the form was
  // visible. Later showings leave the preview as it is.
  if (FShownOnce) return;
  FShownOnce = true;
  if (FCopy) CopyChanged();
}

// --- the cascade of the radio buttons -----------------------------------------------

void TfrmQRCodeProperty::SetTypeRadios() {
  FUpdating = true;
  rbTypeDocomo->SetChecked(FCopy->QRType() == prqtDoCoMo);
  rbTypeVodafone->SetChecked(FCopy->QRType() != prqtDoCoMo);
  FUpdating = false;
}

void TfrmQRCodeProperty::TypeClick() {
  if (!FCopy) return;
  // Only the copy's type changes here. FRememberedType follows when the user moves on to URL.
  FCopy->SetQRType(rbTypeDocomo->Checked() ? prqtDoCoMo : qrptVodafone);
  ShowLevel();
  CopyChanged();
}

void TfrmQRCodeProperty::ItemClick() {
  if (!FCopy) return;
  const bool tel = rbFieldTel->Checked();
  // With neither item selected, as for a free-text code, the kind stays as it is.
  if (!tel && !rbFieldUrl->Checked()) return;
  nbField->SetVisible(true);
  nbField->SetPageIndex(tel ? 0 : 1);
  FCopy->SetQRKind(tel ? prqkTel : prqkURL);
  if (tel) {
    FCopy->SetQRType(FRememberedType);
  } else {
    // Saved before the type is overwritten. A phone book code for prqtDoCoMo thus becomes
    // qrptVodafone on URL and prqtDoCoMo again when the user returns to the phone book.
    FRememberedType = FCopy->QRType();
    FCopy->SetQRType(qrptVodafone);
  }
  SetTypeRadios();
  // The type may have changed, and with it the box and the index that stand for the level.
  ShowLevel();
  CopyChanged();
}

void TfrmQRCodeProperty::ShowLevel() {
  if (!FCopy) return;
  const char level = FCopy->ErrorCorrectLevel();
  FUpdating = true;
  if (FCopy->QRType() == prqtDoCoMo) {
    // Follows the order L, M, Q, H of the list, with M for an unknown letter. Level 'H' is index 3
    // here but 2 in the other box, which starts at M.
    const int i = level == 'L' ? 0 : level == 'Q' ? 2 : level == 'H' ? 3 : 1;
    cbLevelDocomo->SetItemIndex(i);
  } else {
    cbLevelVodafone->SetItemIndex(level == 'H' ? 2 : level == 'Q' ? 1 : 0);
  }
  FUpdating = false;
}

// The reverse of ShowLevel, so both must change along with the lists. Index 1 means M for
// prqtDoCoMo and Q otherwise; no selection gives M.
void TfrmQRCodeProperty::LevelChange(TComboBox* Box) {
  if (!FCopy) return;
  const int i = Box->ItemIndex();
  char level = 'M';
  if (FCopy->QRType() == prqtDoCoMo)
    level = i == 0 ? 'L' : i == 2 ? 'Q' : i == 3 ? 'H' : 'M';
  else
    level = i == 1 ? 'Q' : i == 2 ? 'H' : 'M';
  FCopy->SetErrorCorrectLevel(level);
}

// --- fields ------------------------------------------------------------------------------

int32_t TfrmQRCodeProperty::FieldID(int Index) const {
  switch (Index) {
    case fName: return FCopy->QRNameID();
    case fKana: return FCopy->QRFuriganaID();
    case fTel1: return FCopy->QRTel1ID();
    case fTel2: return FCopy->QRTel2ID();
    case fMail1: return FCopy->QREmail1ID();
    case fMail2: return FCopy->QREmail2ID();
    default: return FCopy->QRUrlID();
  }
}

void TfrmQRCodeProperty::SetFieldID(int Index, int32_t Value) {
  switch (Index) {
    case fName: FCopy->SetQRNameID(Value); break;
    case fKana: FCopy->SetQRFuriganaID(Value); break;
    case fTel1: FCopy->SetQRTel1ID(Value); break;
    case fTel2: FCopy->SetQRTel2ID(Value); break;
    case fMail1: FCopy->SetQREmail1ID(Value); break;
    case fMail2: FCopy->SetQREmail2ID(Value); break;
    default: FCopy->SetQRUrlID(Value); break;
  }
}

const AnsiString& TfrmQRCodeProperty::FieldText(int Index) const {
  switch (Index) {
    case fName: return FCopy->QRName();
    case fKana: return FCopy->QRFurigana();
    case fTel1: return FCopy->QRTel1();
    case fTel2: return FCopy->QRTel2();
    case fMail1: return FCopy->QREmail1();
    case fMail2: return FCopy->QREmail2();
    default: return FCopy->QRUrl();
  }
}

void TfrmQRCodeProperty::SetFieldText(int Index, const AnsiString& Value) {
  switch (Index) {
    case fName: FCopy->SetQRName(Value); break;
    case fKana: FCopy->SetQRFurigana(Value); break;
    case fTel1: FCopy->SetQRTel1(Value); break;
    case fTel2: FCopy->SetQRTel2(Value); break;
    case fMail1: FCopy->SetQREmail1(Value); break;
    case fMail2: FCopy->SetQREmail2(Value); break;
    default: FCopy->SetQRUrl(Value); break;
  }
}

void TfrmQRCodeProperty::UpdateFields() {
  if (!FCopy) return;
  // Both run before the edits are set, so that the edits show the texts the copy holds afterwards.
  TLOInsertionCreator::FillQRUrl(FCopy);
  TLOInsertionCreator::FillQRContact(FCopy);
  // The earlier value is restored at the end, so a caller that has already muted the handlers
  // keeps them muted.
  const bool was = FUpdating;
  FUpdating = true;
  for (int i = 0; i < FieldCount; ++i) {
    Edits[i]->SetText(FieldText(i));
    // Text typed by hand can be edited; text tied to a profile field is read-only and grey.
    const bool typed = FieldID(i) == -1;
    Edits[i]->SetReadOnly(!typed);
    Edits[i]->SetColor(typed ? clWindow : kReadOnlyColor);
  }
  FUpdating = was;
}

void TfrmQRCodeProperty::EditChange(int Index) {
  // Stops the SetText calls in UpdateFields from coming back here.
  if (FUpdating || !FCopy) return;
  const AnsiString text = Edits[Index]->Text();
  // An unchanged text is not written, which spares the copy a needless change.
  if (text == FieldText(Index)) return;
  SetFieldText(Index, text);
  // Reloads the edits from the copy, so they show what it actually stored.
  UpdateFields();
}

void TfrmQRCodeProperty::FieldMenuPopup(int Index) {
  if (!FCopy) return;
  TMenuItem* root = FMenus[Index]->Items();
  // Marks the current field each time the menu opens, because the field may have changed since.
  // Separators carry INT_MAX as Tag and are skipped.
  for (int i = 0; i < root->Count(); ++i)
    if (!root->Items(i)->IsLine()) root->Items(i)->SetChecked(root->Items(i)->Tag() == FieldID(Index));
}

void TfrmQRCodeProperty::FieldMenuClick(int Index, TMenuItem* Item) {
  if (!FCopy) return;
  // Checks the clicked item and thereby unchecks its group, so the search below finds this item.
  // INT_MAX is merely the starting value.
  Item->SetChecked(true);
  TMenuItem* root = FMenus[Index]->Items();
  int32_t field = INT_MAX;
  for (int i = 0; i < root->Count(); ++i)
    if (root->Items(i)->Checked()) {
      field = root->Items(i)->Tag();
      break;
    }
  // Picking the current field again changes nothing.
  if (field == FieldID(Index)) return;
  SetFieldID(Index, field);
  // Refills the texts and switches the edit between writable and read-only to suit the new field.
  UpdateFields();
}

// --- the copy and the position panel ------------------------------------------------------

void TfrmQRCodeProperty::CopyChanged() {
  // Fitting the preview moves the copy, which tells of a change again.
  if (!FCopy || FInCopyChanged) return;
  FInCopyChanged = true;
  // Clears the flag on every way out, also when an exception leaves the method; otherwise later
  // changes would be ignored.
  struct Done {
    bool& Flag;
    ~Done() { Flag = false; }
  } done{FInCopyChanged};
  frameObjectPreview->UpdatePreview();
  frameObjectPreview->InvalidatePreview();
  if (FCopy->AutoMask()) {
    FUpdating = true;
    // Shows which mask the copy holds in automatic mode, with the handler muted.
    cbMasking->SetItemIndex(FCopy->MaskNo());
    FUpdating = false;
  }
  const bool tel = rbFieldTel->Checked();
  // Splitting names applies to a prqtDoCoMo phone book code alone, while the kana conversion below
  // needs just the phone book.
  const bool divide = rbTypeDocomo->Checked() && tel;
  cbAutoDivide->SetEnabled(divide);
  lblAutoDivide->SetEnabled(divide);
  cbFurikana->SetEnabled(tel);
  lblFurikana->SetEnabled(tel);
  // The carrier can be chosen for a phone book code only, since selecting URL fixes the type.
  gbType->SetVisible(tel);
  cbLevelDocomo->SetVisible(FCopy->QRType() == prqtDoCoMo);
  cbLevelVodafone->SetVisible(FCopy->QRType() != prqtDoCoMo);
  // A text no version holds: said here, and OK waits for a shorter one.
  const bool fits = FCopy->DataFits();
  lblQRError->SetCaption(fits ? AnsiString()
                              : "QRコードに入りきりません。文字を減らすか、誤り訂正レベルを下げてください。"_sj);
  lblQRError->SetVisible(!fits);
  btnOK->SetEnabled(fits);
}

void TfrmQRCodeProperty::PositionChange() {
  if (!FCopy) return;
  TPositionData d;
  frmPosition->GetData(d);
  // A size of zero or less, as can occur while a number is being typed, is not applied.
  if (d.Width <= 0 || d.Height <= 0) return;
  // The copy takes just the left and top; the panel's other values reach the real object in
  // SaveTo.
  FCopy->SetLeft(d.Left);
  FCopy->SetTop(d.Top);
  frameObjectPreview->UpdatePreview();
}

void RegisterQRCodeEditor() { RegisterPropertyEditor<TDOQRCodeEditor>(); }
