/*
 * Builds a dialog of three template sources on tabbed pages and extracts the objects of the label
 * chosen there. The notebook's page index is the shared state: the actions and GetSelected go by
 * it, and the tab strip only drives it. SetFaceInfo has to run before the dialog is shown, since
 * it tells each page which labels to offer. GetTemplateObjects reads the selection afresh, so the
 * dialog must still exist when it is called after closing.
 */
#include "dialogs/content/template_dialog.h"

#include "base/app_frame.h"
#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/tabbed_panel.h"
#include "base/controls/watch_cursor.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "editor/main_form.h"
#include "label/document.h"
#include "layout/objects/object_list_utils.h"
#include "layout/site/designers.h"
#include "paper/paper_info.h"
#include "platform/shell/shell.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/std_controls.h"

VN_PUBLISHED(TfrmTemplate2) {}

namespace {

using namespace vn::dialogs;

// The tab shown last, kept for the run.
int g_tab = 0;

// The tab captions, the page names, the host calls and the cases of GetSelected all follow this
// count and the same order.
constexpr int kPages = 3;

}  // namespace

TfrmTemplate2::TfrmTemplate2(TComponent* Owner) : TForm(Owner) {
  IPtr<IUnknown> watch = ShowWatchCursor();
  SetName("frmTemplate2");
  SetCaption("テンプレートの選択"_sj);
  SetHelpContext(kTemplateHelpContext);
  SetBorderStyle(bsSizeable);
  SetPosition(poMainFormCenter);
  SetShowHint(true);
  const int width = 692, height = 484;
  SetClientSize(width, height);
  const int buttonW = 104, pageW = width - 16 - buttonW - 8, pageH = height - 44;

  TabbedPanel1 = Place<TTabbedPanel>(this, this, "TabbedPanel1", 8, 8, pageW, 28);
  TabbedPanel1->SetAnchors({akLeft, akTop, akRight});
  TabbedPanel1->SetHint("取り込むテンプレートの種類を切替えます"_sj);
  TStringList tabs, pages;
  for (const AnsiString& t : {"テンプレート集"_sj, "保存したファイルから"_sj, "お気に入り"_sj}) tabs.Add(t);
  for (const char* p : {"pgTemplate", "pgFile", "pgFavorite"}) pages.Add(p);
  TabbedPanel1->SetTabs(tabs);
  TabbedPanel1->SetUnSelectedColor(TColor(0xE6E6E6));
  TabbedPanel1->OnChange = [this](TObject*) { Notebook1->SetPageIndex(TabbedPanel1->TabIndex()); };
  Notebook1 = Place<TNotebook>(this, this, "Notebook1", 8, 36, pageW, pageH);
  Notebook1->SetAnchors({akLeft, akTop, akRight, akBottom});
  Notebook1->SetPages(&pages);
  Notebook1->SetColor(clWindow);
  Notebook1->SetPageIndex(0);

  // Wraps a form in a panel that fills the given notebook page. The calls below need not follow
  // page order, as the page number is passed in.
  auto host = [&](int Page, const char* Name, TForm* Form) {
    auto* panel = Place<TFormPanel>(Notebook1->Page(Page), this, Name, 0, 0, pageW, pageH);
    panel->SetAlign(alClient);
    panel->SetForm(Form);
    return panel;
  };
  frmLabelDataBrowser = new TfrmLabelDataBrowser(this);
  fpnlFile = host(1, "fpnlFile", frmLabelDataBrowser);
  frmLabelDataBrowser->rgSize->SetItemIndex(3);
  frmTemplateBrowser = new TfrmTemplateBrowser(this);
  fpnlTemplate = host(0, "fpnlTemplate", frmTemplateBrowser);
  frmTemplateFavorite = new TfrmTemplateFavorite(this);
  fpnlFavorite = host(2, "fpnlFavorite", frmTemplateFavorite);

  auto* actions = new TCustomActionList(this);
  actions->SetName("ActionList1");
  auto action = [&](const char* Name, const AnsiString& Caption) {
    auto* a = new TAction(this);
    a->SetName(Name);
    a->SetActionList(actions);
    a->SetCaption(Caption);
    return a;
  };
  actOK = action("actOK", "OK");
  // The button's state follows the selection of the page on show, so changing tabs can enable or
  // disable it without any call from the pages.
  actOK->SetOnUpdate([this](TObject*) { actOK->SetEnabled(GetSelected() != nullptr); });
  actOK->SetOnExecute([this](TObject*) {
    // The pages are given this action too, so the selection is tested here again and not left to
    // the enabled state alone.
    if (!GetSelected()) return;
    // Stored only on OK: a cancelled dialog leaves the next one opening on the tab last accepted
    // from.
    g_tab = Notebook1->PageIndex();
    SetModalResult(mrOk);
  });
  actAddFavorite = action("actAddFavorite", "お気に入り\r\n追加"_sj);
  // An entry on page 2 is a favourite already, so adding is offered on the other two pages only.
  actAddFavorite->SetOnUpdate(
      [this](TObject*) { actAddFavorite->SetEnabled(Notebook1->PageIndex() != 2 && GetSelected() != nullptr); });
  actAddFavorite->SetOnExecute([this](TObject*) {
    if (Notebook1->PageIndex() == 2) return;
    if (const TTemplateInfo* chosen = GetSelected()) frmTemplateFavorite->AddFavorite(*chosen);
  });
  actDelFavorite = action("actDelFavorite", "お気に入り\r\n削除"_sj);
  actDelFavorite->SetOnUpdate([this](TObject*) {
    actDelFavorite->SetEnabled(Notebook1->PageIndex() == 2 && frmTemplateFavorite->HasSelection());
  });
  actDelFavorite->SetOnExecute([this](TObject*) {
    if (Notebook1->PageIndex() == 2) frmTemplateFavorite->DeleteSelectedFavorite();
  });
  frmTemplateBrowser->SetOKAction(actOK);
  frmLabelDataBrowser->SetOKAction(actOK);
  frmTemplateFavorite->SetOKAction(actOK);

  const int x = width - 8 - buttonW;
  btnOK = Place<TBitBtn>(this, this, "btnOK", x, 36, buttonW, 28);
  btnOK->SetKind(bkOK);
  // The OK kind brings its own modal result, which would close the dialog past actOK. Clearing it
  // after SetKind leaves closing to the action, which checks the selection and keeps the tab.
  btnOK->SetModalResult(mrNone);
  btnOK->SetAction(actOK);
  btnOK->SetAnchors({akTop, akRight});
  btnCancel = Place<TButton>(this, this, "btnCancel", x, 70, buttonW, 28, "キャンセル"_sj);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetAnchors({akTop, akRight});
  btnAddFavorite = Place<TButton>(this, this, "btnAddFavorite", x, 120, buttonW, 44);
  btnAddFavorite->SetAction(actAddFavorite);
  btnAddFavorite->SetAnchors({akTop, akRight});
  btnDelFavorite = Place<TButton>(this, this, "btnDelFavorite", x, 170, buttonW, 44);
  btnDelFavorite->SetAction(actDelFavorite);
  btnDelFavorite->SetAnchors({akTop, akRight});
  btnHelp = Place<TButton>(this, this, "btnHelp", x, 236, buttonW, 28, "ヘルプ"_sj);
  btnHelp->SetAnchors({akTop, akRight});
  btnHelp->SetHint("この項目のヘルプを呼び出します"_sj);
  btnHelp->SetOnClick([this](TObject*) { AppHelpCommand(vn::shell::HELP_CONTEXT, HelpContext()); });

  // Needs the tabs and the pages in place, so it comes after they are built.
  SelectPage(g_tab);
  InitializeForm(this);
  SetWidth(700);
}

