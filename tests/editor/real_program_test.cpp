// The built program itself on a virtual X display with a small window
// manager: it opens a document of ours, shows its main window with its bars
// and the hosted window's canvas after the splash, ends on the window
// manager's close request and leaves the document as it was. Skipped when
// Xvfb is missing.
#include <sys/file.h>

#include <cstdint>

#include <QImage>

#include "child_process.h"
#include "editor/print_only_package.h"
#include "editor_fixture.h"
#include "graphics/resource_images.h"
#include "layout/site/lo_interfaces.h"
#include "layout/text/text_object.h"
#include "base/interface_base.h"

namespace vn::test {
namespace {

// What a command prints, "" when it fails.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    if (::pclose(p) != 0) out.clear();
  }
  return out;
}

// An X window dump (xwd) of depth 24 in ZPixmap.
struct TScreenShot {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  // 0xRRGGBB
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }

  static std::optional<TScreenShot> FromXwd(const std::string& data) {
    auto field = [&](size_t i) -> uint32_t {
      const auto* p = reinterpret_cast<const uint8_t*>(data.data()) + i * 4;
      return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    if (data.size() < 100) return std::nullopt;
    const uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5);
    const uint32_t byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const uint32_t red = field(14), green = field(15), blue = field(16);
    if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || width == 0 || height == 0 || width > 8192 ||
        height > 8192)
      return std::nullopt;
    const uint32_t stride = bitsPerPixel / 8;
    const uint64_t start = uint64_t(headerSize) + uint64_t(colours) * 12;
    if (bytesPerLine < width * stride || start + uint64_t(bytesPerLine) * height > data.size())
      return std::nullopt;
    auto channel = [](uint32_t v, uint32_t mask) {
      if (!mask) return 0u;
      while (!(mask & 1)) mask >>= 1, v >>= 1;
      return v & mask & 0xFF;
    };
    TScreenShot shot;
    shot.Width = int(width);
    shot.Height = int(height);
    shot.Pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) {
        const auto* p =
            reinterpret_cast<const uint8_t*>(data.data()) + start + uint64_t(y) * bytesPerLine + x * stride;
        uint32_t v = 0;
        for (uint32_t b = 0; b < stride; ++b)
          v |= uint32_t(p[b]) << (byteOrder == 0 ? 8 * b : 8 * (stride - 1 - b));
        shot.Pixels[size_t(y) * width + x] = channel(v, red) << 16 | channel(v, green) << 8 | channel(v, blue);
      }
    return shot;
  }
};

// The managed windows as wmctrl lists them: id, desktop, x, y, w, h, host, title.
struct TManagedWindow {
  std::string Id, Title;
  int X = 0, Y = 0, W = 0, H = 0;
};

std::vector<TManagedWindow> ManagedWindows(const std::string& display) {
  std::vector<TManagedWindow> out;
  std::stringstream lines(Output("DISPLAY=" + display + " wmctrl -lG 2>/dev/null"));
  for (std::string line; std::getline(lines, line);) {
    std::stringstream in(line);
    TManagedWindow w;
    std::string desktop, host;
    if (!(in >> w.Id >> desktop >> w.X >> w.Y >> w.W >> w.H >> host)) continue;
    std::getline(in, w.Title);
    w.Title.erase(0, w.Title.find_first_not_of(' '));
    out.push_back(w);
  }
  return out;
}

