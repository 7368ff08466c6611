/*
 * Offers templates by orientation, genre and subgenre and shows the matching entry's designs as
 * thumbnails. Entry names read as a genre, an optional "/" with a subgenre, and an orientation
 * suffix; the list functions take them apart for the boxes, and FindEntry turns the three choices
 * back into an index of the same name list, which the group shares. A change in one box refills
 * the next and calls its handler, down to Refill, which swaps the list while the browser's thread
 * is off. SetFaceInfo has to come first, as it supplies the face and the names.
 */
#include "dialogs/content/template_browser.h"

#include <algorithm>

#include "base/app_frame.h"
#include "base/controls/form_panel.h"
#include "base/controls/image_pack_controls.h"
#include "base/controls/watch_cursor.h"
#include "base/geometry_utils.h"
#include "dialogs/content/document_browser.h"
#include "dialogs/pictures/source_dialogs_controls.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "graphics/image_packs.h"
#include "graphics/picture_ex.h"
#include "graphics/skin_resources.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

VN_PUBLISHED(TTemplatePanel) {}
VN_PUBLISHED(TfrmTemplateBrowser) {}

namespace {

using namespace vn::dialogs;

// Kept for the run: what the collection showed last.
int g_genre = 0, g_subGenre = 0, g_item = -1;

const int kSizes[] = {50, 100, 150, 200};

// The name's text before Suffix; false when it has none.
bool BeforeSuffix(const AnsiString& Name, const AnsiString& Suffix, AnsiString& Text) {
  // The first occurrence counts and anything after it is ignored; Text is left alone when there is
  // none.
  const size_t at = Name.find(Suffix);
  if (at == AnsiString::npos) return false;
  Text = Name.substr(0, at);
  return true;
}

void AddOnce(TStrings& List, const AnsiString& S) {
  for (int i = 0; i < List.Count(); ++i)
    if (List.Strings(i) == S) return;
  List.Add(S);
}

// The item of List equal to Name, else 0.
int IndexOrFirst(const TStrings& List, const AnsiString& Name) {
  for (int i = 0; i < List.Count(); ++i)
    if (List.Strings(i) == Name) return i;
  return 0;
}

AnsiString SelectedText(const TComboBox* Box) {
  const int i = Box->ItemIndex();
  return i >= 0 && i < Box->Items()->Count() ? Box->Items()->Strings(i) : AnsiString();
}

}  // namespace

void ListGenres(const TStrings& Names, const AnsiString& Suffix, TStrings& Genres) {
  Genres.Clear();
  for (int i = 0; i < Names.Count(); ++i) {
    AnsiString text;
    // With the suffix "#", the names "Shop/Cafe#" and "Shop/Bar#" give the single genre "Shop".
    // Without a slash find returns npos, and substr then takes the whole text.
    if (BeforeSuffix(Names.Strings(i), Suffix, text)) AddOnce(Genres, text.substr(0, text.find('/')));
  }
}

void ListSubGenres(const TStrings& Names, const AnsiString& Suffix, const AnsiString& Genre, TStrings& SubGenres) {
  SubGenres.Clear();
  for (int i = 0; i < Names.Count(); ++i) {
    AnsiString text;
    if (!BeforeSuffix(Names.Strings(i), Suffix, text)) continue;
    const size_t slash = text.find('/');
    // Only the first slash divides: "A/B/C" gives the subgenre "B/C" of "A". A genre without a
    // slash adds nothing here.
    if (slash != AnsiString::npos && text.substr(0, slash) == Genre) AddOnce(SubGenres, text.substr(slash + 1));
  }
}

// The result counts through all of Names, other orientations included, so it fits the group's
// entries but not the items of a box.
int FindEntry(const TStrings& Names, const AnsiString& Suffix, const AnsiString& Genre,
              const AnsiString& SubGenre) {
  for (int i = 0; i < Names.Count(); ++i) {
    AnsiString text;
    if (!BeforeSuffix(Names.Strings(i), Suffix, text)) continue;
    const size_t slash = text.find('/');
    if (slash == AnsiString::npos) {
      if (SubGenre.empty() && text == Genre) return i;
    } else if (text.substr(0, slash) == Genre && text.substr(slash + 1) == SubGenre) {
      return i;
    }
  }
  return -1;
}

