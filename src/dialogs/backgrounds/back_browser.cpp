/*
 * Lets the user pick a background picture by genre, by sub-genre or by a typed ID. The chosen
 * genre and sub-genre live in the shared BackgroundRunState, not in the form, so a new form starts
 * from the genre last stored there. A handler writes the run state, FillSubGenres rebuilds the
 * second list from it, and ListFolder then loads ImagePack and refreshes ImageBrowser. No folder
 * is listed until the first paint or a SelectFile call sets FPainted. The selection is read back
 * as an index into ImagePack's file list.
 */
#include "dialogs/backgrounds/back_browser.h"

#include "base/app_frame.h"
#include "base/controls/form_panel.h"
#include "dialogs/backgrounds/background_state.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/pictures/source_dialogs_controls.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "editor/data_module.h"
#include "graphics/image_packs.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

using namespace vn::dialogs;

namespace {

const char* const kIndexFile = "Data\\BackGrnd\\BackGrnd.dat";
const char* const kIDFile = "Data\\BackGrnd\\BackGrnd.ids";
constexpr TColor kThumbnailBack = TColor(0xEEEEEE);

}  // namespace

VN_PUBLISHED(TfrmBackImageBrowser) {}

TfrmBackImageBrowser::TfrmBackImageBrowser(TComponent* Owner) : TForm(Owner) {
  SetName("frmBackImageBrowser");
  SetBorderStyle(bsNone);
  SetShowHint(true);
  SetClientSize(540, 400);
  pnlTop = PutTopRow(this, this, "pnlTop");
  lblGenre = Place<TLabel>(pnlTop, this, "lblGenre", 8, 9, 30, 18, "方向"_sj);
  cmbGenre = Place<TComboBox>(pnlTop, this, "cmbGenre", 42, 5, 130, 24);
  cmbGenre->SetStyle(csDropDownList);
  cmbGenre->SetDropDownCount(20);
  cmbGenre->SetHint("背景柄の方向を選んで下さい"_sj);
  cmbGenre->SetOnChange([this](TObject*) { cmbGenreChange(); });
  lblSubGenre = Place<TLabel>(pnlTop, this, "lblSubGenre", 184, 9, 52, 18, "ジャンル"_sj);
  cmbSubGenre = Place<TComboBox>(pnlTop, this, "cmbSubGenre", 240, 5, 130, 24);
  cmbSubGenre->SetStyle(csDropDownList);
  cmbSubGenre->SetDropDownCount(20);
  cmbSubGenre->SetHint("背景柄のジャンルを選んで下さい"_sj);
  cmbSubGenre->SetOnChange([this](TObject*) { cmbSubGenreChange(); });
  pnlImageID = Place<TPanel>(pnlTop, this, "pnlImageID", 382, 2, 156, 30);
  pnlImageID->SetBevelOuter(bvNone);
  pnlImageID->SetCaption(AnsiString());
  Place<TLabel>(pnlImageID, this, "lblImageID", 0, 7, 18, 18, "ID");
  edtImageID = Place<TEdit>(pnlImageID, this, "edtImageID", 20, 3, 60, 24);
  edtImageID->SetMaxLength(4);
  edtImageID->SetImeMode(imDisable);
  edtImageID->SetHint("素材マニュアルの検索IDを入力して下さい"_sj);
  edtImageID->SetOnChange([this](TObject*) { edtImageIDChange(); });
  btnImageID = Place<TButton>(pnlImageID, this, "btnImageID", 86, 2, 64, 26, "検索"_sj);
  btnImageID->SetEnabled(false);
  btnImageID->SetOnClick([this](TObject*) { btnImageIDClick(); });
  pnlImageID->SetVisible(false);

  rgSize = PutThumbnailSizeGroup(this, this);
  rgSize->SetOnClick([this](TObject*) { rgSizeClick(); });
  pnlWarning = PutWarningPanel(this, this, "背景集が見つかりません。"_sj);
  FormPanel1 = Place<TFormPanel>(this, this, "FormPanel1", 0, 34, 540, 314);
  FormPanel1->SetAlign(alClient);

  ImagePack = new TFolderImagePack(this);
  ImagePack->SetName("ImagePack");
  if (dataMain)
    ImagePack->OnFileLoad = [](TObject* Sender, const AnsiString& FileName, TPicture* Picture) {
      dataMain->LoadFileThumbnail(Sender, FileName, Picture);
    };
  ImageBrowser = new TfrmImageBrowser(this);
  ImageBrowser->BackColor = kThumbnailBack;
  ImageBrowser->SetImagePack(ImagePack);
  FormPanel1->SetForm(ImageBrowser);

  // A damaged index is no index: the warning says the collection is missing.
  try {
    // The ID table is looked for only once the index has loaded. If the table alone throws, FList
    // stays and the browser works without IDs. If the index throws, both pointers stay null, which
    // is why the methods that use FList test it first.
    const AnsiString index = LocateContent(kIndexFile);
    if (!index.empty()) FList = std::make_unique<TBackGroundList>(index);
    const AnsiString ids = FList ? LocateContent(kIDFile) : AnsiString();
    if (!ids.empty()) FIDs = std::make_unique<TImageIDList>(ids);
  } catch (const Exception&) {
    if (!FList) FIDs.reset();
  }
  // Items go in by index order, so the combo's ItemIndex can be stored directly as the genre
  // number.
  if (FList)
    for (int g = 0; g < FList->GenreCount(); ++g) cmbGenre->Items()->Add(FList->Genres(g).Caption);
  // Applies the group's starting choice, as no click has come yet.
  rgSizeClick();
  // The warning stands in for the picture list until ListFolder finds something, which also covers
  // a missing index.
  pnlWarning->SetVisible(true);
  FormPanel1->SetVisible(false);
}

