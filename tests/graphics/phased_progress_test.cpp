#include "graphics/phased_progress.h"

#include <gtest/gtest.h>

#include "platform/vcl/application.h"

namespace {

// The progress bar of a dialog, as the widget layer makes it.
struct Bar {
  struct App {
    App() { vn::vcl::EnsureQtApplication(); }
  } Made;  // before the bar's widget
  TProgressBar Control;
  int Position() const { return Control.Position(); }
};

TEST(PhasedProgress, StartsWithTheFullRangeOnTheBar) {
  Bar bar;
  bar.Control.SetMin(20);
  bar.Control.SetMax(40);
  bar.Control.SetPosition(30);
  TSTDPhasedProgress p(&bar.Control);
  EXPECT_EQ(bar.Control.Min(), 0);
  EXPECT_EQ(bar.Control.Max(), 10000);
  EXPECT_EQ(bar.Position(), 0);
}

TEST(PhasedProgress, FoldsNestedPhases) {
  Bar bar;
  TSTDPhasedProgress p(&bar.Control);
  p.BeginPhase(0, 9);
  for (int i = 0; i < 5; ++i) p.StepIt();
  EXPECT_EQ(bar.Position(), 5000);
  p.EndPhase();

  p.BeginPhase(0, 1);
  p.SetPhasePosition(1);
  p.BeginPhase(0, 3);
  p.SetPhasePosition(2);
  EXPECT_EQ(bar.Position(), 5000 + 5000 * 2 / 4);
  p.SetPhasePosition(99);  // beyond the maximum: the whole share of the level
  EXPECT_EQ(bar.Position(), 10000);
  p.EndPhase();
  p.EndPhase();
  p.EndPhase();  // the root level stays
  EXPECT_EQ(p.Depth(), 0);
  p.StepIt();  // a root position of 1 is the whole range
  EXPECT_EQ(bar.Position(), 10000);
}

TEST(PhasedProgress, InvertedPhaseHasOneStepAndHugePhasesDoNotOverflow) {
  Bar bar;
  TSTDPhasedProgress p(&bar.Control);
  p.BeginPhase(5, 2);
  p.SetPhasePosition(5);
  EXPECT_EQ(bar.Position(), 0);
  p.StepIt();
  EXPECT_EQ(bar.Position(), 10000);
  p.EndPhase();
  p.BeginPhase(0, 2000000000);
  p.SetPhasePosition(1000000000);
  EXPECT_EQ(bar.Position(), 4999);
}

}  // namespace
