/*
 * Builds and runs the modal form that chooses what a background's fill or frame band consists of.
 * The constructor lays out one notebook page per source; LoadFrom then attaches the caller's
 * background, which the handlers edit directly through Target(). Gradations, solid colours and the
 * frame width are written as the user changes them, while pictures go in only when ApplyPage runs
 * for OK or for the adjustment button. The form must be built and LoadFrom called before
 * ShowModal, and the outcome is read from ResultCode, not from the modal result. The last tab and
 * the fill/frame choice live in BackgroundRunState and outlast the form.
 */
#include "dialogs/backgrounds/background_dialog.h"

#include "base/app_frame.h"
#include "base/controls/color_grid.h"
#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/notifiers.h"
#include "base/controls/panels.h"
#include "base/controls/spin_edit.h"
#include "base/controls/tabbed_panel.h"
#include "base/picture_utils.h"
#include "dialogs/backgrounds/back_browser.h"
#include "dialogs/backgrounds/back_preview.h"
#include "dialogs/backgrounds/background_state.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/dialogs_init.h"
#include "dialogs/fill/color_spec_panel.h"
#include "dialogs/fill/gradation_selector.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/pictures/file_browser_form.h"
#include "dialogs/pictures/source_dialogs.h"
#include "editor/main_form.h"
#include "graphics/fill_style.h"
#include "graphics/image_data.h"
#include "graphics/picture_files.h"
#include "layout/objects/back_image.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"
#include "platform/shell/shell.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/application.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/clipboard.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/std_controls.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

constexpr int kBackgroundHelp = 5008;
constexpr int kWidth = 700, kHeight = 525, kSide = 108;
// With these sizes the notebook is 700 - 8 - 8 - 108 - 8 = 568 wide and 525 - 36 - 8 = 481 high,
// which leaves the right-hand column for the buttons.
constexpr int kNotebookW = kWidth - 8 - 8 - kSide - 8, kNotebookH = kHeight - 36 - 8;

// A panel without a graphic and one whose graphic is empty both count as having no picture.
bool HasPicture(const TImagePanel* Panel) {
  const TGraphic* g = Panel->Picture().Graphic();
  return g && !g->Empty();
}


}  // namespace

// ---- the dialog ----

VN_PUBLISHED(TfrmBackGround2002) {}

