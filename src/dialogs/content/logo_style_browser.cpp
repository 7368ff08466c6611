/*
 * Lets the user pick a ready-made logo design. A genre chooses a folder, the folder's entries fill
 * one list, and an image pack passes that list to the thumbnail browser, which asks for pictures
 * on its own thread. Load must come first, because it sets the section, the face and the genre
 * box; SelectGenre then swaps the list while that thread is disabled. The box, the group and the
 * remembered genre share one index, so a name left out of the box is deleted from the group as
 * well.
 */
#include "dialogs/content/logo_style_browser.h"

#include "base/controls/form_panel.h"
#include "base/controls/image_pack_controls.h"
#include "base/geometry_utils.h"
#include "dialogs/content/document_browser.h"
#include "dialogs/pictures/source_dialogs_controls.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "graphics/image_packs.h"
#include "graphics/picture_ex.h"
#include "graphics/skin_resources.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

using namespace vn::dialogs;

namespace {

// Kept for the run.
int g_styleGenre = 0;

}  // namespace

VN_PUBLISHED(TfrmLogoStyleBrowser) {}

TfrmLogoStyleBrowser::TfrmLogoStyleBrowser(TComponent* Owner) : TForm(Owner) {
  SetName("frmLogoStyleBrowser");
  SetBorderStyle(bsNone);
  SetClientSize(420, 320);
  auto* top = PutTopRow(this, this, "pnlTop");
  lblGenre = Place<TLabel>(top, this, "lblGenre", 8, 9, 36, 18, "種類"_sj);
  cmbGenre = Place<TComboBox>(top, this, "cmbGenre", 48, 5, 160, 24);
  cmbGenre->SetStyle(csDropDownList);
  cmbGenre->SetDropDownCount(20);
  cmbGenre->SetOnChange([this](TObject*) {
    // Load sets FShowing while it fills the box, so an event raised by the filling does not load a
    // genre.
    if (!FShowing) SelectGenre(cmbGenre->ItemIndex());
  });
  rbSize50 = Place<TRadioButton>(top, this, "rbSize50", 220, 7, 96, 22, "50ピクセル"_sj);
  rbSize100 = Place<TRadioButton>(top, this, "rbSize100", 318, 7, 100, 22, "100ピクセル"_sj);
  rbSize50->SetChecked(true);
  rbSize50->SetOnClick([this](TObject*) { UpdateThumbnailSize(); });
  rbSize100->SetOnClick([this](TObject*) { UpdateThumbnailSize(); });

  pnlWarning = PutWarningPanel(this, this, "テンプレート集が見つかりません。"_sj);
  FormPanel1 = Place<TFormPanel>(this, this, "FormPanel1", 0, 34, 420, 286);
  FormPanel1->SetAlign(alClient);

  MarkPack = MakeVersionOneMarkPack(this, "MarkPack");
  ImagePack = new TCustomImagePack(this);
  ImagePack->SetName("ImagePack");
  // The pack reads FList on every request and keeps no count of its own here, so whoever changes
  // the list must also notify the pack.
  ImagePack->OnGetCount = [this](TObject*, int& Count) { Count = FList.GetCount(); };
  ImagePack->OnGetImage = [this](TObject*, TPictureEx* Picture, int No) { GetImage(Picture, No); };

  FGroup = std::make_unique<TTemplateGroup>("Data\\Logo\\Style.dat");
  pnlWarning->SetVisible(FGroup->NotFound());
  FormPanel1->SetVisible(!FGroup->NotFound());
  ImageBrowser = new TfrmImageBrowser(this);
  ImageBrowser->TightFrame = true;
  ImageBrowser->SetImagePack(ImagePack);
  FormPanel1->SetForm(ImageBrowser);
  cmbGenre->SetEnabled(false);
  UpdateThumbnailSize();
}

TfrmLogoStyleBrowser::~TfrmLogoStyleBrowser() {
  // The loader may be asking this form for a picture: it stops before the form's parts go.
  ImageBrowser->SetImagePack(nullptr);
}

