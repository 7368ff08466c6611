#pragma once
// The picture packs of the main window, each one picture of "Images.res"
// cut into a grid, which the hosted windows and the dialogs draw their
// buttons from; and the image lists made from them for menus and tool bars.
// A pack joins the table with the artwork of the window that first uses it.
class TfrmMain;
class TImageList;
class TMatrixImagePack;

struct TMainPack {
  const char* Name;      // the component name ("mipCommand")
  const char* Resource;  // its picture in "Images.res"
  int Cols, Rows;
};

const TMainPack* MainPacks(int& Count);
// Every pack of the table, owned by the window; sets its pack members.
void CreateMainPacks(TfrmMain& Main);
// All pictures of Pack side by side, masked by the colour of pixel (0, 0).
void BuildImageList(TImageList& List, TMatrixImagePack& Pack);