class RealProgram : public EditorTest {
 protected:
  // A virtual display with openbox on it, and the environment of a program
  // started there: folders of the test's own, so that nothing of the user's
  // is touched. Fails the test when either does not start.
  void StartSession() {
    // One display starts at a time: Xvfb picks its number by trying, and two
    // starting together can take the same one.
    // (Every test program has a temporary folder of its own: the lock is the machine's.)
    const std::string lockFile = "/tmp/vn-xvfb-" + std::to_string(::getuid()) + ".lock";
    const int lock = ::open(lockFile.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    struct TUnlock {
      int Fd;
      ~TUnlock() {
        if (Fd >= 0) ::close(Fd);
      }
    } unlock{lock};
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    xvfb = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                                            "1024x768x24", "-dpi", "96", "-nolisten", "tcp"},
                                   ChildEnvironment({}, {}), fds[1]);
    ::close(fds[1]);
    ASSERT_TRUE(xvfb->Started());
    std::string number;
    for (char c; ::read(fds[0], &c, 1) == 1 && c != '\n';) number += c;
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display = ":" + number;
    for (const char* d : {"home", "config", "data", "run"}) std::filesystem::create_directories(root / "x" / d);
    std::filesystem::permissions(root / "x" / "run", std::filesystem::perms::owner_all);
    // Under the sanitizers: what the desktop's libraries keep until the end
    // is theirs; the program's own leaks still count.
    const std::string leaks = (root / "x" / "leaks.supp").string();
    { std::ofstream(leaks) << "leak:libfontconfig\nleak:libdbus-1\n"; }
    programEnv =
        ChildEnvironment({"DISPLAY=", "QT_QPA_PLATFORM=", "QT_SCALE_FACTOR=", "HOME=", "XDG_CONFIG_HOME=",
                          "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=", "LSAN_OPTIONS=", "TMPDIR="},
                         {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "LSAN_OPTIONS=suppressions=" + leaks,
                          "HOME=" + (root / "x" / "home").string(),
                          "XDG_CONFIG_HOME=" + (root / "x" / "config").string(),
                          "XDG_DATA_HOME=" + (root / "x" / "data").string(),
                          "XDG_RUNTIME_DIR=" + (root / "x" / "run").string(), "TMPDIR=" + (root / "x").string()});
    wm = std::make_unique<Child>(std::vector<std::string>{"openbox", "--sm-disable"}, programEnv);
    ASSERT_TRUE(wm->Started());
    // The window manager is there once it answers (slowly on a busy machine).
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (Output("DISPLAY=" + display + " wmctrl -m 2>/dev/null").empty() &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(50ms);
    ASSERT_FALSE(Output("DISPLAY=" + display + " wmctrl -m 2>/dev/null").empty()) << "openbox did not start";
  }

  std::unique_ptr<Child> xvfb, wm;
  std::string display;
  std::vector<std::string> programEnv;
};

