#pragma once
// Small variants of standard controls: the speed button with an etched
// frame while it is up, and the menu-like tool bar whose buttons answer
// their accelerator only with Alt and keep what they were given over what
// a linked action offers.
#include "platform/vcl/bars.h"
#include "platform/vcl/buttons.h"

class TFramedSpeedButton : public TSpeedButton {
  VN_CLASS(TFramedSpeedButton, TSpeedButton)
 public:
  using TSpeedButton::TSpeedButton;

 protected:
  void Paint() override;
};

class TToolBarEx : public TToolBar {
  VN_CLASS(TToolBarEx, TToolBar)
 public:
  using TToolBar::TToolBar;
  // With Alt held (or when the tool bar takes keys itself) a button whose
  // caption carries the accelerator is clicked; otherwise the character
  // only goes on to the child controls.
  bool CMDialogChar(char Key) override;
  // Whether the tool bar takes keys itself (the menu-like bars do not).
  bool WantsKeys = false;
};

class TToolButtonEx : public TToolButton {
  VN_CLASS(TToolButtonEx, TToolButton)
 public:
  using TToolButton::TToolButton;

 protected:
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
};
