/*
 * Builds the dialogs that let the user pick a picture, and the one that sets up a Photo CD image.
 * The base chooser makes one notebook page per source. Its OK action is enabled by what the
 * current page holds, and running it copies that page's picture into FPicture, notes the kind in
 * FSource and closes the dialog with mrOk. The scanner layer and the plug-in page come in through
 * hooks that other modules install, kept behind one mutex and handed out as copies. The Photo CD
 * dialog stands apart: it opens its file at the first activation and decodes it again whenever a
 * choice changes.
 */
#include "dialogs/pictures/source_dialogs.h"

#include <mutex>

#include "base/app_frame.h"
#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/notifiers.h"
#include "base/controls/panels.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/pictures/clipart_browser_form.h"
#include "dialogs/pictures/file_browser_form.h"
#include "dialogs/pictures/source_dialogs_controls.h"
#include "graphics/formats/photo_cd.h"
#include "graphics/picture_ex.h"
#include "graphics/picture_files.h"
#include "platform/rtl/format.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/clipboard.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/message_dialog.h"
#include "platform/vcl/std_controls.h"

namespace {

using namespace vn::dialogs;

constexpr int kIllustHelp = 5005, kUserImageHelp = 5019, kPhotoCDHelp = 8013;

// The lock and both hook sets are function statics, built at first use, so a module may install
// its hooks during static initialisation whatever the order of the modules.
std::mutex& HookLock() {
  static std::mutex m;
  return m;
}
TAcquisitionHooks& Acquisition() {
  static TAcquisitionHooks hooks;
  return hooks;
}
TPluginPageHooks& PluginHooks() {
  static TPluginPageHooks hooks;
  return hooks;
}
// Copies, so that a module installing its hooks meanwhile does not pull them away.
TPluginPageHooks CurrentPluginHooks() {
  std::lock_guard<std::mutex> hold(HookLock());
  return PluginHooks();
}
TAcquisitionHooks CurrentAcquisitionHooks() {
  std::lock_guard<std::mutex> hold(HookLock());
  return Acquisition();
}

bool ClipboardHasPicture() {
  TClipboard* c = Clipboard();
  return c->HasFormat(CF_DIB_FORMAT) || c->HasFormat(CF_BITMAP) || c->HasFormat(CF_ENHMETAFILE);
}

// A graphic that exists but is empty counts as no picture, so OK stays disabled for it.
bool HasPicture(const TImagePanel* Panel) {
  const TGraphic* g = Panel->Picture().Graphic();
  return g && !g->Empty();
}

// Remembered for the run, taken on OK.
int g_photoCDSize = 1, g_photoCDColor = 1;

// The three tables are indexed by the item index of the size, colour and rotation controls, so
// their order must follow the order in which the dialog adds the items.
const int kResolutions[] = {1, 2, 3};
const int kFormats[] = {10, 13, 11};
const int kTransforms[] = {0, 7, 3, 4};

}  // namespace

void SetAcquisitionHooks(TAcquisitionHooks Hooks) {
  std::lock_guard<std::mutex> hold(HookLock());
  Acquisition() = std::move(Hooks);
}

TAcquisitionHooks AcquisitionHooks() { return CurrentAcquisitionHooks(); }

TPluginPageHooks PluginPageHooks() { return CurrentPluginHooks(); }

bool AcquireFromSource(TComponent* Owner, TPicture& Picture) {
  // The copy keeps the test and both calls on the same hooks, and the lock is already released
  // while the device dialogs run.
  const TAcquisitionHooks hooks = CurrentAcquisitionHooks();
  try {
    // Thrown inside the try on purpose: a missing layer reaches the user through the same message
    // box as a failure raised by the layer itself.
    if (!hooks.SelectSource || !hooks.Acquire) throw Exception(AcquisitionMissingMessage());
    if (!hooks.SelectSource(Owner)) return false;
    return hooks.Acquire(Owner, Picture) == mrOk;
  } catch (const EAbort&) {
    // EAbort is the silent exception and derives from Exception, so it has to be caught first and
    // passed on, or the user would see a message for it.
    throw;
  } catch (const Exception& e) {
    // The acquisition ends here: the user is told why, the page stays as it was.
    AppMessageBoxText(e.Message(), {bkOK}, 0, 0);
    return false;
  }
}

