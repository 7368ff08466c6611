// The help content beside the program: every help context of the windows
// has its page, the pages' links lead somewhere, and the help commands open
// the contents or the window's page.
#include <map>
#include <set>
#include <regex>

#include "editor/about_form.h"
#include "editor/environment_form.h"
#include "editor/hosted_view.h"
#include "editor/message_form.h"
#include "editor_fixture.h"
#include "graphics/resource_images.h"
#include "platform/shell/shell.h"
#include "printing/paper_editors.h"
#include "printing/paper_select_dialog.h"

namespace vn::test {
namespace {

// Compares the help contexts found in live windows with the page table read from contexts.js, then
// follows the links between the HTML files, and lastly records the URLs the help commands would
// open. CollectContexts gathers contexts from several windows into one set, and ContextPages
// supplies the map that set is checked against. Page and link names are resolved against
// HelpFolder, so the tests read the copy of the help beside the built program.
std::filesystem::path HelpFolder() {
  return std::filesystem::path(vn::SysPath(vn::graphics::ModuleFolder())) / "Data" / "help";
}

// contexts.js: "  <number>: "<page>","
std::map<int, std::string> ContextPages() {
  std::map<int, std::string> out;
  const std::string text = ReadBytes(HelpFolder() / "contexts.js");
  const std::regex line(R"re((\d+)\s*:\s*"([^"]+)")re");
  // An entry such as 12: "a.html" gives out[12] = "a.html"; a number listed twice keeps its later
  // page.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
    out[std::stoi((*it)[1])] = (*it)[2];
  return out;
}

// Recurses through the components each one owns, so Owner must not be null. A context of 0 counts
// as none and needs no page.
void CollectContexts(TComponent* Owner, std::set<int>& Contexts) {
  if (auto* control = dynamic_cast<TControl*>(Owner); control && control->HelpContext() != 0)
    Contexts.insert(control->HelpContext());
  for (int i = 0; i < Owner->ComponentCount(); ++i) CollectContexts(Owner->Components(i), Contexts);
}

TEST_F(EditorTest, EveryHelpContextOfTheWindowsHasAPage) {
  TfrmMain& main = Start();
  std::set<int> contexts;
  // The main window hosts each view once, the about box and the message box.
  main.FindAction("actSheet")->Execute();
  // The set only grows, so contexts met while the sheet is hosted stay in it after the layout view
  // takes its place.
  CollectContexts(&main, contexts);
  main.FindAction("actLayout")->Execute();
  CollectContexts(&main, contexts);
  TfrmAbout about(nullptr);
  CollectContexts(&about, contexts);
  TfrmMessage message(nullptr);
  CollectContexts(&message, contexts);
  TfrmEnvironment environment(nullptr, {});
  CollectContexts(&environment, contexts);
  TfrmPaperSelect paperSelect(nullptr, *dataMain->Papers());
  CollectContexts(&paperSelect, contexts);
  TfrmPaperTypeSelect paperEditor(nullptr);
  CollectContexts(&paperEditor, contexts);
  // With an empty set the loop below would pass without checking a page.
  ASSERT_FALSE(contexts.empty());
  const std::map<int, std::string> pages = ContextPages();
  for (int context : contexts) {
    SCOPED_TRACE(context);
    // This stops the test before pages.at, which throws on a missing key.
    ASSERT_EQ(pages.count(context), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(HelpFolder() / pages.at(context)));
  }
}

TEST_F(EditorTest, EveryLinkOfTheHelpLeadsToAFileOfTheHelp) {
  ASSERT_TRUE(std::filesystem::is_regular_file(HelpFolder() / "index.html"));
  for (const auto& [context, page] : ContextPages()) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(std::filesystem::is_regular_file(HelpFolder() / page));
  }
  // The name may hold neither # nor a colon, so in-page anchors and addresses with a scheme do not
  // match, while a.html#top gives a.html.
  const std::regex link(R"re((?:href|src)="([^"#:]+)(?:#[^"]*)?")re");
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(HelpFolder())) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    const std::string text = ReadBytes(entry.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
      SCOPED_TRACE(entry.path().filename().string() + " -> " + (*it)[1].str());
      EXPECT_TRUE(std::filesystem::is_regular_file(HelpFolder() / (*it)[1].str()));
    }
  }
  // Guards against a folder with too few pages for the link loop to mean much.
  EXPECT_GE(pages, 2);
}

TEST_F(EditorTest, TheHelpCommandsOpenTheContentsOrTheWindowsPage) {
  TfrmMain& main = Start();
  std::vector<std::string> opened;
  const vn::shell::TUrlOpener previous = vn::shell::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  const std::string index = "file://" + (HelpFolder() / "index.html").string();
  EXPECT_EQ(Utf8(Application->HelpFile()), (HelpFolder() / "index.html").string());
  main.FindAction("actHelp")->Execute();
  // The hosted window's context is the main window's while it is hosted.
  ASSERT_NE(main.HelpContext(), 0);
  AppHelpCommand(vn::shell::HELP_CONTEXT, main.HelpContext());
  vn::shell::SetUrlOpener(previous);
  // The order counts too: the plain contents page first, then the same page with the window's
  // context as its anchor.
  EXPECT_EQ(opened, (std::vector<std::string>{index, index + "#context-" + std::to_string(main.HelpContext())}));
}

}  // namespace
}  // namespace vn::test