int FaceOrientation(const TFaceInfo& Face) {
  TRect bleed;
  Face.GetBleedRect(bleed);
  // The result is also the item index in cmbLandscape. 91 x 55 gives 0 and 55 x 91 gives 1, as
  // does a square.
  return bleed.Height() >= bleed.Width() ? 1 : 0;
}

void TransposeFace(const TFaceInfo& Face, TFaceInfo& Turned) {
  Turned.Assign(&Face);
  TRect bleed;
  Face.GetBleedRect(bleed);
  // Swaps the axes of both corners: {0, 0, 91, 55} becomes {0, 0, 55, 91}. Everything else is as
  // Assign copied it.
  Turned.SetBleedRect({bleed.Top, bleed.Left, bleed.Bottom, bleed.Right});
}

// ---- TTemplatePanel ----

TTemplatePanel::TTemplatePanel(TComponent* Owner, const AnsiString& Name) : TForm(Owner) {
  SetName(Name);
  SetBorderStyle(bsNone);
  SetClientSize(560, 420);
  SetShowHint(true);
  pnlTop = PutTopRow(this, this, "pnlTop");
  lblLandscape = Place<TLabel>(pnlTop, this, "lblLandscape", 8, 9, 36, 18, "方向"_sj);
  cmbLandscape = Place<TComboBox>(pnlTop, this, "cmbLandscape", 44, 5, 84, 24);
  cmbLandscape->SetStyle(csDropDownList);
  // The order is relied on elsewhere: FaceOrientation and Suffix take 0 as landscape and 1 as
  // portrait.
  cmbLandscape->Items()->Add("横長"_sj);
  cmbLandscape->Items()->Add("縦長"_sj);
  cmbLandscape->SetItemIndex(0);
  cmbLandscape->SetHint("名刺テンプレートの方向を選択します"_sj);
  lblLandscape->SetFocusControl(cmbLandscape);

  rgSize = Place<TRadioGroup>(this, this, "rgSize", 0, 0, 370, 52, "サイズ"_sj);
  rgSize->SetAlign(alBottom);
  rgSize->SetColumns(4);
  for (const AnsiString& s : {"50ピクセル"_sj, "100ピクセル"_sj, "150ピクセル"_sj, "200ピクセル"_sj})
    rgSize->Items()->Add(s);
  rgSize->SetItemIndex(3);
  rgSize->SetOnClick([this](TObject*) { ApplySize(); });

  pnlWarning = PutWarningPanel(this, this, AnsiString());
  pnlWarning->SetVisible(false);
  // The label is made inside PutWarningPanel and is found by its name, so that a derived form can
  // set its caption.
  lblWarning = dynamic_cast<TLabel*>(FindComponent("lblWarning"));

  MatrixImagePack1 = MakeVersionOneMarkPack(this, "MatrixImagePack1");
  CustomImagePack1 = new TCustomImagePack(this);
  CustomImagePack1->SetName("CustomImagePack1");
  CustomImagePack1->OnGetCount = [this](TObject*, int& Count) { Count = FList.GetCount(); };
  CustomImagePack1->OnGetImage = [this](TObject*, TPictureEx* Picture, int No) { GetImage(Picture, No); };

  fpnlBrowser = Place<TFormPanel>(this, this, "fpnlBrowser", 0, 34, 560, 334);
  fpnlBrowser->SetAlign(alClient);
  frmBrowser = new TfrmImageBrowser(this);
  fpnlBrowser->SetForm(frmBrowser);
  frmBrowser->TightFrame = true;
  frmBrowser->SetImagePack(CustomImagePack1);
  ApplySize();
}

TTemplatePanel::~TTemplatePanel() {
  // The loader may be asking this form for a picture: it stops before the form's parts go.
  frmBrowser->SetImagePack(nullptr);
}

TTemplateInfo* TTemplatePanel::SelectedEntry() const {
  const int i = frmBrowser->GetSelectedIndex();
  return i >= 0 && i < FList.GetCount() ? FList.GetItem(i) : nullptr;
}

void TTemplatePanel::SetOKAction(TBasicAction* Action) { frmBrowser->DblClickAction = Action; }

void TTemplatePanel::TakeFace(const TFaceInfo& Face) {
  FGivenFace.Assign(&Face);
  FWorkFace.Assign(&Face);
  FOwnOrientation = FaceOrientation(Face);
  cmbLandscape->SetItemIndex(FOwnOrientation);
}

