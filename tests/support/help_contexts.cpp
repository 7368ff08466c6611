// Every help context that a window of the tests shows must lead to a page of
// the help content: the contexts are collected from each form as it is shown
// or hidden (its own, its controls', actions', menus' and common dialogs'),
// and checked against data/help/contexts.js when the test program ends. A
// window that no test shows is not walked; every dialog has tests that show it.
#include "support/help_contexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "platform/rtl/ansi_string.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"

namespace vn::test {
namespace {

using Seen = std::map<int, std::string>;  // context -> the first window and component that passed it

int ContextOf(TComponent* c) {
  if (auto* x = dynamic_cast<TControl*>(c)) return x->HelpContext();
  if (auto* x = dynamic_cast<TCustomAction*>(c)) return x->HelpContext();
  if (auto* x = dynamic_cast<TCommonDialog*>(c)) return x->HelpContext();
  if (auto* x = dynamic_cast<TMenuItem*>(c)) return x->HelpContext();
  return 0;
}

void Collect(TComponent* c, const std::string& form, Seen& seen) {
  if (const int context = ContextOf(c); context != 0)
    seen.emplace(context, form + "." + vn::SjisToUtf8(c->Name()) + " (" + vn::SjisToUtf8(c->ClassName()) + ")");
  for (int i = 0; i < c->ComponentCount(); ++i) Collect(c->Components(i), form, seen);
}

class HelpContextCheck : public ::testing::Environment {
 public:
  void SetUp() override {
    vn::vcl::SetFormVisibilityObserver([this](TCustomForm* f) {
      Collect(f, vn::SjisToUtf8(f->ClassName()) + " " + vn::SjisToUtf8(f->Name()), FSeen);
    });
  }
  void TearDown() override {
    vn::vcl::SetFormVisibilityObserver({});
    if (FSeen.empty()) return;
    const std::filesystem::path help = std::filesystem::path(VN_SOURCE_DIR) / "data" / "help";
    std::ifstream in(help / "contexts.js");
    std::stringstream text;
    text << in.rdbuf();
    const std::string js = text.str();
    std::map<int, std::string> pages;
    const std::regex line(R"re((\d+)\s*:\s*"([^"]+)")re");
    for (auto it = std::sregex_iterator(js.begin(), js.end(), line); it != std::sregex_iterator(); ++it)
      pages[std::stoi((*it)[1])] = (*it)[2];
    for (const auto& [context, where] : FSeen) {
      const auto page = pages.find(context);
      if (page == pages.end())
        ADD_FAILURE() << "help context " << context << " of " << where << " has no line in data/help/contexts.js";
      else if (!std::filesystem::is_regular_file(help / page->second))
        ADD_FAILURE() << "help context " << context << " of " << where << " leads to " << page->second
                      << ", which data/help does not hold";
    }
  }

 private:
  Seen FSeen;
};

}  // namespace

void AddHelpContextCheck() { ::testing::AddGlobalTestEnvironment(new HelpContextCheck); }

}  // namespace vn::test
