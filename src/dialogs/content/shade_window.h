#pragma once
// The figure galleries: the shade figures and the logo figures by genre,
// each figure with or without blurred edges and found by its printed ID;
// and "シェード図形の選択", the dialog that hosts one.
#include <memory>

#include "platform/vcl/forms.h"

class TAction;
class TBasicAction;
class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TFileImagePack;
class TFormPanel;
class TImageIDList;
class TLabel;
class TPanel;
class TPicture;
class TPictureEx;
class TRadioGroup;
class TShadeList;
class TfrmImageBrowser;

class TfrmShadeGalleryBrowser : public TForm {
  VN_CLASS(TfrmShadeGalleryBrowser, TForm)
 public:
  explicit TfrmShadeGalleryBrowser(TComponent* Owner = nullptr);
  ~TfrmShadeGalleryBrowser() override;

  TLabel* lblGenre;
  TComboBox* cmbGenre;
  TCheckBox* cbShade;
  TPanel* pnlID;
  TEdit* edtID;
  TButton* btnSearch;
  TRadioGroup* rgSize;
  TPanel* pnlWarning;
  TFormPanel* FormPanel1;
  TfrmImageBrowser* ImageBrowser;
  TFileImagePack* ImagePack;
  TAction* actClick;

  // Reads the logo figures' or the shade figures' index.
  void SetLogoMode(bool IsLogo);
  bool LogoMode() const { return FLogo; }
  // Null when the index was not found.
  TShadeList* Gallery() const { return FGallery.get(); }
  TImageIDList* IDList() const { return FIDs.get(); }
  void SelectFile(const AnsiString& FileName);
  // The chosen picture: blurred when asked for and the entry has one, else
  // plain, else the thumbnail; empty without a selection.
  AnsiString GetSelectedFile() const;
  bool HasSelection() const;
  void SetActivateAction(TBasicAction* Action);

  void LoadGallery();
  void ShowGenre();
  void cmbGenreChange();
  void cbShadeClick();
  void rgSizeClick();
  void edtIDChange();
  void btnSearchClick();
  void actClickExecute();

 protected:
  void DoShow() override;

 private:
  void UpdateImageIDs();
  int CurrentEntry() const;
  bool HasBlurName() const;
  int& Genre() const;
  bool& Blurred() const;
  std::unique_ptr<TShadeList> FGallery;
  std::unique_ptr<TImageIDList> FIDs;
  bool FLogo = false;
  bool FShowing = false;
};

class TfrmShadeSelecter : public TForm {
  VN_CLASS(TfrmShadeSelecter, TForm)
 public:
  explicit TfrmShadeSelecter(TComponent* Owner = nullptr);
  ~TfrmShadeSelecter() override;

  TFormPanel* FormPanel1;
  TfrmShadeGalleryBrowser* Gallery;
  TAction* actOK;
  TBitBtn* btnOK;
  TButton* btnCancel;

  void SetLogoMode(bool IsLogo) { Gallery->SetLogoMode(IsLogo); }
  // Selects the figure the picture was loaded from (its ImageID).
  void Preselect(const TPicture* Picture);
  TPictureEx& SelectedPicture() const { return *FSelectedPicture; }
  // OK: the chosen file into SelectedPicture; the dialog stays open when it
  // cannot be read.
  void actOKExecute();

 private:
  std::unique_ptr<TPictureEx> FSelectedPicture;
};

// Runs the figure dialog (Caption and HelpContext when given) on Picture's
// figure; on OK Picture takes the chosen one. False when cancelled.
bool ChooseShadeFigure(TComponent* Owner, bool LogoMode, TPicture& Picture, const AnsiString& Caption = "",
                       int HelpContext = 0);
