/*
 * Reads preset styles from an INI file and shows each as a thumbnail, made by setting its four
 * filter values on one small work copy of the picture being edited. The constructor loads the
 * styles and connects the image pack to the browser. SetSourceImage then refills the work copy,
 * drops the cached thumbnails and selects the style equal to the picture's own filters. The pack
 * calls back into StyleThumbnail for its pictures, so they share that single work copy. A
 * selection alone changes no image data: GetSelectedStyle hands the style out, and ApplyStyle
 * writes it.
 */
#include "dialogs/backgrounds/effect_styles.h"

#include "base/controls/form_panel.h"
#include "base/geometry_utils.h"
#include "base/picture_utils.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/pictures/source_dialogs_controls.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "graphics/formats/jpeg_image.h"
#include "graphics/image_data.h"
#include "graphics/image_packs.h"
#include "graphics/picture_helpers.h"
#include "platform/rtl/ini_file.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"

using vn::dialogs::Place;

const char* const EffectStyleFile = "Data\\Effect.dat";

namespace {

constexpr int kStyleBrowserHelp = 5008;
// The reduced copy the thumbnails are made from.
constexpr int kSourceExtent = 200;

}  // namespace

VN_PUBLISHED(TfrmEffectStyleBrowser) {}

// A key missing from a section takes its neutral value: a section holding only Contrast=20 gives
// brightness 0, focus 0 and clNone, which is no tint.
std::vector<TEffectStyle> ReadEffectStyles(const TIniFile& Ini) {
  TStringList sections;
  Ini.ReadSections(sections);
  std::vector<TEffectStyle> styles;
  styles.reserve(std::size_t(sections.Count()));
  for (int i = 0; i < sections.Count(); ++i) {
    const AnsiString& s = sections[i];
    TEffectStyle style;
    style.Title = Ini.ReadString(s, "Title", AnsiString());
    style.Brightness = Ini.ReadInteger(s, "Brightness", 0);
    style.Contrast = Ini.ReadInteger(s, "Contrast", 0);
    style.Focus = Ini.ReadInteger(s, "Focus", 0);
    style.Color = TColor(Ini.ReadInteger(s, "Color", int32_t(clNone)));
    styles.push_back(std::move(style));
  }
  return styles;
}

// Reads back the same four values that ApplyStyle writes, so a picture's current state can be
// compared with the presets through SameEffect.
TEffectStyle EffectStyleOf(TImageData* ImageData) {
  TEffectStyle s;
  s.Brightness = ImageData->LightFilter().Brightness();
  s.Contrast = ImageData->LightFilter().Contrast();
  s.Focus = ImageData->BlurFilter().BlurCount();
  s.Color = ImageData->MonotoneFilter().RefColor();
  return s;
}

TfrmEffectStyleBrowser::TfrmEffectStyleBrowser(TComponent* Owner)
    : TForm(Owner), FWork(std::make_unique<TImageData>()) {
  SetName("frmEffectStyleBrowser");
  SetBorderStyle(bsNone);
  SetHelpContext(kStyleBrowserHelp);
  SetClientSize(420, 330);
  rgSize = vn::dialogs::PutThumbnailSizeGroup(this, this);
  rgSize->SetOnClick([this](TObject*) { rgSizeClick(); });
  pnlWarning = vn::dialogs::PutWarningPanel(this, this, "画質調整情報が見つかりません。"_sj);
  FormPanel1 = Place<TFormPanel>(this, this, "FormPanel1", 0, 0, 420, 278);
  FormPanel1->SetAlign(alClient);

  // A damaged or missing file only leaves the list empty.
  try {
    const AnsiString file = LocateContent(EffectStyleFile);
    // An empty path means the file was not found; the list then stays empty and the warning panel
    // takes the browser's place.
    if (!file.empty()) FStyles = ReadEffectStyles(TIniFile(file));
  } catch (const Exception&) {
    FStyles.clear();
  }

  ImagePack = new TCustomImagePack(this);
  ImagePack->SetName("ImagePack");
  ImagePack->OnGetCount = [this](TObject*, int& Count) { Count = int(FStyles.size()); };
  ImagePack->OnGetImage = [this](TObject*, TPictureEx* Picture, int No) { StyleThumbnail(Picture, No); };
  ImageBrowser = new TfrmImageBrowser(this);
  // StyleThumbnail rewrites the filters of the one shared FWork for each style, so two pictures
  // made at once would mix their settings.
  ImageBrowser->SetMultiThread(false);
  ImageBrowser->SetImagePack(ImagePack);
  FormPanel1->SetForm(ImageBrowser);
  // Called by hand because no click has happened yet; it gives the browser the size preselected in
  // rgSize.
  rgSizeClick();
  pnlWarning->SetVisible(FStyles.empty());
  FormPanel1->SetVisible(!FStyles.empty());
}

