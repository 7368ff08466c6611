/*
 * Shows the picture files of a folder as thumbnails or details, with the folder typed, chosen in a
 * dialog or picked from a history. Every route puts the folder into edtPath, and BuildList reads
 * it from there, fills the image pack's file list and refreshes the browser. Reading the disk
 * waits for the first paint: until FShown is set, changes touch only edtPath, the history and
 * FPendingFile. The selection is an index into the pack's file list, so that list and the browser
 * have to change together.
 */
#include "dialogs/pictures/file_browser_form.h"

#include "base/app_frame.h"
#include "base/controls/form_panel.h"
#include "base/controls/open_dialog.h"
#include "base/recent_history.h"
#include "dialogs/pictures/file_browser.h"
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
#include "platform/vcl/menus.h"
#include "platform/vcl/std_controls.h"

namespace {

using namespace vn::dialogs;

// An empty result is acceptable here, as this is only the last choice of PictureStartFolder.
AnsiString ProgramFolder() {
  try {
    return AppExpandMacros("$(ExeDir)");
  } catch (const Exception&) {
    return AnsiString();
  }
}

}  // namespace

VN_PUBLISHED(TfrmImageFileBrowser) {}

TfrmImageFileBrowser::TfrmImageFileBrowser(TComponent* Owner) : TForm(Owner) {
  SetName("frmImageFileBrowser");
  SetBorderStyle(bsNone);
  SetClientSize(500, 360);
  Constraints()->SetMinWidth(300);
  Constraints()->SetMinHeight(200);
  auto* top = PutTopRow(this, this, "pnlPath");
  lblPath = Place<TLabel>(top, this, "lblPath", 8, 9, 48, 18, "フォルダ"_sj);
  edtPath = Place<TEdit>(top, this, "edtPath", 60, 5, 300, 24);
  edtPath->SetAnchors({akLeft, akTop, akRight});
  edtPath->SetHint("読み込みたいイメージのあるフォルダパスを入力して下さい"_sj);
  edtPath->SetShowHint(true);
  edtPath->SetOnKeyPress([this](TObject*, char& Key) { edtPathKeyPress(Key); });
  btnHistory = Place<TSpeedButton>(top, this, "btnHistory", 362, 5, 22, 24);
  btnHistory->SetAnchors({akTop, akRight});
  btnHistory->SetHint("過去に使ったフォルダの履歴を表示します"_sj);
  btnHistory->SetShowHint(true);
  btnReference = Place<TButton>(top, this, "btnReference", 390, 4, 100, 26, "参照"_sj);
  btnReference->SetAnchors({akTop, akRight});
  btnReference->SetOnClick([this](TObject*) { btnReferenceClick(); });

  auto* bottom = Place<TPanel>(this, this, "pnlOptions", 0, 306, 500, 54);
  bottom->SetAlign(alBottom);
  bottom->SetBevelOuter(bvNone);
  gbView = Place<TGroupBox>(bottom, this, "gbView", 380, 0, 116, 50, "表示形式"_sj);
  gbView->SetAlign(alRight);
  rgSize = PutThumbnailSizeGroup(bottom, this);
  rgSize->SetAlign(alClient);
  rgSize->SetOnClick([this](TObject*) { rgSizeClick(); });
  cbViewReport = Place<TCheckBox>(gbView, this, "cbViewReport", 10, 20, 100, 22, "詳細表示"_sj);
  cbViewReport->SetChecked(ReadSettingBool("ImageFileViewStyle", false));
  cbViewReport->SetOnClick([this](TObject*) { cbViewReportClick(); });
  FormPanel1 = Place<TFormPanel>(this, this, "FormPanel1", 0, 34, 500, 272);
  FormPanel1->SetAlign(alClient);

  actHistory = new TAction(this);
  actHistory->SetName("actHistory");
  actHistory->SetCaption("▼"_sj);
  actHistory->SetOnExecute([this](TObject*) { actHistoryExecute(); });
  // The button follows the history by itself: it is disabled while there is no folder to offer.
  actHistory->SetOnUpdate([this](TObject*) { actHistory->SetEnabled(History->GetItems().Count() > 0); });
  btnHistory->SetAction(actHistory);
  // Linking an action copies the action's own properties to the button, and actHistory has no
  // hint, so the hint is set again after SetAction.
  btnHistory->SetHint("過去に使ったフォルダの履歴を表示します"_sj);
  popupHistory = new TPopupMenu(this);
  popupHistory->SetName("popupHistory");
  auto* place = new TMenuItem(this);
  place->SetName("miHistory");
  popupHistory->Items()->Add(place);
  History = new THistoryManager(this);
  History->SetName("History");
  History->SetUseAccelerator(true);
  History->SetClearHistoryCaption("履歴の消去"_sj);
  History->SetRegistryKey("$(UserImageHistory)");
  History->SetMenuItem(place);
  History->SetOnMenuClick([this](TObject*, const AnsiString& Folder) { HistoryItemClick(Folder); });

  ImagePack = new TFileImagePack(this);
  ImagePack->SetName("ImagePack");
  if (dataMain)
    ImagePack->OnFileLoad = [](TObject* Sender, const AnsiString& FileName, TPicture* Picture) {
      dataMain->LoadFileThumbnail(Sender, FileName, Picture);
    };
  ImageBrowser = new TfrmImageBrowser(this);
  ImageBrowser->SetImagePack(ImagePack);
  // An index outside the file list leaves Name as the caller passed it.
  ImageBrowser->OnGetImageName = [this](int Index, AnsiString& Name) {
    if (Index >= 0 && Index < ImagePack->FileList().Count()) Name = ImagePack->FileList()[Index];
  };
  FormPanel1->SetForm(ImageBrowser);

  rgSizeClick();
  // Set directly, because cbViewReportClick does nothing before the first paint. The thumbnail
  // size has no use in the detailed view.
  rgSize->SetEnabled(!cbViewReport->Checked());
  // Only the text is set here; FirstShow lists the folder later.
  edtPath->SetText(PictureStartFolder(History->GetItems(), ProgramFolder()));
}

