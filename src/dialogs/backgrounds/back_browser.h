#pragma once
// The background collection browser: the genres ("方向") and sub-genres
// ("ジャンル") of the collection index, the pictures of the chosen folder,
// and a search by the picture IDs of the printed catalogue.
#include <memory>

#include "platform/vcl/forms.h"

class TBackGroundList;
class TBasicAction;
class TButton;
class TComboBox;
class TEdit;
class TFolderImagePack;
class TFormPanel;
class TImageIDList;
class TLabel;
class TPanel;
class TRadioGroup;
class TfrmImageBrowser;

class TfrmBackImageBrowser : public TForm {
  VN_CLASS(TfrmBackImageBrowser, TForm)
 public:
  explicit TfrmBackImageBrowser(TComponent* Owner = nullptr);
  ~TfrmBackImageBrowser() override;

  TPanel* pnlTop;
  TLabel* lblGenre;
  TComboBox* cmbGenre;
  TLabel* lblSubGenre;
  TComboBox* cmbSubGenre;
  TPanel* pnlImageID;
  TEdit* edtImageID;
  TButton* btnImageID;
  TRadioGroup* rgSize;
  TPanel* pnlWarning;
  TFormPanel* FormPanel1;
  TfrmImageBrowser* ImageBrowser;
  TFolderImagePack* ImagePack;

  TBackGroundList* Collection() const { return FList.get(); }
  void SelectGenreByName(const AnsiString& Name);
  void SelectFile(const AnsiString& Path);
  AnsiString GetSelectedFile() const;
  bool HasSelection() const;
  bool IsTiled() const;
  void SetDblClickAction(TBasicAction* Action);

  // What the window does on its own, callable by tests.
  void FirstPaint();
  void FillSubGenres();
  void ListFolder();
  void cmbGenreChange();
  void cmbSubGenreChange();
  void btnImageIDClick();
  void edtImageIDChange();
  void rgSizeClick();

 protected:
  void Paint() override;

 private:
  std::unique_ptr<TBackGroundList> FList;
  std::unique_ptr<TImageIDList> FIDs;
  bool FPainted = false;
  bool FFilling = false;
};
