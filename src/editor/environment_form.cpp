/*
 * Builds the options dialog in code, fills its controls from the stored settings and writes them
 * back when OK is pressed. The constructor runs Build and then FormCreate, since loading needs the
 * controls to exist. Small click handlers keep dependent controls enabled or visible to suit the
 * chosen radio buttons, and the loading code calls some of them directly to set the first state.
 * OK goes through btnOkClick, which stores the simple settings, then the proxy, and switches the
 * profile database last because that step can throw. ShowEnvironment runs the dialog modally and
 * has the cache limit applied afterwards.
 */
#include "editor/environment_form.h"

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "base/controls/open_dialog.h"
#include "base/controls/spin_edit_control.h"
#include "base/controls/tabbed_panel.h"
#include "base/recent_history.h"
#include "label/document.h"
#include "layout/profiles/profile_db.h"
#include "paper/proxy_settings.h"
#include "platform/net/system_proxy.h"
#include "platform/rtl/file_utils.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/application.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/std_controls.h"

namespace {

// Sizes in pixels. The group width is the page width less a margin of 8 on each side: 440 - 16 =
// 424.
constexpr int kPageWidth = 440, kPageHeight = 362, kGroupWidth = 424;
constexpr int kEnvironmentHelp = 5015;

// Creates a control, names it and places it inside parent; owner is the component that owns it,
// here the form, while parent only decides where it shows. An empty caption is not set at all, so
// the control keeps the one it has.
template <class T>
T* Put(TWinControl* parent, TComponent* owner, const AnsiString& name, int l, int t, int w, int h,
       const AnsiString& caption = AnsiString()) {
  auto* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(l, t, w, h);
  if (!caption.empty()) c->SetCaption(caption);
  return c;
}

// A label of fixed size (its text may run over several lines).
TLabel* PutText(TWinControl* parent, TComponent* owner, const AnsiString& name, int l, int t, int w, int h,
                const AnsiString& caption) {
  // No caption is passed to Put, so the text arrives only after automatic sizing is off. The
  // bounds are set again because the label was first placed while it could still size itself.
  auto* label = Put<TLabel>(parent, owner, name, l, t, w, h);
  label->SetAutoSize(false);
  label->SetBounds(l, t, w, h);
  label->SetCaption(caption);
  return label;
}

// Replaces the pages of a notebook. The position of a name in the list is the index by which the
// page is later reached, so the order matters more than the names.
void SetPages(TNotebook* notebook, std::initializer_list<const char*> names) {
  TStringList pages;
  for (const char* n : names) pages.Add(n);
  notebook->SetPages(&pages);
}

void ShowHintOf(TControl* control, const AnsiString& hint) {
  control->SetHint(hint);
  control->SetShowHint(true);
}

// Every control inside Parent, at any depth.
void EnableChildren(TWinControl* Parent, bool Enabled) {
  // Parent itself is left alone. Every control below it gets the same state, whatever it had
  // before, so a caller with finer rules for some of them must apply those afterwards, as
  // UpdateProxyControls does.
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    TControl* c = Parent->Controls(i);
    c->SetEnabled(Enabled);
    if (auto* w = dynamic_cast<TWinControl*>(c)) EnableChildren(w, Enabled);
  }
}

}  // namespace

VN_PUBLISHED(TfrmEnvironment) {}

TfrmEnvironment::TfrmEnvironment(TComponent* Owner, TEnvironmentHost Host) : TForm(Owner), FHost(std::move(Host)) {
  Build();
  FormCreate();
}

TfrmEnvironment::~TfrmEnvironment() = default;

