/*
 * Lets the user pick a picture from a file, a scanner, the clipboard or a logo maker, and shows it
 * in a panel that also holds the dialog's result. Each source loads into a picture of its own
 * first and replaces the shown one only on success, so a cancelled or failed attempt loses
 * nothing. The logo maker is a replaceable function, and its button stays hidden without one.
 * Other code opens the dialog through a hook that copies the result out after OK.
 */
#include "dialogs/pictures/select_face.h"

#include <algorithm>

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "base/controls/panels.h"
#include "base/controls/spin_edit.h"
#include "dialogs/content/logo_property.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/pictures/image_data_editor.h"
#include "dialogs/pictures/source_dialogs.h"
#include "editor/profile_form.h"
#include "graphics/picture_ex.h"
#include "graphics/picture_files.h"
#include "platform/vcl/clipboard.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/menus.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

// A local static is built at first use, so a maker can be set during start-up whatever the order
// of initialization. It is empty until then.
TLogoPictureMaker& LogoMaker() {
  static TLogoPictureMaker maker;
  return maker;
}

// The logo's resolution, remembered for the run. Bounded, since the picture
// grows with its square.
int gPicScale = 180;
// From 180 to 1200 dpi the pixel count grows about 44 times, which is why the upper end is held.
constexpr int kMinPicScale = 72, kMaxPicScale = 1200;

const AnsiString& PictureFilter() {
  // Pairs of description and pattern separated by bars, as the Windows file dialog expects; a
  // missing or extra bar would shift the pairs after it.
  static const AnsiString filter =
      "すべてのイメージファイル(*.jpeg;*.jpg;*.bmp;*.png;*.emf;*.wmf;*.ico;*.pcd)|"_sj +
      "*.jpeg;*.jpg;*.bmp;*.png;*.emf;*.wmf;*.ico;*.pcd|JPEG Image File (*.jpeg)|*.jpeg|JPEG Image File "
      "(*.jpg)|*.jpg|" +
      "ビットマップ(*.bmp)|*.bmp|エンハンスト メタファイル(*.emf)|*.emf|メタファイル(*.wmf)|*.wmf|"_sj +
      "Portable Network Graphics(*.png)|*.png|" + "アイコン (*.ico)|*.ico|PhotoCDファイル(*.pcd)|*.pcd|"_sj +
      "すべてのファイル(*.*)|*.*"_sj;
  return filter;
}

}  // namespace

void SetLogoPictureMaker(TLogoPictureMaker Maker) { LogoMaker() = std::move(Maker); }

VN_PUBLISHED(TfrmSelectFace) {}

TfrmSelectFace::TfrmSelectFace(TComponent* Owner) : TForm(Owner) {
  SetName("frmSelectFace");
  SetCaption("イメージの選択"_sj);
  SetBorderStyle(bsDialog);
  SetHelpContext(hcSelectMark);
  SetShowHint(true);
  SetColor(TColor(0xD0F5FC));
  SetClientSize(8 + 136 + 8 + 196 + 8 + 92 + 8, 8 + 236 + 8);

  gbSelect = Place<TGroupBox>(this, this, "gbSelect", 8, 8, 136, 160, "イメージ選択"_sj);
  btnFile = Place<TButton>(gbSelect, this, "btnFile", 12, 24, 112, 28, "ｲﾒｰｼﾞﾌｧｲﾙ"_sj);
  btnFile->SetHint("BMP形式などのイメージファイルを自由に選択できます"_sj);
  btnTwain = Place<TButton>(gbSelect, this, "btnTwain", 12, 57, 112, 28, "TWAIN");
  btnTwain->SetHint("デジカメなどのTWAIN機器からイメージを取込みます"_sj);
  btnFromClipboard = Place<TButton>(gbSelect, this, "btnFromClipboard", 12, 90, 112, 28, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ"_sj);
  btnFromClipboard->SetHint("クリップボードに格納されいるイメージを取込みます"_sj);
  btnLogo = Place<TButton>(gbSelect, this, "btnLogo", 12, 123, 112, 28, "ロゴ作成"_sj);
  btnLogo->SetHint("作成したロゴをイメージとして取込みます"_sj);
  pmLogo = new TPopupMenu(this);
  pmLogo->SetName("pmLogo");
  for (auto [caption, dpi] :
       {std::pair{"高解像度で作成(&H)..."_sj, 360}, std::pair{"標準の解像度で作成(&N)..."_sj, 180}}) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    item->SetTag(dpi);
    // The init capture makes a plain copy of dpi, since C++17 does not let a lambda capture a
    // structured binding directly.
    item->SetOnClick([this, dpi = dpi](TObject*) { MakeLogo(dpi); });
    pmLogo->Items()->Add(item);
  }

  pnlPicScale = Place<TPanel>(this, this, "pnlPicScale", 8, 176, 136, 68);
  pnlPicScale->SetBevelOuter(bvNone);
  pnlPicScale->SetCaption(AnsiString());
  pnlPicScale->SetColor(Color());
  PlaceLabel(pnlPicScale, "lblPicScale", 4, 6, "ロゴの解像度"_sj);
  esPicScale = Place<TExSpinEdit>(pnlPicScale, this, "esPicScale", 4, 28, 84, 24);
  esPicScale->SetMinValue(kMinPicScale);
  esPicScale->SetMaxValue(kMaxPicScale);
  esPicScale->SetIncrement(10);
  PlaceLabel(pnlPicScale, "lblPicScaleUnit", 94, 32, "dpi");

  gbImage = Place<TGroupBox>(this, this, "gbImage", 152, 8, 196, 236, "イメージ"_sj);
  imgPanel = Place<TImagePanel>(gbImage, this, "imgPanel", 10, 22, 176, 202);
  imgPanel->SetColor(TColor(0xE6E6E6));

  const vn::dialogs::TDialogButtons b = vn::dialogs::PlaceOkCancel(this, 152 + 196 + 8, 8);
  btnOK = b.Ok;
  btnCancel = b.Cancel;
  InitializeForm(this);

  // Visibility also works as a switch: MakeLogo and the destructor use the spin edit's value only
  // while this panel shows.
  pnlPicScale->SetVisible(ReadSettingBool("EnableSpecialMenu", false));
  esPicScale->SetValue(std::clamp(gPicScale, kMinPicScale, kMaxPicScale));
  btnLogo->SetVisible(bool(LogoMaker()));
  btnFile->SetOnClick([this](TObject*) { btnFileClick(); });
  btnTwain->SetOnClick([this](TObject*) { btnTwainClick(); });
  btnFromClipboard->SetOnClick([this](TObject*) { btnFromClipboardClick(); });
  btnLogo->SetOnClick([this](TObject*) {
    // The menu opens at the button's top right corner, in screen coordinates as Popup takes them.
    const TPoint p = btnLogo->ClientToScreen({btnLogo->Width(), 0});
    pmLogo->Popup(p.X, p.Y);
  });
  UpdateClipboardButton();
}