void TfrmLogoStyleBrowser::Load(const TFaceInfo& FaceInfo) {
  FFace.Assign(&FaceInfo);
  FGroup->SetSection(FaceInfo.FacePurpose());
  // The section has to be chosen before this, as the purpose is overwritten in the copy that
  // SelectGenre hands to LoadFolder; the caller's face keeps its own.
  FFace.SetFacePurpose("*");
  TStringList names;
  FGroup->GetNames(names);
  TRect bleed;
  FFace.GetBleedRect(bleed);
  const int w = bleed.Right - bleed.Left, h = bleed.Bottom - bleed.Top;
  const bool square = w == h, landscape = w > h;
  TStringList captions;
  // Backwards, so that deleting entry i leaves the indexes still to visit unchanged; inserting at
  // 0 keeps the captions in their original order.
  for (int i = names.Count() - 1; i >= 0; --i) {
    const AnsiString& name = names[i];
    const int hMark = AnsiPos("|H", name), vMark = AnsiPos("|V", name);
    // "|H" suits landscape faces and "|V" upright ones, while a square face takes both and an
    // unmarked name suits any face. A 91 x 55 face therefore drops "Plain|V" and keeps "Plain|H".
    const bool keep = hMark ? (landscape || square) : vMark ? (!landscape || square) : true;
    if (!keep) {
      FGroup->Delete(i);
      continue;
    }
    const int mark = hMark ? hMark : vMark;
    // AnsiPos counts from 1 and gives 0 for none: "Simple|H" has its mark at 7, so six characters
    // remain, "Simple".
    captions.Insert(0, mark ? name.substr(0, std::size_t(mark - 1)) : name);
  }
  FShowing = true;
  cmbGenre->Items()->Assign(captions);
  FShowing = false;
  cmbGenre->SetEnabled(captions.Count() > 0);
  if (captions.Count() > 0) {
    // The remembered index may come from a face with more genres than this one.
    if (g_styleGenre >= captions.Count()) g_styleGenre = 0;
    FShowing = true;
    cmbGenre->SetItemIndex(g_styleGenre);
    FShowing = false;
    // Called directly, since the box's own handler was muted while the index was set.
    SelectGenre(g_styleGenre);
  }
  UpdateThumbnailSize();
}

void TfrmLogoStyleBrowser::SelectGenre(int Index) {
  if (Index < 0) return;
  // Held until the method returns, so GetImage cannot read FList while it is emptied and reloaded.
  IPtr<IUnknown> off = DisableBrowserThread(ImageBrowser);
  ImagePack->NotifySourceChanging();
  AnsiString dir;
  FGroup->GetDir(Index, dir);
  FList.Clear();
  if (!dir.empty()) FList.LoadFolder(dir, &FFace);
  ImagePack->Changed();
  ImageBrowser->UpdateItems();
  g_styleGenre = Index;
}

bool TfrmLogoStyleBrowser::HasSelection() const { return GetSelectedEntry() != nullptr; }

const TTemplateInfo* TfrmLogoStyleBrowser::GetSelectedEntry() const {
  const int i = ImageBrowser->GetSelectedIndex();
  // The pointer leads into FList, so take it as good only until the next SelectGenre.
  return i >= 0 && i < FList.GetCount() ? FList.GetItem(i) : nullptr;
}

void TfrmLogoStyleBrowser::SetClickAction(TBasicAction* Action) { ImageBrowser->ClickAction = Action; }
void TfrmLogoStyleBrowser::SetDblClickAction(TBasicAction* Action) { ImageBrowser->DblClickAction = Action; }

void TfrmLogoStyleBrowser::UpdateThumbnailSize() {
  const int s = rbSize50->Checked() ? 50 : 100;
  TRect bleed;
  FFace.GetBleedRect(bleed);
  // A face without area has no proportions to fit, so the cell is a plain square.
  if (bleed.Right <= bleed.Left || bleed.Bottom <= bleed.Top) {
    ImageBrowser->SetThumbnailExtent(s, s);
    return;
  }
  // The face's shape, as large as the square allows.
  const TRect fitted = FitRectSize(FitRectSize(bleed, 200, 200), s, s);
  // At 100 pixels a 910 x 550 bleed gives a cell of about 100 x 60; a very narrow face still gets
  // one pixel.
  ImageBrowser->SetThumbnailExtent(std::max(1, int(fitted.Right - fitted.Left)),
                                   std::max(1, int(fitted.Bottom - fitted.Top)));
}

void TfrmLogoStyleBrowser::GetImage(TPictureEx* Picture, int Index) {
  // On the browser's thread: the list is not changed while it runs.
  if (Index < 0 || Index >= FList.GetCount()) return;
  LoadEntryPicture(*FList.GetItem(Index), *Picture);
  if (Picture->Graphic() && !Picture->Graphic()->Empty()) return;
  // The mark replaces a preview that is missing or empty. If it fails too, the exception ends here
  // and does not leave through the browser's thread.
  try {
    MarkPack->GetImage(Picture, 0);
  } catch (const std::exception&) {
  }
}
