#include "base/app_frame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/file_version.h"
#include "platform/classes/component.h"
#include "platform/classes/persistent.h"
#include "platform/shell/shell.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/placement.h"

namespace {

TAppFrame* gAppFrame = nullptr;

// Folder and name parts of a "/" path.
AnsiString ExtractDir(const AnsiString& path) {
  std::size_t slash = path.rfind('/');
  return slash == AnsiString::npos ? AnsiString() : path.substr(0, slash + 1);
}

AnsiString ExtractName(const AnsiString& path) {
  std::size_t slash = path.rfind('/');
  return slash == AnsiString::npos ? path : path.substr(slash + 1);
}

AnsiString WithoutExtension(const AnsiString& path) {
  std::size_t dot = path.rfind('.');
  std::size_t slash = path.rfind('/');
  if (dot == AnsiString::npos || (slash != AnsiString::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

AnsiString WithSlash(const AnsiString& dir) { return !dir.empty() && dir.back() == '/' ? dir : dir + '/'; }

}  // namespace

TAppFrame* AppFrame() { return gAppFrame; }

void FillDefaultMacroTable(TStrings& t) {
  t.Clear();
  t.Add("AppName="_sj + "ヴァルデルネストVer.6"_sj);
  t.Add("SysHelpFile=$(ExeDir)Data/help/index.html");
  t.Add("SysMsgUnexpected="_sj + "予期しないエラーが発生しました$(CRLF)%s"_sj);
  t.Add(
      "SysMsgTwainErr="_sj +
      "TWAINでエラーが発生しました。$(CRLF)TWAINドライバあるいはTWAIN機器に問題があると$(CRLF)思われます$(CRLF)「%s」"_sj);
  t.Add("SysMsgNotDefaultPrinter="_sj +
        "通常使うプリンタがセットされていません$(CRLF)コントロールパネルのプリンタを開いて設定してください"_sj);
  t.Add(
      "SysMsgNotEnoughColor="_sj +
      "「$(AppName)」は、32,000色以上の$(CRLF)表示環境でご使用ください。$(CRLF)正しく表示できないことがありますが起動しますか？"_sj);
  t.Add("SysMsgAlreadyRun="_sj + "$(AppName)は、すでに実行中です"_sj);
  t.Add("SysMutexID=$(AppName).$(ShortVer).Tesseral.Japan");
  t.Add("SysMsgCDNotFound="_sj + "%sが見つかりません$(CRLF)$(AppName)のＣＤを正しくセットしてください。"_sj);
  t.Add("SysRegistryKey=Software\\Korvedant\\"_sj + "ヴァルデルネスト"_sj + "\\$(ShortVer)\\Settings");
  t.Add("SysKeyFile=");
  t.Add("SysApplicationFolder=");
  t.Add("SysInstallKey=VardelV6.Application");
  t.Add("ProfileDB=$(UserPreferenceFolder)valdernest.vkp");
  t.Add("PaperInfo=$(UserPreferenceFolder)valdernest.ppr");
  t.Add("CoonsDistortionData=$(SystemPreferenceFolder)valdernest.cdd");
  t.Add("UserImageHistory=$(SysRegistryKey)\\UserImageHistory");
  t.Add("OpenFileHistory=$(SysRegistryKey)\\OpenFileHistory");
  t.Add("CDPathHistory=$(SysRegistryKey)\\CDPathHistory");
  t.Add("WindowColors=$(SysRegistryKey)\\WindowColors");
  t.Add("LabelDataHistory=$(SysRegistryKey)\\LabelDataHistory");
  t.Add("TitleBarFormat=$(AppName) - %s");
  t.Add("PrintTitleFormat=%s - $(AppName)");
  t.Add("FindPaperHistory=$(SysRegistryKey)\\FindPaperHistory");
  t.Add("UsedPaperHistory=$(SysRegistryKey)\\UsedPaperHistory");
  t.Add("SysMsgNotPowerUsers="_sj +
        "「$(AppName)」の実行には$(CRLF)標準ユーザー（PowerUsers）以上の権限が必要です"_sj);
  t.Add("OpenDataFilter="_sj + "%sデータ(*.%s)|*.%s|すべてのファイル(*.*)|*.*"_sj);
  t.Add("ImageCacheFile=$(UserPreferenceFolder)ImageCache.ic");
  t.Add("SystemPreferenceFolder=$(ExeDir)Data/");
  t.Add("SystemPaperInfo=$(SystemPreferenceFolder)valdernest.ppr");
  t.Add("UserPreferenceFolder=$(AppDataDir)valdernest/$(ShortVer)/");
  t.Add("ColorSpecHistory=$(UserPreferenceFolder)ColorSpec.hst");
  t.Add("FindAlbumHistory=$(SysRegistryKey)\\FindAlbumHistory");
  t.Add("ImageFileExtentions=.bmp;.jpg;.jpeg;.pcd;.wmf;.emf;.cbm;.png");
  t.Add("UserPaperInfo=$(UserPreferenceFolder)UserPaper.ppr");
  t.Add("ProfileDBPath=$(UserPreferenceFolder)");
  t.Add("PrintOnlyExe=VN6Pr");
  t.Add("MakeSelfExt=VN6Ex");
  t.Add("FavoriteTemplate=$(UserPreferenceFolder)Favorite.dat");
}

TAppFrame::TAppFrame(TComponent* owner) : TApplicationEvents(owner), FMacro(std::make_unique<TMacroString>()) {
  FMacro->SetValues("AppName", "Project");
  const char* user = std::getenv("USER");
  if (user && *user && !std::strchr(user, '/')) {
    FScanRoots.push_back(AnsiString("/media/") + user);
    FScanRoots.push_back(AnsiString("/run/media/") + user);
  }
  FScanRoots.push_back("/media");
  FScanRoots.push_back("/mnt");
  SendMessageHookList().AddHandler(HookMethodOf<&TAppFrame::SendMessageRelay>(this));
  PostMessageHookList().AddHandler(HookMethodOf<&TAppFrame::PostMessageRelay>(this));
  gAppFrame = this;
}

TAppFrame::~TAppFrame() {
  if (gAppFrame == this) gAppFrame = nullptr;
  SendMessageHookList().RemoveHandler(HookMethodOf<&TAppFrame::SendMessageRelay>(this));
  PostMessageHookList().RemoveHandler(HookMethodOf<&TAppFrame::PostMessageRelay>(this));
}

void TAppFrame::SendMessageRelay(TMsg& msg) {
  if (FOnSendMessage) FOnSendMessage(this, msg);
}

void TAppFrame::PostMessageRelay(TMsg& msg) {
  if (FOnPostMessage) FOnPostMessage(this, msg);
}

void TAppFrame::SetMacro(const TStrings& Value) { FMacro->Assign(Value); }

void TAppFrame::SetBuiltInMacros(const AnsiString& Value) {
  TMacroString& m = *FMacro;
  AnsiString name = ExtractName(Value);
  if (m.Values("SysKeyFile").empty()) m.SetValues("SysKeyFile", name);
  if (m.Values("SysApplicationFolder").empty()) m.SetValues("SysApplicationFolder", WithoutExtension(name));
  m.SetValues("CRLF", "\r\n");
  m.SetValues("Quote", "\"");
  m.SetValues("ExeDir", ExtractDir(Value));
  m.SetValues("ExeNameNoExt", WithoutExtension(Value));
  AnsiString appData = vn::shell::SpecialFolderPath(vn::shell::CSIDL_APPDATA);
  if (appData.empty()) appData = vn::shell::HomeFolder() + "/.local/share";
  m.SetValues("AppDataDir", WithSlash(appData));
  TProductVersion v;
  if (TFileVer(Value).GetProductVersion(v)) {
    m.SetValues("ShortVer", Format("%d.%d", {int(v.Major), int(v.Minor)}));
    m.SetValues("LongVer", Format("%d.%d.%d.%d", {int(v.Major), int(v.Minor), int(v.Release), int(v.Build)}));
  } else {
    m.SetValues("ShortVer", "1.0");
    m.SetValues("LongVer", "1.0.0.0");
  }
}

void TAppFrame::Loaded() {
  TApplicationEvents::Loaded();
  SetBuiltInMacros(Application->ExeName());
  // "FixGDILeak" stays a setting for older settings files; nothing here leaks.
  Application->SetTitle(ExpandMacros("$(AppName)"));
  Application->SetHelpFile(ExpandMacros("$(SysHelpFile:inessential)"));
  TApplicationEvents::SetOnException([this](TObject* sender, const Exception& e) { HandleException(sender, e); });
}

AnsiString TAppFrame::ExpandMacros(const AnsiString& S) { return FMacro->Expand(S); }

void TAppFrame::HandleException(TObject* Sender, const Exception& E) {
  if (FOnException) {
    FOnException(Sender, E);
    return;
  }
  AnsiString templ = vn::vcl::ExceptionClassName(E) == "ETwain" ? "$(SysMsgTwainErr)" : "$(SysMsgUnexpected)";
  AnsiString text;
  try {
    text = Format(ExpandMacros(templ), {E.Message()});
  } catch (const Exception&) {
    text = E.Message();  // a broken table must not hide the error itself
  }
  MessageBoxText(text, {bkOK}, 0, 0);
}

TModalResult TAppFrame::MessageBox(const AnsiString& Msg, const TBitBtnKinds& Buttons, int Default, int Cancel) {
  return MessageBoxText(ExpandMacros(Msg), Buttons, Default, Cancel);
}

TModalResult TAppFrame::MessageBoxText(const AnsiString& Text, const TBitBtnKinds& Buttons, int Default,
                                       int Cancel) {
  if (FOnMessageBox) return FOnMessageBox(Text, Buttons, Default, Cancel);
  return DefaultMessageBox(Text, Buttons, Default, Cancel);
}

bool TAppFrame::SettingsKeyExists() {
  AnsiString key = ExpandMacros("$(SysRegistryKey)");
  if (key.empty()) return false;
  TRegistry reg;
  return reg.OpenKeyReadOnly(key);
}

std::unique_ptr<TRegistry> TAppFrame::OpenSettings(bool ForWrite) {
  if (FMacro->Values("SysRegistryKey").empty()) return nullptr;
  if (!ForWrite && !SettingsKeyExists()) return nullptr;
  AnsiString key = ExpandMacros("$(SysRegistryKey)");
  if (key.empty()) return nullptr;
  auto reg = std::make_unique<TRegistry>();
  reg->SetRootKey(HKEY_CURRENT_USER);
  if (!reg->OpenKey(key, true)) return nullptr;
  return reg;
}

AnsiString AppExpandMacros(const AnsiString& S) { return gAppFrame ? gAppFrame->ExpandMacros(S) : S; }

AnsiString AppFormatMessage(const AnsiString& Template, std::initializer_list<TVarRec> Args) {
  return Format(AppExpandMacros(Template), Args);
}

namespace {
bool ReadSettingText(const AnsiString& ident, AnsiString& value) {
  if (!gAppFrame) return false;
  auto reg = gAppFrame->OpenSettings(false);
  if (!reg || !reg->ValueExists(ident)) return false;
  if (reg->GetDataType(ident) != rdString) throw ERegistryException("Invalid data type for '" + ident + "'");
  value = reg->ReadString(ident);
  return true;
}

void WriteSettingText(const AnsiString& ident, const AnsiString& value) {
  if (!gAppFrame) return;
  if (auto reg = gAppFrame->OpenSettings(true)) reg->WriteString(ident, value);
}
}  // namespace

bool ReadSettingBool(const AnsiString& Ident, bool Default) {
  return ReadSettingInteger(Ident, Default ? 1 : 0) != 0;
}

int ReadSettingInteger(const AnsiString& Ident, int Default) {
  AnsiString text;
  if (!ReadSettingText(Ident, text)) return Default;
  int value = 0;
  // Decimal only: "$10" or "0x10" are not settings this program wrote.
  AnsiString t = Trim(text);
  bool decimal = !t.empty() && std::all_of(t.begin() + ((t[0] == '-' || t[0] == '+') ? 1 : 0), t.end(),
                                           [](char c) { return c >= '0' && c <= '9'; });
  if (!decimal || (t.size() == 1 && (t[0] == '-' || t[0] == '+'))) return Default;
  return TryStrToInt(t, value) ? value : Default;
}

AnsiString ReadSettingString(const AnsiString& Ident, const AnsiString& Default) {
  AnsiString text;
  return ReadSettingText(Ident, text) ? text : Default;
}

void WriteSettingBool(const AnsiString& Ident, bool Value) { WriteSettingText(Ident, Value ? "1" : "0"); }
void WriteSettingInteger(const AnsiString& Ident, int Value) { WriteSettingText(Ident, IntToStr(Value)); }
void WriteSettingString(const AnsiString& Ident, const AnsiString& Value) { WriteSettingText(Ident, Value); }

void SaveFormPlacement(QWidget* Form) {
  if (!Form) return;
  AnsiString name = vn::vcl::WindowName(Form);
  vn::vcl::TWindowRect r = vn::vcl::NormalRect(Form);
  WriteSettingInteger(name + "Left", r.Left);
  WriteSettingInteger(name + "Top", r.Top);
  WriteSettingInteger(name + "Width", r.Width);
  WriteSettingInteger(name + "Height", r.Height);
}

void LoadFormPlacement(QWidget* Form, int DefaultWidth, int DefaultHeight) {
  if (!Form) return;
  AnsiString name = vn::vcl::WindowName(Form);
  vn::vcl::TWindowRect screen = vn::vcl::ScreenRect();
  int w0 = std::min(screen.Width, DefaultWidth);
  int h0 = std::min(screen.Height, DefaultHeight);
  vn::vcl::TWindowRect r;
  r.Height = ReadSettingInteger(name + "Height", h0);
  r.Width = ReadSettingInteger(name + "Width", w0);
  r.Top = ReadSettingInteger(name + "Top", screen.Top + (screen.Height - h0) / 2);
  r.Left = ReadSettingInteger(name + "Left", screen.Left + (screen.Width - w0) / 2);
  // A place on a screen that is gone comes back onto the nearest one.
  vn::vcl::SetNormalRect(Form, vn::vcl::KeepOnScreens(r, vn::vcl::ScreenRects()));
}

TModalResult AppMessageBox(const AnsiString& Msg, const TBitBtnKinds& Buttons, int Default, int Cancel) {
  Application->BringToFront();
  if (gAppFrame) return gAppFrame->MessageBox(Msg, Buttons, Default, Cancel);
  return DefaultMessageBox(Msg, Buttons, Default, Cancel);
}

TModalResult AppMessageBoxText(const AnsiString& Text, const TBitBtnKinds& Buttons, int Default, int Cancel) {
  Application->BringToFront();
  if (gAppFrame) return gAppFrame->MessageBoxText(Text, Buttons, Default, Cancel);
  return DefaultMessageBox(Text, Buttons, Default, Cancel);
}

bool AppConfirm(const AnsiString& Msg) { return AppMessageBox(Msg, {bkOK, bkCancel}, 0, 1) == mrOk; }

TModalResult AppShowMessage(const AnsiString& Msg) { return AppMessageBox(Msg, {bkOK}, 0, 0); }

TModalResult DefaultMessageBox(const AnsiString& Msg, const TBitBtnKinds& Buttons, int, int) {
  TMsgDlgButtons buttons;
  for (TBitBtnKind k : Buttons) {
    switch (k) {
      case bkCustom: buttons.push_back(mbYesToAll); break;
      case bkOK: buttons.push_back(mbOK); break;
      case bkCancel: buttons.push_back(mbCancel); break;
      case bkHelp: buttons.push_back(mbHelp); break;
      case bkYes: buttons.push_back(mbYes); break;
      case bkNo: buttons.push_back(mbNo); break;
      case bkClose: buttons.push_back(mbNoToAll); break;
      case bkAbort: buttons.push_back(mbAbort); break;
      case bkRetry: buttons.push_back(mbRetry); break;
      case bkIgnore: buttons.push_back(mbIgnore); break;
      case bkAll: buttons.push_back(mbAll); break;
    }
  }
  return MessageDlg(Msg, mtInformation, buttons, 0);
}

void ExpandPropertyMacros(TPersistent* Instance) {
  if (!Instance) return;
  for (const TPropInfo& p : Instance->ClassType().Properties()) {
    if (p.Legacy || !p.IsStored(*Instance)) continue;
    try {
      if (p.Kind == TTypeKind::tkString && p.GetStr && p.SetStr) {
        AnsiString value = p.GetStr(*Instance);
        if (value.find("$(") != AnsiString::npos) p.SetStr(*Instance, AppExpandMacros(value));
      } else if (p.Kind == TTypeKind::tkClass && !p.IsReference) {
        if (p.IsStrings && p.GetStrings) {
          if (TStrings* s = p.GetStrings(*Instance)) {
            AnsiString text = s->Text();
            if (text.find("$(") != AnsiString::npos) s->SetText(AppExpandMacros(text));
          }
        } else if (p.GetObj) {
          TPersistent* obj = p.GetObj(*Instance);
          if (obj && !dynamic_cast<TComponent*>(obj)) ExpandPropertyMacros(obj);
        }
      }
    } catch (const EMacroString&) {
      // The text stays as it was stored.
    }
  }
}

void ExpandComponentMacros(TComponent* Component) {
  if (!gAppFrame || !Component) return;
  ExpandPropertyMacros(Component);
  for (int i = 0; i < Component->ComponentCount(); ++i) ExpandComponentMacros(Component->Components(i));
}
