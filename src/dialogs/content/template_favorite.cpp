/*
 * Shows a filtered view of a favourites file and edits that file. FList holds just the entries
 * that fit the working face, so adding and deleting load the complete file into a separate list,
 * change and save that, and then call Reload to rebuild the view. Saving FList instead would lose
 * the hidden favourites.
 */
#include "dialogs/content/template_favorite.h"

#include "base/app_frame.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "platform/rtl/file_utils.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

VN_PUBLISHED(TfrmTemplateFavorite) {}

TfrmTemplateFavorite::TfrmTemplateFavorite(TComponent* Owner) : TTemplatePanel(Owner, "frmTemplateFavorite") {
  lblWarning->SetCaption(AppExpandMacros("登録済みのテンプレートはありません"_sj));
  cmbLandscape->SetOnChange([this](TObject*) { cmbLandscapeChange(); });
  // Favourites of the collection are kept relative to it, so they survive its move.
  const TTemplateGroup group("Data\\Template\\Template.dat");
  AnsiString index;
  group.GetFileName(index);
  // Stays empty when the collection is not found; the list then keeps each entry's relative mark
  // as it was read.
  if (!index.empty()) FBaseFolder = ExtractFilePath(index);
}

TfrmTemplateFavorite::~TfrmTemplateFavorite() { frmBrowser->SetImagePack(nullptr); }

AnsiString TfrmTemplateFavorite::FileName() { return AppExpandMacros("$(FavoriteTemplate)"); }

void TfrmTemplateFavorite::SetFaceInfo(const TFaceInfo& Face) {
  TakeFace(Face);
  cmbLandscapeChange();
}

void TfrmTemplateFavorite::cmbLandscapeChange() {
  // The working face comes first because Reload filters by it.
  ChooseWorkingFace();
  Reload();
  ApplySize();
}

// A file that does not exist yet counts as read and gives an empty list, so the first favourite
// can be added.
bool TfrmTemplateFavorite::LoadFile(TTemplateList& List) const {
  List.Clear();
  List.SetBaseFolder(FBaseFolder);
  try {
    List.LoadFromFile(FileName());
    return true;
  } catch (const Exception& e) {
    AppMessageBoxText(e.Message(), {bkOK}, 0, 0);
    return false;
  }
}

bool TfrmTemplateFavorite::SaveFile(const TTemplateList& List) const {
  try {
    List.SaveToFile(FileName());
    return true;
  } catch (const Exception& e) {
    AppMessageBoxText(e.Message(), {bkOK}, 0, 0);
    return false;
  }
}

void TfrmTemplateFavorite::Reload() {
  Refill([this] {
    FList.Clear();
    FList.SetBaseFolder(FBaseFolder);
    try {
      FList.LoadFromFile(FileName());
    } catch (const Exception&) {
      // Shown as no favourites; adding reports the file.
      FList.Clear();
    }
    FList.Refresh(&FWorkFace);
  });
  ShowWarning(FList.GetCount() == 0);
}

void TfrmTemplateFavorite::AddFavorite(const TTemplateInfo& Info) {
  TTemplateList list;
  if (!LoadFile(list)) return;
  if (!list.Add(Info)) {
    Reload();
    AppShowMessage("このテンプレートは登録済みです"_sj);
    return;
  }
  const bool saved = SaveFile(list);
  Reload();
  if (saved) AppShowMessage("お気に入りに追加しました"_sj);
}

void TfrmTemplateFavorite::DeleteSelectedFavorite() {
  const TTemplateInfo* selected = SelectedEntry();
  if (!selected) return;
  const TTemplateInfo gone = *selected;
  TTemplateList list;
  if (!LoadFile(list)) return;
  // The entry is matched by value, since the list just loaded holds its own objects.
  list.Remove(gone);
  SaveFile(list);
  Reload();
}