TfrmBackImageBrowser::~TfrmBackImageBrowser() {
  // The loader may be asking this form for a picture: it stops before the form's parts go.
  ImageBrowser->SetImagePack(nullptr);
}

void TfrmBackImageBrowser::Paint() {
  TForm::Paint();
  if (!FPainted) FirstPaint();
}

void TfrmBackImageBrowser::FirstPaint() {
  // Set before filling, because ListFolder lists nothing while it is false.
  FPainted = true;
  FillSubGenres();
}

// Carries the sub-genre over by name, since the same position can mean something else in another
// genre. If the old name is at index 2 of the new list, SubGenre becomes 2; if it is absent,
// IndexOf gives -1 and max makes that 0. An empty combo, as on the first paint, also leads to 0.
void TfrmBackImageBrowser::FillSubGenres() {
  TBackgroundRunState& state = BackgroundRunState();
  // Must be read before the Clear below, which loses the text.
  const AnsiString remembered = cmbSubGenre->ItemIndex() >= 0 ? cmbSubGenre->Text() : AnsiString();
  const int genres = FList ? FList->GenreCount() : 0;
  // A stored genre that does not fit this index, such as 5 when there are 3 genres, falls back to
  // 0. With no genres it is 0 as well, and ListFolder's own count check then keeps it from being
  // used.
  if (state.Genre < 0 || state.Genre >= genres) state.Genre = 0;
  // Stops the combo handlers from writing the run state while the lists are half built.
  FFilling = true;
  cmbSubGenre->Items()->Clear();
  if (genres > 0) {
    const TBackGroundInfo& g = FList->Genres(state.Genre);
    for (int s = 0; s < g.SubGenreCount(); ++s) cmbSubGenre->Items()->Add(g.SubGenres(s).Name);
    state.SubGenre = std::max(0, remembered.empty() ? -1 : cmbSubGenre->Items()->IndexOf(remembered));
    cmbGenre->SetItemIndex(state.Genre);
    cmbSubGenre->SetItemIndex(g.SubGenreCount() > 0 ? state.SubGenre : -1);
  }
  cmbSubGenre->SetEnabled(cmbSubGenre->Items()->Count() > 0);
  lblSubGenre->SetEnabled(cmbSubGenre->Enabled());
  FFilling = false;
  ListFolder();
}

void TfrmBackImageBrowser::ListFolder() {
  // Needs a name: a temporary would be released at once, while this must last until the pack and
  // the item names agree again.
  IPtr<IUnknown> hold = DisableBrowserThread(ImageBrowser);
  const TBackgroundRunState& state = BackgroundRunState();
  AnsiString found;
  if (FList && FPainted && state.Genre >= 0 && state.Genre < FList->GenreCount()) {
    const TBackGroundInfo& g = FList->Genres(state.Genre);
    // A genre without sub-genres names its folder in Genre itself.
    const AnsiString folder =
        g.SubGenreCount() > 0 && state.SubGenre < g.SubGenreCount() ? g.SubGenres(state.SubGenre).Folder : g.Genre;
    found = ListContentPictures(ImagePack, folder);
  }
  // The pack may still hold the previous folder's files, and HasSelection would accept an index
  // into them.
  if (found.empty()) {
    ImagePack->SetFileMask(AnsiString());
    ImagePack->FileList().Clear();
  }
  ImagePack->Changed();
  // The names run parallel to the file list, so a picture without an ID still adds an empty entry.
  // One ID in the folder is enough to show the names and the ID search.
  bool withIDs = false;
  TStringList names;
  if (FIDs && !found.empty()) {
    for (int i = 0; i < ImagePack->FileList().Count(); ++i) {
      names.Add(FIDs->FindIDByFile(ImagePack->FileList()[i]));
      withIDs = withIDs || !names[i].empty();
    }
  }
  if (withIDs)
    ImageBrowser->SetItemNames(&names);
  else
    ImageBrowser->UpdateItems();
  pnlImageID->SetVisible(withIDs);
  pnlWarning->SetVisible(found.empty());
  FormPanel1->SetVisible(!found.empty());
}

