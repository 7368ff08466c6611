/*
 * Builds the controls that the picture browsers share and fills an image pack with the pictures of
 * a content folder. The builders only place and set up controls; the listing looks the folder up,
 * has the pack list its files and then strikes out those that are not pictures.
 */
#include "dialogs/pictures/source_dialogs_controls.h"

#include "base/app_frame.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/pictures/file_browser.h"
#include "graphics/image_packs.h"
#include "platform/rtl/file_utils.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/std_controls.h"

namespace vn::dialogs {

TRadioGroup* PutThumbnailSizeGroup(TWinControl* Parent, TComponent* Owner) {
  auto* group = Place<TRadioGroup>(Parent, Owner, "rgSize", 0, 0, 370, 52, "サイズ"_sj);
  group->SetAlign(alBottom);
  group->SetColumns(4);
  for (const char* s : {"50x50", "100x100", "150x150", "200x200"}) group->Items()->Add(s);
  group->SetItemIndex(1);
  return group;
}

int ThumbnailSizeOf(const TRadioGroup* Group) {
  static const int sizes[] = {50, 100, 150, 200};
  // The order matches the captions added in PutThumbnailSizeGroup. With nothing chosen (-1) the
  // edge is 100, the group's own default.
  const int i = Group->ItemIndex();
  return sizes[i >= 0 && i < 4 ? i : 1];
}

TPanel* PutWarningPanel(TWinControl* Parent, TComponent* Owner, const AnsiString& FirstLine) {
  auto* panel = Place<TPanel>(Parent, Owner, "pnlWarning", 0, 0, 200, 100);
  panel->SetAlign(alClient);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption(AnsiString());
  auto* text = Place<TLabel>(panel, Owner, "lblWarning", 0, 0, 200, 100);
  text->SetAlign(alClient);
  text->SetAlignment(taCenter);
  text->SetLayout(tlCenter);
  text->SetWordWrap(true);
  // The macros are expanded over the whole text, so FirstLine may contain them too.
  text->SetCaption(AppExpandMacros(FirstLine + "\r\n\r\n$(AppName)の\r\nCDを正しくセットしてください。"_sj));
  return panel;
}

TPanel* PutTopRow(TWinControl* Parent, TComponent* Owner, const AnsiString& Name) {
  auto* row = Place<TPanel>(Parent, Owner, Name, 0, 0, 200, 34);
  row->SetAlign(alTop);
  row->SetBevelOuter(bvNone);
  return row;
}

AnsiString ListContentPictures(TFolderImagePack* Pack, const AnsiString& Folder) {
  const AnsiString found = Folder.empty() ? AnsiString() : LocateContentFolderFile(Folder);
  if (found.empty()) {
    Pack->SetFileMask(AnsiString());
    Pack->FileList().Clear();
    return found;
  }
  // The mask covers the folder of the file found: for a file a.jpg in a folder, that folder's path
  // followed by *.*.
  const AnsiString mask = ExtractFilePath(found) + "*.*";
  // With the same mask the list is rebuilt explicitly, which brings back current files and undoes
  // the deletions of the last call.
  if (Pack->FileMask() == mask)
    Pack->BuildFileList();
  else
    Pack->SetFileMask(mask);
  // Whole extensions: ".peg" is no picture here.
  const AnsiString extensions = PictureFileExtensions();
  TStringList& files = Pack->FileList();
  // Runs backwards because Delete moves later entries down: deleting entry 1 of 3 moves entry 2,
  // already checked, to 1, and entry 0 is still next.
  for (int i = files.Count() - 1; i >= 0; --i)
    if (!IsPictureExtension(ExtractFileExt(files[i]), extensions)) files.Delete(i);
  return found;
}

}  // namespace vn::dialogs