void TfrmEnvironment::Build() {
  SetName("frmEnvironment");
  SetCaption("環境設定"_sj);
  SetBorderStyle(bsDialog);
  SetHelpContext(kEnvironmentHelp);
  SetKeyPreview(true);
  SetShowHint(true);
  // The width is margin, page, gap, button column and margin: 8 + 440 + 12 + 92 + 8 = 560. The
  // height is 8 + 28 for the tab strip + 362 + 8 = 406.
  SetClientSize(8 + kPageWidth + 12 + 92 + 8, 8 + 28 + kPageHeight + 8);

  TabbedPanel1 = Put<TTabbedPanel>(this, this, "TabbedPanel1", 8, 8, kPageWidth, 28);
  TStringList tabs;
  // The tabs stand in the same order as the notebook pages set below, because TabbedPanel1Change
  // uses the tab index directly as the page index.
  for (const AnsiString& t : {"環境設定"_sj, "インターネット設定"_sj, "キャッシュ設定"_sj}) tabs.Add(t);
  TabbedPanel1->SetTabs(tabs);
  TabbedPanel1->SetUnSelectedColor(TColor(0xE6E6E6));
  TabbedPanel1->OnChange = [this](TObject*) { TabbedPanel1Change(); };
  Notebook1 = Put<TNotebook>(this, this, "Notebook1", 8, 36, kPageWidth, kPageHeight);
  SetPages(Notebook1, {"Env", "Internet", "Cache"});
  // The pages stand on the tab strip's white, over the dialog's background.
  Notebook1->SetColor(clWindow);

  const int x = 8 + kPageWidth + 12;
  btnOk = Put<TBitBtn>(this, this, "btnOk", x, 36, 92, 28);
  btnOk->SetKind(bkOK);
  // OK closes only once everything was stored.
  btnOk->SetModalResult(mrNone);
  btnOk->SetOnClick([this](TObject*) { btnOkClick(); });
  btnCancel = Put<TButton>(this, this, "btnCancel", x, 70, 92, 28, "キャンセル"_sj);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnHelp = Put<TSpeedButton>(this, this, "btnHelp", x, 104, 92, 28, "ヘルプ"_sj);
  ShowHintOf(btnHelp, "この項目のヘルプを呼び出します"_sj);

  // The layout's undo list is also named TActionList; the base class keeps clear of it.
  ActionList1 = new TCustomActionList(this);
  ActionList1->SetName("ActionList1");
  actHistory = new TAction(this);
  actHistory->SetName("actHistory");
  actHistory->SetCaption("▼"_sj);
  actHistory->SetActionList(ActionList1);
  actHistory->SetOnExecute([this](TObject*) { actHistoryExecute(); });
  // The action follows the folder history: with no entries it is disabled, and so is btnHistory,
  // which takes this action in BuildEnvPage.
  actHistory->SetOnUpdate(
      [this](TObject*) { actHistory->SetEnabled(History && History->GetItems().Count() > 0); });
  popupHistory = new TPopupMenu(this);
  popupHistory->SetName("popupHistory");
  // This item is handed to History as its menu item; a click on a remembered folder comes back
  // through HistoryItemClick.
  auto* place = new TMenuItem(this);
  place->SetName("miHistory");
  popupHistory->Items()->Add(place);
  History = new THistoryManager(this);
  History->SetName("History");
  History->SetUseAccelerator(true);
  History->SetClearHistoryCaption("履歴の消去"_sj);
  History->SetRegistryKey("$(CDPathHistory)");
  History->SetMenuItem(place);
  History->SetOnMenuClick([this](TObject*, const AnsiString& Folder) { HistoryItemClick(Folder); });

  // The pages come after the history objects because BuildEnvPage gives actHistory to its button.
  BuildEnvPage();
  BuildInternetPage();
  BuildCachePage();
}