// An unknown name leaves the current choice alone. Before the first paint this only records the
// genre and fills the combos; the pictures follow when the form is painted.
void TfrmBackImageBrowser::SelectGenreByName(const AnsiString& Name) {
  if (!FList) return;
  const int g = FList->FindGenreByName(Name);
  if (g < 0) return;
  const int item = cmbGenre->Items()->IndexOf(FList->Genres(g).Caption);
  if (item < 0) return;
  BackgroundRunState().Genre = item;
  FillSubGenres();
}

void TfrmBackImageBrowser::SelectFile(const AnsiString& Path) {
  int genre = -1, sub = -1;
  if (!FList || !FList->FindFile(Path, genre, sub)) return;
  TBackgroundRunState& state = BackgroundRunState();
  state.Genre = genre;
  // Lets ListFolder work on a form not yet painted, and keeps a later first paint from listing
  // again over the selection made here.
  FPainted = true;
  FillSubGenres();
  // FillSubGenres has just chosen a sub-genre by the old name, so the file's own one is set
  // afterwards and the folder listed again. A negative sub is stored as 0 and leaves the combo as
  // it is.
  state.SubGenre = std::max(0, sub);
  FFilling = true;
  if (sub >= 0) cmbSubGenre->SetItemIndex(sub);
  FFilling = false;
  ListFolder();
  const AnsiString name = ExtractFileName(Path);
  // The file's folder is the one listed by now, so comparing names without case is enough.
  for (int i = 0; i < ImagePack->FileList().Count(); ++i)
    if (AnsiSameText(ExtractFileName(ImagePack->FileList()[i]), name)) {
      ImageBrowser->SetSelectedIndex(i);
      break;
    }
}

bool TfrmBackImageBrowser::HasSelection() const {
  const int i = ImageBrowser->GetSelectedIndex();
  return i >= 0 && i < ImagePack->FileList().Count();
}

AnsiString TfrmBackImageBrowser::GetSelectedFile() const {
  return HasSelection() ? ImagePack->FileList()[ImageBrowser->GetSelectedIndex()] : AnsiString();
}

// Answers for the current sub-genre, not for the selected picture; a genre without sub-genres is
// not tiled.
bool TfrmBackImageBrowser::IsTiled() const {
  const TBackgroundRunState& state = BackgroundRunState();
  if (!FList || state.Genre < 0 || state.Genre >= FList->GenreCount()) return false;
  const TBackGroundInfo& g = FList->Genres(state.Genre);
  return g.SubGenreCount() > 0 && state.SubGenre >= 0 && state.SubGenre < g.SubGenreCount() &&
         g.SubGenres(state.SubGenre).Tile;
}

void TfrmBackImageBrowser::SetDblClickAction(TBasicAction* Action) { ImageBrowser->DblClickAction = Action; }

void TfrmBackImageBrowser::cmbGenreChange() {
  if (FFilling || cmbGenre->ItemIndex() < 0) return;
  BackgroundRunState().Genre = cmbGenre->ItemIndex();
  FillSubGenres();
}

void TfrmBackImageBrowser::cmbSubGenreChange() {
  if (FFilling || cmbSubGenre->ItemIndex() < 0) return;
  BackgroundRunState().SubGenre = cmbSubGenre->ItemIndex();
  ListFolder();
}

void TfrmBackImageBrowser::edtImageIDChange() { btnImageID->SetEnabled(edtImageID->Text().size() == 4); }

void TfrmBackImageBrowser::btnImageIDClick() {
  const AnsiString typed = edtImageID->Text();
  const AnsiString path = FIDs ? FIDs->FindFileByID(typed) : AnsiString();
  // The table's path gets a wildcard extension, so the picture's file type need not be known. An
  // empty path is caught first, as it would turn into a search for ".*" alone.
  const AnsiString found = path.empty() ? AnsiString() : LocateContent(path + ".*");
  if (found.empty()) {
    AppShowMessage(Format("「%s」は見つかりませんでした"_sj, {typed}));
    return;
  }
  SelectFile(found);
}

void TfrmBackImageBrowser::rgSizeClick() { ImageBrowser->SetThumbnailSize(ThumbnailSizeOf(rgSize)); }
