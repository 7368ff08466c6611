#pragma once
// What the frame browser chooses: the picture of a gallery entry.
#include "dialogs/content/shade.h"

// The blurred-edge picture when Blurred and the entry has one, else the
// frame picture, else the thumbnail.
AnsiString FrameEntryFileName(const TShadeFile& Entry, bool Blurred);