bool ReadClipboardPicture(TPicture& Picture) {
  if (!ClipboardHasPicture()) return false;
  // Reading goes into a local picture, so the caller's Picture changes only after a successful
  // read.
  TPictureEx picture;
  try {
    picture.Assign(Clipboard());
  } catch (const Exception&) {
    return false;  // an unreadable picture on the clipboard is none
  }
  if (!picture.Graphic()) return false;
  Picture.Assign(&picture);
  return true;
}

const AnsiString& AcquisitionMissingMessage() { return "TWAINドライバが見つかりません"_sj; }

void SetPluginPageHooks(TPluginPageHooks Hooks) {
  std::lock_guard<std::mutex> hold(HookLock());
  PluginHooks() = std::move(Hooks);
}

// ---- the choosers ----

VN_PUBLISHED(TfrmPictureSource) {}
VN_PUBLISHED(TfrmIllust2) {}
VN_PUBLISHED(TfrmSelectUserImage) {}
VN_PUBLISHED(TfrmPhotoCD) {}

TfrmPictureSource::TfrmPictureSource(TComponent* Owner, bool WithClipArt)
    : TForm(Owner), FPicture(std::make_unique<TPictureEx>()) {
  const int width = 620, height = 440;
  SetClientSize(width, height);
  Constraints()->SetMinWidth(WithClipArt ? 532 : 489);
  Constraints()->SetMinHeight(347);
  SetShowHint(true);
  // The button column takes 104 and the margins 16, so a page is 500 wide and ends at 508, 8 short
  // of the buttons at 516. The height of 396 from top 36 ends at 432, again 8 from the edge.
  const int pageW = width - 16 - 104, pageH = height - 44;

  const TPluginPageHooks plugin = CurrentPluginHooks();
  // The order of FPages is the order of both the tabs and the notebook pages; TabOfPage and
  // PageOfTab rely on that. The plug-in tab is decided here once, so hooks installed later do not
  // add it to an open dialog.
  if (WithClipArt) FPages.push_back(spClipArt);
  FPages.insert(FPages.end(), {spFile, spClipboard, spTwain});
  if (plugin.Create) FPages.push_back(spPlugin);

  TabbedPanel1 = Place<TTabbedPanel>(this, this, "TabbedPanel1", 8, 8, pageW, 28);
  TabbedPanel1->SetAnchors({akLeft, akTop, akRight});
  TabbedPanel1->SetHint("取り込むイラストの種類を切替えます"_sj);
  TStringList tabs, pages;
  for (TPictureSourcePage p : FPages) {
    // Both arrays are indexed by the enum value, not by the tab, so a new TPictureSourcePage needs
    // an entry at the same position in each.
    static const char* const names[] = {"pgOnePoint", "pgFile", "pgClipboard", "pgTwain", "pgPlugin"};
    const AnsiString captions[] = {"イラスト集"_sj, "ファイル"_sj, "クリップボード"_sj, "TWAIN", "プラグイン"_sj};
    tabs.Add(captions[p]);
    pages.Add(names[p]);
  }
  TabbedPanel1->SetTabs(tabs);
  TabbedPanel1->SetUnSelectedColor(TColor(0xE6E6E6));
  TabbedPanel1->OnChange = [this](TObject*) { TabbedPanel1Change(); };
  Notebook1 = Place<TNotebook>(this, this, "Notebook1", 8, 36, pageW, pageH);
  Notebook1->SetAnchors({akLeft, akTop, akRight, akBottom});
  Notebook1->SetPages(&pages);
  Notebook1->SetColor(clWindow);

  // Finds pages through FPages, so it works only after SetPages, and only for a page that is in
  // the list.
  auto page = [this](TPictureSourcePage p) { return Notebook1->Page(TabOfPage(p)); };
  auto hosted = [&](TPictureSourcePage p, const char* name) {
    auto* panel = Place<TFormPanel>(page(p), this, name, 0, 0, pageW, pageH);
    panel->SetAlign(alClient);
    return panel;
  };
  if (WithClipArt) {
    pnlOnePoint = hosted(spClipArt, "pnlOnePoint");
    OnePointBrowser = new TfrmOnePointBrowser(this);
    pnlOnePoint->SetForm(OnePointBrowser);
  }
  pnlFile = hosted(spFile, "pnlFile");
  FileBrowser = new TfrmImageFileBrowser(this);
  pnlFile->SetForm(FileBrowser);
  imgPanel = Place<TImagePanel>(page(spClipboard), this, "imgPanel", 8, 8, pageW - 16, pageH - 16);
  imgPanel->SetAnchors({akLeft, akTop, akRight, akBottom});
  btnTwain = Place<TButton>(page(spTwain), this, "btnTwain", 8, 8, 120, 28, "取り込み"_sj);
  btnTwain->SetHint("ﾃﾞｼﾞｶﾒなどのTWAIN機器からｲﾒｰｼﾞを取込みます"_sj);
  btnTwain->SetOnClick([this](TObject*) { btnTwainClick(); });
  ipTwain = Place<TImagePanel>(page(spTwain), this, "ipTwain", 8, 44, pageW - 16, pageH - 52);
  ipTwain->SetAnchors({akLeft, akTop, akRight, akBottom});
  pnlPlugin = nullptr;
  if (plugin.Create) {
    pnlPlugin = hosted(spPlugin, "pnlPlugin");
    PluginPage = plugin.Create(this);
    pnlPlugin->SetForm(PluginPage);
  }

  actOK = new TAction(this);
  actOK->SetName("actOK");
  actOK->SetCaption("OK");
  // The update handler asks OKEnabled again each time the action is updated, so the pages need not
  // report a change of selection or picture.
  actOK->SetOnUpdate([this](TObject*) { actOK->SetEnabled(OKEnabled()); });
  actOK->SetOnExecute([this](TObject*) { actOKExecute(); });
  const int x = width - 8 - 96;
  btnOK = Place<TBitBtn>(this, this, "btnOK", x, 36, 96, 28);
  btnOK->SetKind(bkOK);
  // The bkOK kind brings mrOk with it. It is taken back here because a click must not close the
  // dialog by itself: actOKExecute sets the result once the picture is there.
  btnOK->SetModalResult(mrNone);
  btnOK->SetAction(actOK);
  btnOK->SetAnchors({akTop, akRight});
  btnCancel = Place<TButton>(this, this, "btnCancel", x, 70, 96, 28, "キャンセル"_sj);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetAnchors({akTop, akRight});
  btnHelp = Place<TSpeedButton>(this, this, "btnHelp", x, 104, 96, 28, "ヘルプ"_sj);
  btnHelp->SetAnchors({akTop, akRight});
  btnHelp->SetHint("この項目のヘルプを呼び出します"_sj);
  // A double click in a browser runs the same action as the OK button. pnlOnePoint is null in the
  // chooser without clip art.
  for (TFormPanel* host : {pnlOnePoint, pnlFile}) {
    if (!host) continue;
    if (auto* browser = dynamic_cast<TfrmOnePointBrowser*>(host->Form())) browser->SetDblClickAction(actOK);
    if (auto* browser = dynamic_cast<TfrmImageFileBrowser*>(host->Form())) browser->SetDblClickAction(actOK);
  }

  ClipboardNotify1 = new TClipboardNotify(this);
  ClipboardNotify1->SetName("ClipboardNotify1");
  ClipboardNotify1->OnChange = [this](TObject*) { ClipboardChanged(); };
  // A component created in code is not streamed from a form file, so Loaded is called by hand,
  // after OnChange is set.
  ClipboardNotify1->Loaded();
  ShowPage(FPages.front());
}