void TfrmEnvironment::BuildEnvPage() {
  TPage* page = Notebook1->Page(0);
  auto* path = Put<TGroupBox>(page, this, "gbProgramPath", 8, 8, kGroupWidth, 84, "プログラムパス"_sj);
  rbAutoSearch = Put<TRadioButton>(path, this, "rbAutoSearch", 12, 22, 200, 22, "自動検索(&A)"_sj);
  ShowHintOf(rbAutoSearch, "「$(AppName)」のCDをすべてのﾄﾞﾗｲﾌﾞから検索します"_sj);
  rbManualSearch = Put<TRadioButton>(path, this, "rbManualSearch", 12, 50, 86, 22, "指定(&S)"_sj);
  ShowHintOf(rbManualSearch, "「$(AppName)」のCDのﾄﾞﾗｲﾌﾞやﾌｫﾙﾀﾞを指定します"_sj);
  // Both buttons share one handler, which looks at the state of rbManualSearch and not at the
  // sender.
  for (TRadioButton* rb : {rbAutoSearch, rbManualSearch})
    rb->SetOnClick([this](TObject*) { rbAutoSearchClick(); });
  pnlCDPath = Put<TPanel>(path, this, "pnlCDPath", 100, 46, 316, 30);
  pnlCDPath->SetBevelOuter(bvNone);
  pnlCDPath->SetColor(clWindow);
  edtCDPath = Put<TEdit>(pnlCDPath, this, "edtCDPath", 0, 3, 206, 24);
  ShowHintOf(edtCDPath, rbManualSearch->Hint());
  btnHistory = Put<TSpeedButton>(pnlCDPath, this, "btnHistory", 208, 3, 22, 24);
  btnHistory->SetAction(actHistory);
  btnBrowse = Put<TButton>(pnlCDPath, this, "btnBrowse", 234, 2, 80, 26, "参照(&R)..."_sj);
  btnBrowse->SetOnClick([this](TObject*) { btnBrowseClick(); });

  auto* profile =
      Put<TGroupBox>(page, this, "gbProfilePath", 8, 98, kGroupWidth, 62, "プロフィールデータのパス"_sj);
  edtProfileFilePath = Put<TEdit>(profile, this, "edtProfileFilePath", 12, 26, 316, 24);
  edtProfileFilePath->SetReadOnly(true);
  ShowHintOf(edtProfileFilePath, "プロフィールデータのファイル名を指定します"_sj);
  btnProfileFile = Put<TButton>(profile, this, "btnProfileFile", 334, 25, 80, 26, "参照(&F)..."_sj);
  btnProfileFile->SetOnClick([this](TObject*) { btnProfileFileClick(); });

  auto* hints = Put<TGroupBox>(page, this, "gbHint", 8, 166, kGroupWidth, 54, "ヒント表示"_sj);
  rbShowHint = Put<TRadioButton>(hints, this, "rbShowHint", 12, 24, 190, 22, "ヒントを表示する(&H)"_sj);
  rbHideHint = Put<TRadioButton>(hints, this, "rbHideHint", 212, 24, 200, 22, "ヒントを表示しない(&O)"_sj);

  auto* print = Put<TGroupBox>(page, this, "gbPrint", 8, 226, kGroupWidth, 128, "印刷方式"_sj);
  ShowHintOf(print, "ラベルシートの印刷方法を選択します"_sj);
  rbPrtSpeed = Put<TRadioButton>(print, this, "rbPrtSpeed", 12, 24, 130, 22, "高速印刷(&F)"_sj);
  rbPrtNormal = Put<TRadioButton>(print, this, "rbPrtNormal", 148, 24, 130, 22, "標準印刷(&N)"_sj);
  rbPrtQuality = Put<TRadioButton>(print, this, "rbPrtQuality", 284, 24, 134, 22, "高精細印刷(&Q)"_sj);
  // The tags 0, 1 and 2 tie three things together: the button, its page in nbPrint and the stored
  // "Banding" value. The standard method, for example, has tag 1, shows page 1 and is saved as 1.
  // Reordering the buttons would change the meaning of stored settings.
  int tag = 0;
  for (TRadioButton* rb : {rbPrtSpeed, rbPrtNormal, rbPrtQuality}) {
    rb->SetTag(tag++);
    rb->SetOnClick([this](TObject* Sender) { rbPrtSpeedClick(Sender); });
  }
  nbPrint = Put<TNotebook>(print, this, "nbPrint", 12, 54, 400, 66);
  SetPages(nbPrint, {"pgSpeed", "pgNormal", "pgQuality"});
  const AnsiString texts[] = {
      "プリンタへの転送データを減らし最も高速で印刷します。ただし、\r\n"_sj
      "お使いのプリンタやドライバによっては、イラストや装飾文字等が\r\n"_sj
      "正しく印刷されなかったり、処理時間が長くなる場合があります。"_sj,
      "印字品質と印刷速度のバランスの良い印刷方式です。\r\n"_sj
      "プリンタの解像度よりも低いDPIで印刷しますが、ほとんどの場合\r\n"_sj
      "充分な品質で印字することができます。"_sj,
      "プリンタの解像度に合わせた、一番きれいな印刷方法です。\r\n"_sj
      "高解像度のプリンタをお使いの場合はデータの転送量が\r\n"_sj
      "多くなりますので、印刷に時間がかかかることがあります。"_sj};
  const char* names[] = {"lblSpeed", "lblNormal", "lblQuality"};
  // Texts and label names follow the order of the tags above, so each button shows its own
  // description.
  for (int i = 0; i < 3; ++i) PutText(nbPrint->Page(i), this, names[i], 0, 4, 400, 60, texts[i]);
  // The page of the form's design, kept while no method is chosen.
  nbPrint->SetPageIndex(2);
}

