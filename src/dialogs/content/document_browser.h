#pragma once
// The documents of a folder shown by the previews of their labels, and the
// main window's open dialog that hosts them.
#include <memory>

#include "dialogs/content/template_info.h"
#include "layout/faces/face_info.h"
#include "platform/vcl/forms.h"

class TAction;
class TBasicAction;
class TButton;
class TCustomImagePack;
class TEdit;
class TFormPanel;
class TfrmImageBrowser;
class THistoryManager;
class TMatrixImagePack;
class TPictureEx;
class TPopupMenu;
class TRadioGroup;
class TSpeedButton;

// The picture of a catalogue entry: white for a whole file, else its
// label's stored preview; empty when there is none (or it cannot be read).
void LoadEntryPicture(const TTemplateInfo& Entry, TPictureEx& Picture);
// The pack of the mark shown for a document of the first generation, owned
// by Owner and read at once, on the window thread (the thumbnail loader
// would race for it).
TMatrixImagePack* MakeVersionOneMarkPack(TComponent* Owner, const char* Name);

class TfrmLabelDataBrowser : public TForm {
  VN_CLASS(TfrmLabelDataBrowser, TForm)
 public:
  explicit TfrmLabelDataBrowser(TComponent* Owner = nullptr);
  ~TfrmLabelDataBrowser() override;

  TEdit* edtPath;
  TButton* btnReference;
  TSpeedButton* btnHistory;
  TPopupMenu* popupHistory;
  THistoryManager* HistoryManager1;
  TRadioGroup* rgSize;
  TFormPanel* fpnlBrowser;
  TfrmImageBrowser* frmBrowser;
  TCustomImagePack* CustomImagePack1;
  TMatrixImagePack* MatrixImagePack1;

  bool HasSelection() const;
  // The selected entry, owned by the browser; null when none.
  TTemplateInfo* GetSelected() const;
  void SetOKAction(TBasicAction* Action);
  void SetPurpose(const AnsiString& Purpose);
  const AnsiString& Folder() const { return FFolder; }
  const TTemplateList& Entries() const { return FList; }
  // Reads the folder in edtPath again.
  void Rescan();
  // "参照": the folder chooser, then the chosen folder.
  void ChooseFolder();
  // A folder of the history menu.
  void HistoryClick(const AnsiString& Folder);

 protected:
  void Paint() override;

 private:
  void ApplySize();
  void GetImage(TPictureEx* Picture, int Index);
  TTemplateList FList;
  TFaceInfo FFace;
  AnsiString FFolder;
  bool FScanned = false;
};

class TfrmOpenFile : public TForm {
  VN_CLASS(TfrmOpenFile, TForm)
 public:
  explicit TfrmOpenFile(TComponent* Owner = nullptr);

  TFormPanel* fpnlBrowser;
  TfrmLabelDataBrowser* frmLabelDataBrowser;
  TAction* actOK;
  TButton* btnOK;
  TButton* btnCancel;
  TButton* btnHelp;

  TTemplateInfo* GetSelected() const { return frmLabelDataBrowser->GetSelected(); }
};

// The main window's open command through TfrmOpenFile: the file, and the
// sheet and label to show.
bool ChooseDocumentByPreview(TComponent* Owner, AnsiString& FileName, int& SheetNo, int& LabelNo);

// The main window's open command asks ChooseDocumentByPreview.
void InstallDocumentBrowser();
