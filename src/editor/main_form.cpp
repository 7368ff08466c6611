/*
 * Runs the main window, which owns the open document and shows it in one hosted window at a time,
 * either the sheet or the layout. Creating, opening and closing first pass through
 * CanCloseDocument, which offers to save changes. The file name in SaveDialog1 doubles as the
 * document's name, so saving, the title and recovery after a failure all work through it. Edits in
 * the layout window reach the document only when CommitLayout is called, so this happens before
 * each save and each change of window. The constructor's order matters, as later parts look up
 * earlier ones.
 */
#include "editor/main_form.h"

#include <QWidget>

#include "base/app_frame.h"
#include "base/compound_storage.h"
#include "base/controls/form_setup.h"
#include "base/controls/watch_cursor.h"
#include "base/picture_utils.h"
#include "layout/insertion_creator.h"
#include "layout/objects/photo_objects.h"
#include "layout/profiles/profile_db.h"
#include "layout/site/universal_ghosts.h"
#include "editor/about_form.h"
#include "editor/data_module.h"
#include "editor/main_commands.h"
#include "editor/main_packs.h"
#include "editor/view_services.h"
#include "label/document.h"
#include "paper/paper_info.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/str_utils.h"
#include "platform/shell/shell.h"
#include "platform/vcl/placement.h"
#include "platform/vcl/screen.h"
#include "printing/printing_init.h"

VN_PUBLISHED(TfrmMain) {}

// Set by the constructor and cleared by the destructor. The services installed by the constructor
// test it before use, since they can be called when no form exists.
TfrmMain* frmMain = nullptr;

namespace {

// Written without the dot: the dialog filters put "*." before it, and OpenDocument adds "." before
// comparing.
const char kDocumentExt[] = "kd6";

// Empty until SetDocumentChooser is called; OpenDocument then falls back on ChooseWithOpenDialog.
TfrmMain::TChooseDocument& DocumentChooser() {
  static TfrmMain::TChooseDocument chooser;
  return chooser;
}

// Until the document browser exists: the plain open dialog, no sheet or label.
bool ChooseWithOpenDialog(TfrmMain& Main, AnsiString& FileName, int& SheetNo, int& LabelNo) {
  // -1 tells OpenDocument to keep the sheet and label that the loaded file selects.
  SheetNo = LabelNo = -1;
  if (!Main.OpenDialog1->Execute()) return false;
  FileName = Main.OpenDialog1->FileName();
  return true;
}

AnsiString BareFileName(const AnsiString& FileName) { return ExtractFileName(FileName); }

AnsiString ApplicationFileMessage(const AnsiString& FileName) {
  return Format("ｱﾌﾟﾘｹｰｼｮﾝの実行に必要なﾌｧｲﾙ「%s」が開けませんでした"_sj, {BareFileName(FileName)});
}

// Narrows an owned record to the type wanted. Ownership moves only when the cast succeeds; a
// record of another type is deleted with Info, and both that case and a missing record answer
// null.
template <class T>
std::unique_ptr<T> Typed(std::unique_ptr<TExtraPaperInfo> Info) {
  if (auto* typed = dynamic_cast<T*>(Info.get())) {
    Info.release();
    return std::unique_ptr<T>(typed);
  }
  return nullptr;
}

// One side's paper with its three records, as the database holds them.
struct TSidePaper {
  std::unique_ptr<TPaperInfo> Paper;
  std::unique_ptr<TExPaperInfo> Ex;
  std::unique_ptr<TImagePaperInfo> Image;
  std::unique_ptr<TExVardelInfo> Vardel;

