/*
 * Shows figures by genre as thumbnails and, in the dialog, loads the chosen one into a picture.
 * SetLogoMode selects one of two index files and one of two remembered states; LoadGallery then
 * reads the index and ShowGenre fills the pack with the genre's thumbnail files. Pack rows and
 * genre entries share one index, which is how a selected thumbnail leads to its plain or blurred
 * file. An ID search or a preselected picture goes the other way, from file name to genre to row.
 */
#include "dialogs/content/shade_window.h"

#include "base/app_frame.h"
#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/content/shade.h"
#include "dialogs/pictures/source_dialogs_controls.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "editor/data_module.h"
#include "graphics/image_packs.h"
#include "graphics/picture_ex.h"
#include "graphics/picture_files.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mbcs.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

namespace {

using namespace vn::dialogs;

constexpr int kShadeSelecterHelp = 5056;

// Kept for the run, apart for the logo and the shade figures.
struct TGalleryMemory {
  int Genre = 0;
  bool Blurred = false;
};
// Two states, because a genre index from one gallery means nothing in the other.
TGalleryMemory g_shade, g_logo;

// Lower-cases ASCII only: a Shift-JIS trail byte may lie in 'A'..'Z'.
AnsiString LowerName(const AnsiString& Name) {
  AnsiString out = Name;
  for (std::size_t i = 0; i < out.size(); i += vn::SjisCharLen(out, i))
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = char(out[i] - 'A' + 'a');
  return out;
}

}  // namespace

VN_PUBLISHED(TfrmShadeGalleryBrowser) {}
VN_PUBLISHED(TfrmShadeSelecter) {}

TfrmShadeGalleryBrowser::TfrmShadeGalleryBrowser(TComponent* Owner) : TForm(Owner) {
  SetName("frmShadeGalleryBrowser");
  SetBorderStyle(bsNone);
  SetClientSize(560, 380);
  auto* top = PutTopRow(this, this, "pnlTop");
  lblGenre = Place<TLabel>(top, this, "lblGenre", 8, 9, 36, 18, "種類"_sj);
  cmbGenre = Place<TComboBox>(top, this, "cmbGenre", 48, 5, 180, 24);
  cmbGenre->SetStyle(csDropDownList);
  cmbGenre->SetDropDownCount(20);
  cmbGenre->SetHint("シェード図形のジャンルを選んで下さい"_sj);
  cmbGenre->SetShowHint(true);
  cmbGenre->SetOnChange([this](TObject*) { cmbGenreChange(); });
  cbShade = Place<TCheckBox>(top, this, "cbShade", 240, 7, 120, 22, "フチをぼかす"_sj);
  cbShade->SetOnClick([this](TObject*) { cbShadeClick(); });
  pnlID = Place<TPanel>(top, this, "pnlID", 370, 0, 190, 34);
  pnlID->SetAlign(alRight);
  pnlID->SetBevelOuter(bvNone);
  pnlID->SetCaption(AnsiString());
  auto* idLabel = Place<TLabel>(pnlID, this, "lblID", 4, 9, 20, 18, "ID");
  edtID = Place<TEdit>(pnlID, this, "edtID", 26, 5, 80, 24);
  edtID->SetImeMode(imDisable);
  edtID->SetOnChange([this](TObject*) { edtIDChange(); });
  idLabel->SetFocusControl(edtID);
  btnSearch = Place<TButton>(pnlID, this, "btnSearch", 112, 4, 72, 26, "検索"_sj);
  btnSearch->SetEnabled(false);
  btnSearch->SetOnClick([this](TObject*) { btnSearchClick(); });

  rgSize = PutThumbnailSizeGroup(this, this);
  rgSize->SetOnClick([this](TObject*) { rgSizeClick(); });
  pnlWarning = PutWarningPanel(this, this, "シェード図形が見つかりません。"_sj);
  FormPanel1 = Place<TFormPanel>(this, this, "FormPanel1", 0, 34, 560, 294);
  FormPanel1->SetAlign(alClient);

  // Run by a click on a thumbnail, so that the blur box follows the selection.
  actClick = new TAction(this);
  actClick->SetName("actClick");
  actClick->SetOnExecute([this](TObject*) { actClickExecute(); });
  ImagePack = new TFileImagePack(this);
  ImagePack->SetName("ImagePack");
  // The data module is looked for once, here; if it does not exist yet, the pack goes without this
  // handler.
  if (dataMain)
    ImagePack->OnFileLoad = [](TObject* Sender, const AnsiString& FileName, TPicture* Picture) {
      dataMain->LoadFileThumbnail(Sender, FileName, Picture);
    };
  ImageBrowser = new TfrmImageBrowser(this);
  ImageBrowser->ClickAction = actClick;
  ImageBrowser->SetImagePack(ImagePack);
  FormPanel1->SetForm(ImageBrowser);
}

