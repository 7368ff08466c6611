#pragma once
// The file-open dialog with a designed layout: the owner form is laid into
// the dialog as its background, and the dialog's own parts (labels, combo
// boxes, file list, name edit, buttons, tool bar) take the place and size
// of the placeholder controls of that form, or are hidden with them. The
// folder chooser TfrmSelectDir is its one user.
#include <memory>

#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"

class QFileDialog;
class TCustomOpenDialog;

class TPlaceHolders : public TPersistent {
  VN_CLASS(TPlaceHolders, TPersistent)
 public:
  enum Slot {
    phDialog,
    phHook,
    phLabelLocation,
    phLabelName,
    phLabelKind,
    phButtonOK,
    phButtonCancel,
    phButtonHelp,
    phComboLocation,
    phComboKind,
    phEditName,
    phCheckReadOnly,
    phListFile,
    phFileList2,
    phToolBar,
    phCount
  };
  explicit TPlaceHolders(TCustomOpenDialog* Owner = nullptr) : FOwner(Owner) {}
  TControl* Get(int S) const { return S >= 0 && S < phCount ? FSlots[S] : nullptr; }
  void Set(int S, TControl* Control);
  // Clears every slot that holds Control.
  void Forget(TComponent* Control);
  void Assign(const TPersistent* Source) override;
#define VN_SLOT(Name)                                 \
  TControl* Name() const { return FSlots[ph##Name]; } \
  void Set##Name(TControl* V) { Set(ph##Name, V); }
  VN_SLOT(LabelLocation)
  VN_SLOT(LabelName)
  VN_SLOT(LabelKind)
  VN_SLOT(ButtonOK)
  VN_SLOT(ButtonCancel)
  VN_SLOT(ButtonHelp)
  VN_SLOT(ComboLocation)
  VN_SLOT(ComboKind)
  VN_SLOT(EditName)
  VN_SLOT(CheckReadOnly)
  VN_SLOT(ListFile)
  VN_SLOT(ToolBar)
#undef VN_SLOT

 private:
  TCustomOpenDialog* FOwner;
  TControl* FSlots[phCount] = {};
};

class TCustomOpenDialog : public TComponent {
  VN_CLASS(TCustomOpenDialog, TComponent)
 public:
  explicit TCustomOpenDialog(TComponent* Owner = nullptr);
  ~TCustomOpenDialog() override;
  TPlaceHolders& PlaceHolders() const { return *FPlaceHolders; }
  void SetPlaceHolders(const TPlaceHolders& Value) { FPlaceHolders->Assign(&Value); }
  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value) { FTitle = Value; }
  const AnsiString& FileName() const { return FFileName; }
  void SetFileName(const AnsiString& Value) { FFileName = Value; }
  // "description|mask;mask|description|mask ..."
  const AnsiString& Filter() const { return FFilter; }
  void SetFilter(const AnsiString& Value) { FFilter = Value; }
  const AnsiString& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const AnsiString& Value) { FInitialDir = Value; }

  // Runs the dialog; true when the user confirmed a file (FileName holds it).
  bool Execute();
  // The running dialog, null when none runs (one at a time).
  QFileDialog* Dialog() const { return FDialog; }
  // Confirms the file name shown now (OnFileOK may refuse it).
  void ConfirmFile();

  TNotifyEvent OnFileOK, OnFolderChange, OnInitDone, OnSelChange, OnTypeChange;

 protected:
  void Notification(TComponent* Component, TOperation Operation) override;

 private:
  friend class TPlaceHolders;
  class Window;
  void Place(int Slot);
  void EmbedOwner();
  QFileDialog* FDialog = nullptr;
  std::unique_ptr<TPlaceHolders> FPlaceHolders;
  AnsiString FTitle, FFileName, FFilter, FInitialDir;
  std::vector<TComponent*> FRestore;  // controls, held as components: they may be going
};

// The folder chooser: a form of placeholders and its dialog, titled
// "パスの選択", with the file name "ttt" so that a folder alone can be
// confirmed; callers take the folder part of CustomOpenDialog1's file name.
class TfrmSelectDir : public TForm {
  VN_CLASS(TfrmSelectDir, TForm)
 public:
  explicit TfrmSelectDir(TComponent* Owner = nullptr);
  TCustomOpenDialog* CustomOpenDialog1;
  TShape *phLabelLocation1, *phLabelName1, *phLabelKind1, *phListFile1, *phComboLocation1, *phComboKind1,
      *phEditName1, *phButtonOk1, *phButtonCancel1, *phButtonHelp1, *phCheckReadOnly1, *phToolBar1;
};