TfrmPictureSource::~TfrmPictureSource() = default;

// Tab and enum value differ when a page is left out: without clip art, spClipboard has the value 2
// but sits on tab 1.
int TfrmPictureSource::TabOfPage(TPictureSourcePage Page) const {
  for (std::size_t i = 0; i < FPages.size(); ++i)
    if (FPages[i] == Page) return int(i);
  return -1;
}

// Moves the tab and the notebook together. A page this dialog does not have leaves both where they
// are.
void TfrmPictureSource::ShowPage(TPictureSourcePage Page) {
  const int tab = TabOfPage(Page);
  if (tab < 0) return;
  TabbedPanel1->SetTabIndex(tab);
  Notebook1->SetPageIndex(tab);
}

// The notebook decides, not the tab control. PageOfTab uses at(), so an index outside FPages
// throws instead of reading past the end.
TPictureSourcePage TfrmPictureSource::CurrentPage() const { return PageOfTab(Notebook1->PageIndex()); }

void TfrmPictureSource::TabbedPanel1Change() { Notebook1->SetPageIndex(TabbedPanel1->TabIndex()); }

bool TfrmPictureSource::OKEnabled() const {
  switch (CurrentPage()) {
    case spClipArt: return OnePointBrowser && OnePointBrowser->HasSelection();
    case spFile: return FileBrowser->HasSelection();
    case spClipboard: return HasPicture(imgPanel);
    case spTwain: return HasPicture(ipTwain);
    case spPlugin: {
      // The hooks are fetched anew on each call, so OK goes off if HasImage is no longer
      // installed, even though the page still exists.
      const TPluginPageHooks plugin = CurrentPluginHooks();
      return PluginPage && plugin.HasImage && plugin.HasImage(PluginPage);
    }
  }
  return false;
}

