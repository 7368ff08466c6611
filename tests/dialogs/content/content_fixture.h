#pragma once
// A frame whose program lies in a temporary folder, so that the content
// locator searches "<root>/prog/Data/" and nothing else; and small files
// written there in Shift-JIS.
#include <fstream>

#include "base/app_frame_fixture.h"

class ContentTest : public AppFrameTest {
 protected:
  void SetUp() override {
    AppFrameTest::SetUp();
    data = root / "prog" / "Data";
    frame->SetBuiltInMacros((root / "prog" / "valdernest").string());
    frame->ScanRoots().clear();
  }
  // Writes bytes (already Shift-JIS) as data/<rel>; returns the full path.
  std::string Put(const std::string& rel, const std::string& bytes = "x") {
    const std::filesystem::path p = data / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  std::filesystem::path data;
};
