// Protected secrets: the secretbox store with no session bus, the secret
// service in a private session with its own keyring daemon, the older
// scrambled form, and values whose store is gone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/secrets/secret_backends.h"
#include "platform/secrets/secret_store.h"
#include "support/no_session_bus.h"

using vn::secrets::TSecretStatus;

namespace {

namespace fs = std::filesystem;

using vn::test::NoSessionBus;

const AnsiString& Password() {
  static const AnsiString p = "プロキシ-pass 01"_sj;
  return p;
}

mode_t ModeOf(const fs::path& p) {
  struct stat st;
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

TEST(SecretBox, RoundTripWithoutASessionBus) {
  NoSessionBus noBus;
  const AnsiString stored = vn::secrets::ProtectSecret(Password());
  ASSERT_EQ(stored.substr(0, 3), "sb:");
  EXPECT_EQ(stored.find(Password()), AnsiString::npos);
  EXPECT_NE(vn::secrets::ProtectSecret(Password()), stored) << "every value has its own nonce";
  const vn::secrets::TSecretRead read = vn::secrets::UnprotectSecret(stored, "legacy-key");
  EXPECT_EQ(read.Status, TSecretStatus::Ok);
  EXPECT_EQ(read.Value, Password());
  const fs::path key = vn::secrets::box::KeyFile();
  EXPECT_EQ(ModeOf(key), 0600u);
  EXPECT_EQ(ModeOf(key.parent_path()), 0700u);
  EXPECT_EQ(fs::file_size(key), 32u);
  EXPECT_EQ(vn::secrets::ProtectSecret(""), "") << "an empty secret is stored empty";
  EXPECT_EQ(vn::secrets::UnprotectSecret("", "k").Status, TSecretStatus::Ok);
}

TEST(SecretBox, AValueWhoseKeyIsGoneOrChangedReadsEmpty) {
  NoSessionBus noBus;
  const fs::path key = vn::secrets::box::KeyFile();
  const struct {
    const char* name;
    std::function<void(AnsiString& stored)> spoil;
    TSecretStatus status;
  } cases[] = {
      {"key file gone", [&](AnsiString&) { fs::remove(key); }, TSecretStatus::Unavailable},
      {"another key",
       [&](AnsiString&) { std::ofstream(key, std::ios::binary | std::ios::trunc) << std::string(32, 'k'); },
       TSecretStatus::Damaged},
      {"key file cut short", [&](AnsiString&) { fs::resize_file(key, 16); }, TSecretStatus::Damaged},
      {"value changed", [](AnsiString& s) { s[10] = s[10] == 'A' ? 'B' : 'A'; }, TSecretStatus::Damaged},
      {"value cut short", [](AnsiString& s) { s.resize(20); }, TSecretStatus::Damaged},
      {"not Base64", [](AnsiString& s) { s = "sb:***"; }, TSecretStatus::Damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnsiString stored = vn::secrets::ProtectSecret(Password());
    ASSERT_EQ(stored.substr(0, 3), "sb:");
    c.spoil(stored);
    const vn::secrets::TSecretRead read = vn::secrets::UnprotectSecret(stored, "legacy-key");
    EXPECT_EQ(read.Status, c.status);
    EXPECT_EQ(read.Value, "") << "never taken for the older form";
    // A new value can be stored afterwards, under a usable key.
    const AnsiString again = vn::secrets::ProtectSecret(Password());
    EXPECT_EQ(vn::secrets::UnprotectSecret(again, "").Value, Password());
  }
}

TEST(SecretStore, AServiceValueWithoutAServiceReadsEmpty) {
  NoSessionBus noBus;
  vn::secrets::TSecretRead read = vn::secrets::UnprotectSecret("ss:" + AnsiString(32, 'a'), "key");
  EXPECT_EQ(read.Status, TSecretStatus::Unavailable);
  EXPECT_EQ(read.Value, "");
  read = vn::secrets::UnprotectSecret("ss:not-an-id", "key");
  EXPECT_EQ(read.Status, TSecretStatus::Damaged);
  EXPECT_EQ(read.Value, "");
}

TEST(SecretStore, TheOlderScrambledFormReads) {
  const AnsiString key = "K3y-Of-Fourteen";
  // The byte equal to its key byte ('K' at 0, '3' at 1) is kept as it is.
  const AnsiString typed = "K3" + "パス"_sj + "word";
  const AnsiString scrambled = vn::secrets::LegacyScramble(typed, key);
  EXPECT_NE(scrambled, typed);
  EXPECT_EQ(scrambled.substr(0, 2), "K3");
  EXPECT_EQ(scrambled.find('\0'), AnsiString::npos);
  EXPECT_EQ(vn::secrets::LegacyScramble(scrambled, key), typed);
  const vn::secrets::TSecretRead read = vn::secrets::UnprotectSecret(scrambled, key);
  EXPECT_EQ(read.Status, TSecretStatus::Ok);
  EXPECT_EQ(read.Value, typed);
}

// Run only inside the private session that the test below makes.
TEST(SecretServiceSession, DISABLED_RoundTrip) {
  const char* out = std::getenv("VN_SECRET_OUT");
  ASSERT_NE(out, nullptr);
  const AnsiString stored = vn::secrets::ProtectSecret(Password());
  ASSERT_EQ(stored.substr(0, 3), "ss:");
  EXPECT_EQ(stored.find(Password()), AnsiString::npos);
  vn::secrets::TSecretRead read = vn::secrets::UnprotectSecret(stored, "");
  EXPECT_EQ(read.Status, TSecretStatus::Ok);
  EXPECT_EQ(read.Value, Password());
  // Storing again over the old value keeps its item.
  const AnsiString changed = vn::secrets::ProtectSecret("other", stored);
  EXPECT_EQ(changed, stored);
  EXPECT_EQ(vn::secrets::UnprotectSecret(changed, "").Value, "other");
  // A forgotten item reads as gone.
  const AnsiString dropped = vn::secrets::ProtectSecret("dropped");
  vn::secrets::ForgetSecret(dropped);
  read = vn::secrets::UnprotectSecret(dropped, "");
  EXPECT_EQ(read.Status, TSecretStatus::Unavailable);
  EXPECT_EQ(read.Value, "");
  std::ofstream(out) << changed;
}

TEST(SecretService, RoundTripInAPrivateSessionThenGone) {
  for (const char* tool : {"dbus-run-session", "gnome-keyring-daemon", "dbus-send"})
    if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0)
      GTEST_SKIP() << tool << " is not installed: the secret service is not tested";
  const fs::path dir = fs::path(std::getenv("TMPDIR")) / "secret-session";
  fs::create_directories(dir / "runtime");
  fs::permissions(dir / "runtime", fs::perms::owner_all);
  const fs::path out = dir / "stored";
  const std::string exe = fs::read_symlink("/proc/self/exe").string();
  // The keyring daemon of this session, unlocked with a password of the
  // test's own; it ends with the session.
  const std::string script =
      "printf test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 & k=$!; "
      "i=0; until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
      "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do "
      "i=$((i+1)); [ $i -gt 200 ] && break; sleep 0.05; done; "
      "\"$0\" --gtest_also_run_disabled_tests --gtest_filter=SecretServiceSession.DISABLED_RoundTrip; r=$?; "
      "kill $k; wait $k; exit $r";
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR='" +
                              (dir / "runtime").string() + "' VN_SECRET_OUT='" + out.string() +
                              "' dbus-run-session -- sh -c '" + script + "' '" + exe + "' >'" +
                              (dir / "log").string() + "' 2>&1";
  const int rc = std::system(command.c_str());
  std::ifstream log(dir / "log");
  ASSERT_EQ(rc, 0) << std::string(std::istreambuf_iterator<char>(log), {});
  AnsiString stored;
  std::ifstream(out) >> stored;
  ASSERT_EQ(stored.substr(0, 3), "ss:");
  // That session and its keyring are gone now.
  NoSessionBus noBus;
  const vn::secrets::TSecretRead read = vn::secrets::UnprotectSecret(stored, "");
  EXPECT_EQ(read.Status, TSecretStatus::Unavailable);
  EXPECT_EQ(read.Value, "");
}

}  // namespace