TfrmImageFileBrowser::~TfrmImageFileBrowser() {
  // The loader may be asking this form for a picture: it stops before the form's parts go.
  ImageBrowser->SetImagePack(nullptr);
  // An exception must not leave a destructor, as that would end the program.
  try {
    WriteSettingBool("ImageFileViewStyle", cbViewReport->Checked());
  } catch (const Exception&) {
    // an unwritable settings file costs the view style, nothing more
  }
}

void TfrmImageFileBrowser::BuildList() {
  // Held until the function returns, so the browser's loader does not read the file list while it
  // is emptied and refilled.
  IPtr<IUnknown> hold = DisableBrowserThread(ImageBrowser);
  FFolder = IncludeTrailingPathDelimiter(edtPath->Text());
  TStringList names;
  ImagePack->FileList().Clear();
  // The paths go straight into the pack and the names into a local list, in the same order, so one
  // index serves for both.
  ListPictureFiles(FFolder, PictureFileExtensions(), ImagePack->FileList(), names);
  ImagePack->Changed();
  ImageBrowser->SetReportView(cbViewReport->Checked());
  ImageBrowser->SetItemNames(&names);
}

// edtPath has to be set before BuildList, which takes the folder from it. Before the first paint
// the folder is only noted, and FirstShow lists it.
void TfrmImageFileBrowser::OpenFolder(const AnsiString& Folder) {
  History->Add(Folder);
  edtPath->SetText(Folder);
  if (FShown) BuildList();
}

void TfrmImageFileBrowser::FirstShow() {
  if (FShown) return;
  // Set before the listing, so a paint that arrives during BuildList does not start a second one.
  FShown = true;
  BuildList();
  SelectPendingFile();
}

void TfrmImageFileBrowser::Paint() {
  TForm::Paint();
  FirstShow();
}

// Runs after BuildList, since it searches the list just made. The pending name is dropped even
// when no entry matches, so it cannot select something in a folder opened later.
void TfrmImageFileBrowser::SelectPendingFile() {
  if (FPendingFile.empty()) return;
  for (int i = 0; i < ImagePack->FileList().Count(); ++i)
    if (AnsiSameText(ImagePack->FileList()[i], FPendingFile)) {
      ImageBrowser->SetSelectedIndex(i);
      break;
    }
  FPendingFile.clear();
}

