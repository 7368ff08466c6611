#include "paper/proxy_settings.h"

#include <algorithm>

#include "base/app_frame.h"
#include "platform/rtl/str_utils.h"
#include "platform/secrets/secret_store.h"

namespace vn::paper {

const char kDefaultUpdaterURL[] = "http://update.valdernest.invalid/updater/vardel5/ppr/vardel5.vup";

namespace {
const char kPassword[] = "ProxyPassword";
// The key of the older scrambled form. Not a secret of any worth; it only
// reads what older settings hold.
const char kLegacyKeySetting[] = "ProxyPasswordKey";
const char kLegacyKey[] = "VaLdErNeSt-PwK";
}  // namespace

int TProxySettings::Port() const {
  const AnsiString t = Trim(PortText);
  if (t.empty() || t.size() > 5 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 80;
  const int n = std::stoi(t);
  return n >= 1 && n <= 65535 ? n : 80;
}

TProxySettings ReadProxySettings() {
  TProxySettings s;
  s.Direct = ReadSettingBool("ProxyUse", true);
  s.Address = ReadSettingString("ProxyAddress", "");
  s.PortText = ReadSettingString("ProxyPort", "");
  s.UseAccount = ReadSettingBool("ProxyUseAccount", false);
  s.Account = ReadSettingString("ProxyAccount", "");
  return s;
}

TProxyPassword ReadProxyPassword() {
  TProxyPassword result;
  const vn::secrets::TSecretRead read =
      vn::secrets::UnprotectSecret(ReadSettingString(kPassword, ""),
                                   ReadSettingString(kLegacyKeySetting, kLegacyKey));
  result.Value = read.Value;
  if (read.Status != vn::secrets::TSecretStatus::Ok)
    result.Message =
        "保存されているプロキシのパスワードを読み出せませんでした。パスワードを入力し直してください。"_sj;
  return result;
}

void WriteProxyPassword(const AnsiString& Password) {
  const AnsiString previous = ReadSettingString(kPassword, "");
  AnsiString stored;
  try {
    stored = vn::secrets::ProtectSecret(Password, previous);
  } catch (const vn::secrets::ESecretError&) {
    throw Exception("プロキシのパスワードを保存できませんでした。"_sj);
  }
  WriteSettingString(kPassword, stored);
}

AnsiString ReadUpdaterURL() { return ReadSettingString("PPRUpdaterURL", kDefaultUpdaterURL); }

int ReadUpdateTimeoutMs() {
  const int seconds = ReadSettingInteger("PPRUpdaterTimeout", 30);
  return std::clamp(seconds, 1, 3600) * 1000;
}

int64_t ReadUpdateMaxBytes() {
  const int megabytes = ReadSettingInteger("PPRUpdaterMaxSize", 256);
  return int64_t(std::clamp(megabytes, 1, 2047)) << 20;
}

TProxyChoice ReadProxyChoice() {
  TProxyChoice choice;
  const TProxySettings s = ReadProxySettings();
  if (s.Direct) return choice;
  choice.Host = s.Address;
  choice.Port = s.Port();
  if (s.UseAccount) {
    choice.User = s.Account;
    const TProxyPassword password = ReadProxyPassword();
    choice.Password = password.Value;
    choice.Message = password.Message;
  }
  return choice;
}

}  // namespace vn::paper