void TfrmEnvironment::BuildInternetPage() {
  TPage* page = Notebook1->Page(1);
  auto* group = Put<TGroupBox>(page, this, "gbInternet", 8, 8, kGroupWidth, 236, "インターネット設定"_sj);
  rbProxyNone =
      Put<TRadioButton>(group, this, "rbProxyNone", 12, 24, 360, 22, "プロキシ サーバーを使用しない(&P)"_sj);
  rbProxyUse = Put<TRadioButton>(group, this, "rbProxyUse", 12, 50, 360, 22, "プロキシ サーバーを使用する(&X)"_sj);
  // Everything that depends on using a proxy sits in this panel, so that UpdateProxyControls can
  // switch it as a whole. The two radio buttons stay outside and remain usable.
  pnlProxy = Put<TPanel>(group, this, "pnlProxy", 30, 76, 384, 152);
  pnlProxy->SetBevelOuter(bvNone);
  pnlProxy->SetColor(clWindow);
  auto* lblAddress = Put<TLabel>(pnlProxy, this, "lblAddress", 0, 2, 240, 18, "プロキシのアドレス(&A)"_sj);
  edtAddress = Put<TEdit>(pnlProxy, this, "edtAddress", 0, 22, 250, 24);
  ShowHintOf(edtAddress, "プロキシサーバーのアドレスを入力して下さい"_sj);
  lblAddress->SetFocusControl(edtAddress);
  Put<TLabel>(pnlProxy, this, "lblColon", 254, 26, 14, 18, "："_sj);
  auto* lblPort = Put<TLabel>(pnlProxy, this, "lblPort", 270, 2, 100, 18, "ポート(&O)"_sj);
  edtPort = Put<TEdit>(pnlProxy, this, "edtPort", 270, 22, 80, 24);
  lblPort->SetFocusControl(edtPort);
  cbAccount =
      Put<TCheckBox>(pnlProxy, this, "cbAccount", 0, 58, 380, 22, "アカウント名とパスワードを使用する(&U)"_sj);
  ShowHintOf(cbAccount, "認証が必要なプロキシサーバーを使用する場合チェックしてください"_sj);
  lblAccount = Put<TLabel>(pnlProxy, this, "lblAccount", 18, 86, 170, 18, "アカウント名(&C)"_sj);
  edtAccount = Put<TEdit>(pnlProxy, this, "edtAccount", 18, 106, 170, 24);
  ShowHintOf(edtAccount, "アカウント名を入力して下さい"_sj);
  lblAccount->SetFocusControl(edtAccount);
  lblPassword = Put<TLabel>(pnlProxy, this, "lblPassword", 200, 86, 170, 18, "パスワード(&S)"_sj);
  edtPassword = Put<TEdit>(pnlProxy, this, "edtPassword", 200, 106, 170, 24);
  edtPassword->SetPasswordChar('*');
  ShowHintOf(edtPassword, "パスワードを入力して下さい"_sj);
  lblPassword->SetFocusControl(edtPassword);
  for (TButtonControl* c : std::initializer_list<TButtonControl*>{rbProxyNone, rbProxyUse, cbAccount})
    c->SetOnClick([this](TObject*) { UpdateProxyControls(); });
}

