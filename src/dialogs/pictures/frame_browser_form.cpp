/*
 * Lets the user pick a photo frame by genre from an installed gallery index, and wraps that
 * browser in a modal dialog. ShowGenre turns the current genre into thumbnail paths in entry
 * order, so a thumbnail's index is also the index of its gallery entry. GetFrameFileName goes back
 * from the selected index to the entry and then to the plain or blurred picture in the same
 * folder. The genre and the blur tick are file-level variables shared by all browsers of the run,
 * so a new form starts where the last one stopped. The dialog forwards to its inner browser,
 * except that a cleared choice overrides the selection.
 */
#include "dialogs/pictures/frame_browser_form.h"

#include "base/app_frame.h"
#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/content/shade.h"
#include "dialogs/pictures/frame_browser.h"
#include "dialogs/pictures/source_dialogs_controls.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "editor/data_module.h"
#include "graphics/image_packs.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

namespace {

using namespace vn::dialogs;

constexpr int kSelectFrameHelp = 5054;

// Kept for the run: the genre shown last and whether blurred edges were wanted.
int g_genre = 0;
bool g_blurred = false;

}  // namespace

VN_PUBLISHED(TfrmFrameBrowser) {}
VN_PUBLISHED(TfrmSelectFrame) {}

TfrmFrameBrowser::TfrmFrameBrowser(TComponent* Owner) : TForm(Owner) {
  SetName("frmFrameBrowser");
  SetBorderStyle(bsNone);
  SetClientSize(500, 360);
  auto* top = PutTopRow(this, this, "pnlTop");
  lblGenre = Place<TLabel>(top, this, "lblGenre", 8, 9, 36, 18, "種類"_sj);
  cmbGenre = Place<TComboBox>(top, this, "cmbGenre", 48, 5, 200, 24);
  cmbGenre->SetStyle(csDropDownList);
  cmbGenre->SetDropDownCount(20);
  cmbGenre->SetHint("フレームのジャンルを選んで下さい"_sj);
  cmbGenre->SetShowHint(true);
  cmbGenre->SetOnChange([this](TObject*) { cmbGenreChange(); });
  cbShade = Place<TCheckBox>(top, this, "cbShade", 264, 7, 140, 22, "フチをぼかす"_sj);
  // Stays disabled until ShowGenre or a click finds an entry with a blurred picture.
  cbShade->SetEnabled(false);
  cbShade->SetOnClick([this](TObject*) { cbShadeClick(); });

  rgSize = PutThumbnailSizeGroup(this, this);
  rgSize->SetOnClick([this](TObject*) { rgSizeClick(); });

  pnlWarning = PutWarningPanel(this, this, "フレームデータが見つかりません。"_sj);
  FormPanel1 = Place<TFormPanel>(this, this, "FormPanel1", 0, 34, 500, 274);
  FormPanel1->SetAlign(alClient);

  actClick = new TAction(this);
  actClick->SetName("actClick");
  actClick->SetOnExecute([this](TObject*) { actClickExecute(); });
  ImagePack = new TFileImagePack(this);
  ImagePack->SetName("ImagePack");
  if (dataMain)
    ImagePack->OnFileLoad = [](TObject* Sender, const AnsiString& FileName, TPicture* Picture) {
      dataMain->LoadFileThumbnail(Sender, FileName, Picture);
    };
  ImageBrowser = new TfrmImageBrowser(this);
  ImageBrowser->TransparentColor = FrameThumbnailTransparentColor;
  ImageBrowser->ClickAction = actClick;
  ImageBrowser->SetImagePack(ImagePack);
  FormPanel1->SetForm(ImageBrowser);

  // Without the index file FGallery stays null, and the methods that use it test for that first.
  const AnsiString index = LocateContent("Data\\Illust\\IlstFram.dat");
  if (!index.empty()) FGallery = std::make_unique<TShadeList>(index);
  if (FGallery) cmbGenre->Items()->Assign(FGallery->Sections());
  cmbGenre->SetVisible(FGallery && FGallery->Count() > 0);
  lblGenre->SetVisible(cmbGenre->Visible());
  // The remembered genre may come from an earlier form, so it is checked against this gallery:
  // genre 7 of a list of 5 falls back to 0.
  if (FGallery && g_genre >= FGallery->Count()) g_genre = 0;
  rgSizeClick();
  ShowGenre();
}

