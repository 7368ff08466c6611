#pragma once
// The logo style gallery: ready-made logo designs, stored as documents of
// the style collection, by genre, shown by their labels' previews in the
// shape of the face the logo is made for.
#include <memory>

#include "dialogs/content/template_info.h"
#include "layout/faces/face_info.h"
#include "platform/vcl/forms.h"

class TBasicAction;
class TComboBox;
class TCustomImagePack;
class TFormPanel;
class TLabel;
class TMatrixImagePack;
class TPanel;
class TPictureEx;
class TRadioButton;
class TfrmImageBrowser;

class TfrmLogoStyleBrowser : public TForm {
  VN_CLASS(TfrmLogoStyleBrowser, TForm)
 public:
  explicit TfrmLogoStyleBrowser(TComponent* Owner = nullptr);
  ~TfrmLogoStyleBrowser() override;

  TLabel* lblGenre;
  TComboBox* cmbGenre;
  TRadioButton* rbSize50;
  TRadioButton* rbSize100;
  TPanel* pnlWarning;
  TFormPanel* FormPanel1;
  TfrmImageBrowser* ImageBrowser;
  TCustomImagePack* ImagePack;
  TMatrixImagePack* MarkPack;

  // The genres that suit FaceInfo's shape, for its purpose's section.
  void Load(const TFaceInfo& FaceInfo);
  void SelectGenre(int Index);
  bool HasSelection() const;
  // Null without a selection; owned by the gallery.
  const TTemplateInfo* GetSelectedEntry() const;
  const TTemplateList& Entries() const { return FList; }
  TTemplateGroup& Group() const { return *FGroup; }
  void SetClickAction(TBasicAction* Action);
  void SetDblClickAction(TBasicAction* Action);
  void UpdateThumbnailSize();

 private:
  void GetImage(TPictureEx* Picture, int Index);
  std::unique_ptr<TTemplateGroup> FGroup;
  TTemplateList FList;
  TFaceInfo FFace;
  bool FShowing = false;
};
