#include "editor/main_packs.h"

#include "editor/main_form.h"
#include "graphics/skin_resources.h"

namespace {

using namespace vn::graphics::skin::names;

const TMainPack kPacks[] = {
    {"ipDialogPattern", DialogPattern, 1, 1},    {"mipCommand", ILCommandOn, 7, 5},
    {"mipUnknownProfile", UnknownProfile, 2, 1}, {"ipBtnBase", BtnBase, 1, 3},
    {"mipProfileEdit", BtnProfileEdit, 1, 4},    {"mipProfileSelect", BtnProfileSelect, 1, 4},
    {"mipPaperSelect", BtnPaperSelect, 1, 4},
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
  }
  Main.ipDialogPattern = Main.FindPack("ipDialogPattern");
  Main.mipCommand = Main.FindPack("mipCommand");
  Main.mipUnknownProfile = Main.FindPack("mipUnknownProfile");
}

void BuildImageList(TImageList& List, TMatrixImagePack& Pack) {
  List.Clear();
  const int count = Pack.GetCount();
  if (count <= 0 || Pack.IsInvalidIndex(0)) return;
  TPicture first;
  Pack.GetImage(&first, 0);
  const int w = first.Width(), h = first.Height();
  if (w <= 0 || h <= 0) return;
  List.SetWidth(w);
  List.SetHeight(h);
  TBitmap strip;
  strip.SetPixelFormat(first.Bitmap().PixelFormat());
  strip.SetSize(w * count, h);
  for (int i = 0; i < count; ++i) {
    TPicture cell;
    Pack.GetImage(&cell, i);
    if (cell.Graphic()) strip.Canvas().Draw(i * w, 0, cell.Graphic());
  }
  List.AddMasked(&strip, strip.Canvas().Pixels(0, 0));
}
