#pragma once
// What the main window does to the shared lists of the document model when
// it switches views or loses the desktop's focus. Kept apart because the
// model's undo list shares its class name with the window layer's command
// list.
class TDrawSite;

// Empties the program's undo list.
void ClearUndoList();
// Ends every ghost drag and takes the mouse capture back from whoever holds it.
void CancelMouseOperations();
bool SiteModified(const TDrawSite& Site);
void SetSiteModified(TDrawSite& Site, bool Value);
