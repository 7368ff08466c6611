// The undo list's helpers of background_fixture.h, apart from the window headers.
#include "layout/site/undo.h"

int UndoCount() { return UndoList.Count(); }

AnsiString UndoName() {
  AnsiString name;
  UndoList.GetUndoName(name);
  return name;
}

void UndoLast() { UndoList.Undo(); }

void ClearUndo() { UndoList.Clear(); }
