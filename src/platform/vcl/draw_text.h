#pragma once
// Formatted text in a rectangle, as labels, buttons and panels draw their
// captions: alignment, word wrap (between words, and between any two
// double-byte characters), "&" accelerators underlined, and the size the
// text needs (DT_CALCRECT).
#include <cstdint>

#include "platform/gdi/dc.h"
#include "platform/rtl/ansi_string.h"

constexpr uint32_t DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
                   DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
                   DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_END_ELLIPSIS = 0x8000;

// Draws text into rect with dc's font and text colour (or, with
// DT_CALCRECT, only sets rect's right and bottom to what the text needs).
// Returns the height of the text.
int DrawText(HDC dc, const AnsiString& text, TRect& rect, uint32_t format);