void TfrmEnvironment::BuildCachePage() {
  TPage* page = Notebook1->Page(2);
  PutText(page, this, "lblCacheNote", 12, 10, 416, 40,
          "素材集やイメージファイルなど一度読み込んだファイルをハード\r\n"_sj
          "ディスクに保存しておき、次回から高速に表示する機能です。"_sj);
  auto* group = Put<TGroupBox>(page, this, "gbCache", 8, 56, kGroupWidth, 160, "キャッシュ設定"_sj);
  rbCacheDisable =
      Put<TRadioButton>(group, this, "rbCacheDisable", 12, 24, 300, 22, "キャッシュ機能を使用しない(&N)"_sj);
  rbCacheEnable =
      Put<TRadioButton>(group, this, "rbCacheEnable", 12, 50, 300, 22, "キャッシュ機能を使用する(&U)"_sj);
  // Radio buttons exclude each other within one parent. The inner group box therefore keeps the
  // choice of a limit independent of the choice between cache and no cache.
  gbCacheEnable = Put<TGroupBox>(group, this, "gbCacheEnable", 30, 76, 382, 72);
  rbCacheUnlimit = Put<TRadioButton>(gbCacheEnable, this, "rbCacheUnlimit", 12, 12, 200, 22, "無制限(&M)"_sj);
  rbCacheLimit =
      Put<TRadioButton>(gbCacheEnable, this, "rbCacheLimit", 12, 40, 200, 22, "最大サイズを指定する(&L)"_sj);
  spnCacheSize = Put<TSpinEditControl>(gbCacheEnable, this, "spnCacheSize", 216, 39, 80, 24);
  TExSpinEdit& spin = spnCacheSize->Spin();
  spin.SetMinValue(10);
  spin.SetMaxValue(9999);
  spin.SetIncrement(10);
  spin.SetDisplayFormat("%g");
  ShowHintOf(spnCacheSize, "10～9999までの値を指定してください"_sj);
  lblCacheSize = Put<TLabel>(gbCacheEnable, this, "lblCacheSize", 302, 44, 60, 18, "MB(&B)"_sj);
  lblCacheSize->SetFocusControl(spnCacheSize);
  for (TRadioButton* rb : {rbCacheDisable, rbCacheEnable, rbCacheUnlimit, rbCacheLimit})
    rb->SetOnClick([this](TObject*) { rbCacheDisableClick(); });
  auto* clear = Put<TGroupBox>(page, this, "gbClearCache", 8, 224, kGroupWidth, 66, "キャッシュのクリア"_sj);
  PutText(clear, this, "lblClearNote", 12, 30, 316, 20,
          "キャッシュに格納されている現在までの情報をすべて削除します"_sj);
  btnClearCache = Put<TButton>(clear, this, "btnClearCache", 334, 25, 80, 28, "クリア"_sj);
  btnClearCache->SetOnClick([this](TObject*) { btnClearCacheClick(); });
}