TfrmEffectStyleBrowser::~TfrmEffectStyleBrowser() {
  // The loader may be asking this form for a picture: it stops before the form's parts go.
  ImageBrowser->SetImagePack(nullptr);
}

void TfrmEffectStyleBrowser::StyleThumbnail(TPictureEx* Picture, int Index) {
  // With no source picture yet, or an index past the list, Picture is left as it came.
  if (Index < 0 || Index >= int(FStyles.size()) || FWork->IsEmpty()) return;
  ApplyStyle(FStyles[std::size_t(Index)], FWork.get());
  // This is a reference into the work copy, which the next style changes, so the result is copied
  // into Picture.
  TPictureEx& filtered = FWork->GetFilteredPicture();
  if (!IsPictureEmpty(&filtered)) Picture->Assign(&filtered);
}

// ImageData must not be null, since its filters are read at the end. The filters copied into FWork
// do not matter, as each thumbnail sets all four again.
void TfrmEffectStyleBrowser::SetSourceImage(TImageData* ImageData) {
  FWork->Assign(ImageData);
  if (!FWork->IsEmpty()) {
    TPicture& source = ImageData->Picture();
    const TRect fit = FitRectSize(TRect{0, 0, source.Width(), source.Height()}, kSourceExtent, kSourceExtent);
    auto jpeg = std::make_unique<TJPEGImage>();
    // A very thin picture, such as 4000 by 10, would scale to half a pixel in height, so each side
    // is kept at 1 or more.
    RenderPictureToJPEG(&source, jpeg.get(), std::max(1, fit.Width()), std::max(1, fit.Height()), clNone, clWhite,
                        false);
    // The crop is in source pixels; the styles are shown on the whole picture.
    FWork->Picture().SetGraphicOwned(std::move(jpeg));
    FWork->ResetClipRect(0, 0);
  }
  ImagePack->NotifySourceChanging();
  // Cached thumbnails still show the former picture.
  ImagePack->ClearCache();
  ImagePack->Changed();
  if (!FStyles.empty()) {
    TStringList titles;
    for (const TEffectStyle& s : FStyles) titles.Add(s.Title);
    ImageBrowser->SetItemNames(&titles);
  } else {
    ImageBrowser->UpdateItems();
  }
  pnlWarning->SetVisible(FStyles.empty());
  FormPanel1->SetVisible(!FStyles.empty());
  const TEffectStyle current = EffectStyleOf(ImageData);
  // Styles are matched by value, so of two presets with the same four values the first in file
  // order is selected.
  for (std::size_t i = 0; i < FStyles.size(); ++i)
    if (FStyles[i].SameEffect(current)) {
      FSelected = int(i);
      break;
    }
  ImageBrowser->SetSelectedIndex(FSelected);
}

int TfrmEffectStyleBrowser::SelectedIndex() const {
  const int i = ImageBrowser->GetSelectedIndex();
  return i >= 0 && i < int(FStyles.size()) ? i : -1;
}

void TfrmEffectStyleBrowser::GetSelectedStyle(TEffectStyle& Style) const {
  const int i = SelectedIndex();
  Style = i >= 0 ? FStyles[std::size_t(i)] : TEffectStyle{};
}

// The four setters run inside one update bracket, so listeners hear of one change and do not act
// on a half-applied style. The bracket is also closed when a setter throws; left open, it would
// keep holding back the notifications.
void TfrmEffectStyleBrowser::ApplyStyle(const TEffectStyle& Style, TImageData* ImageData) {
  TChangeNotify& n = ImageData->Notifier();
  n.BeginUpdate();
  try {
    ImageData->BlurFilter().SetBlurCount(Style.Focus);
    ImageData->LightFilter().SetBrightness(Style.Brightness);
    ImageData->LightFilter().SetContrast(Style.Contrast);
    ImageData->MonotoneFilter().SetRefColor(Style.Color);
  } catch (...) {
    n.EndUpdate();
    throw;
  }
  n.EndUpdate();
}

void TfrmEffectStyleBrowser::SetClickAction(TBasicAction* Action) { ImageBrowser->ClickAction = Action; }

void TfrmEffectStyleBrowser::rgSizeClick() {
  ImageBrowser->SetThumbnailSize(vn::dialogs::ThumbnailSizeOf(rgSize));
}
