#pragma once
// The main window: it owns the open document and shows it in the sheet
// window or the layout window, hosted in its form panel. It makes, opens,
// saves and closes documents, never dropping a change without asking,
// keeps the title and the recent-file lists, passes keys and dropped files
// to the hosted window, and holds the picture packs the windows draw from.
//
// A document is replaced only by one that loaded completely: a failed open
// leaves the open document, its name and its file as they were; a failed
// save leaves the document modified and the old file untouched.
#include <functional>
#include <memory>

#include "base/controls/form_panel.h"
#include "base/controls/image_pack_controls.h"
#include "base/controls/notifiers.h"
#include "base/recent_history.h"
#include "editor/hosted_view.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/bars.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/image_list.h"

class TLabelData;
class TDrawSite;
class TfrmAbout;
class TPicture;

class TfrmMain : public TForm {
  VN_CLASS(TfrmMain, TForm)
 public:
  explicit TfrmMain(TComponent* Owner = nullptr);
  ~TfrmMain() override;

  TFormPanel* FormPanel1;
  TStatusBar* StatusBar;
  TOpenDialog* OpenDialog1;
  TSaveDialog* SaveDialog1;
  TDropFile* DropFile1;
  THistoryManager* hmOpenFile;
  THistoryManager* hmFileFolder;
  // The command list (its VCL class name is taken by the undo list here).
  TCustomActionList* ActionList1;
  TPopupMenu* popupFile;
  TPopupMenu* popupHelp;
  TMenuItem* menuRecent;
  TMenuItem* History1;
  TImageList* ilCommand;
  TImageList* ilStyle;
  TImageList* ilProfileCheck;
  // The picture packs (main_packs.cpp), owned by the window.
  TMatrixImagePack* ipDialogPattern;
  TMatrixImagePack* mipCommand;
  TMatrixImagePack* mipStyle;
  TMatrixImagePack* mipUnknownProfile;
  TMatrixImagePack* ipTool00;
  TMatrixImagePack* ipTool01;
  TMatrixImagePack* ipTool02;
  TMatrixImagePack* ipBtnBase;
  TMatrixImagePack* ipToolSide;
  TMatrixImagePack* ipToolSideSheet;
  TMatrixImagePack* ipProfileIcon;
  TMatrixImagePack* ipPaperIcon;
  TMatrixImagePack* mipProfileEdit;
  TMatrixImagePack* mipProfileSelect;
  TMatrixImagePack* mipPaperSelect;
  TMatrixImagePack* mipPaperSeparately;
  TMatrixImagePack* mipTemplatePrint;
  TMatrixImagePack* mipFrontReverse;
  TMatrixImagePack* mipProfileCheck;
  TMatrixImagePack* ipAutoScale;

  // The open document, owned; replaced by a new object for a new document.
  TLabelData* LabelData() const { return FLabelData.get(); }
  // An action of ActionList1 by name ("actSave"), null when none.
  TAction* FindAction(const AnsiString& Name) const;
  // A picture pack of the window by name ("mipCommand"), null when none.
  TMatrixImagePack* FindPack(const AnsiString& Name) const;

  // --- the life of a document ------------------------------------------------
  // A new document on the default paper, after the close question.
  void NewDocument();
  // After the close question; an empty name asks for the file. True when a
  // document was loaded.
  bool OpenDocument(const AnsiString& FileName);
  // The close question: true when the document may go.
  bool CanCloseDocument();
  void Save();
  void SaveAs();
  void SaveCompressed();

  // --- the hosted window -----------------------------------------------------
  THostedView* HostedView() const;
  void CommitLayout();
  void ReloadLayout();
  void HostForm(THostedView* Form);
  bool CloseHostedForm();
  void ShowSheet();
  void ShowLayout();
  // The canvas of the hosted layout window, null otherwise.
  TDrawSite* GetLayoutDrawSite() const;

  // --- titles, help and the rest ---------------------------------------------
  void UpdateTitle();
  // Format's macros expanded and its %s replaced by the document's name.
  void FormatDocumentTitle(const AnsiString& Format, AnsiString& Text) const;
  // The document profile's face or mark picture; true when it had none and
  // the placeholder was loaded instead.
  bool GetProfilePicture(TPicture& Picture, bool IsFace);
  AnsiString GetProfileDBFileName() const;
  // The about box, modal; with Credits its staff roll.
  void ShowAbout(bool Credits);
  // The splash shown at creation until it closes itself.
  TfrmAbout* Splash() const { return FSplash; }
  bool CloseQuery() override;

  // How OpenDocument asks for a file: the file, and the sheet and label to
  // show (-1: as stored). False when the user cancelled.
  using TChooseDocument = std::function<bool(TfrmMain& Main, AnsiString& FileName, int& SheetNo, int& LabelNo)>;
  static void SetDocumentChooser(TChooseDocument Chooser);

 protected:
  void DoClose(TCloseAction& Action) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void OpenProfileDatabase();
  void CheckPaperFile();
  void ShowSplash();
  bool SaveTo(const AnsiString& FileName);
  void RememberProfileDBSetting();
  bool DocumentModified() const;
  void ClearLayoutModified();
  void RememberFile(const AnsiString& FileName);
  void ReleaseHostedName();
  void RunCommand(const char* Name);
  void HelpButtonClick(TObject* Sender);
  void KeyToHosted(uint16_t& Key, TShiftState Shift, bool Down);
  void DropFile1Drop(TObject* Sender);

  std::unique_ptr<TLabelData> FLabelData;
  TfrmAbout* FSplash = nullptr;
};

extern TfrmMain* frmMain;

// Asks the window's help: a context, or the contents (HELP_FINDER).
bool AppHelpCommand(int Command, int Data);