TfrmTemplate2::~TfrmTemplate2() = default;

// Sets both controls, so tab and page agree whether or not SetTabIndex raises OnChange. A page
// outside 0 to 2 falls back to the first: 3 gives 0.
void TfrmTemplate2::SelectPage(int Page) {
  if (Page < 0 || Page >= kPages) Page = 0;
  TabbedPanel1->SetTabIndex(Page);
  Notebook1->SetPageIndex(Page);
}

void TfrmTemplate2::SetFaceInfo(const TFaceInfo& Face) {
  TFaceInfo face;
  // The default purpose goes into a copy, as Face is the caller's; all three pages then filter by
  // the same purpose.
  face.Assign(&Face);
  if (face.FacePurpose().empty()) face.SetFacePurpose("Vardel");
  frmTemplateBrowser->SetFaceInfo(face);
  frmTemplateFavorite->SetFaceInfo(face);
  frmLabelDataBrowser->SetPurpose(face.FacePurpose());
  FHasTemplates = true;
}

TTemplateInfo* TfrmTemplate2::GetSelected() const {
  switch (Notebook1->PageIndex()) {
    case 0: return frmTemplateBrowser->GetSelected();
    case 1: return frmLabelDataBrowser->GetSelected();
    case 2: return frmTemplateFavorite->GetSelected();
    default: return nullptr;
  }
}

void TfrmTemplate2::GetTemplateObjects(TDOList& List, TRect& Rect) {
  const TTemplateInfo* chosen = GetSelected();
  // Returning with Rect untouched is how the caller learns that there is nothing to apply: it
  // passes an empty rectangle and tests its size afterwards.
  if (!chosen || chosen->WholeFile) return;
  TLabelData doc;
  doc.LoadFromFile(chosen->FileName);
  // The entry may come from a favourites file edited by hand.
  if (chosen->SheetNo < 0 || chosen->SheetNo >= doc.GetSheetCount())
    throw EListError("テンプレートのシートがありません"_sj);
  // GetPaperInfo is asked after this, so that the label number is checked against the paper of the
  // chosen sheet and not of the one current after loading.
  doc.SetCurrentSheetNo(chosen->SheetNo);
  const TPaperInfo* paper = doc.GetPaperInfo();
  if (!paper || chosen->LabelNo < 0 || chosen->LabelNo >= paper->GetFaceCount())
    throw EListError("テンプレートのラベルがありません"_sj);
  TOwnedDOList objects;
  doc.ReadLabelObjects(chosen->LabelNo, objects.List());
  // Reading gives the reverse of the write order that List is to hold.
  ReverseObjectList(objects.List());
  paper->GetFaceBleedRect(chosen->LabelNo, Rect);
  // Handed over as the last step: if anything above throws, the local list still owns the objects
  // and List has received none.
  objects.MoveTo(List);
}
