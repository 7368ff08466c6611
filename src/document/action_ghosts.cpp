/*
 * Ends a ghost drag inside one undo group, which is closed even when the base call throws.
 */
#include "document/action_ghosts.h"

#include <memory>

#include "document/undo.h"

void TActionGhostList::EndGhosts() {
  UndoList.BeginGroup(AnsiString());
  try {
    TGhostList::EndGhosts();
  } catch (...) {
    UndoList.EndGroup();
    throw;
  }
  UndoList.EndGroup();
}

void InstallActionGhostList() { SetGhostList(std::make_unique<TActionGhostList>()); }
