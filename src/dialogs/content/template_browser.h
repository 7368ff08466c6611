#pragma once
// The template collection shown by the previews of its labels, by
// orientation, genre and sub-genre, restricted to labels of the shape of
// the label being designed. TTemplatePanel is what it shares with the
// favourites panel: the thumbnails, their size and the two face records.
#include <functional>
#include <memory>

#include "dialogs/content/template_info.h"
#include "layout/faces/face_info.h"
#include "platform/vcl/forms.h"

class TBasicAction;
class TComboBox;
class TCustomImagePack;
class TFormPanel;
class TfrmImageBrowser;
class TLabel;
class TMatrixImagePack;
class TPanel;
class TPictureEx;
class TRadioGroup;

// The collection index's names: Genre[/SubGenre] followed by a suffix.
constexpr const char* kLandscapeSuffix = "|H";
constexpr const char* kPortraitSuffix = "|V";

// The genres of the names holding Suffix, each once, in order.
void ListGenres(const TStrings& Names, const AnsiString& Suffix, TStrings& Genres);
// The sub-genres of Genre among the names holding Suffix, each once.
void ListSubGenres(const TStrings& Names, const AnsiString& Suffix, const AnsiString& Genre, TStrings& SubGenres);
// The first name of Genre and SubGenre (empty: a genre without sub-genres);
// -1 for none.
int FindEntry(const TStrings& Names, const AnsiString& Suffix, const AnsiString& Genre,
              const AnsiString& SubGenre);
// 1 (portrait) when the bleed is at least as high as wide, else 0: a square
// label counts as portrait.
int FaceOrientation(const TFaceInfo& Face);
// Face with its bleed rectangle turned a quarter (left and top, right and
// bottom exchanged).
void TransposeFace(const TFaceInfo& Face, TFaceInfo& Turned);

class TTemplatePanel : public TForm {
  VN_CLASS(TTemplatePanel, TForm)
 public:
  ~TTemplatePanel() override;

  TPanel* pnlTop;
  TLabel* lblLandscape;
  TComboBox* cmbLandscape;
  TPanel* pnlWarning;
  TLabel* lblWarning;
  TRadioGroup* rgSize;
  TFormPanel* fpnlBrowser;
  TfrmImageBrowser* frmBrowser;
  TCustomImagePack* CustomImagePack1;
  TMatrixImagePack* MatrixImagePack1;

  bool HasSelection() const { return SelectedEntry() != nullptr; }
  // The selected entry, owned by the panel; null when none.
  virtual TTemplateInfo* GetSelected() { return SelectedEntry(); }
  void SetOKAction(TBasicAction* Action);
  const TTemplateList& Entries() const { return FList; }
  // The face the entries are filtered by: the given one, turned when the
  // other orientation is chosen.
  const TFaceInfo& WorkingFace() const { return FWorkFace; }
  int OwnOrientation() const { return FOwnOrientation; }

 protected:
  TTemplatePanel(TComponent* Owner, const AnsiString& Name);
  // The given face, its orientation chosen in cmbLandscape.
  void TakeFace(const TFaceInfo& Face);
  // The working face for the orientation chosen.
  void ChooseWorkingFace();
  const AnsiString& Suffix() const;
  // With the loader held off: Load refills the list, then the thumbnails.
  void Refill(const std::function<void()>& Load);
  void ApplySize();
  void ShowWarning(bool Show);
  TTemplateInfo* SelectedEntry() const;

  TTemplateList FList;
  TFaceInfo FWorkFace, FGivenFace;
  int FOwnOrientation = 0;

 private:
  void GetImage(TPictureEx* Picture, int Index);
};

class TfrmTemplateBrowser : public TTemplatePanel {
  VN_CLASS(TfrmTemplateBrowser, TTemplatePanel)
 public:
  explicit TfrmTemplateBrowser(TComponent* Owner = nullptr);
  ~TfrmTemplateBrowser() override;

  TLabel* lblGenre;
  TComboBox* cmbGenre;
  TComboBox* cmbSubGenre;

  // Also remembers the item for the next dialog.
  TTemplateInfo* GetSelected() override;
  void SetFaceInfo(const TFaceInfo& Face);
  // The handlers of the three lists, as a choice of the user runs them.
  void cmbLandscapeChange();
  void cmbGenreChange();
  void cmbSubGenreChange();
  bool CollectionFound() const { return !FGroup->NotFound(); }

 private:
  std::unique_ptr<TTemplateGroup> FGroup;
  TStringList FNames;
};
