#pragma once
// What the layout window's commands do to the objects of its site, each
// recorded on the program's undo list. Kept apart from the window code
// because the undo list shares its class name with the window layer's
// command list, so no file may see both.
#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/types.h"
#include "platform/rtl/ansi_string.h"

class TDrawSite;
class TDrawObject;
class TDOList;
class TFaceInfo;

void ClearUndoSteps();
void SwitchOffUndoRepeat();
// The name of the step undo would take back; empty when none.
AnsiString UndoStepName();
bool UndoLastStep();
bool RedoLastStep();

// Change runs over each object as one step of a group named Name; an object
// is recorded only when Change returns true and the object changed (always
// with Force).
void RecordChanges(const TDOList& Objects, const AnsiString& Name, const std::function<bool(TDrawObject*)>& Change,
                   bool Force = false);

// The position command's tags 0..7 over the label of LogWidth x LogHeight
// whose face (at the origin) the first four keep to.
void AdjustPositions(const TDOList& Objects, int Tag, const TFaceInfo& Face, int LogWidth, int LogHeight);

// A run of arrow-key moves of one selection, recorded as one step "移動"
// when it ends.
class TKeyMoveRun {
 public:
  TKeyMoveRun();
  ~TKeyMoveRun();
  TKeyMoveRun(const TKeyMoveRun&) = delete;
  TKeyMoveRun& operator=(const TKeyMoveRun&) = delete;
  // Starts a new run unless one runs over the same objects.
  void Begin(const TDOList& Objects);
  void End();
  // Forgets the run without a step (the objects are about to go).
  void Discard();
  bool Running() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};
