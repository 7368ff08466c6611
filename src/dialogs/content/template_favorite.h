#pragma once
// The user's favourite templates, kept in "$(FavoriteTemplate)" and shown
// by the previews of their labels; a favourite whose document is gone or
// no longer fits is hidden but stays in the file.
#include "dialogs/content/template_browser.h"

class TfrmTemplateFavorite : public TTemplatePanel {
  VN_CLASS(TfrmTemplateFavorite, TTemplatePanel)
 public:
  explicit TfrmTemplateFavorite(TComponent* Owner = nullptr);
  ~TfrmTemplateFavorite() override;

  void SetFaceInfo(const TFaceInfo& Face);
  void cmbLandscapeChange();
  // Reads the favourites file again.
  void Reload();
  // Adds Info to the file and says whether it was there already. A file
  // that cannot be read or written is reported and left as it was.
  void AddFavorite(const TTemplateInfo& Info);
  void DeleteSelectedFavorite();
  // "$(FavoriteTemplate)" expanded.
  static AnsiString FileName();

 private:
  // The favourites file's list; false (reported) when it cannot be read.
  bool LoadFile(TTemplateList& List) const;
  // False (reported) when it cannot be written.
  bool SaveFile(const TTemplateList& List) const;
  AnsiString FBaseFolder;
};
