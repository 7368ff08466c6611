/*
 * Shows the hourglass while an object lives, then restores the cursor saved at its construction.
 */
#include "base/controls/watch_cursor.h"

#include "platform/vcl/screen.h"

TWatchCursor::TWatchCursor() : FSavedCursor(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }

TWatchCursor::~TWatchCursor() { Screen->SetCursor(FSavedCursor); }

IPtr<IUnknown> ShowWatchCursor() { return IPtr<IUnknown>((new TWatchCursor)->AsUnknown()); }