TfrmBackGround2002::TfrmBackGround2002(TComponent* Owner) : TForm(Owner) {
  SetName("frmBackGround2002");
  SetCaption("背景柄の設定"_sj);
  SetHelpContext(kBackgroundHelp);
  SetKeyPreview(true);
  SetShowHint(true);
  SetPosition(poScreenCenter);
  SetClientSize(kWidth, kHeight);
  Constraints()->SetMinWidth(kWidth);
  Constraints()->SetMinHeight(kHeight);

  TabbedPanel1 = Place<TTabbedPanel>(this, this, "TabbedPanel1", 8, 8, kNotebookW, 28);
  TabbedPanel1->SetHint("背景柄の指定方法を選びます"_sj);
  TabbedPanel1->SetAnchors({akLeft, akTop, akRight});
  TStringList tabs;
  // The tab captions, the page names below and TBackgroundPage must keep the same order, because
  // one index serves as tab, page and enum value.
  for (const AnsiString& t : {"背景集"_sj, "ファイル"_sj, "クリップボード"_sj, AnsiString("TWAIN"),
                              "プラグイン"_sj, "グラデーション"_sj, "単色"_sj})
    tabs.Add(t);
  TabbedPanel1->SetTabs(tabs);
  TabbedPanel1->SetUnSelectedColor(TColor(0xE6E6E6));
  TabbedPanel1->OnChange = [this](TObject*) { TabbedPanel1Change(); };
  Notebook1 = Place<TNotebook>(this, this, "Notebook1", 8, 36, kNotebookW, kNotebookH);
  Notebook1->SetAnchors({akLeft, akTop, akRight, akBottom});
  TStringList pages;
  for (const char* p : {"Illust", "File", "Clipboard", "TWAIN", "Plugin", "Gradation", "Color"}) pages.Add(p);
  Notebook1->SetPages(&pages);
  Notebook1->SetColor(clWindow);
  const int pw = kNotebookW - 16, ph = kNotebookH - 16;
  auto hosted = [&](int page, const char* name) {
    auto* p = Place<TFormPanel>(Notebook1->Page(page), this, name, 8, 8, pw, ph);
    p->SetAnchors({akLeft, akTop, akRight, akBottom});
    return p;
  };

  actOK = new TAction(this);
  actOK->SetName("actOK");
  actOK->SetCaption("OK");
  // The enabled state is asked again at each action update, so the pages need not report when a
  // selection or picture appears.
  actOK->SetOnUpdate([this](TObject*) { actOK->SetEnabled(ApplyEnabled()); });
  actOK->SetOnExecute([this](TObject*) { actOKExecute(); });
  actEffect = new TAction(this);
  actEffect->SetName("actEffect");
  actEffect->SetCaption("調整 >>"_sj);
  actEffect->SetHint("背景イメージの切り抜きやフレームの指定ができます"_sj);
  actEffect->SetOnUpdate([this](TObject*) { actEffect->SetEnabled(ApplyEnabled()); });
  actEffect->SetOnExecute([this](TObject*) { actEffectExecute(); });

  pnlIllust = hosted(bpIllust, "pnlIllust");
  BackImageBrowser = new TfrmBackImageBrowser(this);
  // A double click runs the same action as the OK button, and so passes the same checks in
  // actOKExecute.
  BackImageBrowser->SetDblClickAction(actOK);
  pnlIllust->SetForm(BackImageBrowser);
  pnlFile = hosted(bpFile, "pnlFile");
  FileBrowser = new TfrmImageFileBrowser(this);
  FileBrowser->SetDblClickAction(actOK);
  pnlFile->SetForm(FileBrowser);
  ipClipboard = Place<TImagePanel>(Notebook1->Page(bpClipboard), this, "ipClipboard", 8, 8, pw, ph);
  ipClipboard->SetAnchors({akLeft, akTop, akRight, akBottom});
  btnTwain = Place<TButton>(Notebook1->Page(bpTwain), this, "btnTwain", 8, 8, 120, 28, "取り込み"_sj);
  btnTwain->SetHint("ﾃﾞｼﾞｶﾒなどのTWAIN機器からｲﾒｰｼﾞを取込みます"_sj);
  btnTwain->SetOnClick([this](TObject*) { btnTwainClick(); });
  ipTwain = Place<TImagePanel>(Notebook1->Page(bpTwain), this, "ipTwain", 8, 44, pw, ph - 36);
  ipTwain->SetAnchors({akLeft, akTop, akRight, akBottom});
  pnlPlugin = hosted(bpPlugin, "pnlPlugin");
  const TPluginPageHooks plugin = PluginPageHooks();
  // Without a Create hook PluginPage stays null and the tab is only hidden, not removed, so
  // bpGradation and bpColor keep their indexes 5 and 6.
  if (plugin.Create) {
    PluginPage = plugin.Create(this);
    pnlPlugin->SetForm(PluginPage);
  } else {
    TabbedPanel1->SetTabVisible(bpPlugin, false);
  }

  TWinControl* gradation = Notebook1->Page(bpGradation);
  pnlGradation = Place<TFormPanel>(gradation, this, "pnlGradation", 8, 8, 372, 200);
  GradationSelector = new TfrmGradationSelector(this);
  pnlGradation->SetForm(GradationSelector);
  // The event can also arise while another page is shown, since LoadFrom and TargetClick load the
  // selector whatever the page; GradationChanged checks the page for that reason.
  GradationSelector->OnChange = [this](TObject*) { GradationChanged(); };
  pnlGradationPreview = Place<TFormPanel>(gradation, this, "pnlGradationPreview", 8, 216, pw, ph - 216);
  pnlGradationPreview->SetAnchors({akLeft, akTop, akRight, akBottom});
  GradationPreview = new TfrmPreviewBackImage(this);
  GradationPreview->SetName("frmGradationPreview");
  pnlGradationPreview->SetForm(GradationPreview);

  TWinControl* color = Notebook1->Page(bpColor);
  ColGrid1 = Place<TColGrid>(color, this, "ColGrid1", 8, 8, 200, 150);
  ColGrid1->SetColCount(8);
  ColGrid1->SetRowCount(5);
  ColGrid1->SetUseOtherColor(true);
  ColGrid1->SetUseTransparent(false);
  ColGrid1->SetButtonFrameWidth(4);
  ColGrid1->ColorList().Clear();
  for (const char* c : FillGridColors) ColGrid1->ColorList().Add(c);
  ColGrid1->OnChangeColor = [this](TObject*, TColor Color, bool) { GridColorChosen(Color); };
  pnlColorPreview = Place<TFormPanel>(color, this, "pnlColorPreview", 8, 216, pw, ph - 216);
  pnlColorPreview->SetAnchors({akLeft, akTop, akRight, akBottom});
  ColorPreview = new TfrmPreviewBackImage(this);
  ColorPreview->SetName("frmColorPreview");
  pnlColorPreview->SetForm(ColorPreview);

  const int x = kWidth - 8 - kSide;
  btnOK = Place<TBitBtn>(this, this, "btnOK", x, 36, kSide, 28);
  btnOK->SetKind(bkOK);
  // The bkOK kind brings mrOk with it, which would close the form on the click itself. Resetting
  // it leaves the closing to ApplyPage, after actOKExecute has made its checks.
  btnOK->SetModalResult(mrNone);
  btnOK->SetAction(actOK);
  btnCancel = Place<TButton>(this, this, "btnCancel", x, 70, kSide, 28, "キャンセル"_sj);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnClear = Place<TButton>(this, this, "btnClear", x, 116, kSide, 28, "クリア"_sj);
  btnClear->SetHint("背景柄を削除します"_sj);
  btnClear->SetOnClick([this](TObject*) { btnClearClick(); });
  btnEffect = Place<TButton>(this, this, "btnEffect", x, 150, kSide, 28);
  btnEffect->SetAction(actEffect);
  btnEffect->SetCaption("画質調整 >>"_sj);
  btnHelp = Place<TSpeedButton>(this, this, "btnHelp", x, 196, kSide, 28, "ヘルプ"_sj);
  btnHelp->SetOnClick([this](TObject*) { AppHelpCommand(vn::shell::HELP_CONTEXT, HelpContext()); });
  for (TControl* c : std::initializer_list<TControl*>{btnOK, btnCancel, btnClear, btnEffect, btnHelp})
    c->SetAnchors({akRight, akTop});

  gbTarget = Place<TGroupBox>(this, this, "gbTarget", x, 244, kSide, 150, "適用対象"_sj);
  gbTarget->SetAnchors({akRight, akTop});
  rbFill = Place<TRadioButton>(gbTarget, this, "rbFill", 8, 22, kSide - 14, 22, "塗り色"_sj);
  rbFrame = Place<TRadioButton>(gbTarget, this, "rbFrame", 8, 48, kSide - 14, 22, "枠線"_sj);
  lblFrameWidth = PlaceLabel(gbTarget, "lblFrameWidth", 8, 82, "枠線の太さ(&F)"_sj);
  seFrameWidth = Place<TExSpinEdit>(gbTarget, this, "seFrameWidth", 8, 104, 62, 22);
  seFrameWidth->SetMinValue(0);
  seFrameWidth->SetMaxValue(200);
  // The edit holds tenths of a millimetre: a value of 15 is shown as 1.5, the maximum of 200 is
  // 20.0 mm, and one step of 10 is 1 mm.
  seFrameWidth->SetValueRatio(10);
  seFrameWidth->SetDisplayFormat("%.1f");
  seFrameWidth->SetIncrement(10);
  seFrameWidth->SetHint("背景柄の枠線の太さを0～20mmの間で指定してください"_sj);
  lblFrameWidth->SetFocusControl(seFrameWidth);
  lblFrameWidthUnit = PlaceLabel(gbTarget, "lblFrameWidthUnit", 74, 108, "mm");

  ClipboardNotify1 = new TClipboardNotify(this);
  ClipboardNotify1->SetName("ClipboardNotify1");
  ClipboardNotify1->OnChange = [this](TObject*) { ClipboardChanged(); };
  ClipboardNotify1->Loaded();

  // The remembered target is restored before the click handlers are attached, so TargetClick does
  // not run here and the width controls have to be enabled by hand below.
  const TBackgroundRunState& state = BackgroundRunState();
  FLoading = true;
  rbFrame->SetChecked(state.FrameChosen);
  rbFill->SetChecked(!state.FrameChosen);
  FLoading = false;
  rbFill->SetOnClick([this](TObject*) { TargetClick(); });
  rbFrame->SetOnClick([this](TObject*) { TargetClick(); });
  seFrameWidth->SetOnChange([this](TObject*) { FrameWidthChange(); });
  const bool frame = state.FrameChosen;
  for (TControl* c : std::initializer_list<TControl*>{lblFrameWidth, seFrameWidth, lblFrameWidthUnit})
    c->SetEnabled(frame);
  int tab = state.BackgroundTab;
  // A remembered tab that is out of range, or hidden now such as the plug-in one without its hook,
  // falls back to the collection page.
  if (tab < 0 || tab > bpColor || !TabbedPanel1->GetTabVisible(tab)) tab = bpIllust;
  TabbedPanel1->SetTabIndex(tab);
  Notebook1->SetPageIndex(tab);
  InitializeForm(this);
}

