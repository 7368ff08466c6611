#pragma once
// The text style of the layout window's style tool bar: font, size, bold,
// italic, underline, strike-out, alignment, pen and fill colour. With
// objects selected the bar shows the first one's style and its changes go to
// every selected object that has the property; with nothing selected it
// edits the default style that new objects get and the settings keep.
#include "platform/gdi/graphics_objects.h"
#include "platform/rtl/ansi_string.h"

class TDrawObject;

struct TStyleToolSpec {
  AnsiString FontName;
  int FontSize = 24;
  // 0 left, 1 centred, 2 right, 3 justified.
  int Align = 0;
  TFontStyles Style;
  TColor PenColor = 0;
  TColor BrushColor = 0;
  bool BrushClear = false;
};

// The size the size box gives: its number when 5 < n < 999, else Default.
int ToolFontSize(const AnsiString& Text, int Default);
// Whether the size box holds a size that applies (5 < n < 999).
bool IsToolFontSize(const AnsiString& Text, int& Size);

// Overwrites what the object has: fill, frame colour, font and alignment.
void ReadObjectStyle(TStyleToolSpec& Spec, TDrawObject* Obj);
void WriteObjectStyle(const TStyleToolSpec& Spec, TDrawObject* Obj);
// What both objects offer goes from Source to Target.
void CopyObjectStyle(TDrawObject* Source, TDrawObject* Target);

// The settings "DefFontName" ... "DefStyle" (the fill's transparency is not kept).
void LoadDefaultStyle(TStyleToolSpec& Spec);
void SaveDefaultStyle(const TStyleToolSpec& Spec);
