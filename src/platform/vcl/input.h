/*
 * Defines the vocabulary in which controls and their handlers exchange mouse and keyboard input. A
 * handler gets the sender, the button or key and the set of modifiers in force. Key and Handled
 * are passed by reference, so what a handler writes there is seen by the caller. Of the function
 * keys only the ends are named; those between follow by offset, as VK_F1 + 4 = 0x74 for F5.
 */
#pragma once
// Mouse and keyboard input as controls receive it: buttons, the shift
// state, virtual key codes, cursors and the event signatures.
#include <cstdint>
#include <functional>

#include "platform/classes/properties.h"
#include "platform/gdi/types.h"
#include "platform/rtl/object.h"

enum TMouseButton { mbLeft, mbRight, mbMiddle };
// Numbered separately from TMouseButton: mbLeft is 0 but ssLeft is 3, so one can't be cast to the
// other. Being set members, several can hold at once, such as ssCtrl with ssLeft.
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;

using TCursor = int16_t;
// The predefined cursors are zero or negative, and -5 is left out, so the values aren't a gapless
// range to loop over.
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                  crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12,
                  crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17, crNo = -18,
                  crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22;

// Virtual key codes.
constexpr uint16_t VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                   VK_MENU = 0x12, VK_PAUSE = 0x13, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21,
                   VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
                   VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F, VK_NUMPAD0 = 0x60,
                   VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
                   VK_F1 = 0x70, VK_F12 = 0x7B;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
