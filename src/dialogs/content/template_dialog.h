#pragma once
// The template dialog of the main window's template command: the
// collection, the user's saved documents and the favourites on three tabs,
// each restricted to labels that fit the label being designed.
#include "dialogs/content/document_browser.h"
#include "dialogs/content/template_browser.h"
#include "dialogs/content/template_favorite.h"

class TAction;
class TBitBtn;
class TButton;
class TDOList;
class TNotebook;
class TTabbedPanel;

class TfrmTemplate2 : public TForm {
  VN_CLASS(TfrmTemplate2, TForm)
 public:
  explicit TfrmTemplate2(TComponent* Owner = nullptr);
  ~TfrmTemplate2() override;

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TFormPanel* fpnlTemplate;
  TFormPanel* fpnlFile;
  TFormPanel* fpnlFavorite;
  TfrmTemplateBrowser* frmTemplateBrowser;
  TfrmLabelDataBrowser* frmLabelDataBrowser;
  TfrmTemplateFavorite* frmTemplateFavorite;
  TAction* actOK;
  TAction* actAddFavorite;
  TAction* actDelFavorite;
  TBitBtn* btnOK;
  TButton* btnCancel;
  TButton* btnAddFavorite;
  TButton* btnDelFavorite;
  TButton* btnHelp;

  // A face without a purpose stands for a business card.
  void SetFaceInfo(const TFaceInfo& Face);
  bool HasTemplates() const { return FHasTemplates; }
  // The chosen label's objects in write order and its bleed rectangle on
  // its paper; nothing (Rect as it was) when none is chosen.
  void GetTemplateObjects(TDOList& List, TRect& Rect);
  // The entry chosen on the current page, null when none.
  TTemplateInfo* GetSelected() const;
  // Shows page Page (0 collection, 1 saved documents, 2 favourites).
  void SelectPage(int Page);

 private:
  bool FHasTemplates = false;
};

// The help context of the dialog.
constexpr int kTemplateHelpContext = 5009;