// Tab and target are remembered however the form was closed, cancelling included. EditBackground
// reads FrameChosen right after the dialog returns, so this must be written by then. The handlers
// are cleared because the child controls are destroyed later than this body and must not call back
// into a half-destroyed form.
TfrmBackGround2002::~TfrmBackGround2002() {
  TBackgroundRunState& state = BackgroundRunState();
  state.BackgroundTab = Page();
  state.FrameChosen = rbFrame->Checked();
  GradationSelector->OnChange = nullptr;
  ColGrid1->OnChangeColor = nullptr;
  ClipboardNotify1->OnChange = nullptr;
}

// Gives a reference into the attached background, so FCopy must be set. Callers fetch it again
// after a change of the radio buttons, since an older reference would still point at the other
// colour spec.
TColorSpec& TfrmBackGround2002::Target() const {
  return rbFrame->Checked() ? FCopy->FrameColor() : FCopy->FillColor();
}

int TfrmBackGround2002::Page() const { return Notebook1->PageIndex(); }

// The background is borrowed, not owned, and must outlive the form. Even before the user acts,
// PageChanged below may alter it, because the target's kind is made to fit the shown page; the
// caller therefore has to pass a copy it can throw away.
void TfrmBackGround2002::LoadFrom(TLOBackImage* Copy, bool IsNew) {
  FCopy = Copy;
  FLoading = true;
  // FLoading keeps FrameWidthChange from treating this as an entry by the user.
  seFrameWidth->SetValue(Copy->FrameWidth());
  FLoading = false;
  if (Page() == bpIllust) {
    TRect bleed;
    Copy->GetFaceInfo()->GetBleedRect(bleed);
    // The genre follows the shape of the bleed rectangle: 297 by 210 selects "横", 210 by 297
    // selects "縦", and a square also counts as "縦".
    BackImageBrowser->SelectGenreByName(bleed.Width() > bleed.Height() ? "横"_sj : "縦"_sj);
  }
  // For an existing background that holds a named picture, the form moves to the page where that
  // picture can be found. This is skipped when the remembered page is not one of the two file
  // pages.
  if (!IsNew && (Page() == bpIllust || Page() == bpFile)) {
    TPictureEx& picture = Target().ImageData().Picture();
    if (!IsPictureEmpty(&picture) && !picture.ImageID().empty()) {
      // The upper-case, backslashed form serves only for the comparison; the browsers get the ID
      // as it was stored. For example, "/Data/BackGrnd/a.jpg" becomes "\DATA\BACKGRND\A.JPG" and
      // is looked up in the collection, whereas "C:\Photos\a.jpg" goes to the file page.
      AnsiString id = AnsiUpperCase(picture.ImageID());
      for (char& c : id)
        if (c == '/') c = '\\';
      if (id.find("\\DATA\\BACKGRND\\") != AnsiString::npos) {
        BackImageBrowser->SelectFile(picture.ImageID());
        ShowPage(bpIllust);
      } else {
        FileBrowser->ShowFile(picture.ImageID());
        ShowPage(bpFile);
      }
    }
  }
  // Has to follow the possible ShowPage calls above, since it sets the target's kind from the page
  // that is finally shown.
  PageChanged();
  GradationPreview->SetObject(Copy);
  ColorPreview->SetObject(Copy);
  FLoading = true;
  ColGrid1->SetDefaultColor(Target().Color());
  FLoading = false;
  GradationSelector->SetColorSpec(&Target());
}

