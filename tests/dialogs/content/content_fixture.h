#pragma once
// The dialogs' world with the content locator searching "<root>/prog/Data/"
// in place of the program's own content folder, and every message box
// recorded instead of shown; small files written there in Shift-JIS. The
// program's frame is shared by all the dialogs' tests: what a test changes
// on it is put back afterwards.
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/app_frame.h"
#include "dialogs/dialog_test_support.h"

class ContentTest : public vn::test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    frame = AppFrame();
    ASSERT_TRUE(frame);
    data = root / "prog" / "Data";
    frame->SetBuiltInMacros((root / "prog" / "valdernest").string());
    FSavedRoots = frame->ScanRoots();
    frame->ScanRoots().clear();
    FSavedBox = frame->OnMessageBox();
    frame->SetOnMessageBox([this](const AnsiString& Text, const TBitBtnKinds&, int, int) {
      shown.push_back(Text);
      return mrOk;
    });
  }
  void TearDown() override {
    frame->SetBuiltInMacros(std::filesystem::read_symlink("/proc/self/exe").string());
    frame->ScanRoots() = FSavedRoots;
    frame->SetOnMessageBox(FSavedBox);
    DialogTest::TearDown();
  }
  // Writes bytes (already Shift-JIS) as data/<rel>; returns the full path.
  std::string Put(const std::string& rel, const std::string& bytes = "x") {
    const std::filesystem::path p = data / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  TAppFrame* frame = nullptr;
  std::filesystem::path data;
  std::vector<AnsiString> shown;

 private:
  std::vector<AnsiString> FSavedRoots;
  TOnMessageBox FSavedBox;
};