void TfrmPictureSource::actOKExecute() {
  // Checked again because the scanner path of TfrmIllust2::ShowModal calls this directly, without
  // going through the action. Each early return below leaves the modal result alone, and so the
  // dialog open.
  if (!OKEnabled()) return;
  switch (CurrentPage()) {
    case spClipArt: {
      // The clip is loaded into a picture of its own, so a cancelled load leaves FPicture as it
      // was.
      TPictureEx temp;
      // A Photo CD dialog cancelled on the way leaves the dialog open.
      if (!LoadPictureFile(this, &temp, OnePointBrowser->GetSelectedFileName())) return;
      OnePointBrowser->ApplyColor(&temp, FPicture.get());
      FSource = isOnePoint;
      break;
    }
    case spFile:
      if (!LoadPictureFile(this, FPicture.get(), FileBrowser->GetSelectedFileName())) return;
      FSource = isFile;
      break;
    case spClipboard:
      FPicture->Assign(&imgPanel->Picture());
      // A clipboard picture is reported as a file; SetSource with that kind later shows the file
      // page.
      FSource = isFile;
      break;
    case spTwain:
      FPicture->Assign(&ipTwain->Picture());
      FSource = isTwain;
      break;
    case spPlugin: {
      const TPluginPageHooks plugin = CurrentPluginHooks();
      const TPicture* picture = plugin.GetPicture ? plugin.GetPicture(PluginPage) : nullptr;
      if (!picture) return;
      FPicture->Assign(picture);
      FSource = isPlugin;
      break;
    }
  }
  SetModalResult(mrOk);
}

// A cancelled or failed acquisition keeps the picture already on the page.
void TfrmPictureSource::btnTwainClick() {
  TPictureEx picture;
  if (!AcquireFromSource(this, picture)) return;
  ipTwain->SetPicture(picture);
  FSource = isTwain;
}

// A clipboard without a readable picture does not clear the page: the last picture stays and can
// still be chosen.
void TfrmPictureSource::ClipboardChanged() {
  TPictureEx picture;
  if (ReadClipboardPicture(picture)) imgPanel->SetPicture(picture);
}

TfrmIllust2::TfrmIllust2(TComponent* Owner) : TfrmPictureSource(Owner, true) {
  SetName("frmIllust2");
  SetCaption("イラストの選択"_sj);
  SetHelpContext(kIllustHelp);
  InitializeForm(this);
}

bool TfrmIllust2::SetSource(TImageSource Kind, TPicture* Picture) {
  this->Picture().Assign(Picture);
  FSource = Kind;
  switch (Kind) {
    case isOnePoint: ShowPage(spClipArt); break;
    case isFile: ShowPage(spFile); break;
    case isTwain: ShowPage(spTwain); break;
    // Without a plug-in page the file page is shown instead, while FSource stays isPlugin until an
    // OK sets it.
    case isPlugin: ShowPage(TabOfPage(spPlugin) >= 0 ? spPlugin : spFile); break;
  }
  return true;
}

TModalResult TfrmIllust2::ShowModal() {
  const AnsiString id = Picture().ImageID();
  switch (FSource) {
    case isFile: FileBrowser->ShowFile(id); break;
    case isOnePoint: OnePointBrowser->ShowFile(id); break;
    case isTwain:
      // actOKExecute works on the current page, so the scanner page must be in front before it is
      // called.
      ShowPage(spTwain);
      btnTwainClick();
      // Clears a result left by an earlier run. actOKExecute then makes it mrOk if ipTwain holds a
      // picture; otherwise the caller gets mrNone.
      SetModalResult(mrNone);
      actOKExecute();
      return ModalResult();
    case isPlugin: break;
  }
  return TfrmPictureSource::ShowModal();
}