  // Works on the sheet that is current in Document, so the caller selects it with
  // SetCurrentSheetNo first. Records the database did not have are passed as null.
  void ApplyTo(TLabelData& Document, bool SeparatelyDesign) const {
    Document.SetPaperInfo(Paper.get());
    Document.SetSeparatelyDesign(SeparatelyDesign);
    Document.SetImagePaperInfo(Image.get());
    Document.SetExPaperInfo(Ex.get());
    Document.SetExVardelInfo(Vardel.get());
  }
};

// The paper of the setting "DefaultPaperName" (else the first of the
// database) as the front, the side paper behind it as the back; answers
// whether every label gets its own design.
bool ChooseDefaultPaper(TPapersV2* Papers, TSidePaper& Front, TSidePaper& Back) {
  // With no database or an empty one both sides stay without paper, and only the design setting
  // decides the answer.
  if (Papers && Papers->GetCount() > 0) {
    int index = Papers->IndexOfPaper(ReadSettingString("DefaultPaperName", ""));
    // An unknown or empty name gives an index out of range, for example -1, and the first paper is
    // taken instead.
    if (index < 0 || index >= Papers->GetCount()) index = 0;
    // A clone, because the landscape setting on the next line must not alter the paper held by the
    // database.
    Front.Paper = vn::paper::ClonePaper(*Papers->GetPaper(index));
    Front.Paper->SetLandscape(ReadSettingBool("DefaultLandScape", false));
    const AnsiString name = Front.Paper->PaperName();
    // The three extra records are stored under the paper's name in separate groups. Each may be
    // missing, which leaves its pointer null.
    Front.Ex = Typed<TExPaperInfo>(Papers->GetExtraPaperInfo("ExtraInfos", name));
    Front.Image = Typed<TImagePaperInfo>(Papers->GetExtraPaperInfo("PaperImages", name));
    Front.Vardel = Typed<TExVardelInfo>(Papers->GetExtraPaperInfo("ExtraVardelInfo", name));
    GetSidePaper(Back.Paper, Back.Ex, Back.Image, Back.Vardel, Front.Paper.get(), true);
  }
  // A free paper has no grid to share one design over.
  return dynamic_cast<TFreePaperInfo*>(Front.Paper.get()) ? true : ReadSettingBool("DefaultDesign", false);
}

}  // namespace

// Takes effect at the next OpenDocument without a file name. An empty function brings back the
// plain open dialog.
void TfrmMain::SetDocumentChooser(TChooseDocument Value) { DocumentChooser() = std::move(Value); }

bool AppHelpCommand(int Command, int Data) {
  TAppFrame* frame = AppFrame();
  // An installed OnHelp handler takes over the request and its answer is returned. The HTML help
  // is shown only when there is no frame or no handler.
  if (frame && frame->OnHelp()) {
    bool callHelp = true;
    return frame->OnHelp()(static_cast<uint16_t>(Command), Data, callHelp);
  }
  return ShowHtmlHelp(Command, Data);
}

