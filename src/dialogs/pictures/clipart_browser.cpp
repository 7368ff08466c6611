/*
 * Reads the clip-art genres from an index file and recolours a picture by swapping one colour. A
 * genre's SwapColor is what ApplySwapColor later takes as the colour to replace, and clNone there
 * means its pictures are only copied.
 */
#include "dialogs/pictures/clipart_browser.h"

#include "dialogs/content/catalogue.h"
#include "graphics/picture_ex.h"
#include "graphics/pixel_effects.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/mbcs.h"

std::vector<TOnePointGenre> ReadOnePointGenres() {
  const AnsiString index = LocateContent("Data\\Illust\\Illust.dat");
  if (index.empty())
    return {{"イラスト"_sj, "Data\\Illust\\OnePoint", clNone}, {"パネル"_sj, "Data\\Illust\\Panel", clNone}};
  TIniFile ini(index);
  TStringList sections;
  ini.ReadSections(sections);
  std::vector<TOnePointGenre> genres;
  // Each section is one genre. A missing key gives an empty name or folder, or clNone and so no
  // swap.
  for (int i = 0; i < sections.Count(); ++i)
    genres.push_back({ini.ReadString(sections[i], "Name", ""), ini.ReadString(sections[i], "Dir", ""),
                      TColor(ini.ReadInteger(sections[i], "SwapColor", int32_t(clNone)))});
  return genres;
}

AnsiString GenreItemCaption(const AnsiString& Item) {
  // Steps over whole Shift-JIS characters, so only first bytes are compared. "Flowers,Data\X"
  // gives "Flowers"; text without a comma gives an empty caption.
  for (std::size_t i = 0; i < Item.size(); i += vn::SjisCharLen(Item, i))
    if (Item[i] == ',') return Item.substr(0, i);
  return AnsiString();
}

void ApplySwapColor(TColor SwapColor, TColor Chosen, TPicture* Source, TPicture* Dest) {
  if (SwapColor == clNone || SwapColor == Chosen) {
    Dest->Assign(Source);
    return;
  }
  TGraphic* graphic = Source->Graphic();
  if (!graphic || graphic->Empty()) return;
  TBitmap source;
  // The swap works on 24-bit pixels: a bitmap is copied and converted, other graphics are drawn
  // onto a new one.
  if (dynamic_cast<TBitmap*>(graphic)) {
    source.Assign(graphic);
    source.SetPixelFormat(pf24bit);
  } else {
    source.SetPixelFormat(pf24bit);
    source.SetSize(graphic->Width(), graphic->Height());
    source.Canvas().Draw(0, 0, graphic);
  }
  auto result = std::make_unique<TBitmap>();
  result->SetPixelFormat(pf24bit);
  TGREffectColorChange change;
  change.Source = &source;
  change.Dest = result.get();
  change.Rect = TRect{0, 0, source.Width(), source.Height()};
  change.FromColor = SwapColor;
  change.ToColor = Chosen;
  change.Execute();
  // Recoloured clip art is still that file: a later chooser finds it by its ID.
  auto* sourceEx = dynamic_cast<TPictureEx*>(Source);
  auto* destEx = dynamic_cast<TPictureEx*>(Dest);
  // Read before Dest changes, so the ID survives even if both are the same picture.
  const AnsiString id = sourceEx ? sourceEx->ImageID() : AnsiString();
  Dest->SetGraphicOwned(std::move(result));
  if (sourceEx && destEx) destEx->SetImageID(id);
}