TEST_F(RealProgram, OpensADocumentShowsItsWindowAndEndsOnTheCloseRequest) {
  for (const char* tool : {"Xvfb", "openbox", "wmctrl", "xwd"})
    if (!OnPath(tool))
      GTEST_SKIP() << tool << " is not installed (scripts/setup installs it): the real program is not tested";

  // A document of ours, made by the program in this process and then closed.
  std::filesystem::create_directories(root / "docs");
  const std::string document = (root / "docs" / "card.kd6").string();
  {
    TfrmMain& main = Start();
    main.LabelData()->SetDataName("real");
    main.LabelData()->SaveToFile(vn::Utf8ToSjis(document));
    delete dataMain;
    dataMain = nullptr;
  }
  const std::string bytes = ReadBytes(document);
  ASSERT_FALSE(bytes.empty());

  StartSession();
  if (HasFatalFailure()) return;
  const auto deadline = std::chrono::steady_clock::now() + 10s;

  const std::string program = vn::SysPath(vn::graphics::ModuleFolder()) + "valdernest";
  Child valdernest({program, document}, programEnv);
  ASSERT_TRUE(valdernest.Started());

  const std::string title = Utf8("ヴァルデルネストVer.6 - card.kd6"_sj);
  std::optional<TManagedWindow> main;
  while (!main && std::chrono::steady_clock::now() < deadline + 20s && !valdernest.Wait(0ms)) {
    for (const TManagedWindow& w : ManagedWindows(display))
      if (w.Title == title) main = w;
    if (!main) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(main) << "no window titled " << title;
  // The splash closes itself after two seconds.
  std::this_thread::sleep_for(2500ms);
  const std::vector<TManagedWindow> windows = ManagedWindows(display);
  ASSERT_EQ(windows.size(), 1u) << "the splash is still there";
  ASSERT_EQ(windows[0].Title, title);
  main = windows[0];

  const std::string dump = Output("DISPLAY=" + display + " xwd -root -silent 2>/dev/null");
  const std::optional<TScreenShot> shot = TScreenShot::FromXwd(dump);
  ASSERT_TRUE(shot) << "no screenshot (" << dump.size() << " bytes)";
  QImage picture(shot->Width, shot->Height, QImage::Format_RGB32);
  for (int y = 0; y < shot->Height; ++y)
    for (int x = 0; x < shot->Width; ++x) picture.setPixel(x, y, shot->At(x, y));
  SavePicture(picture, "editor-real-program");
  // The canvas of the hosted view (the layout window, as the document was
  // saved from it): the tallest run of its blue down a column of the window,
  // then its row's run; above it the bars, whose faces carry the dark
  // strokes of their captions. (wmctrl gives the size; its corner counts the
  // frame differently from one manager to the next, so the canvas is found
  // on the screen.)
  const uint32_t canvas = 0x6699CCu;
  const int mid = std::max(0, main->X) + main->W / 3;
  int top = -1, bottom = -1;
  for (int y = 0, run = 0; y < shot->Height; ++y) {
    run = shot->At(mid, y) == canvas ? run + 1 : 0;
    if (run > bottom - top) top = y - run + 1, bottom = y;
  }
  ASSERT_GT(bottom - top, 20) << "no canvas on the screen";
  const int row = top + 2;
  int left = mid, right = mid;
  while (left > 0 && shot->At(left - 1, row) == canvas) --left;
  while (right + 1 < shot->Width && shot->At(right + 1, row) == canvas) ++right;
  EXPECT_GT(right - left + 1, main->W / 2);
  ASSERT_GE(top, 80);
  int face = 0, ink = 0;
  for (int y = top - 80; y < top; ++y)
    for (int x = left; x < left + 240; ++x) {
      const uint32_t p = shot->At(x, y);
      face += (p & 0xFF) >= 0xE0 && (p >> 8 & 0xFF) >= 0xE0 && (p >> 16) >= 0xE0;
      ink += (p & 0xFF) < 0x60 && (p >> 8 & 0xFF) < 0x60 && (p >> 16) < 0x60;
    }
  EXPECT_GT(face, 80 * 240 / 3) << "no bars over the canvas";
  EXPECT_GT(ink, 30) << "no captions on the bars";

  // The window manager's close request ends the program.
  Output("DISPLAY=" + display + " wmctrl -c '" + title + "'");
  const std::optional<int> status = valdernest.Wait(15s);
  ASSERT_TRUE(status) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(ReadBytes(document), bytes);
}

// The text with Name on the document's first label: its rectangle.
std::optional<TRect> NamedText(const std::string& Document, const AnsiString& Name) {
  TLabelData doc;
  doc.LoadFromFile(vn::Utf8ToSjis(Document));
  TDOList objects;
  doc.ReadLabelObjects(doc.CurrentLabelNo(), objects);
  std::optional<TRect> found;
  for (TDrawObject* o : objects) {
    auto* text = dynamic_cast<TLOText*>(o);
    IPtr<IDOPosition> p;
    if (text && text->Text().Text() == Name + "\r\n" && QueryObjectInterface(o, p))
      found = Rect(p->GetLeft(), p->GetTop(), p->GetLeft() + p->GetWidth(), p->GetTop() + p->GetHeight());
  }
  objects.FreeObjects();
  return found;
}

std::optional<TScreenShot> Shoot(const std::string& Display) {
  return TScreenShot::FromXwd(Output("DISPLAY=" + Display + " xwd -root -silent 2>/dev/null"));
}

// The screen once it has stopped changing: on a busy machine the program may
// still be painting when the first picture is taken.
std::optional<TScreenShot> ShootSettled(const std::string& Display) {
  std::optional<TScreenShot> last = Shoot(Display);
  for (int i = 0; last && i < 20; ++i) {
    std::this_thread::sleep_for(300ms);
    std::optional<TScreenShot> next = Shoot(Display);
    if (!next) return next;
    const bool same = next->Pixels == last->Pixels;
    last = std::move(next);
    if (same) break;
  }
  return last;
}

TEST_F(RealProgram, PastesANameDragsItAndSavesIt) {
  for (const char* tool : {"Xvfb", "openbox", "wmctrl", "xwd", "xdotool", "xclip"})
    if (!OnPath(tool))
      GTEST_SKIP() << tool << " is not installed (scripts/setup installs it): the real program is not tested";

  std::filesystem::create_directories(root / "docs");
  const std::string document = (root / "docs" / "name.kd6").string();
  {
    TfrmMain& main = Start();
    main.LabelData()->SaveToFile(vn::Utf8ToSjis(document));
    delete dataMain;
    dataMain = nullptr;
  }

  StartSession();
  if (HasFatalFailure()) return;
  const auto deadline = std::chrono::steady_clock::now() + 10s;

  Child valdernest({vn::SysPath(vn::graphics::ModuleFolder()) + "valdernest", document}, programEnv);
  ASSERT_TRUE(valdernest.Started());
  const std::string title = Utf8("ヴァルデルネストVer.6 - name.kd6"_sj);
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() < deadline + 20s && !valdernest.Wait(0ms)) {
    for (const TManagedWindow& w : ManagedWindows(display)) shown = shown || w.Title == title;
    if (!shown) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(shown) << "no window titled " << title;
  std::this_thread::sleep_for(2500ms);  // the splash closes itself
  const std::string x = "DISPLAY=" + display + " ";
  auto keys = [&](const std::string& Keys) {
    Output(x + "xdotool " + Keys);
    std::this_thread::sleep_for(700ms);
  };
  Output(x + "wmctrl -a '" + title + "'");
  std::this_thread::sleep_for(500ms);

  keys("key alt+v");
  keys("key l");
  keys("key alt+v");
  keys("key Down Down Down Down Return");  // 100%
  const AnsiString& name = "山田太郎"_sj;
  Output("printf '%s' '" + Utf8(name) + "' | " + x + "xclip -selection clipboard -i >/dev/null 2>&1");
  const std::optional<TScreenShot> before = ShootSettled(display);
  ASSERT_TRUE(before);
  keys("key ctrl+v");
  const std::optional<TScreenShot> after = ShootSettled(display);
  ASSERT_TRUE(after);
  keys("key ctrl+s");
  const std::optional<TRect> pasted = NamedText(document, name);
  ASSERT_TRUE(pasted) << "no text with the name after Ctrl+V and Ctrl+S";

  // What the paste changed on the screen: the text and its grips.
  // (On the label, which was white there; the bars change too.)
  int l = after->Width, t = after->Height, r = -1, b = -1;
  for (int y = 0; y < after->Height; ++y)
    for (int x0 = 0; x0 < after->Width; ++x0)
      if (before->At(x0, y) == 0xFFFFFFu && after->At(x0, y) != before->At(x0, y)) {
        l = std::min(l, x0), t = std::min(t, y), r = std::max(r, x0), b = std::max(b, y);
      }
  ASSERT_GE(r, l) << "the paste changed nothing on the screen";
  // From its centre 10 mm to the right: 37.8 pixels at 100 % on 96 dpi.
  // Beside the turning grip at the very centre.
  const int cx = (l + r) / 2 - 6, cy = (t + b) / 2 + 4;
  keys("mousemove " + std::to_string(cx) + " " + std::to_string(cy));
  // A pause after each step: on a busy machine the program may still be
  // taking the last move when the button comes up.
  const auto step = [&](const std::string& what) {
    keys(what);
    std::this_thread::sleep_for(400ms);
  };
  step("mousedown 1");
  step("mousemove " + std::to_string(cx + 19) + " " + std::to_string(cy));
  step("mousemove " + std::to_string(cx + 38) + " " + std::to_string(cy));
  step("mouseup 1");
  keys("key ctrl+s");
  keys("key alt+v");
  keys("key s");

  Output(x + "wmctrl -c '" + title + "'");
  const std::optional<int> status = valdernest.Wait(15s);
  ASSERT_TRUE(status) << "the program did not end";
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  const std::optional<TRect> moved = NamedText(document, name);
  ASSERT_TRUE(moved);
  EXPECT_NEAR(moved->Left - pasted->Left, 100, 5);
  EXPECT_NEAR(moved->Top - pasted->Top, 0, 5);
}

// The folders the package's stub made in Dir.
std::vector<std::string> UnpackFolders(const std::filesystem::path& Dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(Dir))
    if (e.is_directory() && e.path().filename().string().rfind("VN6Ex-", 0) == 0) out.push_back(e.path().string());
  return out;
}