// Moves tab and page together and ignores an index outside the enum. It does not call PageChanged
// itself, so a caller that needs the target's kind brought in line must do that afterwards, as
// LoadFrom does.
void TfrmBackGround2002::ShowPage(int Page) {
  if (Page < 0 || Page > bpColor) return;
  TabbedPanel1->SetTabIndex(Page);
  Notebook1->SetPageIndex(Page);
}

void TfrmBackGround2002::TabbedPanel1Change() {
  Notebook1->SetPageIndex(TabbedPanel1->TabIndex());
  PageChanged();
}

// Makes the target's kind match the shown page. Moving to the gradation or colour page drops the
// target's picture at once, so returning to a picture page does not bring it back; there the kind
// becomes bitmap and the picture arrives only with ApplyPage. Does nothing until LoadFrom has set
// FCopy.
void TfrmBackGround2002::PageChanged() {
  if (!FCopy) return;
  TColorSpec& target = Target();
  switch (Page()) {
    case bpGradation:
      target.SetKind(cskGradation);
      target.ImageData().Clear();
      GradationSelector->SetColorSpec(&target);
      break;
    case bpColor:
      target.SetKind(cskSolid);
      target.ImageData().Clear();
      // The flag stops GridColorChosen from taking the colour loaded into the grid for a choice by
      // the user.
      FLoading = true;
      ColGrid1->SetDefaultColor(target.Color());
      FLoading = false;
      break;
    default: target.SetKind(cskBitmap); break;
  }
  UpdatePreviews();
}