TfrmSelectFace::~TfrmSelectFace() {
  // Runs however the dialog was closed, so the resolution is remembered after Cancel too. An
  // invalid entry keeps the earlier value.
  if (pnlPicScale->Visible() && !IsSpinEditValueInvalid(esPicScale)) gPicScale = esPicScale->Value();
}

void TfrmSelectFace::SetFaceMode(bool IsFace) {
  // Tests the maker again, because leaving face mode must not bring back a button that has nothing
  // to call.
  btnLogo->SetVisible(!IsFace && bool(LogoMaker()));
  SetHelpContext(IsFace ? hcSelectFace : hcSelectMark);
}

void TfrmSelectFace::SetPicture(const TPicture* Picture) {
  // Null keeps the picture already shown.
  if (Picture) imgPanel->SetPicture(*Picture);
}

const TPicture& TfrmSelectFace::GetPicture() const { return imgPanel->Picture(); }

void TfrmSelectFace::UpdateClipboardButton() {
  // Either format is enough to enable the button; other clipboard content leaves it disabled.
  btnFromClipboard->SetEnabled(Clipboard()->HasFormat(CF_BITMAP) || Clipboard()->HasFormat(CF_DIB_FORMAT));
}

void TfrmSelectFace::Paint() {
  TForm::Paint();
  // Asked again at each paint, so a clipboard filled while the dialog is open is noticed when the
  // window is next redrawn.
  UpdateClipboardButton();
}

void TfrmSelectFace::DoShow() {
  TForm::DoShow();
  UpdateClipboardButton();
}

void TfrmSelectFace::btnFromClipboardClick() {
  TPictureEx pasted;
  pasted.Assign(Clipboard());
  // The clipboard may have changed since the button was enabled, so an empty paste is dropped
  // here.
  if (!pasted.Graphic() || pasted.Graphic()->Empty()) return;
  imgPanel->SetPicture(pasted);
}

void TfrmSelectFace::btnTwainClick() {
  // The picture chooser on its scanner page acquires at once without showing itself.
  std::unique_ptr<TfrmIllust2> scanner(new TfrmIllust2(this));
  // An empty picture to start from, so the result does not depend on the one shown here.
  TPictureEx none;
  scanner->SetSource(isTwain, &none);
  if (scanner->ShowModal() != mrOk) return;
  TPictureEx picture;
  scanner->GetResult(&picture);
  imgPanel->SetPicture(picture);
}

void TfrmSelectFace::btnFileClick() {
  TOpenDialog dialog(this);
  dialog.SetName("OpenPictureDialog1");
  dialog.SetFilter(PictureFilter());
  dialog.SetOptions({ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing});
  if (dialog.Execute()) LoadFile(dialog.FileName());
}

bool TfrmSelectFace::LoadFile(const AnsiString& FileName) {
  TPictureEx picture;
  // False means nothing was loaded and the panel is unchanged.
  if (!LoadPictureFile(this, &picture, FileName)) return false;
  imgPanel->SetPicture(picture);
  return true;
}

void TfrmSelectFace::MakeLogo(int Dpi) {
  if (!LogoMaker()) return;
  // The spin edit overrides the menu: with 200 entered, both the 360 and the 180 item make a logo
  // at 200 dpi. Without the panel, or with an invalid entry, the item's own value holds.
  if (pnlPicScale->Visible() && !IsSpinEditValueInvalid(esPicScale)) Dpi = esPicScale->Value();
  TPicture picture;
  // The maker reports success by its result; on false the local picture is thrown away.
  if (LogoMaker()(this, Dpi, picture)) imgPanel->SetPicture(picture);
}

void InstallPictureEditorHooks() {
  InstallFillPictureDialogs();
  SetLogoPictureMaker(MakeLogoPicture);
  SetFaceSelectionHook([](TComponent* Owner, const AnsiString& Caption, bool MarkMode, TPicture& Picture) {
    std::unique_ptr<TfrmSelectFace> dialog(new TfrmSelectFace(Owner));
    if (!Caption.empty()) dialog->SetCaption(Caption);
    // The hook speaks of marks and the dialog of faces, hence the negation: MarkMode true offers
    // the logo button, false hides it.
    dialog->SetFaceMode(!MarkMode);
    dialog->SetPicture(&Picture);
    if (dialog->ShowModal() != mrOk) return false;
    // Copied before the dialog is destroyed at the end of the hook, since GetPicture refers to the
    // panel's own picture.
    Picture.Assign(&dialog->GetPicture());
    return true;
  });
}
