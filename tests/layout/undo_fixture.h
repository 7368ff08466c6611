#pragma once
// A site without a window at one logical unit per pixel, with test boxes and
// an undo list that starts and ends empty.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "layout/site/draw_site.h"
#include "layout/site/undo.h"
#include "test_box.h"

class UndoSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestBox();
    UndoList.Clear();
    site = std::make_unique<TDrawSite>();
    site->Scaler()->SetUnitDPI(96);
    site->SetLogSize(200, 100);
    site->SetBorder(false);
  }
  void TearDown() override { UndoList.Clear(); }
  TTestBox* Box(const TRect& r, TColor color = clRed, int layer = 0) { return AddTestBox(*site, r, color, layer); }
  std::vector<TControl*> Order() { return StackOrder(*site); }
  static TRect RectOf(TDrawObject* o) {
    TRect r;
    o->GetBoundsRect(r);
    return r;
  }
  std::unique_ptr<TDrawSite> site;
};
