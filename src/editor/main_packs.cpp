/*
 * Loads the window's button pictures from one table and turns three of them into image lists.
 * CreateMainPacks walks the table, sets each pack's grid and resource before loading it, and
 * stores the pack in the window through the row's member pointer. BuildMainImageLists must run
 * after it, since it reads those packs. It also needs ilCommand, which is not created here, to
 * exist by then.
 */
#include "editor/main_packs.h"

#include "editor/main_form.h"
#include "graphics/skin_resources.h"

namespace {

using namespace vn::graphics::skin::names;

// The two numbers are columns and rows, so mipCommand is cut into 7 x 5 = 35 cells. mipStyle takes
// its columns from the enum: a tool added before siStyleImageCount needs its own cell at the same
// place in the picture, or the cut no longer fits.
const TMainPack kPacks[] = {
    {"ipDialogPattern", DialogPattern, 1, 1, &TfrmMain::ipDialogPattern},
    {"mipCommand", ILCommandOn, 7, 5, &TfrmMain::mipCommand},
    {"mipStyle", ILStyleOn, siStyleImageCount, 1, &TfrmMain::mipStyle},
    {"mipUnknownProfile", UnknownProfile, 2, 1, &TfrmMain::mipUnknownProfile},
    {"ipTool00", Tool00, 1, 1, &TfrmMain::ipTool00},
    {"ipTool01", Tool01, 1, 1, &TfrmMain::ipTool01},
    {"ipTool02", Tool02, 1, 1, &TfrmMain::ipTool02},
    {"ipBtnBase", BtnBase, 1, 3, &TfrmMain::ipBtnBase},
    {"ipToolSide", ToolSide, 1, 1, &TfrmMain::ipToolSide},
    {"ipToolSideSheet", ToolSideSheet, 1, 1, &TfrmMain::ipToolSideSheet},
    {"ipProfileIcon", ImgProfile, 1, 1, &TfrmMain::ipProfileIcon},
    {"ipPaperIcon", ImgPaper, 1, 1, &TfrmMain::ipPaperIcon},
    {"mipProfileEdit", BtnProfileEdit, 1, 4, &TfrmMain::mipProfileEdit},
    {"mipProfileSelect", BtnProfileSelect, 1, 4, &TfrmMain::mipProfileSelect},
    {"mipPaperSelect", BtnPaperSelect, 1, 4, &TfrmMain::mipPaperSelect},
    // By the buttons' tags: same design, separate design, portrait, landscape.
    {"mipPaperSeparately", BtnPaperSeparately, 4, 1, &TfrmMain::mipPaperSeparately},
    // The template and the print button, four button states each.
    {"mipTemplatePrint", BtnTemplatePrint, 1, 8, &TfrmMain::mipTemplatePrint},
    // The front and the back button: normal, hot, down each.
    {"mipFrontReverse", BtnFrontReverse, 1, 6, &TfrmMain::mipFrontReverse},
    {"mipProfileCheck", ProfileCheck, 1, 1, &TfrmMain::mipProfileCheck},
    {"ipAutoScale", BtnAutoZoom, 1, 1, &TfrmMain::ipAutoScale},
};

}  // namespace

const TMainPack* MainPacks(int& Count) {
  Count = static_cast<int>(std::size(kPacks));
  return kPacks;
}

void CreateMainPacks(TfrmMain& Main) {
  for (const TMainPack& row : kPacks) {
    auto* pack = new TMatrixImagePack(&Main);
    pack->SetName(row.Name);
    pack->SetCountCol(row.Cols);
    pack->SetCountRow(row.Rows);
    pack->ImageLoader().SetResFile(vn::graphics::skin::ImagesResFile);
    pack->ImageLoader().SetResType("RT_BITMAP");
    pack->ImageLoader().SetResName(row.Resource);
    try {
      pack->Loaded();
    } catch (const Exception&) {
      // A pack file without the picture draws nothing; the window still works.
    }
    // Set after a failed load too, so whoever draws from the pack finds an object and not null.
    Main.*row.Member = pack;
  }
  Main.ilStyle = new TImageList(&Main);
  Main.ilStyle->SetName("ilStyle");
  Main.ilProfileCheck = new TImageList(&Main);
  Main.ilProfileCheck->SetName("ilProfileCheck");
}

void BuildMainImageLists(TfrmMain& Main) {
  BuildImageList(*Main.ilCommand, *Main.mipCommand);
  BuildImageList(*Main.ilStyle, *Main.mipStyle);
  BuildImageList(*Main.ilProfileCheck, *Main.mipProfileCheck);
}

void BuildImageList(TImageList& List, TMatrixImagePack& Pack) {
  List.Clear();
  const int count = Pack.GetCount();
  // A pack without a picture leaves the list empty; the old images are already gone.
  if (count <= 0 || Pack.IsInvalidIndex(0)) return;
  TPicture first;
  Pack.GetImage(&first, 0);
  const int w = first.Width(), h = first.Height();
  if (w <= 0 || h <= 0) return;
  // AddMasked splits the strip by the list's image size, so the size comes first: 22 cells of 16
  // pixels make a strip 352 wide.
  List.SetWidth(w);
  List.SetHeight(h);
  TBitmap strip;
  strip.SetPixelFormat(first.Bitmap().PixelFormat());
  strip.SetSize(w * count, h);
  for (int i = 0; i < count; ++i) {
    TPicture cell;
    Pack.GetImage(&cell, i);
    // A cell without a graphic keeps its blank place, so the images after it keep their indexes.
    if (cell.Graphic()) strip.Canvas().Draw(i * w, 0, cell.Graphic());
  }
  // The corner of the first cell decides for the whole strip: its colour turns transparent in the
  // other cells as well.
  List.AddMasked(&strip, strip.Canvas().Pixels(0, 0));
}