void TTemplatePanel::ChooseWorkingFace() {
  // The turned face is made from the given one each time, so switching to and fro adds up to
  // nothing: a 91 x 55 face works as 55 x 91 for portrait and as itself again for landscape.
  if (cmbLandscape->ItemIndex() == FOwnOrientation)
    FWorkFace.Assign(&FGivenFace);
  else
    TransposeFace(FGivenFace, FWorkFace);
}

const AnsiString& TTemplatePanel::Suffix() const {
  // Static because a reference is returned, which must outlive the call. An index of -1 counts as
  // landscape.
  static const AnsiString h = kLandscapeSuffix, v = kPortraitSuffix;
  return cmbLandscape->ItemIndex() == 1 ? v : h;
}

// Load is the one place where FList may change: the thread is off and the pack has been told
// beforehand. On return the guards go in reverse order, the browser's thread first and the cursor
// last.
void TTemplatePanel::Refill(const std::function<void()>& Load) {
  IPtr<IUnknown> watch = ShowWatchCursor();
  IPtr<IUnknown> off = DisableBrowserThread(frmBrowser);
  CustomImagePack1->NotifySourceChanging();
  Load();
  CustomImagePack1->Changed();
  frmBrowser->UpdateItems();
}

void TTemplatePanel::ApplySize() {
  const int i = rgSize->ItemIndex();
  // The sizes stand in the order of the group's items; with no valid item the largest is used.
  const int size = kSizes[i >= 0 && i < 4 ? i : 3];
  TRect bleed;
  FWorkFace.GetBleedRect(bleed);
  // Without a face that has an area there are no proportions to keep, so the cell is square.
  if (bleed.Width() <= 0 || bleed.Height() <= 0) {
    frmBrowser->SetThumbnailSize(size);
    return;
  }
  // The label's proportions, in 200 x 200 at most.
  const TRect cell = FitRectSize(FitRectSize(bleed, 200, 200), size, size);
  // At 50 pixels a 550 x 910 bleed gives a cell of about 30 x 50; neither side drops below one
  // pixel.
  frmBrowser->SetThumbnailExtent(std::max(1, cell.Width()), std::max(1, cell.Height()));
}

void TTemplatePanel::ShowWarning(bool Show) {
  pnlWarning->SetVisible(Show);
  fpnlBrowser->SetVisible(!Show);
}

void TTemplatePanel::GetImage(TPictureEx* Picture, int Index) {
  // On the browser's thread: the list is not changed while it runs.
  if (Index < 0 || Index >= FList.GetCount()) return;
  LoadEntryPicture(*FList.GetItem(Index), *Picture);
  if (Picture->Graphic() && !Picture->Graphic()->Empty()) return;
  // Shows the mark for an entry without a usable preview; should that fail as well, the exception
  // is kept from the browser's thread.
  try {
    MatrixImagePack1->GetImage(Picture, 0);
  } catch (const std::exception&) {
  }
}

// ---- TfrmTemplateBrowser ----

TfrmTemplateBrowser::TfrmTemplateBrowser(TComponent* Owner) : TTemplatePanel(Owner, "frmTemplateBrowser") {
  const AnsiString hint = "名刺テンプレートのジャンルを選択します"_sj;
  lblGenre = Place<TLabel>(pnlTop, this, "lblGenre", 140, 9, 52, 18, "ジャンル"_sj);
  cmbGenre = Place<TComboBox>(pnlTop, this, "cmbGenre", 196, 5, 150, 24);
  cmbGenre->SetStyle(csDropDownList);
  cmbGenre->SetHint(hint);
  lblGenre->SetFocusControl(cmbGenre);
  cmbSubGenre = Place<TComboBox>(pnlTop, this, "cmbSubGenre", 352, 5, 150, 24);
  cmbSubGenre->SetStyle(csDropDownList);
  cmbSubGenre->SetHint(hint);
  cmbLandscape->SetOnChange([this](TObject*) { cmbLandscapeChange(); });
  cmbGenre->SetOnChange([this](TObject*) { cmbGenreChange(); });
  cmbSubGenre->SetOnChange([this](TObject*) { cmbSubGenreChange(); });

  FGroup = std::make_unique<TTemplateGroup>("Data\\Template\\Template.dat");
  lblWarning->SetCaption(AppExpandMacros(
      "テンプレート集が見つかりません。\r\n\r\n$(AppName)の\r\nCDを正しくセットしてください。"_sj));
  ShowWarning(FGroup->NotFound());
  cmbGenre->SetEnabled(false);
  ApplySize();
}

