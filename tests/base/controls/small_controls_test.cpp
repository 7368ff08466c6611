/*
 * Drives three small controls directly and checks what they leave behind: edge pixels of a framed
 * button rendered to an image, a tool bar's answer to dialog characters, and the image index a
 * tool button holds once an action is attached. Control setup through InitControls comes before a
 * control is built.
 */
#include <gtest/gtest.h>

#include "base/controls/small_controls.h"
#include "controls_fixture.h"
#include "platform/vcl/actions.h"

namespace {

using vn::test::At;

TEST(FramedSpeedButton, EtchedFrameOnlyWhileUp) {
  vn::test::InitControls();
  TCustomControl top;
  top.SetBounds(0, 0, 40, 30);
  top.SetColor(clSilver);
  auto* b = new TFramedSpeedButton(&top);
  b->SetParent(&top);
  b->SetBounds(0, 0, 40, 30);
  b->SetFlat(true);
  QImage img = vn::test::Render(top);
  EXPECT_EQ(At(img, 0, 15), TColor(ColorToRGB(clBtnShadow)));
  EXPECT_EQ(At(img, 39, 15), TColor(ColorToRGB(clBtnHighlight)));
  EXPECT_EQ(At(img, 38, 15), TColor(ColorToRGB(clBtnShadow)));  // the etch's dark line
  b->SetGroupIndex(1);
  b->SetDown(true);
  img = vn::test::Render(top);
  EXPECT_NE(At(img, 38, 15), TColor(ColorToRGB(clBtnShadow)));  // down: the button's own look only
}

TEST(ToolBarEx, APlainLetterPressesNoButton) {
  vn::test::InitControls();
  TToolBarEx bar;
  auto* file = new TToolButtonEx(&bar);
  file->SetParent(&bar);
  file->SetCaption("ファイル(&F)"_sj);
  int clicks = 0;
  file->SetOnClick([&](TObject*) { ++clicks; });
  EXPECT_FALSE(bar.CMDialogChar('f'));
  EXPECT_EQ(clicks, 0);
  // With the flag off the same letter was refused; with it on, 'f' matches the caption's (&F) and
  // clicks once. 'e' matches nothing, so the count stays at 1.
  bar.WantsKeys = true;
  EXPECT_TRUE(bar.CMDialogChar('f'));
  EXPECT_FALSE(bar.CMDialogChar('e'));
  EXPECT_EQ(clicks, 1);
}

TEST(ToolButtonEx, KeepsWhatItWasGivenOverTheAction) {
  vn::test::InitControls();
  TToolBarEx bar;
  TAction action;
  action.SetImageIndex(3);
  auto* given = new TToolButtonEx(&bar);
  given->SetParent(&bar);
  given->SetImageIndex(5);
  given->SetAction(&action);
  EXPECT_EQ(given->ImageIndex(), 5);
  auto* plain = new TToolButtonEx(&bar);
  plain->SetParent(&bar);
  plain->SetAction(&action);
  EXPECT_EQ(plain->ImageIndex(), 3);
  // The action is declared after the bar and so is destroyed before it; both buttons let go of it
  // first.
  given->SetAction(nullptr);
  plain->SetAction(nullptr);
}

}  // namespace
