#pragma once
// The bottom bar the sheet and layout windows share: one design or one per
// label, portrait or landscape, front or back.
#include <functional>

#include "platform/rtl/ansi_string.h"

class TComponent;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TWinControl;

struct TSheetArrangeBar {
  TPanel* Panel = nullptr;
  TSpeedButton* SeparatelyOff = nullptr;
  TSpeedButton* SeparatelyOn = nullptr;
  TSpeedButton* Vertical = nullptr;
  TSpeedButton* Horizontal = nullptr;
  TSpeedButton* Front = nullptr;
  TSpeedButton* Reverse = nullptr;
};

// Made on Form, owned by it; the design and orientation buttons run the main
// window's command named by the button, the side buttons call OnSide.
TSheetArrangeBar CreateSheetArrangeBar(TWinControl* Form, std::function<void(const AnsiString& Action)> OnAction,
                                       std::function<void(bool Back)> OnSide);

// Adds the front and back items to a view menu: choosing one presses its
// button and calls OnSide; on popping up they show which side is down. The
// buttons are read through the window's fields, which may still be empty.
void AddSideMenuItems(TPopupMenu* Menu, TComponent* Owner, TSpeedButton* const* Front,
                      TSpeedButton* const* Reverse, std::function<void(bool Back)> OnSide);
