#pragma once
// Input helpers: the keyboard and mouse state, and clicks made by the
// program on a control or a menu item.
#include "platform/vcl/controls.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/screen.h"

// Shift, Ctrl, Alt and the mouse buttons held now.
TShiftState GetShiftState();
// Posts a left button press and release at the control's client origin to
// its nearest windowed control; they arrive once the loop runs. A control
// freed before then gets nothing.
void SimulateClick(TControl* Control);
// Clicks every item from the menu's root down to Item, parents first;
// stops at the first disabled one. True when Item itself was clicked.
bool ClickMenuItem(TMenuItem* Item);

// Puts the cursor into the first free slot of the screen's cursor table,
// from 255 down to 1 (a slot is free while it gives what slot 0 gives);
// the slot, or 0 when none is free.
int RegisterCursor(HCURSOR Handle);
// A cursor of the program's own resources ("Rotate", "SPUIT"), with the hot
// spot of the skin table; null when the resources lack it.
HCURSOR LoadSkinCursor(const AnsiString& Name);
