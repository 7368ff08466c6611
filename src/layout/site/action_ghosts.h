#pragma once
// The ghost list that makes every change applied at the end of one drag a
// single undo step (named after its first change).
#include "layout/site/ghosts.h"

class TActionGhostList : public TGhostList {
 public:
  // Ends the drag inside an undo group, closed also when a ghost raises.
  void EndGhosts() override;
};

// Installs a TActionGhostList as the program's ghost list.
void InstallActionGhostList();
