/*
 * Lets the user pick a document by its preview: a page shows the entries of one folder as
 * thumbnails, and a dialog adds OK, Cancel and Help around it. Typed, chosen and remembered
 * folders go through edtPath, from which Rescan fills FList. The image pack reads FList through
 * two callbacks and the selected index points into the same list, so pictures, names and choice
 * depend on one shared order. Pictures are made on the browser's thread, so that thread has to be
 * off while the list is refilled.
 */
#include "dialogs/content/document_browser.h"

#include "base/app_frame.h"
#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/image_pack_controls.h"
#include "base/controls/open_dialog.h"
#include "base/controls/watch_cursor.h"
#include "base/recent_history.h"
#include "base/system_info.h"
#include "dialogs/pictures/source_dialogs_controls.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "editor/main_form.h"
#include "graphics/image_packs.h"
#include "graphics/picture_ex.h"
#include "graphics/skin_resources.h"
#include "label/document.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"
#include "platform/shell/shell.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/std_controls.h"

// Owner frees the pack. The image is loaded by hand inside the try, so a missing resource leaves a
// pack without a picture and does not stop the form that is being built.
TMatrixImagePack* MakeVersionOneMarkPack(TComponent* Owner, const char* Name) {
  auto* pack = new TMatrixImagePack(Owner);
  pack->SetName(Name);
  pack->ImageLoader().SetResFile(vn::graphics::skin::ImagesResFile);
  pack->ImageLoader().SetResType("RT_BITMAP");
  pack->ImageLoader().SetResName(vn::graphics::skin::names::Ver1Mark);
  pack->ImageLoader().SetAutoLoad(false);
  try {
    pack->ImageLoader().LoadImage();
  } catch (const std::exception&) {
  }
  return pack;
}

VN_PUBLISHED(TfrmLabelDataBrowser) {}
VN_PUBLISHED(TfrmOpenFile) {}

namespace {

// Enter reads the typed folder instead of closing the dialog.
class TFolderEdit : public TEdit {
 public:
  using TEdit::TEdit;
  bool WantsReturn() const override { return true; }
};

// An empty folder stays empty; with a slash added it would mean the root directory.
AnsiString WithSlash(const AnsiString& Folder) {
  return Folder.empty() || Folder.back() == '/' ? Folder : Folder + "/";
}

}  // namespace

// An entry for a whole file gets a plain white sheet. A preview that cannot be read leaves Picture
// without a graphic, which GetImage takes as the sign to show the version-1 mark; the white sheet
// is not empty and so keeps its place.
void LoadEntryPicture(const TTemplateInfo& Entry, TPictureEx& Picture) {
  if (Entry.WholeFile) {
    TBitmap white;
    white.SetPixelFormat(pf24bit);
    white.SetSize(100, 100);
    white.Canvas().Brush().SetColor(clWhite);
    white.Canvas().FillRect({0, 0, 100, 100});
    Picture.Assign(&white);
    return;
  }
  try {
    TLabelData::ReadPreviewFromFile(Picture, Entry.FileName, Entry.SheetNo, Entry.LabelNo);
  } catch (const std::exception&) {
    Picture.SetGraphic(nullptr);
  }
}

