/*
 * Lets the user pick a genre of clip art, browse its thumbnails and choose a colour to swap in.
 * ShowGenre is the centre: it fills ImagePack from the genre's folder, refreshes ImageBrowser and
 * sets FSwapColor, which ApplyColor later uses together with the chosen colour. Genre and colour
 * live in variables of this unit, so forms opened later start with them. The constructor has to
 * create the pack and the browser before its first call of ShowGenre.
 */
#include "dialogs/pictures/clipart_browser_form.h"

#include "base/app_frame.h"
#include "base/controls/color_grid.h"
#include "base/controls/form_panel.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/pictures/file_browser.h"
#include "dialogs/pictures/source_dialogs_controls.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "editor/data_module.h"
#include "graphics/image_packs.h"
#include "graphics/picture_files.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

namespace {

using namespace vn::dialogs;

// Kept for the run: the genre shown last and the colour chosen for swaps.
int g_genre = 0;
TColor g_chosen = clNone;

}  // namespace

VN_PUBLISHED(TfrmOnePointBrowser) {}

TColor TfrmOnePointBrowser::ChosenColor() { return g_chosen; }

TfrmOnePointBrowser::TfrmOnePointBrowser(TComponent* Owner) : TForm(Owner) {
  SetName("frmOnePointBrowser");
  SetBorderStyle(bsNone);
  SetClientSize(500, 360);
  auto* top = PutTopRow(this, this, "pnlGenre");
  lblGenre = Place<TLabel>(top, this, "lblGenre", 8, 9, 52, 18, "ジャンル"_sj);
  cmbGenre = Place<TComboBox>(top, this, "cmbGenre", 64, 5, 200, 24);
  // Drawn by DrawGenre because an item's text also holds the folder after the comma, which the
  // user should not see.
  cmbGenre->SetStyle(csOwnerDrawFixed);
  cmbGenre->SetItemHeight(16);
  cmbGenre->SetOnDrawItem([this](TWinControl*, int Index, const TRect& R, TOwnerDrawState State) {
    DrawGenre(Index, R, State.Contains(odSelected));
  });
  cmbGenre->SetOnChange([this](TObject*) { cmbGenreChange(); });
  btnChangeColor = Place<TSpeedButton>(top, this, "btnChangeColor", 276, 4, 110, 26, "色の変更"_sj);
  btnChangeColor->SetGroupIndex(1);
  // A group of one that may be all up: the button can stay down while the colour grid is open and
  // be raised afterwards.
  btnChangeColor->SetAllowAllUp(true);
  btnChangeColor->SetOnClick([this](TObject*) { btnChangeColorClick(); });

  rgSize = PutThumbnailSizeGroup(this, this);
  rgSize->SetOnClick([this](TObject*) { rgSizeClick(); });

  pnlWarning = PutWarningPanel(this, this, "イラスト集が見つかりません。"_sj);
  FormPanel1 = Place<TFormPanel>(this, this, "FormPanel1", 0, 34, 500, 274);
  FormPanel1->SetAlign(alClient);

  FGenres = ReadOnePointGenres();
  for (const TOnePointGenre& g : FGenres) cmbGenre->Items()->Add(g.Item());
  // The list may be shorter than when the index was stored. If it is empty, 0 is out of range too,
  // and ShowGenre treats that as no genre.
  if (g_genre >= int(FGenres.size())) g_genre = 0;

  ImagePack = new TFolderImagePack(this);
  ImagePack->SetName("ImagePack");
  if (dataMain)
    ImagePack->OnFileLoad = [](TObject* Sender, const AnsiString& FileName, TPicture* Picture) {
      dataMain->LoadFileThumbnail(Sender, FileName, Picture);
    };
  ImageBrowser = new TfrmImageBrowser(this);
  ImageBrowser->TransparentColor = ClipArtTransparentColor;
  ImageBrowser->BackColor = ClipArtBackColor;
  ImageBrowser->SetImagePack(ImagePack);
  FormPanel1->SetForm(ImageBrowser);
  rgSizeClick();
  ShowGenre();
}

TfrmOnePointBrowser::~TfrmOnePointBrowser() {
  // The loader may be asking this form for a picture: it stops before the form's parts go.
  ImageBrowser->SetImagePack(nullptr);
}

void TfrmOnePointBrowser::DrawGenre(int Index, const TRect& R, bool Selected) {
  TCanvas* c = cmbGenre->Canvas();
  c->Brush().SetStyle(bsSolid);
  c->Brush().SetColor(Selected ? clHighlight : cmbGenre->Color());
  c->Font().SetColor(Selected ? clHighlightText : clWindowText);
  c->FillRect(R);
  if (Index >= 0 && Index < cmbGenre->Items()->Count())
    c->TextOut(R.Left + 2, R.Top + 1, GenreItemCaption(cmbGenre->Items()->Strings(Index)));
}