TfrmFrameBrowser::~TfrmFrameBrowser() {
  // The loader may be asking this form for a picture: it stops before the form's parts go.
  ImageBrowser->SetImagePack(nullptr);
}

// Refills the thumbnails from g_genre. The warning takes the place of the browser when there is no
// gallery or the genre's folder is not found.
void TfrmFrameBrowser::ShowGenre() {
  IPtr<IUnknown> hold = DisableBrowserThread(ImageBrowser);
  // Keeps the loader off the file list until the function returns.
  bool warning = true;
  ImagePack->FileList().Clear();
  if (FGallery && g_genre < FGallery->Count()) {
    const TShadeInfo& genre = FGallery->Items(g_genre);
    const AnsiString found = LocateContentFolderFile(genre.Folder());
    if (!found.empty()) {
      // LocateContentFolderFile gives a file, so its path part is the folder that the thumbnail
      // names are joined to.
      const AnsiString folder = ExtractFilePath(found);
      // Each entry is added, none skipped, because CurrentEntry and GetFrameFileName use the
      // thumbnail's index as the entry's index.
      for (int i = 0; i < genre.Count(); ++i) ImagePack->FileList().Add(folder + genre.Items(i).ThumbName);
      warning = false;
    }
    // Guards against cmbGenreChange calling ShowGenre again if setting the index raises a change.
    FShowing = true;
    cmbGenre->SetItemIndex(g_genre);
    FShowing = false;
    cbShade->SetEnabled(HasBlurredVariant());
  }
  ImagePack->Changed();
  ImageBrowser->UpdateItems();
  pnlWarning->SetVisible(warning);
  FormPanel1->SetVisible(!warning);
}

// With nothing selected, entry 0 stands in for the genre, so cbShade can already be enabled before
// the first click. A genre without entries gives -1.
int TfrmFrameBrowser::CurrentEntry() const {
  if (!FGallery || g_genre >= FGallery->Count()) return -1;
  const int count = FGallery->Items(g_genre).Count();
  const int selected = ImageBrowser->GetSelectedIndex();
  if (selected >= 0 && selected < count) return selected;
  return count > 0 ? 0 : -1;
}

bool TfrmFrameBrowser::HasBlurredVariant() const {
  const int entry = CurrentEntry();
  return entry >= 0 && !FGallery->Items(g_genre).Items(entry).BlurName.empty();
}

// HasSelection is tested too, because HasBlurredVariant alone can answer for entry 0 when nothing
// is selected.
bool TfrmFrameBrowser::BlurredChosen() const {
  return HasSelection() && cbShade->Checked() && HasBlurredVariant();
}

bool TfrmFrameBrowser::HasSelection() const {
  return ImageBrowser->GetSelectedIndex() >= 0 && ImageBrowser->GetSelectedIndex() < ImagePack->FileList().Count();
}

void TfrmFrameBrowser::GetFrameFileName(AnsiString& FileName) const {
  FileName.clear();
  if (!HasSelection() || !FGallery || g_genre >= FGallery->Count()) return;
  const int index = ImageBrowser->GetSelectedIndex();
  const TShadeInfo& genre = FGallery->Items(g_genre);
  if (index >= genre.Count()) return;
  // The tick is passed even if cbShade is disabled; FrameEntryFileName ignores it for an entry
  // without a blurred picture.
  const AnsiString name = FrameEntryFileName(genre.Items(index), cbShade->Checked());
  // The picture lies beside its thumbnail, so only the name is replaced: "D:\F\t1.png" and
  // "p1.png" give "D:\F\p1.png".
  if (!name.empty()) FileName = ExtractFilePath(ImagePack->FileList()[index]) + name;
}

// Goes from the file to its genre, then to its entry, then to the thumbnail. A file in no genre
// changes nothing; one whose entry is not found still leaves its genre shown.
void TfrmFrameBrowser::SelectFile(const AnsiString& FileName) {
  int genre = -1;
  if (!FGallery || !FGallery->FindGenre(FileName, genre)) return;
  g_genre = genre;
  // The tick follows the run's last choice, not the kind of picture FileName names.
  cbShade->SetChecked(g_blurred);
  ShowGenre();
  const int entry = FGallery->Items(genre).IndexOfFile(FileName);
  if (entry < 0) return;
  const AnsiString thumb = FGallery->Items(genre).Items(entry).ThumbName;
  for (int i = 0; i < ImagePack->FileList().Count(); ++i)
    if (AnsiSameText(ExtractFileName(ImagePack->FileList()[i]), thumb)) {
      ImageBrowser->SetSelectedIndex(i);
      break;
    }
  // ShowGenre set this before the thumbnail was selected, so it is worked out again for the entry
  // now current.
  cbShade->SetEnabled(HasBlurredVariant());
}