TfrmLabelDataBrowser::TfrmLabelDataBrowser(TComponent* Owner) : TForm(Owner) {
  SetName("frmLabelDataBrowser");
  SetBorderStyle(bsNone);
  SetClientSize(600, 380);
  FFace.SetFacePurpose("*");

  auto* label = new TLabel(this);
  label->SetName("lblPath");
  label->SetParent(this);
  label->SetCaption("フォルダ"_sj);
  label->SetBounds(8, 12, 56, 18);
  edtPath = new TFolderEdit(this);
  edtPath->SetName("edtPath");
  edtPath->SetParent(this);
  edtPath->SetBounds(64, 8, 396, 24);
  edtPath->SetAnchors({akLeft, akTop, akRight});
  label->SetFocusControl(edtPath);
  // Enter reads the folder typed.
  edtPath->SetOnKeyDown([this](TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    // Clearing the key ends its handling here, so the edit does not process Enter as well.
    Key = 0;
    // FFolder ends in a slash, so the typed text is compared in the same form. Enter on the folder
    // already shown adds no history entry but still reads it again.
    if (!SameText(WithSlash(edtPath->Text()), FFolder)) HistoryManager1->Add(edtPath->Text());
    Rescan();
  });
  btnHistory = new TSpeedButton(this);
  btnHistory->SetName("btnHistory");
  btnHistory->SetParent(this);
  btnHistory->SetCaption("▼"_sj);
  btnHistory->SetHint("履歴の表示をします"_sj);
  btnHistory->SetShowHint(true);
  btnHistory->SetBounds(462, 8, 24, 24);
  btnHistory->SetAnchors({akTop, akRight});
  btnReference = new TButton(this);
  btnReference->SetName("btnReference");
  btnReference->SetParent(this);
  btnReference->SetCaption("参照"_sj);
  btnReference->SetBounds(492, 7, 100, 26);
  btnReference->SetAnchors({akTop, akRight});
  btnReference->SetOnClick([this](TObject*) { ChooseFolder(); });

  popupHistory = new TPopupMenu(this);
  popupHistory->SetName("popupHistory");
  HistoryManager1 = new THistoryManager(this);
  HistoryManager1->SetName("HistoryManager1");
  HistoryManager1->SetUseAccelerator(true);
  HistoryManager1->SetClearHistoryCaption("履歴の消去"_sj);
  HistoryManager1->SetRegistryKey(AppExpandMacros("$(LabelDataHistory)"));
  HistoryManager1->SetMenuItem(popupHistory->Items());
  HistoryManager1->SetOnMenuClick([this](TObject*, const AnsiString& Folder) { HistoryClick(Folder); });
  btnHistory->SetOnClick([this](TObject*) {
    // The menu opens at the button's top right corner, in screen coordinates as Popup expects.
    const TPoint p = btnHistory->ClientToScreen({btnHistory->Width(), 0});
    popupHistory->Popup(p.X, p.Y);
  });
  btnHistory->SetEnabled(HistoryManager1->GetItems().Count() > 0);

  rgSize = vn::dialogs::PutThumbnailSizeGroup(this, this);
  rgSize->SetOnClick([this](TObject*) { ApplySize(); });

  MatrixImagePack1 = MakeVersionOneMarkPack(this, "MatrixImagePack1");
  CustomImagePack1 = new TCustomImagePack(this);
  CustomImagePack1->SetName("CustomImagePack1");
  // The pack asks for the count and for each picture when needed, so after a change to FList it
  // has to be told through Changed.
  CustomImagePack1->OnGetCount = [this](TObject*, int& Count) { Count = FList.GetCount(); };
  CustomImagePack1->OnGetImage = [this](TObject*, TPictureEx* Picture, int No) { GetImage(Picture, No); };

  fpnlBrowser = new TFormPanel(this);
  fpnlBrowser->SetName("fpnlBrowser");
  fpnlBrowser->SetParent(this);
  fpnlBrowser->SetBounds(8, 40, 584, 284);
  fpnlBrowser->SetAnchors({akLeft, akTop, akRight, akBottom});
  frmBrowser = new TfrmImageBrowser(this);
  fpnlBrowser->SetForm(frmBrowser);
  frmBrowser->TightFrame = true;
  frmBrowser->SetImagePack(CustomImagePack1);
  // No click has come yet, so the size preselected in rgSize is passed on by hand.
  ApplySize();

  const TStringList& history = HistoryManager1->GetItems();
  // The first history entry is the start folder, or else the user's documents folder; if that
  // cannot be found either, the path stays empty.
  AnsiString start = history.Count() > 0 ? history.Strings(0) : AnsiString();
  if (start.empty()) {
    try {
      start = GetSpecialFolderPath(vn::shell::CSIDL_PERSONAL, false);
    } catch (const std::exception&) {
      start.clear();
    }
  }
  // Only the text is set here; the first Paint reads the folder.
  edtPath->SetText(start);
}