TfrmShadeGalleryBrowser::~TfrmShadeGalleryBrowser() {
  // The loader may be asking this form for a picture: it stops before the form's parts go.
  ImageBrowser->SetImagePack(nullptr);
}

// The reference leads into the state kept for the run, so assigning through it is what remembers
// the genre. Galleries open in the same mode share it.
int& TfrmShadeGalleryBrowser::Genre() const { return (FLogo ? g_logo : g_shade).Genre; }
bool& TfrmShadeGalleryBrowser::Blurred() const { return (FLogo ? g_logo : g_shade).Blurred; }

void TfrmShadeGalleryBrowser::SetLogoMode(bool IsLogo) {
  // Must be set first: Blurred, Genre and LoadGallery all choose by it.
  FLogo = IsLogo;
  cbShade->SetChecked(Blurred());
  LoadGallery();
}

void TfrmShadeGalleryBrowser::LoadGallery() {
  FGallery.reset();
  FIDs.reset();
  const AnsiString index = LocateContent(FLogo ? "Data\\Logo\\LogoPic.dat" : "Data\\Shade\\Shade.dat");
  // Without an index FGallery stays null, and the methods that use it test for that.
  if (!index.empty()) FGallery = std::make_unique<TShadeList>(index);
  cmbGenre->Items()->Clear();
  if (FGallery) cmbGenre->Items()->Assign(FGallery->Sections());
  cmbGenre->SetVisible(FGallery && FGallery->Count() > 0);
  lblGenre->SetVisible(cmbGenre->Visible());
  // The remembered genre may lie past the end of this index. With no genres at all even 0 is out
  // of range, so later code still compares it with Count.
  if (FGallery && Genre() >= FGallery->Count()) Genre() = 0;
  if (FGallery) {
    const AnsiString ids = LocateContent(FLogo ? "Data\\Logo\\LogoPic.ids" : "Data\\Shade\\Shade.ids");
    if (!ids.empty()) FIDs = std::make_unique<TImageIDList>(ids);
  }
  rgSizeClick();
  ShowGenre();
}

void TfrmShadeGalleryBrowser::ShowGenre() {
  // Keeps the browser's thread off the file list until the new rows, names and box states are all
  // in place.
  IPtr<IUnknown> hold = DisableBrowserThread(ImageBrowser);
  // Stays true unless the genre's folder is located; then the warning takes the place of the
  // browser.
  bool warning = true;
  ImagePack->FileList().Clear();
  if (FGallery && Genre() < FGallery->Count()) {
    const TShadeInfo& genre = FGallery->Items(Genre());
    const AnsiString found = LocateContentFolderFile(genre.Folder());
    if (!found.empty()) {
      // Only the directory of the file found is used; the thumbnail names are put after it.
      const AnsiString folder = ExtractFilePath(found);
      // Every entry gets a row, whatever its name, because CurrentEntry and GetSelectedFile use
      // the row number as the entry number.
      for (int i = 0; i < genre.Count(); ++i) ImagePack->FileList().Add(folder + genre.Items(i).ThumbName);
      warning = false;
    }
    // Keeps cmbGenreChange from starting ShowGenre again from within itself.
    FShowing = true;
    cmbGenre->SetItemIndex(Genre());
    FShowing = false;
  }
  ImagePack->Changed();
  // This also refreshes the browser, so it comes after the pack's change and before HasBlurName
  // asks for the selection.
  UpdateImageIDs();
  cbShade->SetVisible(HasBlurName());
  cbShade->SetEnabled(HasBlurName());
  pnlWarning->SetVisible(warning);
  FormPanel1->SetVisible(!warning);
}

void TfrmShadeGalleryBrowser::UpdateImageIDs() {
  TStringList names;
  bool any = false;
  if (FIDs)
    for (int i = 0; i < ImagePack->FileList().Count(); ++i) {
      AnsiString id;
      try {
        id = FIDs->FindIDByFile(ImagePack->FileList()[i]);
      } catch (const Exception&) {
        // A malformed ID run names nothing; the figures still show.
      }
      any = any || !id.empty();
      // Figures without an ID add an empty name, so that names and rows stay in step.
      names.Add(id);
    }
  if (any)
    ImageBrowser->SetItemNames(&names);
  else
    ImageBrowser->UpdateItems();
  // The search panel appears only for a genre in which at least one figure has an ID.
  pnlID->SetVisible(any);
}

