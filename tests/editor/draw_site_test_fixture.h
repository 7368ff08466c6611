#pragma once
// Two labels' sites of different sizes (as two documents would have) with
// rectangles on them, one unit per pixel, and an undo list that starts and
// ends empty.
#include <gtest/gtest.h>

#include <memory>

#include "editor/draw_site_actions.h"
#include "editor/program.h"
#include "layout/objects/rect_objects.h"
#include "layout/site/draw_site.h"
#include "platform/vcl/application.h"

class DrawSiteCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vn::vcl::EnsureQtApplication();
    InitializeProgramModules();
    UndoList.Clear();
    for (auto* s : {&site, &other}) {
      *s = std::make_unique<TDrawSite>();
      (*s)->Scaler()->SetUnitDPI(96);
      (*s)->SetBorder(false);
    }
    site->SetLogSize(1000, 600);
    other->SetLogSize(300, 200);
  }
  void TearDown() override {
    site.reset();
    other.reset();
    UndoList.Clear();
  }
  // Without a frame: its bounds are its rectangle.
  TLORect* Add(const TRect& r, bool selected = true, TDrawSite* on = nullptr) {
    TDrawSite* s = on ? on : site.get();
    auto* o = new TLORect(s);
    o->SetFrameWidth(0);
    o->SetFillInside(true);
    o->SetObjectRect(r);
    s->AddObject(o);
    o->SetSelected(selected);
    return o;
  }
  // Bottom to top.
  std::vector<TDrawObject*> Stack(TDrawSite* s = nullptr) {
    TDOList l;
    (s ? s : site.get())->GetObjects(l, false);
    return std::vector<TDrawObject*>(l.begin(), l.end());
  }
  static AnsiString UndoName() {
    AnsiString n;
    UndoList.GetUndoName(n);
    return n;
  }
  std::unique_ptr<TDrawSite> site, other;
};
