/*
 * Runs the base list's end of a drag inside one undo group, closed on success and error alike.
 */
#include "layout/site/action_ghosts.h"

#include <memory>

#include "layout/site/undo.h"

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