int TfrmShadeGalleryBrowser::CurrentEntry() const {
  if (!FGallery || Genre() >= FGallery->Count()) return -1;
  const int count = FGallery->Items(Genre()).Count();
  const int selected = ImageBrowser->GetSelectedIndex();
  if (selected >= 0 && selected < count) return selected;
  // No selection counts as the first entry, so a newly shown genre can already offer the blur box.
  // With 5 entries, a selection of 3 gives 3, -1 gives 0 and 7 gives -1.
  return selected < 0 && count > 0 ? 0 : -1;
}

bool TfrmShadeGalleryBrowser::HasBlurName() const {
  const int entry = CurrentEntry();
  return entry >= 0 && !FGallery->Items(Genre()).Items(entry).BlurName.empty();
}

bool TfrmShadeGalleryBrowser::HasSelection() const {
  const int i = ImageBrowser->GetSelectedIndex();
  return i >= 0 && i < ImagePack->FileList().Count();
}

AnsiString TfrmShadeGalleryBrowser::GetSelectedFile() const {
  if (!HasSelection() || !FGallery || Genre() >= FGallery->Count()) return AnsiString();
  const int index = ImageBrowser->GetSelectedIndex();
  const TShadeInfo& genre = FGallery->Items(Genre());
  if (index >= genre.Count()) return AnsiString();
  const TShadeFile entry = genre.Items(index);
  // The check mark is remembered from figure to figure, so it may stand on one without a blurred
  // picture; the box is disabled then and the plain name is taken.
  AnsiString name = cbShade->Checked() && cbShade->Enabled() ? entry.BlurName : entry.PlainName;
  if (name.empty()) name = entry.ThumbName;
  if (name.empty()) return AnsiString();
  // The folder comes from the row's own path: the row "D:\Shade\a_s.jpg" with the blurred name
  // "a_b.jpg" gives "D:\Shade\a_b.jpg".
  return ExtractFilePath(ImagePack->FileList()[index]) + name;
}

void TfrmShadeGalleryBrowser::SelectFile(const AnsiString& FileName) {
  // A negative index asks FindGenre to search all genres rather than test one.
  int genre = -1;
  if (!FGallery || !FGallery->FindGenre(FileName, genre)) return;
  Genre() = genre;
  cbShade->SetChecked(Blurred());
  // Fills the rows that are searched below, so it cannot come later.
  ShowGenre();
  AnsiString name = LowerName(ExtractFileName(FileName));
  const int entry = FGallery->Items(genre).IndexOfFile(FileName);
  // FileName may be the plain or the blurred picture, but the rows hold thumbnails, so the name is
  // translated through its entry. Without an entry the file's own name is looked for.
  if (entry >= 0) name = LowerName(FGallery->Items(genre).Items(entry).ThumbName);
  for (int i = 0; i < ImagePack->FileList().Count(); ++i)
    if (LowerName(ExtractFileName(ImagePack->FileList()[i])) == name) {
      ImageBrowser->SetSelectedIndex(i);
      break;
    }
  // Called directly so that the blur box also follows a selection made from code.
  actClickExecute();
}

void TfrmShadeGalleryBrowser::SetActivateAction(TBasicAction* Action) { ImageBrowser->DblClickAction = Action; }

void TfrmShadeGalleryBrowser::cmbGenreChange() {
  // Ignores the index that ShowGenre sets itself, and a box with nothing chosen.
  if (FShowing || cmbGenre->ItemIndex() < 0) return;
  Genre() = cmbGenre->ItemIndex();
  ShowGenre();
}

void TfrmShadeGalleryBrowser::cbShadeClick() { Blurred() = cbShade->Checked(); }

void TfrmShadeGalleryBrowser::rgSizeClick() { ImageBrowser->SetThumbnailSize(ThumbnailSizeOf(rgSize)); }

// The length is in bytes, and only a text of exactly four enables the search.
void TfrmShadeGalleryBrowser::edtIDChange() { btnSearch->SetEnabled(edtID->Text().size() == 4); }

