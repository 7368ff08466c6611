#pragma once
// A label of 1000 x 600 units shown at one unit per pixel in a Qt host, with
// the program's designers and an undo list that starts and ends empty; drags
// go through QTest's mouse and keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

#include "layout/layout_init.h"
#include "layout/objects/rect_objects.h"
#include "layout/site/draw_site.h"
#include "layout/site/ghosts.h"
#include "layout/site/undo.h"
#include "layout/site/universal_ghosts.h"
#include "platform/vcl/application.h"
#include "platform/vcl/control_host.h"

class GhostSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeLayoutModule();
    vn::vcl::EnsureQtApplication();
    UndoList.Clear();
    savedOptions = MoveModeOptions();
    MoveModeOptions() = TMoveModeOptions{};
    site = std::make_unique<TDrawSite>();
    site->Scaler()->SetUnitDPI(96);
    site->SetLogSize(1000, 600);
    site->SetBorder(false);
    host.reset(vn::vcl::CreateControlHost(site.get()));
    host->show();
  }
  void TearDown() override {
    SetSnapHandler(this, nullptr);
    MoveModeOptions() = savedOptions;
    host.reset();
    site.reset();
    UndoList.Clear();
    EXPECT_EQ(GhostList()->Count(), 0);
  }
  // Filled and without a frame: hit anywhere inside, bounds = the rectangle.
  TLORect* AddRect(const TRect& r) {
    auto* o = new TLORect(site.get());
    o->SetFrameWidth(0);
    o->SetFillInside(true);
    o->SetObjectRect(r);
    site->AddObject(o);
    return o;
  }
  static Qt::KeyboardModifiers Mods(TShiftState s) {
    Qt::KeyboardModifiers m;
    if (s.Contains(ssShift)) m |= Qt::ShiftModifier;
    if (s.Contains(ssCtrl)) m |= Qt::ControlModifier;
    if (s.Contains(ssAlt)) m |= Qt::AltModifier;
    return m;
  }
  void Press(TPoint p, TShiftState s = {}) { QTest::mousePress(host.get(), Qt::LeftButton, Mods(s), {p.X, p.Y}); }
  void MoveTo(TPoint p, TShiftState s = {}) {
    // QTest's move carries no modifiers; the site reads them from the event.
    QMouseEvent e(QEvent::MouseMove, QPointF(p.X, p.Y), QPointF(host->mapToGlobal(QPoint(p.X, p.Y))), Qt::NoButton,
                  Qt::LeftButton, Mods(s));
    QApplication::sendEvent(host.get(), &e);
  }
  void Release(TPoint p, TShiftState s = {}) {
    QTest::mouseRelease(host.get(), Qt::LeftButton, Mods(s), {p.X, p.Y});
  }
  void Drag(TPoint from, TPoint to, TShiftState s = {}) {
    Press(from, s);
    MoveTo({(from.X + to.X) / 2, (from.Y + to.Y) / 2}, s);
    MoveTo(to, s);
    Release(to, s);
  }
  static TRect BoundsOf(TDrawObject* o) {
    TRect r;
    o->GetBoundsRect(r);
    return r;
  }
  static TPoint CentreOf(TDrawObject* o) {
    const TRect r = BoundsOf(o);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  static AnsiString UndoName() {
    AnsiString n;
    UndoList.GetUndoName(n);
    return n;
  }
  std::unique_ptr<TDrawSite> site;
  std::unique_ptr<QWidget> host;
  TMoveModeOptions savedOptions;
};
