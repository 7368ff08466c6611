/*
 * Forwards view-switching requests to the undo list, the ghost list, the mouse capture and the
 * draw site.
 */
#include "editor/view_services.h"

#include "layout/site/draw_site.h"
#include "layout/site/ghosts.h"
#include "layout/site/undo.h"

void ClearUndoList() { UndoList.Clear(); }

void CancelMouseOperations() {
  if (TGhostList* ghosts = GhostList()) ghosts->CancelGhosts();
  if (TControl* holder = GetCaptureControl()) {
    // Released first, so the holder's cancel handler runs without the capture.
    SetCaptureControl(nullptr);
    holder->CMCancelMode(nullptr);
  }
}

bool SiteModified(const TDrawSite& Site) { return Site.Modified(); }
void SetSiteModified(TDrawSite& Site, bool Value) { Site.SetModified(Value); }
