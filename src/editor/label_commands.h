#pragma once
// The main window's commands on the current label and sheet: the picture
// export, the orientation and one-design switches, the profile backup and
// the home page.
class TBitmap;
class TfrmMain;

// Commits the layout window, then renders the current label of the
// current sheet at Scale percent of the screen.
void RenderCurrentLabel(TfrmMain& Main, TBitmap& Bitmap, int Scale);
// "名刺イメージの出力": the picture dialog, then a bitmap or a JPEG at
// screen size, 180 or 360 dpi.
void ExportLabelPicture(TfrmMain& Main);
// The scale of a picture-dialog filter entry (1 to 6) and whether it is a JPEG.
int ExportScale(int FilterIndex);
bool ExportIsJPEG(int FilterIndex);

// The current side's paper turned to Landscape; asks first when a label
// holds objects. The hosted window is bound again in every case.
void SetPaperLandscape(TfrmMain& Main, bool Landscape);
// One design for every label, or one per label; asks first when objects
// would be copied over or dropped.
void SetSeparatelyDesign(TfrmMain& Main, bool Value);

// The profile database copied to a file the user names.
void SaveProfileBackup(TfrmMain& Main);
// Our own home page, a page of the help content.
void OpenHomepage();