TfrmLabelDataBrowser::~TfrmLabelDataBrowser() {
  // The loader may be asking this form for a picture: it stops before the form's parts go.
  frmBrowser->SetImagePack(nullptr);
}

void TfrmLabelDataBrowser::Paint() {
  TForm::Paint();
  // Shown first, then read: a big folder takes a while.
  if (!FScanned) {
    FScanned = true;
    Rescan();
  }
}

void TfrmLabelDataBrowser::ApplySize() { frmBrowser->SetThumbnailSize(vn::dialogs::ThumbnailSizeOf(rgSize)); }

bool TfrmLabelDataBrowser::HasSelection() const { return GetSelected() != nullptr; }

// The entry belongs to FList, so the pointer must not be kept across a Rescan. It is null when
// nothing is selected or the index lies outside the list.
TTemplateInfo* TfrmLabelDataBrowser::GetSelected() const {
  const int i = frmBrowser->GetSelectedIndex();
  return i >= 0 && i < FList.GetCount() ? FList.GetItem(i) : nullptr;
}

void TfrmLabelDataBrowser::SetOKAction(TBasicAction* Action) { frmBrowser->DblClickAction = Action; }

void TfrmLabelDataBrowser::SetPurpose(const AnsiString& Purpose) { FFace.SetFacePurpose(Purpose); }

void TfrmLabelDataBrowser::Rescan() {
  // Set here as well, so that a scan started before the first paint is not repeated by it.
  FScanned = true;
  // GetImage reads FList on the browser's thread, so the thread is held off for as long as this
  // interface is held. Should the scan throw, leaving the method releases it as well.
  IPtr<IUnknown> off = DisableBrowserThread(frmBrowser);
  CustomImagePack1->NotifySourceChanging();
  FFolder = WithSlash(edtPath->Text());
  FList.LoadFolder(FFolder, &FFace);
  TStringList names;
  // Names are collected in list order, so item i of the browser is entry i of FList.
  for (int i = 0; i < FList.GetCount(); ++i) names.Add(ExtractFileName(FList.GetItem(i)->FileName));
  CustomImagePack1->Changed();
  frmBrowser->SetItemNames(&names);
  // Released only now that the list, the pack and the names agree; earlier, the thread could ask
  // for pictures against a half-updated state.
  off = nullptr;
  // The scan may follow the first entry put into the history, which makes the button usable.
  btnHistory->SetEnabled(HistoryManager1->GetItems().Count() > 0);
}

void TfrmLabelDataBrowser::ChooseFolder() {
  TfrmSelectDir chooser(this);
  chooser.CustomOpenDialog1->SetInitialDir(FFolder);
  if (!chooser.CustomOpenDialog1->Execute()) return;
  // The dialog returns a file name, of which only the folder part counts.
  const AnsiString folder = ExtractFilePath(chooser.CustomOpenDialog1->FileName());
  // Choosing the folder already shown neither adds to the history nor reads it again, unlike Enter
  // in the path field.
  if (SameText(WithSlash(folder), FFolder)) return;
  edtPath->SetText(folder);
  HistoryManager1->Add(folder);
  Rescan();
}

void TfrmLabelDataBrowser::HistoryClick(const AnsiString& Folder) {
  // The folder comes from the history, so it is not added again; picking the one already in the
  // field does nothing.
  if (Folder == edtPath->Text()) return;
  edtPath->SetText(Folder);
  Rescan();
}

void TfrmLabelDataBrowser::GetImage(TPictureEx* Picture, int Index) {
  // On the browser's thread: the list is not changed while it runs.
  if (Index < 0 || Index >= FList.GetCount()) return;
  LoadEntryPicture(*FList.GetItem(Index), *Picture);
  if (Picture->Graphic() && !Picture->Graphic()->Empty()) return;
  // No preview of its own (a first-generation binder): the version-1 mark.
  try {
    MatrixImagePack1->GetImage(Picture, 0);
  } catch (const std::exception&) {
  }
}

