// The layout of the control model: Align groups, constraints, anchors and
// the parent's client rectangle, all without a window.
#include <gtest/gtest.h>

#include "platform/vcl/controls.h"
#include "platform/vcl/ext_controls.h"

namespace {

TControl* Child(TWinControl* parent, TAlign align, TRect bounds) {
  auto* c = new TCustomControl(parent);
  c->SetBoundsRect(bounds);
  c->SetParent(parent);
  c->SetAlign(align);
  return c;
}

TEST(ControlAlign, GroupsFollowTopBottomLeftRightClient) {
  TCustomControl box;
  box.SetBounds(0, 0, 200, 100);
  // Made in an order that differs from the order they are placed in.
  TControl* client = Child(&box, alClient, Rect(0, 0, 10, 10));
  TControl* right = Child(&box, alRight, Rect(0, 0, 30, 10));
  TControl* top2 = Child(&box, alTop, Bounds(0, 50, 10, 15));
  TControl* top1 = Child(&box, alTop, Rect(0, 0, 10, 10));
  TControl* bottom = Child(&box, alBottom, Rect(0, 0, 10, 20));
  TControl* left = Child(&box, alLeft, Rect(0, 0, 40, 10));
  EXPECT_EQ(top1->BoundsRect(), Rect(0, 0, 200, 10));
  // The one further down stays below, whatever order they came in.
  EXPECT_EQ(top2->BoundsRect(), Rect(0, 10, 200, 25));
  EXPECT_EQ(bottom->BoundsRect(), Rect(0, 80, 200, 100));
  EXPECT_EQ(left->BoundsRect(), Rect(0, 25, 40, 80));
  EXPECT_EQ(right->BoundsRect(), Rect(170, 25, 200, 80));
  EXPECT_EQ(client->BoundsRect(), Rect(40, 25, 170, 80));

  // A hidden member gives its room back; the parent's resize realigns.
  top1->Hide();
  EXPECT_EQ(top2->Top(), 0);
  box.SetBounds(0, 0, 300, 100);
  EXPECT_EQ(right->Left(), 270);
  EXPECT_EQ(client->BoundsRect(), Rect(40, 15, 270, 80));
}

TEST(ControlAlign, PanelBevelsAndConstraintsShapeTheClientArea) {
  TPanel panel;
  panel.SetBounds(0, 0, 100, 60);
  panel.SetBevelOuter(bvRaised);
  panel.SetBevelInner(bvLowered);
  panel.SetBevelWidth(2);
  TControl* client = Child(&panel, alClient, Rect(0, 0, 5, 5));
  EXPECT_EQ(client->BoundsRect(), Rect(4, 4, 96, 56));

  // A top control that may not be higher than 10 leaves the rest below it.
  TControl* top = Child(&panel, alTop, Rect(0, 0, 5, 30));
  top->Constraints()->SetMaxHeight(10);
  panel.Realign();
  EXPECT_EQ(top->BoundsRect(), Rect(4, 4, 96, 14));
  EXPECT_EQ(client->Top(), 14);
  // Limits hold for direct sizes too.
  top->Constraints()->SetMinWidth(150);
  EXPECT_EQ(top->Width(), 150);
}

TEST(ControlAlign, AnchorsKeepTheirDistancesWhenTheParentResizes) {
  TCustomControl box;
  box.SetBounds(0, 0, 200, 100);
  struct Case {
    TAnchors Anchors;
    TRect After;
  } cases[] = {
      {{akLeft, akTop}, Rect(150, 70, 180, 90)},
      {{akRight, akBottom}, Rect(250, 120, 280, 140)},
      {{akLeft, akRight, akTop}, Rect(150, 70, 280, 90)},
      {{akLeft, akTop, akBottom}, Rect(150, 70, 180, 140)},
      {{}, Rect(200, 95, 230, 115)},
  };
  std::vector<TControl*> children;
  for (const Case& c : cases) {
    TControl* child = Child(&box, alNone, Rect(150, 70, 180, 90));
    child->SetAnchors(c.Anchors);
    children.push_back(child);
  }
  box.SetBounds(0, 0, 300, 150);
  for (size_t i = 0; i < children.size(); ++i) EXPECT_EQ(children[i]->BoundsRect(), cases[i].After) << i;
  // Back to the old size: back to the old places.
  box.SetBounds(0, 0, 200, 100);
  for (TControl* c : children) EXPECT_EQ(c->BoundsRect(), Rect(150, 70, 180, 90));
}

TEST(ControlAlign, DisabledAlignmentRunsOnceAtTheEnd) {
  TCustomControl box;
  box.SetBounds(0, 0, 100, 100);
  int resizes = 0;
  TControl* a = Child(&box, alTop, Rect(0, 0, 10, 20));
  a->SetOnResize([&](TObject*) { ++resizes; });
  box.DisableAlign();
  box.SetBounds(0, 0, 150, 100);
  box.SetBounds(0, 0, 160, 100);
  EXPECT_EQ(a->Width(), 100);
  box.EnableAlign();
  EXPECT_EQ(a->Width(), 160);
  EXPECT_EQ(resizes, 1);
}

}  // namespace