TEST_F(RealProgram, APrintOnlyPackageStartsItsViewerAndCleansUp) {
  for (const char* tool : {"Xvfb", "openbox", "wmctrl"})
    if (!OnPath(tool))
      GTEST_SKIP() << tool << " is not installed (scripts/setup installs it): the package is not tested";
  const std::string package = (root / "cards.run").string();
  {
    TfrmMain& main = Start();
    SavePrintOnlyPackage(main, vn::Utf8ToSjis(package));
    ASSERT_TRUE(shown.empty());
    delete dataMain;
    dataMain = nullptr;
  }
  ASSERT_TRUE(std::filesystem::exists(package));
  StartSession();
  if (HasFatalFailure()) return;

  Child run({package}, programEnv);
  ASSERT_TRUE(run.Started());
  const std::string title = Utf8("印刷専用ビューア - VN6Pr.kd6"_sj);
  bool seen = false;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!seen && std::chrono::steady_clock::now() < deadline && !run.Wait(0ms)) {
    for (const TManagedWindow& w : ManagedWindows(display)) seen = seen || w.Title == title;
    if (!seen) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(seen) << "no window titled " << title;
  const std::vector<std::string> unpacked = UnpackFolders(root / "x");
  ASSERT_EQ(unpacked.size(), 1u);
  for (const char* name : {"VN6Pr", "VN6Pr.kd6", "VN6Pr.ppr"})
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(unpacked[0]) / name)) << name;

  Output("DISPLAY=" + display + " wmctrl -c '" + title + "'");
  const std::optional<int> status = run.Wait(15s);
  ASSERT_TRUE(status) << "the package did not end";
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_TRUE(UnpackFolders(root / "x").empty()) << "the unpacked files are gone";
}

}  // namespace
}  // namespace vn::test