void TfrmEnvironment::FormCreate() {
  TabbedPanel1->SetTabIndex(0);
  Notebook1->SetPageIndex(0);
  (ReadSettingBool("DefaultShowHint", true) ? rbShowHint : rbHideHint)->SetChecked(true);
  FBandingMode = ReadSettingInteger("Banding", 1);
  // A stored value outside 0 to 2 matches no tag and checks no button. With 5 stored, FBandingMode
  // stays 5, the notebook stays on the page set in BuildEnvPage, and OK writes 5 back unless a
  // method is clicked.
  for (TRadioButton* rb : {rbPrtSpeed, rbPrtNormal, rbPrtQuality})
    if (rb->Tag() == FBandingMode) rb->SetChecked(true);
  // An empty path stands for the automatic search, here and in btnOkClick; without an application
  // frame the dialog starts in that state too.
  edtCDPath->SetText(AppFrame() ? AppFrame()->GetCDPath() : AnsiString());
  (edtCDPath->Text().empty() ? rbAutoSearch : rbManualSearch)->SetChecked(true);
  rbAutoSearchClick();
  (ReadSettingBool("CacheEnabl", true) ? rbCacheEnable : rbCacheDisable)->SetChecked(true);
  // A limit of 0 means unlimited, which is also the default.
  const int limit = ReadSettingInteger("CacheLimit", 0);
  (limit == 0 ? rbCacheUnlimit : rbCacheLimit)->SetChecked(true);
  // The stored 0 for no limit lies outside the spin control's range of 10 to 9999, so the value
  // passes through CheckValue before it is shown.
  spnCacheSize->Spin().SetValue(spnCacheSize->Spin().CheckValue(limit));
  rbCacheDisableClick();
  // btnOkClick compares this text with the name of the open database to see whether another file
  // was chosen.
  edtProfileFilePath->SetText(GlobalProfileDB().FileName());
  LoadProxySettings();
  InitializeForm(this);
}

// Hiding the panel does not clear the path field, so going back to the manual choice shows the
// same folder again. OK ignores the text while the automatic search is checked.
void TfrmEnvironment::rbAutoSearchClick() {
  const bool manual = rbManualSearch->Checked();
  pnlCDPath->SetEnabled(manual);
  pnlCDPath->SetVisible(manual);
}

void TfrmEnvironment::rbPrtSpeedClick(TObject* Sender) {
  auto* rb = dynamic_cast<TRadioButton*>(Sender);
  if (!rb) return;
  nbPrint->SetPageIndex(rb->Tag());
  // The mode is read back from the notebook, so the value to be saved agrees with the description
  // on show.
  FBandingMode = nbPrint->PageIndex();
}

void TfrmEnvironment::rbCacheDisableClick() {
  const bool enabled = rbCacheEnable->Checked();
  rbCacheUnlimit->SetEnabled(enabled);
  rbCacheLimit->SetEnabled(enabled);
  // The size needs both choices: with the cache on but unlimited, the two limit buttons are
  // enabled and the size is not; with the cache off, all of them are disabled. The checked limit
  // button stays checked, so OK still stores that choice.
  const bool limited = enabled && rbCacheLimit->Checked();
  spnCacheSize->SetEnabled(limited);
  lblCacheSize->SetEnabled(limited);
}

void TfrmEnvironment::UpdateProxyControls() {
  // The order matters. This call gives every control in the panel one state, the account fields
  // included. With the proxy off, cbAccount is now disabled and nothing more is needed; with it
  // on, the account fields are then narrowed to the state of the check box.
  EnableChildren(pnlProxy, rbProxyUse->Checked());
  if (!cbAccount->Enabled()) return;
  const bool account = cbAccount->Checked();
  for (TControl* c : std::initializer_list<TControl*>{edtAccount, edtPassword, lblAccount, lblPassword})
    c->SetEnabled(account);
}

void TfrmEnvironment::TabbedPanel1Change() { Notebook1->SetPageIndex(TabbedPanel1->TabIndex()); }

void TfrmEnvironment::HistoryItemClick(const AnsiString& Folder) {
  if (edtCDPath->Text() != Folder) edtCDPath->SetText(Folder);
}

void TfrmEnvironment::actHistoryExecute() {
  // The menu opens at the top right corner of the button, that is at the client point (width, 0)
  // turned into screen coordinates.
  const TPoint at = btnHistory->ClientToScreen(Point(btnHistory->Width(), 0));
  popupHistory->Popup(at.X, at.Y);
}

void TfrmEnvironment::btnBrowseClick() {
  // Only the dialog component of this form is run; the form itself lives until the end of the
  // handler. Cancelling leaves the path field as it was.
  TfrmSelectDir chooser(this);
  chooser.CustomOpenDialog1->SetInitialDir(edtCDPath->Text());
  if (chooser.CustomOpenDialog1->Execute()) SetChosenFolder(chooser.CustomOpenDialog1->FileName());
}