void TfrmBackGround2002::UpdatePreviews() {
  if (!FCopy) return;
  GradationPreview->UpdateFrom(FCopy);
  ColorPreview->UpdateFrom(FCopy);
}

// Switching between fill and frame reloads the grid and the gradation selector from the other
// colour spec, so they do not go on showing the values of the previous one. The width controls
// follow the choice even while no background is attached.
void TfrmBackGround2002::TargetClick() {
  if (FLoading) return;
  const bool frame = rbFrame->Checked();
  for (TControl* c : std::initializer_list<TControl*>{lblFrameWidth, seFrameWidth, lblFrameWidthUnit})
    c->SetEnabled(frame);
  if (!FCopy) return;
  FLoading = true;
  ColGrid1->SetDefaultColor(Target().Color());
  FLoading = false;
  GradationSelector->SetColorSpec(&Target());
}

void TfrmBackGround2002::FrameWidthChange() {
  // While the typed text is not a valid number, the background keeps its last good width.
  if (FLoading || !FCopy || IsSpinEditValueInvalid(seFrameWidth)) return;
  FCopy->SetFrameWidth(seFrameWidth->Value());
  ColorPreview->UpdateFrom(FCopy);
  GradationPreview->UpdateFrom(FCopy);
}

// Writes just the colour into the target and leaves its kind alone; the kind is PageChanged's
// business.
void TfrmBackGround2002::GridColorChosen(TColor Color) {
  if (FLoading || !FCopy) return;
  Target().SetColor(Color);
  ColorPreview->UpdateFrom(FCopy);
  ColGrid1->Invalidate();
}

void TfrmBackGround2002::GradationChanged() {
  // Without the page check, loading the selector while a picture or solid colour page is shown
  // could overwrite that target with a gradation.
  if (!FCopy || Page() != bpGradation) return;
  if (rbFrame->Checked())
    FCopy->SetFrameColor(GradationSelector->ColorSpec());
  else
    FCopy->SetFillColor(GradationSelector->ColorSpec());
  GradationPreview->UpdateFrom(FCopy);
}

