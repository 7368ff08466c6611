#pragma once
// The picture-file browser: the picture files of any folder as thumbnails
// or details, with a folder history ("$(UserImageHistory)").
#include "platform/vcl/forms.h"

class TAction;
class TBasicAction;
class TButton;
class TCheckBox;
class TEdit;
class TFileImagePack;
class TFormPanel;
class TGroupBox;
class THistoryManager;
class TLabel;
class TPopupMenu;
class TRadioGroup;
class TSpeedButton;
class TfrmImageBrowser;

class TfrmImageFileBrowser : public TForm {
  VN_CLASS(TfrmImageFileBrowser, TForm)
 public:
  explicit TfrmImageFileBrowser(TComponent* Owner = nullptr);
  ~TfrmImageFileBrowser() override;

  TLabel* lblPath;
  TEdit* edtPath;
  TSpeedButton* btnHistory;
  TButton* btnReference;
  TFormPanel* FormPanel1;
  TRadioGroup* rgSize;
  TGroupBox* gbView;
  TCheckBox* cbViewReport;
  TfrmImageBrowser* ImageBrowser;
  TFileImagePack* ImagePack;
  THistoryManager* History;
  TPopupMenu* popupHistory;
  TAction* actHistory;

  // The current folder, with a trailing "/".
  const AnsiString& Folder() const { return FFolder; }
  bool Shown() const { return FShown; }

  void ShowFile(const AnsiString& FileName);
  bool HasSelection() const;
  AnsiString GetSelectedFileName() const;
  void SetDblClickAction(TBasicAction* Action);

  // Lists the folder of edtPath.
  void BuildList();
  // Takes Folder into the history and edtPath, and lists it.
  void OpenFolder(const AnsiString& Folder);
  // What the first paint does: lists the folder and selects the pending file.
  void FirstShow();
  void btnReferenceClick();
  // The folder the chooser gave (a file name in it).
  void SetChosenFolder(const AnsiString& Chosen);
  void edtPathKeyPress(char& Key);
  void actHistoryExecute();
  void HistoryItemClick(const AnsiString& Folder);
  void cbViewReportClick();
  void rgSizeClick();

 protected:
  void Paint() override;

 private:
  void SelectPendingFile();
  AnsiString FFolder;
  AnsiString FPendingFile;
  bool FShown = false;
};
