#pragma once
// Input helpers: the keyboard and mouse state, and clicks made by the
// program on a control or a menu item.
#include "platform/vcl/controls.h"
#include "platform/vcl/menus.h"

// Shift, Ctrl, Alt and the mouse buttons held now.
TShiftState GetShiftState();
// Posts a left button press and release at the control's client origin to
// its nearest windowed control; they arrive once the loop runs. A control
// freed before then gets nothing.
void SimulateClick(TControl* Control);
// Clicks every item from the menu's root down to Item, parents first;
// stops at the first disabled one. True when Item itself was clicked.
bool ClickMenuItem(TMenuItem* Item);
