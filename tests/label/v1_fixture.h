/*
 * Gives each test a directory of its own and builds old documents in memory to be written there. A
 * test calls MakeOldDocument, changes the tree if it needs to, turns it into bytes with
 * OldFileBytes and writes them under Path.
 */
#pragma once
// First-version documents made by the tests from the old classes.
#include <gtest/gtest.h>

#include "base/zlib_container.h"
#include "label/label_fixture.h"
#include "label/v1_converter.h"
#include "platform/classes/component_res.h"

namespace fs = std::filesystem;

class Version1 : public ::testing::Test {
 protected:
  void SetUp() override {
    InitLabelTests();
    // Named after the running test, so tests do not meet in one directory; what an earlier run
    // left is removed first.
    dir = fs::path(TempDir()) /
          ("v1-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

 public:
  // Public because helpers outside the fixture, such as ConvertFront, call it.
  std::string Path(const char* name) const { return (dir / name).string(); }

 protected:
  fs::path dir;
};

// A first-version card document: an A4 sheet of 2 x 5 cards of 91 x 55 mm
// with 1.5 mm of bleed, a person, and two sites of the given sizes.
inline std::unique_ptr<TVardelNestDataVer1> MakeOldDocument(int SiteWidth, int SiteHeight) {
  auto root = std::make_unique<TVardelNestDataVer1>();
  TLPLabelVer1& s = root->Sheet();
  s.PaperName = "Old cards";
  s.PaperWidth = 210;
  s.PaperHeight = 297;
  s.LabelWidth = 91;
  s.LabelHeight = 55;
  s.LeftMargin = 14;
  s.TopMargin = 11;
  s.ImgLeft = 1.5f;
  s.ColMargin = 0.25f;  // 2.5 tenths: halves go to the even side
  s.ColCount = 2;
  s.RowCount = 5;
  s.SystemInfo = true;
  root->Profile().Values[0] = "Disp";
  root->Profile().Values[1] = "Full Name";
  root->Profile().Values[25] = "Free4";
  for (const char* name : {"DsFront", "DsBack"}) {
    // The root owns the sites and each site its objects, so freeing the root frees the whole tree.
    auto* site = new TDrawSite(root.get());
    site->SetName(name);
    site->SetBounds(0, 0, SiteWidth, SiteHeight);
    auto* field = new TMOFieldVer1(site);
    field->FieldNum = 1;
    field->FieldTitle = "Title";
    field->Text().Add("value");
    site->AddObject(field);
    site->AddObject(new TMOCutImgVer1(site));
  }
  // The casts are unchecked and rely on the names given in the loop above.
  root->DsFront = static_cast<TDrawSite*>(root->FindComponent("DsFront"));
  root->DsBack = static_cast<TDrawSite*>(root->FindComponent("DsBack"));
  return root;
}

inline std::string OldFileBytes(TComponent* Root, bool Packed) {
  TMemoryStream plain;
  WriteComponentRes(plain, "TVardelNestData", Root);
  // Writing leaves the position at the end; compression reads from the current position and would
  // find nothing.
  plain.SetPosition(0);
  if (!Packed) return std::string(static_cast<const char*>(plain.Memory()), size_t(plain.Size()));
  TMemoryStream packed;
  ZLIBCompressStream(plain, packed, 3);
  return std::string(static_cast<const char*>(packed.Memory()), size_t(packed.Size()));
}