// May be called before the form has painted: the file then waits in FPendingFile for FirstShow.
// Once shown, the folder is listed and the file selected at once. A file that does not exist
// changes nothing.
void TfrmImageFileBrowser::ShowFile(const AnsiString& FileName) {
  try {
    const AnsiString folder = FolderShowingFile(FileName, History->GetItems());
    if (folder.empty()) return;
    History->Add(folder);
    edtPath->SetText(folder);
    // The browser lists folders by their full path joined with the name.
    FPendingFile = IncludeTrailingPathDelimiter(folder) + ExtractFileName(FileName);
    if (FShown) {
      BuildList();
      SelectPendingFile();
    }
  } catch (const Exception&) {
    // a file that cannot be shown leaves the browser as it was
  }
}

// Checks the index at both ends, so GetSelectedFileName can use it on the file list without a
// further test.
bool TfrmImageFileBrowser::HasSelection() const {
  const int i = ImageBrowser->GetSelectedIndex();
  return i >= 0 && i < ImagePack->FileList().Count();
}

AnsiString TfrmImageFileBrowser::GetSelectedFileName() const {
  return HasSelection() ? ImagePack->FileList()[ImageBrowser->GetSelectedIndex()] : AnsiString();
}

void TfrmImageFileBrowser::SetDblClickAction(TBasicAction* Action) { ImageBrowser->DblClickAction = Action; }

void TfrmImageFileBrowser::btnReferenceClick() {
  TfrmSelectDir chooser(this);
  chooser.CustomOpenDialog1->SetInitialDir(edtPath->Text());
  if (chooser.CustomOpenDialog1->Execute()) SetChosenFolder(chooser.CustomOpenDialog1->FileName());
}

void TfrmImageFileBrowser::SetChosenFolder(const AnsiString& Chosen) {
  // Chosen ends in a file name, which is cut off: "C:\Pics\a.jpg" gives "C:\Pics". Choosing the
  // folder already in edtPath, in whatever case, does not list it again.
  const AnsiString folder = ExcludeTrailingPathDelimiter(ExtractFilePath(Chosen));
  if (folder.empty() || AnsiSameText(folder, ExcludeTrailingPathDelimiter(edtPath->Text()))) return;
  OpenFolder(folder);
}

void TfrmImageFileBrowser::edtPathKeyPress(char& Key) {
  if (Key != '\r') return;
  // Clearing the key uses up the Enter, so the edit box does not handle it as well.
  Key = 0;
  // Enter reads the folder typed; a folder that exists goes into the history.
  const AnsiString typed = ExcludeTrailingPathDelimiter(Trim(edtPath->Text()));
  if (DirectoryExists(typed)) {
    OpenFolder(typed);
  } else if (FShown) {
    // A folder that does not exist is still listed, which empties the browser, but it is kept out
    // of the history.
    BuildList();
  }
}

void TfrmImageFileBrowser::actHistoryExecute() {
  // The menu opens at the button's top right corner, in screen coordinates as Popup needs.
  const TPoint at = btnHistory->ClientToScreen(Point(btnHistory->Width(), 0));
  popupHistory->Popup(at.X, at.Y);
}

// Unlike OpenFolder, this does not add the folder, which came from the history in the first place.
void TfrmImageFileBrowser::HistoryItemClick(const AnsiString& Folder) {
  if (Folder == edtPath->Text()) return;
  edtPath->SetText(Folder);
  if (FShown) BuildList();
}

void TfrmImageFileBrowser::cbViewReportClick() {
  // Before the first paint there is no list to rebuild, and the constructor has already set rgSize
  // to suit the box.
  if (!FShown) return;
  rgSize->SetEnabled(!cbViewReport->Checked());
  BuildList();
}

void TfrmImageFileBrowser::rgSizeClick() { ImageBrowser->SetThumbnailSize(ThumbnailSizeOf(rgSize)); }