TfrmMain::TfrmMain(TComponent* Owner) : TForm(Owner) {
  // Set before anything else is built, so that code called during construction already finds the
  // form here.
  frmMain = this;
  SetName("frmMain");
  SetPosition(poDesigned);
  // Lets the form see keys before the focused control does, which the key handlers set further
  // down need to pass them to the hosted window.
  SetKeyPreview(true);
  Constraints()->SetMinWidth(340);
  Constraints()->SetMinHeight(340);
  Font()->SetName("ＭＳ Ｐゴシック"_sj);
  Font()->SetCharset(SHIFTJIS_CHARSET);
  Font()->SetHeight(-12);

  StatusBar = new TStatusBar(this);
  StatusBar->SetName("StatusBar");
  StatusBar->SetParent(this);
  StatusBar->SetAlign(alBottom);
  FormPanel1 = new TFormPanel(this);
  FormPanel1->SetName("FormPanel1");
  FormPanel1->SetParent(this);
  FormPanel1->SetBevelOuter(bvNone);
  FormPanel1->SetTrapHelp(true);

  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->SetName("OpenDialog1");
  OpenDialog1->SetOptions({ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing});
  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->SetName("SaveDialog1");
  SaveDialog1->SetOptions({ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofEnableSizing});
  DropFile1 = new TDropFile(this);
  DropFile1->SetName("DropFile1");
  DropFile1->SetOneFileOnly(true);
  DropFile1->OnDrop = [this](TObject* Sender) { DropFile1Drop(Sender); };

  // The order from here to the menus is fixed: the actions and menus take ilCommand as their image
  // list, and the menus look up the actions by name. The list receives its pictures later, in
  // BuildMainImageLists.
  CreateMainPacks(*this);
  ilCommand = new TImageList(this);
  ilCommand->SetName("ilCommand");
  CreateMainActions(*this);
  // A changed printer list that moved the selection gets the paper's
  // settings again.
  SetPrinterSelectionChangedHandler([this] {
    if (TAction* a = FindAction("actPaperInfoToPrinter")) a->Execute();
  });
  CreateMainMenus(*this);
  // Created after the menus, because History1, its place in the file menu, comes from
  // CreateMainMenus.
  hmOpenFile = new THistoryManager(this);
  hmOpenFile->SetName("hmOpenFile");
  hmOpenFile->SetUseAccelerator(true);
  hmOpenFile->SetClearHistoryCaption("履歴の消去"_sj);
  hmOpenFile->SetRegistryKey("$(OpenFileHistory)");
  // The key first: the menu is read from it as soon as it is placed.
  hmOpenFile->SetMenuItem(History1);
  hmOpenFile->SetOnMenuClick([this](TObject*, const AnsiString& Item) { OpenDocument(Item); });
  // Gets no menu item here. RememberFile feeds it with the folders of opened and saved files.
  hmFileFolder = new THistoryManager(this);
  hmFileFolder->SetName("hmFileFolder");
  hmFileFolder->SetUseAccelerator(true);
  hmFileFolder->SetClearHistoryCaption("履歴の消去"_sj);
  hmFileFolder->SetRegistryKey("$(LabelDataHistory)");

  SetOnKeyDown([this](TObject*, uint16_t& Key, TShiftState Shift) { KeyToHosted(Key, Shift, true); });
  SetOnKeyUp([this](TObject*, uint16_t& Key, TShiftState Shift) { KeyToHosted(Key, Shift, false); });
  SetOnKeyPress([this](TObject*, char& Key) {
    // The hosted window is looked up at each key, because ShowSheet and ShowLayout replace it and
    // a stored pointer would go stale.
    THostedView* view = HostedView();
    if (view && view->OnKeyPress()) view->OnKeyPress()(view, Key);
  });
  SetOnShortCut([this](TWMKey& Msg, bool& Handled) {
    THostedView* view = HostedView();
    // Without a hosted window Handled keeps the value it came in with.
    if (view) Handled = view->IsShortCut(ShortCutFromMessage(Msg));
  });
  auto* appEvents = new TApplicationEvents(this);
  appEvents->SetName("ApplicationEvents1");
  // When the application gains or loses the focus during a drag, the release of the mouse button
  // may never arrive here, so a running drag is ended instead of being left hanging.
  auto cancelDrags = [](TObject*) { CancelMouseOperations(); };
  appEvents->SetOnActivate(cancelDrags);
  appEvents->SetOnDeactivate(cancelDrags);

  // The creation proper, in the order the rest of the program relies on.
  OpenProfileDatabase();
  CheckPaperFile();
  SetHelpClickHandler([this](TObject* Sender) { HelpButtonClick(Sender); });
  SetDialogBackgroundPack(ipDialogPattern);
  Application->SetShowHint(ReadSettingBool("DefaultShowHint", true));
  DropFile1->SetTarget(Handle());
  SetCaption(Application->Title());
  ShowSplash();
  // An empty document, so that LabelData() is not null before the first NewDocument or
  // OpenDocument.
  FLabelData = std::make_unique<TLabelData>();
  InitializeForm(this);
  // The restored place went to the window; the form keeps it as its bounds
  // (the frame's corner, the client's size, as the form places a window).
  const QWidget* placed = Handle();
  SetBounds(placed->x(), placed->y(), placed->width(), placed->height());
  FormPanel1->SetAlign(alClient);
  BuildMainImageLists(*this);
  // The title fills the first %s and the extension the other two, so a title T gives
  // "Tﾃﾞｰﾀ(*.kd6)|*.kd6" followed by the entry for all files.
  const AnsiString filter = Format("%sﾃﾞｰﾀ(*.%s)|*.%s|すべてのﾌｧｲﾙ(*.*)|*.*"_sj,
                                   {Application->Title(), AnsiString(kDocumentExt), AnsiString(kDocumentExt)});
  OpenDialog1->SetFilter(filter);
  SaveDialog1->SetFilter(filter);
  // Added to a name typed without an extension, so "card" is saved as "card.kd6" and later passes
  // the extension test in OpenDocument.
  SaveDialog1->SetDefaultExt(kDocumentExt);
  // What the layout window's move ghosts start with.
  MoveModeOptions().StepAngle = 30;
  MoveModeOptions().RotateOnCircum = true;
  MoveModeOptions().StepMove = true;

  SetProfilePictureService([](TPicture& Picture, bool IsFace) {
    if (!frmMain) return false;
    frmMain->GetProfilePicture(Picture, IsFace);
    return !IsPictureEmpty(&Picture);
  });
  // Hands out a pointer into the current document. It must be asked for again after a document is
  // created or opened, because the old object is then freed.
  CurrentDocumentProfile() = []() -> const TProfileInfo2* {
    return frmMain && frmMain->LabelData() ? &frmMain->LabelData()->Profile() : nullptr;
  };
}