void TfrmFrameBrowser::SetDblClickAction(TBasicAction* Action) { ImageBrowser->DblClickAction = Action; }

void TfrmFrameBrowser::cmbGenreChange() {
  // Skips changes made by ShowGenre itself and an empty combo box, whose index is -1 and must not
  // reach g_genre.
  if (FShowing || cmbGenre->ItemIndex() < 0) return;
  g_genre = cmbGenre->ItemIndex();
  ShowGenre();
}

void TfrmFrameBrowser::cbShadeClick() { g_blurred = cbShade->Checked(); }

void TfrmFrameBrowser::rgSizeClick() { ImageBrowser->SetThumbnailSize(ThumbnailSizeOf(rgSize)); }

// Runs on a click on a thumbnail, as the entry now selected may differ from the last in having a
// blurred picture.
void TfrmFrameBrowser::actClickExecute() { cbShade->SetEnabled(HasBlurredVariant()); }

void TfrmFrameBrowser::DoShow() {
  TForm::DoShow();
  // The selection made before the form showed is scrolled into view now.
  const int selected = ImageBrowser->GetSelectedIndex();
  // Setting the same index again is enough to bring the thumbnail into view.
  if (selected >= 0) ImageBrowser->SetSelectedIndex(selected);
}

TfrmSelectFrame::TfrmSelectFrame(TComponent* Owner) : TForm(Owner) {
  SetName("frmSelectFrame");
  SetCaption("フレームの選択"_sj);
  SetHelpContext(kSelectFrameHelp);
  SetClientSize(526, 431);
  Constraints()->SetMinWidth(526);
  Constraints()->SetMinHeight(431);
  FormPanel1 = Place<TFormPanel>(this, this, "FormPanel1", 8, 8, 510, 375);
  FormPanel1->SetAnchors({akLeft, akTop, akRight, akBottom});
  actOK = new TAction(this);
  actOK->SetName("actOK");
  actOK->SetCaption("OK");
  // OK is available only with a thumbnail selected. Leaving without a frame goes through btnClear,
  // which needs no selection.
  actOK->SetOnUpdate([this](TObject*) { actOK->SetEnabled(FrameBrowser->HasSelection()); });
  actOK->SetOnExecute([this](TObject*) { SetModalResult(mrOk); });
  btnClear = Place<TButton>(this, this, "btnClear", 8, 395, 110, 28, "フレームなし"_sj);
  btnClear->SetAnchors({akLeft, akBottom});
  btnClear->SetOnClick([this](TObject*) { btnClearClick(); });
  btnOK = Place<TBitBtn>(this, this, "btnOK", 318, 395, 96, 28);
  btnOK->SetKind(bkOK);
  // bkOK gives the button a modal result of its own. It is taken away so that the dialog closes
  // through actOK alone, the action a double click also runs.
  btnOK->SetModalResult(mrNone);
  btnOK->SetAction(actOK);
  btnOK->SetAnchors({akRight, akBottom});
  btnCancel = Place<TButton>(this, this, "btnCancel", 422, 395, 96, 28, "キャンセル"_sj);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetAnchors({akRight, akBottom});
  FrameBrowser = new TfrmFrameBrowser(this);
  FrameBrowser->SetDblClickAction(actOK);
  FormPanel1->SetForm(FrameBrowser);
  InitializeForm(this);
}

TfrmSelectFrame::~TfrmSelectFrame() = default;

void TfrmSelectFrame::SelectFile(const AnsiString& FileName) { FrameBrowser->SelectFile(FileName); }

// Cleared wins over a thumbnail that is still selected, so after mrOk an empty name means no frame
// is wanted.
void TfrmSelectFrame::GetFrameFileName(AnsiString& FileName) const {
  if (Cleared) {
    FileName.clear();
    return;
  }
  FrameBrowser->GetFrameFileName(FileName);
}

bool TfrmSelectFrame::HasBlurredVariant() const { return FrameBrowser->HasBlurredVariant(); }

void TfrmSelectFrame::btnClearClick() {
  // Set before the dialog closes, since the caller reads the answer only afterwards.
  Cleared = true;
  SetModalResult(mrOk);
}