void TfrmShadeGalleryBrowser::btnSearchClick() {
  if (!FIDs) return;
  const AnsiString id = edtID->Text();
  AnsiString file;
  // An ID list that cannot be parsed counts as an ID not found, so the user gets the message
  // below.
  try {
    file = FIDs->FindFileByID(id);
  } catch (const Exception&) {
    file.clear();
  }
  if (file.empty()) {
    AppShowMessage(Format("「%s」は見つかりませんでした"_sj, {id}));
    return;
  }
  // Any extension will do: "S001.jpg" is looked for as "S001.*".
  const AnsiString found = LocateContent(ChangeFileExt(file, ".*"));
  if (!found.empty()) SelectFile(found);
}

void TfrmShadeGalleryBrowser::actClickExecute() {
  const bool blur = HasSelection() && HasBlurName();
  cbShade->SetEnabled(blur);
  // A click only ever shows the box. For a figure without blurred edges it is greyed but stays in
  // place, and ShowGenre alone hides it.
  if (blur) cbShade->SetVisible(true);
}

void TfrmShadeGalleryBrowser::DoShow() {
  TForm::DoShow();
  // A selection made before the form showed is scrolled into view now.
  const int selected = ImageBrowser->GetSelectedIndex();
  if (selected >= 0) ImageBrowser->SetSelectedIndex(selected);
}

TfrmShadeSelecter::TfrmShadeSelecter(TComponent* Owner)
    : TForm(Owner), FSelectedPicture(std::make_unique<TPictureEx>()) {
  SetName("frmShadeSelecter");
  SetCaption("シェード図形の選択"_sj);
  SetHelpContext(kShadeSelecterHelp);
  SetClientSize(576, 440);
  Constraints()->SetMinWidth(480);
  Constraints()->SetMinHeight(380);
  FormPanel1 = Place<TFormPanel>(this, this, "FormPanel1", 8, 8, 560, 384);
  FormPanel1->SetAnchors({akLeft, akTop, akRight, akBottom});
  actOK = new TAction(this);
  actOK->SetName("actOK");
  actOK->SetCaption("OK");
  actOK->SetOnUpdate([this](TObject*) { actOK->SetEnabled(Gallery->HasSelection()); });
  actOK->SetOnExecute([this](TObject*) { actOKExecute(); });
  btnOK = Place<TBitBtn>(this, this, "btnOK", 368, 404, 96, 28);
  btnOK->SetKind(bkOK);
  // Takes back the result that bkOK brings, which would close the dialog on any click. Only
  // actOKExecute closes it with mrOk, once the picture has loaded, so this has to follow SetKind.
  btnOK->SetModalResult(mrNone);
  btnOK->SetAction(actOK);
  btnOK->SetAnchors({akRight, akBottom});
  btnCancel = Place<TButton>(this, this, "btnCancel", 472, 404, 96, 28, "キャンセル"_sj);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetAnchors({akRight, akBottom});
  Gallery = new TfrmShadeGalleryBrowser(this);
  // A double click runs the same action as the button and so passes the same checks.
  Gallery->SetActivateAction(actOK);
  FormPanel1->SetForm(Gallery);
  InitializeForm(this);
}

TfrmShadeSelecter::~TfrmShadeSelecter() = default;

void TfrmShadeSelecter::Preselect(const TPicture* Picture) {
  const auto* ex = dynamic_cast<const TPictureEx*>(Picture);
  // A plain TPicture, or one without an ImageID, leaves the gallery with no selection of its own.
  if (ex && !ex->ImageID().empty()) Gallery->SelectFile(ex->ImageID());
}

void TfrmShadeSelecter::actOKExecute() {
  const AnsiString file = Gallery->GetSelectedFile();
  if (file.empty()) return;
  // A figure that cannot be read is reported by the frame; the choice stays open.
  if (LoadPictureFile(this, FSelectedPicture.get(), file)) SetModalResult(mrOk);
}

bool ChooseShadeFigure(TComponent* Owner, bool LogoMode, TPicture& Picture, const AnsiString& Caption,
                       int HelpContext) {
  TfrmShadeSelecter dialog(Owner);
  if (!Caption.empty()) dialog.SetCaption(Caption);
  if (HelpContext != 0) dialog.SetHelpContext(HelpContext);
  // Loads the gallery, so it has to precede Preselect, which does nothing while there is no
  // gallery to search.
  dialog.SetLogoMode(LogoMode);
  dialog.Preselect(&Picture);
  if (dialog.ShowModal() != mrOk) return false;
  // Picture is touched only here, so a cancelled dialog leaves it as it was.
  Picture.Assign(&dialog.SelectedPicture());
  return true;
}