TfrmMain::~TfrmMain() {
  // The hosted window goes first: it may still look at the document.
  FormPanel1->SetForm(nullptr);
  // A form created later has put itself into frmMain and installed its own handlers. Those must
  // survive the destruction of this one, so only the current form removes them.
  if (frmMain == this) {
    frmMain = nullptr;
    SetPrinterSelectionChangedHandler(nullptr);
    SetProfilePictureService(nullptr);
    CurrentDocumentProfile() = nullptr;
  }
  SetDialogBackgroundPack(nullptr);
  if (Application->MainForm() == this) Application->SetMainForm(nullptr);
}

// Null both when there is no such component and when the name belongs to something other than an
// action, so callers must either test it or know the name exists.
TAction* TfrmMain::FindAction(const AnsiString& Name) const { return dynamic_cast<TAction*>(FindComponent(Name)); }

TMatrixImagePack* TfrmMain::FindPack(const AnsiString& Name) const {
  return dynamic_cast<TMatrixImagePack*>(FindComponent(Name));
}

void TfrmMain::RunCommand(const char* Name) {
  if (TAction* action = FindAction(Name)) action->Execute();
}

// --- creation ------------------------------------------------------------------

AnsiString TfrmMain::GetProfileDBFileName() const {
  const AnsiString standard = AppExpandMacros("$(ProfileDB)");
  // Tries the stored path first, then the same file name in the profile folder. If the setting
  // names my.db in a folder that has gone, my.db in $(ProfileDBPath) is used when it exists.
  AnsiString name = ReadSettingString("ProfileDB", standard);
  if (FileExists(name)) return name;
  name = IncludeTrailingPathDelimiter(AppExpandMacros("$(ProfileDBPath)")) + ExtractFileName(name);
  if (FileExists(name)) return name;
  // The last resort is returned without a test for existence; OpenProfileDatabase finds out
  // whether it can be opened.
  return IncludeTrailingPathDelimiter(AppExpandMacros("$(ProfileDBPath)")) + ExtractFileName(standard);
}

void TfrmMain::OpenProfileDatabase() {
  const AnsiString name = GetProfileDBFileName();
  try {
    GlobalProfileDB().SetFileName(name);
    GlobalProfileDB().Open();
  } catch (const std::exception&) {
    AppMessageBoxText(ApplicationFileMessage(name), {bkOK}, 0, 0);
    Application->Terminate();
  }
}

// Opens the paper file only to learn whether that works; the storage is closed again at the end of
// the try block.
void TfrmMain::CheckPaperFile() {
  const AnsiString name = AppExpandMacros("$(PaperInfo)");
  try {
    TFileStorage check(name, 0);
  } catch (const std::exception&) {
    AppMessageBoxText(ApplicationFileMessage(name), {bkOK}, 0, 0);
    Application->Terminate();
  }
}

void TfrmMain::ShowSplash() {
  FSplash = new TfrmAbout(this);
  // Asks for a call of Notification when the splash window is destroyed. FSplash is reset there
  // and does not keep pointing at freed memory.
  FSplash->FreeNotification(this);
  FSplash->SetPosition(poScreenCenter);
  FSplash->SetPopupOwner(this);
  FSplash->Timer1->SetEnabled(true);
  FSplash->Show();
  // Paints at once, because the constructor still has work to do before messages are processed and
  // the window would stay blank until then.
  FSplash->Repaint();
}

