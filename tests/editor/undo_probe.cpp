// The program's undo list, seen from tests that also see the window layer,
// whose command list has the same class name.
#include "layout/site/undo.h"

namespace vn::test {

void RecordUndoStep() {
  auto* edit = new TActionBase;
  edit->SetFlags(TActionBase::Undoable);
  UndoList.Add(edit);
}

int UndoSteps() { return UndoList.Count(); }

}  // namespace vn::test