// This class's members go before the base destructor runs, so the loader is already stopped here.
TfrmTemplateBrowser::~TfrmTemplateBrowser() { frmBrowser->SetImagePack(nullptr); }

TTemplateInfo* TfrmTemplateBrowser::GetSelected() {
  TTemplateInfo* info = SelectedEntry();
  // The item is remembered when the caller asks for it, not on each click.
  if (info) g_item = frmBrowser->GetSelectedIndex();
  return info;
}

void TfrmTemplateBrowser::SetFaceInfo(const TFaceInfo& Face) {
  TakeFace(Face);
  // The section decides which names GetNames returns, so it is set first.
  FGroup->SetSection(Face.FacePurpose());
  FGroup->GetNames(FNames);
  // The lists below change what is remembered: the indexes from before.
  const int genre = g_genre, subGenre = g_subGenre, item = g_item;
  cmbLandscapeChange();
  if (cmbGenre->Items()->Count() > 0) {
    cmbGenre->SetItemIndex(genre < cmbGenre->Items()->Count() ? genre : 0);
    // Run by hand after setting the index, so that the subgenres belong to the restored genre
    // before one of them is chosen.
    cmbGenreChange();
    if (cmbSubGenre->Items()->Count() > 0) {
      cmbSubGenre->SetItemIndex(subGenre < cmbSubGenre->Items()->Count() ? subGenre : 0);
      cmbSubGenreChange();
    }
    // An item number only has meaning in the list it came from, so it is restored only if genre
    // and subgenre both came back. No subgenre (-1) counts as 0, the way it was stored.
    if (cmbGenre->ItemIndex() == genre && std::max(cmbSubGenre->ItemIndex(), 0) == subGenre && item >= 0 &&
        item < FList.GetCount()) {
      frmBrowser->SetSelectedIndex(item);
      g_item = item;
    }
  }
  ApplySize();
}

void TfrmTemplateBrowser::cmbLandscapeChange() {
  // Comes first, because the handlers called below load the list with the working face.
  ChooseWorkingFace();
  // Read before the items are replaced. The genre is kept by name, since its index may differ: "B"
  // is item 1 of "A, B, C" but item 0 of "B, C".
  const AnsiString previous = SelectedText(cmbGenre);
  TStringList genres;
  ListGenres(FNames, Suffix(), genres);
  cmbGenre->Items()->Assign(genres);
  cmbGenre->SetEnabled(genres.Count() > 0);
  cmbGenre->SetItemIndex(genres.Count() > 0 ? IndexOrFirst(genres, previous) : -1);
  cmbGenreChange();
  ApplySize();
}

void TfrmTemplateBrowser::cmbGenreChange() {
  const AnsiString previous = SelectedText(cmbSubGenre);
  TStringList subGenres;
  ListSubGenres(FNames, Suffix(), SelectedText(cmbGenre), subGenres);
  cmbSubGenre->Items()->Assign(subGenres);
  cmbSubGenre->SetVisible(subGenres.Count() > 0);
  // With -1 SelectedText is empty, which is what makes FindEntry accept a name without a slash.
  cmbSubGenre->SetItemIndex(subGenres.Count() > 0 ? IndexOrFirst(subGenres, previous) : -1);
  cmbSubGenreChange();
}

void TfrmTemplateBrowser::cmbSubGenreChange() {
  const int entry = FindEntry(FNames, Suffix(), SelectedText(cmbGenre), SelectedText(cmbSubGenre));
  if (entry < 0) {
    // Nothing of this orientation: no thumbnails of the other one stay.
    Refill([this] { FList.Clear(); });
    // Leaves before the assignments below, so an empty orientation does not overwrite the
    // remembered genre.
    return;
  }
  AnsiString dir;
  FGroup->GetDir(entry, dir);
  // The working face goes along, turned or not, so the entries are loaded for the orientation
  // shown in the box.
  Refill([&] { FList.LoadFolder(dir, &FWorkFace); });
  g_genre = cmbGenre->ItemIndex();
  g_subGenre = std::max(cmbSubGenre->ItemIndex(), 0);
}