bool TfrmMain::CloseQuery() {
  // The close question is the document's; the hosted window has its own.
  return TForm::CloseQuery() && CanCloseDocument();
}

void TfrmMain::DoClose(TCloseAction& Action) {
  TForm::DoClose(Action);
  // An OnClose handler can turn the action into caNone, which keeps the form open. The placement
  // is saved only when the close goes ahead.
  if (Action != caNone) SaveFormPlacement(Handle());
}

void TfrmMain::HelpButtonClick(TObject* Sender) {
  auto* control = dynamic_cast<TControl*>(Sender);
  TCustomForm* form = control ? GetParentForm(control) : nullptr;
  // A help context of 0 means that the form has no topic of its own. That case, and a sender that
  // is no control or has no form, opens the general help.
  if (form && form->HelpContext() != 0)
    AppHelpCommand(vn::shell::HELP_CONTEXT, form->HelpContext());
  else
    AppHelpCommand(vn::shell::HELP_FINDER, 0);
}

// --- the life of a document ----------------------------------------------------

void TfrmMain::NewDocument() {
  // A refusal leaves the current document as it is, but the profile setting after this block is
  // still taken care of.
  if (CanCloseDocument()) {
    TSidePaper front, back;
    const bool separately = ChooseDefaultPaper(dataMain ? dataMain->Papers() : nullptr, front, back);
    auto fresh = std::make_unique<TLabelData>();
    // Sheet 0 is the front and sheet 1 the back. Each is made current before its paper is applied,
    // and when no side paper was found the back gets the front's paper.
    fresh->SetCurrentSheetNo(0);
    front.ApplyTo(*fresh, separately);
    fresh->SetCurrentSheetNo(1);
    (back.Paper ? back : front).ApplyTo(*fresh, separately);
    fresh->SetCurrentSheetNo(0);
    // Filling in the default papers is not an edit by the user, so closing an untouched new
    // document must not ask to save it.
    fresh->SetModified(false);
    // Nothing of the old view may reach the new document, and the old one
    // stays alive until the view no longer looks at it.
    ClearLayoutModified();
    // An empty name sends Save to SaveAs and makes the title read 新規作成.
    SaveDialog1->SetFileName("");
    std::unique_ptr<TLabelData> previous = std::move(FLabelData);
    FLabelData = std::move(fresh);
    UpdateTitle();
    RunCommand("actPaperInfoToPrinter");
    ShowLayout();
  }
  RememberProfileDBSetting();
}

void TfrmMain::RememberProfileDBSetting() {
  // Acts only while the setting is empty. The file name in use is then written, so later calls
  // return here and the profile button is pressed no more than this once.
  if (!ReadSettingString("ProfileDB", "").empty()) return;
  WriteSettingString("ProfileDB", GetProfileDBFileName());
  if (THostedView* view = HostedView(); view && view->IsLayoutView()) view->PressProfileButton();
}