TImageSource TfrmIllust2::GetResult(TPicture* Picture) const {
  Picture->Assign(&this->Picture());
  return FSource;
}

TfrmSelectUserImage::TfrmSelectUserImage(TComponent* Owner) : TfrmPictureSource(Owner, false) {
  SetName("frmSelectUserImage");
  SetCaption("イメージファイルの選択"_sj);
  SetHelpContext(kUserImageHelp);
  InitializeForm(this);
}

void TfrmSelectUserImage::SetPicture(TPicture* Picture) {
  // Only a TPictureEx carries an image ID. A plain TPicture or null is ignored, and the chooser's
  // own picture is not filled from it.
  if (auto* ex = dynamic_cast<TPictureEx*>(Picture)) FileBrowser->ShowFile(ex->ImageID());
}

// ---- Photo CD ----

int PhotoCDTransform(int RotateIndex, bool FlipVertical, bool FlipHorizontal) {
  // Bit 1 is the vertical flip and bit 2 the horizontal one; XOR lets a flip cancel one already in
  // the rotation. "180" is 3, both flips at once, so adding the vertical flip gives 2. "270" with
  // both flips gives 4^1^2 = 7, the code of "90". An index out of range counts as no rotation.
  int t = kTransforms[RotateIndex >= 0 && RotateIndex < 4 ? RotateIndex : 0];
  if (FlipVertical) t ^= 1;
  if (FlipHorizontal) t ^= 2;
  return t;
}

TfrmPhotoCD::TfrmPhotoCD(TComponent* Owner)
    : TForm(Owner), FAccess(std::make_unique<TPCDAccess>()), FPicture(std::make_unique<TPicture>()) {
  SetName("frmPhotoCD");
  SetCaption("PhotoCDイメージの設定"_sj);
  SetHelpContext(kPhotoCDHelp);
  SetBorderStyle(bsDialog);
  SetClientSize(560, 330);
  rgSize = Place<TRadioGroup>(this, this, "rgSize", 8, 8, 180, 100, "サイズ(&S)"_sj);
  for (const AnsiString& s : {"小 192x128"_sj, "中 384x256"_sj, "大 768x512"_sj}) rgSize->Items()->Add(s);
  rgColor = Place<TRadioGroup>(this, this, "rgColor", 8, 116, 180, 100, "色数(&C)"_sj);
  for (const AnsiString& s : {"256色グレースケール"_sj, "256色カラー"_sj, "16M色フルカラー"_sj})
    rgColor->Items()->Add(s);
  auto* rotateLabel = Place<TLabel>(this, this, "lblRotate", 12, 228, 70, 18, "回転(&R)"_sj);
  cmbRotate = Place<TComboBox>(this, this, "cmbRotate", 86, 224, 102, 24);
  rotateLabel->SetFocusControl(cmbRotate);
  cmbRotate->SetStyle(csDropDownList);
  for (const AnsiString& s : {"しない"_sj, AnsiString("90"), AnsiString("180"), AnsiString("270")})
    cmbRotate->Items()->Add(s);
  cmbRotate->SetItemIndex(0);
  cbVert = Place<TCheckBox>(this, this, "cbVert", 12, 256, 176, 22, "垂直反転(&V)"_sj);
  cbHorz = Place<TCheckBox>(this, this, "cbHorz", 12, 282, 176, 22, "水平反転(&H)"_sj);
  auto* sample = Place<TGroupBox>(this, this, "gbSample", 200, 8, 248, 314, "サンプル"_sj);
  ipnlView = Place<TImagePanel>(sample, this, "ipnlView", 10, 22, 228, 282);
  btnOK = Place<TBitBtn>(this, this, "btnOK", 456, 14, 96, 28);
  btnOK->SetKind(bkOK);
  // As in the choosers, the button must not close the form by itself; btnOKClick stores the result
  // first.
  btnOK->SetModalResult(mrNone);
  btnOK->SetOnClick([this](TObject*) { btnOKClick(); });
  btnCancel = Place<TButton>(this, this, "btnCancel", 456, 48, 96, 28, "キャンセル"_sj);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  // Each control leads to Render, which does nothing until the file is open, so setting the
  // controls early is harmless.
  rgSize->SetOnClick([this](TObject*) { Render(); });
  rgColor->SetOnClick([this](TObject*) { Render(); });
  cmbRotate->SetOnChange([this](TObject*) { Render(); });
  cbVert->SetOnClick([this](TObject*) { Render(); });
  cbHorz->SetOnClick([this](TObject*) { Render(); });
  InitializeForm(this);
}