void TfrmOnePointBrowser::ShowGenre() {
  // Holds the thumbnail thread off until the function returns, as the list it reads from is being
  // replaced.
  IPtr<IUnknown> hold = DisableBrowserThread(ImageBrowser);
  // Without a genre an empty folder is looked up, no swap is offered and the box shows no item.
  const bool haveGenre = g_genre >= 0 && g_genre < int(FGenres.size());
  const AnsiString found =
      ListContentPictures(ImagePack, haveGenre ? FGenres[std::size_t(g_genre)].Dir : AnsiString());
  ImagePack->Changed();
  ImageBrowser->UpdateItems();
  // Either the warning or the browser is visible, depending on whether a folder was found.
  pnlWarning->SetVisible(found.empty());
  FormPanel1->SetVisible(!found.empty());
  FSwapColor = haveGenre ? FGenres[std::size_t(g_genre)].SwapColor : clNone;
  btnChangeColor->SetVisible(!found.empty() && FSwapColor != clNone);
  // The first genre with a swap supplies its own colour, so its pictures stay unchanged until the
  // user picks another. The choice then carries over: a later genre with a different SwapColor is
  // recoloured to it at once.
  if (g_chosen == clNone && FSwapColor != clNone) g_chosen = FSwapColor;
  ShowSwatch();
  // Keeps cmbGenreChange from starting ShowGenre again if setting the index raises the change
  // event.
  FShowing = true;
  cmbGenre->SetItemIndex(haveGenre ? g_genre : -1);
  FShowing = false;
}

void TfrmOnePointBrowser::ShowSwatch() {
  if (g_chosen == clNone) return;
  std::unique_ptr<TUtilityBitmap> swatch(CreateColorSwatchBitmap(g_chosen, 17, 15));
  btnChangeColor->SetGlyph(swatch.get());
}

void TfrmOnePointBrowser::cmbGenreChange() {
  if (FShowing || cmbGenre->ItemIndex() < 0) return;
  g_genre = cmbGenre->ItemIndex();
  ShowGenre();
}

void TfrmOnePointBrowser::ShowFile(const AnsiString& FileName) {
  for (int g = 0; g < int(FGenres.size()); ++g) {
    // The first genre whose folder holds the file is shown; if none does, genre and selection stay
    // as they are.
    if (!ContentFolderHoldsFile(FGenres[std::size_t(g)].Dir, FileName)) continue;
    g_genre = g;
    ShowGenre();
    const AnsiString name = ExtractFileName(FileName);
    // Compares names without folder or case, because FileName may spell the path differently from
    // the list. A file missing from the list leaves the genre shown without a new selection.
    for (int i = 0; i < ImagePack->FileList().Count(); ++i)
      if (AnsiSameText(ExtractFileName(ImagePack->FileList()[i]), name)) {
        ImageBrowser->SetSelectedIndex(i);
        break;
      }
    return;
  }
}

bool TfrmOnePointBrowser::HasSelection() const {
  const int i = ImageBrowser->GetSelectedIndex();
  // Tested against the list as well, so GetSelectedFileName cannot index past its end; without a
  // selection it returns an empty name.
  return i >= 0 && i < ImagePack->FileList().Count();
}

AnsiString TfrmOnePointBrowser::GetSelectedFileName() const {
  return HasSelection() ? ImagePack->FileList()[ImageBrowser->GetSelectedIndex()] : AnsiString();
}

void TfrmOnePointBrowser::SetDblClickAction(TBasicAction* Action) { ImageBrowser->DblClickAction = Action; }

void TfrmOnePointBrowser::ApplyColor(TPicture* Source, TPicture* Dest) {
  ApplySwapColor(FSwapColor, g_chosen, Source, Dest);
}

void TfrmOnePointBrowser::btnChangeColorClick() {
  // Created at the first click and then reused; the form owns it.
  if (!FColorGrid) {
    FColorGrid = new TfrmColorGrid(this);
    FColorGrid->OnColorSelected = [this](TObject*) { ColorChosen(FColorGrid->GetColor()); };
    FColorGrid->OnPopupClosed = [this](TObject*) { ColorCancelled(); };
  }
  btnChangeColor->SetDown(true);
  FColorGrid->SetUseTransparent(0);
  FColorGrid->SetColor(g_chosen);
  // The grid opens with its corner at the button's lower left, in screen coordinates.
  const TPoint at = btnChangeColor->ClientToScreen(Point(0, btnChangeColor->Height()));
  FColorGrid->SetLeft(at.X);
  FColorGrid->SetTop(at.Y);
  FColorGrid->Show();
}

void TfrmOnePointBrowser::ColorChosen(TColor Color) {
  g_chosen = Color;
  ShowSwatch();
  btnChangeColor->SetDown(false);
  if (FColorGrid) FColorGrid->Hide();
  // Repaints the thumbnails after a new colour. The genre's list does not change, so ShowGenre is
  // not needed.
  ImageBrowser->Invalidate();
}

void TfrmOnePointBrowser::ColorCancelled() { btnChangeColor->SetDown(false); }

void TfrmOnePointBrowser::rgSizeClick() { ImageBrowser->SetThumbnailSize(ThumbnailSizeOf(rgSize)); }