bool TfrmMain::OpenDocument(const AnsiString& FileName) {
  if (!CanCloseDocument()) return false;
  AnsiString name = FileName;
  int sheetNo = -1, labelNo = -1;
  if (name.empty()) {
    // The conditional makes a temporary copy of the chooser, and the reference keeps that copy
    // alive for the rest of the block.
    const TChooseDocument& choose = DocumentChooser() ? DocumentChooser() : TChooseDocument(ChooseWithOpenDialog);
    // Cancelling ends in an empty name, and the method returns false without a message.
    if (!choose(*this, name, sheetNo, labelNo)) name.clear();
  }
  if (name.empty()) return false;
  // The busy cursor lasts as long as this object, so each way out of the method restores it.
  IPtr<IUnknown> watch = ShowWatchCursor();
  const AnsiString previousName = SaveDialog1->FileName();
  std::unique_ptr<TLabelData> previous;
  try {
    // The file is read into a separate object. If reading fails, the current document is untouched
    // and previous is still null, so the handler below has nothing to put back.
    auto loaded = std::make_unique<TLabelData>();
    loaded->LoadFromFile(name);
    ClearLayoutModified();
    previous = std::move(FLabelData);
    FLabelData = std::move(loaded);
    SaveDialog1->SetFileName(name);
    // SameText ignores case, so CARD.KD6 counts as the current kind. For any other extension the
    // name is emptied, which makes Save ask for a new one, and the document counts as modified at
    // once.
    if (!SameText(ExtractFileExt(name), AnsiString(".") + kDocumentExt)) {
      // An older kind of document is saved under a new name.
      SaveDialog1->SetFileName("");
      FLabelData->SetModified(true);
    }
    // A document with two sheets accepts 0 and 1 here; -1 and anything too large keep the sheet
    // the file came with.
    if (sheetNo >= 0 && sheetNo < FLabelData->GetSheetCount()) FLabelData->SetCurrentSheetNo(sheetNo);
    if (labelNo >= 0) FLabelData->SetCurrentLabelNo(labelNo);
    UpdateTitle();
    ResetRememberedZooms();
    RunCommand("actPaperInfoToPrinter");
    // The document itself stores which of the two windows it was last shown in.
    if (FLabelData->SheetMode())
      ShowSheet();
    else
      ShowLayout();
    // The new view may have taken over the zoom of the one it replaced.
    ResetRememberedZooms();
    // Reached only after the view has been built, so a file that fails to open never enters the
    // histories from here.
    RememberFile(name);
    return true;
  } catch (const std::exception&) {
    if (previous) {
      // The view could not follow: the document it showed comes back.
      FLabelData = std::move(previous);
      SaveDialog1->SetFileName(previousName);
      UpdateTitle();
    }
    // A file that could not be opened is also taken out of the recent files.
    hmOpenFile->Remove(name);
    AppMessageBoxText(Format("指定されたファイルは「%s」のデータではありません"_sj, {Application->Title()}),
                      {bkOK}, 0, 0);
    return false;
  }
}

void TfrmMain::RememberFile(const AnsiString& FileName) {
  hmOpenFile->Add(FileName);
  hmFileFolder->Add(ExtractFilePath(FileName));
}

// Changes are recorded in two places: the document's own flag and the draw site of the layout
// window, whose edits are not yet in the document. Checking only one would lose work without a
// question.
bool TfrmMain::DocumentModified() const {
  if (FLabelData && FLabelData->Modified()) return true;
  TDrawSite* site = GetLayoutDrawSite();
  return site && SiteModified(*site);
}

// Resets only the flag; the objects in the layout window stay as they are. In the sheet view there
// is no draw site and nothing happens.
void TfrmMain::ClearLayoutModified() {
  if (TDrawSite* site = GetLayoutDrawSite()) SetSiteModified(*site, false);
}

bool TfrmMain::CanCloseDocument() {
  if (!DocumentModified()) return true;
  const TModalResult answer =
      AppMessageBox("データが修正されています\r\n保存しますか？"_sj, {bkYes, bkNo, bkCancel}, 0, 2);
  // No means that the changes may be dropped, so the caller goes on. Cancel, or closing the
  // question, stops it.
  if (answer == mrNo) return true;
  if (answer != mrYes) return false;
  Save();
  // Save returns nothing, so its success is read from the modified state. A cancelled save dialog
  // or a failed write leaves the document modified, and the caller then stops.
  return !DocumentModified();
}

namespace {

// Writes the document to FileName with the save time of now; on failure the
// document keeps its old save time and stays modified.
bool WriteDocument(TfrmMain& Main, const AnsiString& FileName, const std::function<void()>& Around = nullptr) {
  TLabelData& doc = *Main.LabelData();
  const TDateTime lastSave = doc.LastSave();
  try {
    IPtr<IUnknown> watch = ShowWatchCursor();
    // Brings the edits of the layout window into the document first; without it the file would
    // hold the state of the last commit.
    Main.CommitLayout();
    // Set before writing, so that the new time is part of the saved file. This is why the old
    // value must be put back on failure.
    doc.SetLastSave(Now());
    // Around replaces the plain save and must therefore write the file itself. An exception from
    // it is treated like a failed save.
    if (Around)
      Around();
    else
      doc.SaveToFile(FileName);
    return true;
  } catch (const std::exception&) {
    doc.SetLastSave(lastSave);
    doc.SetModified(true);
    return false;
  }
}

}  // namespace

