/*
 * Checks the clipboard first within one process and then between two. The second part starts an X
 * server of its own and runs this same test program twice on it, with an environment variable
 * choosing the copying or the pasting role. The copier announces through a file that its data is
 * in place and stays alive to serve it; the paster's exit status is the result. Servers and copier
 * are stopped by a destructor, so an assertion that returns early leaves neither running.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "platform/vcl/application.h"
#include "platform/vcl/clipboard.h"

namespace {

TEST(Clipboard, PrivateFormatsTextAndOtherProgramsPictures) {
  // Format names are matched without regard to case, the spelling registered first is kept, and
  // the numbers start at 0xC000.
  const uint16_t objects = RegisterClipboardFormat("Valdernest Objects");
  EXPECT_GE(objects, 0xC000);
  EXPECT_EQ(RegisterClipboardFormat("VALDERNEST OBJECTS"), objects);
  EXPECT_EQ(GetClipboardFormatName(objects), "Valdernest Objects");

  TClipboard& cb = *Clipboard();
  cb.Open();
  cb.Clear();
  // The length is given because the data holds a zero byte, at which a plain literal would end
  // after four characters.
  cb.SetAsBytes(objects, std::string("TPF0\0\x01", 6));
  cb.SetAsText("名刺"_sj);
  cb.Close();
  EXPECT_EQ(cb.GetAsBytes(objects), std::string("TPF0\0\x01", 6));
  EXPECT_EQ(cb.AsText(), "名刺"_sj);
  EXPECT_TRUE(cb.HasFormat(objects));
  EXPECT_FALSE(cb.HasFormat(CF_DIB_FORMAT));

  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(qRgb(10, 20, 30));
  image.setPixel(0, 0, qRgb(200, 100, 50));
  // Set through Qt, past TClipboard, the way a copy made elsewhere arrives. It replaces the
  // contents, so the private format must be gone.
  QGuiApplication::clipboard()->setImage(image);
  EXPECT_FALSE(cb.HasFormat(objects));
  ASSERT_TRUE(cb.HasFormat(CF_DIB_FORMAT));
  const std::string dib = cb.GetAsBytes(CF_DIB_FORMAT);
  // A header of 40 bytes, then 3 x 2 pixels of 4 bytes each: 64 in all.
  ASSERT_EQ(dib.size(), 40u + 3 * 2 * 4);
  EXPECT_EQ(static_cast<unsigned char>(dib[14]), 32);  // bit count
  // Bottom-up: the top-left pixel starts the second row, B,G,R.
  EXPECT_EQ(dib.substr(40 + 12, 3), std::string("\x32\x64\xC8", 3));
}

}  // namespace

// --- two copies of the program on one X server --------------------------------------------

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

// The name contains the trail byte 0x5C, so it also tests the conversion of names between
// processes.
const AnsiString& PeerFormat() { return "表面.SheetLabel"_sj; }
const std::string kPeerBytes("TPF0\0\x01\xFF\x80 objects", 16);

std::string SelfPath() {
  // readlink adds no terminating zero; the returned count gives the length.
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// Starts program with args and extra environment; the child's pid, -1 on failure.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e) all.emplace_back(*e);
  for (const std::string& e : env) all.push_back(e);
  // Pointers are taken only once the string vectors are complete, since growth could move the
  // strings and leave them dangling.
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : all) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// Only the sleeps count towards the limit, and the condition gets one last look after it.
bool WaitFor(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  size_t start = 0;
  while (start <= p.size()) {
    const size_t end = p.find(':', start);
    const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// One side of the exchange, run as a process of its own on the X server.
TEST(ClipboardPeers, Role) {
  const char* role = std::getenv("VN_CLIPBOARD_ROLE");
  if (!role) GTEST_SKIP() << "one side of ObjectsCopiedInOneProcessPasteInAnother, run by it";
  vn::vcl::EnsureQtApplication();
  const uint16_t format = RegisterClipboardFormat(PeerFormat());
  TClipboard& cb = *Clipboard();
  if (std::string(role) == "copy") {
    cb.Open();
    cb.Clear();
    cb.SetAsBytes(format, kPeerBytes);
    cb.SetAsText("名刺"_sj);
    cb.Close();
    // Written after Close, so whoever sees the file finds the data already on the clipboard.
    std::ofstream(std::getenv("VN_CLIPBOARD_READY")) << "ready";
    // The owner serves the clipboard until it is stopped.
    for (int i = 0; i < 1000; ++i) QTest::qWait(20);
    return;
  }
  // The other copy knew the format under its own number; this one finds it by name.
  bool found = false;
  // qWait runs the event loop between the tries, for about two seconds at most.
  for (int i = 0; i < 100 && !found; ++i) {
    found = cb.HasFormat(format);
    if (!found) QTest::qWait(20);
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(cb.GetAsBytes(format), kPeerBytes);
  EXPECT_EQ(cb.AsText(), "名刺"_sj);
}

TEST(ClipboardPeers, ObjectsCopiedInOneProcessPasteInAnother) {
  if (std::getenv("VN_CLIPBOARD_ROLE")) GTEST_SKIP() << "inside a peer";
  if (!OnPath("Xvfb"))
    GTEST_SKIP()
        << "Xvfb is not installed (scripts/setup installs it): the exchange between two copies is not tested";
  namespace fs = std::filesystem;
  // A display number no other server uses.
  int display = -1;
  // The start varies with the process id, so parallel runs tend to try different numbers: id 123
  // begins at 113.
  for (int n = 90 + static_cast<int>(getpid() % 50); n < 200; ++n)
    if (!fs::exists("/tmp/.X" + std::to_string(n) + "-lock") &&
        !fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
      display = n;
      break;
    }
  ASSERT_GE(display, 0);
  const std::string name = ":" + std::to_string(display);
  const pid_t server = Spawn({"Xvfb", name, "-screen", "0", "640x480x24", "-nolisten", "tcp"}, {});
  ASSERT_GT(server, 0);
  struct Stop {
    std::vector<pid_t> Pids;
    ~Stop() {
      for (pid_t p : Pids) {
        kill(p, SIGTERM);
        waitpid(p, nullptr, 0);
      }
    }
  } stop{{server}};
  ASSERT_TRUE(WaitFor([&] { return fs::exists("/tmp/.X11-unix/X" + std::to_string(display)); }, 10000));
  const fs::path ready = fs::temp_directory_path() / "clipboard-ready";
  // A file left by an earlier run would end the wait for the copier at once.
  fs::remove(ready);
  const std::vector<std::string> env = {"DISPLAY=" + name, "VN_TEST_QPA_PLATFORM=xcb"};
  auto with = [&](const char* role) {
    auto e = env;
    e.push_back(std::string("VN_CLIPBOARD_ROLE=") + role);
    e.push_back("VN_CLIPBOARD_READY=" + ready.string());
    return e;
  };
  const std::string self = SelfPath();
  const pid_t copier = Spawn({self, "--gtest_filter=ClipboardPeers.Role"}, with("copy"));
  ASSERT_GT(copier, 0);
  // Put in front so that the copier is stopped before the server it is connected to.
  stop.Pids.insert(stop.Pids.begin(), copier);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(ready); }, 15000)) << "the copying process did not start";
  const pid_t paster = Spawn({self, "--gtest_filter=ClipboardPeers.Role"}, with("paste"));
  ASSERT_GT(paster, 0);
  int status = 0;
  waitpid(paster, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the pasting process did not get the objects";
}

}  // namespace
