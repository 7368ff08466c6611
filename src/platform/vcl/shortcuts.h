#pragma once
// Keyboard shortcuts as the menus and actions store them: a virtual key in
// the low byte with scShift, scCtrl and scAlt, and their text ("Ctrl+S").
#include <cstdint>

#include "platform/rtl/ansi_string.h"
#include "platform/vcl/application.h"
#include "platform/vcl/input.h"

using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;

// A key message as shortcut handlers receive it.
struct TWMKey {
  uint16_t CharCode = 0;
  // Bit 29: Alt held (as the platform sets it).
  int32_t KeyData = 0;
  TShiftState Shift;
};

TShortCut ShortCut(uint16_t Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, uint16_t& Key, TShiftState& Shift);
TShortCut ShortCutFromMessage(const TWMKey& Msg);
TWMKey KeyMessageOf(TShortCut ShortCut);
// "Ctrl+Shift+S", "Del", "F5"; empty for none.
AnsiString ShortCutToText(TShortCut ShortCut);
// The inverse; 0 for a text that names no shortcut.
TShortCut TextToShortCut(const AnsiString& Text);
