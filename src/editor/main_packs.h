#pragma once
// The picture packs of the main window, each one picture of "Images.res"
// cut into a grid, which the hosted windows and the dialogs draw their
// buttons from; and the image lists made from them for menus and tool bars.
class TfrmMain;
class TImageList;
class TMatrixImagePack;

struct TMainPack {
  const char* Name;      // the component name ("mipCommand")
  const char* Resource;  // its picture in "Images.res"
  int Cols, Rows;
  TMatrixImagePack* TfrmMain::*Member;
};

// The cells of mipStyle (and so of ilStyle): the text style tools first,
// then the layout window's select, zoom and move-option tools.
enum TStyleImage {
  siBold,
  siItalic,
  siUnderline,
  siStrikeOut,
  siLeftAlign,
  siCentering,
  siRightAlign,
  siEquality,
  siPenColor,
  siBrushColor,
  siSelectTool,
  siMagnify,
  siReduce,
  siFreeMove,
  siCircumMove,
  siParallelMove,
  siCircumRotate,
  siCircumPhased,
  si60Phase,
  si12Phase,
  si8Phase,
  siToggleMoveMode,
  siStyleImageCount
};

const TMainPack* MainPacks(int& Count);
// Every pack of the table, owned by the window; sets its pack members and
// makes the (still empty) image lists ilStyle and ilProfileCheck.
void CreateMainPacks(TfrmMain& Main);
// ilCommand, ilStyle and ilProfileCheck from their packs.
void BuildMainImageLists(TfrmMain& Main);
// All pictures of Pack side by side, masked by the colour of pixel (0, 0).
void BuildImageList(TImageList& List, TMatrixImagePack& Pack);