TfrmPhotoCD::~TfrmPhotoCD() = default;

void TfrmPhotoCD::Activate() {
  TForm::Activate();
  FirstActivate();
}

// Where the window system activates late or never (offscreen), showing is
// the first activation.
void TfrmPhotoCD::DoShow() {
  TForm::DoShow();
  FirstActivate();
}

void TfrmPhotoCD::FirstActivate() {
  // Once: the message box below deactivates the form, and a second try
  // would show it again for ever; the user's choices stay as they are.
  if (FTried) return;
  FTried = true;
  // The remembered choices are set before the file is opened, so the first Render already uses
  // them.
  rgColor->SetItemIndex(g_photoCDColor);
  rgSize->SetItemIndex(g_photoCDSize);
  if (FAccess->IsOpen()) return;
  bool opened = false;
  try {
    // A false answer and an exception are treated alike and end in the one message below.
    opened = FAccess->Open(FileName);
  } catch (const Exception&) {
    opened = false;
  }
  if (!opened) {
    MessageDlg(Format("%sをオープンできません"_sj, {FileName}), mtInformation, {mbOK}, 0);
    return;
  }
  int stored = 0;
  try {
    stored = FAccess->GetTransform();
  } catch (const Exception&) {
    stored = 0;
  }
  // Splits the stored code back into controls. Bit 4 becomes "270" and the low bits the flips, so
  // 7 shows as "270" with both flips and 3 as both flips without rotation; PhotoCDTransform turns
  // these back into 7 and 3.
  if (stored & 4) cmbRotate->SetItemIndex(3);
  cbVert->SetChecked((stored & 1) != 0);
  cbHorz->SetChecked((stored & 2) != 0);
  Render();
}

void TfrmPhotoCD::Render() {
  if (!FAccess->IsOpen()) return;
  const int sizeIndex = rgSize->ItemIndex(), colorIndex = rgColor->ItemIndex();
  // With no item chosen the index is -1, and the first entry is used; the format below is picked
  // in the same way.
  const int resolution = kResolutions[sizeIndex >= 0 && sizeIndex < 3 ? sizeIndex : 0];
  const int format = kFormats[colorIndex >= 0 && colorIndex < 3 ? colorIndex : 0];
  const int transform = PhotoCDTransform(cmbRotate->ItemIndex(), cbVert->Checked(), cbHorz->Checked());
  try {
    // Skips decoding when nothing changed. The test for a shown picture is needed because the
    // access object may already have these settings before anything was loaded.
    if (FAccess->GetFormat() == format && FAccess->GetTransform() == transform &&
        FAccess->GetResolution() == resolution && HasPicture(ipnlView))
      return;
    FAccess->SetResolution(resolution);
    FAccess->SetFormat(format);
    FAccess->SetTransform(transform);
    TBitmap bitmap;
    // A load that fails keeps the previous sample on view.
    if (!FAccess->LoadToBitmap(bitmap)) return;
    TPicture shown;
    shown.SetGraphic(&bitmap);
    ipnlView->SetPicture(shown);
  } catch (const EPCDError& e) {
    AppMessageBoxText(e.Message(), {bkOK}, 0, 0);
  }
}

void TfrmPhotoCD::btnOKClick() {
  // The result is the sample as shown, already in the chosen size, colours and orientation;
  // nothing is decoded again. Cancel does not come here, so it leaves the remembered size and
  // colour alone.
  FPicture->Assign(&ipnlView->Picture());
  g_photoCDColor = rgColor->ItemIndex();
  g_photoCDSize = rgSize->ItemIndex();
  SetModalResult(mrOk);
}

void InstallPhotoCDDialog() {
  SetPhotoCDDialogHook([](TComponent* Owner, const AnsiString& FileName, TPicture& Picture) {
    TfrmPhotoCD dialog(Owner);
    // Must be set before ShowModal, since the first activation opens this file. On cancel the
    // caller's Picture is not touched.
    dialog.FileName = FileName;
    if (dialog.ShowModal() != mrOk) return false;
    Picture.Assign(&dialog.Picture());
    return true;
  });
}