// ExtractFilePath keeps everything up to the last separator, so "D:\data\a.txt" gives "D:\data\".
// A folder passed without a closing separator would lose its last part.
void TfrmEnvironment::SetChosenFolder(const AnsiString& Value) { edtCDPath->SetText(ExtractFilePath(Value)); }

void TfrmEnvironment::btnProfileFileClick() {
  AnsiString ext = ExtractFileExt(AppExpandMacros("$(ProfileDB)"));
  // The filter and the default extension need the extension without its dot: ".abc" becomes "abc",
  // and the filter then adds "*." itself.
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  TOpenDialog dialog(this);
  dialog.SetName("OpenDialog2");
  dialog.SetFileName(edtProfileFilePath->Text());
  dialog.SetFilter(Format("%sﾌﾟﾛﾌｨｰﾙﾃﾞｰﾀ(*.%s)|*.%s"_sj, {Application->Title(), ext, ext}));
  dialog.SetDefaultExt(ext);
  dialog.SetOptions({ofHideReadOnly, ofCreatePrompt, ofNoReadOnlyReturn, ofEnableSizing});
  // Only the field changes here. The database is switched on OK, if the name then differs.
  if (dialog.Execute()) edtProfileFilePath->SetText(dialog.FileName());
}

void TfrmEnvironment::btnClearCacheClick() {
  if (FHost.ClearImageCache) FHost.ClearImageCache();
  // Clearing cannot be undone by Cancel, so ShowEnvironment checks this flag besides the dialog's
  // result.
  FCacheCleared = true;
  AppShowMessage("キャッシュの内容をクリアしました"_sj);
}

bool TfrmEnvironment::GetSystemProxy(AnsiString& Host, int& Port) {
  return vn::net::GetSystemProxy(vn::paper::ReadUpdaterURL(), Host, Port);
}

void TfrmEnvironment::LoadProxySettings() {
  const vn::paper::TProxySettings s = vn::paper::ReadProxySettings();
  (s.Direct ? rbProxyNone : rbProxyUse)->SetChecked(true);
  edtAddress->SetText(s.Address);
  edtPort->SetText(s.PortText);
  cbAccount->SetChecked(s.UseAccount);
  edtAccount->SetText(s.Account);
  const vn::paper::TProxyPassword password = vn::paper::ReadProxyPassword();
  edtPassword->SetText(password.Value);
  // A message from the password reader marks a failed read. SaveProxySettings uses the flag to
  // avoid replacing the stored password with an empty one.
  FPasswordUnread = !password.Message.empty();
  FProxyFromSystem = false;
  AnsiString host;
  int port = 0;
  // The system's proxy is offered only when both fields are empty, so a stored address or port
  // alone is enough to prevent it. Host and port are remembered to let SaveProxySettings recognise
  // untouched values.
  if (edtAddress->Text().empty() && edtPort->Text().empty() && GetSystemProxy(host, port)) {
    FSystemProxyHost = host;
    FSystemProxyPort = port;
    edtAddress->SetText(host);
    edtPort->SetText(std::to_string(port));
    FProxyFromSystem = true;
  }
  UpdateProxyControls();
  // The message waits until the fields are filled and their states are set.
  if (FPasswordUnread) AppShowMessage(password.Message);
}

void TfrmEnvironment::SaveProxySettings() {
  // The value is true when no proxy is chosen, the reverse of what the setting's name suggests.
  WriteSettingBool("ProxyUse", rbProxyNone->Checked());
  // Tells whether the fields merely show the system's proxy. If the system gave "gate" and 8080,
  // the user left both and no proxy is used, address and port are not stored. Choosing to use the
  // proxy stores them even when unedited, and so does any edit.
  const bool onlyShown = FProxyFromSystem && rbProxyNone->Checked() && edtAddress->Text() == FSystemProxyHost &&
                         edtPort->Text() == std::to_string(FSystemProxyPort);
  if (!onlyShown) {
    WriteSettingString("ProxyAddress", edtAddress->Text());
    WriteSettingString("ProxyPort", edtPort->Text());
  }
  WriteSettingBool("ProxyUseAccount", cbAccount->Checked());
  WriteSettingString("ProxyAccount", edtAccount->Text());
  // A stored password that could not be read stays as it is unless one was typed.
  if (!(FPasswordUnread && edtPassword->Text().empty())) vn::paper::WriteProxyPassword(edtPassword->Text());
}

