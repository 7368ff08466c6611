#include "editor/view_services.h"

#include "document/draw_site.h"
#include "document/ghosts.h"
#include "document/undo.h"

void ClearUndoList() { UndoList.Clear(); }

void CancelMouseOperations() {
  if (TGhostList* ghosts = GhostList()) ghosts->CancelGhosts();
  if (TControl* holder = GetCaptureControl()) {
    SetCaptureControl(nullptr);
    holder->CMCancelMode(nullptr);
  }
}

bool SiteModified(const TDrawSite& Site) { return Site.Modified(); }
void SetSiteModified(TDrawSite& Site, bool Value) { Site.SetModified(Value); }
