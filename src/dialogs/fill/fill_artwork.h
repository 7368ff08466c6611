#pragma once
// The fill panel's pictures from the program's resources: a cell of a
// skin strip, at twice the size where the screen draws at 150 % or more.
#include "platform/gdi/graphic.h"

// Cell Index of the strip Name (cells of CellW x CellH logical pixels)
// over Background; false when the program has no such picture.
bool LoadFillArtwork(const char* Name, int Index, int CellW, int CellH, double Ratio, TColor Background,
                     TBitmap& Picture);
// The device pixel ratio of the screen.
double ScreenPixelRatio();