// Moves the program to another profile database in two stages: a trial opening that also reads the
// first profile, then the switch of the shared database. The setting, the document and the profile
// list follow only after both have succeeded.
void TfrmEnvironment::SwitchProfileDatabase(const AnsiString& FileName) {
  TProfileInfo2 profile;
  {
    // The new file is opened on its own first: one that does not open
    // leaves the database and the setting as they were.
    TProfileDB2 candidate;
    candidate.SetFileName(FileName);
    try {
      candidate.Open();
      // A database without entries gives a profile whose values are all empty strings, so the
      // document does not keep values from the old database.
      if (candidate.GetCount() == 0) {
        profile.InitFields();
        for (int i = 0; i < profile.GetValueCount(); ++i) profile.SetValue(i, AnsiString());
      } else {
        candidate.Read(0, profile);
      }
    } catch (const Exception&) {
      AppMessageBoxText(Format("プロフィールデータ「%s」を開けませんでした。"_sj, {FileName}), {bkOK}, 0, 0);
      return;
    }
  }
  // The trial object has gone out of scope by now, so it no longer exists when the shared database
  // opens the same file.
  TProfileDB2& db = GlobalProfileDB();
  const AnsiString old = db.FileName();
  // If the shared database fails to open the new file, the old one is opened again and the
  // exception passed on. It then leaves btnOkClick before the modal result is set, so the dialog
  // stays open.
  try {
    db.SetFileName(FileName);
    db.Open();
  } catch (...) {
    db.SetFileName(old);
    db.Open();
    throw;
  }
  WriteSettingString("ProfileDB", FileName);
  // Both the hook and the document it returns may be null; then only the database and the list
  // change.
  if (TLabelData* document = FHost.Document ? FHost.Document() : nullptr) document->SetProfileInfo(profile);
  if (FHost.RefreshProfileList) FHost.RefreshProfileList();
}

void TfrmEnvironment::btnOkClick() {
  WriteSettingInteger("Banding", FBandingMode);
  // The path stays empty for the automatic search. A manual choice with an empty field is stored
  // the same way and adds nothing to the history.
  AnsiString path;
  if (!rbAutoSearch->Checked()) {
    path = edtCDPath->Text();
    if (!path.empty()) History->Add(path);
  }
  if (AppFrame()) AppFrame()->SetCDPath(path);
  WriteSettingBool("DefaultShowHint", rbShowHint->Checked());
  // Applies the choice to the running program as well; the setting alone would not.
  Application->SetShowHint(rbShowHint->Checked());
  WriteSettingBool("CacheEnabl", rbCacheEnable->Checked());
  // An invalid size writes nothing, so the earlier limit stays stored.
  if (rbCacheUnlimit->Checked())
    WriteSettingInteger("CacheLimit", 0);
  else if (!IsSpinEditValueInvalid(&spnCacheSize->Spin()))
    WriteSettingInteger("CacheLimit", spnCacheSize->Spin().Value());
  SaveProxySettings();
  // An unchanged name skips the switch, which would otherwise load the first profile into the open
  // document again.
  if (edtProfileFilePath->Text() != GlobalProfileDB().FileName())
    SwitchProfileDatabase(edtProfileFilePath->Text());
  // Reached only when no step above has thrown; btnOk itself carries no closing result.
  SetModalResult(mrOk);
}

TModalResult ShowEnvironment(TEnvironmentHost Host) {
  TfrmEnvironment form(nullptr, Host);
  const TModalResult result = form.ShowModal();
  // The form gets its own copy of Host, so the hooks can still be called here. The limit is
  // applied after OK, or after a cancelled dialog in which the cache was cleared.
  if ((result == mrOk || form.CacheCleared()) && Host.ApplyCacheLimit) Host.ApplyCacheLimit();
  return result;
}