// Tells whether the shown page has something to apply. Gradation and solid colour need no check,
// as their values are already in the background by then.
bool TfrmBackGround2002::ApplyEnabled() const {
  switch (Page()) {
    case bpIllust: return BackImageBrowser->HasSelection();
    case bpFile: return FileBrowser->HasSelection();
    case bpClipboard: return HasPicture(ipClipboard);
    case bpTwain: return HasPicture(ipTwain);
    case bpPlugin: {
      const TPluginPageHooks plugin = PluginPageHooks();
      // A plug-in page without a HasImage hook can never be confirmed.
      return PluginPage && plugin.HasImage && plugin.HasImage(PluginPage);
    }
    default: return true;
  }
}

// Setting the modal result makes ShowModal return once the calling handler is finished, so that
// handler can still set FResultCode. The caller must have checked FCopy and ApplyEnabled.
void TfrmBackGround2002::ApplyPage() {
  SetModalResult(mrOk);
  TColorSpec& target = Target();
  TImageData& data = target.ImageData();
  bool picture = true;
  switch (Page()) {
    case bpIllust: LoadPictureFile(this, &data.Picture(), BackImageBrowser->GetSelectedFile()); break;
    case bpFile: LoadPictureFile(this, &data.Picture(), FileBrowser->GetSelectedFileName()); break;
    case bpClipboard: data.SetPicture(&ipClipboard->Picture()); break;
    case bpTwain: data.SetPicture(&ipTwain->Picture()); break;
    case bpPlugin: {
      const TPluginPageHooks plugin = PluginPageHooks();
      const TPicture* p = plugin.GetPicture ? plugin.GetPicture(PluginPage) : nullptr;
      // When the plug-in hands over no picture, the target keeps the image data it had.
      if (p) data.SetPicture(p);
      break;
    }
    default: picture = false; break;
  }
  if (picture) {
    // A newly chosen picture starts with a clip rectangle made for the bleed size, and without the
    // tiling of its predecessor.
    TRect bleed;
    FCopy->GetFaceInfo()->GetBleedRect(bleed);
    data.ResetClipRect(bleed.Width(), bleed.Height());
    target.SetTile(false);
    target.SetTileShift(false);
  }
  // Runs for the other pages too: only a collection picture marked as tiled ends up tiled, while
  // gradation and solid colour end with the flag off.
  target.SetTile(Page() == bpIllust && BackImageBrowser->IsTiled());
}

void TfrmBackGround2002::actOKExecute() {
  // Checked again here because a double click in a browser can start the action, too.
  if (!FCopy || !ApplyEnabled()) return;
  ApplyPage();
  FResultCode = brConfirmed;
}

void TfrmBackGround2002::actEffectExecute() {
  if (!FCopy || !ApplyEnabled()) return;
  ApplyPage();
  // This code makes EditBackground open the adjustment dialog on the same background, which
  // already contains the picture applied above.
  FResultCode = brAdjust;
}

// Empties both fill and frame, whichever radio button is on. It reports a confirmed result, so
// EditBackground writes the emptied background back to the object.
void TfrmBackGround2002::btnClearClick() {
  if (!FCopy) return;
  FCopy->Clear();
  FCopy->FillColor().ImageData().Clear();
  FCopy->FrameColor().ImageData().Clear();
  FResultCode = brConfirmed;
  SetModalResult(mrOk);
}

void TfrmBackGround2002::btnTwainClick() {
  TPictureEx picture;
  // When nothing is acquired, the picture from an earlier scan stays and can still be applied.
  if (AcquireFromSource(this, picture)) ipTwain->SetPicture(picture);
}

void TfrmBackGround2002::ClipboardChanged() {
  TPictureEx picture;
  // Clipboard content that yields no picture leaves the last one in the panel, so copying text
  // meanwhile does not lose it.
  if (ReadClipboardPicture(picture)) ipClipboard->SetPicture(picture);
}

// The result is taken from the form's own code, which stays brCancelled unless OK, adjustment or
// clear was carried out. The form is destroyed on return, which stores the tab and target before
// the caller goes on.
TBackgroundResult RunBackgroundDialog(TLOBackImage* Copy, bool IsNew) {
  TfrmBackGround2002 dialog(Application->MainForm());
  dialog.LoadFrom(Copy, IsNew);
  dialog.ShowModal();
  return TBackgroundResult(dialog.ResultCode());
}
