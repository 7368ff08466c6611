// The proxy settings and the stored proxy password.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/app_frame_fixture.h"
#include "paper/proxy_settings.h"
#include "support/paper_test_util.h"
#include "platform/secrets/secret_backends.h"
#include "platform/secrets/secret_store.h"
#include "support/no_session_bus.h"

namespace {

namespace fs = std::filesystem;

// Stored() returns the raw setting without going through ReadProxyPassword, so a test can check
// the form a password is kept in. SettingsFile() returns the bytes on disk, for checks on what a
// reader of the file would see.
class ProxySettings : public AppFrameTest {
 protected:
  AnsiString Stored() { return ReadSettingString("ProxyPassword", ""); }
  std::string SettingsFile() { return papertest::FileBytes((root / "settings").string()); }
  vn::test::NoSessionBus noBus;
};

TEST_F(ProxySettings, DefaultsAndThePort) {
  vn::paper::TProxySettings s = vn::paper::ReadProxySettings();
  EXPECT_TRUE(s.Direct);
  EXPECT_FALSE(s.UseAccount);
  EXPECT_EQ(s.Port(), 80);
  EXPECT_EQ(vn::paper::ReadProxyChoice().Host, "");
  // A port must be a whole number from 1 to 65535, with spaces around it allowed. Anything else
  // falls back to 80: "70000" is above the range, "0" and "-1" are below it, and "abc" is no
  // number.
  const struct {
    const char* text;
    int port;
  } ports[] = {{"", 80}, {"abc", 80}, {"8080", 8080}, {" 3128 ", 3128}, {"0", 80}, {"70000", 80}, {"-1", 80}};
  for (const auto& p : ports) {
    s.PortText = p.text;
    EXPECT_EQ(s.Port(), p.port) << p.text;
  }
  EXPECT_EQ(vn::paper::ReadUpdaterURL(), "http://update.valdernest.invalid/updater/vardel5/ppr/vardel5.vup");
}

TEST_F(ProxySettings, TheChoiceOfARequest) {
  // ProxyUse works the other way round from its name: false makes ReadProxyChoice return the
  // configured host, and true, set further down, makes it return an empty one.
  WriteSettingBool("ProxyUse", false);
  WriteSettingString("ProxyAddress", "proxy.local");
  WriteSettingString("ProxyPort", "x");
  WriteSettingString("ProxyAccount", "suzuki");
  vn::paper::WriteProxyPassword("himitsu");
  vn::paper::TProxyChoice c = vn::paper::ReadProxyChoice();
  EXPECT_EQ(c.Host, "proxy.local");
  EXPECT_EQ(c.Port, 80);
  EXPECT_EQ(c.User, "") << "no account unless asked for";
  EXPECT_EQ(c.Password, "");
  WriteSettingBool("ProxyUseAccount", true);
  c = vn::paper::ReadProxyChoice();
  EXPECT_EQ(c.User, "suzuki");
  EXPECT_EQ(c.Password, "himitsu");
  EXPECT_EQ(c.Message, "");
  // The account is still switched on here, yet the user comes back empty as well: without a host
  // no account is handed out.
  WriteSettingBool("ProxyUse", true);
  c = vn::paper::ReadProxyChoice();
  EXPECT_EQ(c.Host, "");
  EXPECT_EQ(c.User, "");
}

TEST_F(ProxySettings, ThePasswordIsNeverInTheClear) {
  const AnsiString password = "秘密のpass"_sj;
  // Both captures start before the write and end after the read, so the search below covers output
  // from either call.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  vn::paper::WriteProxyPassword(password);
  const vn::paper::TProxyPassword read = vn::paper::ReadProxyPassword();
  const std::string printed = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
  EXPECT_EQ(read.Value, password);
  EXPECT_EQ(read.Message, "");
  EXPECT_EQ(Stored().substr(0, 3), "sb:");
  // The ASCII tail "pass" is searched for on its own, because it would still show if only the
  // Japanese part had been changed or converted to another encoding.
  for (const std::string& text : {SettingsFile(), printed, papertest::FileBytes(vn::secrets::box::KeyFile())}) {
    EXPECT_EQ(text.find(password), std::string::npos);
    EXPECT_EQ(text.find("pass"), std::string::npos);
  }
  // An empty password is stored empty.
  vn::paper::WriteProxyPassword("");
  EXPECT_EQ(Stored(), "");
  EXPECT_EQ(vn::paper::ReadProxyPassword().Value, "");
}

TEST_F(ProxySettings, TheOlderScrambledFormReadsAndIsWrittenProtected) {
  const AnsiString typed = "old-secret";
  // ProxyPasswordKey is not set at this point, so the read has to fall back to the built-in key,
  // the one passed here.
  WriteSettingString("ProxyPassword", vn::secrets::LegacyScramble(typed, "VaLdErNeSt-PwK"));
  vn::paper::TProxyPassword read = vn::paper::ReadProxyPassword();
  EXPECT_EQ(read.Value, typed);
  EXPECT_EQ(read.Message, "");
  // Writing the value back replaces the scrambled text: the setting now starts with "sb:" and
  // still reads as the same password.
  vn::paper::WriteProxyPassword(read.Value);
  EXPECT_EQ(Stored().substr(0, 3), "sb:");
  EXPECT_EQ(vn::paper::ReadProxyPassword().Value, typed);
  // The key of the older form is a setting.
  WriteSettingString("ProxyPasswordKey", "another key");
  WriteSettingString("ProxyPassword", vn::secrets::LegacyScramble(typed, "another key"));
  EXPECT_EQ(vn::paper::ReadProxyPassword().Value, typed);
}

TEST_F(ProxySettings, AValueWhoseStoreIsGoneReadsEmptyWithAMessage) {
  vn::paper::WriteProxyPassword("himitsu");
  // The "sb:" value stays in the settings but can't be opened without the key file. The read must
  // not throw; it returns an empty password and a message.
  fs::remove(vn::secrets::box::KeyFile());
  vn::paper::TProxyPassword read = vn::paper::ReadProxyPassword();
  EXPECT_EQ(read.Value, "");
  EXPECT_NE(read.Message, "");
  // The same rule holds for an "ss:" value that can't be looked up.
  WriteSettingString("ProxyPassword", "ss:" + AnsiString(32, 'c'));
  read = vn::paper::ReadProxyPassword();
  EXPECT_EQ(read.Value, "");
  EXPECT_NE(read.Message, "");
  // The update says so before it connects.
  WriteSettingBool("ProxyUse", false);
  // Host and account are both needed here, since a choice without them carries no password whose
  // failure could be reported.
  WriteSettingString("ProxyAddress", "127.0.0.1");
  WriteSettingBool("ProxyUseAccount", true);
  EXPECT_EQ(vn::paper::ReadProxyChoice().Message, read.Message);
}

}  // namespace