void TfrmMain::Save() {
  // Empty for a new document and for one loaded from an older format; both must first be given a
  // name.
  const AnsiString name = SaveDialog1->FileName();
  if (name.empty())
    SaveAs();
  else
    SaveTo(name);
}

// The title and the histories change only after a successful write.
bool TfrmMain::SaveTo(const AnsiString& FileName) {
  if (!WriteDocument(*this, FileName)) {
    AppMessageBoxText("データの保存に失敗しました"_sj, {bkOK}, 0, 0);
    return false;
  }
  UpdateTitle();
  RememberFile(FileName);
  return true;
}

void TfrmMain::SaveAs() {
  // The dialog's file name is also the document's name, and choosing a file changes it. It is put
  // back when the user cancels, gives no name or the save fails.
  const AnsiString before = SaveDialog1->FileName();
  // A name the document could not be saved under does not become its name.
  if (!SaveDialog1->Execute() || SaveDialog1->FileName().empty() || !SaveTo(SaveDialog1->FileName()))
    SaveDialog1->SetFileName(before);
}

void TfrmMain::SaveCompressed() {
  const AnsiString before = SaveDialog1->FileName();
  if (!SaveDialog1->Execute()) return;
  const AnsiString name = SaveDialog1->FileName();
  // With no name chosen, the old one is restored and the ordinary SaveAs takes over, without
  // compression.
  if (name.empty()) {
    SaveDialog1->SetFileName(before);
    SaveAs();
    return;
  }
  TLabelData& doc = *FLabelData;
  // WriteDocument has already committed the layout window when it calls this function, so the
  // compression sees the latest edits.
  const bool saved = WriteDocument(*this, name, [&] {
    TPaperInfo* paper = doc.GetPaperInfo();
    // Without a paper one label is assumed, so only index 0 is compressed. A paper with 10 faces
    // gives indexes 0 to 9.
    const int count = paper ? paper->GetFaceCount() : 1;
    for (int i = 0; i < count; ++i) doc.CompressLabelData(i);
    // The profile's own choice is kept aside, because picture compression is switched on only for
    // this write. It is restored on success and on failure, and the exception is passed on so that
    // WriteDocument can report the failure.
    const bool compress = doc.Profile().CompressPictures();
    doc.Profile().SetCompressPictures(true);
    try {
      doc.SaveToFile(name);
    } catch (...) {
      doc.Profile().SetCompressPictures(compress);
      throw;
    }
    doc.Profile().SetCompressPictures(compress);
  });
  if (!saved) {
    SaveDialog1->SetFileName(before);
    AppMessageBoxText("データの圧縮保存に失敗しました"_sj, {bkOK}, 0, 0);
    return;
  }
  UpdateTitle();
  RememberFile(name);
}

// --- the hosted window ---------------------------------------------------------

THostedView* TfrmMain::HostedView() const { return dynamic_cast<THostedView*>(FormPanel1->Form()); }

// Does nothing without a hosted window or in the sheet view, so callers need not check which
// window is shown.
void TfrmMain::CommitLayout() {
  if (THostedView* view = HostedView(); view && view->IsLayoutView()) view->CommitLayout();
}

void TfrmMain::ReloadLayout() {
  if (THostedView* view = HostedView(); view && view->IsLayoutView()) view->ReloadLayout();
}

// CommitLayout must come before SetForm, while HostedView still answers with the old window.
// ReloadLayout comes after it and so reaches the new one.
void TfrmMain::HostForm(THostedView* Form) {
  CommitLayout();
  FormPanel1->SetForm(Form);
  ReloadLayout();
}

// No hosted window counts as consent, which lets the first window be shown.
bool TfrmMain::CloseHostedForm() {
  THostedView* view = HostedView();
  return !view || view->CloseQuery();
}

