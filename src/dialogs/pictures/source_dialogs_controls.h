#pragma once
// Parts the picture choosers and their browsers build alike (controls are
// placed with Place of dialog_build.h): the thumbnail-size group, and the warning shown
// where a collection is missing.
#include "dialogs/frame/dialog_build.h"
#include "platform/vcl/controls.h"

class TFolderImagePack;
class TPanel;
class TRadioGroup;

namespace vn::dialogs {

// "サイズ" with 50x50 ... 200x200 in four columns, 100x100 chosen; aligned
// to the bottom of Parent.
TRadioGroup* PutThumbnailSizeGroup(TWinControl* Parent, TComponent* Owner);
// The thumbnail edge the group's choice stands for (50, 100, 150 or 200).
int ThumbnailSizeOf(const TRadioGroup* Group);
// A panel filling Parent with the lines centred, macros expanded.
TPanel* PutWarningPanel(TWinControl* Parent, TComponent* Owner, const AnsiString& FirstLine);
// The top row of a browser: a panel for the genre or folder controls.
TPanel* PutTopRow(TWinControl* Parent, TComponent* Owner, const AnsiString& Name);

// Lists the picture files of the content folder Folder (by whole
// extension) into Pack; the file found there, empty (and an empty list)
// when the folder is missing or empty.
AnsiString ListContentPictures(TFolderImagePack* Pack, const AnsiString& Folder);

}  // namespace vn::dialogs