TfrmOpenFile::TfrmOpenFile(TComponent* Owner) : TForm(Owner) {
  // The wait cursor lasts until this interface is released at the end of the constructor.
  IPtr<IUnknown> watch = ShowWatchCursor();
  SetName("frmOpenFile");
  SetCaption("ファイルを開く"_sj);
  SetHelpContext(5051);
  SetBorderStyle(bsSizeable);
  SetPosition(poMainFormCenter);
  SetClientSize(626, 452);
  auto* actions = new TCustomActionList(this);
  actions->SetName("ActionList1");
  actOK = new TAction(this);
  actOK->SetName("actOK");
  actOK->SetActionList(actions);
  actOK->SetCaption("OK");
  actOK->SetOnExecute([this](TObject*) { SetModalResult(mrOk); });
  // OK follows the browser's selection, so it is disabled while the folder is empty or nothing is
  // picked.
  actOK->SetOnUpdate([this](TObject*) { actOK->SetEnabled(frmLabelDataBrowser->HasSelection()); });

  fpnlBrowser = new TFormPanel(this);
  fpnlBrowser->SetName("fpnlBrowser");
  fpnlBrowser->SetParent(this);
  fpnlBrowser->SetBounds(0, 0, 626, 404);
  fpnlBrowser->SetAnchors({akLeft, akTop, akRight, akBottom});
  frmLabelDataBrowser = new TfrmLabelDataBrowser(this);
  fpnlBrowser->SetForm(frmLabelDataBrowser);
  // A double click on a thumbnail runs the same action as the OK button, so both close the dialog
  // with mrOk.
  frmLabelDataBrowser->SetOKAction(actOK);
  frmLabelDataBrowser->SetPurpose("*");

  auto button = [this](const char* Name, const AnsiString& Caption, int Left) {
    auto* b = new TButton(this);
    b->SetName(Name);
    b->SetParent(this);
    b->SetCaption(Caption);
    b->SetBounds(Left, 414, 96, 28);
    b->SetAnchors({akRight, akBottom});
    return b;
  };
  // The buttons are 104 apart and 96 wide: they start at 310, 414 and 518, which leaves gaps of 8
  // and a right margin of 12.
  btnOK = button("btnOK", "OK", 626 - 3 * 104 - 4);
  btnOK->SetAction(actOK);
  btnOK->SetDefault(true);
  btnCancel = button("btnCancel", "キャンセル"_sj, 626 - 2 * 104 - 4);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnHelp = button("btnHelp", "ヘルプ"_sj, 626 - 104 - 4);
  btnHelp->SetHint("この項目のヘルプを呼び出します"_sj);
  btnHelp->SetShowHint(true);
  btnHelp->SetOnClick([this](TObject*) { AppHelpCommand(vn::shell::HELP_CONTEXT, HelpContext()); });
  InitializeForm(this);
}

// Returns false on cancel or without a selection and then leaves the three output values as they
// were.
bool ChooseDocumentByPreview(TComponent* Owner, AnsiString& FileName, int& SheetNo, int& LabelNo) {
  TfrmOpenFile dialog(Owner);
  if (dialog.ShowModal() != mrOk) return false;
  // The entry belongs to the dialog's list, so its values are copied out before the dialog goes at
  // the end of this function.
  const TTemplateInfo* chosen = dialog.GetSelected();
  if (!chosen) return false;
  FileName = chosen->FileName;
  // Sheet and label are both -1 when the entry stands for the whole file; otherwise they name the
  // label that was picked.
  SheetNo = chosen->WholeFile ? -1 : chosen->SheetNo;
  LabelNo = chosen->WholeFile ? -1 : chosen->LabelNo;
  return true;
}

void InstallDocumentBrowser() {
  // The chooser is set on the class, not on one form; the main form passed with each call becomes
  // the dialog's owner.
  TfrmMain::SetDocumentChooser([](TfrmMain& Main, AnsiString& FileName, int& SheetNo, int& LabelNo) {
    return ChooseDocumentByPreview(&Main, FileName, SheetNo, LabelNo);
  });
}