void TfrmMain::ReleaseHostedName() {
  // The window being replaced lives until its successor is hosted (it
  // writes its objects back then); its name already goes to the successor.
  if (THostedView* old = HostedView()) old->SetName("");
}

void TfrmMain::ShowSheet() {
  // If the hosted window refuses to close, nothing has been changed yet: mode, undo list and view
  // stay as they were.
  if (!CloseHostedForm()) return;
  ClearUndoList();
  // The mode is stored in the document, where OpenDocument reads it to choose the window.
  FLabelData->SetSheetMode(true);
  ReleaseHostedName();
  THostedView* view = CreateSheetWindow(*this);
  HostForm(view);
  // The sheet window is given its document here, after it has been hosted, because the
  // ReloadLayout inside HostForm acts only on a layout window.
  view->LoadDocument(FLabelData.get());
}

// Builds a new window even when the layout is already shown. NewDocument and OpenDocument depend
// on this to get a view of the document they have just put in place.
void TfrmMain::ShowLayout() {
  if (!CloseHostedForm()) return;
  ClearUndoList();
  FLabelData->SetSheetMode(false);
  ReleaseHostedName();
  HostForm(CreateLayoutWindow(*this));
}

// Null in the sheet view and when no window is hosted, so callers test it before use.
TDrawSite* TfrmMain::GetLayoutDrawSite() const {
  THostedView* view = HostedView();
  return view && view->IsLayoutView() ? view->DrawSite() : nullptr;
}

void TfrmMain::KeyToHosted(uint16_t& Key, TShiftState Shift, bool Down) {
  THostedView* view = HostedView();
  if (!view) return;
  const TKeyEvent& handler = Down ? view->OnKeyDown() : view->OnKeyUp();
  // The hosted window is passed as the sender, as if the key had been pressed there. Key goes by
  // reference, so the handler can change it for the form.
  if (handler) handler(view, Key, Shift);
}

void TfrmMain::DropFile1Drop(TObject*) {
  if (DropFile1->Files().Count() == 0) return;
  const AnsiString name = DropFile1->Files()[0];
  // The layout window is offered the file first. Only when it declines, or when the sheet is
  // shown, is the file opened as a document, with the usual question about unsaved changes.
  if (THostedView* view = HostedView(); view && view->IsLayoutView() && view->DropFile(name)) return;
  OpenDocument(name);
}

// --- titles, pictures, the about box -------------------------------------------

void TfrmMain::FormatDocumentTitle(const AnsiString& Format_, AnsiString& Text) const {
  const AnsiString& file = SaveDialog1->FileName();
  const AnsiString name = file.empty() ? "新規作成"_sj : ExtractFileName(file);
  // Macros are expanded before Format runs, so the %s for the name can come out of the macro
  // itself. UpdateTitle depends on this, as it passes nothing but $(TitleBarFormat).
  Text = Format(AppExpandMacros(Format_), {name});
}

void TfrmMain::UpdateTitle() {
  AnsiString title;
  FormatDocumentTitle("$(TitleBarFormat)", title);
  SetCaption(title);
}

bool TfrmMain::GetProfilePicture(TPicture& Picture, bool IsFace) {
  TProfileInfo2& profile = FLabelData->Profile();
  Picture.Assign(IsFace ? &profile.FacePicture() : &profile.MarkPicture());
  if (!IsPictureEmpty(&Picture)) return false;
  // In this image pack, index 0 stands in for a missing face and index 1 for a missing mark.
  mipUnknownProfile->GetImage(&Picture, IsFace ? 0 : 1);
  return !IsPictureEmpty(&Picture);
}

void TfrmMain::ShowAbout(bool Credits) {
  // Freed here, and owned by nobody: the splash may still hold the name.
  std::unique_ptr<TfrmAbout> box(new TfrmAbout(nullptr));
  box->SetPopupOwner(this);
  if (Credits) box->StartCredits();
  // Returns only when the box has been closed, so it is not freed while still on screen.
  box->ShowModal();
}

void TfrmMain::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  // The splash window can go away before the form does; the pointer is cleared at that moment.
  if (Operation == opRemove && AComponent == FSplash) FSplash = nullptr;
}
